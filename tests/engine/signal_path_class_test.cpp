// The signal path driven on its own, without the effect around it: its life cycle, its channel
// counts, and that it computes exactly what the effect computes with the same values and rate.
#include "engine/reference_chain.h"
#include "engine/signal_path.h"
#include "support/effect_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

using Kernel = SignalPath::Kernel;
// Every comparison below runs once per kernel.
const Kernel kKernels[] = {Kernel::Baseline, Kernel::Sse41};

// Indexed by channel first, then by frame.
template <class Sample> using Channels = std::vector<std::vector<Sample>>;

struct Setting
{
    int index;
    float value;
};

struct SettingsCase
{
    const char* what;
    float rate;
    std::vector<Setting> settings;
    // Applied just before block 3 of run, that is after 64 + 1 + 0 = 65 frames, so a change
    // between blocks is covered.
    std::vector<Setting> later; // set between two blocks of the run
};

// The cases cover both routes, charge and discharge times of 0, asymmetry on both sides, stages
// off and on, and Int.Thr 0 with silence after the input gain, at rates from 8000 up to 768000 and
// one that is not a whole number.
const SettingsCase kSettingsCases[] = {
    {"the defaults, a charge time of 0 later", 44100.0f, {}, {{kIntCh, 0.0f}}},
    {"shaper first with low thresholds, integrator first later",
     8000.0f,
     {{kShThr, 0.2f}, {kIntThr, 0.1f}, {kShDrive, 0.9f}},
     {{kRoute, 1.0f}}},
    {"integrator first with both times 0",
     96000.0f,
     {{kRoute, 1.0f}, {kIntCh, 0.0f}, {kIntDisch, 0.0f}},
     {{kIntDisch, 0.7f}}},
    {"asymmetry 0.75 with both gains moved, asymmetry 0 later",
     48000.0f,
     {{kAsymm, 0.75f}, {kInGain, 0.9f}, {kOutGain, 0.3f}},
     {{kAsymm, 0.0f}}},
    {"both stages off, both on later",
     44100.5f,
     {{kShEnable, 0.0f}, {kIntEnable, 0.0f}},
     {{kShEnable, 1.0f}, {kIntEnable, 1.0f}}},
    {"Int.Thr 0, silence after the input gain goes to 0",
     768000.0f,
     {{kIntThr, 0.0f}},
     {{kInGain, 0.0f}}},
};

// Loud noise with a few exact zeros, different on every channel.
template <class Sample> Channels<Sample> loudNoise(int channels, int frames, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> loud(-1.5, 1.5);
    Channels<Sample> signal(channels, std::vector<Sample>(frames));
    for (auto& channel : signal)
        for (Sample& x : channel)
            x = random() % 16 == 0 ? Sample(0) : static_cast<Sample>(loud(random));
    return signal;
}

// A SignalPath with the values a fresh effect holds.
struct PathDriver
{
    SignalPath path;

    PathDriver(int channels, Kernel kernel) : path(channels)
    {
        // A bare SignalPath starts with every value at 0, so the defaults are set here to match a
        // fresh effect.
        for (int i = 0; i < kNumParams; ++i)
            path.setValue(i, kDefaultValues[i]);
        path.selectKernel(kernel);
    }
    void set(int index, float value) { path.setValue(index, value); }
    void prepare(float rate) { path.prepare(rate); }
    template <class Sample> void process(Sample** in, Sample** out, int frames)
    {
        path.process(in, out, frames);
    }
};

// Gives the same set, prepare and process interface as PathDriver, so run() can drive both. Every
// case value lies in 0..1, so the effect's storage rule leaves them as given.
struct EffectDriver
{
    PluginCore effect{silentHost};

    explicit EffectDriver(Kernel kernel) { effect.selectKernel(kernel); }
    void set(int index, float value) { effect.setParameter(index, value); }
    void prepare(float rate) { effect.setSampleRate(rate); }
    void process(float** in, float** out, int frames) { effect.processReplacing(in, out, frames); }
    void process(double** in, double** out, int frames)
    {
        effect.processDoubleReplacing(in, out, frames);
    }
};

