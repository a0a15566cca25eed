// The built plug-in libraries as a host meets them: the entry's first words with the host, the
// record it hands out, and the audio of the stereo and the mono library, loaded side by side.
#include "engine/parameters.h"
#include "host_session.h"
#include "plugin_library.h"
#include "tests/support/recording_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace
{

// One library under test: the label names the gtest instance, the path is opened in SetUp, and
// channels and uniqueId are the values the record it hands out must carry.
struct LibraryCase
{
    const char* label;
    const char* path;
    // Compared with both numInputs and numOutputs, so each variant has as many outputs as inputs.
    VstInt32 channels;
    uint32_t uniqueId;
};

// Cases print as their labels in gtest's messages.
void PrintTo(const LibraryCase& value, std::ostream* out)
{
    *out << value.label;
}

// Every TEST_P of BuiltLibrary runs once per entry here, named by its label through the generator
// passed to INSTANTIATE_TEST_SUITE_P.
const LibraryCase kLibraries[] = {
    {"stereo", STEREO_PLUGIN_PATH, 2, 0xFF071102u},
    {"mono", MONO_PLUGIN_PATH, 1, 0xFF071101u},
};

// Sends effClose through the record's own dispatcher and returns its answer; CloseAnswersOne
// expects 1.
VstIntPtr closeEffect(AEffect* effect)
{
    return effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

// One built library, loaded by the test itself and talked to through the recording callback.
class BuiltLibrary : public ::testing::TestWithParam<LibraryCase>
{
protected:
    // ASSERT in SetUp stops the test before its body when the library does not open, and reports
    // the text open wrote into error.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(library.open(GetParam().path, error)) << error;
        // A host of version 2.4 unless the test answers otherwise.
        host.answer(audioMasterVersion, 2400);
    }

    // Closes every record that create handed out, in creation order. A test that closes one itself
    // must first drop it from openEffects, or it would get effClose twice.
    void TearDown() override
    {
        for (AEffect* effect : openEffects)
            closeEffect(effect);
    }

    // Null when the library exports no symbol of that name.
    PluginEntryProc entry(const char* name) const
    {
        return reinterpret_cast<PluginEntryProc>(library.findSymbol(name));
    }

    // An instance made through the named entry; closed at the end of the test.
    AEffect* create(const char* entryName = "VSTPluginMain")
    {
        PluginEntryProc proc = entry(entryName);
        // A missing entry yields null without any call. The entry receives the recording callback,
        // so each host call it makes is recorded by host.
        AEffect* effect = proc ? proc(RecordingHost::callback()) : nullptr;
        // Only non-null records are kept, so TearDown never dispatches through null.
        if (effect) openEffects.push_back(effect);
        return effect;
    }

    // Members are destroyed in reverse order (openEffects, then library, then host), and all of
    // that happens after TearDown has closed the records.
    RecordingHost host;
    PluginLibrary library;
    std::vector<AEffect*> openEffects;
};

// Every name in kEntryNames must exist, return null after a zero version answer, and ask the host
// exactly one thing, the version, with no effect yet.
TEST_P(BuiltLibrary, ZeroVersionAnswerGivesNullAndNoFurtherCallback)
{
    host.answer(audioMasterVersion, 0);
    for (const char* name : kEntryNames)
    {
        SCOPED_TRACE(name);
        // Clears the record before each name, so the count below covers only that entry's calls.
        host.forgetCalls();
        ASSERT_NE(entry(name), nullptr);
        EXPECT_EQ(create(name), nullptr);
        ASSERT_EQ(host.calls().size(), 1u);
        EXPECT_EQ(host.calls()[0].effect, nullptr);
        EXPECT_EQ(host.calls()[0].opcode, audioMasterVersion);
    }
}

TEST_P(BuiltLibrary, AnyNonZeroVersionAnswerGivesARecordWithTheMagic)
{
    // Values below 2400 (1, 7) as well as 2400 itself must all yield a record.
    for (VstIntPtr version : {1, 2400, 7})
    {
        SCOPED_TRACE(version);
        host.answer(audioMasterVersion, version);
        host.forgetCalls();
        AEffect* effect = create();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->magic, fourCharCode("VstP"));
        // Checked before calls()[0] is read, so an empty record list stops the iteration instead
        // of indexing past the end.
        ASSERT_FALSE(host.calls().empty());
        EXPECT_EQ(host.calls()[0].opcode, audioMasterVersion);
    }
}

TEST_P(BuiltLibrary, VSTPluginMainAndMainAreOneExport)
{
    ASSERT_NE(library.findSymbol("VSTPluginMain"), nullptr);
    // Both names must resolve to the same address, so a host using either entry reaches one
    // function.
    EXPECT_EQ(library.findSymbol("main"), library.findSymbol("VSTPluginMain"));
}

