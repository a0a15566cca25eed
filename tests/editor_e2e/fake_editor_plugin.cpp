// The fake editor plug-in's record, requests and parameter, the same on every window system.
#include "fake_editor_plugin.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
// The host finds VSTPluginMain by name, so it must be exported unmangled and visible from the
// shared library.
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#else
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace fake_editor
{

int scaled(int coordinate, double scale)
{
    // Rounds halves upward, e.g. the button's right edge 437 at scale 1.5 is 655.5 and becomes
    // 656, and the width 752 at 1.25 becomes 940.
    return static_cast<int>(std::floor(coordinate * scale + 0.5));
}

Box scaled(const Box& box, double scale)
{
    return {scaled(box.left, scale), scaled(box.top, scale), scaled(box.right, scale),
            scaled(box.bottom, scale)};
}

void toggleRoute(Instance& instance)
{
    AEffect* effect = &instance.record;
    // Begin, automate, end is the order an editor reports a gesture in; the automate call carries
    // the new value.
    instance.host(effect, audioMasterBeginEdit, 0, 0, nullptr, 0.0f);
    // Any value from 0.5 up counts as on, so 0.7 flips to 0 and 0.3 flips to 1.
    instance.route = instance.route >= 0.5f ? 0.0f : 1.0f;
    instance.host(effect, audioMasterAutomate, 0, 0, nullptr, instance.route);
    instance.host(effect, audioMasterEndEdit, 0, 0, nullptr, 0.0f);
    // The button's colour follows route, so it is painted again.
    invalidateWindow(instance);
}

namespace
{

// The virtual key code of space (VK_SPACE on Windows).
constexpr VstIntPtr kSpaceKey = 0x20;

Instance* instanceOf(AEffect* effect)
{
    return static_cast<Instance*>(effect->object);
}

bool environmentSays(const char* name)
{
    const char* value = std::getenv(name);
    // Unset, empty or "0" reads as off; any other text reads as on.
    return value && *value && std::strcmp(value, "0") != 0;
}

bool setScale(Instance& instance, float scale)
{
    // Written as a negation so that NaN is refused as well as values outside 1 to 3.
    if (!(scale >= 1.0f && scale <= 3.0f)) return false;
    instance.scale = scale;
    // At scale 2 the editor becomes 1504 x 320; at 3 it is 2256 x 480, still within VstInt16.
    instance.size.right = static_cast<VstInt16>(scaled(kWidth, scale));
    instance.size.bottom = static_cast<VstInt16>(scaled(kHeight, scale));
    // With the editor closed, only the size is kept, and the next effEditGetRect or open uses it.
    if (!instance.editor) return true;
    AEffect* effect = &instance.record;
    char sizeWindow[] = "sizeWindow";
    // The host is asked to resize only if it says it can; the editor's own window is resized
    // either way.
    if (instance.host(effect, audioMasterCanDo, 0, 0, sizeWindow, 0.0f) > 0)
        instance.host(effect, audioMasterSizeWindow, instance.size.right, instance.size.bottom,
                      nullptr, 0.0f);
    resizeWindow(instance);
    return true;
}

bool openEditor(Instance& instance, void* parent)
{
    // A second effEditOpen while an editor is open is refused.
    if (environmentSays("FAKE_EDITOR_OPEN_FAILS") || instance.editor) return false;
    instance.editor = openWindow(instance, parent);
    if (!instance.editor) return false;
    if (environmentSays("FAKE_EDITOR_LEAKS")) leakBeside(parent);
    return true;
}

void closeEditor(Instance& instance)
{
    if (!instance.editor) return;
    closeWindow(instance.editor);
    instance.editor = nullptr;
}

VstIntPtr VSTCALLBACK dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                               void* ptr, float opt)
{
    Instance& instance = *instanceOf(effect);
    switch (opcode)
    {
    case effClose:
        closeEditor(instance);
        // The editor is closed first because its window refers back to this instance.
        delete &instance;
        return 0;
    case effGetParamName:
        std::strcpy(static_cast<char*>(ptr), "Route");
        return 0;
    case effGetParamDisplay:
        std::strcpy(static_cast<char*>(ptr), instance.route >= 0.5f ? "on" : "off");
        return 0;
    case effGetEffectName:
        std::strcpy(static_cast<char*>(ptr), "Fake Editor");
        return 1;
    case effEditGetRect:
        *static_cast<ERect**>(ptr) = &instance.size;
        return 1;
    case effEditOpen:
        return openEditor(instance, ptr) ? 1 : 0;
    case effEditClose:
        closeEditor(instance);
        return 0;
    case effEditIdle:
        if (instance.editor) idleWindow(instance);
        return 0;
    case effEditKeyDown:
    case effEditKeyUp:
        // Space, as a character or as its key code, is taken while the editor is open.
        return instance.editor && (index == ' ' || value == kSpaceKey);
    case effSetEditKnobMode:
        return 1;
    case effVendorSpecific:
        if (index == kScaleVendorIndex && value == kScaleVendorValue)
            return setScale(instance, opt) ? 1 : 0;
        // The wheel message; a distance of 1 or more answers 2 so that opt is seen.
        if (index != kWheelVendorIndex || value != kWheelVendorValue) return 0;
        // A distance of 1.5 answers 2, and 0.5 answers 1.
        return opt >= 1.0f ? 2 : 1;
    default:
        return 0;
    }
}

void VSTCALLBACK setParameter(AEffect* effect, VstInt32 /*index*/, float value)
{
    Instance& instance = *instanceOf(effect);
    // Stored as given, without clamping; the index is ignored because there is one parameter.
    instance.route = value;
    if (instance.editor) invalidateWindow(instance);
}

float VSTCALLBACK getParameter(AEffect* effect, VstInt32 /*index*/)
{
    return instanceOf(effect)->route;
}

void VSTCALLBACK process(AEffect* /*effect*/, float** /*inputs*/, float** /*outputs*/,
                         VstInt32 /*frames*/)
{
}

} // namespace

} // namespace fake_editor

FAKE_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback host)
{
    using namespace fake_editor;
    // The instance lives in record.object until effClose deletes it.
    auto* instance = new Instance;
    instance->host = host;
    AEffect& record = instance->record;
    record.magic = kEffectMagic;
    record.dispatcher = dispatch;
    record.setParameter = setParameter;
    record.getParameter = getParameter;
    record.processReplacing = process;
    record.numParams = 1;
    record.numInputs = 1;
    record.numOutputs = 1;
    record.flags = effFlagsHasEditor | effFlagsCanReplacing;
    record.uniqueID = fourCharCode("FkEd");
    record.object = instance;
    return &record;
}
