// Every request a host can send through the dispatcher of a PluginCore: its answer, and that it
// changes what it should and nothing else (parameters, programs, rates, the record, the editor,
// the caller's buffers and the sound that follows).
#include "engine/parameters.h"
#include "engine/plugin_core.h"
#include "engine/variant.h"
#include "host/aeffeditor.h"
#include "support/recording_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Addresses that stand for things of the host: the parent window it opens the editor in, and
// the value a pointer slot holds until the effect writes it.
char gHostWindow;
char gUnsetSlot;
// The rectangle a yes-saying RecordingEditor hands out from getRect; the "editor rectangle" row
// expects the slot to end up holding exactly this address.
ERect gEditorRect = {0, 0, 300, 400};

// Fill byte for the caller's text buffer. It is not zero, so a buffer that no request touched has
// no terminator, and readText can tell written bytes from untouched ones.
constexpr char kUnwritten = '\x7f';

// Chooses the pointer that a row's request carries. Bench::dispatch turns each case into an
// address the Bench owns, and for SpeakerSlots it also replaces the row's value.
enum class Ptr
{
    // No pointer at all, for rows that check that a request copes without a buffer or a slot.
    Null,
    Text,         // a text buffer, blank or holding the row's text
    Window,       // the host's window
    RectSlot,     // ERect** whose target the editor may set
    DataSlot,     // void** whose target a chunk request may set
    SpeakerSlots, // value and ptr each point at a pointer slot
};

enum class Editor
{
    // The core has no editor, so every editor request is expected to answer 0 and record nothing.
    None,
    SaysYes, // answers true to every question
    // Answers false to every question and leaves the rectangle slot as it was.
    SaysNo,
};

// Records every call it gets, in the order it gets them.
class RecordingEditor : public AEffEditor
{
public:
    // answer is what every bool method returns. calls points into the Bench, so the record of
    // calls survives the editor itself.
    RecordingEditor(AudioEffect* effect, bool answer, std::vector<std::string>* calls)
        : AEffEditor(effect), answer(answer), calls(calls)
    {
    }

    // Writes the slot only when answering yes. The refused row therefore expects the slot to stay
    // at gUnsetSlot while the call itself is still recorded.
    bool getRect(ERect** rect) override
    {
        calls->push_back("getRect");
        if (answer) *rect = &gEditorRect;
        return answer;
    }
    bool open(void* window) override
    {
        // Records whether the window the dispatcher passed on is the very address the host gave,
        // so a row shows that ptr reached the editor unchanged.
        calls->push_back(window == &gHostWindow ? "open host window" : "open other window");
        return answer;
    }
    void close() override { calls->push_back("close"); }
    void idle() override { calls->push_back("idle"); }
    bool onKeyDown(VstKeyCode& key) override { return noteKey("keyDown", key); }
    bool onKeyUp(VstKeyCode& key) override { return noteKey("keyUp", key); }
    // %g prints 1.0f as "1" and -2.5f as "-2.5", which are the texts the wheel rows expect.
    bool onWheel(float distance) override
    {
        char text[32];
        std::snprintf(text, sizeof text, "wheel %g", distance);
        calls->push_back(text);
        return answer;
    }
    bool setKnobMode(VstInt32 mode) override
    {
        calls->push_back("knobMode " + std::to_string(mode));
        return answer;
    }

private:
    // Records the key as character/virt/modifier. With the rows, "keyDown 65/0/2" for index 65,
    // value 0 and opt 2.7 shows that the index became the character, the value the virtual key and
    // opt the modifier, cut to 2.
    bool noteKey(const char* what, const VstKeyCode& key)
    {
        calls->push_back(std::string(what) + " " + std::to_string(key.character) + "/" +
                         std::to_string(key.virt) + "/" + std::to_string(key.modifier));
        return answer;
    }

    bool answer;
    std::vector<std::string>* calls;
};

