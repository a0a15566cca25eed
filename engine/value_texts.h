// Display texts of the parameter values and the conversions of typed texts back to values.
#pragma once

#include <cstdint>

// Every text written here, whatever the value (1e30, -7, infinity, NaN), takes at most this many
// bytes including the terminator: the display-text size of the plug-in interface.
constexpr int kDisplayTextSize = 8;

void asymmetryToText(float value, char* text);
float textToAsymmetry(const char* text);
void thresholdToText(float value, char* text);
float textToThreshold(const char* text);
void driveToText(float value, char* text);
float textToDrive(const char* text);
void timeToText(float value, char* text);
float textToTime(const char* text);
void gainToText(float value, char* text);
float textToGain(const char* text);

// The parameters in the units a host's own generic controls show, for plug-in formats whose
// control values carry units: the same numbers the value texts print. The route is a choice of
// its two orders (0 and 1) and the switches are 0 or 1, as stored; the asymmetry and the drive
// are percentages, the integrator times milliseconds, thresholds and gains decibels.
enum class ValueUnit
{
    kChoice,
    kToggle,
    kPercent,
    kDecibel,
    kMillisecond
};

// The range a parameter's units span for the values 0..1. The decibel scales end at
// kDecibelFloor at the bottom: a value of 0 ("-oo") is that floor, and so is every value quieter
// than it.
struct UnitScale
{
    ValueUnit unit;
    float minimum;
    float maximum;
};
constexpr float kDecibelFloor = -90.0f;

UnitScale unitScale(int32_t index);

// The pair that converts between the two: a value to its units, and units back to the value
// (not yet clamped: units outside the scale give values outside 0..1, which the parameter's
// storage rule limits). Units at or below the decibel floor give 0, NaN gives NaN. Both are
// floats, so a round trip is close rather than exact: a value comes back within a few float
// steps, the numbers a display shows within a millionth of a unit; the defaults, written with
// nine digits, read back exactly.
float valueToUnits(int32_t index, float value);
float unitsToValue(int32_t index, float units);
