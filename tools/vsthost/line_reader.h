// Command lines read from a stream on a thread of their own and held until the GUI thread takes
// them. The platform's window system tells its loop of their arrival in its own way.
#pragma once

#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

class LineQueue
{
public:
    virtual ~LineQueue() = default;

    void push(std::string line);
    // No more lines come.
    void finish();
    // The next line, if one waits; inputOver tells whether the input has ended and every line
    // has been taken.
    bool pop(std::string& line, bool& inputOver);

protected:
    // Wakes the GUI thread's loop; called after each push() and finish().
    virtual void signalArrival() = 0;

private:
    std::mutex mutex;
    std::deque<std::string> lines;
    bool ended = false;
};

// Reads lines until the end of the stream, without their line breaks (a CR before the LF as
// well), then finishes the queue. Shared with the reader thread because that thread may outlive
// the window system while it waits for input.
void readLines(std::FILE* input, std::shared_ptr<LineQueue> queue);
