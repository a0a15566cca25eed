// The library and the life cycle of instances: loading, several instances at once, the orders
// in which a host may open, suspend, resume and close them, and unloading the library.
#include "plugin_library.h"
#include "validate_checks.h"

#include <algorithm>
#include <cinttypes>
#include <memory>

namespace
{

// Frames per block for the instances made here and for each block processOneBlock renders;
// checkIndependentInstances also slices its 8192 frames by it, into 32 blocks.
constexpr VstInt32 kBlock = 256;
// Instances that hosts keep open side by side, as in a session with several tracks.
constexpr int kInstancesAtOnce = 4;
// Channel counts beyond any real effect; buffers for more are not worth making.
constexpr VstInt32 kMostChannels = 256;

// Copies frames from to from + frames - 1 of every channel into a new Planar with the same channel
// count. The caller keeps from + frames within each channel; in checkIndependentInstances the last
// slice runs from 7936 to 8192.
Planar<double> slice(const Planar<double>& signal, int64_t from, int64_t frames)
{
    Planar<double> part(signal.size());
    for (size_t c = 0; c < signal.size(); ++c)
        part[c].assign(signal[c].begin() + from, signal[c].begin() + from + frames);
    return part;
}

// Adds part to the end of whole, channel by channel, so that block-wise renders build one long
// output that identical can compare with a reference render.
template <class T> void append(Planar<T>& whole, const Planar<T>& part)
{
    // An empty whole takes part's channel count, so a default Planar can start the sum. Later
    // parts must bring no more channels than that, since whole[c] is indexed by part's count.
    if (whole.empty()) whole.resize(part.size());
    for (size_t c = 0; c < part.size(); ++c)
        whole[c].insert(whole[c].end(), part[c].begin(), part[c].end());
}

// Whether every output sample is finite; if not, what to report.
template <class T> bool finiteOutput(const Planar<T>& output, std::string& finding)
{
    const SampleScan scan = scanSamples(output);
    if (scan.nonFinite == 0) return true;
    finding = std::to_string(scan.nonFinite) + " non-finite output samples, the first at frame " +
              std::to_string(scan.firstNonFiniteFrame);
    return false;
}

// One block of the instance's own signal, rendered and checked.
void processOneBlock(Instance& instance, uint64_t seed, const std::string& who, Findings& findings)
{
    // A fresh noise block at 0.8 with one channel per input of the instance. Callers pass a
    // different seed for each block, so consecutive blocks differ.
    const Planar<double> input =
        makeSignal({Shape::noise, 0.8}, instance.inputs(), kBlock, kCheckRate, seed);
    std::string finding;
    if (!finiteOutput(render<float>(instance, input), finding)) findings.fail(who + ": " + finding);
}

// Builds the line that checkLibraryLoad reports. It holds the effect's name, its vendor when that
// is non-empty, its ID in hex, the record's four counts and whether double processing is offered.
std::string identity(const Instance& instance)
{
    const AEffect* effect = instance.effect();
    char id[16];
    // The cast to uint32_t prints a negative ID as eight hex digits rather than with a sign. "0x",
    // eight digits and the terminator take 11 of the 16 bytes.
    std::snprintf(id, sizeof id, "0x%08" PRIX32, static_cast<uint32_t>(effect->uniqueID));
    const std::string vendor = instance.text(effGetVendorString);
    return quotedText(instance.text(effGetEffectName)) +
           (vendor.empty() ? "" : " by " + quotedText(vendor)) + ", id " + id + ", " +
           std::to_string(effect->numInputs) + " in, " + std::to_string(effect->numOutputs) +
           " out, " + std::to_string(effect->numParams) + " parameters, " +
           std::to_string(effect->numPrograms) + " programs, " +
           (instance.canProcess(true) ? "float and double" : "float only");
}

} // namespace

