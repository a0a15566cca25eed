/*
 * Tests the effect's host-facing side: parameter storage, the program bank, the names and the
 * identity record. Each test builds a PluginCore on silentHost and drives it either through member
 * calls or through the AEffect record's function pointers, as a host does. Set values pass the
 * storage rule and land in the current program's record, so switching programs away and back shows
 * what was kept.
 */
#include "support/effect_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

std::string programName(PluginCore& effect)
{
    char name[64];
    // Pre-filled with 'x' so that only a terminator written by getProgramName can end the string,
    // not a stray zero already in the stack buffer.
    std::memset(name, 'x', sizeof name);
    effect.getProgramName(name);
    return name;
}

TEST(Parameters, aFreshEffectHoldsTheDefaultsInEveryProgram)
{
    PluginCore effect(silentHost);
    for (int p = 0; p < kNumPrograms; ++p)
    {
        effect.setProgram(p);
        for (int i = 0; i < kNumParams; ++i)
            EXPECT_EQ(effect.getParameter(i), kDefaultValues[i])
                << "program " << p << " index " << i;
        EXPECT_EQ(programName(effect), "Default");
    }
}

TEST(Parameters, theHostsValuesAreClampedToTheRangeAndNaNLeavesTheValueAsItWas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiniest = std::numeric_limits<float>::denorm_min();
    const float epsilon = std::numeric_limits<float>::epsilon();
    // Every case is run on a continuous parameter starting at 0.3, and on each switch starting
    // from 0 and from 1. The two NaN rows show that a NaN keeps whatever the parameter held.
    struct Case
    {
        float sent;
        // What a continuous parameter that held 0.3 holds after it, and a switch that held 0
        // and one that held 1.
        float continuous, switchFromOff, switchFromOn;
    };
    const Case cases[] = {
        {nan, 0.3f, 0.0f, 1.0f},
        {-nan, 0.3f, 0.0f, 1.0f},
        {inf, 1.0f, 1.0f, 1.0f},
        {-inf, 0.0f, 0.0f, 0.0f},
        {1e30f, 1.0f, 1.0f, 1.0f},
        {-1e30f, 0.0f, 0.0f, 0.0f},
        {-0.0f, 0.0f, 0.0f, 0.0f}, // stored as +0
        {-1e-30f, 0.0f, 0.0f, 0.0f},
        {-tiniest, 0.0f, 0.0f, 0.0f},
        {1.0f + epsilon, 1.0f, 1.0f, 1.0f},
        {1.0f, 1.0f, 1.0f, 1.0f},
        {0.0f, 0.0f, 0.0f, 0.0f},
        {0.25f, 0.25f, 0.0f, 0.0f},
        {0.4999f, 0.4999f, 0.0f, 0.0f},
        {0.5f, 0.5f, 1.0f, 1.0f},
    };
    // Compares bits because EXPECT_EQ treats -0 and +0 as equal; this catches a -0 stored for the
    // -0.0f row.
    auto sameBits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (int index = 0; index < kNumParams; ++index)
        for (const Case& c : cases)
            for (float before :
                 isSwitch(index) ? std::vector<float>{0.0f, 1.0f} : std::vector<float>{0.3f})
            {
                const float expected = !isSwitch(index) ? c.continuous
                                       : before == 0.0f ? c.switchFromOff
                                                        : c.switchFromOn;
                // A new instance for every combination, so no earlier case's stored value or
                // program state carries over.
                PluginCore instance(silentHost);
                AEffect* effect = instance.getAeffect();
                effect->setParameter(effect, index, before);
                effect->setParameter(effect, index, c.sent);
                const float stored = effect->getParameter(effect, index);
                EXPECT_TRUE(sameBits(stored, expected))
                    << kParameterNames[index] << " at " << before << " sent " << c.sent << " holds "
                    << stored << " instead of " << expected;
                // The program's record holds the same value.
                instance.setProgram(1);
                // Coming back to program 0 reloads its parameters from the record, so this fails
                // if a value was only held live.
                instance.setProgram(0);
                EXPECT_TRUE(sameBits(effect->getParameter(effect, index), expected))
                    << kParameterNames[index] << " sent " << c.sent << ", back from program 1";
            }
}

TEST(Parameters, indicesOutsideTheSetStoreNothingAndReadAsZero)
{
    PluginCore effect(silentHost);
    // 11 is kNumParams, the first index past the eleven names.
    for (int index : {11, -1, 1000, INT32_MIN})
    {
        effect.setParameter(index, 0.3f);
        EXPECT_EQ(effect.getParameter(index), 0.0f);
        char text[16] = "unchanged";
        effect.getParameterName(index, text);
        EXPECT_STREQ(text, "");
    }
    // All defaults are still intact, so none of the refused writes landed in a real parameter.
    for (int i = 0; i < kNumParams; ++i)
        EXPECT_EQ(effect.getParameter(i), kDefaultValues[i]);
}

