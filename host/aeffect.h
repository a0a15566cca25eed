// The plug-in interface as a host sees it: the record a host holds for each effect instance,
// the callback through which the effect talks to the host, and the opcodes of both directions.
// Plain C layout; nothing here depends on a platform header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../common/vst_key_code.h" // what a key opcode hands to the editor

// Fixed-width aliases, so the record's field sizes never depend on how wide the platform's int or
// long is.
typedef int32_t VstInt32;
typedef int16_t VstInt16;
// Pointer-sized: 4 bytes on 32-bit builds and 8 on 64-bit ones, the split the two layout checks
// below follow.
typedef intptr_t VstIntPtr;

#if defined(_WIN32) && !defined(_WIN64)
// Only 32-bit Windows needs the convention named; elsewhere the macro is empty and the platform
// default applies.
#define VSTCALLBACK __cdecl
#else
#define VSTCALLBACK
#endif

// Declared ahead so the procedure types can take a pointer to it.
struct AEffect;

// The effect's way to the host: opcode is one of AudioMasterOpcodes, and index, value, ptr and opt
// carry that opcode's arguments.
typedef VstIntPtr(VSTCALLBACK* audioMasterCallback)(AEffect* effect, VstInt32 opcode,
                                                    VstInt32 index, VstIntPtr value, void* ptr,
                                                    float opt);
// The host's way to the effect, with the same argument shape and an opcode from AEffectOpcodes.
typedef VstIntPtr(VSTCALLBACK* AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode,
                                                      VstInt32 index, VstIntPtr value, void* ptr,
                                                      float opt);
