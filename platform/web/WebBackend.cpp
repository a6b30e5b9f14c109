// The browser backend, on emscripten's own calls (emscripten.h, html5.h) and a few lines of
// JavaScript. It supports:
// - one canvas, the page's Module.canvas, in device pixels: the screen is the viewport's CSS size
//   times devicePixelRatio, so a pixel of the program is a pixel of the display; a resized
//   viewport or a changed pixel ratio is a change of the screen's size, which the form follows;
// - the millisecond clock on performance.now(); turns of the application's loop driven by one
//   wake-up at a time, at the moment the turn says the next timer is due (not "now" plus the
//   wait, which would lose the browser's timer lateness on every tick), so no backlog builds up;
// - pause, asked by the page: no ticks (once a first frame is shown) and the picture stays;
//   input still reaches the form, so Esc ends the program;
// - presenting at most once per animation frame, the rectangles the form's presenter hands over
//   (one putImageData each: several small ones cost less than their bounding box);
// - pointer events of the primary pointer, so a mouse, a pen or a touch screen steers: moves with
//   the held buttons, presses (a touch or pen contact is the left button);
// - Esc, Return, Space, Backspace, Tab, letters and digits as virtual-key codes, with
//   Shift/Ctrl/Alt (other keys are not dispatched, and browser shortcuts keep working);
// - a hidden page: no turns and no presenting while it is hidden; when it is shown again the
//   clock resumes with one tick, without catching up;
// - the end of the program: the canvas goes away and the page says that the animation ended;
// - messages on the console and on the page: before the window shows, as the page's start-up
//   error; afterwards as a notice, while the animation goes on;
// - a watch for the page the tests drive (WebWatch.h, filled by WebProbe.cpp, which only that
//   page links): the input dispatched, the turns that ran a tick and the presents.
// Here: the state, the loop and its wake-ups, pause and visibility, the table and the window's
// life; the page's JavaScript in WebCanvas, input in WebInput, presenting in WebPresent.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <string>

#include "platform/web/WebHost.h"
#include "platform/web/WebWatch.h"

namespace WebHost {

// Never destroyed, so static destructors elsewhere may still call in.
TWebState& Web()
{
    static TWebState* s = new TWebState;
    return *s;
}

}  // namespace WebHost

using namespace WebHost;

TWebWatch& WebWatch()
{
    static TWebWatch watch;
    return watch;
}

TPoint WebScreenSize() { return TPoint{Web().Width, Web().Height}; }
bool WebPageHidden() { return Web().Hidden; }

namespace WebHost {

namespace {

void CancelWake()
{
    TWebState& w = Web();
    if (w.WakeArmed)
        WebWakeCancel();
    w.WakeArmed = false;
}

void CancelCallbacks()
{
    TWebState& w = Web();
    CancelWake();
    if (w.FrameRequest)
        emscripten_cancel_animation_frame(w.FrameRequest);
    w.FrameRequest = 0;
}

// The loop is over: the form goes, and the host lets go of the page, as a desktop program does
// when it leaves Run.
void End()
{
    TWebState& w = Web();
    w.Ended = true;
    CancelCallbacks();
    Application->Finish();
    WebTellPage("ended", nullptr);
}

}  // namespace

bool TicksHeld()
{
    const TWebState& w = Web();
    return w.Paused && w.FirstShown;
}

void RunTurn()
{
    TWebState& w = Web();
    if (!w.Form || !w.Shown || w.Ended || w.Hidden)
        return;
    if (TicksHeld()) {
        // Paused: the input is the form's all the same, but no timer runs.
        WebBackend.DispatchEvents(*Application);
        if (Application->Terminated())
            End();
        return;
    }
    const uint64_t ticks = Application->TimerTicks();
    const double start = emscripten_get_now();
    const int wait = Application->Turn();
    if (WebWatch().Turn && Application->TimerTicks() != ticks)
        WebWatch().Turn(emscripten_get_now() - start);
    if (Application->Terminated()) {
        End();
        return;
    }
    ScheduleTurn(wait);
}

// One wake-up at a time, when the next timer is due: the turn's wait counts from the clock
// reading the turn used, so time the browser loses in waking up is not added to every tick. A
// late one is simply late: the timers decide when their next tick is due (a little late keeps
// their rhythm, half an interval or more starts it anew from then).
void ScheduleTurn(int wait)
{
    TWebState& w = Web();
    CancelWake();
    if (wait < 0 || w.Hidden || w.Ended || TicksHeld())
        return;
    w.WakeArmed = true;
    WebWakeAt(double(w.LastClock) + double(wait));
}

EM_BOOL OnVisibilityChange(int, const EmscriptenVisibilityChangeEvent* e, void*)
{
    TWebState& w = Web();
    const bool hidden = e->hidden != 0;
    if (hidden == w.Hidden)
        return EM_FALSE;
    w.Hidden = hidden;
    if (hidden) {
        CancelCallbacks();
    } else {
        // Whatever was due while hidden fires once now; the next tick counts from here.
        if (w.Form)
            w.Form->Presenter().SendEverything();
        RunTurn();
    }
    return EM_FALSE;
}

}  // namespace WebHost

