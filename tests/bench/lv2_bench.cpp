// The LV2 plug-in's run() beside the VST library's processReplacing, both built libraries loaded
// as their hosts load them, in nanoseconds per channel-sample: 512-frame blocks of loud noise
// (the signal that keeps both stages busy), stereo and mono, at the defaults. The LV2 side once
// more with every control moved before each block, the cost of its units conversions.
#include "engine/parameters.h"
#include "engine/value_texts.h"
#include "host_session.h"
#include "lv2/identity.h"

#include <benchmark/benchmark.h>
#include <lv2/core/lv2.h>

#include <dlfcn.h>

#include <random>
#include <string>
#include <vector>

namespace
{

constexpr uint32_t kFrames = 512;

// Per-channel input and output planes; the input is filled with uniform noise in [-1, 1] from the
// fixed seed 1, so every construction yields the same samples.
struct Buffers
{
    explicit Buffers(int channels)
        : input(channels, std::vector<float>(kFrames)),
          output(channels, std::vector<float>(kFrames))
    {
        std::mt19937 random(1);
        std::uniform_real_distribution<float> loud(-1.0f, 1.0f);
        for (auto& channel : input)
            for (float& x : channel)
                x = loud(random);
    }
    std::vector<std::vector<float>> input;
    std::vector<std::vector<float>> output;
};

void perChannelSample(benchmark::State& state, int channels)
{
    // The rate is inverted into time per unit, with frames times channels per iteration as the
    // unit count, e.g. 512 x 2 = 1024 channel-samples for a stereo block.
    state.counters["ns_per_channel_sample"] = benchmark::Counter(
        static_cast<double>(kFrames) * channels,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void vstProcessReplacing(benchmark::State& state, bool stereo)
{
    HostSession session;
    std::string error;
    if (!session.load(stereo ? STEREO_PLUGIN_PATH : MONO_PLUGIN_PATH, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    session.resume(false);
    const int channels = stereo ? 2 : 1;
    Buffers buffers(channels);
    // Two slots hold stereo; for mono the second stays null.
    float* inputs[2] = {};
    float* outputs[2] = {};
    for (int c = 0; c < channels; ++c)
    {
        inputs[c] = buffers.input[c].data();
        outputs[c] = buffers.output[c].data();
    }
    AEffect* effect = session.effect();
    for (auto _ : state)
    {
        effect->processReplacing(effect, inputs, outputs, kFrames);
        // DoNotOptimize and ClobberMemory keep the output writes from being discarded as unused.
        benchmark::DoNotOptimize(outputs[0]);
        benchmark::ClobberMemory();
    }
    perChannelSample(state, channels);
}

void lv2Run(benchmark::State& state, bool stereo, bool movingControls)
{
    // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than inside the
    // timed loop.
    void* library = dlopen(LV2_DSP_PATH, RTLD_NOW | RTLD_LOCAL);
    auto entry = library ? reinterpret_cast<const LV2_Descriptor* (*)(uint32_t)>(
                               dlsym(library, "lv2_descriptor"))
                         : nullptr;
    // Descriptor index 0 is taken as stereo and 1 as mono, the same index used into kLv2Variants;
    // a missing library, entry or descriptor skips the benchmark.
    const LV2_Descriptor* descriptor = entry ? entry(stereo ? 0 : 1) : nullptr;
    if (!descriptor)
    {
        state.SkipWithError("no LV2 descriptor");
        return;
    }
    const Lv2Variant& variant = kLv2Variants[stereo ? 0 : 1];
    LV2_Handle plugin = descriptor->instantiate(descriptor, 44100.0, LV2_BUNDLE_PATH "/", nullptr);
    // Control ports read these arrays in the plug-in's units, converted from normalised defaults;
    // the second setting is 0.9 x default + 0.01, so a default of 0.5 becomes 0.46 before
    // conversion.
    float controls[kNumParams];
    float otherControls[kNumParams];
    for (int32_t i = 0; i < kNumParams; ++i)
    {
        controls[i] = valueToUnits(i, kDefaultValues[i]);
        // The switches stay on: only the continuous controls move.
        otherControls[i] = unitScale(i).unit == ValueUnit::kToggle
                               ? controls[i]
                               : valueToUnits(i, kDefaultValues[i] * 0.9f + 0.01f);
        // Control ports take indices 0 to kNumParams - 1; the audio ports are numbered by
        // lv2InputPort and lv2OutputPort.
        descriptor->connect_port(plugin, static_cast<uint32_t>(i), &controls[i]);
    }
    Buffers buffers(variant.channels);
    for (int c = 0; c < variant.channels; ++c)
    {
        descriptor->connect_port(plugin, lv2InputPort(c), buffers.input[c].data());
        descriptor->connect_port(plugin, lv2OutputPort(variant.channels, c),
                                 buffers.output[c].data());
    }
    descriptor->activate(plugin);
    bool other = false;
    for (auto _ : state)
    {
        if (movingControls)
        {
            // Alternating between the two settings every block means each continuous control
            // changes before each run, so its conversion is paid every time.
            other = !other;
            for (int32_t i = 0; i < kNumParams; ++i)
                controls[i] = other ? otherControls[i] : valueToUnits(i, kDefaultValues[i]);
        }
        descriptor->run(plugin, kFrames);
        benchmark::DoNotOptimize(buffers.output[0].data());
        benchmark::ClobberMemory();
    }
    perChannelSample(state, variant.channels);
    // Deactivate, cleanup and dlclose run in this order, so the library stays loaded until its
    // instance is gone.
    descriptor->deactivate(plugin);
    descriptor->cleanup(plugin);
    dlclose(library);
}

} // namespace

BENCHMARK_CAPTURE(vstProcessReplacing, stereo, true);
BENCHMARK_CAPTURE(lv2Run, stereo, true, false);
BENCHMARK_CAPTURE(lv2Run, stereo_every_control_moving, true, true);
BENCHMARK_CAPTURE(vstProcessReplacing, mono, false);
BENCHMARK_CAPTURE(lv2Run, mono, false, false);

BENCHMARK_MAIN();
