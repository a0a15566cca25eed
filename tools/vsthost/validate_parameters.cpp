// Parameters at extreme values and in random sequences, programs keeping what was set in them,
// and processing while other threads change and read the effect.
#include "signal_source.h"
#include "validate_checks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <thread>

namespace
{

// Frames per block for every instance here. checkParameterOutput renders two blocks per value and
// cuts random blocks up to this length.
constexpr VstInt32 kBlock = 256;
// Effects with thousands of parameters get the first ones checked.
constexpr VstInt32 kMostParameters = 512;

// What hosts and broken automation hand to setParameter besides proper values.
const float kExtremes[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           1e30f,
                           -1e30f,
                           std::numeric_limits<float>::max(),
                           -0.0f,
                           -1.0f,
                           -0.5f,
                           1.5f,
                           2.0f,
                           1e-40f,
                           0.0f,
                           1.0f};

// The parameters the checks cover: all of them up to kMostParameters, so an effect with 3000 gets
// indices 0 to 511.
VstInt32 checkedParameters(const Instance& instance)
{
    return std::min(instance.parameters(), kMostParameters);
}

// A value for the fuzz: an extreme a quarter of the time, else in 0..1 or a little outside.
float fuzzValue(NoiseGenerator& random)
{
    // 0.5 * (next() + 1) maps next() values in -1..1 onto 0..1. pick chooses the kind of value and
    // uniform gives the value: below 0.25 an extreme, below 0.8 uniform itself, and otherwise
    // uniform * 3 - 1, which spans -1..2.
    const double pick = 0.5 * (random.next() + 1.0);
    const double uniform = 0.5 * (random.next() + 1.0);
    if (pick < 0.25)
        return kExtremes[static_cast<size_t>(uniform * std::size(kExtremes)) %
                         std::size(kExtremes)];
    if (pick < 0.8) return static_cast<float>(uniform);
    // uniform 0.9 gives 1.7, and 0.1 gives -0.7.
    return static_cast<float>(uniform * 3.0 - 1.0);
}

VstInt32 fuzzIndex(NoiseGenerator& random, VstInt32 parameters)
{
    const double uniform = 0.5 * (random.next() + 1.0);
    // The min keeps uniform = 1 on the last index: with 10 parameters, 0.97 gives 9, and 1.0 gives
    // 10, clamped to 9.
    return std::min(static_cast<VstInt32>(uniform * parameters), parameters - 1);
}

std::string valueText(float value)
{
    return numberText(static_cast<double>(value));
}

// Reports a value read back that a host cannot use; each kind once per parameter.
void judgeReadBack(const Instance& instance, VstInt32 index, float set, float read,
                   std::set<std::string>& seen, Findings& findings)
{
    // Finite values within 0..1 pass; -0.0f passes too, since it compares equal to 0.
    if (std::isfinite(read) && read >= 0.0f && read <= 1.0f) return;
    // The key is the index plus the kind, such as "5 range" or "5 finite". Since seen is shared
    // across a check, a parameter reports each kind at most once, whether the extremes or the fuzz
    // found it.
    const std::string kind = std::to_string(index) + (std::isfinite(read) ? " range" : " finite");
    if (!seen.insert(kind).second) return;
    findings.fail(instance.parameterName(index) + " set to " + valueText(set) + " reads back " +
                  valueText(read));
}

// The instance for the output check, made again when non-finite values stuck in its state.
std::unique_ptr<Instance> resumedInstance(const CheckSettings& settings)
{
    // Resumed at once so it can render. checkParameterOutput also calls this to replace an
    // instance whose state kept non-finite values.
    auto instance = std::make_unique<Instance>(settings, kCheckRate, kBlock);
    instance->resume();
    return instance;
}

// Renders in float and keeps only the count of non-finite samples; plan defaults to an empty
// RenderPlan.
int64_t nonFiniteOutput(Instance& instance, const Planar<double>& input, RenderPlan plan = {})
{
    return scanSamples(render<float>(instance, input, plan)).nonFinite;
}

} // namespace