// All of the input in one block, out of place.
template <class Sample>
Channels<Sample> processWhole(SignalPath& path, const Channels<Sample>& input)
{
    // Every channel is sized like channel 0, so all input channels must have the same length.
    Channels<Sample> output(input.size(), std::vector<Sample>(input[0].size()));
    std::vector<const Sample*> ins;
    std::vector<Sample*> outs;
    for (size_t channel = 0; channel < input.size(); ++channel)
    {
        ins.push_back(input[channel].data());
        outs.push_back(output[channel].data());
    }
    path.process(ins.data(), outs.data(), static_cast<int32_t>(input[0].size()));
    return output;
}

// The case's settings and rate, then the input in blocks of several sizes (0 and 1 among them),
// with the case's later settings between two blocks.
template <class Sample, class Driver>
Channels<Sample> run(Driver& driver, const SettingsCase& c, const Channels<Sample>& input,
                     bool inPlace)
{
    for (const Setting& s : c.settings)
        driver.set(s.index, s.value);
    // The case's settings go in before prepare, so the first block already runs with them at the
    // case's rate.
    driver.prepare(c.rate);
    Channels<Sample> buffers = input;
    Channels<Sample> separate(input.size(), std::vector<Sample>(input[0].size()));
    // In place, the output aliases buffers, so process reads and writes through the same pointers.
    Channels<Sample>& output = inPlace ? buffers : separate;
    // The sizes add up to 64 + 1 + 0 + 200 + 247 = 512, exactly the length of the noise the
    // callers pass in. Zero and one exercise the smallest blocks.
    const int sizes[] = {64, 1, 0, 200, 247};
    int done = 0;
    for (int block = 0; block < 5; ++block)
    {
        if (block == 3)
            for (const Setting& s : c.later)
                driver.set(s.index, s.value);
        std::vector<Sample*> ins, outs;
        for (size_t channel = 0; channel < input.size(); ++channel)
        {
            // Each block's pointers start where the previous block stopped, so the blocks form one
            // continuous signal.
            ins.push_back(buffers[channel].data() + done);
            outs.push_back(output[channel].data() + done);
        }
        driver.process(ins.data(), outs.data(), sizes[block]);
        done += sizes[block];
    }
    return output;
}

template <class Sample> void expectTheEffectsSamples()
{
    const Channels<Sample> input = loudNoise<Sample>(kNumChannels, 512, 21);
    for (const SettingsCase& c : kSettingsCases)
        for (Kernel kernel : kKernels)
        {
            EffectDriver effect(kernel);
            // The effect always runs out of place and gives the reference samples. The path must
            // match them both out of place and in place.
            const Channels<Sample> expected = run(effect, c, input, false);
            for (bool inPlace : {false, true})
            {
                PathDriver path(kNumChannels, kernel);
                EXPECT_EQ(run(path, c, input, inPlace), expected)
                    << c.what << ", kernel " << int(kernel) << (inPlace ? ", in place" : "");
            }
        }
}

TEST(StandaloneSignalPath, givesBitForBitWhatTheEffectGivesForTheSameValuesAndRate)
{
    expectTheEffectsSamples<float>();
    expectTheEffectsSamples<double>();
}

template <class Sample> void expectOneChannelIsChannelOneOfTwo()
{
    const Channels<Sample> mono = loudNoise<Sample>(1, 512, 22);
    // Both channels carry the same signal, so channel 0 of the two-channel path is comparable with
    // the one-channel path. This shows that a second channel does not change the first.
    const Channels<Sample> same = {mono[0], mono[0]};
    for (const SettingsCase& c : kSettingsCases)
        for (Kernel kernel : kKernels)
            for (bool inPlace : {false, true})
            {
                PathDriver one(1, kernel), two(2, kernel);
                EXPECT_EQ(run(one, c, mono, inPlace)[0], run(two, c, same, inPlace)[0])
                    << c.what << ", kernel " << int(kernel) << (inPlace ? ", in place" : "");
            }
}

