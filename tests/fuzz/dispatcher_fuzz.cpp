// The effect as a host sees it: a fresh instance from the factory for every input, driven only
// through its record (dispatcher, setParameter, getParameter, the process entries) by a sequence
// of calls that the input spells out, with buffers of the sizes a host gives. The editor opens
// in a memory window of the software back end when the input says so, and may also be clicked
// as a user would.
//
// What must hold besides no memory error or undefined behaviour:
//  - every parameter reads back inside 0..1, the switches exactly 0 or 1, and 0 outside the
//    parameter range;
//  - every text the effect writes is terminated inside the buffer the host gave;
//  - the audio entries allocate nothing and call nothing in the host, and turn finite input
//    into finite output;
//  - the editor's rectangle, when the effect gives one, is readable and not inverted.
//
// Input: one byte of settings, then calls of 16 bytes each:
//   0      entry: 0..3 dispatcher, 4 setParameter, 5 getParameter, 6 processReplacing,
//          7 processDoubleReplacing, 8 process, 9 a click into the open editor (modulo 10)
//   1      opcode (signed)
//   2      buffer: 0 none, else the buffer the opcode wants; for the process entries the shape
//          of the input signal (low 2 bits) and processing in place (bit 2)
//   3      length of a text that follows the call (typed names, texts asked about, chunks)
//   4..7   index (little-endian); the frame count of the process entries
//   8..11  value (little-endian, sign-extended)
//   12..15 opt (float bits); the sample level of the process entries
// The settings byte: bit 0 host windows are memory windows the editor opens in (else the editor
// declines to open), bit 1 the baseline signal path instead of the SSE4.1 one.
#include "editor/aeffguieditor.h"
#include "engine/parameters.h"
#include "engine/plugin_core.h"
#include "engine/variant.h"
#include "host/aeffeditor.h"
#include "host/entry.h"
#include "toolkit/core/backend_soft/soft_clock.h"
#include "toolkit/core/backend_soft/soft_windows.h"
#include "toolkit/core/frame.h"

#include <sanitizer/allocator_interface.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// Set while an audio entry runs: the allocator hooks and the host callback check it.
volatile bool gInAudioEntry = false;

[[noreturn]] void fail(const char* what, int detail = 0)
{
    std::fprintf(stderr, "dispatcher fuzz: %s (%d)\n", what, detail);
    std::abort();
}

void onAllocation(const volatile void*, size_t)
{
    if (gInAudioEntry) fail("the audio path allocated memory");
}

void onFree(const volatile void*)
{
    if (gInAudioEntry) fail("the audio path freed memory");
}

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    if (gInAudioEntry) fail("the audio path called the host", opcode);
    switch (opcode)
    {
    case audioMasterVersion:
        return 2400;
    case audioMasterGetSampleRate:
        return 48000;
    case audioMasterGetBlockSize:
        return 512;
    default:
        return 0;
    }
}

// Sizes of the text buffers a host hands over, by opcode; 0 for opcodes that take no text back.
size_t textSizeOf(VstInt32 opcode)
{
    switch (opcode)
    {
    case effGetProgramName:
    case effGetProgramNameIndexed:
        return 24; // a program name
    case effGetParamLabel:
    case effGetParamDisplay:
        return 8; // a label or display text
    case effGetParamName:
        return 64; // hosts give names room beyond the label size
    case effGetEffectName:
        return 32;
    case effGetVendorString:
    case effGetProductString:
    case effShellGetNextPlugin:
        return 64;
    default:
        return 0;
    }
}

bool takesTypedText(VstInt32 opcode)
{
    return opcode == effSetProgramName || opcode == effString2Parameter || opcode == effCanDo;
}

// Opcodes whose ptr points at a structure the host fills or the effect may fill.
bool takesStructure(VstInt32 opcode)
{
    switch (opcode)
    {
    case effProcessEvents:
    case effGetInputProperties:
    case effGetOutputProperties:
    case effOfflineNotify:
    case effOfflinePrepare:
    case effOfflineRun:
    case effProcessVarIo:
    case effSetSpeakerArrangement:
    case effVendorSpecific:
    case effGetParameterProperties:
    case effGetMidiProgramName:
    case effGetCurrentMidiProgram:
    case effGetMidiProgramCategory:
    case effGetMidiKeyName:
    case effBeginLoadBank:
    case effBeginLoadProgram:
        return true;
    default:
        return false;
    }
}