TEST(Parameters, haveTheirNamesAndNoLabels)
{
    PluginCore effect(silentHost);
    const char* names[] = {"Route",   "Asymm",  "Sh.Enable", "Sh.Thr",  "Sh.Drive", "Int.Enable",
                           "Int.Thr", "Int.Ch", "Int.Disch", "In.Gain", "Out.Gain"};
    for (int i = 0; i < kNumParams; ++i)
    {
        char text[32];
        effect.getParameterName(i, text);
        EXPECT_STREQ(text, names[i]);
    }
    // Labels are empty both for real indices and for ones outside the set.
    for (int i : {0, 5, 10, 11, -1})
    {
        char label[16] = "x";
        effect.getParameterLabel(i, label);
        EXPECT_STREQ(label, "");
    }
}

// Program 1 still holds the default Sh.Thr 0.5 after program 0 was changed. Its Sh.Enable, sent as
// 0.2, is stored as 0, while program 0 keeps its default 1.
TEST(Programs, eachProgramKeepsItsOwnValues)
{
    PluginCore effect(silentHost);
    effect.setParameter(kShThr, 0.25f);
    effect.setProgram(1);
    EXPECT_EQ(effect.getParameter(kShThr), 0.5f);
    effect.setParameter(kShThr, 0.75f);
    effect.setParameter(kShEnable, 0.2f);
    effect.setProgram(0);
    EXPECT_EQ(effect.getParameter(kShThr), 0.25f);
    EXPECT_EQ(effect.getParameter(kShEnable), 1.0f);
    effect.setProgram(1);
    EXPECT_EQ(effect.getParameter(kShThr), 0.75f);
    EXPECT_EQ(effect.getParameter(kShEnable), 0.0f);
}

TEST(Programs, selectingAProgramOutsideTheBankIsRefused)
{
    PluginCore effect(silentHost);
    // Program 3 is selected first, so a refused selection must leave the current program at 3, not
    // reset it to 0.
    effect.setProgram(3);
    for (int program : {16, -1, 1000})
    {
        effect.setProgram(program);
        EXPECT_EQ(effect.getProgram(), 3);
    }
}

TEST(Programs, namesApplyToTheCurrentProgramAndAreCutToTheField)
{
    PluginCore effect(silentHost);
    effect.setProgram(2);
    char shortName[] = "Crunch";
    effect.setProgramName(shortName);
    EXPECT_EQ(programName(effect), "Crunch");
    char longName[] = "A name far longer than the field holds";
    // The name field keeps only the first 23 characters of a longer name.
    effect.setProgramName(longName);
    EXPECT_EQ(programName(effect), std::string(longName, 23));

    char text[64];
    ASSERT_TRUE(effect.getProgramNameIndexed(0, 2, text));
    EXPECT_EQ(std::string(text), std::string(longName, 23));
    // The indexed lookup reads any program of the bank, not just the current one. Index 15 is the
    // last valid one, since 16 is refused below.
    ASSERT_TRUE(effect.getProgramNameIndexed(7, 15, text)); // the category plays no part
    EXPECT_STREQ(text, "Default");
    for (int index : {16, -1, INT32_MIN})
    {
        // A refused index must return false and leave the caller's buffer as it was.
        std::strcpy(text, "untouched");
        EXPECT_FALSE(effect.getProgramNameIndexed(0, index, text));
        EXPECT_STREQ(text, "untouched");
    }
}

TEST(Identity, namesTheEffectItsVendorAndItsVariant)
{
    PluginCore effect(silentHost);
    char text[64];
    EXPECT_TRUE(effect.getEffectName(text));
    EXPECT_STREQ(text, kEffectName);
    EXPECT_TRUE(effect.getProductString(text));
    EXPECT_STREQ(text, kNumChannels == 2 ? "Bramble Cascader" : "Bramble Cascader mono");
    EXPECT_TRUE(effect.getVendorString(text));
    EXPECT_STREQ(text, "Vextrum");
    EXPECT_EQ(effect.getVendorVersion(), 1100);
    EXPECT_EQ(effect.getPlugCategory(), 1);
    AEffect* record = effect.getAeffect();
    EXPECT_EQ(record->numInputs, kNumChannels);
    EXPECT_EQ(record->numOutputs, kNumChannels);
    // The unique ID differs between the one-channel and two-channel builds, and so do the product
    // names above.
    EXPECT_EQ(static_cast<uint32_t>(record->uniqueID),
              kNumChannels == 2 ? 0xFF071102u : 0xFF071101u);
    EXPECT_EQ(record->flags, 0x1011);
}

TEST(Parameters, theSampleRateAndResumeLeaveTheEnvelopesAlone)
{
    // Two effects get the same two loud samples, so both hold the same envelopes.
    PluginCore effect(silentHost), reference(silentHost);
    processSamples(effect, std::vector<double>{0.9, 0.9});
    processSamples(reference, std::vector<double>{0.9, 0.9});
    // resume, a rate set to 44100 and a mains off/on cycle go only to effect. Equal next samples
    // show that none of them cleared the envelopes.
    effect.resume();
    effect.setSampleRate(44100.0f);
    effect.dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f);
    effect.dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    EXPECT_EQ(processSamples(effect, std::vector<double>{0.9}),
              processSamples(reference, std::vector<double>{0.9}));
}

} // namespace
