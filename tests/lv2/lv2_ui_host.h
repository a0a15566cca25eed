// An LV2 host of the built UI library, in-process as hosts load UIs: the library opened with
// dlopen, its descriptor instantiated with the features a host chooses to offer (ui:parent,
// ui:touch, ui:resize, never instance-access), every call the UI makes to the host recorded, the
// UI idled through its idle interface and fed port events. Beside it, a user's hand on the
// pointer, played through XTest from a thread of its own while the host goes on idling.
#pragma once

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Xlib's macros (None, Bool, Status) after everything whose names they would replace.
#include "x11_test_host.h"

namespace lv2host
{

constexpr const char* kStereoPluginUri = "urn:vextrum:bramble-cascader";
constexpr const char* kMonoPluginUri = "urn:vextrum:bramble-cascader-mono";

// Control ports the tests use: a parameter's port is its index.
constexpr uint32_t kRoutePort = 0;
constexpr uint32_t kAsymmPort = 1;
constexpr uint32_t kShEnablePort = 2;
constexpr uint32_t kIntEnablePort = 5;
constexpr uint32_t kInGainPort = 9;

// The UI library's descriptor 0, from the library loaded once for the process; null (with the
// reason in loadError()) when it does not load.
const LV2UI_Descriptor* uiDescriptor();
const std::string& loadError();

// One call the UI made to the host.
struct UiCall
{
    enum Kind
    {
        kTouch,
        kWrite
    };
    Kind kind;
    uint32_t port;
    bool grabbed;  // a touch: the gesture begins (true) or ends
    uint32_t size; // a write: the buffer's size and format
    uint32_t format;
    float value; // a write of one float: the value
};

// Two calls are the same when what the host was told is: the grab of a touch, the buffer of a
// write.
inline bool operator==(const UiCall& a, const UiCall& b)
{
    if (a.kind != b.kind || a.port != b.port) return false;
    if (a.kind == UiCall::kTouch) return a.grabbed == b.grabbed;
    return a.size == b.size && a.format == b.format && a.value == b.value;
}

inline UiCall touchCall(uint32_t port, bool grabbed)
{
    return {UiCall::kTouch, port, grabbed, 0, 0, 0.0f};
}

// A write of one float, as control ports are written.
inline UiCall writeCall(uint32_t port, float value)
{
    return {UiCall::kWrite, port, false, sizeof(float), 0, value};
}

// The calls as one line each, for messages.
std::string describe(const std::vector<UiCall>& calls);
void PrintTo(const UiCall& call, std::ostream* out);

// The URID the host's urid:map gives a URI: one map for the process, as one host has.
LV2_URID urid(const char* uri);

// One option the host offers or sets: a key and a type by their URIs, and the value's bytes.
struct OptionValue
{
    const char* key;
    const char* type;
    std::vector<uint8_t> bytes;
};

// ui:scaleFactor as hosts send it: one float of type atom:Float.
OptionValue scaleFactorOption(float scale);

// What the host offers the UI.
struct Offer
{
    Window parent = 0; // 0: no ui:parent
    bool touch = true;
    bool resize = true;
    bool map = true;
    // Offered through opts:options; no such feature when empty.
    std::vector<OptionValue> options;
};

// One UI instance: instantiated in the constructor, cleaned up in the destructor.
class UiInstance
{
public:
    explicit UiInstance(const Offer& offer, const char* pluginUri = kStereoPluginUri);
    ~UiInstance();
    UiInstance(const UiInstance&) = delete;
    UiInstance& operator=(const UiInstance&) = delete;

    explicit operator bool() const { return handle != nullptr; }
    // Cleans the UI up before the end of the instance, whose record of calls stays readable.
    void cleanup();
    Window widget() const { return widgetWindow; }

    // One pass of the UI's idle interface, at least 15 ms after the one before, as a host's
    // timer calls it; what the UI answered (non-zero: its own window was closed).
    int idle();
    void idle(int passes);
    void portEvent(uint32_t port, float value);
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    // Whether the UI offers the options interface as extension data.
    bool hasOptionsInterface() const { return optionsInterface != nullptr; }
    // The options interface's set() with the options; its answer (LV2_OPTIONS_ERR_UNKNOWN
    // without the interface).
    uint32_t setOptions(const std::vector<OptionValue>& options);

    const std::vector<UiCall>& calls() const { return recorded; }
    void clearCalls() { recorded.clear(); }
    const std::vector<std::pair<int, int>>& resizes() const { return resized; }

private:
    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                      const void* buffer);
    static void touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed);
    static int resize(LV2UI_Feature_Handle handle, int width, int height);

    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    const LV2_Options_Interface* optionsInterface = nullptr;
    LV2UI_Handle handle = nullptr;
    Window widgetWindow = 0;
    long long lastIdle = 0; // steady-clock milliseconds
    LV2UI_Touch touchFeature{};
    LV2UI_Resize resizeFeature{};
    std::vector<OptionValue> offeredOptions;
    std::vector<LV2_Options_Option> optionArray;
    std::vector<UiCall> recorded;
    std::vector<std::pair<int, int>> resized;
};

// The user's hand and the screen's points, as the VST editor tests have them.
using x11host::HandStep;
using x11host::onScreen;
using x11host::playWhileIdling;

// Every window below this one, at any depth.
int windowsBelow(x11host::HostDisplay& host, Window window);

} // namespace lv2host
