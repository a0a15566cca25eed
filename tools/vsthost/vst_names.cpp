/*
 * Turns the interface's numbers into names for the report: requests in either direction, the
 * effect's flag bits, plug-in categories and four-character codes. Each opcode lookup walks a
 * fixed table of number–name pairs in order and answers "unknown" when nothing matches, the very
 * word summarizeProbes tests to label an unnamed request "opcode (n)". The tables are constant and
 * the functions keep no state, so they may be called in any order and from any thread.
 */
#include "vst_names.h"

#include <cstdint>
#include <cstdio>

namespace
{

// One interface constant and its printed name; lookups take the first entry whose number matches.
struct NamedNumber
{
    VstInt32 number;
    const char* name;
};

// Requests in the host-callback direction; a number missing here prints as "unknown".
constexpr NamedNumber kHostOpcodes[] = {
    {audioMasterAutomate, "audioMasterAutomate"},
    {audioMasterVersion, "audioMasterVersion"},
    {audioMasterCurrentId, "audioMasterCurrentId"},
    {audioMasterIdle, "audioMasterIdle"},
    {audioMasterGetTime, "audioMasterGetTime"},
    {audioMasterProcessEvents, "audioMasterProcessEvents"},
    {audioMasterIOChanged, "audioMasterIOChanged"},
    {audioMasterSizeWindow, "audioMasterSizeWindow"},
    {audioMasterGetSampleRate, "audioMasterGetSampleRate"},
    {audioMasterGetBlockSize, "audioMasterGetBlockSize"},
    {audioMasterGetInputLatency, "audioMasterGetInputLatency"},
    {audioMasterGetOutputLatency, "audioMasterGetOutputLatency"},
    {audioMasterGetCurrentProcessLevel, "audioMasterGetCurrentProcessLevel"},
    {audioMasterGetAutomationState, "audioMasterGetAutomationState"},
    {audioMasterOfflineStart, "audioMasterOfflineStart"},
    {audioMasterOfflineRead, "audioMasterOfflineRead"},
    {audioMasterOfflineWrite, "audioMasterOfflineWrite"},
    {audioMasterOfflineGetCurrentPass, "audioMasterOfflineGetCurrentPass"},
    {audioMasterOfflineGetCurrentMetaPass, "audioMasterOfflineGetCurrentMetaPass"},
    {audioMasterGetVendorString, "audioMasterGetVendorString"},
    {audioMasterGetProductString, "audioMasterGetProductString"},
    {audioMasterGetVendorVersion, "audioMasterGetVendorVersion"},
    {audioMasterVendorSpecific, "audioMasterVendorSpecific"},
    {audioMasterCanDo, "audioMasterCanDo"},
    {audioMasterGetLanguage, "audioMasterGetLanguage"},
    {audioMasterGetDirectory, "audioMasterGetDirectory"},
    {audioMasterUpdateDisplay, "audioMasterUpdateDisplay"},
    {audioMasterBeginEdit, "audioMasterBeginEdit"},
    {audioMasterEndEdit, "audioMasterEndEdit"},
    {audioMasterOpenFileSelector, "audioMasterOpenFileSelector"},
    {audioMasterCloseFileSelector, "audioMasterCloseFileSelector"},
};

// Requests sent to the effect; the opcode probes label each opcode from 0 upwards through this
// table, so a request not listed appears by number only.
constexpr NamedNumber kEffectOpcodes[] = {
    {effOpen, "effOpen"},
    {effClose, "effClose"},
    {effSetProgram, "effSetProgram"},
    {effGetProgram, "effGetProgram"},
    {effSetProgramName, "effSetProgramName"},
    {effGetProgramName, "effGetProgramName"},
    {effGetParamLabel, "effGetParamLabel"},
    {effGetParamDisplay, "effGetParamDisplay"},
    {effGetParamName, "effGetParamName"},
    {effSetSampleRate, "effSetSampleRate"},
    {effSetBlockSize, "effSetBlockSize"},
    {effMainsChanged, "effMainsChanged"},
    {effEditGetRect, "effEditGetRect"},
    {effEditOpen, "effEditOpen"},
    {effEditClose, "effEditClose"},
    {effEditIdle, "effEditIdle"},
    {effIdentify, "effIdentify"},
    {effGetChunk, "effGetChunk"},
    {effSetChunk, "effSetChunk"},
    {effProcessEvents, "effProcessEvents"},
    {effCanBeAutomated, "effCanBeAutomated"},
    {effString2Parameter, "effString2Parameter"},
    {effGetProgramNameIndexed, "effGetProgramNameIndexed"},
    {effGetInputProperties, "effGetInputProperties"},
    {effGetOutputProperties, "effGetOutputProperties"},
    {effGetPlugCategory, "effGetPlugCategory"},
    {effOfflineNotify, "effOfflineNotify"},
    {effOfflinePrepare, "effOfflinePrepare"},
    {effOfflineRun, "effOfflineRun"},
    {effProcessVarIo, "effProcessVarIo"},
    {effSetSpeakerArrangement, "effSetSpeakerArrangement"},
    {effSetBypass, "effSetBypass"},
    {effGetEffectName, "effGetEffectName"},
    {effGetVendorString, "effGetVendorString"},
    {effGetProductString, "effGetProductString"},
    {effGetVendorVersion, "effGetVendorVersion"},
    {effVendorSpecific, "effVendorSpecific"},
    {effCanDo, "effCanDo"},
    {effGetTailSize, "effGetTailSize"},
    {effGetParameterProperties, "effGetParameterProperties"},
    {effGetVstVersion, "effGetVstVersion"},
    {effEditKeyDown, "effEditKeyDown"},
    {effEditKeyUp, "effEditKeyUp"},
    {effSetEditKnobMode, "effSetEditKnobMode"},
    {effGetMidiProgramName, "effGetMidiProgramName"},
    {effGetCurrentMidiProgram, "effGetCurrentMidiProgram"},
    {effGetMidiProgramCategory, "effGetMidiProgramCategory"},
    {effHasMidiProgramsChanged, "effHasMidiProgramsChanged"},
    {effGetMidiKeyName, "effGetMidiKeyName"},
    {effBeginSetProgram, "effBeginSetProgram"},
    {effEndSetProgram, "effEndSetProgram"},
    {effGetSpeakerArrangement, "effGetSpeakerArrangement"},
    {effShellGetNextPlugin, "effShellGetNextPlugin"},
    {effStartProcess, "effStartProcess"},
    {effStopProcess, "effStopProcess"},
    {effSetTotalSampleToProcess, "effSetTotalSampleToProcess"},
    {effSetPanLaw, "effSetPanLaw"},
    {effBeginLoadBank, "effBeginLoadBank"},
    {effBeginLoadProgram, "effBeginLoadProgram"},
    {effSetProcessPrecision, "effSetProcessPrecision"},
    {effGetNumMidiInputChannels, "effGetNumMidiInputChannels"},
    {effGetNumMidiOutputChannels, "effGetNumMidiOutputChannels"},
};

// The order here is the order names are printed in; bits not listed fall through to the hex loop
// below.
constexpr NamedNumber kFlags[] = {
    {effFlagsHasEditor, "hasEditor"},         {effFlagsCanReplacing, "canReplacing"},
    {effFlagsProgramChunks, "programChunks"}, {effFlagsIsSynth, "isSynth"},
    {effFlagsNoSoundInStop, "noSoundInStop"}, {effFlagsCanDoubleReplacing, "canDoubleReplacing"},
};

// Indexed by the category number.
constexpr const char* kCategories[] = {
    "unknown",     "effect",          "synth",       "analysis", "mastering", "spatializer",
    "room effect", "surround effect", "restoration", "offline",  "shell",     "generator",
};

} // namespace

