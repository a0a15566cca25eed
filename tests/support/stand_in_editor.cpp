// The effect's own tests and benchmarks run without the toolkit: the effect gets a stand-in of
// the host interface's editor base, so that it still has an editor (its flag, getEditor, the
// dispatcher's editor calls) without the editor's windows, images or fonts.
#include "engine/editor_link.h"
#include "host/aeffeditor.h"
#include "host/audioeffectx.h"

EditorBinding createPluginEditor(AudioEffectX* effect)
{
    EditorBinding binding;
    binding.editor = new AEffEditor(effect);
    return binding;
}
