/*
 * Loads the UI library once per process and hosts instances of its first descriptor, recording
 * what each UI tells the host. A process-wide URID map, guarded by a mutex, turns URIs into
 * numbers for both the offered options and the urid:map feature. UiInstance builds its feature
 * list from an Offer, instantiates the UI with itself as controller and feature handle, then looks
 * up the idle and options interfaces. The static write, touch and resize callbacks cast that
 * handle back to the instance and append to its records. Idle passes are spaced at least 15 ms
 * apart, and port events and options go straight to the UI.
 */
#include "lv2_ui_host.h"

#include <lv2/atom/atom.h>

#include <dlfcn.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

namespace lv2host
{

namespace
{

// On failure the descriptor stays null and error holds the reason.
struct LoadedLibrary
{
    const LV2UI_Descriptor* descriptor = nullptr;
    std::string error;
};

// The library stays loaded until the process ends, as a host keeps a UI binary it has used.
const LoadedLibrary& library()
{
    // The lambda runs once, on first use, and C++ makes that initialisation thread-safe; the
    // handle is never closed.
    static const LoadedLibrary loaded = []
    {
        LoadedLibrary result;
        // RTLD_NOW resolves every symbol at load, so a missing one fails here and not on a later
        // call.
        void* handle = dlopen(BRAMBLE_LV2_UI_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
        {
            // dlerror can return null, hence the fallback text.
            const char* reason = dlerror();
            result.error = reason ? reason : "dlopen failed";
            return result;
        }
        using Entry = const LV2UI_Descriptor* (*)(uint32_t);
        auto entry = reinterpret_cast<Entry>(dlsym(handle, "lv2ui_descriptor"));
        if (!entry)
        {
            result.error = "no lv2ui_descriptor in " BRAMBLE_LV2_UI_PATH;
            return result;
        }
        result.descriptor = entry(0);
        if (!result.descriptor) result.error = "lv2ui_descriptor(0) is null";
        return result;
    }();
    return loaded;
}

// The steady clock is used so that changes to the wall clock cannot stretch or skip the idle
// spacing.
long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

const LV2UI_Descriptor* uiDescriptor()
{
    return library().descriptor;
}

const std::string& loadError()
{
    return library().error;
}

// A URID is the index plus one, so 0 is never handed out; e.g. "a" gives 1, "b" gives 2, and "a"
// again gives 1.
LV2_URID urid(const char* uri)
{
    static std::mutex mutex;
    static std::vector<std::string> uris;
    std::lock_guard<std::mutex> guard(mutex);
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

namespace
{
// The lambda captures nothing, so it converts to the plain function pointer the map struct needs;
// the handle goes unused.
LV2_URID_Map gMap = {nullptr, [](LV2_URID_Map_Handle, const char* uri) { return urid(uri); }};

// The options as the LV2 array the host hands over, ended by an option of zeros; the values
// point into the given options, which must outlive the array.
std::vector<LV2_Options_Option> optionArrayOf(const std::vector<OptionValue>& options)
{
    std::vector<LV2_Options_Option> array;
    for (const OptionValue& option : options)
        array.push_back({LV2_OPTIONS_INSTANCE, 0, urid(option.key),
                         static_cast<uint32_t>(option.bytes.size()), urid(option.type),
                         option.bytes.data()});
    // An option with key 0 and a null value marks the end of the array.
    array.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
    return array;
}
} // namespace

OptionValue scaleFactorOption(float scale)
{
    // Four bytes, filled by memcpy so the float's bytes are copied exactly.
    OptionValue option{LV2_UI__scaleFactor, LV2_ATOM__Float, std::vector<uint8_t>(sizeof scale)};
    std::memcpy(option.bytes.data(), &scale, sizeof scale);
    return option;
}

void PrintTo(const UiCall& call, std::ostream* out)
{
    if (call.kind == UiCall::kTouch)
        *out << "touch port " << call.port << (call.grabbed ? " grabbed" : " released");
    else
        *out << "write port " << call.port << " size " << call.size << " format " << call.format
             << " value " << call.value;
}

std::string describe(const std::vector<UiCall>& calls)
{
    std::ostringstream out;
    out << calls.size() << " calls:";
    for (const UiCall& call : calls)
    {
        out << "\n  ";
        PrintTo(call, &out);
    }
    return out.str();
}

UiInstance::UiInstance(const Offer& offer, const char* pluginUri) : descriptor(uiDescriptor())
{
    // With no descriptor the handle stays null, so the instance tests false.
    if (!descriptor) return;
    // These features point back at this instance, which is why copying is deleted.
    touchFeature = {this, &UiInstance::touch};
    resizeFeature = {this, &UiInstance::resize};
    // The X window id is carried in the pointer itself.
    const LV2_Feature parentFeature = {
        LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(offer.parent))};
    const LV2_Feature touchOffer = {LV2_UI__touch, &touchFeature};
    const LV2_Feature resizeOffer = {LV2_UI__resize, &resizeFeature};
    const LV2_Feature mapOffer = {LV2_URID__map, &gMap};
    // The options stay the host's for the UI's lifetime, as the feature's data may be kept.
    offeredOptions = offer.options;
    optionArray = optionArrayOf(offeredOptions);
    const LV2_Feature optionsOffer = {LV2_OPTIONS__options, optionArray.data()};
    // The LV2_Feature structs are locals that live only during instantiate; the data they point to
    // outlives it.
    std::vector<const LV2_Feature*> features;
    if (offer.parent) features.push_back(&parentFeature);
    if (offer.touch) features.push_back(&touchOffer);
    if (offer.resize) features.push_back(&resizeOffer);
    if (offer.map) features.push_back(&mapOffer);
    if (!offer.options.empty()) features.push_back(&optionsOffer);
    features.push_back(nullptr);

    LV2UI_Widget widget = nullptr;
    // Passing this as the controller lets write find the instance.
    handle = descriptor->instantiate(descriptor, pluginUri, "file:///bundle/", &UiInstance::write,
                                     this, &widget, features.data());
    widgetWindow = static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
    // The interfaces are looked up only after a successful instantiate; either may stay null.
    if (handle && descriptor->extension_data)
    {
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
        optionsInterface = static_cast<const LV2_Options_Interface*>(
            descriptor->extension_data(LV2_OPTIONS__interface));
    }
}

UiInstance::~UiInstance()
{
    cleanup();
}

void UiInstance::cleanup()
{
    // Nulling the handle keeps the destructor from cleaning up a second time after an explicit
    // cleanup.
    if (handle) descriptor->cleanup(handle);
    handle = nullptr;
}

int UiInstance::idle()
{
    if (!handle || !idleInterface) return 0;
    // E.g. lastIdle 1000 and now 1005 give a 10 ms sleep; the first pass, with lastIdle 0, never
    // sleeps.
    const long long wait = lastIdle + 15 - nowMs();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    const int answer = idleInterface->idle(handle);
    lastIdle = nowMs();
    return answer;
}

void UiInstance::idle(int passes)
{
    for (int pass = 0; pass < passes; ++pass)
        idle();
}

void UiInstance::portEvent(uint32_t port, float value)
{
    // Format 0 with four bytes is a plain control-port float.
    portEvent(port, sizeof value, 0, &value);
}

void UiInstance::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (handle && descriptor->port_event)
        descriptor->port_event(handle, port, size, format, buffer);
}

uint32_t UiInstance::setOptions(const std::vector<OptionValue>& options)
{
    if (!handle || !optionsInterface) return LV2_OPTIONS_ERR_UNKNOWN;
    // This array and its values only need to last through the set call.
    const std::vector<LV2_Options_Option> array = optionArrayOf(options);
    return optionsInterface->set(handle, array.data());
}

void UiInstance::write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                       const void* buffer)
{
    UiCall call = writeCall(port, 0.0f);
    call.size = size;
    call.format = format;
    // The value is copied only for a float-sized, non-null buffer; otherwise it stays 0.0 while
    // size and format record what arrived.
    if (size == sizeof call.value && buffer) std::memcpy(&call.value, buffer, sizeof call.value);
    static_cast<UiInstance*>(controller)->recorded.push_back(call);
}

void UiInstance::touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed)
{
    static_cast<UiInstance*>(handle)->recorded.push_back(touchCall(port, grabbed));
}

int UiInstance::resize(LV2UI_Feature_Handle handle, int width, int height)
{
    static_cast<UiInstance*>(handle)->resized.emplace_back(width, height);
    // Every resize request is accepted.
    return 0;
}

int windowsBelow(x11host::HostDisplay& host, Window window)
{
    int count = 0;
    for (Window child : host.children(window))
        count += 1 + windowsBelow(host, child);
    return count;
}

} // namespace lv2host