const char* hostOpcodeName(VstInt32 opcode)
{
    // Linear search; the first matching entry wins.
    for (const NamedNumber& entry : kHostOpcodes)
        if (entry.number == opcode) return entry.name;
    return "unknown";
}

const char* effectOpcodeName(VstInt32 opcode)
{
    // Linear search; the first matching entry wins.
    for (const NamedNumber& entry : kEffectOpcodes)
        if (entry.number == opcode) return entry.name;
    return "unknown";
}

std::string effectFlagNames(VstInt32 flags)
{
    std::string names;
    // Unsigned, so masking and printing bit 31 are well defined even when the signed flags are
    // negative.
    uint32_t rest = static_cast<uint32_t>(flags);
    auto append = [&names](const std::string& name)
    {
        if (!names.empty()) names += ", ";
        names += name;
    };
    for (const NamedNumber& entry : kFlags)
    {
        // An entry whose bits are all clear in rest is skipped, and so is one whose bits an
        // earlier entry already removed.
        if ((rest & static_cast<uint32_t>(entry.number)) == 0) continue;
        append(entry.name);
        // Clearing the named bits keeps them from printing a second time as hex in the loop below.
        rest &= ~static_cast<uint32_t>(entry.number);
    }
    // Leftover bits, lowest first, each as its own mask; for example bit 9 still set in rest
    // prints as "0x200".
    for (int bit = 0; bit < 32; ++bit)
    {
        const uint32_t mask = 1u << bit;
        if ((rest & mask) == 0) continue;
        char text[16];
        std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(mask));
        append(text);
    }
    // Zero flags, or none at all that are set, give "none" rather than an empty string.
    return names.empty() ? "none" : names;
}

const char* categoryName(VstIntPtr category)
{
    // The table has 12 names, so categories 0 to 11 are named; negative numbers and 12 upwards
    // give "unknown", and 0 also reads "unknown" because that is its entry.
    constexpr VstIntPtr count = sizeof kCategories / sizeof kCategories[0];
    return category >= 0 && category < count ? kCategories[category] : "unknown";
}

std::string fourCharText(VstInt32 code)
{
    std::string text;
    // High byte first, so the characters come out in the order they are packed; for example
    // 0x41420A43 prints as "AB\x0AC".
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const unsigned c = (static_cast<uint32_t>(code) >> shift) & 0xFFu;
        // Only printable ASCII from space to tilde passes through; a backslash is escaped too, so
        // that a literal backslash can never be read as the start of an escape.
        if (c >= 0x20 && c < 0x7F && c != '\\')
        {
            text += static_cast<char>(c);
            continue;
        }
        char escaped[8];
        // Two uppercase hex digits per byte: a zero byte becomes "\x00", so the result is always
        // between 4 and 16 characters.
        std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
        text += escaped;
    }
    return text;
}
