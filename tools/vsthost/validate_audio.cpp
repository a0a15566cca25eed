// Processing: sample rates, block sizes, in place, what comes out, what the process calls leave
// behind in the thread, what they allocate and what silence costs.
#include "allocation_counter.h"
#include "signal_source.h"
#include "validate_checks.h"
#include "validate_platform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
// Set only when the compiler targets SSE or x64; the control-word helpers and the real body of
// checkFloatingPointState compile only then, and otherwise that check returns skip.
#define VALIDATE_HAS_MXCSR 1
#endif

namespace
{

// Renders compared across block sizes cover the largest listed size once.
constexpr int64_t kCompareFrames = 16384;
// Block sizes that checkBlockSizes compares against one whole block: 1, sizes such as 7, 17 and
// 2027 that do not divide kCompareFrames evenly, and 16384 itself, which splits nothing and so
// must match exactly.
const VstInt32 kBlockSizes[] = {1, 2, 7, 17, 64, 512, 2027, 4096, 16384};
// Block size given to instances and to renderFresh by the checks that do not vary block size:
// sample rates, in place, finite and subnormal output, the control word and silence cost.
constexpr VstInt32 kBlock = 512;

// Formats the position of the first non-finite sample for a failure message; it means something
// only when scan.nonFinite is above zero, which every caller tests first.
std::string where(const SampleScan& scan)
{
    return "first at frame " + std::to_string(scan.firstNonFiniteFrame) + " of channel " +
           std::to_string(scan.firstNonFiniteChannel);
}

std::string rateText(double rate)
{
    return numberText(rate) + " Hz";
}

// Block sizes as a host with a varying buffer may send them: many zero-length and tiny calls,
// some large ones, summing to the frames.
std::vector<VstInt32> randomBlocks(int64_t frames, VstInt32 largest, uint64_t seed)
{
    // Seeded, so one seed always gives the same block sequence; checkRandomBlocks and
    // checkAllocations depend on this to repeat a run exactly.
    NoiseGenerator random(seed);
    // Halves next() + 1, so -1 maps to 0 and 1 maps to 1; the thresholds below read the result as
    // a fraction.
    auto uniform = [&random] { return 0.5 * (random.next() + 1.0); };
    std::vector<VstInt32> blocks;
    int64_t left = frames;
    while (left > 0)
    {
        // Four bands: below 0.2 gives an empty call, 0.2 to 0.5 gives 1 to 16 frames, 0.5 to 0.85
        // gives 17 to 716, and the rest give 701 up to largest; with largest 4096 the top band
        // spans 701 to 4095.
        const double pick = uniform();
        VstInt32 size;
        if (pick < 0.2)
            size = 0;
        else if (pick < 0.5)
            size = 1 + static_cast<VstInt32>(uniform() * 16);
        else if (pick < 0.85)
            size = 17 + static_cast<VstInt32>(uniform() * 700);
        else
            size = 701 + static_cast<VstInt32>(uniform() * (largest - 701));
        // Clamping to what is left makes the sizes sum to exactly frames: with 300 frames left and
        // 900 drawn, the last block is 300 and the loop ends. Zero sizes leave left unchanged, so
        // empty calls can appear anywhere, including before the last block.
        size = static_cast<VstInt32>(std::min<int64_t>(size, left));
        blocks.push_back(size);
        left -= size;
    }
    return blocks;
}

// Renders the input again on a fresh instance, cut into the given blocks, and fails on non-finite
// samples and on any difference at all from oneBlock, which must be the single-block render of the
// same input and parameters.
template <class T>
void compareSplit(const CheckSettings& settings, const Planar<double>& input,
                  const ParameterSet& parameters, const Planar<T>& oneBlock,
                  const std::vector<VstInt32>& blocks, const std::string& label, Findings& findings)
{
    RenderPlan plan;
    // plan keeps a pointer to parameters, so the set must outlive the render; callers pass sets
    // owned by forEachComparedSetting.
    plan.blocks = blocks;
    plan.parameters = &parameters;
    const Planar<T> split =
        renderFresh<T>(settings, input, plan, static_cast<VstInt32>(kCompareFrames));
    const SampleScan scan = scanSamples(split);
    if (scan.nonFinite > 0)
        findings.fail(label + ": " + std::to_string(scan.nonFinite) +
                      " non-finite output samples, " + where(scan));
    std::string difference;
    // identical writes a description of the first mismatch into difference, which goes into the
    // finding.
    if (!identical(split, oneBlock, &difference))
        findings.fail(label + ": differs from one block of " + std::to_string(kCompareFrames) +
                      ", " + difference);
}

// The reference render: all kCompareFrames frames in one call on a fresh instance, with the given
// parameters applied.
template <class T>
Planar<T> renderOneBlock(const CheckSettings& settings, const Planar<double>& input,
                         const ParameterSet& parameters)
{
    RenderPlan whole;
    whole.blocks = {static_cast<VstInt32>(kCompareFrames)};
    whole.parameters = &parameters;
    return renderFresh<T>(settings, input, whole, static_cast<VstInt32>(kCompareFrames));
}

// The comparisons run at the defaults and at one random set; the checks that look at the
// output's values run at more.
constexpr int kRandomSetsCompared = 1;
// Used by checkFiniteOutput, checkSubnormalOutput and checkSilenceCost.
constexpr int kRandomSetsScanned = 4;

// What the comparison checks share: a programme signal, the compared settings, and fn called
// for each setting in single precision, then in double precision where the effect has it, with a
// value of the sample type as its first argument. Returns the number of settings.
template <class Fn> size_t forEachComparedSetting(const CheckSettings& settings, Fn fn)
{
    // The probe is never rendered through; it gives the input count, the parameter sets and
    // whether double precision is offered, while each render inside fn makes its own fresh
    // instance.
    const Instance probe(settings);
    // One signal from the seed serves every setting and both precisions, so each comparison sees
    // the same input.
    const Planar<double> input = makeSignal({Shape::programme, 0.8}, probe.inputs(), kCompareFrames,
                                            kCheckRate, settings.seed);
    const std::vector<ParameterSet> sets = parameterSets(probe, settings.seed, kRandomSetsCompared);
    // 0.0f and 0.0 are only tags: the callers read T from decltype(precisionTag) to choose float
    // or double renders.
    for (const ParameterSet& set : sets)
        fn(0.0f, input, set);
    if (probe.canProcess(true))
        for (const ParameterSet& set : sets)
            fn(0.0, input, set);
    // Counts settings once, not once per precision, so the verdicts' "at N settings" stays the
    // same whether or not double precision ran.
    return sets.size();
}

// Builds the label of a finding from what was tested, the precision and the set's own label, so a
// failure names exactly which render differed.
std::string labelled(const std::string& what, bool doublePrecision, const ParameterSet& set)
{
    return what + " (" + precisionName(doublePrecision) + ", " + set.label + ")";
}

// Each process call between two marks on the work clock.
class CostWatcher : public ProcessWatcher
{
public:
    // Only time inside process calls is added to total; work between calls, such as filling
    // buffers, stays outside the measurement.
    void before(int) override { start = workClockSeconds(); }
    void after(int) override { total += workClockSeconds() - start; }
    double total = 0.0;

private:
    double start = 0.0;
};

// What silence after loud input costs: relative to the loud input, and each per frame.
struct SilenceCost
{
    // Median over runs of silent time divided by loud time.
    double ratio = 0.0;
    // Median loud time per frame, in work-clock seconds.
    double loud = 0.0;
    // Median silent time per frame, in work-clock seconds.
    double silence = 0.0;
    // How many loud and silent pairs the medians are over, 11 or 31 here.
    int runs = 0;
};

// Takes its argument by value and sorts that copy. For 11 values, middle is 5 and the sixth
// smallest is returned; for 4 values, the second and third are averaged. Callers always pass one
// value per run, at least 11.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

#if defined(VALIDATE_HAS_MXCSR)
// The control bits of the SSE control and status register: the exception masks, the rounding
// mode, flush-to-zero and denormals-are-zero; the status bits below them are the flags that any
// arithmetic sets.
constexpr unsigned kControlBits = 0xFFC0u;

// Writes the word in hex, then names the modes its bits set, using the bit positions the code
// tests. For example 0x9F80 has the flush-to-zero bit and all exception masks set, so it prints as
// "0x9F80 (flush-to-zero)".
std::string controlText(unsigned word)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", word);
    std::string described = text;
    std::string modes;
    if (word & 0x8000u) modes += "flush-to-zero";
    if (word & 0x0040u) modes += std::string(modes.empty() ? "" : ", ") + "denormals-are-zero";
    // Any nonzero rounding field is reported only as "other rounding", without naming the mode.
    if ((word & 0x6000u) != 0) modes += std::string(modes.empty() ? "" : ", ") + "other rounding";
    // Reported when any one of the exception mask bits is clear, not only when all of them are.
    if ((word & 0x1F80u) != 0x1F80u)
        modes += std::string(modes.empty() ? "" : ", ") + "exceptions unmasked";
    return modes.empty() ? described : described + " (" + modes + ")";
}

