// The rules every plug-in format applies to the effect's parameters: what a parameter keeps of a
// value it is sent, and the text it shows for its value. Knows no plug-in interface.
#pragma once

#include <cstdint>

bool isParameterIndex(int32_t index);

// What parameter `index` stores when it is sent `value`: the two switches exactly 0 or 1, every
// other parameter the value clamped to 0..1 (so that no infinity or huge gain reaches the signal
// path; -0 and tiny negatives become +0). False, and nothing to store, for NaN (no value at all:
// the parameter keeps the one it has) and for an index outside the parameters.
bool storedParameterValue(int32_t index, float value, float& stored);

// The display text of parameter `index` at `value`, at most kDisplayTextSize bytes with the
// terminator: the route's and the switches' names, or the value text of the parameter's unit.
// The empty text for an index outside the parameters.
void parameterDisplayText(int32_t index, float value, char* text);