// Sets every covered parameter to each extreme, reads it back and then restores its first value.
// It then runs 4000 random set-and-read steps on the resumed instance; only the values read back
// are judged.
Verdict checkParameterValues(const CheckSettings& settings)
{
    Instance instance(settings, kCheckRate, kBlock);
    const VstInt32 parameters = checkedParameters(instance);
    if (parameters == 0) return {Status::pass, "no parameters"};
    Findings findings;
    std::set<std::string> seen;
    for (VstInt32 index = 0; index < parameters; ++index)
    {
        // Restored after the fourteen extremes, so the next parameter starts from the effect's own
        // state rather than from 1.0f, the last extreme.
        const float original = instance.getParameter(index);
        for (float value : kExtremes)
        {
            instance.setParameter(index, value);
            judgeReadBack(instance, index, value, instance.getParameter(index), seen, findings);
        }
        instance.setParameter(index, original);
    }
    // Random sequences, with processing now and then, as automation makes them.
    NoiseGenerator random(settings.seed + 3);
    const Planar<double> input =
        makeSignal({Shape::noise, 0.8}, instance.inputs(), kBlock, kCheckRate, settings.seed);
    instance.resume();
    constexpr int kFuzzSteps = 4000;
    for (int step = 0; step < kFuzzSteps; ++step)
    {
        const VstInt32 index = fuzzIndex(random, parameters);
        const float value = fuzzValue(random);
        instance.setParameter(index, value);
        judgeReadBack(instance, index, value, instance.getParameter(index), seen, findings);
        // Steps 15, 31 and so on render the one-block input, 250 renders over the 4000 steps, so
        // the values meet processing. The output of these renders is not examined.
        if (step % 16 == 15) render<float>(instance, input);
    }
    instance.close();
    return findings.verdict(
        std::to_string(parameters) + " parameters set to " + std::to_string(std::size(kExtremes)) +
        " extreme values each (NaN, infinities, 1e30, -0, outside 0..1) and " +
        std::to_string(kFuzzSteps) + " random values: getParameter stays finite and within 0..1");
}

// For every covered parameter and extreme, renders 512 frames, counts non-finite samples and then
// restores the value. After that come 2000 random changes, each followed by one block of random
// length, stopping at the first non-finite output.
Verdict checkParameterOutput(const CheckSettings& settings)
{
    std::unique_ptr<Instance> instance = resumedInstance(settings);
    const VstInt32 parameters = checkedParameters(*instance);
    if (parameters == 0) return {Status::pass, "no parameters"};
    const Planar<double> input = makeSignal({Shape::programme, 0.8}, instance->inputs(), 2 * kBlock,
                                            kCheckRate, settings.seed);
    Findings findings;
    int fresh = 0;
    for (VstInt32 index = 0; index < parameters; ++index)
    {
        const float original = instance->getParameter(index);
        for (float value : kExtremes)
        {
            instance->setParameter(index, value);
            const int64_t bad = nonFiniteOutput(*instance, input);
            if (bad > 0)
                findings.fail(instance->parameterName(index) + " at " + valueText(value) + ": " +
                              std::to_string(bad) + " non-finite output samples");
            instance->setParameter(index, original);
            // The instance is replaced only when its output stays non-finite after the original
            // value is back, so one bad value does not spill into the findings for later values.
            // fresh counts the replacements for the detail.
            if (bad > 0 && nonFiniteOutput(*instance, input) > 0)
            {
                // The state keeps them: later findings need an instance of their own.
                instance = resumedInstance(settings);
                ++fresh;
            }
        }
    }
    NoiseGenerator random(settings.seed + 4);
    constexpr int kFuzzSteps = 2000;
    bool fuzzFailed = false;
    // The fuzz ends at its first failure, since the state may keep the non-finite values and every
    // later step would report again.
    for (int step = 0; step < kFuzzSteps && !fuzzFailed; ++step)
    {
        const VstInt32 index = fuzzIndex(random, parameters);
        const float value = fuzzValue(random);
        instance->setParameter(index, value);
        RenderPlan plan;
        // The block length is 0..255 frames, and 256 only when the value is exactly 1. For
        // example, next() = 0.2 gives 0.6 * 256 = 153.6, cut to 153. Zero-frame blocks can occur.
        plan.blocks = {static_cast<VstInt32>(0.5 * (random.next() + 1.0) * kBlock)};
        // Each channel of the input is cut to that length, so the render gets exactly the frames
        // the plan asks for.
        Planar<double> part = input;
        for (std::vector<double>& channel : part)
            channel.resize(static_cast<size_t>(plan.blocks[0]));
        const int64_t bad = nonFiniteOutput(*instance, part, plan);
        if (bad > 0)
        {
            findings.fail("random values, step " + std::to_string(step) + " (" +
                          instance->parameterName(index) + " at " + valueText(value) +
                          "): " + std::to_string(bad) + " non-finite output samples");
            fuzzFailed = true;
        }
    }
    instance->close();
    std::string detail = std::to_string(parameters) + " parameters at " +
                         std::to_string(std::size(kExtremes)) + " extreme values each and " +
                         std::to_string(kFuzzSteps) +
                         " random changes between blocks: finite output";
    if (fresh > 0) detail += "; a fresh instance was needed " + std::to_string(fresh) + " times";
    return findings.verdict(detail);
}