// Compares the control bits on entry to and exit from each process call, keeps the first
// difference as its finding, and puts the entry value back so each call is judged on its own.
class ControlWordWatcher : public ProcessWatcher
{
public:
    explicit ControlWordWatcher(const char* precision) : precision(precision) {}
    // Only the control bits are kept; the status flags change with ordinary arithmetic and would
    // always differ.
    void before(int) override { entry = _mm_getcsr() & kControlBits; }
    void after(int call) override
    {
        const unsigned exit = _mm_getcsr() & kControlBits;
        // Only the first difference is kept, so the finding names the earliest call that changed
        // the word.
        if (exit != entry && finding.empty())
            finding = std::string("process call ") + std::to_string(call) + " (" + precision +
                      ") leaves the control word " + controlText(entry) + " as " +
                      controlText(exit);
        // The next call starts from the host's state again.
        _mm_setcsr((_mm_getcsr() & ~kControlBits) | entry);
    }
    // Empty when no call changed the control word.
    std::string finding;

private:
    const char* precision;
    unsigned entry = 0;
};
#endif

// Counting is on only inside each process call, so buffer filling and the parameter changes made
// between calls do not count. The count is reset once before the render and adds up over it, so
// the first call after which it is nonzero is the first call that allocated or freed.
class AllocationWatcher : public ProcessWatcher
{
public:
    void before(int) override { beginCountingAllocations(); }
    void after(int call) override
    {
        endCountingAllocations();
        const AllocationCount now = countedAllocations();
        if (firstCall < 0 && now.allocations + now.releases > 0) firstCall = call;
    }
    // Stays -1 when no call allocated or released anything.
    int firstCall = -1;
};

} // namespace