// Judges the record the library hands out: processReplacing must be offered, no count may be
// negative, and neither channel count may exceed kMostChannels.
Verdict checkLibraryLoad(const CheckSettings& settings)
{
    Instance instance(settings);
    const AEffect* effect = instance.effect();
    Findings findings;
    if (!instance.canProcess(false))
        findings.fail("the record offers no processReplacing (its flag or its function is "
                      "missing), which every VST 2.4 effect has");
    const VstInt32 counts[] = {effect->numInputs, effect->numOutputs, effect->numParams,
                               effect->numPrograms};
    // The smallest of the four counts decides, so any number of negative counts gives a single
    // finding.
    if (*std::min_element(std::begin(counts), std::end(counts)) < 0)
        findings.fail("the record has a negative count of channels, parameters or programs");
    if (effect->numInputs > kMostChannels || effect->numOutputs > kMostChannels)
        findings.fail("the record claims more than " + std::to_string(kMostChannels) + " channels");
    // Taken before close, since identity asks the open instance for its name and vendor texts.
    const std::string detail = identity(instance);
    instance.close();
    return findings.verdict(detail);
}

// Opens kInstancesAtOnce instances before any of them processes and checks that each got its own
// AEffect record. They then render interleaved blocks, and only finite output is asked of them.
Verdict checkSeveralInstances(const CheckSettings& settings)
{
    Findings findings;
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < kInstancesAtOnce; ++i)
    {
        instances.push_back(std::make_unique<Instance>(settings, kCheckRate, kBlock));
        // Each new instance is compared with every earlier one: the fourth (i = 3) is compared
        // with 0, 1 and 2, which makes six comparisons in all.
        for (int j = 0; j < i; ++j)
            if (instances[j]->effect() == instances[i]->effect())
                findings.fail("instances " + std::to_string(j) + " and " + std::to_string(i) +
                              " got the same record");
    }
    // All instances are resumed before the rounds begin. Each block then gets seed + round * 4 +
    // i, so instance 1 in round 2 uses seed + 9, and the 32 blocks use seed to seed + 31.
    for (auto& instance : instances)
        instance->resume();
    // The instances take turns, block by block, as a host's tracks do.
    for (int round = 0; round < 8; ++round)
        for (int i = 0; i < kInstancesAtOnce; ++i)
            processOneBlock(*instances[static_cast<size_t>(i)],
                            settings.seed + static_cast<uint64_t>(round * kInstancesAtOnce + i),
                            "instance " + std::to_string(i), findings);
    for (auto& instance : instances)
        instance->close();
    return findings.verdict(std::to_string(kInstancesAtOnce) +
                            " instances open at once, processing in turns: finite output");
}

// Sends effClose to an instance made with false as its last argument. This happens once with no
// other instance alive, and once while an open, resumed instance renders a block before and after
// it.
Verdict checkCloseWithoutOpen(const CheckSettings& settings)
{
    Findings findings;
    {
        // The inner scope destroys this instance before the working one is made, so the first
        // effClose happens with no other instance alive here.
        Instance unopened(settings, kCheckRate, kBlock, false);
        unopened.dispatch(effClose);
        unopened.forgetClosed();
    }
    // Beside an instance that stays open and keeps working.
    Instance working(settings, kCheckRate, kBlock);
    working.resume();
    processOneBlock(working, settings.seed, "the open instance before", findings);
    {
        Instance unopened(settings, kCheckRate, kBlock, false);
        unopened.dispatch(effClose);
        unopened.forgetClosed();
    }
    processOneBlock(working, settings.seed + 1, "the open instance after", findings);
    working.close();
    return findings.verdict("effClose right after the entry, alone and beside an open instance "
                            "that kept processing");
}

