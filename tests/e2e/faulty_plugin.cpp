// A small stereo effect for the tests of vsthost --validate: by itself it behaves as a host
// needs it to, and BRAMBLE_FAKE_FAULT (read whenever an instance is made) switches on one fault
// that a single check of the validator should find:
//   text-past-buffer   a parameter name of 300 characters
//   text-long          a parameter name of 14 characters (longer than its field, a warning)
//   text-unterminated  the effect's name without its terminator
//   null-crash         effGetVendorString writes through a null pointer
//   close-crash        effClose needs what effOpen made
//   hang               effGetTailSize never returns
//   non-finite         NaN out for inputs louder than 10
//   subnormal          subnormal output in silence
//   allocation         a buffer allocated in every process call
//   in-place           the channels are mixed one after the other, reading an input that an
//                      output in the same buffer has already overwritten
//   shared-state       the filter state is one for all instances (cleared on resume)
//   program-forgets    selecting a program brings back its factory values
//   slow-silence       silent blocks take many times as long
//   stays-loaded       the library pins itself in memory
//   param-range        getParameter gives back whatever was set, NaN included
//   param-output       the signal path takes values as they come, infinities included
//   block-split        a modulation that advances once per process call
//   rate-nan           NaN out at rates above 200 kHz
//   fp-state           process calls switch flush-to-zero on and leave it on
#include "host/aeffect.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <xmmintrin.h>

#if defined(_WIN32)
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#else
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Pins the library in memory (faulty_plugin_pin_posix.cpp, faulty_plugin_pin_win32.cpp).
void pinThisLibrary();