// Two passes: a fresh instance for each rate, then one instance taken through every rate in turn.
// Both render single precision only and fail on non-finite output.
Verdict checkSampleRates(const CheckSettings& settings)
{
    // Includes fractional rates such as 22050.5 and 44099.99, and in the one-instance pass the
    // order jumps from 768000 down to 8000.
    const double rates[] = {44100.0,  48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0,
                            768000.0, 8000.0,  11025.0, 16000.0, 22050.5,  32000.0,  44099.99};
    Findings findings;
    for (double rate : rates)
    {
        Instance instance(settings, rate, kBlock);
        // At least 8192 frames, or a tenth of a second where that is longer: 768000 Hz gives 76800
        // frames, while 44100 Hz gives 4410 and so uses 8192.
        const int64_t frames = std::max<int64_t>(8192, static_cast<int64_t>(rate * 0.1));
        const Planar<double> input =
            makeSignal({Shape::programme, 0.8}, instance.inputs(), frames, rate, settings.seed);
        // Each fresh instance is resumed before rendering and closed right after, so the rates
        // never share state.
        instance.resume();
        const SampleScan scan = scanSamples(render<float>(instance, input));
        instance.close();
        if (scan.nonFinite > 0)
            findings.fail("at " + rateText(rate) + ": " + std::to_string(scan.nonFinite) +
                          " non-finite output samples, " + where(scan));
    }
    // One instance through all the rates, as when a host's session changes its rate.
    Instance instance(settings, rates[0], kBlock);
    // The rate changes only between suspend and resume, the order in which a host changes it.
    for (double rate : rates)
    {
        instance.suspend();
        instance.setRate(rate);
        const Planar<double> input =
            makeSignal({Shape::programme, 0.8}, instance.inputs(), 4096, rate, settings.seed);
        instance.resume();
        const SampleScan scan = scanSamples(render<float>(instance, input));
        if (scan.nonFinite > 0)
            findings.fail("changed to " + rateText(rate) + ": " + std::to_string(scan.nonFinite) +
                          " non-finite output samples, " + where(scan));
    }
    instance.close();
    // Findings turns its collected failures into the verdict, with this text used when nothing
    // failed.
    return findings.verdict(std::to_string(std::size(rates)) +
                            " rates from 8000 to 768000 Hz, fractional ones included, fresh and "
                            "changed on one instance: finite output");
}

