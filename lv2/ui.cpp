// The UI side of the LV2 plug-ins: the effect's own editor, talking to the DSP only through its
// ports. A user's change goes out through the host's write function in the port's units, inside
// a touch gesture where the host offers one; port events bring the controls up to date, drawn at
// the next idle pass. The UI opens in the host's parent window (or in a window of its own) and
// runs the same idle pass as a VST host's editor idle. The host's ui:scaleFactor option, at
// instantiation or set later, is the editor's scale as a VST host's scale message is.
#include "editor/editor_effect.h"
#include "editor/plugin_editor.h"
#include "engine/editor_link.h"
#include "engine/parameter_rules.h"
#include "engine/value_texts.h"
#include "lv2/identity.h"
#include "lv2/ui_window.h"
#include "toolkit/core/backend/window_services.h"
#include "toolkit/core/frame.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/core/lv2_util.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace
{

// The editor's effect over the plug-in's ports. The values are what the DSP makes of the units
// it was sent, so the editor always shows what is heard.
class Lv2EditorEffect : public EditorEffect
{
public:
    Lv2EditorEffect(LV2UI_Write_Function write, LV2UI_Controller controller,
                    const LV2UI_Touch* touch, const LV2UI_Resize* resize)
        : write(write), controller(controller), touch(touch), resize(resize)
    {
        for (int32_t index = 0; index < kNumParams; ++index)
            values[index].store(kDefaultValues[index]);
    }

    void attach(ParameterObserver* editor) { observer = editor; }

    float value(int32_t index) override
    {
        return isParameterIndex(index) ? values[index].load() : 0.0f;
    }

    void setValue(int32_t index, float value) override
    {
        float stored = 0.0f;
        if (!storedParameterValue(index, value, stored)) return;
        const float units = valueToUnits(index, stored);
        hear(index, units);
        if (write) write(controller, static_cast<uint32_t>(index), sizeof units, 0, &units);
        if (observer) observer->setParameter(index, values[index].load());
    }

    void beginEdit(int32_t index) override
    {
        releaseTouches();
        if (touch) touch->touch(touch->handle, static_cast<uint32_t>(index), true);
    }

    // A value field ends its gesture before it commits the typed value: the release waits for
    // the end of the idle pass, so that the host hears the value while the port is still grabbed.
    void endEdit(int32_t index) override
    {
        if (isParameterIndex(index)) releasePending |= 1u << index;
    }

    void releaseTouches()
    {
        const uint32_t pending = releasePending;
        releasePending = 0;
        for (int32_t index = 0; index < kNumParams; ++index)
            if (touch && (pending & (1u << index)))
                touch->touch(touch->handle, static_cast<uint32_t>(index), false);
    }

    bool resizeWindow(int32_t width, int32_t height) override
    {
        return resize && resize->ui_resize(resize->handle, width, height) == 0;
    }

    // A control port's value from the host: the controls follow at the next idle pass.
    void portEvent(uint32_t port, float units)
    {
        const int32_t index = static_cast<int32_t>(port);
        if (!isParameterIndex(index)) return;
        if (!hear(index, units)) return;
        if (observer) observer->setParameter(index, values[index].load());
    }

private:
    // Takes the units as the DSP does; false when they change nothing (NaN).
    bool hear(int32_t index, float units)
    {
        float stored = 0.0f;
        if (!storedParameterValue(index, unitsToValue(index, units), stored)) return false;
        values[index].store(stored);
        return true;
    }

    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Touch* touch;
    const LV2UI_Resize* resize;
    ParameterObserver* observer = nullptr;
    uint32_t releasePending = 0;
    std::atomic<float> values[kNumParams];
};

struct Lv2Ui
{
    Lv2Ui(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Touch* touch,
          const LV2UI_Resize* resize)
        : effect(write, controller, touch, resize)
    {
    }
    ~Lv2Ui()
    {
        if (editor)
        {
            editor->close();
            delete editor;
        }
        // A field still open when the editor closes commits and ends its gesture there.
        effect.releaseTouches();
        // The editor's window goes before the window it lives in.
        ownWindow.reset();
    }

    Lv2EditorEffect effect;
    PluginEditor* editor = nullptr;
    std::unique_ptr<Lv2UiWindow> ownWindow;
    // The URIDs of the scale option, from the host's map; 0 without one.
    LV2_URID scaleFactorKey = 0;
    LV2_URID floatType = 0;
};

// The scale among the options: true when there is one the editor takes.
bool applyScaleOption(Lv2Ui& ui, const LV2_Options_Option* options)
{
    if (!options || !ui.scaleFactorKey) return false;
    bool taken = false;
    for (const LV2_Options_Option* option = options; option->key || option->value; ++option)
    {
        if (option->key != ui.scaleFactorKey || option->type != ui.floatType ||
            option->size != sizeof(float) || !option->value)
            continue;
        float scale = 0.0f;
        std::memcpy(&scale, option->value, sizeof scale);
        taken = ui.editor->setContentScaleFactor(scale) || taken;
    }
    return taken;
}

bool knownPlugin(const char* uri)
{
    for (const Lv2Variant& variant : kLv2Variants)
        if (uri && std::strcmp(uri, variant.uri) == 0) return true;
    return false;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    if (!knownPlugin(pluginUri) || !widget) return nullptr;
    void* parent = nullptr;
    const LV2UI_Touch* touch = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    if (features)
    {
        parent = lv2_features_data(features, LV2_UI__parent);
        touch = static_cast<const LV2UI_Touch*>(lv2_features_data(features, LV2_UI__touch));
        resize = static_cast<const LV2UI_Resize*>(lv2_features_data(features, LV2_UI__resize));
        map = static_cast<const LV2_URID_Map*>(lv2_features_data(features, LV2_URID__map));
        options = static_cast<const LV2_Options_Option*>(
            lv2_features_data(features, LV2_OPTIONS__options));
    }

    std::unique_ptr<Lv2Ui> ui(new (std::nothrow) Lv2Ui(write, controller, touch, resize));
    if (!ui) return nullptr;
    try
    {
        ui->editor = new PluginEditor(ui->effect);
    }
    catch (...)
    {
        return nullptr;
    }
    ui->effect.attach(ui->editor);
    if (map)
    {
        ui->scaleFactorKey = map->map(map->handle, LV2_UI__scaleFactor);
        ui->floatType = map->map(map->handle, LV2_ATOM__Float);
    }
    applyScaleOption(*ui, options);
    ERect* rect = nullptr;
    ui->editor->getRect(&rect);
    const int32_t width = rect->right - rect->left;
    const int32_t height = rect->bottom - rect->top;

    if (!parent)
    {
        ui->ownWindow = createLv2UiWindow(width, height, "Bramble Cascader");
        if (!ui->ownWindow) return nullptr;
        parent = reinterpret_cast<void*>(ui->ownWindow->id());
    }
    if (!ui->editor->open(parent)) return nullptr;
    CFrame* frame = ui->editor->getFrame();
    *widget = ui->ownWindow ? reinterpret_cast<LV2UI_Widget>(ui->ownWindow->id())
                            : reinterpret_cast<LV2UI_Widget>(
                                  windowServices().nativeWindowId(frame->getSystemWindow()));
    // Open, the editor knows the screen it is on: its size may have changed with it.
    ui->editor->getRect(&rect);
    if (resize)
        resize->ui_resize(resize->handle, rect->right - rect->left, rect->bottom - rect->top);
    return ui.release();
}

void cleanup(LV2UI_Handle handle)
{
    delete static_cast<Lv2Ui*>(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer)
{
    if (format != 0 || size != sizeof(float) || !buffer) return;
    float units = 0.0f;
    std::memcpy(&units, buffer, sizeof units);
    static_cast<Lv2Ui*>(handle)->effect.portEvent(port, units);
}

int idle(LV2UI_Handle handle)
{
    auto* ui = static_cast<Lv2Ui*>(handle);
    if (ui->ownWindow && ui->ownWindow->closeRequested()) return 1;
    ui->editor->idle();
    ui->effect.releaseTouches();
    return 0;
}

const LV2UI_Idle_Interface kIdleInterface = {idle};

// Nothing is read back: the UI has no options of its own to report.
uint32_t getOptions(LV2_Handle, LV2_Options_Option*)
{
    return LV2_OPTIONS_ERR_BAD_KEY;
}

// A new scale while the UI is shown: the editor resizes (through ui:resize) and redraws.
uint32_t setOptions(LV2_Handle handle, const LV2_Options_Option* options)
{
    auto* ui = static_cast<Lv2Ui*>(handle);
    return applyScaleOption(*ui, options) ? LV2_OPTIONS_SUCCESS : LV2_OPTIONS_ERR_BAD_KEY;
}

const LV2_Options_Interface kOptionsInterface = {getOptions, setOptions};

const void* extensionData(const char* uri)
{
    if (uri && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdleInterface;
    if (uri && std::strcmp(uri, LV2_OPTIONS__interface) == 0) return &kOptionsInterface;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {kLv2UiUri, instantiate, cleanup, portEvent, extensionData};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}
