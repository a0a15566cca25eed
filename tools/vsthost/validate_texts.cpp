// The texts the effect writes into the host's buffers, and every request from 0 to 80 with sane
// arguments and with null pointers.
#include "validate_checks.h"
#include "vst_names.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

// A host's buffer for a text: far larger than the limits, as hosts give, followed by as much
// again that no effect may touch. Both are filled with a canary byte first, so that what the
// effect wrote, where its terminator is and how far it went show afterwards.
constexpr size_t kGenerousBuffer = 256;
constexpr size_t kGuard = 256;
constexpr unsigned char kCanary = 0xA5;
// The requests a text check makes at most; effects with thousands of parameters get a sample.
constexpr int kMostSubjects = 512;

enum class Scope
{
    parameters,        // each parameter
    parameterDisplays, // each parameter at ordinary and at extreme values
    selectedPrograms,  // each program, selected first
    indexedPrograms,   // each program by its index
    effect,            // once
};

struct TextKind
{
    const char* check;
    VstInt32 opcode;
    // The field's size, terminator included.
    size_t limit;
    Scope scope;
};

const TextKind kTextKinds[] = {
    {"text.param-name", effGetParamName, 8, Scope::parameters},
    {"text.param-label", effGetParamLabel, 8, Scope::parameters},
    {"text.param-display", effGetParamDisplay, 8, Scope::parameterDisplays},
    {"text.program-name", effGetProgramName, 24, Scope::selectedPrograms},
    {"text.program-name-indexed", effGetProgramNameIndexed, 24, Scope::indexedPrograms},
    {"text.effect-name", effGetEffectName, 32, Scope::effect},
    {"text.vendor", effGetVendorString, 64, Scope::effect},
    {"text.product", effGetProductString, 64, Scope::effect},
};

// The values at which display texts are read: ordinary ones and what a careless host or a
// broken automation curve may store.
const float kDisplayValues[] = {0.0f,
                                0.3f,
                                0.5f,
                                0.7f,
                                1.0f,
                                std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                1e30f,
                                -1e30f,
                                -1.0f,
                                2.0f};

struct TextAnswer
{
    enum class Kind
    {
        untouched,    // nothing written
        terminated,   // a text and its terminator within the generous buffer
        unterminated, // bytes written, no terminator among them
        overran,      // bytes written past the generous buffer
    };
    Kind kind = Kind::untouched;
    std::string text;
    // One past the last byte the effect changed.
    size_t reach = 0;
};

TextAnswer askWithCanaries(const Instance& instance, VstInt32 opcode, VstInt32 index,
                           VstIntPtr value)
{
    std::vector<unsigned char> buffer(kGenerousBuffer + kGuard, kCanary);
    instance.dispatch(opcode, index, value, buffer.data());
    TextAnswer answer;
    for (size_t i = buffer.size(); i > 0; --i)
    {
        if (buffer[i - 1] != kCanary)
        {
            answer.reach = i;
            break;
        }
    }
    if (answer.reach == 0) return answer;
    if (answer.reach > kGenerousBuffer)
    {
        answer.kind = TextAnswer::Kind::overran;
        return answer;
    }
    const auto end = std::find(buffer.begin(), buffer.begin() + kGenerousBuffer, 0);
    if (end == buffer.begin() + kGenerousBuffer)
    {
        answer.kind = TextAnswer::Kind::unterminated;
        answer.text.assign(buffer.begin(), buffer.begin() + answer.reach);
        return answer;
    }
    answer.kind = TextAnswer::Kind::terminated;
    answer.text.assign(buffer.begin(), end);
    return answer;
}

std::string valueText(float value)
{
    return numberText(static_cast<double>(value));
}

void judge(const TextAnswer& answer, const std::string& subject, size_t limit, Findings& findings,
           int& untouched)
{
    switch (answer.kind)
    {
    case TextAnswer::Kind::untouched:
        ++untouched;
        return;
    case TextAnswer::Kind::overran:
        findings.fail(subject + ": wrote " + std::to_string(answer.reach) + " bytes, past a " +
                      std::to_string(kGenerousBuffer) + "-byte buffer");
        return;
    case TextAnswer::Kind::unterminated:
        findings.fail(subject + ": no terminator after " + quotedText(answer.text));
        return;
    case TextAnswer::Kind::terminated:
        break;
    }
    if (answer.text.size() + 1 > limit)
        findings.warn(subject + ": " + quotedText(answer.text) + " has " +
                      std::to_string(answer.text.size()) + " characters, over the " +
                      std::to_string(limit - 1) + " of its field");
    else if (answer.reach > limit)
        findings.warn(subject + ": wrote " + std::to_string(answer.reach) + " bytes into a " +
                      std::to_string(limit) + "-byte field");
}