// Runs twelve rounds of resume, render and suspend on one instance. The rate cycles through three
// values, odd rounds use double processing when it is offered, and each render follows a plan of
// 1000, 0, 1, 999 and 1000 frames, 3000 in all, which is the input's length.
Verdict checkSuspendResume(const CheckSettings& settings)
{
    Findings findings;
    // The same 4096 is passed to renderFresh below, so the fresh reference is set up alike.
    Instance instance(settings, kCheckRate, 4096);
    const bool hasDouble = instance.canProcess(true);
    const double rates[] = {44100.0, 48000.0, 96000.0};
    const Planar<double> input =
        makeSignal({Shape::programme, 0.8}, instance.inputs(), 3000, kCheckRate, settings.seed);
    bool resumeClears = true;
    for (int round = 0; round < 12; ++round)
    {
        // Round 5, for example, runs at 96000 Hz (5 % 3 = 2) in double if that is offered. It gets
        // no repeated effMainsChanged after resume, but an extra effMainsChanged 0 after its
        // suspend (5 % 4 = 1).
        const bool doublePrecision = hasDouble && round % 2 == 1;
        instance.setRate(rates[round % 3]);
        instance.resume(doublePrecision);
        // Hosts repeat the call now and then.
        if (round % 4 == 3) instance.dispatch(effMainsChanged, 0, 1);
        RenderPlan plan;
        plan.blocks = {1000, 0, 1, 999, 1000};
        std::string finding;
        const bool finite = doublePrecision
                                ? finiteOutput(render<double>(instance, input, plan), finding)
                                : finiteOutput(render<float>(instance, input, plan), finding);
        if (!finite)
            findings.fail("round " + std::to_string(round) + " (" + precisionName(doublePrecision) +
                          "): " + finding);
        // Round 3 runs at rates[0], the rate renderFresh is given, so the two renders differ only
        // in the history this instance carries. The outcome goes into the detail, not into
        // findings.
        if (round == 3)
        {
            // Once more at the first rate, in float, after processing: whether a resume starts
            // afresh is the effect's choice and only noted.
            instance.suspend();
            instance.resume(false);
            const Planar<float> again = render<float>(instance, input, plan);
            resumeClears =
                identical(again, renderFresh<float>(settings, input, plan, 4096, rates[0]));
        }
        // Every round ends suspended, so each next round's resume follows a suspend. Rounds 1, 5
        // and 9 also send effMainsChanged 0 once more.
        instance.suspend();
        if (round % 4 == 1) instance.dispatch(effMainsChanged, 0, 0);
    }
    instance.close();
    return findings.verdict(std::string("12 rounds of resume, processing and suspend, with "
                                        "repeated calls and rate changes: finite output; a "
                                        "resume ") +
                            (resumeClears ? "starts afresh" : "keeps the state"));
}

// Tries five orders of closing three instances, and after each close every instance still open
// renders a block. One order therefore gives 3 + 2 + 1 blocks, 30 in all, seeded seed + 1 to seed
// + 30.
Verdict checkDestroyOrder(const CheckSettings& settings)
{
    Findings findings;
    const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}, {0, 2, 1}};
    uint64_t seed = settings.seed;
    for (const auto& order : orders)
    {
        std::vector<std::unique_ptr<Instance>> instances;
        for (int i = 0; i < 3; ++i)
        {
            instances.push_back(std::make_unique<Instance>(settings, kCheckRate, kBlock));
            instances.back()->resume();
        }
        for (int i = 0; i < 3; ++i)
            processOneBlock(*instances[static_cast<size_t>(i)], ++seed, "instance", findings);
        std::string closed;
        // closed lists the instances closed so far, in order, so after closing 1 and then 2 the
        // label reads "after closing 12".
        for (int victim : order)
        {
            instances[static_cast<size_t>(victim)]->close();
            closed += std::to_string(victim);
            for (auto& survivor : instances)
                if (survivor->isOpen())
                    processOneBlock(*survivor, ++seed, "an instance after closing " + closed,
                                    findings);
        }
    }
    return findings.verdict("three instances closed in five orders; the others kept processing "
                            "finite output");
}