// Gives program 0 and the last program different values for every covered parameter. It then
// switches to each again and demands the exact values that were read back when they were set.
Verdict checkProgramValues(const CheckSettings& settings)
{
    Instance instance(settings);
    const VstInt32 parameters = checkedParameters(instance);
    if (instance.programs() < 2) return {Status::skip, "fewer than two programs"};
    if (parameters == 0) return {Status::skip, "no parameters"};
    const VstInt32 programs[2] = {0, instance.programs() - 1};
    // Different values in the two programs, all inside 0..1, read back as the effect keeps
    // them (a switch may round).
    std::vector<float> kept[2];
    for (int which = 0; which < 2; ++which)
    {
        instance.dispatch(effSetProgram, 0, programs[which]);
        for (VstInt32 index = 0; index < parameters; ++index)
        {
            // Values step by 0.618034 per index, shift by 0.37 in the second program, and are
            // mapped into 0.1..0.9. Index 1 gets 0.674 in program 0, and 0.170 in the last program
            // (fmod(1.088034, 1) = 0.088).
            const double spread = std::fmod(0.618034 * index + 0.1 + 0.37 * which, 1.0);
            instance.setParameter(index, static_cast<float>(0.1 + 0.8 * spread));
            kept[which].push_back(instance.getParameter(index));
        }
    }
    Findings findings;
    // Back to the first and then to the second: each must show what was set in it.
    for (int which = 0; which < 2; ++which)
    {
        // Program 0 is checked first, right after the last program was set, and then the last
        // program after switching from 0.
        instance.dispatch(effSetProgram, 0, programs[which]);
        for (VstInt32 index = 0; index < parameters; ++index)
        {
            const float now = instance.getParameter(index);
            if (now != kept[which][static_cast<size_t>(index)])
                findings.fail("program " + std::to_string(programs[which]) + ": " +
                              instance.parameterName(index) + " was " +
                              valueText(kept[which][static_cast<size_t>(index)]) + ", is " +
                              valueText(now) + " after switching away and back");
        }
    }
    instance.close();
    return findings.verdict("values set in programs " + std::to_string(programs[0]) + " and " +
                            std::to_string(programs[1]) + " are there again after switching " +
                            "between them");
}

// Renames program 0 and the last program through a zeroed 64-byte buffer. If the effect does not
// read the new name back right away, the check is skipped. Otherwise both names must survive
// switching and must match the indexed read whenever that read returns text.
Verdict checkProgramNames(const CheckSettings& settings)
{
    Instance instance(settings);
    if (instance.programs() < 2) return {Status::skip, "fewer than two programs"};
    const VstInt32 programs[2] = {0, instance.programs() - 1};
    const char* names[2] = {"Validate one", "Validate two"};
    for (int which = 0; which < 2; ++which)
    {
        instance.dispatch(effSetProgram, 0, programs[which]);
        char name[64] = {};
        std::snprintf(name, sizeof name, "%s", names[which]);
        instance.dispatch(effSetProgramName, 0, 0, name);
        const std::string now = instance.text(effGetProgramName);
        if (now != names[which])
        {
            instance.close();
            return {Status::skip, "program names stay as they are (renamed to " +
                                      quotedText(names[which]) + ", reads " + quotedText(now) +
                                      ")"};
        }
    }
    Findings findings;
    for (int which = 0; which < 2; ++which)
    {
        instance.dispatch(effSetProgram, 0, programs[which]);
        const std::string now = instance.text(effGetProgramName);
        if (now != names[which])
            findings.fail("program " + std::to_string(programs[which]) + " was named " +
                          quotedText(names[which]) + ", is " + quotedText(now) +
                          " after switching away and back");
        // Asks for the name by program index, with -1 as the further argument; an empty answer is
        // not judged.
        const std::string indexed = instance.text(effGetProgramNameIndexed, programs[which], -1);
        if (!indexed.empty() && indexed != names[which])
            findings.fail("program " + std::to_string(programs[which]) + " is " +
                          quotedText(indexed) + " by its index, named " + quotedText(names[which]));
    }
    instance.close();
    return findings.verdict("names given to programs " + std::to_string(programs[0]) + " and " +
                            std::to_string(programs[1]) + " stay theirs");
}

