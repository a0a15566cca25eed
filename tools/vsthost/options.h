// The command line of vsthost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SignalKind
{
    none,
    noise,
    sine,
    impulse,
    dc,
};

struct Options
{
    bool help = false;
    std::string pluginPath;

    bool info = false;
    bool bench = false;
    std::string inputPath;
    SignalKind signal = SignalKind::none;
    // Frequency of the sine or value of the constant.
    double signalValue = 0.0;

    std::string outputPath;
    int64_t printSamples = 0;
    // Negative: not given.
    double seconds = -1.0;
    int64_t frames = -1;
    double level = 0.5;
    // 0: as many as the effect has inputs.
    int channels = 0;
    uint64_t seed = 1;

    // Negative: not given.
    int program = -1;
    // "NAME=VALUE" or "INDEX=VALUE", in the order given.
    std::vector<std::string> settings;
    // 0: the input file's rate, else kDefaultSampleRate.
    double sampleRate = 0.0;
    int blockSize = 512;
    bool doublePrecision = false;

    bool logCallbacks = false;

    // The editor in a window of the tool's own, driven by commands (editor_mode.h).
    bool editor = false;
    // Where the commands come from; empty: stdin.
    std::string scriptPath;
    // Screen position of the window's top-left corner.
    int windowX = 0;
    int windowY = 0;
    bool windowAtGiven = false;
    // The host's scale, sent to each editor before it opens; 0: none is sent.
    double editorScale = 0.0;

    // Checks the plug-in as a host would want it to behave (validate.h).
    bool validate = false;
    // Name prefixes of the checks to run; empty: all.
    std::vector<std::string> validateOnly;
    // The highest cost of silence after loud input, relative to loud input.
    double silenceLimit = 1.5;
    // How long one request of the opcode checks may take before it counts as hanging.
    double requestTimeout = 20.0;
    // Whether --only, --silence-limit or --request-timeout was given.
    bool validateTuned = false;
    // A child of a validation on Windows: the first and last check it runs; negative: none.
    long long validateWorkerFrom = -1;
    long long validateWorkerLast = -1;

    bool renders() const { return !inputPath.empty() || signal != SignalKind::none; }
};

constexpr double kDefaultSampleRate = 44100.0;
constexpr double kDefaultSignalSeconds = 1.0;
constexpr double kDefaultBenchSeconds = 3.0;
constexpr int kMaxBlockSize = 1 << 20;
constexpr int kMaxChannels = 64;

extern const char* const kUsageText;

// Reads the arguments after the program name; throws ToolError with kUsageStatus for a command
// line that cannot be run.
Options parseOptions(const std::vector<std::string>& arguments);