// Every entry of kBlockSizes must reproduce, bit for bit, the one-block render at each compared
// setting and in each precision the effect offers.
Verdict checkBlockSizes(const CheckSettings& settings)
{
    Findings findings;
    const size_t settingsCompared = forEachComparedSetting(
        settings,
        [&](auto precisionTag, const Planar<double>& input, const ParameterSet& set)
        {
            using T = decltype(precisionTag);
            const bool doublePrecision = std::is_same<T, double>::value;
            // One reference render for each setting and precision, reused by all nine splits.
            const Planar<T> oneBlock = renderOneBlock<T>(settings, input, set);
            for (VstInt32 size : kBlockSizes)
                compareSplit(settings, input, set, oneBlock, evenBlocks(kCompareFrames, size),
                             labelled("blocks of " + std::to_string(size), doublePrecision, set),
                             findings);
        });
    return findings.verdict("blocks of 1, 2, 7, 17, 64, 512, 2027, 4096 and 16384 frames give "
                            "what one block of " +
                            std::to_string(kCompareFrames) + " gives, to the bit, at " +
                            std::to_string(settingsCompared) +
                            " settings, from fresh instances told the same largest block");
}

// Three random block sequences at each compared setting and precision must reproduce the one-block
// render bit for bit, empty calls included.
Verdict checkRandomBlocks(const CheckSettings& settings)
{
    Findings findings;
    constexpr int kSequences = 3;
    size_t calls = 0;
    size_t empty = 0;
    const size_t settingsCompared = forEachComparedSetting(
        settings,
        [&](auto precisionTag, const Planar<double>& input, const ParameterSet& set)
        {
            using T = decltype(precisionTag);
            const bool doublePrecision = std::is_same<T, double>::value;
            const Planar<T> oneBlock = renderOneBlock<T>(settings, input, set);
            for (int sequence = 0; sequence < kSequences; ++sequence)
            {
                // The seed depends only on settings.seed and the sequence number, so every setting
                // and both precisions get the same three sequences.
                const std::vector<VstInt32> blocks =
                    randomBlocks(kCompareFrames, 4096, settings.seed * 31 + sequence);
                // calls and empty add up over all settings and precisions, so the verdict reports
                // totals.
                calls += blocks.size();
                empty += static_cast<size_t>(std::count(blocks.begin(), blocks.end(), 0));
                compareSplit(
                    settings, input, set, oneBlock, blocks,
                    labelled("random sequence " + std::to_string(sequence), doublePrecision, set),
                    findings);
            }
        });
    return findings.verdict(std::to_string(calls) + " calls of random lengths up to 4096, " +
                            std::to_string(empty) + " of them empty, at " +
                            std::to_string(settingsCompared) +
                            " settings, give what one block gives, to the bit");
}

