// The DSP side of the LV2 plug-ins: the engine's signal path behind the LV2 descriptor. It needs
// no host feature, and run() allocates nothing, takes no lock and calls no host.
#include "engine/denormal_guard.h"
#include "engine/parameter_rules.h"
#include "engine/signal_path.h"
#include "engine/value_texts.h"
#include "lv2/identity.h"

#include <lv2/core/lv2.h>

#include <cstring>
#include <limits>
#include <new>

namespace
{

class Lv2Effect
{
public:
    explicit Lv2Effect(int channels) : path(channels), channels(channels)
    {
        for (int32_t index = 0; index < kNumParams; ++index)
        {
            path.setValue(index, kDefaultValues[index]);
            appliedUnits[index] = valueToUnits(index, kDefaultValues[index]);
        }
    }

    // The path runs at float rates: a rate beyond them is refused like one that is no positive
    // normal number.
    bool prepare(double rate)
    {
        if (!(rate > 0.0 && rate <= std::numeric_limits<float>::max())) return false;
        return path.prepare(static_cast<float>(rate));
    }

    void connect(uint32_t port, void* data)
    {
        if (port < kLv2ControlPorts)
            controls[port] = static_cast<const float*>(data);
        else if (port < lv2OutputPort(channels, 0))
            inputs[port - lv2InputPort(0)] = static_cast<const float*>(data);
        else if (port < lv2PortCount(channels))
            outputs[port - lv2OutputPort(channels, 0)] = static_cast<float*>(data);
    }

    void activate() { path.reset(); }

    void run(uint32_t frames)
    {
        applyControls();
        for (int c = 0; c < channels; ++c)
            if (!inputs[c] || !outputs[c]) return;
        // Hosts run blocks far below 2^31 frames; a larger count is cut to what the path takes.
        const int32_t count = frames > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(frames);
        path.process(inputs, outputs, count);
    }

private:
    // A control whose units moved since the last block sets its parameter by the same rule as a
    // VST host's setParameter: the units are taken back to the engine's value, then stored.
    void applyControls()
    {
        // The conversions run in the same floating-point mode as the process calls, whatever the
        // host set, so that equal units give equal values everywhere.
        DenormalGuard guard;
        for (int32_t index = 0; index < kNumParams; ++index)
        {
            if (!controls[index]) continue;
            const float units = *controls[index];
            if (std::memcmp(&units, &appliedUnits[index], sizeof units) == 0) continue;
            appliedUnits[index] = units;
            float stored = 0.0f;
            if (storedParameterValue(index, unitsToValue(index, units), stored))
                path.setValue(index, stored);
        }
    }

    SignalPath path;
    const int channels;
    const float* controls[kLv2ControlPorts] = {};
    float appliedUnits[kLv2ControlPorts] = {};
    const float* inputs[2] = {};
    float* outputs[2] = {};
};

const Lv2Variant* variantOf(const LV2_Descriptor* descriptor);

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double rate, const char* /*bundle*/,
                       const LV2_Feature* const* /*features*/)
{
    const Lv2Variant* variant = variantOf(descriptor);
    if (!variant) return nullptr;
    auto* effect = new (std::nothrow) Lv2Effect(variant->channels);
    if (!effect) return nullptr;
    // A rate that is no positive normal number gives no instance rather than a broken one.
    if (!effect->prepare(rate))
    {
        delete effect;
        return nullptr;
    }
    return effect;
}

void connectPort(LV2_Handle instance, uint32_t port, void* data)
{
    static_cast<Lv2Effect*>(instance)->connect(port, data);
}

void activate(LV2_Handle instance)
{
    static_cast<Lv2Effect*>(instance)->activate();
}

void run(LV2_Handle instance, uint32_t frames)
{
    static_cast<Lv2Effect*>(instance)->run(frames);
}

void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle instance)
{
    delete static_cast<Lv2Effect*>(instance);
}

const void* extensionData(const char*)
{
    return nullptr;
}

const LV2_Descriptor kDescriptors[kLv2VariantCount] = {
    {kLv2Variants[0].uri, instantiate, connectPort, activate, run, deactivate, cleanup,
     extensionData},
    {kLv2Variants[1].uri, instantiate, connectPort, activate, run, deactivate, cleanup,
     extensionData},
};

const Lv2Variant* variantOf(const LV2_Descriptor* descriptor)
{
    for (int i = 0; i < kLv2VariantCount; ++i)
        if (descriptor == &kDescriptors[i]) return &kLv2Variants[i];
    return nullptr;
}

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index < static_cast<uint32_t>(kLv2VariantCount) ? &kDescriptors[index] : nullptr;
}