namespace
{

enum class Fault
{
    none,
    textPastBuffer,
    textLong,
    textUnterminated,
    nullCrash,
    closeCrash,
    hang,
    nonFinite,
    subnormal,
    allocation,
    inPlace,
    sharedState,
    programForgets,
    slowSilence,
    staysLoaded,
    paramRange,
    paramOutput,
    blockSplit,
    rateNan,
    fpState,
};

Fault faultFromEnvironment()
{
    struct Named
    {
        const char* name;
        Fault fault;
    };
    static const Named kFaults[] = {
        {"text-past-buffer", Fault::textPastBuffer},
        {"text-long", Fault::textLong},
        {"text-unterminated", Fault::textUnterminated},
        {"null-crash", Fault::nullCrash},
        {"close-crash", Fault::closeCrash},
        {"hang", Fault::hang},
        {"non-finite", Fault::nonFinite},
        {"subnormal", Fault::subnormal},
        {"allocation", Fault::allocation},
        {"in-place", Fault::inPlace},
        {"shared-state", Fault::sharedState},
        {"program-forgets", Fault::programForgets},
        {"slow-silence", Fault::slowSilence},
        {"stays-loaded", Fault::staysLoaded},
        {"param-range", Fault::paramRange},
        {"param-output", Fault::paramOutput},
        {"block-split", Fault::blockSplit},
        {"rate-nan", Fault::rateNan},
        {"fp-state", Fault::fpState},
    };
    const char* wanted = std::getenv("BRAMBLE_FAKE_FAULT");
    if (!wanted) return Fault::none;
    for (const Named& named : kFaults)
        if (std::strcmp(named.name, wanted) == 0) return named.fault;
    return Fault::none;
}

constexpr int kChannels = 2;
constexpr int kParams = 3;
constexpr int kPrograms = 4;
constexpr size_t kProgramNameSize = 24;
const char* const kParamNames[kParams] = {"Gain", "Smooth", "Mix"};
const char* const kParamLabels[kParams] = {"x", "", "%"};
const float kDefaults[kParams] = {0.5f, 0.5f, 0.5f};

// The filter state of every instance under the shared-state fault.
double gSharedState[kChannels] = {0.0, 0.0};

struct Program
{
    float values[kParams];
    char name[kProgramNameSize];
};

struct Fake
{
    AEffect record;
    Fault fault = Fault::none;
    // The values as the effect keeps them (in 0..1, NaN ignored); what getParameter reports
    // and what the signal path uses are the same but under the param-range and param-output
    // faults.
    float safe[kParams];
    float reported[kParams];
    float used[kParams];
    Program programs[kPrograms];
    int current = 0;
    double rate = 44100.0;
    double state[kChannels] = {0.0, 0.0};
    double phase = 0.0;
    int* madeByOpen = nullptr;
};

Fake* fakeOf(AEffect* effect)
{
    return static_cast<Fake*>(effect->object);
}

float clamped(float value, float previous)
{
    if (std::isnan(value)) return previous;
    return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

void storeParameter(Fake* fake, VstInt32 index, float value)
{
    if (index < 0 || index >= kParams) return;
    const float safe = clamped(value, fake->safe[index]);
    fake->safe[index] = safe;
    fake->reported[index] = fake->fault == Fault::paramRange ? value : safe;
    fake->used[index] = fake->fault == Fault::paramOutput ? value : safe;
    if (fake->fault != Fault::programForgets) fake->programs[fake->current].values[index] = safe;
}

void selectProgram(Fake* fake, VstIntPtr program)
{
    if (program < 0 || program >= kPrograms) return;
    fake->current = static_cast<int>(program);
    for (int i = 0; i < kParams; ++i)
    {
        const float value = fake->fault == Fault::programForgets
                                ? kDefaults[i]
                                : fake->programs[fake->current].values[i];
        fake->safe[i] = fake->reported[i] = fake->used[i] = value;
    }
}

void copyText(void* ptr, const char* text, size_t room)
{
    if (!ptr) return;
    std::snprintf(static_cast<char*>(ptr), room, "%s", text);
}

VstIntPtr VSTCALLBACK dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                               void* ptr, float opt)
{
    Fake* fake = fakeOf(effect);
    switch (opcode)
    {
    case effOpen:
        if (!fake->madeByOpen) fake->madeByOpen = new int[4]();
        return 0;
    case effClose:
        if (fake->fault == Fault::closeCrash) *fake->madeByOpen = 1;
        delete[] fake->madeByOpen;
        delete fake;
        return 1;
    case effSetProgram:
        selectProgram(fake, value);
        return 0;
    case effGetProgram:
        return fake->current;
    case effSetProgramName:
        if (ptr)
            std::snprintf(fake->programs[fake->current].name, kProgramNameSize, "%s",
                          static_cast<const char*>(ptr));
        return 0;
    case effGetProgramName:
        copyText(ptr, fake->programs[fake->current].name, kProgramNameSize);
        return 0;
    case effGetProgramNameIndexed:
        if (!ptr || index < 0 || index >= kPrograms) return 0;
        copyText(ptr, fake->programs[index].name, kProgramNameSize);
        return 1;
    case effGetParamName:
        if (!ptr || index < 0 || index >= kParams) return 0;
        if (fake->fault == Fault::textPastBuffer && index == 1)
        {
            const std::string longName(300, 'x');
            std::memcpy(ptr, longName.c_str(), longName.size() + 1);
            return 0;
        }
        copyText(ptr,
                 fake->fault == Fault::textLong && index == 1 ? "Smoothing time"
                                                              : kParamNames[index],
                 64);
        return 0;
    case effGetParamLabel:
        if (index >= 0 && index < kParams) copyText(ptr, kParamLabels[index], 8);
        return 0;
    case effGetParamDisplay:
        if (!ptr || index < 0 || index >= kParams) return 0;
        std::snprintf(static_cast<char*>(ptr), 8, "%.2f", static_cast<double>(fake->safe[index]));
        return 0;
    case effString2Parameter:
        if (!ptr || index < 0 || index >= kParams) return 0;
        storeParameter(fake, index, static_cast<float>(std::atof(static_cast<const char*>(ptr))));
        return 1;
    case effCanBeAutomated:
        return index >= 0 && index < kParams ? 1 : 0;
    case effSetSampleRate:
        fake->rate = opt;
        return 0;
    case effMainsChanged:
        if (value)
        {
            double* state = fake->fault == Fault::sharedState ? gSharedState : fake->state;
            for (int c = 0; c < kChannels; ++c)
                state[c] = 0.0;
            fake->phase = 0.0;
        }
        return 0;
    case effGetEffectName:
        if (!ptr) return 0;
        if (fake->fault == Fault::textUnterminated)
            std::memcpy(ptr, "Validator Fake", 14);
        else
            copyText(ptr, "Validator Fake", 32);
        return 1;
    case effGetVendorString:
        if (!ptr && fake->fault != Fault::nullCrash) return 0;
        std::strcpy(static_cast<char*>(ptr), "Bramble Tests");
        return 1;
    case effGetProductString:
        copyText(ptr, "Validator Fake", 64);
        return ptr ? 1 : 0;
    case effGetVendorVersion:
        return 1;
    case effGetPlugCategory:
        return kPlugCategEffect;
    case effGetVstVersion:
        return 2400;
    case effGetTailSize:
        while (fake->fault == Fault::hang)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return 0;
    case effSetProcessPrecision:
        return 1;
    default:
        return 0;
    }
}

// Work that the compiler cannot leave out, for the slow-silence fault.
void burn(VstInt32 frames)
{
    volatile double sink = 1.0;
    for (VstInt32 i = 0; i < frames * 8; ++i)
        sink = std::sqrt(sink + static_cast<double>(i));
}

template <class T> void processWith(AEffect* effect, T** inputs, T** outputs, VstInt32 frames)
{
    Fake* fake = fakeOf(effect);
    if (fake->fault == Fault::fpState) _mm_setcsr(_mm_getcsr() | 0x8000u);
    std::vector<T> scratch;
    if (fake->fault == Fault::allocation) scratch.assign(static_cast<size_t>(frames) + 1, T(0));
    bool silent = true;
    for (int c = 0; c < kChannels; ++c)
        for (VstInt32 i = 0; i < frames; ++i)
            silent = silent && inputs[c][i] == T(0);
    if (fake->fault == Fault::slowSilence && silent) burn(frames);

    double* state = fake->fault == Fault::sharedState ? gSharedState : fake->state;
    const double gain = 2.0 * fake->used[0];
    const double follow = 1.0 - 0.99 * fake->used[1];
    const double mix = fake->used[2];
    double modulation = 1.0;
    if (fake->fault == Fault::blockSplit)
    {
        modulation = 1.0 + 0.01 * std::sin(fake->phase);
        fake->phase += 0.1;
    }
    const bool rateBroken = fake->fault == Fault::rateNan && fake->rate > 200000.0;
    auto sample = [&](double x, int c) -> T
    {
        state[c] += follow * (x - state[c]);
        if (std::fabs(state[c]) < 1e-30) state[c] = 0.0;
        double y = modulation * gain * (mix * state[c] + (1.0 - mix) * x);
        if (rateBroken || (fake->fault == Fault::nonFinite && std::fabs(x) > 10.0)) y = NAN;
        if (fake->fault == Fault::subnormal && x == 0.0 && state[c] == 0.0)
            return sizeof(T) == sizeof(float) ? T(1e-40f) : T(1e-310);
        return static_cast<T>(y);
    };
    if (fake->fault == Fault::inPlace)
    {
        // One channel after the other, each with a little of the other input.
        for (int c = 0; c < kChannels; ++c)
            for (VstInt32 i = 0; i < frames; ++i)
                outputs[c][i] = sample(inputs[c][i] + 0.25 * inputs[1 - c][i], c);
    }
    else
    {
        for (VstInt32 i = 0; i < frames; ++i)
        {
            const double left = inputs[0][i];
            const double right = inputs[1][i];
            outputs[0][i] = sample(left, 0);
            outputs[1][i] = sample(right, 1);
        }
    }
    if (!scratch.empty()) scratch[0] = outputs[0][0];
}

void VSTCALLBACK processFloat(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    processWith(effect, inputs, outputs, frames);
}

void VSTCALLBACK processDouble(AEffect* effect, double** inputs, double** outputs, VstInt32 frames)
{
    processWith(effect, inputs, outputs, frames);
}

void VSTCALLBACK setParameter(AEffect* effect, VstInt32 index, float value)
{
    storeParameter(fakeOf(effect), index, value);
}

float VSTCALLBACK getParameter(AEffect* effect, VstInt32 index)
{
    return index >= 0 && index < kParams ? fakeOf(effect)->reported[index] : 0.0f;
}

} // namespace

FAKE_EXPORT AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster)
{
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    Fake* fake = new Fake();
    fake->fault = faultFromEnvironment();
    if (fake->fault == Fault::staysLoaded) pinThisLibrary();
    for (int p = 0; p < kPrograms; ++p)
    {
        std::memcpy(fake->programs[p].values, kDefaults, sizeof kDefaults);
        std::snprintf(fake->programs[p].name, kProgramNameSize, "Program %d", p + 1);
    }
    std::memcpy(fake->safe, kDefaults, sizeof kDefaults);
    std::memcpy(fake->reported, kDefaults, sizeof kDefaults);
    std::memcpy(fake->used, kDefaults, sizeof kDefaults);
    AEffect& record = fake->record;
    record.magic = kEffectMagic;
    record.dispatcher = dispatch;
    record.setParameter = setParameter;
    record.getParameter = getParameter;
    record.numPrograms = kPrograms;
    record.numParams = kParams;
    record.numInputs = kChannels;
    record.numOutputs = kChannels;
    record.flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
    record.object = fake;
    record.uniqueID = fourCharCode("VFak");
    record.version = 1;
    record.processReplacing = processFloat;
    record.processDoubleReplacing = processDouble;
    return &record;
}
