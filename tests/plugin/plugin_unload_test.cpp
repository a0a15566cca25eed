// The built libraries load, run and unload again, twenty times each in one process, as a host
// that scans and opens plug-ins does: after dlclose nothing of a library stays mapped, and it
// leaves no thread and no X error handler behind (a handler or exit function of an unloaded
// library would also crash this program when it ends). With an X display (DISPLAY) every round
// also opens, idles and closes the editor in a window of the test's own.
#include "host/aeffect.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, Status) after gtest, whose names they would replace.
#include <X11/Xlib.h>

namespace
{

constexpr int kRounds = 20;

struct LibraryCase
{
    const char* label;
    const char* path;
    int channels;
};

void PrintTo(const LibraryCase& value, std::ostream* out)
{
    *out << value.label;
}

const LibraryCase kLibraries[] = {
    {"stereo", STEREO_PLUGIN_PATH, 2},
    {"mono", MONO_PLUGIN_PATH, 1},
};

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

int hostErrors = 0;
int hostErrorHandler(Display*, XErrorEvent*)
{
    ++hostErrors;
    return 0;
}

// The last handler other than the host's that anything in the process installed: the editor's,
// during its requests. The test program's definition comes before Xlib's for the libraries too
// (the program exports its symbols).
XErrorHandler lastForeignHandler = nullptr;
XErrorHandler xlibSetErrorHandler(XErrorHandler handler)
{
    static const auto xlib =
        reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(RTLD_NEXT, "XSetErrorHandler"));
    return xlib(handler);
}

} // namespace

extern "C" XErrorHandler XSetErrorHandler(XErrorHandler handler)
{
    if (handler && handler != &hostErrorHandler) lastForeignHandler = handler;
    return xlibSetErrorHandler(handler);
}

namespace
{

// The handler Xlib calls now (swapped out and straight back in).
XErrorHandler installedErrorHandler()
{
    XErrorHandler current = XSetErrorHandler(nullptr);
    XSetErrorHandler(current);
    return current;
}

// Regions of /proc/self/maps that belong to the file at this (resolved) path.
int mappedRegions(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        if (line.size() > path.size() &&
            line.compare(line.size() - path.size(), path.size(), path) == 0)
            ++count;
    return count;
}

int threads()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}

VstIntPtr dispatch(AEffect* effect, VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f)
{
    return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
}

// A block of loud noise and one of silence through both process operations; the loud one must
// come out as sound, everything finite.
template <class Sample> void runAudio(AEffect* effect, int channels)
{
    constexpr int frames = 256;
    std::vector<std::vector<Sample>> in(channels, std::vector<Sample>(frames));
    std::vector<std::vector<Sample>> out(channels, std::vector<Sample>(frames));
    std::vector<Sample*> inputs, outputs;
    for (int c = 0; c < channels; ++c)
    {
        inputs.push_back(in[c].data());
        outputs.push_back(out[c].data());
    }
    std::mt19937 random(9);
    std::uniform_real_distribution<double> loud(-1.0, 1.0);
    for (bool silent : {false, true})
    {
        for (auto& channel : in)
            for (Sample& x : channel)
                x = silent ? Sample(0) : static_cast<Sample>(loud(random));
        if constexpr (sizeof(Sample) == sizeof(float))
            effect->processReplacing(effect, inputs.data(), outputs.data(), frames);
        else
            effect->processDoubleReplacing(effect, inputs.data(), outputs.data(), frames);
        double energy = 0;
        bool finite = true;
        for (const auto& channel : out)
            for (Sample y : channel)
            {
                finite = finite && std::isfinite(y);
                energy += static_cast<double>(y) * y;
            }
        EXPECT_TRUE(finite);
        if (!silent)
        {
            EXPECT_GT(energy, 0.0);
        }
    }
}

