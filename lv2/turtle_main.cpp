// Writes the LV2 bundle's Turtle files into a folder:
//   bramble_lv2_turtle FOLDER DSP_BINARY UI_BINARY MINOR_VERSION MICRO_VERSION
#include "lv2/turtle.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    // Exactly five arguments are needed. Exit code 2 marks bad usage, which keeps it apart from
    // exit code 1 for a failed write.
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: %s FOLDER DSP_BINARY UI_BINARY MINOR_VERSION MICRO_VERSION\n",
                     argv[0]);
        return 2;
    }
    Lv2BundleFiles files;
    files.dspBinary = argv[2];
    files.uiBinary = argv[3];
    // atoi gives 0 for text that is not a number and reports no error.
    files.minorVersion = std::atoi(argv[4]);
    files.microVersion = std::atoi(argv[5]);
    for (const Lv2TurtleFile& file : lv2BundleTurtle(files))
    {
        // The folder must already exist, because opening the stream does not create it.
        const std::string path = std::string(argv[1]) + "/" + file.name;
        // In binary mode the newlines stay as written on every platform.
        std::ofstream out(path, std::ios::binary);
        out << file.text;
        // The first file that fails stops the run, and the files written before it stay in place.
        if (!out.good())
        {
            std::fprintf(stderr, "bramble_lv2_turtle: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
