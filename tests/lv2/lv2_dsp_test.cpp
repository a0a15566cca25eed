// The LV2 DSP library driven through its descriptor as a host drives it: loaded with dlopen,
// instantiated, its ports connected to the test's buffers and run block by block. Its output is
// compared with the VST library's, loaded the way vsthost loads it, at the values the port units
// correspond to.
#include "allocation_counter.h"
#include "engine/parameters.h"
#include "engine/value_texts.h"
#include "host_session.h"
#include "lv2/identity.h"

#include <lv2/core/lv2.h>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

// Locks taken by the calling thread while it is inside a marked stretch: the executable's own
// pthread_mutex_lock stands in for the C library's for every library of the process.
namespace
{
thread_local bool tCountingLocks = false;
thread_local long tLocks = 0;
} // namespace

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static Lock next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (tCountingLocks) ++tLocks;
    return next(mutex);
}

namespace
{

const Lv2Variant& variant(bool stereo)
{
    return kLv2Variants[stereo ? 0 : 1];
}

// The DSP library, loaded once for the whole program.
class Lv2Library
{
public:
    static const LV2_Descriptor* descriptor(const char* uri)
    {
        static Lv2Library library;
        for (uint32_t i = 0; library.entry; ++i)
        {
            const LV2_Descriptor* d = library.entry(i);
            if (!d) break;
            if (std::strcmp(d->URI, uri) == 0) return d;
        }
        return nullptr;
    }
    static const LV2_Descriptor* byIndex(uint32_t index)
    {
        descriptor("");
        return instance()->entry ? instance()->entry(index) : nullptr;
    }

private:
    using Entry = const LV2_Descriptor* (*)(uint32_t);
    Lv2Library()
    {
        handle = dlopen(LV2_DSP_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle) entry = reinterpret_cast<Entry>(dlsym(handle, "lv2_descriptor"));
        self() = this;
    }
    static Lv2Library*& self()
    {
        static Lv2Library* library = nullptr;
        return library;
    }
    static Lv2Library* instance() { return self(); }

    void* handle = nullptr;
    Entry entry = nullptr;
};

// One instance with the host's buffers: a control value per parameter port, and channel buffers.
class Lv2Plugin
{
public:
    Lv2Plugin(bool stereo, double rate, uint32_t capacity = 4096)
        : channels(variant(stereo).channels), input(channels, std::vector<float>(capacity)),
          output(channels, std::vector<float>(capacity))
    {
        descriptor = Lv2Library::descriptor(variant(stereo).uri);
        if (!descriptor) return;
        handle = descriptor->instantiate(descriptor, rate, LV2_BUNDLE_PATH "/", features);
        if (!handle) return;
        for (int32_t i = 0; i < kNumParams; ++i)
        {
            controls[i] = valueToUnits(i, kDefaultValues[i]);
            descriptor->connect_port(handle, static_cast<uint32_t>(i), &controls[i]);
        }
        for (int c = 0; c < channels; ++c)
        {
            descriptor->connect_port(handle, lv2InputPort(c), input[c].data());
            descriptor->connect_port(handle, lv2OutputPort(channels, c), output[c].data());
        }
        descriptor->activate(handle);
    }
    ~Lv2Plugin()
    {
        if (!handle) return;
        descriptor->deactivate(handle);
        descriptor->cleanup(handle);
    }
    explicit operator bool() const { return handle != nullptr; }