// What a request can change, as seen from outside.
struct State
{
    // Each parameter's value as getParameter reads it, in index order.
    std::vector<float> params;
    VstInt32 program;
    // The name of every program, read through getProgramNameIndexed.
    std::vector<std::string> programNames;
    float sampleRate;
    VstInt32 blockSize;
    std::string record; // the bytes of the record
    std::vector<std::string> editorCalls;
    std::string text; // the caller's text buffer, read as a C string
    // Where the Bench's two pointer slots point after the request; both start at gUnsetSlot.
    void* slots[2];
};

// One request of the table: its dispatcher arguments, the expected answer and how the state should
// change. Rows leave off the last three fields when the request changes nothing and the editor
// says yes.
struct Row
{
    const char* request;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    Ptr ptr;
    // The float argument. Key rows use it for the modifier and wheel rows for the distance.
    float opt;
    // The answer the dispatcher must return.
    VstIntPtr result;
    void (*change)(State&) = nullptr; // applied to the state before: what the request changes
    const char* textIn = nullptr;     // what the text buffer holds when the request comes
    // Which editor the Bench installs for the row.
    Editor editor = Editor::SaysYes;
};

// Program 3 with values that differ from the defaults everywhere, so that a request that
// reloads, resets or moves them shows.
constexpr VstInt32 kSetupProgram = 3;
// Eleven values, one per parameter index. With fewer initialisers than kNumParams, the rest would
// be zero.
constexpr float kSetupValues[kNumParams] = {1.0f, 0.3f, 0.0f, 0.7f, 0.2f, 1.0f,
                                            0.4f, 0.6f, 0.3f, 0.8f, 0.6f};

// The values every program is expected to hold, as a vector so that they compare directly with
// State::params.
std::vector<float> defaultValues()
{
    return std::vector<float>(std::begin(kDefaultValues), std::end(kDefaultValues));
}

// Models selecting program P: it becomes current and every parameter returns to its default, as
// the rows expect for any program. P is a template argument because Row::change is a plain
// function pointer and can carry no number of its own.
template <VstInt32 P> void selectProgram(State& s)
{
    s.program = P;
    s.params = defaultValues();
}

// Reads the buffer as a C string and flags any write the string does not show. An untouched buffer
// gives "(unwritten)", and bytes written without a terminator give "(unterminated)". "Off" with a
// changed byte after its terminator gives "Off(and more after the terminator)".
std::string readText(const char* buffer, size_t size)
{
    const char* end = static_cast<const char*>(std::memchr(buffer, 0, size));
    if (!end)
    {
        // No terminator here: any byte other than the fill means the request wrote without ending
        // the text.
        for (size_t i = 0; i < size; ++i)
            if (buffer[i] != kUnwritten) return "(unterminated)";
        return "(unwritten)";
    }
    std::string text(buffer, end);
    for (const char* c = end + 1; c < buffer + size; ++c)
        if (*c != kUnwritten) return text + "(and more after the terminator)";
    return text;
}

// A sine on every channel, each channel a radian ahead of the one before.
std::vector<std::vector<float>> signal(int frames, double step, double amplitude, double phase)
{
    // Channel c's sample k is amplitude * sin(step * k + phase + c). With step 0.05, the 512
    // frames of prepare span about 25.6 radians.
    std::vector<std::vector<float>> channels(kNumChannels, std::vector<float>(frames));
    for (int c = 0; c < kNumChannels; ++c)
        for (int k = 0; k < frames; ++k)
            channels[c][k] = static_cast<float>(amplitude * std::sin(step * k + phase + c));
    return channels;
}

// Runs one processReplacing over the given channels into zeroed outputs and returns those. in must
// hold kNumChannels channels of one length, since the frame count comes from the first channel.
std::vector<std::vector<float>> process(PluginCore& core, std::vector<std::vector<float>> in)
{
    const int frames = static_cast<int>(in[0].size());
    std::vector<std::vector<float>> out(kNumChannels, std::vector<float>(frames, 0.0f));
    std::vector<float*> inputs, outputs;
    for (int c = 0; c < kNumChannels; ++c)
    {
        inputs.push_back(in[c].data());
        outputs.push_back(out[c].data());
    }
    core.processReplacing(inputs.data(), outputs.data(), frames);
    return out;
}

