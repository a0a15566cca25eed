// A command-line program of this build run as a child process through the command interpreter,
// as a user runs it, natively and (with paths on drive Z:) as a Windows program under Wine.
#pragma once

#include <string>
#include <vector>

struct ToolResult
{
    // The exit status; -1 when the program did not end normally.
    int status = -1;
    // What it printed, without carriage returns.
    std::string out;
    // What it printed on stderr, when that went to a file (see ToolOptions).
    std::string err;
};

struct ToolOptions
{
    // Empty: stderr passes through to this program's. Otherwise the file it goes to, read into
    // ToolResult::err and removed.
    std::string errorFile;
    // Natively, the program runs without DISPLAY, so that nothing it does can reach an X server.
    bool withoutDisplay = false;
};

// Runs the program with the arguments and waits for it; a failure to start is a test failure.
ToolResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ToolOptions& options = {});

// A file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