    // Runs frames from offset of the input into the same place of the output, the host's
    // buffers pointing there for this block as LV2 allows.
    void run(uint32_t offset, uint32_t frames)
    {
        for (int c = 0; c < channels; ++c)
        {
            descriptor->connect_port(handle, lv2InputPort(c), input[c].data() + offset);
            descriptor->connect_port(handle, lv2OutputPort(channels, c), output[c].data() + offset);
        }
        descriptor->run(handle, frames);
    }

    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    const int channels;
    float controls[kNumParams] = {};
    std::vector<std::vector<float>> input;
    std::vector<std::vector<float>> output;
    const LV2_Feature* const features[1] = {nullptr};
};

// The VST library of the same variant, hosted as vsthost hosts it.
class VstPlugin
{
public:
    VstPlugin(bool stereo, double rate)
    {
        session.setSampleRate(rate);
        std::string error;
        loaded = session.load(stereo ? STEREO_PLUGIN_PATH : MONO_PLUGIN_PATH, error);
        if (loaded) session.resume(false);
    }
    void set(int32_t index, float value)
    {
        session.effect()->setParameter(session.effect(), index, value);
    }
    void process(std::vector<std::vector<float>>& in, std::vector<std::vector<float>>& out,
                 uint32_t offset, uint32_t frames)
    {
        float* inputs[2] = {};
        float* outputs[2] = {};
        for (size_t c = 0; c < in.size(); ++c)
        {
            inputs[c] = in[c].data() + offset;
            outputs[c] = out[c].data() + offset;
        }
        session.effect()->processReplacing(session.effect(), inputs, outputs,
                                           static_cast<VstInt32>(frames));
    }
    bool loaded = false;

private:
    HostSession session;
};

// Loud noise with quiet stretches, so that both stages and both branches of the integrator work.
void fillSignal(std::vector<std::vector<float>>& buffers, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.2f, 1.2f);
    for (auto& channel : buffers)
        for (size_t k = 0; k < channel.size(); ++k)
            channel[k] = (k / 300) % 3 == 2 ? noise(random) * 0.01f : noise(random);
}

struct Setting
{
    float values[kNumParams];
};

// A random setting as the port units a host sends; the switches and the route as their two
// values, everything else anywhere in its scale, the decibel floor included.
void randomUnits(std::mt19937& random, float* units)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int32_t i = 0; i < kNumParams; ++i)
    {
        const UnitScale scale = unitScale(i);
        const float u = unit(random);
        if (scale.unit == ValueUnit::kChoice || scale.unit == ValueUnit::kToggle)
            units[i] = u < 0.5f ? 0.0f : 1.0f;
        else if (u < 0.05f)
            units[i] = scale.minimum;
        else
            units[i] = scale.minimum + (scale.maximum - scale.minimum) * unit(random);
    }
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b, size_t count,
              std::string& where)
{
    for (size_t k = 0; k < count; ++k)
        if (std::memcmp(&a[k], &b[k], sizeof(float)) != 0)
        {
            where = "frame " + std::to_string(k) + ": " + std::to_string(a[k]) + " vs " +
                    std::to_string(b[k]);
            return false;
        }
    return true;
}

struct Variant
{
    bool stereo;
    double rate;
};

void PrintTo(const Variant& v, std::ostream* os)
{
    *os << (v.stereo ? "stereo" : "mono") << " at " << v.rate << " Hz";
}

class Lv2AgainstVst : public ::testing::TestWithParam<Variant>
{
};

// Settings change between blocks of odd sizes, on both sides at the same frames; the VST effect
// gets the value each port's units stand for.
TEST_P(Lv2AgainstVst, thePluginRendersBitForBitWhatTheVstEffectRendersAtTheValuesItsUnitsStandFor)
{
    const Variant v = GetParam();
    Lv2Plugin lv2(v.stereo, v.rate, 6000);
    VstPlugin vst(v.stereo, v.rate);
    ASSERT_TRUE(lv2);
    ASSERT_TRUE(vst.loaded);
    fillSignal(lv2.input, 7);
    auto vstOutput = lv2.output;

    std::mt19937 random(11);
    const uint32_t blocks[] = {1, 0, 7, 512, 300, 129, 1024, 3, 2000, 1, 1};
    uint32_t offset = 0;
    int block = 0;
    for (uint32_t frames : blocks)
    {
        // The first blocks run at the defaults, the others at a new setting each.
        if (block++ >= 2) randomUnits(random, lv2.controls);
        for (int32_t i = 0; i < kNumParams; ++i)
        {
            const float value = unitsToValue(i, lv2.controls[i]);
            vst.set(i, std::isnan(value) ? value : std::min(std::max(value, 0.0f), 1.0f));
        }
        lv2.run(offset, frames);
        vst.process(lv2.input, vstOutput, offset, frames);
        offset += frames;
    }
    for (int c = 0; c < lv2.channels; ++c)
    {
        std::string where;
        EXPECT_TRUE(sameBits(lv2.output[c], vstOutput[c], offset, where))
            << "channel " << c << " " << where;
    }
}