void prepare(PluginCore& core)
{
    // The program comes first: selecting one reloads the defaults, so the setup values set after
    // it are the ones that stay.
    core.setProgram(kSetupProgram);
    for (VstInt32 i = 0; i < kNumParams; ++i)
        core.setParameter(i, kSetupValues[i]);
    // Ends above the integrator's threshold, so the envelope holds what the signal left.
    process(core, signal(512, 0.05, 0.9, 0.0));
}

// The phase is close to pi/2, so channel 0's first sample is near its peak of 0.6.
std::vector<std::vector<float>> probe(PluginCore& core)
{
    // Starts above the threshold too: below it the envelope would be forgotten at once.
    return process(core, signal(64, 0.02, 0.6, 1.5707963));
}

// A PluginCore prepared for one row, with a recording editor when the row has one, and the
// buffers the row's request points at.
struct Bench
{
    // prepare runs before the editor is swapped, so the setup happens with the effect's own editor
    // still in place.
    explicit Bench(const Row& row) : core(RecordingHost::callback())
    {
        prepare(core);
        // The row decides the editor: the effect's own one is set aside.
        ownEditor.reset(core.getEditor());
        core.setEditor(nullptr);
        if (row.editor != Editor::None)
            core.setEditor(new RecordingEditor(&core, row.editor == Editor::SaysYes, &editorCalls));
        // Fills the whole buffer, then puts the row's text at its start with its terminator. The
        // text must fit in the 256 bytes.
        std::memset(text, kUnwritten, sizeof text);
        if (row.textIn) std::memcpy(text, row.textIn, std::strlen(row.textIn) + 1);
        // Both slots point at a known address, so any pointer the effect writes into them shows in
        // State.
        slots[0] = slots[1] = &gUnsetSlot;
    }

    // Sends the row through the AEffect's dispatcher, the way a host reaches the effect, with this
    // Bench's buffers in place of the row's Ptr.
    VstIntPtr dispatch(const Row& row)
    {
        VstIntPtr value = row.value;
        void* ptr = nullptr;
        switch (row.ptr)
        {
        case Ptr::Null:
            break;
        case Ptr::Text:
            ptr = text;
            break;
        case Ptr::Window:
            ptr = &gHostWindow;
            break;
        // Both slot kinds pass the address of slots[0], where the effect may store a pointer.
        case Ptr::RectSlot:
        case Ptr::DataSlot:
            ptr = &slots[0];
            break;
        // Here value carries a pointer too; the speaker row expects the effect to set both slots
        // to null.
        case Ptr::SpeakerSlots:
            value = reinterpret_cast<VstIntPtr>(&slots[0]);
            ptr = &slots[1];
            break;
        }
        AEffect* record = core.getAeffect();
        return record->dispatcher(record, row.opcode, row.index, value, ptr, row.opt);
    }

    // A snapshot of everything a request may change. It is taken the same way before and after the
    // request, so the two compare field by field.
    State state()
    {
        State s;
        for (VstInt32 i = 0; i < kNumParams; ++i)
            s.params.push_back(core.getParameter(i));
        s.program = core.getProgram();
        for (VstInt32 p = 0; p < kNumPrograms; ++p)
        {
            // The buffer is zeroed and 8 bytes longer than the name field. The name read here
            // therefore ends as long as the effect writes no more than the field.
            char name[kProgramNameSize + 8] = {};
            core.getProgramNameIndexed(0, p, name);
            s.programNames.push_back(name);
        }
        s.sampleRate = core.getSampleRate();
        s.blockSize = core.getBlockSize();
        // The AEffect record is copied byte for byte, so a change to any of its fields makes the
        // two differ.
        s.record.assign(reinterpret_cast<const char*>(core.getAeffect()), sizeof(AEffect));
        s.editorCalls = editorCalls;
        s.text = readText(text, sizeof text);
        s.slots[0] = slots[0];
        s.slots[1] = slots[1];
        return s;
    }

