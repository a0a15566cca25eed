// The effect's parameters and programs.
#pragma once

#include <cstdint>

enum ParameterIndex : int32_t
{
    kRoute = 0,
    kAsymm,
    kShEnable,
    kShThr,
    kShDrive,
    kIntEnable,
    kIntThr,
    kIntCh,
    kIntDisch,
    kInGain,
    kOutGain,
    kNumParams
};

constexpr int32_t kNumPrograms = 16;

// 23 visible characters and the terminator.
constexpr int kProgramNameSize = 24;

struct ProgramRecord
{
    float values[kNumParams];
    char name[kProgramNameSize];
};

constexpr float kDefaultValues[kNumParams] = {0.0f, 0.5f, 1.0f, 0.5f, 0.5f, 1.0f,
                                              0.5f, 0.5f, 0.5f, 0.5f, 0.5f};

constexpr const char* kParameterNames[kNumParams] = {
    "Route",   "Asymm",  "Sh.Enable", "Sh.Thr",  "Sh.Drive", "Int.Enable",
    "Int.Thr", "Int.Ch", "Int.Disch", "In.Gain", "Out.Gain"};

constexpr const char* kDefaultProgramName = "Default";

// A program of the bank every instance starts with: its name and its eleven values.
struct FactoryProgram
{
    const char* name;
    const float* values;
};

// The factory bank, program by program: every program starts as the default program. Each plug-in
// format builds its bank (or its presets) from here.
inline FactoryProgram factoryProgram(int32_t /*program*/)
{
    return FactoryProgram{kDefaultProgramName, kDefaultValues};
}

inline bool isSwitch(int32_t index)
{
    return index == kShEnable || index == kIntEnable;
}