TEST(StandaloneSignalPath, aOneChannelPathGivesChannelOneOfATwoChannelPathFedTheSameSignal)
{
    expectOneChannelIsChannelOneOfTwo<float>();
    expectOneChannelIsChannelOneOfTwo<double>();
}

TEST(StandaloneSignalPath, withOneChannelTheSecondInputIsNotReadAndTheSecondOutputNotWritten)
{
    const int frames = 128;
    const Channels<float> signal = loudNoise<float>(1, frames, 23);
    for (Kernel kernel : kKernels)
    {
        PathDriver reference(1, kernel), path(1, kernel);
        const std::vector<float> expected = processWhole(reference.path, signal)[0];

        // A NaN anywhere in the second input would spread into the output if it were read, and the
        // 42s in out2 show any write.
        std::vector<float> poison(frames, std::numeric_limits<float>::quiet_NaN());
        std::vector<float> out1(frames), out2(frames, 42.0f);
        const float* in[] = {signal[0].data(), poison.data()};
        float* out[] = {out1.data(), out2.data()};
        path.path.process(in, out, frames);
        EXPECT_EQ(out1, expected) << "kernel " << int(kernel);
        EXPECT_EQ(out2, std::vector<float>(frames, 42.0f)) << "kernel " << int(kernel);
    }
}

template <class Sample> void expectResetToForgetTheEnvelopes()
{
    const Channels<Sample> loud = {std::vector<Sample>(64, static_cast<Sample>(1.2)),
                                   std::vector<Sample>(64, static_cast<Sample>(-0.9))};
    // Above Int.Thr 0.2 but below the envelope a loud block leaves: the probe's output depends
    // on that envelope.
    const Channels<Sample> probe(2, std::vector<Sample>(32, static_cast<Sample>(0.3)));
    for (int channels : {1, 2})
        for (Kernel kernel : kKernels)
        {
            const Channels<Sample> loudIn(loud.begin(), loud.begin() + channels);
            const Channels<Sample> probeIn(probe.begin(), probe.begin() + channels);
            // used is reset after the loud block, kept is not, and fresh never sees it.
            PathDriver used(channels, kernel), kept(channels, kernel), fresh(channels, kernel);
            for (PathDriver* driver : {&used, &kept, &fresh})
                driver->set(kIntThr, 0.2f);
            processWhole(used.path, loudIn);
            processWhole(kept.path, loudIn);
            used.path.reset();
            const Channels<Sample> expected = processWhole(fresh.path, probeIn);
            EXPECT_EQ(processWhole(used.path, probeIn), expected)
                << channels << " channels, kernel " << int(kernel);
            // This shows that the loud block really changes the probe, so the check above could
            // fail without reset.
            EXPECT_NE(processWhole(kept.path, probeIn), expected)
                << "the loud block left no envelope behind";
        }
}

TEST(StandaloneSignalPath, afterResetItComputesWhatAFreshPathComputes)
{
    expectResetToForgetTheEnvelopes<float>();
    expectResetToForgetTheEnvelopes<double>();
}

TEST(StandaloneSignalPath, aPreparedRateTakesEffectAtTheNextBlockAndTheEnvelopesCarryOver)
{
    const int frames = 256;
    const Channels<double> input = loudNoise<double>(2, 2 * frames, 25);
    for (Kernel kernel : kKernels)
    {
        PathDriver driver(2, kernel);
        ReferenceChain reference;
        // The path is never prepared before block 0, so that block matches only if a new path
        // starts at the reference's 44100. The reference's envelopes are not cleared at the
        // change, so block 1 also checks that they carry over.
        for (int block = 0; block < 2; ++block)
        {
            if (block == 1)
            {
                EXPECT_TRUE(driver.path.prepare(96000.0f));
                EXPECT_EQ(driver.path.sampleRate(), 96000.0f);
                reference.fs = 96000.0f;
            }
            const Channels<double> in = {
                {input[0].begin() + block * frames, input[0].begin() + (block + 1) * frames},
                {input[1].begin() + block * frames, input[1].begin() + (block + 1) * frames}};
            const Channels<double> out = processWhole(driver.path, in);
            for (int k = 0; k < frames; ++k)
                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ(out[c][k], reference.sample(in[c][k], c))
                        << "kernel " << int(kernel) << ", block " << block << ", frame " << k
                        << ", channel " << c;
        }
    }
}