// Renders with the outputs written into the input buffers and with separate buffers, each on a
// fresh instance, and requires identical results.
Verdict checkInPlace(const CheckSettings& settings)
{
    Findings findings;
    const size_t settingsCompared = forEachComparedSetting(
        settings,
        [&](auto precisionTag, const Planar<double>& input, const ParameterSet& set)
        {
            using T = decltype(precisionTag);
            RenderPlan apart;
            apart.parameters = &set;
            // A copy of apart, so both renders share the same parameters and differ only in
            // inPlace.
            RenderPlan together = apart;
            together.inPlace = true;
            std::string difference;
            if (!identical(renderFresh<T>(settings, input, together, kBlock),
                           renderFresh<T>(settings, input, apart, kBlock), &difference))
                findings.fail(labelled("in place", std::is_same<T, double>::value, set) +
                              " differs from separate buffers, " + difference);
        });
    return findings.verdict("outputs in the inputs' buffers give what separate buffers give, "
                            "to the bit, at " +
                            std::to_string(settingsCompared) + " settings, from fresh instances");
}

// Renders each case on a fresh instance at each scanned setting, in single precision and in double
// where the effect offers it, and fails on any non-finite output sample.
Verdict checkFiniteOutput(const CheckSettings& settings)
{
    struct Case
    {
        const char* label;
        SignalRecipe recipe;
        // The level for double precision, where it differs.
        double doubleLevel;
    };
    // Loud, quiet, constant and alternating inputs, and inputs that are themselves subnormal
    // (1e-40 is subnormal as a float, 1e-310 as a double).
    const Case kCases[] = {
        {"silence", {Shape::silence, 0.0}, 0.0},
        {"noise at 1", {Shape::noise, 1.0}, 1.0},
        {"a sine at 1", {Shape::sine, 1.0, 1000.0}, 1.0},
        {"impulses of 1", {Shape::impulses, 1.0}, 1.0},
        {"dc of 1", {Shape::dc, 1.0}, 1.0},
        {"dc of -1", {Shape::dc, -1.0}, -1.0},
        {"a square at Nyquist", {Shape::nyquist, 1.0}, 1.0},
        {"noise at 100", {Shape::noise, 100.0}, 100.0},
        {"noise at 1e-6", {Shape::noise, 1e-6}, 1e-6},
        {"noise at 1e-30", {Shape::noise, 1e-30}, 1e-30},
        {"subnormal noise", {Shape::noise, 1e-40}, 1e-310},
    };
    Findings findings;
    const Instance probe(settings);
    const std::vector<ParameterSet> sets =
        parameterSets(probe, settings.seed, kRandomSetsScanned, true);
    int renders = 0;
    auto renderAll = [&](auto precisionTag)
    {
        using T = decltype(precisionTag);
        const bool doublePrecision = std::is_same<T, double>::value;
        for (const ParameterSet& set : sets)
        {
            RenderPlan plan;
            plan.parameters = &set;
            for (const Case& c : kCases)
            {
                SignalRecipe recipe = c.recipe;
                // For every case but the subnormal one, doubleLevel equals the level, so only that
                // case changes between precisions.
                if (doublePrecision) recipe.level = c.doubleLevel;
                const Planar<double> input =
                    makeSignal(recipe, probe.inputs(), 8192, kCheckRate, settings.seed);
                // A fresh instance for each render of 8192 frames, so a fault left by one case
                // cannot show up in the next.
                const SampleScan scan = scanSamples(renderFresh<T>(settings, input, plan, kBlock));
                // Comes to 11 cases times the number of sets, doubled when double precision runs.
                ++renders;
                if (scan.nonFinite > 0)
                    findings.fail(labelled(c.label, doublePrecision, set) + ": " +
                                  std::to_string(scan.nonFinite) + " non-finite output samples, " +
                                  where(scan));
            }
        }
    };
    renderAll(0.0f);
    if (probe.canProcess(true)) renderAll(0.0);
    return findings.verdict(std::to_string(renders) +
                            " renders of loud, quiet, constant, alternating and subnormal "
                            "inputs at " +
                            std::to_string(sets.size()) + " settings: finite output");
}