// Two instances render in turns, block by block, and each must give bit-identical output to what a
// lone fresh instance gives for its input. Then parameters and the current program set in one
// instance must leave the other's unchanged.
Verdict checkIndependentInstances(const CheckSettings& settings)
{
    Findings findings;
    constexpr int64_t kFrames = 8192;
    // A temporary instance made only for its input count; it is destroyed at the end of this
    // statement, before the reference renders.
    const int inputs = Instance(settings).inputs();
    const Planar<double> firstInput =
        makeSignal({Shape::programme, 0.8}, inputs, kFrames, kCheckRate, settings.seed);
    const Planar<double> secondInput =
        makeSignal({Shape::programme, 0.3}, inputs, kFrames, kCheckRate, settings.seed + 1);

    // What each input gives through an instance that is alone: each of these lives and ends
    // before the next one starts.
    const Planar<float> firstAlone = renderFresh<float>(settings, firstInput, {}, kBlock);
    const Planar<float> secondAlone = renderFresh<float>(settings, secondInput, {}, kBlock);

    Instance first(settings, kCheckRate, kBlock);
    Instance second(settings, kCheckRate, kBlock);
    first.resume();
    second.resume();
    Planar<float> firstTogether;
    Planar<float> secondTogether;
    for (int64_t from = 0; from < kFrames; from += kBlock)
    {
        append(firstTogether, render<float>(first, slice(firstInput, from, kBlock)));
        append(secondTogether, render<float>(second, slice(secondInput, from, kBlock)));
    }
    std::string where;
    if (!identical(firstTogether, firstAlone, &where))
        findings.fail("the first instance's output changes when a second one processes beside "
                      "it, " +
                      where);
    if (!identical(secondTogether, secondAlone, &where))
        findings.fail("the second instance's output changes when a first one processes beside "
                      "it, " +
                      where);

    for (VstInt32 index = 0; index < first.parameters(); ++index)
    {
        first.setParameter(index, 0.25f);
        // The value read back, not 0.25, is the reference, so an effect that rounds values is not
        // faulted for doing so.
        const float kept = first.getParameter(index);
        second.setParameter(index, 0.75f);
        if (first.getParameter(index) != kept)
            findings.fail("setting " + second.parameterName(index) +
                          " of one instance changes it in another");
    }
    if (first.programs() > 1)
    {
        // The second instance selects the last program; the first instance's current program, read
        // here beforehand, must stay the same.
        const VstIntPtr program = first.dispatch(effGetProgram);
        second.dispatch(effSetProgram, 0, first.programs() - 1);
        if (first.dispatch(effGetProgram) != program)
            findings.fail("selecting a program in one instance selects it in another");
    }
    first.close();
    second.close();
    return findings.verdict("two instances processing in turns give what each gives alone; "
                            "parameters and programs stay their own");
}

// Makes, uses and closes an instance three times with the same seed, so each cycle renders the
// same 4096-frame input. Cycles 1 and 2 must reproduce cycle 0's output and effect name exactly.
Verdict checkReload(const CheckSettings& settings)
{
    Findings findings;
    Planar<float> firstOutput;
    std::string firstName;
    constexpr int kCycles = 3;
    for (int cycle = 0; cycle < kCycles; ++cycle)
    {
        Instance instance(settings, kCheckRate, kBlock);
        const Planar<double> input =
            makeSignal({Shape::programme, 0.8}, instance.inputs(), 4096, kCheckRate, settings.seed);
        instance.resume();
        const Planar<float> output = render<float>(instance, input);
        const std::string name = instance.text(effGetEffectName);
        // The only instance: closing it releases the library.
        instance.close();
        if (cycle == 0)
        {
            firstOutput = output;
            firstName = name;
            continue;
        }
        std::string where;
        if (!identical(output, firstOutput, &where))
            findings.fail("after loading the library again (time " + std::to_string(cycle + 1) +
                          ") the same input gives other output, " + where);
        if (name != firstName)
            findings.fail("after loading the library again the effect's name is " +
                          quotedText(name));
    }
    return findings.verdict("loaded, used and released " + std::to_string(kCycles) +
                            " times: the same output each time");
}

// Uses one instance for a single block, with its findings discarded, and then asks whether the
// library at pluginPath is still loaded.
Verdict checkUnload(const CheckSettings& settings)
{
    {
        Instance instance(settings, kCheckRate, kBlock);
        instance.resume();
        Findings ignored;
        processOneBlock(instance, settings.seed, "instance", ignored);
        instance.close();
    }
    // Asked after the inner scope, so the instance has been closed and destroyed first.
    if (PluginLibrary::isLoaded(settings.pluginPath))
        return {Status::fail, "the library stays in memory after its last instance closed and "
                              "the host released it; a host cannot replace or reload it, and "
                              "its static data outlives it"};
    return {Status::pass, "gone from memory once its last instance closed and the host "
                          "released it"};
}
