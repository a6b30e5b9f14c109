// The headless backend: no window system. It supports:
// - a screen of the size the caller sets (default 1024 x 768);
// - a window that is the main form's pixel buffer, readable by the caller;
// - ticks, key presses, mouse moves and presses, and close requests injected by the caller,
//   each dispatched inside the application's exception guard, in the order given;
// - shown messages recorded for the caller (and echoed on standard error unless turned off).
// Run shows the main form and returns at once: the caller drives the loop.
#include <cstdio>

#include "platform/Backend.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"

namespace {

struct THeadlessState {
    int Width = 1024;
    int Height = 768;
    bool Echo = true;
    std::vector<std::string> Messages;
};

// Never destroyed, so static destructors elsewhere may still call in.
THeadlessState& State()
{
    static THeadlessState* s = new THeadlessState;
    return *s;
}

TForm* Target()
{
    return Application->Terminated() ? nullptr : Application->MainForm();
}

}  // namespace

namespace Backend {
void Initialize() {}
void Shutdown() {}
TPoint ScreenSize() { return TPoint{State().Width, State().Height}; }
void CreateWindow(TForm&) {}
void ShowWindow(TForm&) {}
void DestroyWindow(TForm&) {}
void RunLoop(TApplication&) {}

void ShowMessage(const std::string& text)
{
    State().Messages.push_back(text);
    if (State().Echo)
        std::fprintf(stderr, "tessarine: %s\n", text.c_str());
}
}  // namespace Backend

namespace Headless {

void SetScreenSize(int width, int height)
{
    State().Width = width < 1 ? 1 : width;
    State().Height = height < 1 ? 1 : height;
}

void Tick()
{
    if (!Target())
        return;
    // By index, without a copy: a tick allocates nothing, and a handler that adds or removes a
    // timer only shifts which ones this tick still reaches.
    const std::vector<TTimer*>& timers = Application->Timers();
    for (size_t i = 0; i < timers.size() && !Application->Terminated(); ++i)
        timers[i]->Fire();
}

void MouseMove(TShiftState shift, int x, int y)
{
    if (TForm* form = Target())
        form->DispatchMouseMove(shift, x, y);
}

void MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (TForm* form = Target())
        form->DispatchMouseDown(button, shift, x, y);
}

void KeyDown(uint16_t key, TShiftState shift)
{
    if (TForm* form = Target())
        form->DispatchKeyDown(key, shift);
}

void CloseRequest()
{
    if (TForm* form = Target())
        form->DispatchClose();
}

const TPixelBuffer& Window()
{
    static const TPixelBuffer none;
    TForm* form = Application->MainForm();
    return form ? form->WindowPixels() : none;
}

const std::vector<std::string>& Messages() { return State().Messages; }
void ClearMessages() { State().Messages.clear(); }
void SetEcho(bool echo) { State().Echo = echo; }

}  // namespace Headless