// Renders a quarter second of sound followed by two seconds of silence on fresh instances and
// fails on any subnormal output sample, with no tolerance.
Verdict checkSubnormalOutput(const CheckSettings& settings)
{
    struct Case
    {
        const char* label;
        SignalRecipe recipe;
    };
    // Each input stops after a quarter of a second; decaying state then meets the subnormal
    // range within the two seconds of silence that follow.
    const Case kCases[] = {
        {"noise at 1", {Shape::noise, 1.0}},
        {"a sine at 0.9", {Shape::sine, 0.9, 220.0}},
        {"impulses of 1", {Shape::impulses, 1.0}},
    };
    // Frames depend on kCheckRate; a rate of 48000 Hz would give 12000 sound frames and 96000
    // silent ones.
    const int64_t soundFrames = static_cast<int64_t>(kCheckRate / 4);
    const int64_t silentFrames = static_cast<int64_t>(kCheckRate * 2);
    const Instance probe(settings);
    const std::vector<ParameterSet> sets =
        parameterSets(probe, settings.seed, kRandomSetsScanned, true);
    int64_t samples = 0;
    int64_t subnormal = 0;
    std::string first;
    auto renderAll = [&](auto precisionTag)
    {
        using T = decltype(precisionTag);
        for (const ParameterSet& set : sets)
        {
            RenderPlan plan;
            plan.parameters = &set;
            for (const Case& c : kCases)
            {
                // Sound and silence are joined into one input, so the decay happens inside a
                // single render on one instance.
                const Planar<double> input = joined(
                    makeSignal(c.recipe, probe.inputs(), soundFrames, kCheckRate, settings.seed),
                    makeSignal({Shape::silence, 0.0}, probe.inputs(), silentFrames, kCheckRate,
                               settings.seed));
                // The scan covers the whole render, sound part included, and the totals add up
                // over every render.
                const SampleScan scan = scanSamples(renderFresh<T>(settings, input, plan, kBlock));
                samples += scan.samples;
                subnormal += scan.subnormal;
                // Only the first subnormal found is described; single precision runs before
                // double, so a float case is named first.
                if (scan.subnormal > 0 && first.empty())
                    first = "the first after " +
                            labelled(c.label, std::is_same<T, double>::value, set) + " at frame " +
                            std::to_string(scan.firstSubnormalFrame) + " of channel " +
                            std::to_string(scan.firstSubnormalChannel);
            }
        }
    };
    renderAll(0.0f);
    if (probe.canProcess(true)) renderAll(0.0);
    const std::string count =
        std::to_string(subnormal) + " of " + std::to_string(samples) + " output samples subnormal";
    // Builds the verdict directly rather than through Findings, so the count is reported whether
    // the check passes or fails.
    if (subnormal > 0) return {Status::fail, count + ", " + first};
    return {Status::pass, count + " (loud input, then two seconds of silence, at " +
                              std::to_string(sets.size()) + " settings)"};
}

