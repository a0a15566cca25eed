// The editor's view of a VST 2.4 effect: values read from and changes made through the effect,
// gestures and the window size asked of the host through its callback.
#pragma once

#include "editor/editor_effect.h"

class AudioEffectX;

class VstEditorEffect : public EditorEffect
{
public:
    explicit VstEditorEffect(AudioEffectX* effect) : effect(effect) {}

    float value(int32_t index) override;
    void setValue(int32_t index, float value) override;
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;
    bool resizeWindow(int32_t width, int32_t height) override;
    void idleHost() override;

private:
    AudioEffectX* effect;
};
