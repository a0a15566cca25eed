// Each process call computes with subnormal numbers flushed to zero, whatever mode the host's
// thread is in, and hands that mode back unchanged.
#include "support/effect_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>
#include <xmmintrin.h>

namespace
{

const PluginCore::Kernel kKernels[] = {PluginCore::Kernel::Baseline, PluginCore::Kernel::Sse41};

// By the bits, so that the test's own floating-point mode cannot blur the answer.
template <class Sample> bool isSubnormal(Sample x)
{
    constexpr int bits = sizeof(Sample) * 8;
    typedef std::conditional_t<bits == 32, uint32_t, uint64_t> Word;
    constexpr int mantissaBits = std::numeric_limits<Sample>::digits - 1;
    Word w;
    std::memcpy(&w, &x, sizeof w);
    const Word mantissa = w & ((Word(1) << mantissaBits) - 1);
    const Word exponent = (w << 1) >> (mantissaBits + 1);
    return exponent == 0 && mantissa != 0;
}

template <class Sample> bool sameBits(Sample a, Sample b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

template <class Sample>
void process(PluginCore& effect, Block<Sample>& in, Block<Sample>& out, VstInt32 frames)
{
    if constexpr (sizeof(Sample) == sizeof(float))
        effect.processReplacing(in.channels(), out.channels(), frames);
    else
        effect.processDoubleReplacing(in.channels(), out.channels(), frames);
}

// Blocks of the kinds of input that lead into the subnormal range: loud noise followed by long
// silence (the envelope decays through it when Int.Thr is 0), fades from quiet to far below the
// smallest normal number, subnormal samples themselves and quiet noise; settings change now and
// then, Int.Thr is 0 in every other passage.
template <class Sample> class VariedSession
{
public:
    explicit VariedSession(unsigned seed) : random(seed) {}

    // Counts the subnormal samples among everything the effect puts out.
    long subnormalOutputs(PluginCore& effect)
    {
        const int frames = 512;
        Block<Sample> in(kNumChannels, frames), out(kNumChannels, frames);
        long count = 0;
        for (int passage = 0; passage < 24; ++passage)
        {
            effect.setParameter(kIntThr, passage % 2 == 0 ? 0.0f : uniform(0.0, 1.0));
            if (pick(4) == 0) effect.setSampleRate(pick(2) == 0 ? 8000.0f : 96000.0f);
            for (int block = 0; block < 90; ++block)
            {
                if (pick(8) == 0) changeASetting(effect);
                fill(in, block < 2 ? Kind::Loud : block < 70 ? Kind::Silence : Kind(pick(4)));
                process(effect, in, out, frames);
                for (const auto& channel : out.data)
                    for (Sample y : channel)
                        count += isSubnormal(y);
            }
        }
        return count;
    }

private:
    enum class Kind
    {
        Silence,
        Fade,
        Subnormals,
        Quiet,
        Loud
    };

    void changeASetting(PluginCore& effect)
    {
        const int index = pick(kNumParams);
        const float edges[] = {0.0f, 0.5f, 1.0f};
        effect.setParameter(index, pick(2) == 0 ? edges[pick(3)] : uniform(0.0, 1.0));
    }

    void fill(Block<Sample>& block, Kind kind)
    {
        constexpr Sample tiniest = std::numeric_limits<Sample>::denorm_min();
        constexpr Sample smallestNormal = std::numeric_limits<Sample>::min();
        for (auto& channel : block.data)
        {
            // A fade falls from 2^40 times the smallest normal number to below the smallest
            // subnormal one over the block.
            double level = smallestNormal * 1099511627776.0;
            const double fall = std::pow(2.0, -(40.0 + std::numeric_limits<Sample>::digits) / 400);
            for (Sample& x : channel)
            {
                const double sign = pick(2) == 0 ? -1.0 : 1.0;
                switch (kind)
                {
                case Kind::Silence:
                    x = 0;
                    break;
                case Kind::Fade:
                    x = static_cast<Sample>(sign * level);
                    level *= fall;
                    break;
                case Kind::Subnormals:
                    x = static_cast<Sample>(sign * between(tiniest, smallestNormal));
                    break;
                case Kind::Quiet:
                    x = static_cast<Sample>(between(-1e-3, 1e-3));
                    break;
                case Kind::Loud:
                    x = static_cast<Sample>(between(-1.5, 1.5));
                    break;
                }
            }
        }
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    double between(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(random);
    }
    float uniform(double low, double high) { return static_cast<float>(between(low, high)); }

    std::mt19937 random;
};

template <class Sample> void expectNoSubnormalOutput()
{
    for (PluginCore::Kernel kernel : kKernels)
        for (unsigned seed : {1u, 2u})
        {
            PluginCore effect(silentHost);
            effect.selectKernel(kernel);
            EXPECT_EQ(VariedSession<Sample>(seed).subnormalOutputs(effect), 0)
                << "kernel " << static_cast<int>(kernel) << ", seed " << seed;
        }
}

TEST(FloatingPointMode, noSingleOutputSampleIsSubnormalInLongVariedRuns)
{
    expectNoSubnormalOutput<float>();
}

TEST(FloatingPointMode, noDoubleOutputSampleIsSubnormalInLongVariedRuns)
{
    expectNoSubnormalOutput<double>();
}

// MXCSR layout: flags in bits 0-5, DAZ bit 6, exception masks 7-12, rounding 13-14, FTZ bit 15.
constexpr unsigned kUsualMode = 0x1F80;
struct HostMode
{
    const char* what;
    unsigned mxcsr;
};
const HostMode kHostModes[] = {
    {"everything masked, round to nearest", kUsualMode},
    {"flush-to-zero and denormals-are-zero already on", kUsualMode | 0x8040},
    {"round down", kUsualMode | 0x2000},
    {"round up", kUsualMode | 0x4000},
    {"round toward zero", kUsualMode | 0x6000},
    {"every status flag already raised", kUsualMode | 0x3F},
    // Would trap on the first inexact result if the call computed in this mode.
    {"every exception unmasked", 0x0000},
};

// Loud noise, then silence with Int.Thr at 0, then subnormal samples: every kind of exception
// but division by zero is raised on the way.
template <class Sample> Block<Sample> demandingInput(int frames)
{
    Block<Sample> in(kNumChannels, frames);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> loud(-1.5, 1.5);
    for (auto& channel : in.data)
        for (int k = 0; k < frames; ++k)
            channel[k] = k < frames / 8 ? static_cast<Sample>(loud(random))
                         : k < frames - 8
                             ? Sample(0)
                             : std::numeric_limits<Sample>::denorm_min() * (k % 2 ? -3 : 5);
    return in;
}

template <class Sample> void checkHostModes(PluginCore::Kernel kernel)
{
    const int frames = 4096;
    Block<Sample> in = demandingInput<Sample>(frames);
    Block<Sample> expected(kNumChannels, frames), out(kNumChannels, frames);
    {
        PluginCore effect(silentHost);
        effect.selectKernel(kernel);
        effect.setParameter(kIntThr, 0.0f);
        process(effect, in, expected, frames);
    }
    for (const HostMode& mode : kHostModes)
    {
        SCOPED_TRACE(mode.what);
        PluginCore effect(silentHost);
        effect.selectKernel(kernel);
        effect.setParameter(kIntThr, 0.0f);
        const unsigned saved = _mm_getcsr();
        _mm_setcsr(mode.mxcsr);
        process(effect, in, out, frames);
        const unsigned after = _mm_getcsr();
        _mm_setcsr(saved);
        EXPECT_EQ(after, mode.mxcsr)
            << std::hex << "mode 0x" << mode.mxcsr << " came back as 0x" << after;
        // The host's rounding and flushing change no sample.
        long differing = 0;
        for (int c = 0; c < kNumChannels; ++c)
            for (int k = 0; k < frames; ++k)
                if (!sameBits(out.data[c][k], expected.data[c][k]) && differing++ == 0)
                    ADD_FAILURE() << "first difference at channel " << c << " frame " << k << ": "
                                  << out.data[c][k] << " instead of " << expected.data[c][k];
        EXPECT_EQ(differing, 0);
    }
}

TEST(FloatingPointMode, theHostsModeComesBackUnchangedAndChangesNoSample)
{
    for (PluginCore::Kernel kernel : kKernels)
    {
        SCOPED_TRACE(static_cast<int>(kernel));
        checkHostModes<float>(kernel);
        checkHostModes<double>(kernel);
    }
}

struct SettingsCase
{
    const char* what;
    std::vector<std::pair<int, float>> settings;
};
const SettingsCase kSubnormalInputCases[] = {
    {"defaults", {}},
    {"Int.Thr at 0", {{kIntThr, 0.0f}}},
    {"integrator first, Int.Thr at 0", {{kRoute, 1.0f}, {kIntThr, 0.0f}}},
    // Here a subnormal input is doubled twice: as an operand it would give a normal output.
    {"both stages out, both gains at most",
     {{kShEnable, 0.0f}, {kIntEnable, 0.0f}, {kInGain, 1.0f}, {kOutGain, 1.0f}}},
    // The polarity of the sample itself picks the bypass: a subnormal one has none.
    {"positive half-waves bypass", {{kAsymm, 1.0f}, {kIntThr, 0.0f}}},
    {"negative half-waves bypass", {{kAsymm, 0.0f}, {kIntThr, 0.0f}}},
};

// Two effects get the same signal, except that where one gets a subnormal sample the other gets
// a zero of the same sign; every output sample and the state after must be the same.
template <class Sample> void checkSubnormalInputs(PluginCore::Kernel kernel)
{
    constexpr Sample tiniest = std::numeric_limits<Sample>::denorm_min();
    constexpr Sample largest = std::numeric_limits<Sample>::min() - tiniest;
    const Sample subnormals[] = {tiniest, -tiniest, largest, -largest, largest / 3, -largest / 7};
    const int frames = 96;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> loud(-1.2, 1.2);
    for (const SettingsCase& c : kSubnormalInputCases)
    {
        SCOPED_TRACE(c.what);
        PluginCore withSubnormals(silentHost), withZeros(silentHost);
        for (PluginCore* effect : {&withSubnormals, &withZeros})
        {
            effect->selectKernel(kernel);
            for (auto [index, value] : c.settings)
                effect->setParameter(index, value);
        }
        Block<Sample> a(kNumChannels, frames), b(kNumChannels, frames);
        Block<Sample> outA(kNumChannels, frames), outB(kNumChannels, frames);
        for (int channel = 0; channel < kNumChannels; ++channel)
            for (int k = 0; k < frames; ++k)
            {
                // Loud at first and now and then, so that the envelope has something to hold.
                bool loudSample = k < 8 || k % 16 == 15;
                Sample x = loudSample ? static_cast<Sample>(loud(random)) : subnormals[k % 6];
                a.data[channel][k] = x;
                b.data[channel][k] = loudSample ? x : std::signbit(x) ? Sample(-0.0) : Sample(0.0);
            }
        process(withSubnormals, a, outA, frames);
        process(withZeros, b, outB, frames);
        for (int channel = 0; channel < kNumChannels; ++channel)
            for (int k = 0; k < frames; ++k)
                ASSERT_TRUE(sameBits(outA.data[channel][k], outB.data[channel][k]))
                    << "channel " << channel << " frame " << k << ": input " << a.data[channel][k]
                    << " gave " << outA.data[channel][k] << ", a zero gave "
                    << outB.data[channel][k];
    }
}

TEST(FloatingPointMode, aSubnormalInputSampleIsTreatedAsAZeroOfItsSign)
{
    for (PluginCore::Kernel kernel : kKernels)
    {
        SCOPED_TRACE(static_cast<int>(kernel));
        checkSubnormalInputs<float>(kernel);
        checkSubnormalInputs<double>(kernel);
    }
}

} // namespace
