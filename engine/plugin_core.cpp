/*
 * The effect instance the host drives: it fills a bank of program records from the factory
 * programs and keeps the current record and the signal path's live values in step. Every value
 * enters through setParameter, which applies the storage rule, writes the record and the signal
 * path, then tells the editor's observer; setProgram replays a whole record through it.
 * getParameter and getParameterDisplay read the signal path, not the record.
 */
#include "plugin_core.h"

#include "../host/aeffeditor.h"
#include "../host/entry.h"
#include "editor_link.h"
#include "parameter_rules.h"
#include "variant.h"

#include <cstring>
#include <new>

namespace
{

void copyText(char* destination, const char* source)
{
    std::strcpy(destination, source);
}

} // namespace

// The host gets null instead of an instance when construction throws, for example std::bad_alloc
// from allocating the program bank.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster)
{
    // Nothing may escape into the host; a failed construction frees what it obtained.
    try
    {
        return new PluginCore(audioMaster);
    }
    catch (...)
    {
        return nullptr;
    }
}

PluginCore::PluginCore(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams), programs(nullptr),
      signalPath(kNumChannels), editorObserver(nullptr), observedEditor(nullptr)
{
    programs = new ProgramRecord[kNumPrograms];
    for (VstInt32 p = 0; p < kNumPrograms; ++p)
    {
        const FactoryProgram program = factoryProgram(p);
        std::memcpy(programs[p].values, program.values, sizeof programs[p].values);
        std::memset(programs[p].name, 0, sizeof programs[p].name);
        // At most 23 characters go into a zeroed field, so the last byte stays zero and the name
        // is terminated even when the factory name is longer.
        std::strncpy(programs[p].name, program.name, kProgramNameSize - 1);
    }
    // Pushes program 0's values through setParameter, so the live values start as the record holds
    // them; the bank must be filled first.
    setProgram(0);
    setNumInputs(kNumChannels);
    setNumOutputs(kNumChannels);
    setUniqueID(kUniqueId);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    resume();
    signalPath.prepare(sampleRate);

    EditorBinding binding = createPluginEditor(this);
    if (binding.editor) setEditor(binding.editor);
    editorObserver = binding.observer;
    observedEditor = binding.editor;
}

PluginCore::~PluginCore()
{
    // A host may close the effect with its editor open. The editor closes while the effect is
    // still whole: an edit in progress ends with a report to the effect and the host.
    if (editor) editor->close();
    delete[] programs;
}

void PluginCore::resume()
{
    AudioEffectX::resume();
}

void PluginCore::setSampleRate(float newRate)
{
    // The effect keeps the rate it has when the signal path refuses the new one.
    if (signalPath.prepare(newRate)) AudioEffectX::setSampleRate(newRate);
}

void PluginCore::setParameter(VstInt32 index, float value)
{
    float stored = 0.0f;
    if (storedParameterValue(index, value, stored))
    {
        // Written into the current program's record, so a later setProgram of that program
        // restores the edit.
        programs[curProgram].values[index] = stored;
        signalPath.setValue(index, stored);
    }
    // The observer gets the value as sent, not as stored, and is told even when the storage rule
    // refused it.
    if (editor && editor == observedEditor && editorObserver)
        editorObserver->setParameter(index, value);
}

float PluginCore::getParameter(VstInt32 index)
{
    return signalPath.value(index);
}

void PluginCore::setProgram(VstInt32 program)
{
    // The bank has no other records to select.
    if (program < 0 || program >= kNumPrograms) return;
    // Set before the loop because setParameter writes into programs[curProgram]: set afterwards,
    // switching from program 0 to 3 would overwrite program 0's record with program 3's values.
    curProgram = program;
    for (VstInt32 i = 0; i < kNumParams; ++i)
        setParameter(i, programs[program].values[i]);
}

void PluginCore::setProgramName(char* name)
{
    // Longer names are cut to the field.
    std::strncpy(programs[curProgram].name, name, kProgramNameSize - 1);
    // strncpy leaves no terminator when the name has 23 characters or more; a 30-character name
    // keeps its first 23.
    programs[curProgram].name[kProgramNameSize - 1] = 0;
}

void PluginCore::getProgramName(char* name)
{
    copyText(name, programs[curProgram].name);
}

void PluginCore::getParameterLabel(VstInt32 /*index*/, char* label)
{
    label[0] = 0;
}

void PluginCore::getParameterName(VstInt32 index, char* text)
{
    copyText(text, isParameterIndex(index) ? kParameterNames[index] : "");
}

void PluginCore::getParameterDisplay(VstInt32 index, char* text)
{
    parameterDisplayText(index, signalPath.value(index), text);
}

bool PluginCore::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
    if (index < 0 || index >= kNumPrograms) return false;
    copyText(text, programs[index].name);
    return true;
}

bool PluginCore::getEffectName(char* name)
{
    copyText(name, kEffectName);
    return true;
}

bool PluginCore::getVendorString(char* text)
{
    copyText(text, kVendorName);
    return true;
}

bool PluginCore::getProductString(char* text)
{
    copyText(text, kEffectName);
    return true;
}

VstInt32 PluginCore::getVendorVersion()
{
    return kVendorVersion;
}

VstInt32 PluginCore::getPlugCategory()
{
    return kPlugCategEffect;
}

VstIntPtr PluginCore::vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* /*ptrArg*/,
                                     float floatArg)
{
    if (!editor) return 0;
    // Both the index and the value must match, and the result is 1 only when the editor reports it
    // handled the request.
    if (lArg == kWheelVendorIndex && lArg2 == kWheelVendorValue)
        return editor->onWheel(floatArg) ? 1 : 0;
    if (lArg == kScaleVendorIndex && lArg2 == kScaleVendorValue)
        return editor->setContentScaleFactor(floatArg) ? 1 : 0;
    return 0;
}