// Three threads share one instance for 400 ms. One renders 32 blocks per call. One sets random
// parameter values within 0..1 and sometimes switches program between effBeginSetProgram and
// effEndSetProgram. One cycles through parameter texts and values and the program name.
Verdict checkConcurrentThreads(const CheckSettings& settings)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto kDuration = std::chrono::milliseconds(400);
    Instance instance(settings, kCheckRate, kBlock);
    const Planar<double> input = makeSignal({Shape::programme, 0.8}, instance.inputs(), 32 * kBlock,
                                            kCheckRate, settings.seed);
    const VstInt32 parameters = checkedParameters(instance);
    const VstInt32 programs = instance.programs();
    instance.resume();

    std::atomic<bool> stop(false);
    std::atomic<long> blocks(0), changes(0), switches(0), reads(0);
    std::atomic<int64_t> nonFinite(0);
    std::atomic<int> outOfRange(0);

    std::thread audio(
        [&]
        {
            while (!stop.load())
            {
                nonFinite += scanSamples(render<float>(instance, input)).nonFinite;
                // The input is 32 * kBlock frames, so each render counts as 32 blocks of kBlock
                // frames.
                blocks += 32;
            }
        });
    std::thread changer(
        [&]
        {
            NoiseGenerator random(settings.seed + 6);
            while (!stop.load())
            {
                if (parameters > 0)
                {
                    instance.setParameter(fuzzIndex(random, parameters),
                                          static_cast<float>(0.5 * (random.next() + 1.0)));
                    ++changes;
                }
                // Program switches happen only on iterations where next() exceeds 0.9, and the
                // index is clamped to programs - 1 as fuzzIndex does.
                if (programs > 1 && random.next() > 0.9)
                {
                    instance.dispatch(effBeginSetProgram);
                    instance.dispatch(
                        effSetProgram, 0,
                        std::min(static_cast<VstInt32>(0.5 * (random.next() + 1.0) * programs),
                                 programs - 1));
                    instance.dispatch(effEndSetProgram);
                    ++switches;
                }
            }
        });
    std::thread reader(
        [&]
        {
            VstInt32 index = 0;
            while (!stop.load())
            {
                if (parameters > 0)
                {
                    // The index is incremented before reading, so the first read is index 1 (or
                    // index 0 with a single parameter), and the cycle wraps at parameters.
                    index = (index + 1) % parameters;
                    instance.text(effGetParamDisplay, index);
                    instance.text(effGetParamName, index);
                    instance.text(effGetParamLabel, index);
                    const float value = instance.getParameter(index);
                    // Written as a negated range test so that NaN, which fails both comparisons,
                    // also counts as out of range.
                    if (!(value >= 0.0f && value <= 1.0f)) ++outOfRange;
                }
                instance.text(effGetProgramName);
                instance.dispatch(effGetProgram);
                ++reads;
            }
        });
    const Clock::time_point start = Clock::now();
    // The main thread only waits, in 10 ms sleeps, until 400 ms have passed.
    while (Clock::now() - start < kDuration)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // All three threads are joined before close, since each uses the instance until it sees stop.
    stop = true;
    audio.join();
    changer.join();
    reader.join();
    instance.close();

    Findings findings;
    // The findings are gathered only after the joins, when the counters no longer change.
    if (nonFinite > 0)
        findings.fail(std::to_string(nonFinite.load()) +
                      " non-finite output samples while other threads changed the effect");
    if (outOfRange > 0)
        findings.fail(std::to_string(outOfRange.load()) +
                      " reads of a parameter outside 0..1 while only values in 0..1 were set");
    return findings.verdict(
        std::to_string(blocks.load()) + " blocks processed while one thread made " +
        std::to_string(changes.load()) + " parameter changes and " +
        std::to_string(switches.load()) + " program switches and another made " +
        std::to_string(reads.load()) + " rounds of reading texts and values: finite output");
}