TEST(StandaloneSignalPath, aRateThatIsNoPositiveNormalNumberIsRefusedAndChangesNothing)
{
    // Zero of either sign, a negative rate, a subnormal, infinity and NaN.
    const float wrong[] = {0.0f,
                           -0.0f,
                           -48000.0f,
                           6.4e-40f, // subnormal
                           std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    const Channels<double> loud = loudNoise<double>(2, 256, 26);
    const Channels<double> next = loudNoise<double>(2, 256, 27);
    // untouched never sees a refused rate and provides the samples that every refused case must
    // still give.
    PathDriver untouched(2, Kernel::Sse41);
    untouched.prepare(48000.0f);
    processWhole(untouched.path, loud);
    const Channels<double> expected = processWhole(untouched.path, next);
    for (float rate : wrong)
    {
        PathDriver driver(2, Kernel::Sse41);
        driver.prepare(48000.0f);
        processWhole(driver.path, loud);
        EXPECT_FALSE(driver.path.prepare(rate)) << "rate " << rate;
        EXPECT_EQ(driver.path.sampleRate(), 48000.0f) << "rate " << rate;
        // Equal output shows that the refused rate changed neither the rate nor the envelopes the
        // loud block left.
        EXPECT_EQ(processWhole(driver.path, next), expected) << "rate " << rate;
    }
}

TEST(StandaloneSignalPath, keepsEachValueAsGivenAndIgnoresIndicesOutsideTheParameters)
{
    SignalPath path(2);
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(path.value(i), 0.0f) << kParameterNames[i];
    // Clamping to 0..1 is the effect's rule for what hosts send, not the path's.
    const Setting given[] = {{kAsymm, 0.25f}, {kOutGain, 1.5f}, {kIntCh, -0.0f}};
    for (const Setting& s : given)
    {
        path.setValue(s.index, s.value);
        // EXPECT_EQ treats -0 and +0 as equal, so the sign is compared separately: -0 must stay
        // -0.
        EXPECT_EQ(std::signbit(path.value(s.index)), std::signbit(s.value));
        EXPECT_EQ(path.value(s.index), s.value) << kParameterNames[s.index];
    }
    for (int outside : {-1, int(kNumParams), std::numeric_limits<int>::min()})
    {
        path.setValue(outside, 0.7f);
        // An index outside the parameters is ignored on write and reads as 0. The later loop shows
        // it did not overwrite a real value either.
        EXPECT_EQ(path.value(outside), 0.0f) << "index " << outside;
    }
    for (const Setting& s : given)
        EXPECT_EQ(path.value(s.index), s.value) << kParameterNames[s.index];
}

TEST(StandaloneSignalPath, startsWithTheFastestKernelAndFallsBackToTheBaselineWithoutSse41)
{
    const Kernel fastest = __builtin_cpu_supports("sse4.1") ? Kernel::Sse41 : Kernel::Baseline;
    SignalPath path(1);
    EXPECT_EQ(path.selectedKernel(), fastest);
    path.selectKernel(Kernel::Baseline);
    EXPECT_EQ(path.selectedKernel(), Kernel::Baseline);
    // On a processor without SSE4.1, asking for Sse41 leaves Baseline selected, so the selected
    // kernel is always the fastest one available.
    path.selectKernel(Kernel::Sse41);
    EXPECT_EQ(path.selectedKernel(), fastest);
}

} // namespace
