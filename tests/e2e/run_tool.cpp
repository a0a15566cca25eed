/*
 * Builds a shell command line from a program path, its arguments and options, and runs it through
 * popen so that stdout is read back through a pipe. It then takes the exit status from pclose.
 * When a stderr file is given, that file is read after the child ends and then removed. Quoting,
 * path separators and the decoding of the status differ between Windows and POSIX.
 */
#include "run_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace
{

// On POSIX the argument goes inside single quotes, and each embedded single quote becomes '\''
// (close, escaped quote, reopen), so it's becomes 'it'\''s'. On Windows the argument is only
// wrapped in double quotes.
std::string shellQuoted(const std::string& argument)
{
#if defined(_WIN32)
    return "\"" + argument + "\"";
#else
    std::string text = "'";
    for (char c : argument)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
#endif
}

// Drops every '\r', so output compared against "\n"-separated expectations matches on both
// platforms.
std::string withoutCarriageReturns(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

} // namespace

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // If the file cannot be opened, both iterators are at the end at once and the result is empty.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// stdout comes through a pipe; stderr through a file, when there is one.
ToolResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ToolOptions& options)
{
    std::string tool = program;
#if defined(_WIN32)
    // The command interpreter wants backslashes in the program's path.
    for (char& c : tool)
        if (c == '/') c = '\\';
    std::string command = shellQuoted(tool);
#else
    std::string command = (options.withoutDisplay ? "env -u DISPLAY " : "") + shellQuoted(tool);
#endif
    for (const std::string& argument : arguments)
        command += " " + shellQuoted(argument);
    // The redirection is appended after all the arguments so that the shell applies it to the
    // program and does not pass it on as an argument.
    if (!options.errorFile.empty()) command += " 2>" + shellQuoted(options.errorFile);

    ToolResult result;
#if defined(_WIN32)
    // cmd /c drops the first and the last quote of a line that has more than two.
    command = "\"" + command + "\"";
    std::FILE* pipe = _popen(command.c_str(), "rb");
#else
    std::FILE* pipe = popen(command.c_str(), "r");
#endif
    if (!pipe)
    {
        ADD_FAILURE() << "cannot start " << command;
        return result;
    }
    char buffer[4096];
    size_t got;
    // Reads to end of file, so the child's whole stdout is collected before pclose waits for the
    // child to exit.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, got);
#if defined(_WIN32)
    result.status = _pclose(pipe);
#else
    const int status = pclose(pipe);
    // A child ended by a signal did not exit normally, so it gets -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    result.out = withoutCarriageReturns(result.out);
    if (!options.errorFile.empty())
    {
        result.err = withoutCarriageReturns(readFile(options.errorFile));
        // Removed once read, so a later run can create a file with the same name.
        std::remove(options.errorFile.c_str());
    }
    return result;
}