// Three calls, two through each name, must give distinct records and distinct object pointers, and
// a parameter set on one must not show in another.
TEST_P(BuiltLibrary, EachCallMakesAnInstanceOfItsOwn)
{
    AEffect* first = create("VSTPluginMain");
    AEffect* second = create("VSTPluginMain");
    AEffect* third = create("main");
    ASSERT_TRUE(first && second && third);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(first->object, second->object);
    EXPECT_NE(second->object, third->object);

    first->setParameter(first, kAsymm, 1.0f);
    // second still reads the default for kAsymm after first was set to 1.0.
    EXPECT_EQ(second->getParameter(second, kAsymm), kDefaultValues[kAsymm]);
}

TEST_P(BuiltLibrary, RecordDescribesItsVariant)
{
    AEffect* effect = create();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->numInputs, GetParam().channels);
    EXPECT_EQ(effect->numOutputs, GetParam().channels);
    EXPECT_EQ(static_cast<uint32_t>(effect->uniqueID), GetParam().uniqueId);
    EXPECT_EQ(effect->flags, 0x1011);
    EXPECT_EQ(effect->numPrograms, 16);
    EXPECT_EQ(effect->numParams, 11);
}

TEST_P(BuiltLibrary, CloseAnswersOne)
{
    AEffect* effect = create();
    ASSERT_NE(effect, nullptr);
    // Removed from openEffects so TearDown does not close it a second time.
    openEffects.clear();
    EXPECT_EQ(closeEffect(effect), 1);
}

// Instances are named by label, e.g. Variants/BuiltLibrary.CloseAnswersOne/stereo.
INSTANTIATE_TEST_SUITE_P(Variants, BuiltLibrary, ::testing::ValuesIn(kLibraries),
                         [](const ::testing::TestParamInfo<LibraryCase>& info)
                         { return std::string(info.param.label); });

// Audio through whole sessions of vsthost_core.

template <class T> using Channels = std::vector<std::vector<T>>;

struct Setting
{
    VstInt32 index;
    float value;
};

struct SettingsCase
{
    const char* label;
    std::vector<Setting> settings;
};

// Each list is applied in order through setParameter before resume; "defaults" sets nothing. The
// side-by-side test picks entries 1 to 3 by index, so reordering changes that test.
const SettingsCase kSettings[] = {
    {"defaults", {}},
    {"full positive asymmetry, hot input", {{kAsymm, 1.0f}, {kInGain, 0.9f}}},
    {"integrator first, quick charge", {{kRoute, 1.0f}, {kIntCh, 0.05f}, {kIntThr, 0.2f}}},
    {"shaper off, negative asymmetry",
     {{kShEnable, 0.0f}, {kAsymm, 0.1f}, {kIntDisch, 0.9f}, {kOutGain, 0.8f}}},
    {"integrator off, hard drive", {{kIntEnable, 0.0f}, {kShDrive, 0.95f}, {kShThr, 0.1f}}},
};

constexpr size_t kFrames = 12000;
// Calls of these sizes in turn, so that the state carried from call to call is exercised.
constexpr size_t kBlockSizes[] = {1, 37, 256, 5, 128, 64};
// Equal to the largest size in kBlockSizes and announced to the session before loading, so no call
// exceeds the announced block size.
constexpr VstInt32 kMaxBlock = 256;

// The same seed gives the same signal, so instances compared with each other receive identical
// input; values run from -1.6 to 1.6.
template <class T> std::vector<T> randomSignal(unsigned seed)
{
    // Past full scale, so that every stage has work to do.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.6, 1.6);
    std::vector<T> signal(kFrames);
    for (T& x : signal)
        x = static_cast<T>(uniform(generator));
    return signal;
}

template <class T>
void processSpan(AEffect* effect, Channels<T>& in, Channels<T>& out, size_t start, size_t frames)
{
    // Two slots cover stereo; for mono the second stays null. Each pointer is offset by start, so
    // a call sees only its own slice of the buffers.
    T* inputs[2] = {};
    T* outputs[2] = {};
    for (size_t c = 0; c < in.size(); ++c)
    {
        inputs[c] = in[c].data() + start;
        outputs[c] = out[c].data() + start;
    }
    // Chosen at compile time: float goes to processReplacing, double to processDoubleReplacing.
    if constexpr (std::is_same<T, float>::value)
        effect->processReplacing(effect, inputs, outputs, static_cast<VstInt32>(frames));
    else
        effect->processDoubleReplacing(effect, inputs, outputs, static_cast<VstInt32>(frames));
}

