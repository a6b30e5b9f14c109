#pragma once
#include <cstdint>
#include <functional>

#include "platform/Types.h"

// The seat's pointer and keyboard, translated into the program's input: positions in program
// pixels on the window, buttons as TMouseButton, keys through the keyboard's own keymap
// (libxkbcommon) into the virtual keys of platform/Keys.h, the modifiers and held buttons as a
// TShiftState.
namespace WaylandInput {

struct TInputEvents {
    std::function<void(uint16_t key, TShiftState shift)> KeyDown;
    std::function<void(TMouseButton button, TShiftState shift, int x, int y)> MouseDown;
    std::function<void(TShiftState shift, int x, int y)> MouseMove;
    // Input the program has no use for: other buttons, the wheel, keys it has no name for.
    std::function<void()> Other;
};

// Starts listening to the seat's devices (as the compositor adds and removes them).
void Start(TInputEvents events);
void Stop();

// No pointer over the program's surfaces (from the next time the pointer enters one).
void HidePointer(bool hidden);

// The window's pixels changed scale: the pointer standing on it is somewhere else in program
// pixels now, and that reaches the form as a move (a change of size alone moves nothing).
void Rescaled();

// The virtual key of an xkb key symbol; 0 for a key the program has no name for.
uint16_t VirtualKey(uint32_t keysym);

}  // namespace WaylandInput
