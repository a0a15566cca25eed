// X key events as the plug-in interface's key codes. X11 back end only.
#pragma once

#include "common/vst_key_code.h"

#include <X11/Xlib.h>

// The key of a press or release: a virtual key for the keys that have one, the character for the
// keys that type one (both for Space and the keypad), and the modifier bits. False for keys that
// are neither (a modifier key on its own, say).
bool translateKeyEvent(XKeyEvent& event, VstKeyCode& key);
// The virtual key of a key symbol, 0 when it has none.
unsigned char virtualKeyOf(KeySym symbol);
