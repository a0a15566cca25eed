/*
 * Turns X key events into the plug-in interface's key codes. Keypad digits and F1 to F12 are
 * mapped by arithmetic on their symbol ranges, and every other symbol by a search of a table.
 * translateKeyEvent takes the symbol and the typed text from XLookupString and fills the virtual
 * key, the character and the modifier bits.
 */
#include "toolkit/core/backend_x11/x11_keys.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace
{
struct KeyMapping
{
    KeySym symbol;
    unsigned char virt;
};

// Each symbol appears once, so the order of the table does not matter. Several symbols share a
// virtual key, such as both Shift keys, Shift+Tab's ISO_Left_Tab and the keypad's cursor keys.
constexpr KeyMapping kKeys[] = {
    {XK_BackSpace, kVirtualKeyBack},
    {XK_Tab, kVirtualKeyTab},
    {XK_ISO_Left_Tab, kVirtualKeyTab},
    {XK_Clear, kVirtualKeyClear},
    {XK_Return, kVirtualKeyReturn},
    {XK_Pause, kVirtualKeyPause},
    {XK_Escape, kVirtualKeyEscape},
    {XK_space, kVirtualKeySpace},
    {XK_End, kVirtualKeyEnd},
    {XK_Home, kVirtualKeyHome},
    {XK_Left, kVirtualKeyLeft},
    {XK_Up, kVirtualKeyUp},
    {XK_Right, kVirtualKeyRight},
    {XK_Down, kVirtualKeyDown},
    {XK_Page_Up, kVirtualKeyPageUp},
    {XK_Page_Down, kVirtualKeyPageDown},
    {XK_Select, kVirtualKeySelect},
    {XK_Print, kVirtualKeyPrint},
    {XK_KP_Enter, kVirtualKeyEnter},
    {XK_Insert, kVirtualKeyInsert},
    {XK_Delete, kVirtualKeyDelete},
    {XK_Help, kVirtualKeyHelp},
    {XK_KP_Multiply, kVirtualKeyMultiply},
    {XK_KP_Add, kVirtualKeyAdd},
    {XK_KP_Separator, kVirtualKeySeparator},
    {XK_KP_Subtract, kVirtualKeySubtract},
    {XK_KP_Decimal, kVirtualKeyDecimal},
    {XK_KP_Divide, kVirtualKeyDivide},
    {XK_Num_Lock, kVirtualKeyNumLock},
    {XK_Scroll_Lock, kVirtualKeyScroll},
    {XK_Shift_L, kVirtualKeyShift},
    {XK_Shift_R, kVirtualKeyShift},
    {XK_Control_L, kVirtualKeyControl},
    {XK_Control_R, kVirtualKeyControl},
    {XK_Alt_L, kVirtualKeyAlt},
    {XK_Alt_R, kVirtualKeyAlt},
    {XK_KP_Equal, kVirtualKeyEquals},
    {XK_KP_Home, kVirtualKeyHome},
    {XK_KP_End, kVirtualKeyEnd},
    {XK_KP_Left, kVirtualKeyLeft},
    {XK_KP_Up, kVirtualKeyUp},
    {XK_KP_Right, kVirtualKeyRight},
    {XK_KP_Down, kVirtualKeyDown},
    {XK_KP_Page_Up, kVirtualKeyPageUp},
    {XK_KP_Page_Down, kVirtualKeyPageDown},
    {XK_KP_Insert, kVirtualKeyInsert},
    {XK_KP_Delete, kVirtualKeyDelete},
};
} // namespace

unsigned char virtualKeyOf(KeySym symbol)
{
    // This relies on both the symbols and the virtual key constants being consecutive: XK_KP_7
    // gives kVirtualKeyNumpad0 + 7.
    if (symbol >= XK_KP_0 && symbol <= XK_KP_9)
        return static_cast<unsigned char>(kVirtualKeyNumpad0 + (symbol - XK_KP_0));
    if (symbol >= XK_F1 && symbol <= XK_F12)
        return static_cast<unsigned char>(kVirtualKeyF1 + (symbol - XK_F1));
    for (const KeyMapping& mapping : kKeys)
        if (mapping.symbol == symbol) return mapping.virt;
    return 0;
}

bool translateKeyEvent(XKeyEvent& event, VstKeyCode& key)
{
    char text[8] = {};
    KeySym symbol = NoSymbol;
    // The symbol returned already reflects Shift and Lock, and at most 8 bytes of text are
    // written.
    const int length = XLookupString(&event, text, sizeof(text), &symbol, nullptr);
    key.virt = virtualKeyOf(symbol);
    key.character = 0;
    const auto first = static_cast<unsigned char>(text[0]);
    // Control characters (Return, Tab, Backspace, Control with a letter) type nothing.
    if (length == 1 && first >= 0x20 && first != 0x7F) key.character = first;
    // With Control a letter types a control character; the key is still the letter.
    if ((event.state & ControlMask) && key.virt == 0 && symbol >= XK_space &&
        symbol <= XK_asciitilde)
        key.character = static_cast<int32_t>(symbol);
    // Mod1 is taken as Alternate and Control as Command.
    key.modifier = 0;
    if (event.state & ShiftMask) key.modifier |= kModifierShift;
    if (event.state & Mod1Mask) key.modifier |= kModifierAlternate;
    if (event.state & ControlMask) key.modifier |= kModifierCommand;
    // Ctrl+A has no virtual key, and its text is the control character 0x01. The Control branch
    // above still gives it the character 'a', so the event counts. A key with no table entry that
    // types nothing gives false.
    return key.virt != 0 || key.character != 0;
}
