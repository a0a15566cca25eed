// The LV2 plug-ins' identities and port layout, shared by the DSP binary, the UI binary and the
// Turtle generator. The URIs are stable: hosts save sessions and presets under them.
#pragma once

#include "engine/parameters.h"

#include <cstdint>

struct Lv2Variant
{
    const char* uri;
    const char* name;
    int channels;
    const char* turtleFile; // the plug-in's description in the bundle
};

constexpr Lv2Variant kLv2Variants[] = {
    {"urn:vextrum:bramble-cascader", "Bramble Cascader", 2, "bramble_cascader.ttl"},
    {"urn:vextrum:bramble-cascader-mono", "Bramble Cascader mono", 1, "bramble_cascader_mono.ttl"},
};
constexpr int kLv2VariantCount = 2;

// One editor serves both plug-ins.
constexpr const char* kLv2UiUri = "urn:vextrum:bramble-cascader#ui";

// Ports: the parameters first, at their parameter index, then the audio inputs, then the audio
// outputs.
constexpr uint32_t kLv2ControlPorts = kNumParams;
constexpr uint32_t lv2InputPort(int channel)
{
    return kLv2ControlPorts + static_cast<uint32_t>(channel);
}
constexpr uint32_t lv2OutputPort(int channels, int channel)
{
    return kLv2ControlPorts + static_cast<uint32_t>(channels + channel);
}
constexpr uint32_t lv2PortCount(int channels)
{
    return kLv2ControlPorts + static_cast<uint32_t>(2 * channels);
}
