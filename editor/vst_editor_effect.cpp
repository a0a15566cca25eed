#include "editor/vst_editor_effect.h"

#include "host/audioeffectx.h"

float VstEditorEffect::value(int32_t index)
{
    return effect->getParameter(index);
}

void VstEditorEffect::setValue(int32_t index, float value)
{
    // The effect stores the value and hands it to the editor before the host hears it.
    effect->setParameterAutomated(index, value);
}

void VstEditorEffect::beginEdit(int32_t index)
{
    effect->beginEdit(index);
}

void VstEditorEffect::endEdit(int32_t index)
{
    effect->endEdit(index);
}

bool VstEditorEffect::resizeWindow(int32_t width, int32_t height)
{
    char canDo[] = "sizeWindow";
    return effect->canHostDo(canDo) > 0 && effect->sizeWindow(width, height);
}

void VstEditorEffect::idleHost()
{
    effect->masterIdle();
}
