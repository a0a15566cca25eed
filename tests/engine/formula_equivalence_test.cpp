// The signal path selects instead of branching and keeps its exponentials until a rate or time
// changes; none of that may change a single bit of what the plain formulas give. It computes with
// subnormal operands read as zero and subnormal results flushed to a zero of their sign, so the
// formulas are evaluated in that mode too: that, and nothing else, is where the two may differ
// from the formulas in the usual mode.
#include "engine/reference_chain.h"
#include "support/effect_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>
#include <xmmintrin.h>

namespace
{

// MXCSR with flush-to-zero (bit 15), denormals-are-zero (bit 6), every exception masked and
// rounding to nearest, for as long as it exists.
class FlushingSubnormals
{
public:
    FlushingSubnormals() : saved(_mm_getcsr()) { _mm_setcsr(0x8000u | 0x0040u | 0x1F80u); }
    ~FlushingSubnormals() { _mm_setcsr(saved); }

private:
    unsigned saved;
};

template <class Sample> bool isSubnormal(Sample x)
{
    return x != 0 && std::fabs(x) < std::numeric_limits<Sample>::min();
}

template <class Sample> bool sameSample(Sample a, Sample b)
{
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class RandomSession
{
public:
    explicit RandomSession(unsigned seed) : random(seed) {}

    float parameterValue()
    {
        int kind = pick(20);
        if (kind == 0) return special(pick(6));
        if (kind == 1) return std::uniform_real_distribution<float>(-2.0f, 3.0f)(random);
        if (kind == 2) return 0.0f; // zero times, thresholds and gains are edges of the formulas
        if (kind == 3) return 0.5f;
        return std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
    }

    double inputSample()
    {
        int kind = pick(100);
        if (kind == 0) return special(pick(6));
        if (kind == 1) return tiny(pick(6));
        if (kind < 5) return std::uniform_real_distribution<double>(-0.001, 0.001)(random);
        if (kind < 10) return 0.0;
        return std::uniform_real_distribution<double>(-1.5, 1.5)(random);
    }

    // Now and then a long silence, long enough for an envelope to decay below the smallest
    // normal number when Int.Thr is 0.
    bool startsSilence() { return pick(400) == 0; }

    float sampleRate()
    {
        const float rates[] = {8000.0f, 44100.0f, 48000.0f, 96000.0f, 768000.0f, 44100.5f};
        return rates[pick(6)];
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

private:
    static float special(int which)
    {
        const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                -0.0f,
                                1e30f,
                                std::numeric_limits<float>::denorm_min()};
        return values[which];
    }

    // Subnormal in single precision, in double precision, or only after the input gain.
    static double tiny(int which)
    {
        const double values[] = {
            1e-39, -3e-40, 1e-310, -std::numeric_limits<double>::denorm_min(), 3e-308, -1.5e-38};
        return values[which];
    }

    std::mt19937 random;
};

template <class Sample> void compareWithFormulas(unsigned seed, PluginCore::Kernel kernel)
{
    RandomSession session(seed);
    PluginCore effect(silentHost);
    effect.selectKernel(kernel);
    ReferenceChain reference;
    // The same formulas in the usual mode, only to show that the session reaches the range where
    // the two modes differ.
    ReferenceChain usualModeReference;
    long usualModeSubnormals = 0;
    const int maxFrames = 64;
    Block<Sample> in(kNumChannels, maxFrames), out(kNumChannels, maxFrames);
    std::vector<Sample> expected(maxFrames * kNumChannels);
    int silentBlocks = 0;
    for (int block = 0; block < 3000 || silentBlocks > 0; ++block)
    {
        int changes = session.pick(4);
        for (int n = 0; n < changes; ++n)
        {
            int index = session.pick(kNumParams);
            float value = session.parameterValue();
            effect.setParameter(index, value);
            reference.set(index, value);
            usualModeReference.set(index, value);
        }
        if (session.pick(200) == 0)
        {
            float rate = session.sampleRate();
            effect.setSampleRate(rate);
            reference.fs = usualModeReference.fs = rate;
        }
        if (silentBlocks == 0 && session.startsSilence())
        {
            silentBlocks = 600;
            effect.setParameter(kIntThr, 0.0f);
            reference.set(kIntThr, 0.0f);
            usualModeReference.set(kIntThr, 0.0f);
        }
        int frames = silentBlocks > 0 ? maxFrames : session.pick(maxFrames + 1);
        for (int c = 0; c < kNumChannels; ++c)
            for (int k = 0; k < frames; ++k)
                in.data[c][k] =
                    silentBlocks > 0 ? Sample(0) : static_cast<Sample>(session.inputSample());
        if (silentBlocks > 0) --silentBlocks;
        if constexpr (sizeof(Sample) == sizeof(float))
            effect.processReplacing(in.channels(), out.channels(), frames);
        else
            effect.processDoubleReplacing(in.channels(), out.channels(), frames);
        {
            FlushingSubnormals mode;
            for (int k = 0; k < frames; ++k)
                for (int c = 0; c < kNumChannels; ++c)
                    expected[k * kNumChannels + c] =
                        static_cast<Sample>(reference.sample(in.data[c][k], c));
        }
        for (int k = 0; k < frames; ++k)
            for (int c = 0; c < kNumChannels; ++c)
            {
                Sample inUsualMode =
                    static_cast<Sample>(usualModeReference.sample(in.data[c][k], c));
                usualModeSubnormals += isSubnormal(inUsualMode);
                ASSERT_TRUE(sameSample(out.data[c][k], expected[k * kNumChannels + c]))
                    << "block " << block << " frame " << k << " channel " << c << ": got "
                    << out.data[c][k] << ", formulas give " << expected[k * kNumChannels + c]
                    << " (in the usual mode " << inUsualMode << ")";
            }
    }
    EXPECT_GT(usualModeSubnormals, 0) << "the session never reached the subnormal range";
}

const PluginCore::Kernel kKernels[] = {PluginCore::Kernel::Baseline, PluginCore::Kernel::Sse41};

TEST(FormulaEquivalence, singlePrecisionMatchesThePlainFormulasBitForBit)
{
    for (PluginCore::Kernel kernel : kKernels)
        for (unsigned seed : {1u, 2u, 3u})
            compareWithFormulas<float>(seed, kernel);
}

TEST(FormulaEquivalence, doublePrecisionMatchesThePlainFormulasBitForBit)
{
    for (PluginCore::Kernel kernel : kKernels)
        for (unsigned seed : {4u, 5u, 6u})
            compareWithFormulas<double>(seed, kernel);
}

TEST(FormulaEquivalence, theFastestKernelThisProcessorHasIsChosen)
{
    PluginCore effect(silentHost);
    EXPECT_EQ(effect.selectedKernel(), __builtin_cpu_supports("sse4.1")
                                           ? PluginCore::Kernel::Sse41
                                           : PluginCore::Kernel::Baseline);
}

} // namespace