// The host's scale message with the opt an input gives: whole and half steps from 1 to 2 (below
// and above clamped into them), anything not a number as it is. Each new scale decodes and
// reduces the editor's artwork (megabytes, slow under the sanitizers), and the process keeps
// the images of two scales besides 1x: inputs stay fast while the message, the resize and the
// drawing at a scale are exercised. The arithmetic of every other scale has unit tests.
float fuzzedScale(float opt)
{
    if (std::isnan(opt)) return opt;
    if (!(opt > 1.25f)) return 1.0f;
    return opt < 1.75f ? 1.5f : 2.0f;
}

uint32_t read32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

struct Call
{
    uint8_t entry;
    VstInt32 opcode;
    uint8_t buffer;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    std::vector<char> text; // exactly the bytes that followed the call, without a terminator
};

class Session
{
public:
    Session(bool memoryHostWindows, bool baselinePath)
    {
        softAcceptHostWindows(memoryHostWindows);
        softInput() = CSoftInput();
        softClock().held = true;
        softClock().now = 1000;

        AudioEffect* instance = createEffectInstance(hostCallback);
        if (!instance) fail("no instance");
        if (baselinePath)
            static_cast<PluginCore*>(instance)->selectKernel(PluginCore::Kernel::Baseline);
        effect = instance->getAeffect();
        if (effect->magic != kEffectMagic) fail("record without its magic");
        // The knob mode is shared by every editor of the process: each input starts from the
        // host's default.
        dispatch(effSetEditKnobMode, 0, 0, nullptr, 0.0f);
        dispatch(effOpen, 0, 0, nullptr, 0.0f);
    }

    ~Session()
    {
        if (effect) dispatch(effClose, 0, 0, nullptr, 0.0f);
        if (hostWindow) destroySoftWindow(hostWindow);
        softAcceptHostWindows(false);
        softClock().held = false;
    }

    bool closed() const { return effect == nullptr; }

