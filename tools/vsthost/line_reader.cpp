/*
 * Moves lines from a reader thread to a consumer through a mutex-guarded deque, waking the
 * consumer through signalArrival() after every push and finish.
 */
#include "line_reader.h"

void LineQueue::push(std::string line)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(std::move(line));
    }
    signalArrival();
}

void LineQueue::finish()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended = true;
    }
    signalArrival();
}

bool LineQueue::pop(std::string& line, bool& inputOver)
{
    std::lock_guard<std::mutex> lock(mutex);
    // inputOver turns true only once the queue has ended and is empty, so lines pushed before
    // finish() are still delivered.
    inputOver = ended && lines.empty();
    if (lines.empty()) return false;
    line = std::move(lines.front());
    lines.pop_front();
    return true;
}

void readLines(std::FILE* input, std::shared_ptr<LineQueue> queue)
{
    std::string line;
    int c;
    while ((c = std::fgetc(input)) != EOF)
    {
        if (c != '\n')
        {
            line += static_cast<char>(c);
            continue;
        }
        // "ab\r\n" yields "ab". Empty lines are pushed as well.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        queue->push(std::move(line));
        line.clear();
    }
    // A last line without a final LF is still pushed.
    if (!line.empty()) queue->push(std::move(line));
    queue->finish();
}