// Compares the SSE control bits against the host's own value after creating, resuming, each
// process call and suspending, for each precision offered.
Verdict checkFloatingPointState(const CheckSettings& settings)
{
#if defined(VALIDATE_HAS_MXCSR)
    Findings findings;
    // Taken once at the start; every later step is judged against this value.
    const unsigned hostWord = _mm_getcsr() & kControlBits;
    Instance instance(settings, kCheckRate, kBlock);
    const Planar<double> input = makeSignal({Shape::programme, 0.8}, instance.inputs(),
                                            kCompareFrames, kCheckRate, settings.seed);
    // Reports a change and then restores the host's bits, so the next step is judged on its own
    // instead of on what an earlier step left behind.
    auto restoreAfter = [&](const std::string& what)
    {
        const unsigned now = _mm_getcsr() & kControlBits;
        if (now == hostWord) return;
        findings.fail(what + " leaves the control word " + controlText(hostWord) + " as " +
                      controlText(now));
        _mm_setcsr((_mm_getcsr() & ~kControlBits) | hostWord);
    };
    restoreAfter("creating and opening the effect");
    for (bool doublePrecision : {false, true})
    {
        // Single precision always runs; double precision runs only when the effect offers it.
        if (doublePrecision && !instance.canProcess(true)) break;
        instance.resume(doublePrecision);
        restoreAfter(std::string("resuming (") + precisionName(doublePrecision) + ")");
        // Inside the render the watcher restores after every call, so restoreAfter("suspending")
        // sees only what suspend itself changed.
        ControlWordWatcher watcher(precisionName(doublePrecision));
        RenderPlan plan;
        plan.watcher = &watcher;
        if (doublePrecision)
            render<double>(instance, input, plan);
        else
            render<float>(instance, input, plan);
        if (!watcher.finding.empty()) findings.fail(watcher.finding);
        instance.suspend();
        restoreAfter("suspending");
    }
    instance.close();
    return findings.verdict("the SSE control word (flush-to-zero, denormals-are-zero, rounding, "
                            "exception masks) is as the host set it after every call");
#else
    (void)settings;
    return {Status::skip, "not checked on this processor"};
#endif
}

// Counts allocations and releases inside process calls, with random block lengths and parameter
// and program changes between calls, in each precision forEachPrecision runs.
Verdict checkAllocations(const CheckSettings& settings)
{
    const char* reason = "";
    // When counting is unavailable, reason holds the explanation that becomes the skip detail.
    if (!allocationCountingAvailable(&reason)) return {Status::skip, reason};
    // The instance is told a largest block of 4096, the same largest that randomBlocks uses below,
    // so no call asks for more than that.
    Instance instance(settings, kCheckRate, 4096);
    const Planar<double> input = makeSignal({Shape::programme, 0.8}, instance.inputs(),
                                            kCompareFrames, kCheckRate, settings.seed);
    // A generator of its own, so the parameter values do not follow the block sequence.
    NoiseGenerator random(settings.seed + 5);
    Findings findings;
    int calls = 0;
    forEachPrecision(
        instance,
        [&](bool doublePrecision)
        {
            instance.resume(doublePrecision);
            // Reset for each precision, so each one's finding counts only its own calls.
            resetAllocationCount();
            AllocationWatcher watcher;
            RenderPlan plan;
            plan.blocks = randomBlocks(kCompareFrames, 4096, settings.seed + 11);
            plan.watcher = &watcher;
            // Parameter and program changes between the calls, as automation and a host's
            // program list make them, so that the calls after them have new settings to take.
            plan.betweenCalls = [&](int call)
            {
                if (instance.parameters() > 0)
                {
                    // One parameter per call, in turn: with 3 parameters, calls 0, 1, 2 and 3 set
                    // parameters 0, 1, 2 and 0.
                    const VstInt32 index = static_cast<VstInt32>(call % instance.parameters());
                    instance.setParameter(index, static_cast<float>(0.5 * (random.next() + 1.0)));
                }
                // Every sixteenth call when there are at least two programs: call 15 selects
                // program 0, call 31 program 1, call 47 program 2, wrapping at the program count.
                if (instance.programs() > 1 && call % 16 == 15)
                    instance.dispatch(effSetProgram, 0, (call / 16) % instance.programs());
            };
            if (doublePrecision)
                render<double>(instance, input, plan);
            else
                render<float>(instance, input, plan);
            // calls adds up over both precisions for the verdict text.
            calls += static_cast<int>(plan.blocks.size());
            const AllocationCount count = countedAllocations();
            if (count.allocations + count.releases > 0)
                findings.fail(std::to_string(count.allocations) + " allocations and " +
                              std::to_string(count.releases) + " releases inside process calls (" +
                              precisionName(doublePrecision) + "), the first in call " +
                              std::to_string(watcher.firstCall));
            instance.suspend();
        });
    instance.close();
    return findings.verdict("no malloc, free, new or delete on the processing thread inside " +
                            std::to_string(calls) +
                            " process calls, with parameter and program changes between them");
}

