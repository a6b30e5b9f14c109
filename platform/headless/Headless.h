#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/PixelBuffer.h"
#include "platform/Input.h"
#include "platform/Present.h"
#include "platform/Types.h"

// The caller's side of the headless backend: it sets the screen, then injects ticks and input
// into the application's main form as the message loop of a real window would, and reads what
// the window shows.
namespace Headless {
// The size the screen reports from now on (at least 1 x 1). Default 1024 x 768.
void SetScreenSize(int width, int height);
// The screen changed, while the program runs, to the size SetScreenSize gave last: the main form
// hears of it as a real host reports a change of the display's resolution.
void ScreenChanged();
// One timer tick: the clock moves on to the moment the next enabled timer is due, and every
// timer due then fires, in creation order (with one timer, or timers of one interval enabled
// together, each fires once). Nothing happens while no timer is enabled. While the window cannot
// be seen the clock moves as far and nothing fires.
void Tick();
// Whether any of the window's pixels can be seen from now on (a covered window, an output
// powered off, and back): the host's fact the portable loop acts on. A turn runs, as the window
// system's news wakes a real host. Seen until said otherwise.
void SetSeen(bool seen);
// Time passes without a tick being due: the clock moves on by ms and a turn runs, as when a
// real host's wait ends. Returns the turn's wait (-1: until an event).
int Pass(uint64_t ms);
// The headless clock, in milliseconds.
uint64_t Clock();
// An input, as a host delivers it to the main form.
void Send(const TInputEvent& e);
// The same for one kind each.
void MouseMove(TShiftState shift, int x, int y);
void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
void KeyDown(uint16_t key, TShiftState shift);
// A side button or the wheel.
void OtherInput();
// A close request from outside, as a window manager or a signal would send.
void CloseRequest();
// What the last turn sent, as a host would have (see TPresenter).
const TPresentPlan& LastPresent();
void ForgetPresents();
// The window's pixels as the screen would show them (the main form's client area).
const TPixelBuffer& Window();
// Every message shown so far (exceptions caught by the dispatch or by the entry point).
const std::vector<std::string>& Messages();
void ClearMessages();
// When false, shown messages are only recorded, not also printed on standard error.
void SetEcho(bool echo);
}  // namespace Headless
