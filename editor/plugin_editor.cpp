#include "editor/plugin_editor.h"

#include "engine/parameters.h"
#include "engine/value_texts.h"
#include "host/audioeffectx.h"
#include "toolkit/controls/knob.h"
#include "toolkit/controls/on_off_button.h"
#include "toolkit/controls/text_edit.h"
#include "toolkit/core/backend/window_services.h"
#include "toolkit/core/bitmap.h"
#include "toolkit/core/frame.h"
#include "toolkit/core/shared_bitmaps.h"

#include <cstring>

namespace
{
struct Place
{
    int32_t left, top, right, bottom;
    CRect rect() const { return CRect(left, top, right, bottom); }
};

struct KnobBinding
{
    VstInt32 tag;
    Place place;
    VstInt32 parameter;
};

struct FieldBinding
{
    VstInt32 tag;
    Place place;
    VstInt32 parameter;
    void (*valueToText)(float, char*);
    float (*textToValue)(const char*);
};

struct ButtonBinding
{
    VstInt32 tag;
    Place place;
    VstInt32 parameter;
    int32_t image;
};

constexpr KnobBinding kKnobs[PluginEditor::kKnobCount] = {
    {1, {56, 80, 120, 144}, kInGain},   {2, {624, 80, 688, 144}, kOutGain},
    {3, {544, 32, 608, 96}, kAsymm},    {4, {144, 80, 208, 144}, kShThr},
    {5, {216, 80, 280, 144}, kShDrive}, {6, {312, 80, 376, 144}, kIntThr},
    {7, {384, 80, 448, 144}, kIntCh},   {8, {456, 80, 520, 144}, kIntDisch},
};

constexpr FieldBinding kFields[PluginEditor::kFieldCount] = {
    {9, {64, 60, 112, 76}, kInGain, gainToText, textToGain},
    {10, {632, 60, 680, 76}, kOutGain, gainToText, textToGain},
    {11, {552, 12, 600, 28}, kAsymm, asymmetryToText, textToAsymmetry},
    {12, {152, 60, 200, 76}, kShThr, thresholdToText, textToThreshold},
    {13, {224, 60, 272, 76}, kShDrive, driveToText, textToDrive},
    {14, {320, 60, 368, 76}, kIntThr, thresholdToText, textToThreshold},
    {15, {392, 60, 440, 76}, kIntCh, timeToText, textToTime},
    {16, {464, 60, 512, 76}, kIntDisch, timeToText, textToTime},
};

constexpr ButtonBinding kButtons[PluginEditor::kButtonCount] = {
    {17, {227, 8, 269, 50}, kShEnable, kPowerButtonImage},
    {18, {467, 8, 509, 50}, kIntEnable, kPowerButtonImage},
    {19, {395, 8, 437, 50}, kRoute, kRouteButtonImage},
};

constexpr CImageRenderings kFaceRenderings = {kFaceImage, kFaceImage2x, kFaceImage3x};
constexpr CImageRenderings kKnobRenderings = {kKnobImage, kKnobImage2x, kKnobImage3x};
constexpr CImageRenderings kPowerRenderings = {kPowerButtonImage, kPowerButtonImage2x,
                                               kPowerButtonImage3x};
constexpr CImageRenderings kRouteRenderings = {kRouteButtonImage, kRouteButtonImage2x,
                                               kRouteButtonImage3x};

constexpr VstInt32 kLastParameter = kNumParams - 1;
constexpr int32_t kKnobFrames = 61;
constexpr int32_t kKnobFrameHeight = 64;
constexpr int32_t kFieldStyle = 1;
constexpr int32_t kButtonStyle = 0;

const FieldBinding* fieldOfTag(VstInt32 tag)
{
    for (const FieldBinding& field : kFields)
        if (field.tag == tag) return &field;
    return nullptr;
}
} // namespace

VstInt32 parameterOfTag(VstInt32 tag)
{
    for (const KnobBinding& knob : kKnobs)
        if (knob.tag == tag) return knob.parameter;
    for (const FieldBinding& field : kFields)
        if (field.tag == tag) return field.parameter;
    for (const ButtonBinding& button : kButtons)
        if (button.tag == tag) return button.parameter;
    return -1;
}

PluginEditor::PluginEditor(AudioEffectX* effect) : AEffGUIEditor(effect)
{
    sizeFromFace();
}

PluginEditor::PluginEditor(EditorEffect& effect) : AEffGUIEditor(effect)
{
    sizeFromFace();
}

// The editor is as large as its face. Only the image's header is read: an effect without an open
// editor decodes no image.
void PluginEditor::sizeFromFace()
{
    int32_t width = 0;
    int32_t height = 0;
    resourceImageSize(kFaceImage, width, height);
    setBaseSize(width, height);
}

PluginEditor::~PluginEditor()
{
    // A host may close the effect with the editor still open: the frame goes with the editor.
    if (frame) close();
}

