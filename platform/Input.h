#pragma once
#include <cstdint>

#include "platform/Types.h"

// One input as every host delivers it, after translating its own event: the form's dispatch
// (TForm::Dispatch) takes nothing else. Tests, the fuzzer and the replay tool build the same.
enum class TInputKind : uint8_t {
    MouseMove,
    MouseDown,
    KeyDown,
    // Input the program has no use for (a mouse's side buttons, its wheel).
    Other,
    // A close request from outside: the window manager, the session's end, a signal.
    Close,
    // The pointer's position learnt without a move over the client area to report (X, Y in the
    // client area's coordinates, possibly outside it): where it stands when the window appears,
    // or where it moves over a black area the host covers beside the window (a screen saver's
    // other monitor). It reaches no handler; for EndOnInput it is the first position when none
    // was seen yet, and a position beyond the threshold from the first ends the program, as a
    // move does.
    PointerSeen,
};

struct TInputEvent {
    TInputKind Kind = TInputKind::Other;
    int X = 0;
    int Y = 0;
    // The button pressed (MouseDown only).
    TMouseButton Button = mbLeft;
    // The modifier keys and the buttons held (see ShiftState).
    TShiftState Shift;
    // A virtual-key code (KeyDown only; see Keys.h).
    uint16_t Key = 0;
};

inline TInputEvent MouseMoveEvent(TShiftState shift, int x, int y)
{
    return {TInputKind::MouseMove, x, y, mbLeft, shift, 0};
}
inline TInputEvent MouseDownEvent(TMouseButton button, TShiftState shift, int x, int y)
{
    return {TInputKind::MouseDown, x, y, button, shift, 0};
}
inline TInputEvent KeyDownEvent(uint16_t key, TShiftState shift)
{
    return {TInputKind::KeyDown, 0, 0, mbLeft, shift, key};
}
inline TInputEvent OtherInputEvent() { return {TInputKind::Other, 0, 0, mbLeft, {}, 0}; }
inline TInputEvent CloseEvent() { return {TInputKind::Close, 0, 0, mbLeft, {}, 0}; }
inline TInputEvent PointerSeenEvent(int x, int y) { return {TInputKind::PointerSeen, x, y, mbLeft, {}, 0}; }

// What a host reads from its native event, as plain bits: the modifier keys and the held
// buttons. ShiftState turns them into the form's shift state.
constexpr unsigned modShift = 1, modCtrl = 2, modAlt = 4;
constexpr unsigned btnLeft = 1, btnRight = 2, btnMiddle = 4;
TShiftState ShiftState(unsigned modifiers, unsigned buttons);

// The virtual key of a character a key produces: letters of either case and digits; 0 for any
// other character.
uint16_t LetterOrDigitKey(uint32_t character);