    RecordingHost host;
    std::vector<std::string> editorCalls; // outlives the editor, which the core deletes
    // Declared after editorCalls, so it is destroyed first and the editor it deletes never writes
    // to a destroyed vector.
    PluginCore core;
    std::unique_ptr<AEffEditor> ownEditor; // the effect's own editor, set aside for the row
    // The caller's text buffer, filled with kUnwritten before each row.
    char text[256];
    void* slots[2];
};

// Compares every field. The record uses EXPECT_TRUE so that a failure reports a message rather
// than printing raw bytes.
void expectSameState(const State& expected, const State& actual)
{
    EXPECT_EQ(expected.params, actual.params);
    EXPECT_EQ(expected.program, actual.program);
    EXPECT_EQ(expected.programNames, actual.programNames);
    EXPECT_EQ(expected.sampleRate, actual.sampleRate);
    EXPECT_EQ(expected.blockSize, actual.blockSize);
    EXPECT_TRUE(expected.record == actual.record) << "the record changed";
    EXPECT_EQ(expected.editorCalls, actual.editorCalls);
    EXPECT_EQ(expected.text, actual.text);
    EXPECT_EQ(expected.slots[0], actual.slots[0]);
    EXPECT_EQ(expected.slots[1], actual.slots[1]);
}

// Label for SCOPED_TRACE, so a failed expectation names its row, e.g. "select program 7 (opcode
// ..., index 0, value 7, opt 0)".
std::string describe(const Row& row)
{
    std::ostringstream s;
    s << row.request << " (opcode " << row.opcode << ", index " << row.index << ", value "
      << row.value << ", opt " << row.opt << ")";
    return s.str();
}