// Measures how much longer silence after loud noise takes than the noise itself, keeps the setting
// with the highest ratio, and fails when that ratio exceeds settings.silenceLimit.
Verdict checkSilenceCost(const CheckSettings& settings)
{
    // Length of each loud and each silent stretch; the per-frame costs divide by it.
    constexpr int64_t kFrames = 32768;
    const Instance probe(settings);
    const Planar<double> loud =
        makeSignal({Shape::noise, 1.0}, probe.inputs(), kFrames, kCheckRate, settings.seed);
    const Planar<double> silence =
        makeSignal({Shape::silence, 0.0}, probe.inputs(), kFrames, kCheckRate, settings.seed);
    // Uses a fresh instance for each setting, so one setting's state never shapes another's
    // timing.
    auto measure = [&](const ParameterSet& set, int runs)
    {
        Instance instance(settings, kCheckRate, kBlock);
        applyParameters(instance, set);
        instance.resume();
        // Once untimed: the first calls may be where the effect touches its memory first.
        render<float>(instance, loud);
        render<float>(instance, silence);
        // Loud and silent stretches alternate, and each silent one is weighed against the loud
        // one just before it, so that whatever else the machine does weighs on both alike; the
        // median leaves out the pairs it disturbed most.
        SilenceCost cost;
        std::vector<double> ratios;
        std::vector<double> loudCosts;
        std::vector<double> silenceCosts;
        for (int run = 0; run < runs; ++run)
        {
            CostWatcher loudWatch;
            CostWatcher silenceWatch;
            RenderPlan plan;
            plan.watcher = &loudWatch;
            render<float>(instance, loud, plan);
            plan.watcher = &silenceWatch;
            render<float>(instance, silence, plan);
            loudCosts.push_back(loudWatch.total / kFrames);
            silenceCosts.push_back(silenceWatch.total / kFrames);
            // A loud total of zero would make the ratio undefined, so that run counts as a ratio
            // of 1.
            ratios.push_back(loudWatch.total > 0.0 ? silenceWatch.total / loudWatch.total : 1.0);
        }
        instance.close();
        // Each median is taken separately, so ratio need not equal silence divided by loud.
        cost.ratio = median(ratios);
        cost.loud = median(loudCosts);
        cost.silence = median(silenceCosts);
        cost.runs = runs;
        return cost;
    };
    const std::vector<ParameterSet> sets =
        parameterSets(probe, settings.seed, kRandomSetsScanned, true);
    SilenceCost worst;
    const ParameterSet* worstSet = nullptr;
    for (const ParameterSet& set : sets)
    {
        // Eleven runs per setting. The first set is always taken, since worstSet starts null;
        // after that only a strictly higher ratio replaces it, so on a tie the earlier set stays.
        const SilenceCost cost = measure(set, 11);
        if (worstSet && cost.ratio <= worst.ratio) continue;
        worst = cost;
        worstSet = &set;
    }
    // The highest of many noisy figures is high by chance more often than any one of them: a
    // setting over the limit is measured again, longer, and that measurement counts.
    bool confirmed = false;
    // Only a setting over the limit is measured again, with 31 runs, and the new figure replaces
    // the old one even when it is lower.
    if (worst.ratio > settings.silenceLimit)
    {
        worst = measure(*worstSet, 31);
        confirmed = true;
    }
    // snprintf cuts the text short if the set's label makes it longer than the buffer.
    char text[320];
    std::snprintf(text, sizeof text,
                  "silence after loud input costs %.2f times loud input at %s, the highest of %zu "
                  "settings (median of %d runs%s; %.1f against %.1f ns a frame, %s); limit %.2f",
                  worst.ratio, worstSet->label.c_str(), sets.size(), worst.runs,
                  confirmed ? ", measured again" : "", worst.silence * 1e9, worst.loud * 1e9,
                  workClockName(), settings.silenceLimit);
    // A ratio exactly at the limit passes.
    return {worst.ratio > settings.silenceLimit ? Status::fail : Status::pass, text};
}
