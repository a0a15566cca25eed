#include "lv2_ui_host.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

namespace lv2host
{

namespace
{

struct LoadedLibrary
{
    const LV2UI_Descriptor* descriptor = nullptr;
    std::string error;
};

// The library stays loaded until the process ends, as a host keeps a UI binary it has used.
const LoadedLibrary& library()
{
    static const LoadedLibrary loaded = []
    {
        LoadedLibrary result;
        void* handle = dlopen(BRAMBLE_LV2_UI_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
        {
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
    if (!descriptor) return;
    touchFeature = {this, &UiInstance::touch};
    resizeFeature = {this, &UiInstance::resize};
    const LV2_Feature parentFeature = {
        LV2_UI__parent, reinterpret_cast<void*>(static_cast<uintptr_t>(offer.parent))};
    const LV2_Feature touchOffer = {LV2_UI__touch, &touchFeature};
    const LV2_Feature resizeOffer = {LV2_UI__resize, &resizeFeature};
    std::vector<const LV2_Feature*> features;
    if (offer.parent) features.push_back(&parentFeature);
    if (offer.touch) features.push_back(&touchOffer);
    if (offer.resize) features.push_back(&resizeOffer);
    features.push_back(nullptr);

    LV2UI_Widget widget = nullptr;
    handle = descriptor->instantiate(descriptor, pluginUri, "file:///bundle/", &UiInstance::write,
                                     this, &widget, features.data());
    widgetWindow = static_cast<Window>(reinterpret_cast<uintptr_t>(widget));
    if (handle && descriptor->extension_data)
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
}

UiInstance::~UiInstance()
{
    cleanup();
}

void UiInstance::cleanup()
{
    if (handle) descriptor->cleanup(handle);
    handle = nullptr;
}

int UiInstance::idle()
{
    if (!handle || !idleInterface) return 0;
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
    portEvent(port, sizeof value, 0, &value);
}

void UiInstance::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (handle && descriptor->port_event)
        descriptor->port_event(handle, port, size, format, buffer);
}

void UiInstance::write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                       const void* buffer)
{
    UiCall call = writeCall(port, 0.0f);
    call.size = size;
    call.format = format;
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
    return 0;
}

void playWhileIdling(const std::vector<HandStep>& steps, const std::function<void()>& idle)
{
    // The hand's connection is opened and has used XTest on this thread, so that the other one
    // only sends requests on a connection that is its alone.
    x11host::HostDisplay hand;
    if (!hand) return;
    int screenX = 0, screenY = 0;
    {
        Window child = 0;
        unsigned int mask = 0;
        int x = 0, y = 0;
        Window root = 0;
        XQueryPointer(hand.display(), DefaultRootWindow(hand.display()), &root, &child, &screenX,
                      &screenY, &x, &y, &mask);
    }
    hand.movePointerOnScreen(screenX, screenY);

    std::atomic<bool> done{false};
    std::thread player(
        [&]
        {
            for (const HandStep& step : steps)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
                if (step.action == HandStep::kMove)
                    hand.movePointerOnScreen(step.x, step.y);
                else
                    hand.leftButton(step.action == HandStep::kPress);
            }
            done = true;
        });
    while (!done)
    {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    player.join();
    idle();
    idle();
}

std::pair<int, int> onScreen(x11host::HostDisplay& host, Window window, int x, int y)
{
    int screenX = 0, screenY = 0;
    Window child = 0;
    XTranslateCoordinates(host.display(), window, DefaultRootWindow(host.display()), x, y, &screenX,
                          &screenY, &child);
    return {screenX, screenY};
}

int windowsBelow(x11host::HostDisplay& host, Window window)
{
    int count = 0;
    for (Window child : host.children(window))
        count += 1 + windowsBelow(host, child);
    return count;
}

} // namespace lv2host
