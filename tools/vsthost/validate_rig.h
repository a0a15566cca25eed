// What the validation checks share: their verdicts, the effect instances they make, test signals,
// rendering through an instance in blocks of chosen sizes, and looking at what came out.
#pragma once

#include "host_session.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

enum class Status
{
    pass,
    warn,
    fail,
    skip,
};

const char* statusWord(Status status);

struct Verdict
{
    Status status = Status::pass;
    std::string detail;
};

// What every check is given.
struct CheckSettings
{
    std::string pluginPath;
    uint64_t seed = 1;
    // The highest cost of silence after loud input, as a multiple of the cost of loud input.
    double silenceLimit = 1.5;
};

// A check that cannot go on; the message becomes its FAIL detail.
class CheckAbort : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// What a check finds. The verdict is the worst of it: any failure fails, else any warning
// warns; its detail lists the first few findings of that weight.
class Findings
{
public:
    void fail(const std::string& finding) { failures.push_back(finding); }
    void warn(const std::string& finding) { warnings.push_back(finding); }
    bool failed() const { return !failures.empty(); }
    size_t failureCount() const { return failures.size(); }
    Verdict verdict(const std::string& passDetail) const;

private:
    std::vector<std::string> failures;
    std::vector<std::string> warnings;
};

// Puts the calling thread's floating-point control back to what a host's thread starts with
// (every exception masked, rounding to nearest, subnormals kept), undoing what an effect that
// ran on it before may have left.
void resetFloatingPointControl();

// Numbers as the report shows them.
std::string numberText(double value);
// A text the effect wrote, quoted, with what cannot be printed as \xNN.
std::string quotedText(const std::string& text);

constexpr double kCheckRate = 44100.0;

// One effect instance, loaded from the checked library and opened. Each instance holds its own
// reference to the library, so the last one closed unloads it.
class Instance
{
public:
    // Throws CheckAbort when the library, its entry or the record fails.
    explicit Instance(const CheckSettings& settings, double rate = kCheckRate,
                      VstInt32 maxBlock = 512, bool sendOpen = true);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    AEffect* effect() const { return session->effect(); }
    bool isOpen() const { return session->effect() != nullptr; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) const
    {
        return session->dispatch(opcode, index, value, ptr, opt);
    }

    int inputs() const { return effect()->numInputs; }
    int outputs() const { return effect()->numOutputs; }
    int parameters() const { return effect()->numParams; }
    int programs() const { return effect()->numPrograms; }
    bool canProcess(bool doublePrecision) const;

    void setParameter(VstInt32 index, float value) const
    {
        effect()->setParameter(effect(), index, value);
    }
    float getParameter(VstInt32 index) const { return effect()->getParameter(effect(), index); }

    // Rate and largest block take effect at the next resume.
    void setRate(double rate) { session->setSampleRate(rate); }
    void setMaxBlock(VstInt32 frames) { session->setBlockSize(frames); }
    VstInt32 maxBlock() const { return session->blockSize(); }
    // effSetSampleRate, effSetBlockSize, effSetProcessPrecision, effMainsChanged 1,
    // effStartProcess; and back.
    void resume(bool doublePrecision = false) { session->resume(doublePrecision); }
    void suspend() { session->suspend(); }
    // Suspends and closes; the library is released with the last instance.
    void close() { session->close(); }
    // After the check sent effClose itself.
    void forgetClosed() { session->forgetClosedEffect(); }

    // The text the effect writes for a request, read from a buffer far larger than any limit.
    std::string text(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0) const;
    std::string parameterName(VstInt32 index) const;

private:
    std::unique_ptr<HostSession> session;
};

// Audio with one vector of samples per channel.
template <class T> using Planar = std::vector<std::vector<T>>;

enum class Shape
{
    silence,
    noise,     // uniform in [-level, level)
    sine,      // level * sin, a different phase per channel
    impulses,  // level every 997 frames
    dc,        // level
    nyquist,   // +level, -level, ...
    programme, // eight stretches: noise, silence, sine, impulses, dc, quiet noise, nyquist, noise
};

struct SignalRecipe
{
    Shape shape = Shape::programme;
    double level = 0.8;
    double frequency = 440.0;
};

// A reproducible signal; every channel differs.
Planar<double> makeSignal(const SignalRecipe& recipe, int channels, int64_t frames, double rate,
                          uint64_t seed);
// The second signal after the first, channel by channel.
Planar<double> joined(const Planar<double>& first, const Planar<double>& second);
int64_t frameCount(const Planar<double>& signal);

// Called around each process call of a render, on the rendering thread.
class ProcessWatcher
{
public:
    virtual ~ProcessWatcher() = default;
    virtual void before(int /*call*/) {}
    virtual void after(int /*call*/) {}
};

// Values for every parameter, applied before processing starts; no values: the effect's own
// defaults.
struct ParameterSet
{
    std::string label;
    std::vector<float> values;
};

// The settings the processing checks run at: the defaults, every parameter at 0, every one at 1,
// a few random sets and, where asked, each parameter alone at 0 and at 1 with the others at
// their defaults (some effects misbehave only at the end of one parameter's range).
std::vector<ParameterSet> parameterSets(const Instance& instance, uint64_t seed, int randomSets,
                                        bool eachAtItsEnds = false);
void applyParameters(const Instance& instance, const ParameterSet& set);

struct RenderPlan
{
    // Frames of each process call in turn (zero-length calls included); together the length
    // of the input. Empty: blocks of the instance's largest block.
    std::vector<VstInt32> blocks;
    // Outputs in the inputs' buffers (as far as both channels exist).
    bool inPlace = false;
    ProcessWatcher* watcher = nullptr;
    // Called before each process call, outside it (for parameter changes between blocks).
    std::function<void(int call)> betweenCalls;
    // The settings a fresh instance gets before it is resumed.
    const ParameterSet* parameters = nullptr;
};

// Renders the input (one channel per input of the effect, at least one) through a resumed
// instance in the precision of T.
template <class T>
Planar<T> render(Instance& instance, const Planar<double>& input,
                 const RenderPlan& plan = RenderPlan());

// A fresh instance at the rate, told the largest block, resumed, rendering, closed.
template <class T>
Planar<T> renderFresh(const CheckSettings& settings, const Planar<double>& input,
                      const RenderPlan& plan, VstInt32 maxBlock, double rate = kCheckRate);

// Blocks of one size covering the frames (the last one shorter).
std::vector<VstInt32> evenBlocks(int64_t frames, VstInt32 size);

struct SampleScan
{
    int64_t samples = 0;
    int64_t nonFinite = 0;
    int64_t subnormal = 0;
    // Where the first of each kind is: frame and channel; -1 when there is none.
    int64_t firstNonFiniteFrame = -1;
    int firstNonFiniteChannel = -1;
    int64_t firstSubnormalFrame = -1;
    int firstSubnormalChannel = -1;
};

template <class T> SampleScan scanSamples(const Planar<T>& audio);

// Whether two renders are the same to the bit; if not, where and how they first differ.
template <class T>
bool identical(const Planar<T>& a, const Planar<T>& b, std::string* firstDifference = nullptr);

// Renders in one precision and then the other, where the effect has it.
template <class Body> void forEachPrecision(const Instance& probe, Body body)
{
    body(false);
    if (probe.canProcess(true)) body(true);
}

inline const char* precisionName(bool doublePrecision)
{
    return doublePrecision ? "double" : "float";
}
