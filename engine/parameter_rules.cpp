/*
 * Checks parameter indices, turns an incoming value into the value stored, and formats a value as
 * display text for each parameter.
 */
#include "parameter_rules.h"

#include "parameters.h"
#include "value_texts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

bool isParameterIndex(int32_t index)
{
    // The unsigned cast fails negative indices against the same bound, e.g. -1.
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(kNumParams);
}

bool storedParameterValue(int32_t index, float value, float& stored)
{
    if (!isParameterIndex(index) || std::isnan(value)) return false;
    // Switches snap to 0 or 1 at 0.5. Other values clamp to 0..1, e.g. 1.7 stores 1 and -0.2
    // stores 0.
    if (isSwitch(index))
        stored = value < 0.5f ? 0.0f : 1.0f;
    else
        stored = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    return true;
}

void parameterDisplayText(int32_t index, float value, char* text)
{
    switch (index)
    {
    case kRoute:
        std::strcpy(text, value < 0.5f ? "Sh->Int" : "Int->Sh");
        return;
    case kShEnable:
    case kIntEnable:
        std::strcpy(text, value < 0.5f ? "Off" : "On");
        return;
    case kAsymm:
        return asymmetryToText(value, text);
    case kShThr:
    case kIntThr:
        return thresholdToText(value, text);
    case kShDrive:
        return driveToText(value, text);
    case kIntCh:
    case kIntDisch:
        return timeToText(value, text);
    case kInGain:
    case kOutGain:
        return gainToText(value, text);
    default:
        // An index with no text yields an empty string.
        text[0] = 0;
        return;
    }
}
