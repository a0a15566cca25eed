// The key record of the plug-in interface. The host interface hands it to the editor, and the
// toolkit's views take it as their key event, so it lives apart from both.
#pragma once

#include <cstdint>

struct VstKeyCode
{
    int32_t character;
    unsigned char virt;     // a virtual key (2 is Tab), 0 for a character
    unsigned char modifier; // modifier bits, 1 is Shift
};

// The plug-in interface's virtual keys, as hosts send them in VstKeyCode::virt.
enum VstVirtualKey : unsigned char
{
    kVirtualKeyBack = 1,
    kVirtualKeyTab = 2,
    kVirtualKeyClear = 3,
    kVirtualKeyReturn = 4,
    kVirtualKeyPause = 5,
    kVirtualKeyEscape = 6,
    kVirtualKeySpace = 7,
    kVirtualKeyNext = 8,
    kVirtualKeyEnd = 9,
    kVirtualKeyHome = 10,
    kVirtualKeyLeft = 11,
    kVirtualKeyUp = 12,
    kVirtualKeyRight = 13,
    kVirtualKeyDown = 14,
    kVirtualKeyPageUp = 15,
    kVirtualKeyPageDown = 16,
    kVirtualKeySelect = 17,
    kVirtualKeyPrint = 18,
    kVirtualKeyEnter = 19,
    kVirtualKeySnapshot = 20,
    kVirtualKeyInsert = 21,
    kVirtualKeyDelete = 22,
    kVirtualKeyHelp = 23,
    kVirtualKeyNumpad0 = 24, // to kVirtualKeyNumpad0 + 9
    kVirtualKeyMultiply = 34,
    kVirtualKeyAdd = 35,
    kVirtualKeySeparator = 36,
    kVirtualKeySubtract = 37,
    kVirtualKeyDecimal = 38,
    kVirtualKeyDivide = 39,
    kVirtualKeyF1 = 40, // to kVirtualKeyF1 + 11
    kVirtualKeyNumLock = 52,
    kVirtualKeyScroll = 53,
    kVirtualKeyShift = 54,
    kVirtualKeyControl = 55,
    kVirtualKeyAlt = 56,
    kVirtualKeyEquals = 57
};

// Bits of VstKeyCode::modifier.
enum VstModifierKey : unsigned char
{
    kModifierShift = 1,
    kModifierAlternate = 2,
    kModifierCommand = 4, // the Control key on Windows and Linux
    kModifierControl = 8
};