// Appends the whole request table. It starts with a list of single rows, then adds rows generated
// for every program, each canDo question, each opcode with nothing to do, and each text request
// without a buffer.
void addRequests(std::vector<Row>& rows)
{
    // Used as a key modifier. The key rows expect NaN, 1e20 and -1e20 each to reach the editor as
    // modifier 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The wheel rows show that the editor is reached only when index and value hold these two
    // codes in their places. Swapped or alone, the codes give an answer of 0 and no editor call.
    const VstInt32 wheelIndex = 0x73744341;  // 'stCA'
    const VstIntPtr wheelValue = 0x57686565; // 'Whee'
    // Short names so that the rows choosing another editor fit the table.
    const auto none = Editor::None;
    const auto no = Editor::SaysNo;

    // Notable rows: index 5 with value 0 selects program 0, so the program number comes from
    // value. Program numbers 16 and -1 change nothing. Chunk requests answer 0 and leave the slot
    // unset. Every parameter index, even 11 and -1, answers 1 to automation.
    rows.insert(
        rows.end(),
        {
            {"open", effOpen, 0, 0, Ptr::Text, 0.0f, 0},

            {"select the first program", effSetProgram, 0, 0, Ptr::Null, 0.0f, 0, selectProgram<0>},
            {"select program 7", effSetProgram, 0, 7, Ptr::Null, 0.0f, 0, selectProgram<7>},
            {"select the last program", effSetProgram, 0, 15, Ptr::Null, 0.0f, 0,
             selectProgram<15>},
            {"select one past the last", effSetProgram, 0, 16, Ptr::Null, 0.0f, 0},
            {"select program -1", effSetProgram, 0, -1, Ptr::Null, 0.0f, 0},
            {"select a program through index", effSetProgram, 5, 0, Ptr::Null, 0.0f, 0,
             selectProgram<0>},
            {"current program", effGetProgram, 0, 0, Ptr::Null, 0.0f, kSetupProgram},

            {"rename the program", effSetProgramName, 0, 0, Ptr::Text, 0.0f, 0,
             [](State& s) { s.programNames[kSetupProgram] = "Renamed"; }, "Renamed"},
            {"rename with a name longer than the field", effSetProgramName, 0, 0, Ptr::Text, 0.0f,
             0, [](State& s) { s.programNames[kSetupProgram] = "abcdefghijklmnopqrstuvw"; },
             "abcdefghijklmnopqrstuvwxyz0123456789"},
            {"program name", effGetProgramName, 0, 0, Ptr::Text, 0.0f, 0,
             [](State& s) { s.text = "Default"; }},

            {"parameter label", effGetParamLabel, 3, 0, Ptr::Text, 0.0f, 0,
             [](State& s) { s.text = ""; }},
            {"display of the route", effGetParamDisplay, kRoute, 0, Ptr::Text, 0.0f, 0,
             [](State& s) { s.text = "Int->Sh"; }},
            {"display of a switch", effGetParamDisplay, kShEnable, 0, Ptr::Text, 0.0f, 0,
             [](State& s) { s.text = "Off"; }},
            {"display past the last parameter", effGetParamDisplay, kNumParams, 0, Ptr::Text, 0.0f,
             0, [](State& s) { s.text = ""; }},
            {"display of parameter -1", effGetParamDisplay, -1, 0, Ptr::Text, 0.0f, 0,
             [](State& s) { s.text = ""; }},
            {"parameter name", effGetParamName, kShThr, 0, Ptr::Text, 0.0f, 0,
             [](State& s) { s.text = "Sh.Thr"; }},
            {"name of the last parameter", effGetParamName, kOutGain, 0, Ptr::Text, 0.0f, 0,
             [](State& s) { s.text = "Out.Gain"; }},
            {"name past the last parameter", effGetParamName, kNumParams, 0, Ptr::Text, 0.0f, 0,
             [](State& s) { s.text = ""; }},

            {"sample rate", effSetSampleRate, 0, 0, Ptr::Null, 48000.0f, 0,
             [](State& s) { s.sampleRate = 48000.0f; }},
            {"block size", effSetBlockSize, 0, 512, Ptr::Null, 0.0f, 0,
             [](State& s) { s.blockSize = 512; }},
            {"suspend", effMainsChanged, 0, 0, Ptr::Null, 0.0f, 0},
            {"resume", effMainsChanged, 0, 1, Ptr::Null, 0.0f, 0},

            {"editor rectangle", effEditGetRect, 0, 0, Ptr::RectSlot, 0.0f, 1,
             [](State& s)
             {
                 // The only editor call is getRect, and the slot now holds the address getRect
                 // handed out.
                 s.editorCalls = {"getRect"};
                 s.slots[0] = &gEditorRect;
             }},
            {"editor rectangle refused", effEditGetRect, 0, 0, Ptr::RectSlot, 0.0f, 0,
             [](State& s) { s.editorCalls = {"getRect"}; }, nullptr, no},
            {"editor rectangle without editor", effEditGetRect, 0, 0, Ptr::RectSlot, 0.0f, 0,
             nullptr, nullptr, none},
            {"editor rectangle without a slot", effEditGetRect, 0, 0, Ptr::Null, 0.0f, 0},
            {"open the editor", effEditOpen, 0, 0, Ptr::Window, 0.0f, 1,
             [](State& s) { s.editorCalls = {"open host window"}; }},
            {"open the editor refused", effEditOpen, 0, 0, Ptr::Window, 0.0f, 0,
             [](State& s) { s.editorCalls = {"open host window"}; }, nullptr, no},
            {"open without editor", effEditOpen, 0, 0, Ptr::Window, 0.0f, 0, nullptr, nullptr,
             none},
            {"close the editor", effEditClose, 0, 0, Ptr::Null, 0.0f, 0,
             [](State& s) { s.editorCalls = {"close"}; }},
            {"close without editor", effEditClose, 0, 0, Ptr::Null, 0.0f, 0, nullptr, nullptr,
             none},
            {"editor idle", effEditIdle, 0, 0, Ptr::Null, 0.0f, 0,
             [](State& s) { s.editorCalls = {"idle"}; }},
            {"editor idle without editor", effEditIdle, 0, 0, Ptr::Null, 0.0f, 0, nullptr, nullptr,
             none},

            {"identify", effIdentify, 0, 0, Ptr::Null, 0.0f, 0x4E764566},
            {"bank chunk", effGetChunk, 0, 0, Ptr::DataSlot, 0.0f, 0},
            {"program chunk", effGetChunk, 1, 0, Ptr::DataSlot, 0.0f, 0},
            {"chunk without a slot", effGetChunk, 0, 0, Ptr::Null, 0.0f, 0},
            {"set a bank chunk", effSetChunk, 0, 16, Ptr::Text, 0.0f, 0, nullptr, "chunk"},
            {"set a program chunk", effSetChunk, 1, 16, Ptr::Text, 0.0f, 0, nullptr, "chunk"},

            {"first parameter automatable", effCanBeAutomated, 0, 0, Ptr::Null, 0.0f, 1},
            {"last parameter automatable", effCanBeAutomated, 10, 0, Ptr::Null, 0.0f, 1},
            {"parameter past the last automatable", effCanBeAutomated, 11, 0, Ptr::Null, 0.0f, 1},
            {"parameter -1 automatable", effCanBeAutomated, -1, 0, Ptr::Null, 0.0f, 1},

            {"program name past the last", effGetProgramNameIndexed, 16, 0, Ptr::Text, 0.0f, 0},
            {"program name of -1", effGetProgramNameIndexed, -1, 0, Ptr::Text, 0.0f, 0},

            {"category", effGetPlugCategory, 0, 0, Ptr::Null, 0.0f, 1},
            {"effect name", effGetEffectName, 0, 0, Ptr::Text, 0.0f, 1,
             [](State& s) { s.text = kEffectName; }},
            {"vendor", effGetVendorString, 0, 0, Ptr::Text, 0.0f, 1,
             [](State& s) { s.text = "Vextrum"; }},
            {"product", effGetProductString, 0, 0, Ptr::Text, 0.0f, 1,
             [](State& s) { s.text = kEffectName; }},
            {"vendor version", effGetVendorVersion, 0, 0, Ptr::Null, 0.0f, 1100},

            {"wheel", effVendorSpecific, wheelIndex, wheelValue, Ptr::Null, 1.0f, 1,
             [](State& s) { s.editorCalls = {"wheel 1"}; }},
            {"wheel backwards", effVendorSpecific, wheelIndex, wheelValue, Ptr::Null, -2.5f, 1,
             [](State& s) { s.editorCalls = {"wheel -2.5"}; }},
            {"wheel refused", effVendorSpecific, wheelIndex, wheelValue, Ptr::Null, 1.0f, 0,
             [](State& s) { s.editorCalls = {"wheel 1"}; }, nullptr, no},
            {"wheel with swapped codes", effVendorSpecific, 0x57686565, 0x73744341, Ptr::Null, 1.0f,
             0},
            {"wheel code in index only", effVendorSpecific, wheelIndex, 0, Ptr::Null, 1.0f, 0},
            {"wheel code in value only", effVendorSpecific, 0, wheelValue, Ptr::Null, 1.0f, 0},
            {"other vendor request", effVendorSpecific, 1, 2, Ptr::Text, 1.0f, 0},
            {"wheel without editor", effVendorSpecific, wheelIndex, wheelValue, Ptr::Null, 1.0f, 0,
             nullptr, nullptr, none},

            {"tail size", effGetTailSize, 0, 0, Ptr::Null, 0.0f, 0},
            {"interface version", effGetVstVersion, 0, 0, Ptr::Null, 0.0f, 2400},

            {"key down", effEditKeyDown, 65, 0, Ptr::Null, 2.7f, 1,
             [](State& s) { s.editorCalls = {"keyDown 65/0/2"}; }},
            {"key down refused", effEditKeyDown, 65, 0, Ptr::Null, 2.7f, 0,
             [](State& s) { s.editorCalls = {"keyDown 65/0/2"}; }, nullptr, no},
            {"key down with a virtual key", effEditKeyDown, 0, kVirtualKeyLeft, Ptr::Null,
             kModifierShift, 1, [](State& s) { s.editorCalls = {"keyDown 0/11/1"}; }},
            {"key down with a NaN modifier", effEditKeyDown, 65, 0, Ptr::Null, nan, 1,
             [](State& s) { s.editorCalls = {"keyDown 65/0/0"}; }},
            {"key down with a huge modifier", effEditKeyDown, 65, 0, Ptr::Null, 1e20f, 1,
             [](State& s) { s.editorCalls = {"keyDown 65/0/0"}; }},
            {"key down with a huge negative modifier", effEditKeyDown, 65, 0, Ptr::Null, -1e20f, 1,
             [](State& s) { s.editorCalls = {"keyDown 65/0/0"}; }},
            {"key down without editor", effEditKeyDown, 65, 0, Ptr::Null, 2.7f, 0, nullptr, nullptr,
             none},
            {"key up", effEditKeyUp, 65, 0, Ptr::Null, 2.7f, 1,
             [](State& s) { s.editorCalls = {"keyUp 65/0/2"}; }},
            {"key up refused", effEditKeyUp, 65, 0, Ptr::Null, 2.7f, 0,
             [](State& s) { s.editorCalls = {"keyUp 65/0/2"}; }, nullptr, no},
            {"key up with a NaN modifier", effEditKeyUp, 65, 0, Ptr::Null, nan, 1,
             [](State& s) { s.editorCalls = {"keyUp 65/0/0"}; }},
            {"key up with a huge modifier", effEditKeyUp, 65, 0, Ptr::Null, 1e20f, 1,
             [](State& s) { s.editorCalls = {"keyUp 65/0/0"}; }},
            {"key up without editor", effEditKeyUp, 65, 0, Ptr::Null, 2.7f, 0, nullptr, nullptr,
             none},
            {"knob mode", effSetEditKnobMode, 0, 2, Ptr::Null, 0.0f, 1,
             [](State& s) { s.editorCalls = {"knobMode 2"}; }},
            {"knob mode refused", effSetEditKnobMode, 0, 2, Ptr::Null, 0.0f, 0,
             [](State& s) { s.editorCalls = {"knobMode 2"}; }, nullptr, no},
            {"knob mode without editor", effSetEditKnobMode, 0, 2, Ptr::Null, 0.0f, 0, nullptr,
             nullptr, none},

            {"current MIDI program", effGetCurrentMidiProgram, 0, 0, Ptr::Null, 0.0f, -1},
            {"speaker arrangement", effGetSpeakerArrangement, 0, 0, Ptr::SpeakerSlots, 0.0f, 0,
             [](State& s) { s.slots[0] = s.slots[1] = nullptr; }},
            {"speaker arrangement without slots", effGetSpeakerArrangement, 0, 0, Ptr::Null, 0.0f,
             0},
            {"total samples to process", effSetTotalSampleToProcess, 0, 4096, Ptr::Null, 0.0f,
             4096},

            {"opcode -1", -1, 0, 0, Ptr::Text, 0.0f, 0},
            {"opcode 80", 80, 0, 0, Ptr::Text, 0.0f, 0},
            {"opcode 1000", 1000, 0, 0, Ptr::Text, 0.0f, 0},
        });

    // Every program is expected to be named "Default" and to answer 1. Indices 16 and -1 in the
    // table above answer 0 and leave the buffer untouched.
    for (VstInt32 p = 0; p < kNumPrograms; ++p)
        rows.push_back({"program name by index", effGetProgramNameIndexed, p, 0, Ptr::Text, 0.0f, 1,
                        [](State& s) { s.text = "Default"; }});

    // Each question, the empty one included, sits in the text buffer and is answered 0, with the
    // buffer left as it was.
    for (const char* question : {"bypass", "receiveVstEvents", "receiveVstMidiEvent",
                                 "receiveVstTimeInfo", "sendVstEvents", "sendVstMidiEvent",
                                 "offline", "midiProgramNames", "plugAsChannelInsert", ""})
        rows.push_back({"can do", effCanDo, 0, 0, Ptr::Text, 0.0f, 0, nullptr, question});

    // Requests this effect has nothing to do for. The buffer shows any write; the index, value
    // and opt are ones a careless handler would act on.
    for (VstInt32 opcode :
         {9,  16, 17, 18, 20, 21, 25, 27, 28, 30, 31, 32, 33, 34, 36, 37, 38, 39, 40, 41, 42, 43,
          44, 46, 53, 54, 55, 56, 57, 62, 64, 65, 66, 67, 68, 70, 71, 72, 74, 75, 76, 77, 78, 79})
        rows.push_back({"request with no effect", opcode, 1, 1, Ptr::Text, 1.0f, 0, nullptr,
                        opcode == effString2Parameter ? "0.25" : nullptr});

    // A host that passes no buffer to a text request gets no text and no crash.
    for (VstInt32 opcode :
         {effSetProgramName, effGetProgramName, effGetParamLabel, effGetParamDisplay,
          effGetParamName, effString2Parameter, effGetProgramNameIndexed, effGetEffectName,
          effGetVendorString, effGetProductString, effCanDo, effShellGetNextPlugin})
        rows.push_back({"text request without a buffer", opcode, 0, 0, Ptr::Null, 0.0f, 0});
}