    void run(const Call& call)
    {
        softClock().now += 7;
        switch (call.entry)
        {
        case 4:
            effect->setParameter(effect, call.index, call.opt);
            break;
        case 5:
            checkParameter(call.index, effect->getParameter(effect, call.index));
            break;
        case 6:
        case 7:
        case 8:
            process(call);
            break;
        case 9:
            click(call);
            break;
        default:
            dispatchCall(call);
            break;
        }
        if (effect) checkAllParameters();
    }

private:
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }

    void dispatchCall(const Call& call)
    {
        const VstInt32 opcode = call.opcode;
        const bool none = call.buffer == 0;
        VstIntPtr value = call.value;
        void* ptr = nullptr;

        std::vector<char> text;
        std::vector<uint8_t> structure;
        void* slots[2] = {reinterpret_cast<void*>(&slots), reinterpret_cast<void*>(&slots)};
        const size_t textSize = textSizeOf(opcode);
        if (textSize && !none)
        {
            // Filled with a mark, so that an answer left unterminated shows.
            text.assign(textSize, '\x7f');
            ptr = text.data();
        }
        else if (takesTypedText(opcode) && !none)
        {
            text = call.text;
            text.push_back(0);
            ptr = text.data();
        }
        else if (opcode == effSetChunk)
        {
            // The size in value is that of the data handed over.
            text = call.text;
            value = static_cast<VstIntPtr>(text.size());
            ptr = none ? nullptr : text.data();
            if (none) value = 0;
        }
        else if (takesStructure(opcode) && !none)
        {
            structure.assign(4096, 0);
            ptr = structure.data();
            if (opcode == effSetSpeakerArrangement) value = (call.value & 1) ? VstIntPtr(ptr) : 0;
        }
        else if (opcode == effGetSpeakerArrangement)
        {
            // Both value and ptr point at a slot for a pointer, or are null.
            value = (call.value & 1) ? reinterpret_cast<VstIntPtr>(&slots[0]) : 0;
            ptr = none ? nullptr : &slots[1];
        }
        else if ((opcode == effEditGetRect || opcode == effGetChunk) && !none)
            ptr = &slots[0];
        else if (opcode == effEditOpen && !none)
        {
            // The host's window is the host's cost, not the effect's: it is made only for inputs
            // that open the editor, and small, since the editor draws into a window of its own and
            // never into this one.
            if (!hostWindow)
                hostWindow = createSoftWindow(nullptr, CRect(0, 0, 1, 1), "Host", true);
            ptr = hostWindow;
        }

        float opt = call.opt;
        if (opcode == effVendorSpecific && call.index == kScaleVendorIndex &&
            call.value == kScaleVendorValue)
            opt = fuzzedScale(opt);
        const VstIntPtr result = dispatch(opcode, call.index, value, ptr, opt);

        if (opcode == effClose)
        {
            // The record went with the instance.
            effect = nullptr;
            return;
        }
        // Requests that answer with a flag leave the text alone when they answer 0.
        const bool answersWithFlag = opcode == effGetProgramNameIndexed ||
                                     opcode == effGetEffectName || opcode == effGetVendorString ||
                                     opcode == effGetProductString ||
                                     opcode == effShellGetNextPlugin;
        if (textSize && !none && (result || !answersWithFlag) &&
            !std::memchr(text.data(), 0, text.size()))
            fail("text answer without its terminator", opcode);
        if (opcode == effEditGetRect && result && ptr)
        {
            const ERect* rect = static_cast<const ERect*>(slots[0]);
            if (!rect) fail("editor rectangle reported but not given");
            if (rect->bottom < rect->top || rect->right < rect->left) fail("inverted rectangle");
        }
        if (opcode == effGetChunk && result > 0 && ptr)
        {
            // The chunk must be readable to its announced end.
            const auto* bytes = static_cast<const volatile uint8_t*>(slots[0]);
            uint8_t sum = 0;
            for (VstIntPtr i = 0; i < result; ++i)
                sum = static_cast<uint8_t>(sum + bytes[i]);
            (void)sum;
        }
        if (opcode == effGetSpeakerArrangement && ptr && slots[1] != nullptr &&
            slots[1] != reinterpret_cast<void*>(&slots))
            fail("speaker arrangement that points somewhere");
    }

    void checkParameter(VstInt32 index, float value)
    {
        if (index < 0 || index >= kNumParams)
        {
            if (value != 0.0f) fail("parameter outside the range reads other than 0", index);
            return;
        }
        if (!(value >= 0.0f && value <= 1.0f)) fail("parameter outside 0..1", index);
        if (isSwitch(index) && value != 0.0f && value != 1.0f)
            fail("switch neither 0 nor 1", index);
    }

    void checkAllParameters()
    {
        if (effect->numParams != kNumParams) fail("parameter count changed", effect->numParams);
        for (VstInt32 i = -1; i <= kNumParams; ++i)
            checkParameter(i, effect->getParameter(effect, i));
    }

    template <class Sample> static void fill(std::vector<Sample>& channel, int shape, float level)
    {
        for (size_t k = 0; k < channel.size(); ++k)
        {
            switch (shape)
            {
            case 0:
                channel[k] = level;
                break;
            case 1:
                channel[k] = (k & 1) ? -level : level;
                break;
            case 2:
                channel[k] = static_cast<Sample>(level * (double(k) / double(channel.size())));
                break;
            default:
                channel[k] = k == 0 ? level : Sample(0);
                break;
            }
        }
    }

    template <class Sample>
    void processWith(void (*entry)(AEffect*, Sample**, Sample**, VstInt32), const Call& call)
    {
        // Frame counts up to 4096; a negative count asks for nothing, with one-frame buffers.
        const VstInt32 frames = static_cast<int16_t>(call.index & 0xffff) % 4097;
        const size_t length = frames > 0 ? size_t(frames) : 1;
        const int channels = kNumChannels;
        std::vector<std::vector<Sample>> in(channels, std::vector<Sample>(length));
        std::vector<std::vector<Sample>> out(channels, std::vector<Sample>(length, Sample(0)));
        const int shape = call.buffer & 3;
        for (int c = 0; c < channels; ++c)
            fill(in[c], shape, c == 0 ? call.opt : -call.opt);
        Sample* inputs[kNumChannels];
        Sample* outputs[kNumChannels];
        const bool inPlace = (call.buffer & 4) != 0;
        for (int c = 0; c < channels; ++c)
        {
            inputs[c] = in[c].data();
            outputs[c] = inPlace ? in[c].data() : out[c].data();
        }

        gInAudioEntry = true;
        entry(effect, inputs, outputs, frames);
        gInAudioEntry = false;

        // Audio samples far below the largest float: gains and stages cannot take them to
        // infinity, so what comes out must be finite. Unless an earlier block fed an infinite or
        // huge sample: the integrator's envelope keeps what it followed, and an infinite
        // envelope meets the next loud finite sample as infinity minus infinity.
        const bool finiteInput = std::isfinite(call.opt) && std::fabs(call.opt) <= 1e30f;
        if (!finiteInput && frames > 0) envelopeMayBeInfinite = true;
        if (!finiteInput || envelopeMayBeInfinite || frames <= 0 || call.entry == 8) return;
        for (int c = 0; c < channels; ++c)
            for (VstInt32 k = 0; k < frames; ++k)
                if (!std::isfinite(outputs[c][k])) fail("finite input gave a non-finite output", k);
    }

    void process(const Call& call)
    {
        if (call.entry == 6)
            processWith<float>(effect->processReplacing, call);
        else if (call.entry == 7)
            processWith<double>(effect->processDoubleReplacing, call);
        else
            processWith<float>(effect->process, call);
    }

    // A press into the open editor's window at a point of the input, with its buttons and
    // modifiers; the buttons are up again when the press is looked at, so no drag lasts.
    void click(const Call& call)
    {
        AEffEditor* editor = static_cast<AudioEffect*>(effect->object)->getEditor();
        if (!editor || !editor->isOpen()) return;
        CFrame* frame = static_cast<AEffGUIEditor*>(editor)->getFrame();
        if (!frame) return;
        auto* window = static_cast<CSoftWindow*>(frame->getSystemWindow());
        const CPoint where(static_cast<int16_t>(call.index & 0xffff) % 800,
                           static_cast<int16_t>(call.index >> 16) % 200);
        softInput() = CSoftInput();
        softInput().shift = (call.value & kShiftKey) != 0;
        softInput().control = (call.value & kControlKey) != 0;
        softInput().alt = (call.value & kAltKey) != 0;
        if (call.buffer & 1)
            softWindowWheel(window, where, static_cast<int16_t>(call.value >> 8));
        else
            softWindowButtonDown(window, where, static_cast<int32_t>(call.value & 0x3f));
        softInput() = CSoftInput();
    }

    CSoftWindow* hostWindow = nullptr;
    bool envelopeMayBeInfinite = false;
    AEffect* effect = nullptr;
};

constexpr size_t kCallSize = 16;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    __sanitizer_install_malloc_and_free_hooks(onAllocation, onFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    Session session((data[0] & 1) != 0, (data[0] & 2) != 0);
    size_t at = 1;
    // Enough calls for any sequence worth finding; longer inputs only cost time.
    for (int count = 0; count < 256 && at + kCallSize <= size && !session.closed(); ++count)
    {
        const uint8_t* bytes = data + at;
        Call call;
        call.entry = bytes[0] % 10;
        call.opcode = static_cast<int8_t>(bytes[1]);
        call.buffer = bytes[2];
        call.index = static_cast<VstInt32>(read32(bytes + 4));
        call.value = static_cast<VstIntPtr>(static_cast<VstInt32>(read32(bytes + 8)));
        const uint32_t optBits = read32(bytes + 12);
        std::memcpy(&call.opt, &optBits, sizeof call.opt);
        at += kCallSize;
        const size_t textLength = std::min<size_t>(bytes[3], size - at);
        call.text.assign(data + at, data + at + textLength);
        at += textLength;
        session.run(call);
    }
    return 0;
}
