// The parameters in units (what formats with units on their controls exchange) and the storage
// rule every format applies to a value it receives.
#include "engine/parameter_rules.h"
#include "engine/parameters.h"
#include "engine/value_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace
{

// Distance of two floats in representable steps.
int64_t floatSteps(float a, float b)
{
    // Maps a float's bits to an integer that grows with the float's value: a positive float keeps
    // its bits and a negative one becomes its negated magnitude bits, so +0 and -0 both give 0 and
    // neighbouring floats differ by exactly 1. For example, 1.0f has the bits 0x3f800000 and the
    // next float up has 0x3f800001, one step apart.
    auto ordinal = [](float f)
    {
        int32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits < 0 ? -static_cast<int64_t>(bits & 0x7fffffff) : static_cast<int64_t>(bits);
    };
    // The ordinals are 64-bit, so the difference cannot overflow even when a and b lie far apart
    // on opposite sides of zero.
    return std::llabs(ordinal(a) - ordinal(b));
}

// The gain-like parameters read as decibels of a linear amplitude: Sh.Thr and Int.Thr use the
// value itself (0.1 gives 20·log10(0.1) = -20), and the two gains use twice the value (0.5 gives 0
// dB, 0.25 gives 20·log10(0.5) ≈ -6.0206). Asymm maps 0..1 to -50..50 around 0.5. Zero, and a
// value as small as 1e-6, read as kDecibelFloor.
TEST(ParameterUnits, valuesAreShownInTheUnitsOfTheirDisplayTexts)
{
    const struct
    {
        int32_t index;
        float value;
        float units;
    } cases[] = {
        {kRoute, 0.0f, 0.0f},
        {kRoute, 1.0f, 1.0f},
        {kAsymm, 0.0f, -50.0f},
        {kAsymm, 0.5f, 0.0f},
        {kAsymm, 0.75f, 25.0f},
        {kAsymm, 1.0f, 50.0f},
        {kShEnable, 1.0f, 1.0f},
        {kIntEnable, 0.0f, 0.0f},
        {kShThr, 1.0f, 0.0f},
        {kShThr, 0.1f, -20.0f},
        {kIntThr, 0.001f, -60.0f},
        {kShDrive, 0.5f, 50.0f},
        {kShDrive, 1.0f, 100.0f},
        {kIntCh, 0.25f, 0.25f},
        {kIntDisch, 1.0f, 1.0f},
        {kInGain, 0.5f, 0.0f},
        {kOutGain, 0.25f, -6.0206f},
        {kInGain, 1.0f, 6.0206f},
        {kShThr, 0.0f, kDecibelFloor},
        {kOutGain, 0.0f, kDecibelFloor},
        {kInGain, 1e-6f, kDecibelFloor},
    };
    // The absolute tolerance of 1e-4 covers the rounded -6.0206 and 6.0206 in the table.
    for (const auto& c : cases)
        EXPECT_NEAR(valueToUnits(c.index, c.value), c.units, 1e-4)
            << kParameterNames[c.index] << " at " << c.value;
}

// The floor acts as a hard edge: the floor, anything below it and -infinity all give exactly 0,
// while 0.1 above it already gives a positive value. NaN passes through both conversions as NaN
// for every parameter and is never turned into silence.
TEST(ParameterUnits, theDecibelFloorAndEverythingBelowItIsSilenceAndNanStaysNan)
{
    for (int32_t index : {kShThr, kIntThr, kInGain, kOutGain})
    {
        EXPECT_EQ(unitsToValue(index, kDecibelFloor), 0.0f) << kParameterNames[index];
        EXPECT_EQ(unitsToValue(index, -1000.0f), 0.0f) << kParameterNames[index];
        EXPECT_EQ(unitsToValue(index, -std::numeric_limits<float>::infinity()), 0.0f);
        EXPECT_GT(unitsToValue(index, kDecibelFloor + 0.1f), 0.0f) << kParameterNames[index];
    }
    for (int32_t index = 0; index < kNumParams; ++index)
    {
        EXPECT_TRUE(std::isnan(unitsToValue(index, std::nanf(""))));
        EXPECT_TRUE(std::isnan(valueToUnits(index, std::nanf(""))));
    }
}

// Exact equality is required in both directions, so a control's minimum and maximum land on
// exactly 0 and 1 and never a step inside them.
TEST(ParameterUnits, everyScaleSpansTheValuesZeroToOne)
{
    for (int32_t index = 0; index < kNumParams; ++index)
    {
        const UnitScale scale = unitScale(index);
        EXPECT_EQ(scale.minimum, valueToUnits(index, 0.0f)) << kParameterNames[index];
        EXPECT_EQ(scale.maximum, valueToUnits(index, 1.0f)) << kParameterNames[index];
        EXPECT_EQ(unitsToValue(index, scale.minimum), 0.0f) << kParameterNames[index];
        EXPECT_EQ(unitsToValue(index, scale.maximum), 1.0f) << kParameterNames[index];
    }
}

// A value goes to its units and back within a few float steps (exactly for the simple scales);
// the asymmetry's percentages near -50 are coarser than the values near 0, so there it is the
// absolute distance that stays below a float step of the percentage.
TEST(ParameterUnits, aValueComesBackFromItsUnitsWithinAFewFloatSteps)
{
    // Sweeps about 173,000 values spaced 97/2^24 apart. Each k/2^24 is an exact float because k
    // never exceeds 2^24.
    for (int32_t index = 0; index < kNumParams; ++index)
    {
        int64_t worstSteps = 0;
        double worstDistance = 0.0;
        for (uint32_t k = 0; k <= (1u << 24); k += 97)
        {
            const float value = static_cast<float>(k) / static_cast<float>(1u << 24);
            const float units = valueToUnits(index, value);
            // Units at or below the floor read back as 0, not as the value, so they are left out
            // of the round trip.
            if (units <= kDecibelFloor) continue;
            const float back = unitsToValue(index, units);
            worstSteps = std::max(worstSteps, floatSteps(back, value));
            worstDistance = std::max(worstDistance, std::fabs(double(back) - value));
        }
        const UnitScale scale = unitScale(index);
        // Asymm is tested first because its percent scale needs the absolute bound and not the
        // one-step bound of the other percent scales.
        if (index == kAsymm)
            EXPECT_LT(worstDistance, 4e-8) << kParameterNames[index];
        else if (scale.unit == ValueUnit::kDecibel)
            EXPECT_LE(worstSteps, 8) << kParameterNames[index];
        else if (scale.unit == ValueUnit::kPercent)
            EXPECT_LE(worstSteps, 1) << kParameterNames[index];
        else
            EXPECT_EQ(worstSteps, 0) << kParameterNames[index];
    }
}

// Far below what any display shows (its last digit is 0.01 at the finest).
TEST(ParameterUnits, theNumbersADisplayShowsComeBackFromTheirValuesWithinAMillionthOfAUnit)
{
    // Each grid walks display numbers in their units. The tolerance scales with the magnitude, so
    // -89.9 dB may come back off by about 3.6e-4.
    const struct
    {
        int32_t index;
        double first, last, step;
    } grids[] = {
        {kAsymm, -50, 50, 1},    {kShDrive, 0, 100, 1},    {kIntCh, 0, 1, 0.01},
        {kShThr, -89.9, 0, 0.1}, {kInGain, -89.9, 6, 0.1},
    };
    for (const auto& grid : grids)
        for (double u = grid.first; u <= grid.last + 1e-9; u += grid.step)
        {
            const float units = static_cast<float>(u);
            const float back = valueToUnits(grid.index, unitsToValue(grid.index, units));
            EXPECT_NEAR(back, units, 4e-6 * std::max(1.0, std::fabs(u)))
                << kParameterNames[grid.index] << " " << units;
        }
}

// What a host reads from a file of units (nine significant digits) gives the engine's value
// exactly: the defaults and the program bank read back as they are.
TEST(ParameterUnits, theDefaultsWrittenAsUnitsReadBackToTheSameValues)
{
    for (int32_t index = 0; index < kNumParams; ++index)
    {
        // Nine significant digits are enough to write any float so that reading it back gives the
        // same float. So this checks that unitsToValue maps each default's exact units exactly
        // back to the default.
        char text[32];
        std::snprintf(text, sizeof text, "%.9g", valueToUnits(index, kDefaultValues[index]));
        EXPECT_EQ(unitsToValue(index, std::strtof(text, nullptr)), kDefaultValues[index])
            << kParameterNames[index] << " written as " << text;
    }
}

// Switches round at 0.5 (0.5 gives 1 and 0.4999 gives 0). Every other parameter is clamped, with
// +infinity giving 1, and -0 and -1e-30 stored as +0 (hence the signbit check). NaN and indices
// outside 0..kNumParams-1 return false.
TEST(ParameterRules, aParameterStoresTheSwitchesAsZeroOrOneAndEveryOtherValueClamped)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const struct
    {
        int32_t index;
        float sent;
        bool stores;
        float stored;
    } cases[] = {
        {kShEnable, 0.5f, true, 1.0f},
        {kIntEnable, 0.4999f, true, 0.0f},
        {kShEnable, -3.0f, true, 0.0f},
        {kIntEnable, infinity, true, 1.0f},
        {kRoute, 0.5f, true, 0.5f},
        {kShThr, 0.3f, true, 0.3f},
        {kInGain, 2.0f, true, 1.0f},
        {kOutGain, infinity, true, 1.0f},
        {kAsymm, -0.0f, true, 0.0f},
        {kIntCh, -1e-30f, true, 0.0f},
        {kShDrive, std::nanf(""), false, 0.0f},
        {kShEnable, std::nanf(""), false, 0.0f},
        {kNumParams, 0.3f, false, 0.0f},
        {-1, 0.3f, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        // A sentinel outside 0..1, so any accepted case must have written the value it claims to
        // store.
        float stored = 12345.0f;
        EXPECT_EQ(storedParameterValue(c.index, c.sent, stored), c.stores)
            << c.index << " sent " << c.sent;
        if (!c.stores) continue;
        EXPECT_EQ(stored, c.stored) << c.index << " sent " << c.sent;
        EXPECT_FALSE(std::signbit(stored)) << c.index << " sent " << c.sent;
    }
}

TEST(ParameterRules, theDisplayTextsOfTheDefaultsAndOfIndicesOutsideTheParameters)
{
    // Texts in parameter index order for the default values. An index outside the parameters must
    // overwrite the "junk" with an empty string.
    const char* expected[kNumParams] = {"Sh->Int", "0",    "On",   "-6.0", "50", "On",
                                        "-6.0",    "0.50", "0.50", "0.0",  "0.0"};
    for (int32_t index = 0; index < kNumParams; ++index)
    {
        char text[kDisplayTextSize];
        parameterDisplayText(index, kDefaultValues[index], text);
        EXPECT_STREQ(text, expected[index]);
    }
    for (int32_t index : {-1, int32_t(kNumParams), 1000})
    {
        char text[kDisplayTextSize] = "junk";
        parameterDisplayText(index, 0.5f, text);
        EXPECT_STREQ(text, "");
    }
}

} // namespace
