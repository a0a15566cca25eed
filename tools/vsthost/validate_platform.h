// What the validation mode needs from the operating system: work done in a child process that
// reports through a pipe, so that a crash or a hang of the effect ends only that child; the
// set-up of such a child; and a clock for timing processing. One source file per platform
// (validate_platform_posix.cpp, validate_platform_win32.cpp) holds the system calls.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct ChildJob
{
    // POSIX: the work done in a forked copy of this process. It writes its report lines to the
    // stream; its result is the child's exit status.
    std::function<int(std::FILE* report)> work;
    // Windows, which cannot fork: the arguments with which the tool starts itself as the child;
    // the child writes its report lines on its stdout.
    std::vector<std::string> arguments;
};

struct ChildEnd
{
    enum class Kind
    {
        exited,   // ended on its own with an exit status
        crashed,  // ended by a signal or an exception
        timedOut, // wrote nothing for too long and was killed
        notStarted,
    };
    Kind kind = Kind::notStarted;
    int status = 0;
    // "exit status 3", "signal 11 (Segmentation fault)", "exception 0xC0000005 (access
    // violation)", "no answer within 10 s", or why it could not start.
    std::string description;
};

using LineHandler = std::function<void(const std::string& line)>;

// How long the child may stay silent now; asked again after every line it reports.
using IdleLimit = std::function<double()>;

// Runs the job in a child process and hands each line it reports to onLine as it arrives. A
// child that reports nothing for longer than its idle limit is killed.
ChildEnd runChild(const ChildJob& job, const LineHandler& onLine, const IdleLimit& idleSeconds);

// Whether each child runs a single check (a fork is cheap and starts from this process as it
// is) or a child runs checks in turn until one crashes (starting the tool again costs more).
bool childRunsOneItem();

// Called first in a child started with ChildJob::arguments: a crash must end the child at once
// with its cause in the exit status, without a dialog or a debugger.
void prepareChildProcess();

// Seconds on a clock that advances with the calling thread's work: its processor time where the
// system keeps it finely enough (Linux), otherwise the wall time. Only differences count.
double workClockSeconds();

// Which clock workClockSeconds reads, for the report.
const char* workClockName();