bool PluginEditor::open(void* parentWindow)
{
    std::lock_guard<std::recursive_mutex> guard(editorMutex);
    // Opened again without a close in between: the frame moves to the window the host names now.
    if (frame) close();
    // Without a window system of the host's kind there is nothing to open the frame in.
    if (!windowServices().acceptsHostWindows() || !editedEffect()) return false;
    const ERect reported = rect;
    const double scale = chooseScale(parentWindow);
    auto* newFrame = new CFrame(CRect(0, 0, baseWidth, baseHeight), parentWindow, this, scale);
    // No window in the host's (no display, or a parent that names no window): nothing opens.
    if (!newFrame->getSystemWindow())
    {
        newFrame->dropReference();
        return false;
    }
    AEffEditor::open(parentWindow);

    // The images are decoded when the process's first editor opens and shared by all of them.
    CBitmap* face = sharedBitmap(kFaceRenderings, scale);
    CBitmap* knobStrip = sharedBitmap(kKnobRenderings, scale);
    CBitmap* powerStrip = sharedBitmap(kPowerRenderings, scale);
    CBitmap* routeStrip = sharedBitmap(kRouteRenderings, scale);

    for (int i = 0; i < kKnobCount; ++i)
    {
        const KnobBinding& b = kKnobs[i];
        knobs[i] = new CAnimKnob(b.place.rect(), this, b.tag, kKnobFrames, kKnobFrameHeight,
                                 knobStrip, CPoint(0, 0));
        knobs[i]->setValue(editedEffect()->value(b.parameter));
        newFrame->addView(knobs[i]);
    }

    for (int i = 0; i < kFieldCount; ++i)
    {
        const FieldBinding& b = kFields[i];
        CTextEdit* field =
            new CTextEdit(b.place.rect(), this, b.tag, nullptr, nullptr, kFieldStyle);
        field->setFontId(kFontSmall);
        field->setFontColor(kColorGreen);
        field->setBackColor(kColorBlack);
        field->setFrameColor(kColorBlack);
        field->setTransparency(true);
        field->setValue(editedEffect()->value(b.parameter));
        field->setValueToText(b.valueToText);
        fields[i] = field;
        newFrame->addView(field);
    }

    for (int i = 0; i < kButtonCount; ++i)
    {
        const ButtonBinding& b = kButtons[i];
        CBitmap* strip = b.image == kRouteButtonImage ? routeStrip : powerStrip;
        buttons[i] = new COnOffButton(b.place.rect(), this, b.tag, strip, kButtonStyle);
        buttons[i]->setValue(editedEffect()->value(b.parameter));
        newFrame->addView(buttons[i]);
    }

    newFrame->setBackground(face);
    frame = newFrame;
    becomeEditorThread();
    // The window the host opened us in shows another scale than the host was told: it resizes.
    if (reported.right != rect.right || reported.bottom != rect.bottom)
        hostSizeWindow(rect.right, rect.bottom);
    return true;
}

// The views take the images of the new scale.
void PluginEditor::scaleChanging(double scale)
{
    if (!frame) return;
    CBitmap* knobStrip = sharedBitmap(kKnobRenderings, scale);
    for (CAnimKnob* knob : knobs)
        if (knob) knob->setBackground(knobStrip);
    for (int i = 0; i < kButtonCount; ++i)
        if (buttons[i])
            buttons[i]->setBackground(sharedBitmap(
                kButtons[i].image == kRouteButtonImage ? kRouteRenderings : kPowerRenderings,
                scale));
    frame->setBackground(sharedBitmap(kFaceRenderings, scale));
}

void PluginEditor::close()
{
    std::lock_guard<std::recursive_mutex> guard(editorMutex);
    CFrame* closing = frame;
    frame = nullptr;
    if (closing) closing->dropReference();
    AEffEditor::close();
}

void PluginEditor::setParameter(VstInt32 index, float)
{
    if (static_cast<uint32_t>(index) > kLastParameter) return;
    // The audio thread and the like only leave a mark; the controls are the editor thread's.
    if (!onEditorThread())
    {
        deferParameter(index);
        return;
    }
    if (!frame) return;
    // The effect's stored value, e.g. the 0 or 1 a switch makes of what the host sent.
    const float value = editedEffect()->value(index);
    for (int i = 0; i < kKnobCount; ++i)
        if (kKnobs[i].parameter == index) knobs[i]->setValue(value);
    for (int i = 0; i < kFieldCount; ++i)
        if (kFields[i].parameter == index) fields[i]->setValue(value);
    for (int i = 0; i < kButtonCount; ++i)
        if (kButtons[i].parameter == index) buttons[i]->setValue(value);
}

void PluginEditor::valueChanged(CDrawContext*, CControl* control)
{
    const VstInt32 tag = control->getTag();
    const VstInt32 parameter = parameterOfTag(tag);
    if (parameter < 0) return;
    if (const FieldBinding* field = fieldOfTag(tag))
    {
        char text[256];
        static_cast<CTextEdit*>(control)->getText(text);
        editedEffect()->setValue(parameter, field->textToValue(text));
    }
    else
    {
        editedEffect()->setValue(parameter, control->getValue());
    }
    control->setDirty(true);
}

void PluginEditor::beginEdit(VstInt32 tag)
{
    const VstInt32 parameter = parameterOfTag(tag);
    if (parameter >= 0) AEffGUIEditor::beginEdit(parameter);
}

void PluginEditor::endEdit(VstInt32 tag)
{
    const VstInt32 parameter = parameterOfTag(tag);
    if (parameter >= 0) AEffGUIEditor::endEdit(parameter);
}
