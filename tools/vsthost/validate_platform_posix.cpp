// Child processes by fork and a processor-time clock, for POSIX systems.
#include "validate_platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

void handLines(std::string& pending, const LineHandler& onLine)
{
    size_t start = 0;
    for (size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1)
        onLine(pending.substr(start, end - start));
    pending.erase(0, start);
}

std::string signalText(int number)
{
    const char* name = strsignal(number);
    return "signal " + std::to_string(number) + (name ? " (" + std::string(name) + ")" : "");
}

} // namespace

// Starts the job in a fork, reads its report through a pipe with poll so that silences can be
// timed, then reaps the child and sorts its end into exited, crashed or timed out. A failed pipe
// or fork returns notStarted with the reason.
ChildEnd runChild(const ChildJob& job, const LineHandler& onLine, const IdleLimit& idleSeconds)
{
    ChildEnd end;
    int ends[2];
    if (pipe(ends) != 0)
    {
        end.description = std::string("no pipe: ") + std::strerror(errno);
        return end;
    }
    // Whatever waits in this process's buffers would otherwise be written twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0)
    {
        end.description = std::string("no child process: ") + std::strerror(errno);
        close(ends[0]);
        close(ends[1]);
        return end;
    }
    if (child == 0)
    {
        // The child closes its copy of the read end, since only the parent reads.
        close(ends[0]);
        // What the effect prints on stdout must not mix with the report; it goes to stderr.
        dup2(STDERR_FILENO, STDOUT_FILENO);
        std::FILE* report = fdopen(ends[1], "w");
        // Status 1 stands when the report stream cannot be opened or when work throws.
        int status = 1;
        if (report)
        {
            try
            {
                status = job.work(report);
            }
            catch (...)
            {
                status = 1;
            }
            // _exit does not flush stdio buffers, so without this the last report lines could be
            // lost.
            std::fflush(report);
        }
        // No destructors or exit handlers of the parent's objects run in the copy.
        _exit(status);
    }

    // The parent must drop its write end; otherwise read would never see end of file when the
    // child ends, and the loop could only end by time-out.
    close(ends[1]);
    std::string pending;
    char buffer[4096];
    bool timedOut = false;
    double limit = idleSeconds();
    for (;;)
    {
        pollfd readable = {ends[0], POLLIN, 0};
        // Waits at most the current idle limit in milliseconds: a limit of 2.5 s becomes 2500. A
        // signal that interrupts poll or read makes the loop retry.
        const int ready = poll(&readable, 1, static_cast<int>(limit * 1000.0));
        if (ready < 0 && errno == EINTR) continue;
        // Nothing arrived within the limit: the child is killed and reading stops, and waitpid
        // below still reaps it.
        if (ready == 0)
        {
            timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        if (ready < 0) break;
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 means every write end is closed, normally because the child ended; a read
        // error also ends the loop.
        if (got <= 0) break;
        pending.append(buffer, static_cast<size_t>(got));
        handLines(pending, onLine);
        // The limit is asked for again after each chunk, so it can change while the child works.
        limit = idleSeconds();
    }
    // A last line without a newline is still handed on.
    if (!pending.empty()) onLine(pending);
    close(ends[0]);

    int status = 0;
    // Reaps the child and retries when a signal interrupts the wait, so no zombie is left behind
    // and the status can be read.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // A killed child would also look signaled, so timedOut is tested first; the text names the
    // limit that was in force.
    if (timedOut)
    {
        end.kind = ChildEnd::Kind::timedOut;
        char text[64];
        std::snprintf(text, sizeof text, "no answer within %g s", limit);
        end.description = text;
    }
    else if (WIFSIGNALED(status))
    {
        end.kind = ChildEnd::Kind::crashed;
        end.status = WTERMSIG(status);
        end.description = signalText(end.status);
    }
    else
    {
        end.kind = ChildEnd::Kind::exited;
        // A status that is neither exited nor signaled gives -1.
        end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        end.description = "exit status " + std::to_string(end.status);
    }
    return end;
}

bool childRunsOneItem()
{
    return true;
}

void prepareChildProcess()
{
    // A crash already ends a process here with its signal as the cause.
}

double workClockSeconds()
{
    timespec now = {};
    // Counts only the calling thread's processor time, so time spent in other threads or in
    // waiting is not included.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

const char* workClockName()
{
    return "thread processor time";
}
