/*
 * Converts a parameter's stored 0..1 value to the number a display or a host control shows, and
 * back. The ToText functions print through printNumber, which keeps every text within
 * kDisplayTextSize bytes; the textTo functions read the leading number with readNumber, clamp it
 * to the unit's range and map it back. valueToUnits and unitsToValue apply the same mappings
 * without text, with decibels floored at kDecibelFloor.
 */
#include "value_texts.h"

#include "parameters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Prints with the fixed number of decimals; a number too long for the display (only values far
// outside 0..1 produce one) is printed in the shortest exponent form that fits instead.
void printNumber(char* text, double number, int decimals)
{
    // Room for any double in %f form: the largest has 309 integer digits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, number);
    // Reprints while the text leaves no byte for the terminator: -123456.7 (9 characters) becomes
    // -123457 at precision 6.
    for (int precision = 6;
         std::strlen(buffer) >= static_cast<size_t>(kDisplayTextSize) && precision > 0; --precision)
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, number);
    // Whatever is still too long is cut to 7 characters and terminated.
    std::memcpy(text, buffer, kDisplayTextSize - 1);
    text[kDisplayTextSize - 1] = 0;
}

void printMinusInfinity(char* text)
{
    std::strcpy(text, "-oo");
}

// The leading number of a typed text as a float. "nan" is not a number a user means: it reads
// as 0 like any other text without a number, so a typed text never stores NaN.
float readNumber(const char* text)
{
    // atof gives 0 for text without a leading number; "inf" reads as infinity, which the callers'
    // clamps take to an end of the range.
    float t = static_cast<float>(std::atof(text));
    return std::isnan(t) ? 0.0f : t;
}

} // namespace

void asymmetryToText(float value, char* text)
{
    printNumber(text, 100.0 * value - 50.0, 0);
}

float textToAsymmetry(const char* text)
{
    float t = readNumber(text);
    if (t < -50.0f) return 0.0f;
    if (t > 50.0f) return 1.0f;
    // For example "25" gives 0.75.
    return static_cast<float>((t + 50.0) / 100.0);
}

void thresholdToText(float value, char* text)
{
    // log10 of 0 would be minus infinity.
    if (value == 0.0f) return printMinusInfinity(text);
    printNumber(text, 20.0 * std::log10(static_cast<double>(value)), 1);
}

float textToThreshold(const char* text)
{
    float t = readNumber(text);
    // Thresholds stop at 0 dB, the value 1; there is no lower clamp, and -inf dB gives 0.
    if (t > 0.0f) t = 0.0f;
    return static_cast<float>(std::pow(10.0, t / 20.0));
}

void driveToText(float value, char* text)
{
    printNumber(text, 100.0 * value, 0);
}

float textToDrive(const char* text)
{
    float t = readNumber(text);
    if (t < 0.0f) return 0.0f;
    if (t > 100.0f) return 1.0f;
    return static_cast<float>(t / 100.0);
}

void timeToText(float value, char* text)
{
    printNumber(text, value, 2);
}

float textToTime(const char* text)
{
    float t = readNumber(text);
    if (t < 0.0f) return 0.0f;
    if (t > 1.0f) return 1.0f;
    return t;
}

void gainToText(float value, char* text)
{
    if (value == 0.0f) return printMinusInfinity(text);
    // Gains are doubled first: 0.5 shows 0.0 and 1 shows 6.0.
    printNumber(text, 20.0 * std::log10(2.0 * value), 1);
}

float textToGain(const char* text)
{
    float t = readNumber(text);
    // +6 dB stores 0.5 · 10^0.3 ≈ 0.9976, just under 1.
    if (t > 6.0f) t = 6.0f;
    return static_cast<float>(0.5 * std::pow(10.0, t / 20.0));
}

namespace
{

double decibelsOf(double amplitude)
{
    if (!(amplitude > 0.0)) return kDecibelFloor;
    // An amplitude of 1e-6 is -120 dB and reads as -90.
    return std::max(20.0 * std::log10(amplitude), static_cast<double>(kDecibelFloor));
}

// A level at or below the floor is silence: the value 0.
double amplitudeOf(float decibels)
{
    // So -90 dB gives 0, not 10^-4.5.
    if (decibels <= kDecibelFloor) return 0.0;
    return std::pow(10.0, decibels / 20.0);
}

} // namespace

UnitScale unitScale(int32_t index)
{
    switch (index)
    {
    case kRoute:
        return {ValueUnit::kChoice, 0.0f, 1.0f};
    case kShEnable:
    case kIntEnable:
        return {ValueUnit::kToggle, 0.0f, 1.0f};
    case kAsymm:
        return {ValueUnit::kPercent, -50.0f, 50.0f};
    case kShDrive:
        return {ValueUnit::kPercent, 0.0f, 100.0f};
    case kIntCh:
    case kIntDisch:
        return {ValueUnit::kMillisecond, 0.0f, 1.0f};
    case kShThr:
    case kIntThr:
    case kInGain:
    case kOutGain:
    default:
        // The top is valueToUnits at 1: 0 dB for thresholds, about 6.02 dB for gains; any other
        // index lands here too.
        return {ValueUnit::kDecibel, kDecibelFloor, valueToUnits(index, 1.0f)};
    }
}

float valueToUnits(int32_t index, float value)
{
    if (std::isnan(value)) return value;
    switch (index)
    {
    case kAsymm:
        return static_cast<float>(100.0 * value - 50.0);
    case kShDrive:
        return static_cast<float>(100.0 * value);
    case kShThr:
    case kIntThr:
        return static_cast<float>(decibelsOf(value));
    case kInGain:
    case kOutGain:
        return static_cast<float>(decibelsOf(2.0 * value));
    default:
        // The route, the switches, the times and indices outside the parameters pass through as
        // stored numbers.
        return value;
    }
}

float unitsToValue(int32_t index, float units)
{
    if (std::isnan(units)) return units;
    switch (index)
    {
    case kAsymm:
        return static_cast<float>((units + 50.0) / 100.0);
    case kShDrive:
        return static_cast<float>(units / 100.0);
    case kShThr:
    case kIntThr:
        return static_cast<float>(amplitudeOf(units));
    case kInGain:
    case kOutGain:
        return static_cast<float>(0.5 * amplitudeOf(units));
    default:
        return units;
    }
}
