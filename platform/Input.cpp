/*
 * Turns a host's modifier and button bits into the form's shift state, and characters into
 * virtual-key codes, keeping nothing between calls.
 */
#include "platform/Input.h"

#include "platform/Keys.h"

TShiftState ShiftState(unsigned modifiers, unsigned buttons)
{
    TShiftState s;
    if (modifiers & modShift)
        s << ssShift;
    if (modifiers & modCtrl)
        s << ssCtrl;
    if (modifiers & modAlt)
        s << ssAlt;
    if (buttons & btnLeft)
        s << ssLeft;
    if (buttons & btnRight)
        s << ssRight;
    if (buttons & btnMiddle)
        s << ssMiddle;
    return s;
}

uint16_t LetterOrDigitKey(uint32_t c)
{
    // Both cases give the upper-case code: 'c' becomes 0x41 + 2 = 0x43, as 'C' does.
    if (c >= 'a' && c <= 'z')
        return uint16_t(vkA + (c - 'a'));
    if (c >= 'A' && c <= 'Z')
        return uint16_t(vkA + (c - 'A'));
    if (c >= '0' && c <= '9')
        return uint16_t(vk0 + (c - '0'));
    return 0;
}