using namespace WebHost;

// Called by the page's pause control: no ticks while on (after a first frame), the picture stays.
extern "C" EMSCRIPTEN_KEEPALIVE void WebSetPaused(int on)
{
    TWebState& w = Web();
    if (w.Paused == (on != 0))
        return;
    w.Paused = on != 0;
    if (w.Paused) {
        if (w.FirstShown)
            CancelWake();
        return;
    }
    if (w.PendingWidth)
        Post(TWebEvent{{}, true, w.PendingWidth, w.PendingHeight});
    else
        RunTurn();
}

// Called when the moment asked of WebWakeAt has come.
extern "C" EMSCRIPTEN_KEEPALIVE void WebWake()
{
    Web().WakeArmed = false;
    RunTurn();
}

namespace WebHost {

void Initialize(const THostBehaviour&)
{
    TWebState& w = Web();
    if (w.Up)
        return;
    int size[2] = {0, 0};
    if (!WebOpenCanvas(size))
        throw EOutOfResources("this browser gives the page's canvas no 2D drawing (it may be "
                              "turned off). Try another browser.");
    w.Width = size[0];
    w.Height = size[1];
    w.Up = true;
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, OnKeyDown);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibilityChange);
}

void Shutdown()
{
    TWebState& w = Web();
    if (!w.Up)
        return;
    CancelCallbacks();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    WebCloseCanvas();
    w.Up = false;
}

TPoint ScreenSize()
{
    const TWebState& w = Web();
    if (!w.Up)
        throw EOutOfResources("the screen size is unknown before the canvas is open");
    return TPoint{w.Width, w.Height};
}

void CreateWindow(TForm& form)
{
    TWebState& w = Web();
    if (!w.Up)
        throw EOutOfResources("the canvas is not open");
    try {
        w.Rgba.assign(size_t(w.Width) * size_t(w.Height), 0xFF000000u);
        w.Queue.reserve(QueueLimit);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("not enough memory for a " + std::to_string(w.Width) + " x " +
                              std::to_string(w.Height) + " screen");
    }
    w.Form = &form;
}

void ShowWindow(TForm& form)
{
    TWebState& w = Web();
    if (w.Form != &form || w.Shown)
        return;
    WebShowCanvas();
    EmscriptenVisibilityChangeEvent visibility{};
    w.Hidden = emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS &&
               visibility.hidden;
    w.Shown = true;
    WebTellPage("shown", nullptr);
    // The first turn runs from the browser's loop, once the program's start-up has returned.
    ScheduleTurn(0);
}

void DestroyWindow(TForm& form)
{
    TWebState& w = Web();
    if (w.Form != &form)
        return;
    w.Form = nullptr;
    w.Queue.clear();
    CancelCallbacks();
    WebCloseCanvas();
}

uint64_t Milliseconds()
{
    const double now = emscripten_get_now();
    return Web().LastClock = now > 0 ? uint64_t(now) : 0;
}

void WaitForEvents(int) {}

void ShowMessage(const std::string& text)
{
    ReportError(text);
    WebTellPage(Web().Shown ? "message" : "failed", text.c_str());
}

}  // namespace WebHost

// Errors are shown on the page.
const TBackend WebBackend =
    TESSARINE_HOST_TABLE("web", (THostFeatures{.MessageBoxes = true}), false, WebHost);
