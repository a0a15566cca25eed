// Child processes by starting the tool again, and the performance counter as the clock, for
// Windows.
#include "validate_platform.h"

#include <windows.h>

#include <cstdio>

namespace
{

// One argument as the C runtime of the child splits its command line: quotes around it, a
// backslash before each quote inside, and backslashes doubled before a quote.
std::string quotedArgument(const std::string& argument)
{
    std::string text = "\"";
    size_t backslashes = 0;
    for (char c : argument)
    {
        if (c == '\\')
        {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, '\\');
    return text + "\"";
}

// Formats the code as eight hex digits and appends a name when the code is in the table; any other
// code gets only the number.
std::string exceptionText(DWORD code)
{
    struct Known
    {
        DWORD code;
        const char* name;
    };
    static const Known kKnown[] = {
        {0xC0000005, "access violation"},
        {0xC00000FD, "stack overflow"},
        {0xC000001D, "illegal instruction"},
        {0xC0000094, "integer division by zero"},
        {0xC0000409, "stack buffer overrun"},
        {0xC0000374, "heap corruption"},
        {0x80000003, "breakpoint"},
        {0xC0000096, "privileged instruction"},
        {0xC000008E, "floating-point division by zero"},
    };
    char text[96];
    std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
    for (const Known& known : kKnown)
        if (known.code == code) return std::string(text) + " (" + known.name + ")";
    return text;
}

// Works like the POSIX version but also drops a carriage return before each newline, so "ok\r\n"
// hands on "ok".
void handLines(std::string& pending, const LineHandler& onLine)
{
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
    {
        std::string line = pending.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        onLine(line);
    }
    pending.erase(0, start);
}

// Returns an inheritable duplicate of the handle, or null when the handle is absent or cannot be
// duplicated; the caller closes it.
HANDLE inheritableCopy(HANDLE handle)
{
    HANDLE copy = nullptr;
    if (!handle || handle == INVALID_HANDLE_VALUE) return nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

// Installed by prepareChildProcess as the filter for exceptions that nothing else handles.
LONG WINAPI endOnException(EXCEPTION_POINTERS* exception)
{
    // The exception's code becomes the exit status, which the parent reads as the cause.
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

// Starts the tool's own executable again with the job's arguments and its stdout on a pipe. It
// polls the pipe to time the silences, then waits for the process and sorts its exit code into
// exited, crashed or timed out.
ChildEnd runChild(const ChildJob& job, const LineHandler& onLine, const IdleLimit& idleSeconds)
{
    ChildEnd end;
    char tool[MAX_PATH * 4];
    // A path that fills the whole buffer may have been cut short, so that also counts as unknown.
    const DWORD toolLength = GetModuleFileNameA(nullptr, tool, sizeof tool);
    if (toolLength == 0 || toolLength >= sizeof tool)
    {
        end.description = "the tool's own path is unknown";
        return end;
    }
    std::string commandLine = quotedArgument(tool);
    for (const std::string& argument : job.arguments)
        commandLine += " " + quotedArgument(argument);

    // Handles created with these attributes can be inherited by the child.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
    {
        end.description = "no pipe (error " + std::to_string(GetLastError()) + ")";
        return end;
    }
    // Only the write end is passed on; the read end stays with the parent alone.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // The child's stderr goes to the parent's stderr when there is one; otherwise it goes into the
    // pipe together with the report lines.
    HANDLE errorCopy = inheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
    // The child reads its standard input from the null device.
    HANDLE input = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = writeEnd;
    startup.hStdError = errorCopy ? errorCopy : writeEnd;
    PROCESS_INFORMATION process = {};
    std::fflush(stdout);
    std::fflush(stderr);
    const BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    // Closing the parent's copies, even after a failed start, leaves the child as the only writer,
    // so the pipe breaks once the child is gone.
    CloseHandle(writeEnd);
    if (errorCopy) CloseHandle(errorCopy);
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (!started)
    {
        end.description =
            "cannot start the tool again (error " + std::to_string(GetLastError()) + ")";
        CloseHandle(readEnd);
        return end;
    }
    CloseHandle(process.hThread);

    std::string pending;
    char buffer[4096];
    bool timedOut = false;
    ULONGLONG lastReport = GetTickCount64();
    double limit = idleSeconds();
    for (;;)
    {
        DWORD available = 0;
        // PeekNamedPipe fails once the pipe is broken, which normally means the child ended, and
        // that ends the loop. Reading only when bytes are available keeps ReadFile from blocking
        // past the time-out.
        if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;
        if (available > 0)
        {
            DWORD got = 0;
            if (!ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
            pending.append(buffer, got);
            handLines(pending, onLine);
            lastReport = GetTickCount64();
            limit = idleSeconds();
            continue;
        }
        // Example: with a limit of 10 s, more than 10000 ms on the tick count since the last chunk
        // ends the child with exit code 1.
        if (GetTickCount64() - lastReport > static_cast<ULONGLONG>(limit * 1000.0))
        {
            timedOut = true;
            TerminateProcess(process.hProcess, 1);
            break;
        }
        // The pipe breaks when the child ends; until then look again shortly.
        Sleep(2);
    }
    if (!pending.empty()) onLine(pending);
    CloseHandle(readEnd);
    // Waits without a bound, including after TerminateProcess.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);

    if (timedOut)
    {
        end.kind = ChildEnd::Kind::timedOut;
        char text[64];
        std::snprintf(text, sizeof text, "no answer within %g s", limit);
        end.description = text;
    }
    else if (code >= 0x80000000u)
    {
        end.kind = ChildEnd::Kind::crashed;
        end.status = static_cast<int>(code);
        end.description = exceptionText(code);
    }
    else
    {
        end.kind = ChildEnd::Kind::exited;
        end.status = static_cast<int>(code);
        end.description = "exit status " + std::to_string(code);
    }
    return end;
}

bool childRunsOneItem()
{
    // Starting the tool again costs more, so each child runs checks in turn.
    return false;
}

void prepareChildProcess()
{
    // Turns off the system's error dialogs, so a failing child ends instead of waiting for someone
    // to answer.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(endOnException);
}

double workClockSeconds()
{
    // The system's thread times advance in scheduler ticks (and under Wine in 10 ms steps), far
    // too coarse for the runs measured here.
    static const double period = []
    {
        // Computed once, on the first call.
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return 1.0 / static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * period;
}

const char* workClockName()
{
    return "wall time";
}
