// The headless backend: no window system. It supports:
// - a screen of the size the caller sets (default 1024 x 768);
// - a window that is the main form's pixel buffer, readable by the caller;
// - a clock that stands still until the caller ticks: a tick moves it to the moment the next
//   timer is due and runs one turn of the application's loop, as a real host would then;
// - changes of the screen's size while the program runs, reported when the caller says;
// - key presses, mouse moves and presses, and close requests injected by the caller, each
//   dispatched inside the application's exception guard, in the order given;
// - presenting as every host does, with the rectangles kept for the caller instead of sent;
// - shown messages recorded for the caller (and echoed on standard error unless turned off);
// - whether the window can be seen, as the caller says, with a turn when it changes, as the
//   window system's news wakes a real host; and time passing without a tick due.
// Run shows the main form and returns at once: the caller drives the loop.
#include "platform/Backend.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"

namespace {

struct THeadlessState {
    int Width = 1024;
    int Height = 768;
    uint64_t Clock = 0;
    bool Echo = true;
    bool Seen = true;
    std::vector<std::string> Messages;
    TPresentPlan LastPresent;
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

namespace HeadlessHost {

void Initialize(const THostBehaviour&) {}
void Shutdown() {}
TPoint ScreenSize() { return TPoint{State().Width, State().Height}; }
void CreateWindow(TForm&) {}
void ShowWindow(TForm&) {}
void DestroyWindow(TForm&) {}
uint64_t Milliseconds() { return State().Clock; }
// Input is injected by the caller, straight into the form's dispatch.
void DispatchEvents(TApplication&) {}
// The window's pixels are what the caller reads; what a host would send is kept.
void Present(TForm& form)
{
    State().LastPresent = form.TakePresentPlan(ScreenSize());
}
bool Seen() { return State().Seen; }
void WaitForEvents(int) {}

void ShowMessage(const std::string& text)
{
    State().Messages.push_back(text);
    if (State().Echo)
        ReportError(text);
}

}  // namespace HeadlessHost

// The default host of an application that is given none.
const TBackend HeadlessBackend =
    TESSARINE_HOST_TABLE("headless", THostFeatures{}, false, HeadlessHost);

namespace Headless {

void SetScreenSize(int width, int height)
{
    State().Width = width < 1 ? 1 : width;
    State().Height = height < 1 ? 1 : height;
}

void ScreenChanged()
{
    if (TForm* form = Target())
        form->DispatchResize();
}

void Tick()
{
    if (!Target())
        return;
    // The scheduler says how far the next timer is (0 when one is overdue, after a time unseen).
    const int wait = Application->NextTimerWait(State().Clock);
    if (wait < 0)
        return;
    State().Clock += uint64_t(wait);
    Application->Turn();
}

void SetSeen(bool seen)
{
    State().Seen = seen;
    if (Target())
        Application->Turn();
}

int Pass(uint64_t ms)
{
    State().Clock += ms;
    return Target() ? Application->Turn() : -1;
}

uint64_t Clock() { return State().Clock; }

void Send(const TInputEvent& e)
{
    if (TForm* form = Target())
        form->Dispatch(e);
}

void MouseMove(TShiftState shift, int x, int y) { Send(MouseMoveEvent(shift, x, y)); }
void MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    Send(MouseDownEvent(button, shift, x, y));
}
void KeyDown(uint16_t key, TShiftState shift) { Send(KeyDownEvent(key, shift)); }
void OtherInput() { Send(OtherInputEvent()); }
void CloseRequest() { Send(CloseEvent()); }

const TPresentPlan& LastPresent() { return State().LastPresent; }
void ForgetPresents() { State().LastPresent = TPresentPlan{}; }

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