// inputs and outputs are arrays of channel buffers, each sampleFrames long.
typedef void(VSTCALLBACK* AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
typedef void(VSTCALLBACK* AEffectProcessDoubleProc)(AEffect* effect, double** inputs,
                                                    double** outputs, VstInt32 sampleFrames);
typedef void(VSTCALLBACK* AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float value);
typedef float(VSTCALLBACK* AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

// Four-character code, first character in the most significant byte.
constexpr VstInt32 fourCharCode(const char (&code)[5])
{
    // Each character goes through unsigned char so a byte above 127 does not spread its sign into
    // the higher bytes, and is shifted as uint32_t so no shift overflows a signed int; only the
    // finished word is made signed.
    return static_cast<VstInt32>(
        (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
        (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
        (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
        static_cast<uint32_t>(static_cast<unsigned char>(code[3])));
}

// The value the record's magic field carries.
constexpr VstInt32 kEffectMagic = fourCharCode("VstP");

// The record a host holds for an instance; its field order and widths are what the layout checks
// below pin down.
struct AEffect
{
    VstInt32 magic;
    // The entry points the host calls; the dispatcher takes the requests of AEffectOpcodes.
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    // Counts the host reads for the effect's programs, parameters and audio channels.
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    // A bitwise OR of VstAEffectFlags.
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    void* object;
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    // Pads the record to its fixed size: 88 + 56 = 144 bytes on 32-bit builds, 136 + 56 = 192 on
    // 64-bit ones.
    char future[56];
};

// Hosts read the record by offset, so its layout is fixed for both pointer sizes.
#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(AEffect) == 144, "record size");
// With 4-byte pointers every field is 4 bytes, so the offsets step by 4 without padding up to
// future at 88.
static_assert(offsetof(AEffect, magic) == 0 && offsetof(AEffect, dispatcher) == 4 &&
                  offsetof(AEffect, process) == 8 && offsetof(AEffect, setParameter) == 12 &&
                  offsetof(AEffect, getParameter) == 16 && offsetof(AEffect, numPrograms) == 20 &&
                  offsetof(AEffect, numParams) == 24 && offsetof(AEffect, numInputs) == 28 &&
                  offsetof(AEffect, numOutputs) == 32 && offsetof(AEffect, flags) == 36 &&
                  offsetof(AEffect, resvd1) == 40 && offsetof(AEffect, resvd2) == 44 &&
                  offsetof(AEffect, initialDelay) == 48 && offsetof(AEffect, realQualities) == 52 &&
                  offsetof(AEffect, offQualities) == 56 && offsetof(AEffect, ioRatio) == 60 &&
                  offsetof(AEffect, object) == 64 && offsetof(AEffect, user) == 68 &&
                  offsetof(AEffect, uniqueID) == 72 && offsetof(AEffect, version) == 76 &&
                  offsetof(AEffect, processReplacing) == 80 &&
                  offsetof(AEffect, processDoubleReplacing) == 84 &&
                  offsetof(AEffect, future) == 88,
              "32-bit record offsets");
#else
static_assert(sizeof(AEffect) == 192, "record size");
// With 8-byte pointers the int fields sit between pointers: numPrograms to numOutputs pack at
// 40..52, four bytes of padding after flags at 56 put resvd1 at 64, and ioRatio at 92 fills the
// gap before object at 96.
static_assert(offsetof(AEffect, magic) == 0 && offsetof(AEffect, dispatcher) == 8 &&
                  offsetof(AEffect, process) == 16 && offsetof(AEffect, setParameter) == 24 &&
                  offsetof(AEffect, getParameter) == 32 && offsetof(AEffect, numPrograms) == 40 &&
                  offsetof(AEffect, numParams) == 44 && offsetof(AEffect, numInputs) == 48 &&
                  offsetof(AEffect, numOutputs) == 52 && offsetof(AEffect, flags) == 56 &&
                  offsetof(AEffect, resvd1) == 64 && offsetof(AEffect, resvd2) == 72 &&
                  offsetof(AEffect, initialDelay) == 80 && offsetof(AEffect, realQualities) == 84 &&
                  offsetof(AEffect, offQualities) == 88 && offsetof(AEffect, ioRatio) == 92 &&
                  offsetof(AEffect, object) == 96 && offsetof(AEffect, user) == 104 &&
                  offsetof(AEffect, uniqueID) == 112 && offsetof(AEffect, version) == 116 &&
                  offsetof(AEffect, processReplacing) == 120 &&
                  offsetof(AEffect, processDoubleReplacing) == 128 &&
                  offsetof(AEffect, future) == 136,
              "64-bit record offsets");
#endif

// Single bits, so several combine by OR in AEffect::flags.
enum VstAEffectFlags : VstInt32
{
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// Requests from the host to the effect.
enum AEffectOpcodes : VstInt32
{
    // Hosts send these as plain numbers, so each value must stay as written; gaps are requests
    // this header does not name.
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effIdentify = 22,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    // The wheel and scale requests below arrive through this request.
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// The index and value of the effVendorSpecific request that turns the mouse wheel over the
// editor by opt notches.
constexpr VstInt32 kWheelVendorIndex = fourCharCode("stCA");
// Compared with the request's value argument while kWheelVendorIndex is compared with its index;
// both must match.
constexpr VstIntPtr kWheelVendorValue = fourCharCode("Whee");
// The index and value of the effVendorSpecific request that gives the editor the host's scale
// in opt.
constexpr VstInt32 kScaleVendorIndex = fourCharCode("PreS");
// The same pair test as the wheel's, for the scale.
constexpr VstIntPtr kScaleVendorValue = fourCharCode("AeCs");

// Requests from the effect to the host.
enum AudioMasterOpcodes : VstInt32
{
    // Like the request numbers above, these must stay as written; gaps are requests left unnamed.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
};

enum VstPlugCategory : VstInt32
{
    kPlugCategUnknown = 0,
    // The category this effect reports from getPlugCategory.
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
};

// 32 goes with the float process entry and 64 with the double one.
enum VstProcessPrecision : VstInt32
{
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1,
};

// An editor's rectangle as reported to the host.
struct ERect
{
    // 16-bit coordinates in the order top, left, bottom, right, which a host reads by position.
    VstInt16 top;
    VstInt16 left;
    VstInt16 bottom;
    VstInt16 right;
};

// Structures that pass between host and effect only by pointer; this effect never looks inside.
struct VstEvents;
// Incomplete types: only pointers to them can be formed in this code.
struct VstTimeInfo;
struct VstPinProperties;
struct VstParameterProperties;
struct VstSpeakerArrangement;
struct VstVariableIo;
struct VstOfflineTask;
struct VstAudioFile;
struct VstPatchChunkInfo;
struct VstFileSelect;
struct MidiProgramName;
struct MidiProgramCategory;
struct MidiKeyName;
