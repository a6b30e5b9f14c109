#pragma once
#include <cstdint>
#include <string>

#include "platform/Types.h"

class TApplication;
class TForm;

// What a host supplies to the portable platform layer: only its own calls. Exactly one backend
// is linked into a program (platform/sdl, platform/headless, ...). The policy (when timers fire,
// what a turn of the loop does, what a key means) lives in the portable classes.
namespace Backend {
// Connects to the window system; throws EOutOfResources when there is none.
void Initialize();
void Shutdown();
// The primary screen's size in pixels.
TPoint ScreenSize();
void CreateWindow(TForm& form);
void ShowWindow(TForm& form);
void DestroyWindow(TForm& form);
// A monotonic clock in milliseconds; the timers are scheduled on it.
uint64_t Milliseconds();
// Dispatches every event that is waiting to the main form, without blocking.
void DispatchEvents(TApplication& app);
// Shows what changed in the form's window pixels since the last time.
void Present(TForm& form);
// True when TApplication::Run drives the loop (blocking in WaitForEvents between turns); false
// when the host owns the loop and calls TApplication::Turn itself.
bool RunsLoop();
// Blocks until an event is waiting or ms milliseconds have passed (ms < 0: until an event).
void WaitForEvents(int ms);
void ShowMessage(const std::string& text);
}  // namespace Backend
