// The host tool's command line and number parsing on arbitrary bytes. The input is a command
// line with one argument a line (an argument ends at a zero byte, as it does in argv); each line
// and the whole input are also read as numbers. What must hold: a command line is either refused
// with the usage status or gives options that the tool can run (sizes, counts and numbers in
// their ranges, finite), and a number is accepted only when the whole text is that number,
// within its range and finite.
#include "number_text.h"
#include "options.h"
#include "tool_error.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

[[noreturn]] void fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "vsthost options: %s (text '%s')\n", what, text.c_str());
    std::abort();
}

void checkNumbers(const std::string& text, long long lowest, long long highest)
{
    long long whole = 0;
    if (readWholeNumber(text, lowest, highest, whole))
    {
        if (whole < lowest || whole > highest) fail("whole number outside its range", text);
        if (text.find('\0') != std::string::npos) fail("whole number with more after it", text);
        // Whatever the text, its digits give the same number again.
        long long again = 0;
        if (!readWholeNumber(std::to_string(whole), lowest, highest, again) || again != whole)
            fail("whole number does not read back", text);
    }
    double real = 0.0;
    if (readRealNumber(text, real))
    {
        if (!std::isfinite(real)) fail("real number not finite", text);
        if (text.find('\0') != std::string::npos) fail("real number with more after it", text);
    }
}

void checkOptions(const std::vector<std::string>& arguments, const std::string& input)
{
    Options options;
    try
    {
        options = parseOptions(arguments);
    }
    catch (const ToolError& error)
    {
        if (error.status() != kUsageStatus) fail("refused with another status than usage", input);
        return;
    }
    if (options.help) return;
    if (options.pluginPath.empty()) fail("accepted without a plug-in", input);
    if (options.blockSize < 1 || options.blockSize > kMaxBlockSize) fail("block size", input);
    if (options.channels < 0 || options.channels > kMaxChannels) fail("channels", input);
    if (options.seconds != -1.0 && !(options.seconds > 0.0 && std::isfinite(options.seconds)))
        fail("seconds", input);
    if (options.frames != -1 && options.frames < 1) fail("frames", input);
    if (options.printSamples < 0) fail("printed samples", input);
    if (options.sampleRate != 0.0 &&
        !(options.sampleRate > 0.0 && std::isfinite(options.sampleRate)))
        fail("sample rate", input);
    if (!std::isfinite(options.level)) fail("level", input);
    if (options.program < -1) fail("program", input);
    if (options.signal != SignalKind::none && !std::isfinite(options.signalValue))
        fail("signal value", input);
    if (options.signal == SignalKind::sine && options.signalValue < 0.0)
        fail("sine frequency", input);
    if (std::abs(options.windowX) > 30000 || std::abs(options.windowY) > 30000)
        fail("window position", input);
    if (options.editorScale != 0.0 &&
        !(options.editor && options.editorScale > 0.0 && std::isfinite(options.editorScale)))
        fail("editor scale", input);
    for (const std::string& setting : options.settings)
        if (setting.find('=') == std::string::npos) fail("setting without '='", input);
    if (!options.inputPath.empty() && options.signal != SignalKind::none)
        fail("input and signal together", input);
    if (options.editor && (options.info || options.bench || options.renders()))
        fail("editor with another action", input);
    if (options.validate)
    {
        if (options.editor || options.info || options.bench || options.renders() ||
            !options.outputPath.empty() || options.printSamples > 0 || options.logCallbacks)
            fail("validation with another action", input);
        if (!(options.silenceLimit >= 1.0 && std::isfinite(options.silenceLimit)))
            fail("silence limit", input);
        if (!(options.requestTimeout > 0.0 && std::isfinite(options.requestTimeout)))
            fail("request timeout", input);
        for (const std::string& prefix : options.validateOnly)
            if (prefix.empty()) fail("empty check name", input);
        const bool worker = options.validateWorkerFrom != -1 || options.validateWorkerLast != -1;
        if (worker &&
            (options.validateWorkerFrom < 0 || options.validateWorkerLast < 0 ||
             options.validateWorkerFrom > 1000000 || options.validateWorkerLast > 1000000))
            fail("worker range", input);
    }
    else if (options.validateTuned || !options.validateOnly.empty())
        fail("validation settings without a validation", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    checkNumbers(input, LLONG_MIN, LLONG_MAX);
    checkNumbers(input, 1, 1 << 20);

    std::vector<std::string> arguments;
    size_t start = 0;
    while (start <= input.size())
    {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(start, end - start);
        checkNumbers(line, -30000, 30000);
        arguments.push_back(line.substr(0, line.find('\0')));
        start = end + 1;
    }
    // An input without a line break is one argument; an empty input none.
    if (input.empty()) arguments.clear();
    checkOptions(arguments, input);
    return 0;
}