// An older request, no longer named by the interface, that sets the largest block (value) and
// the rate (opt) at once; zeros would not be sane arguments for it.
constexpr VstInt32 kSetBlockSizeAndRate = 43;

// Arguments of the requests whose pointers must lead somewhere sane: layouts as a host hands
// them over, with room to spare.
struct SpeakerLayout
{
    VstInt32 type;
    VstInt32 channels;
    unsigned char speakers[4096];
};

struct VariableIoLayout
{
    float** inputs;
    float** outputs;
    VstInt32 inputFrames;
    VstInt32 outputFrames;
    VstInt32* inputFramesDone;
    VstInt32* outputFramesDone;
};

} // namespace

int textKindCount()
{
    return static_cast<int>(std::size(kTextKinds));
}

const char* textCheckName(int kind)
{
    return kTextKinds[kind].check;
}

Verdict checkText(const CheckSettings& settings, int kindIndex)
{
    const TextKind& kind = kTextKinds[kindIndex];
    Instance instance(settings);
    Findings findings;
    int untouched = 0;
    int asked = 0;
    const int parameters = std::min(instance.parameters(), kMostSubjects);
    const int programs = std::min(instance.programs(), kMostSubjects);
    auto ask = [&](VstInt32 index, VstIntPtr value, const std::string& subject)
    {
        judge(askWithCanaries(instance, kind.opcode, index, value), subject, kind.limit, findings,
              untouched);
        ++asked;
    };
    std::string scope;
    switch (kind.scope)
    {
    case Scope::parameters:
        for (VstInt32 p = 0; p < parameters; ++p)
            ask(p, 0, "parameter " + std::to_string(p));
        scope = std::to_string(parameters) + " parameters";
        break;
    case Scope::parameterDisplays:
        for (VstInt32 p = 0; p < parameters; ++p)
        {
            const float original = instance.getParameter(p);
            for (float value : kDisplayValues)
            {
                instance.setParameter(p, value);
                ask(p, 0, "parameter " + std::to_string(p) + " at " + valueText(value));
            }
            instance.setParameter(p, original);
        }
        scope = std::to_string(parameters) + " parameters at " +
                std::to_string(std::size(kDisplayValues)) + " values each, extremes included";
        break;
    case Scope::selectedPrograms:
        for (VstInt32 p = 0; p < programs; ++p)
        {
            instance.dispatch(effSetProgram, 0, p);
            ask(0, 0, "program " + std::to_string(p));
        }
        scope = std::to_string(programs) + " programs";
        break;
    case Scope::indexedPrograms:
        for (VstInt32 p = 0; p < programs; ++p)
            ask(p, -1, "program " + std::to_string(p));
        scope = std::to_string(programs) + " programs";
        break;
    case Scope::effect:
        ask(0, 0, "the text");
        scope = "the text";
        break;
    }
    instance.close();
    std::string detail = scope + ": terminated within " + std::to_string(kind.limit) + " bytes";
    if (asked == 0) detail = "nothing to ask (" + scope + ")";
    if (untouched > 0)
        detail += "; " + std::to_string(untouched) + " of " + std::to_string(asked) +
                  " requests left the buffer as it was";
    return findings.verdict(detail);
}

const char* probeKindName(int kind)
{
    return kind == 0 ? "opcodes.sane" : "opcodes.null";
}