INSTANTIATE_TEST_SUITE_P(RatesAndVariants, Lv2AgainstVst,
                         ::testing::Values(Variant{true, 44100.0}, Variant{false, 44100.0},
                                           Variant{true, 8000.0}, Variant{true, 11025.5},
                                           Variant{false, 96000.0}, Variant{true, 768000.0}),
                         [](const ::testing::TestParamInfo<Variant>& info)
                         {
                             return std::string(info.param.stereo ? "stereo_" : "mono_") +
                                    std::to_string(static_cast<long>(info.param.rate));
                         });

TEST(Lv2Descriptor, theLibraryDescribesBothPluginsAndNothingMore)
{
    ASSERT_NE(Lv2Library::byIndex(0), nullptr);
    ASSERT_NE(Lv2Library::byIndex(1), nullptr);
    EXPECT_STREQ(Lv2Library::byIndex(0)->URI, "urn:vextrum:bramble-cascader");
    EXPECT_STREQ(Lv2Library::byIndex(1)->URI, "urn:vextrum:bramble-cascader-mono");
    EXPECT_EQ(Lv2Library::byIndex(2), nullptr);
    EXPECT_EQ(Lv2Library::byIndex(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(Lv2Library::byIndex(0)->extension_data("http://lv2plug.in/ns/ext/state#interface"),
              nullptr);
}

TEST(Lv2Descriptor, aRateThatIsNoPositiveNormalFloatGivesNoInstance)
{
    const double refused[] = {0.0,
                              -0.0,
                              -44100.0,
                              std::numeric_limits<double>::denorm_min(),
                              1e-40, // a normal double, but a subnormal float
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              1e39};
    for (bool stereo : {true, false})
        for (double rate : refused)
            EXPECT_FALSE(Lv2Plugin(stereo, rate)) << rate;
    for (double rate : {1.0, 8000.0, 22050.5, 768000.0, 3e38})
    {
        Lv2Plugin plugin(true, rate);
        ASSERT_TRUE(plugin) << rate;
        fillSignal(plugin.input, 3);
        plugin.run(0, 1024);
        for (float sample : plugin.output[0])
            ASSERT_TRUE(std::isfinite(sample)) << rate;
    }
}

TEST(Lv2Descriptor, anEmptyBlockWritesNothingAndChangesNothingAfterIt)
{
    Lv2Plugin once(true, 44100.0);
    Lv2Plugin withEmpty(true, 44100.0);
    fillSignal(once.input, 5);
    fillSignal(withEmpty.input, 5);
    for (auto& channel : withEmpty.output)
        std::fill(channel.begin(), channel.end(), 1234.5f);
    withEmpty.run(0, 0);
    for (auto& channel : withEmpty.output)
        EXPECT_EQ(channel[0], 1234.5f);
    once.run(0, 4096);
    withEmpty.run(0, 4096);
    std::string where;
    EXPECT_TRUE(sameBits(once.output[1], withEmpty.output[1], 4096, where)) << where;
}

TEST(Lv2Descriptor, unconnectedAudioPortsAndPortsOutsideThePluginAreIgnored)
{
    Lv2Plugin plugin(false, 44100.0);
    float stray = 0.0f;
    plugin.descriptor->connect_port(plugin.handle, lv2PortCount(1), &stray);
    plugin.descriptor->connect_port(plugin.handle, 1000, &stray);
    plugin.descriptor->connect_port(plugin.handle, lv2OutputPort(1, 0), nullptr);
    plugin.descriptor->run(plugin.handle, 64); // nothing to write to: nothing happens
    plugin.descriptor->connect_port(plugin.handle, kShThr, nullptr);
    fillSignal(plugin.input, 9);
    plugin.run(0, 64); // a control without a value keeps the last one
    EXPECT_EQ(stray, 0.0f);
}

// Loud input drives the integrator's envelope far up; silence after it decays into the
// subnormal range. Whatever floating-point mode the host runs in, the plug-in computes in its
// own and gives the host's back.
TEST(Lv2Descriptor, subnormalsNeitherReachTheOutputNorDependOnTheHostsFloatingPointMode)
{
    const unsigned hostModes[] = {
        _mm_getcsr(),
        (_mm_getcsr() & ~0x6000u) | 0x6000u, // rounding towards zero
        (_mm_getcsr() & ~0x8040u) | 0x8040u, // flush-to-zero and denormals-are-zero already on
    };
    std::vector<float> reference;
    for (unsigned mode : hostModes)
    {
        Lv2Plugin plugin(true, 44100.0, 48000);
        plugin.controls[kIntThr] = kDecibelFloor; // a threshold of 0: the envelope never resets
        plugin.controls[kIntDisch] = 1.0f;
        for (size_t k = 0; k < 48000; ++k)
        {
            plugin.input[0][k] =
                k < 2000 ? 1.0f : std::numeric_limits<float>::denorm_min() * (k % 3);
            plugin.input[1][k] = -plugin.input[0][k];
        }
        const unsigned saved = _mm_getcsr();
        _mm_setcsr(mode);
        plugin.run(0, 48000);
        const unsigned after = _mm_getcsr();
        _mm_setcsr(saved);
        EXPECT_EQ(after, mode);
        for (const auto& channel : plugin.output)
            for (float sample : channel)
                ASSERT_TRUE(sample == 0.0f || std::isnormal(sample)) << sample;
        if (reference.empty())
            reference = plugin.output[0];
        else
        {
            std::string where;
            EXPECT_TRUE(sameBits(plugin.output[0], reference, 48000, where)) << where;
        }
    }
}

TEST(Lv2Descriptor, runAllocatesNothingAndTakesNoLockEvenWhenEveryControlMoves)
{
    const char* reason = nullptr;
    if (!allocationCountingAvailable(&reason)) GTEST_SKIP() << reason;
    Lv2Plugin plugin(true, 48000.0);
    fillSignal(plugin.input, 13);
    std::mt19937 random(17);
    resetAllocationCount();
    tLocks = 0;
    for (int block = 0; block < 64; ++block)
    {
        randomUnits(random, plugin.controls);
        beginCountingAllocations();
        tCountingLocks = true;
        plugin.run(static_cast<uint32_t>(block * 64), 64);
        tCountingLocks = false;
        endCountingAllocations();
    }
    const AllocationCount counted = countedAllocations();
    EXPECT_EQ(counted.allocations, 0);
    EXPECT_EQ(counted.releases, 0);
    EXPECT_EQ(tLocks, 0);
}

TEST(Lv2Descriptor, instancesComeAndGoWithoutLeavingAnythingBehind)
{
    const char* reason = nullptr;
    const bool counting = allocationCountingAvailable(&reason);
    resetAllocationCount();
    beginCountingAllocations();
    for (int cycle = 0; cycle < 1000; ++cycle)
    {
        Lv2Plugin plugin(cycle % 2 == 0, 44100.0 + cycle, 64);
        ASSERT_TRUE(plugin);
        plugin.run(0, 64);
    }
    endCountingAllocations();
    if (!counting) GTEST_SKIP() << reason;
    const AllocationCount counted = countedAllocations();
    EXPECT_GT(counted.allocations, 0);
    EXPECT_EQ(counted.allocations, counted.releases);
}

} // namespace