// Builds a fresh table on each call.
std::vector<Row> requestTable()
{
    std::vector<Row> rows;
    addRequests(rows);
    return rows;
}

// Each row gets its own Bench and a twin core that is prepared the same way but never sent the
// request. The twin's sound is the reference for an effect that was never asked.
TEST(Dispatcher, EveryRequestGivesItsAnswerAndChangesOnlyWhatItShould)
{
    for (const Row& row : requestTable())
    {
        SCOPED_TRACE(describe(row));
        Bench bench(row);
        // The twin has no host callback and keeps its own editor; only its sound is compared.
        PluginCore twin(nullptr);
        prepare(twin);

        // Taken after the Bench is built, so the row's text already counts as part of the state
        // before.
        const State before = bench.state();
        State expected = before;
        // The expected state is the before state with the row's change applied; rows without a
        // change expect no difference at all.
        if (row.change) row.change(expected);

        const VstIntPtr result = bench.dispatch(row);

        EXPECT_EQ(row.result, result);
        expectSameState(expected, bench.state());
        // The host's record of calls must stay empty: no request may turn into a question to the
        // host.
        EXPECT_TRUE(bench.host.calls().empty()) << "a request asked the host something";
        // Whatever leaves the values and the rate alone leaves the sound alone too: the state of
        // the signal path (the integrator's envelope) goes on as in an effect never asked.
        if (expected.params == before.params && expected.sampleRate == before.sampleRate)
        {
            // Rows that change values or the rate skip this comparison, since their sound may
            // rightly differ.
            EXPECT_EQ(probe(twin), probe(bench.core)) << "the sound after the request changed";
        }
    }
}

// Checks that the first test's sound comparison can fail: a core with the same program and values
// but no earlier signal must sound different in the probe.
TEST(Dispatcher, ProbeAfterPreparationHearsTheEnvelopeState)
{
    // The sound comparison above only finds a reset of the signal path if the probe hears one:
    // the same values without the signal before give other samples.
    PluginCore prepared(nullptr), fresh(nullptr);
    prepare(prepared);
    // The same setup as prepare, without the 512 frames of signal.
    fresh.setProgram(kSetupProgram);
    for (VstInt32 i = 0; i < kNumParams; ++i)
        fresh.setParameter(i, kSetupValues[i]);
    // If these were equal, a request that reset the envelope would pass the first test unseen.
    EXPECT_NE(probe(fresh), probe(prepared));
}

} // namespace