Verdict runOpcodeProbe(const CheckSettings& settings, int kind, VstInt32 opcode)
{
    const bool sane = kind == 0;
    // Opening an editor takes a window of the host's; a made-up one would only test the window
    // system. The null case is asked.
    if (sane && opcode == effEditOpen) return {Status::skip, "needs a window of the host's"};

    Instance instance(settings);
    // Room for any structure a request points to, zeroed: counts of zero, empty names.
    std::vector<uint64_t> area(1024, 0);
    void* room = area.data();
    char text[kGenerousBuffer] = {};
    SpeakerLayout inputLayout = {};
    SpeakerLayout outputLayout = {};
    void* slots[2] = {nullptr, nullptr};
    std::vector<float> samples(64, 0.0f);
    float* channels[2] = {samples.data(), samples.data() + 32};
    VstInt32 done[2] = {0, 0};
    VariableIoLayout variableIo = {channels, channels, 0, 0, &done[0], &done[1]};
    std::vector<unsigned char> chunk;

    VstInt32 index = 0;
    VstIntPtr value = 0;
    void* ptr = room;
    bool valueIsPointer = false;
    float opt = 0.0f;
    switch (opcode)
    {
    case effSetProgramName:
        std::strcpy(text, "Probe");
        ptr = text;
        break;
    case effSetSampleRate:
        opt = static_cast<float>(kCheckRate);
        break;
    case effSetBlockSize:
    case effSetTotalSampleToProcess:
        value = 512;
        break;
    case effMainsChanged:
        value = 1;
        break;
    case effEditGetRect:
    case effGetChunk:
        ptr = &slots[0];
        break;
    case effSetChunk:
    {
        // The effect's own chunk back, where it has one.
        void* data = nullptr;
        const VstIntPtr size = instance.dispatch(effGetChunk, 0, 0, &data);
        if (data && size > 0)
        {
            const unsigned char* bytes = static_cast<const unsigned char*>(data);
            chunk.assign(bytes, bytes + size);
            ptr = chunk.data();
            value = size;
        }
        break;
    }
    case effString2Parameter:
        std::strcpy(text, "0.5");
        ptr = text;
        break;
    case effGetProgramNameIndexed:
        value = -1;
        ptr = text;
        break;
    case effSetSpeakerArrangement:
    {
        const int speakerType[] = {-1, 0, 1};
        inputLayout.channels = instance.inputs();
        outputLayout.channels = instance.outputs();
        inputLayout.type = inputLayout.channels <= 2 ? speakerType[inputLayout.channels] : -2;
        outputLayout.type = outputLayout.channels <= 2 ? speakerType[outputLayout.channels] : -2;
        value = reinterpret_cast<VstIntPtr>(&inputLayout);
        valueIsPointer = true;
        ptr = &outputLayout;
        break;
    }
    case effGetSpeakerArrangement:
        value = reinterpret_cast<VstIntPtr>(&slots[0]);
        valueIsPointer = true;
        ptr = &slots[1];
        break;
    case effProcessVarIo:
        ptr = &variableIo;
        break;
    case effCanDo:
        std::strcpy(text, "receiveVstEvents");
        ptr = text;
        break;
    case effEditKeyDown:
    case effEditKeyUp:
        index = 'a';
        break;
    case effSetPanLaw:
        opt = 1.0f;
        break;
    case kSetBlockSizeAndRate:
        value = 512;
        opt = static_cast<float>(kCheckRate);
        break;
    default:
        break;
    }
    if (!sane)
    {
        ptr = nullptr;
        if (valueIsPointer) value = 0;
    }
    instance.dispatch(opcode, index, value, ptr, opt);

    // Leave the effect as a host would before closing it.
    if (opcode == effMainsChanged) instance.dispatch(effMainsChanged, 0, 0);
    if (opcode == effStartProcess) instance.dispatch(effStopProcess);
    if (opcode == effClose)
        instance.forgetClosed();
    else
        instance.close();
    return {Status::pass, ""};
}

Verdict summarizeProbes(int kind, const std::vector<Verdict>& probes)
{
    // The failing requests grouped by what happened to them, in the order it first happened.
    std::vector<std::pair<std::string, std::string>> failures;
    std::string leftOut;
    int answered = 0;
    for (size_t opcode = 0; opcode < probes.size(); ++opcode)
    {
        const Verdict& probe = probes[opcode];
        const std::string name = std::string(effectOpcodeName(static_cast<VstInt32>(opcode)));
        const std::string label =
            (name == "unknown" ? "opcode" : name) + " (" + std::to_string(opcode) + ")";
        if (probe.status == Status::fail)
        {
            auto group =
                std::find_if(failures.begin(), failures.end(),
                             [&](const auto& entry) { return entry.first == probe.detail; });
            if (group == failures.end())
                failures.push_back({probe.detail, label});
            else
                group->second += ", " + label;
        }
        else if (probe.status == Status::skip)
            leftOut += "; " + label + " left out: " + probe.detail;
        else
            ++answered;
    }
    // Left out altogether: the check did not run (the library did not load).
    if (answered == 0 && failures.empty() && !probes.empty()) return probes.front();
    Findings findings;
    for (const auto& [what, requests] : failures)
        findings.fail(requests + ": " + what);
    return findings.verdict(std::to_string(answered) + " requests from 0 to " +
                            std::to_string(probes.size() - 1) +
                            (kind == 0 ? " with sane arguments" : " with null pointers") +
                            " answered without a crash" + leftOut);
}