// A session of one library with some settings, started and ready to process.
template <class T> class Instance
{
public:
    // Output gets one kFrames buffer per input channel. Block size is set before load, parameters
    // after it, and resume comes last with true for double. A failed load records a failure and
    // leaves step returning false at once.
    Instance(const char* path, const std::vector<Setting>& settings, Channels<T> input)
        : in(std::move(input)), out(in.size(), std::vector<T>(kFrames))
    {
        session.setBlockSize(kMaxBlock);
        std::string error;
        loaded = session.load(path, error);
        EXPECT_TRUE(loaded) << error;
        if (!loaded) return;
        AEffect* effect = session.effect();
        EXPECT_EQ(static_cast<size_t>(effect->numInputs), in.size());
        for (const Setting& setting : settings)
            effect->setParameter(effect, setting.index, setting.value);
        session.resume(std::is_same<T, double>::value);
    }

    // Processes the next call of the block-size cycle; false when all frames are done.
    bool step()
    {
        if (!loaded || position == kFrames) return false;
        // One cycle is 1+37+256+5+128+64 = 491 frames; 24 cycles reach 11784, then 1 and 37 reach
        // 11822, and the next 256 is clamped to the remaining 178.
        const size_t frames =
            std::min(kBlockSizes[call++ % std::size(kBlockSizes)], kFrames - position);
        processSpan(session.effect(), in, out, position, frames);
        position += frames;
        return true;
    }

    const Channels<T>& run()
    {
        while (step())
        {
        }
        // The reference stays valid only while this Instance lives; callers that outlive it copy
        // the result.
        return out;
    }

    const Channels<T>& output() const { return out; }

private:
    HostSession session;
    bool loaded = false;
    Channels<T> in;
    Channels<T> out;
    size_t position = 0;
    size_t call = 0;
};

// The first frame at which the two signals differ in any bit; -1 when they are identical.
template <class T> long firstDifference(const std::vector<T>& a, const std::vector<T>& b)
{
    // Signals of different lengths are reported as differing at frame 0.
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) return static_cast<long>(i);
    return -1;
}

template <class T> void expectMonoEqualsFirstStereoChannel(const SettingsCase& settings)
{
    const std::vector<T> left = randomSignal<T>(11);
    const std::vector<T> right = randomSignal<T>(12);
    // Mono gets only the left signal, so its output must equal the stereo left channel if the
    // channels are processed independently.
    Instance<T> stereo(STEREO_PLUGIN_PATH, settings.settings, {left, right});
    Instance<T> mono(MONO_PLUGIN_PATH, settings.settings, {left});
    const std::vector<T>& stereoLeft = stereo.run()[0];
    const std::vector<T>& monoOut = mono.run()[0];
    const long at = firstDifference(monoOut, stereoLeft);
    // A negative at is clamped to 0 so the message never indexes with -1.
    EXPECT_EQ(at, -1) << "mono " << monoOut[at < 0 ? 0 : at] << ", stereo "
                      << stereoLeft[at < 0 ? 0 : at];
}

TEST(BuiltLibraries, MonoOutputEqualsTheFirstStereoChannelBitForBit)
{
    for (const SettingsCase& settings : kSettings)
    {
        SCOPED_TRACE(settings.label);
        {
            SCOPED_TRACE("processReplacing");
            expectMonoEqualsFirstStereoChannel<float>(settings);
        }
        {
            SCOPED_TRACE("processDoubleReplacing");
            expectMonoEqualsFirstStereoChannel<double>(settings);
        }
    }
}

// Each instance runs alone first; then all three run interleaved call by call, and each output
// must match its solo run bit for bit.
TEST(BuiltLibraries, SideBySideInstancesKeepTheirOwnSettingsAndState)
{
    const std::vector<double> a = randomSignal<double>(21);
    const std::vector<double> b = randomSignal<double>(22);
    const std::vector<double> c = randomSignal<double>(23);
    const std::vector<Setting>& stereoSettings = kSettings[1].settings;
    const std::vector<Setting>& monoSettings = kSettings[2].settings;
    const std::vector<Setting>& secondStereoSettings = kSettings[3].settings;

    // Each one alone first ...
    const Channels<double> stereoAlone =
        Instance<double>(STEREO_PLUGIN_PATH, stereoSettings, {a, b}).run();
    const Channels<double> monoAlone = Instance<double>(MONO_PLUGIN_PATH, monoSettings, {c}).run();
    // Reuses c and a, so the mono and second stereo instance share input c while differing in
    // settings.
    const Channels<double> secondStereoAlone =
        Instance<double>(STEREO_PLUGIN_PATH, secondStereoSettings, {c, a}).run();

    // ... then all three loaded at once, taking turns call by call.
    Instance<double> stereo(STEREO_PLUGIN_PATH, stereoSettings, {a, b});
    Instance<double> mono(MONO_PLUGIN_PATH, monoSettings, {c});
    Instance<double> secondStereo(STEREO_PLUGIN_PATH, secondStereoSettings, {c, a});
    bool more = true;
    while (more)
    {
        more = stereo.step();
        // step is called before the ||, so every instance advances on every pass; writing more
        // first would short-circuit and skip steps.
        more = mono.step() || more;
        more = secondStereo.step() || more;
    }

    EXPECT_EQ(firstDifference(stereo.output()[0], stereoAlone[0]), -1);
    EXPECT_EQ(firstDifference(stereo.output()[1], stereoAlone[1]), -1);
    EXPECT_EQ(firstDifference(mono.output()[0], monoAlone[0]), -1);
    EXPECT_EQ(firstDifference(secondStereo.output()[0], secondStereoAlone[0]), -1);
    EXPECT_EQ(firstDifference(secondStereo.output()[1], secondStereoAlone[1]), -1);
}

} // namespace