// The editor in a top-level window of the test's own connection: open, a few idle passes, close.
void runEditor(AEffect* effect, Display* display)
{
    Window parent =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 200, 0, 0, 0);
    XMapWindow(display, parent);
    XSync(display, False);
    EXPECT_EQ(dispatch(effect, effEditOpen, 0, reinterpret_cast<void*>(parent)), 1);
    Window root, parentOfParent, *children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, parent, &root, &parentOfParent, &children, &count);
    if (children) XFree(children);
    EXPECT_EQ(count, 1u) << "the editor did not put its window into the host's";
    for (int pass = 0; pass < 5; ++pass)
    {
        dispatch(effect, effEditIdle);
        XSync(display, False);
    }
    dispatch(effect, effEditClose);
    XDestroyWindow(display, parent);
    XSync(display, False);
}

class LoadedAndUnloaded : public ::testing::TestWithParam<LibraryCase>
{
protected:
    void SetUp() override
    {
        char resolved[PATH_MAX];
        ASSERT_NE(realpath(GetParam().path, resolved), nullptr) << GetParam().path;
        path = resolved;
        if (std::getenv("DISPLAY"))
        {
            display = XOpenDisplay(nullptr);
            ASSERT_NE(display, nullptr) << "DISPLAY is set but names no X server";
        }
        XSetErrorHandler(&hostErrorHandler);
        hostErrors = 0;
    }

    void TearDown() override
    {
        if (display) XCloseDisplay(display);
        XSetErrorHandler(nullptr);
    }

    std::string path;
    Display* display = nullptr;
};

TEST_P(LoadedAndUnloaded, twentyTimesOverAndLeavesNothingBehind)
{
    ASSERT_EQ(mappedRegions(path), 0);
    const int threadsBefore = threads();
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE(round);
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        ASSERT_GT(mappedRegions(path), 0);
        auto entry =
            reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
        AEffect* effect = entry(hostCallback);
        ASSERT_NE(effect, nullptr);

        dispatch(effect, effOpen);
        dispatch(effect, effSetSampleRate, 0, nullptr, 48000.0f);
        dispatch(effect, effSetBlockSize, 256);
        dispatch(effect, effMainsChanged, 1);
        runAudio<float>(effect, GetParam().channels);
        runAudio<double>(effect, GetParam().channels);
        if (display) runEditor(effect, display);
        dispatch(effect, effMainsChanged, 0);
        dispatch(effect, effClose);

        ASSERT_EQ(dlclose(library), 0) << dlerror();
        ASSERT_EQ(mappedRegions(path), 0) << "still mapped after dlclose";
        EXPECT_EQ(threads(), threadsBefore);
        EXPECT_EQ(installedErrorHandler(), &hostErrorHandler)
            << "the host's X error handler is not the one in place";
    }
    EXPECT_EQ(hostErrors, 0) << "X errors reached the host";
}

// A host that puts back the handler it found while one of the editor's requests was under way
// reinstates the editor's handler after the editor took it out. The library takes it out again
// when it is unloaded.
TEST_P(LoadedAndUnloaded, takesItsXErrorHandlerWithItEvenWhenTheHostPutItBack)
{
    if (!display) GTEST_SKIP() << "no X display";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto entry =
        reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"));
    ASSERT_NE(entry, nullptr);
    AEffect* effect = entry(hostCallback);
    ASSERT_NE(effect, nullptr);
    lastForeignHandler = nullptr;
    runEditor(effect, display);
    const XErrorHandler editorHandler = lastForeignHandler;
    ASSERT_NE(editorHandler, nullptr) << "the editor made no request under its own handler";
    EXPECT_EQ(installedErrorHandler(), &hostErrorHandler);

    xlibSetErrorHandler(editorHandler);
    dispatch(effect, effClose);
    ASSERT_EQ(dlclose(library), 0) << dlerror();
    ASSERT_EQ(mappedRegions(path), 0);
    EXPECT_EQ(installedErrorHandler(), &hostErrorHandler)
        << "a handler of the unloaded library is still installed";
}

INSTANTIATE_TEST_SUITE_P(Libraries, LoadedAndUnloaded, ::testing::ValuesIn(kLibraries),
                         [](const ::testing::TestParamInfo<LibraryCase>& info)
                         { return std::string(info.param.label); });

} // namespace
