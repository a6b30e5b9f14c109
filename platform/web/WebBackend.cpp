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
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Forms.h"
#include "platform/Input.h"
#include "platform/Keys.h"
#include "platform/web/WebWatch.h"

namespace {

// An input, or a new size of the viewport in device pixels (Resize): taken in the order they
// came, so a press is read at the size it was made at.
struct TWebEvent {
    TInputEvent Input;
    bool Resize = false;
    int Width = 0;
    int Height = 0;
};

// Every event is followed by a turn that takes it, so the queue only fills while the page is
// hidden; beyond this, input is dropped rather than kept for a program that does not run.
constexpr size_t QueueLimit = 256;

struct TWebState {
    bool Up = false;
    int Width = 0;
    int Height = 0;
    TForm* Form = nullptr;
    bool Shown = false;
    bool Hidden = false;
    bool Ended = false;
    bool Paused = false;
    // A drawn frame (one after a tick) has been shown: a paused page still starts on a picture.
    bool FirstShown = false;
    // A size the viewport took while paused, taken when the ticks resume.
    int PendingWidth = 0;
    int PendingHeight = 0;
    // The clock as the last turn read it: the next wake-up counts from there.
    uint64_t LastClock = 0;
    bool WakeArmed = false;
    long FrameRequest = 0;
    int Buttons = 0;
    std::vector<uint32_t> Rgba;
    std::vector<TWebEvent> Queue;
};

// Never destroyed, so static destructors elsewhere may still call in.
TWebState& Web()
{
    static TWebState* s = new TWebState;
    return *s;
}

}  // namespace

TWebWatch& WebWatch()
{
    static TWebWatch watch;
    return watch;
}

TPoint WebScreenSize() { return TPoint{Web().Width, Web().Height}; }
bool WebPageHidden() { return Web().Hidden; }

namespace {

// clang-format off
// Finds the page's canvas and its 2D context and sizes it in device pixels; 0 when either is missing.
EM_JS(int, WebOpenCanvas, (int* size), {
    var canvas = Module["canvas"];
    var ctx = null;
    try {
        ctx = canvas && canvas.getContext ? canvas.getContext("2d", {alpha: false}) : null;
    } catch (e) {
        ctx = null;
    }
    if (!ctx)
        return 0;
    // The viewport in device pixels.
    function deviceSize() {
        var ratio = window.devicePixelRatio || 1;
        return [Math.max(1, Math.round(window.innerWidth * ratio)),
                Math.max(1, Math.round(window.innerHeight * ratio))];
    }
    var size0 = deviceSize();
    canvas.width = size0[0];
    canvas.height = size0[1];
    Module["tessarineScreen"] = {canvas: canvas, ctx: ctx, width: size0[0], height: size0[1],
                                 image: null, deviceSize: deviceSize, listeners: []};
    HEAP32[size >> 2] = size0[0];
    HEAP32[(size >> 2) + 1] = size0[1];
    return 1;
});

// The canvas takes the size of the program's screen (which clears it).
EM_JS(void, WebSizeCanvas, (int width, int height), {
    var s = Module["tessarineScreen"];
    s.width = s.canvas.width = width;
    s.height = s.canvas.height = height;
    s.image = null;
});

// Shows the canvas, tells the program when the viewport's size in device pixels changes and
// forwards the primary pointer's events in the program's pixels.
EM_JS(void, WebShowCanvas, (), {
    var s = Module["tessarineScreen"];
    function pixel(v) {
        return Math.max(-2147483648, Math.min(2147483647, Math.floor(v))) | 0;
    }
    // The canvas fills the viewport; until the program has followed a change of size, its
    // picture is shown whole and centred (object-fit: contain), and pointer positions follow that.
    function pointer(kind) {
        return function(e) {
            if (!e.isPrimary)
                return;
            var box = s.canvas.getBoundingClientRect();
            var scale = Math.min(box.width / s.width, box.height / s.height) || 1;
            var left = box.left + (box.width - s.width * scale) / 2;
            var top = box.top + (box.height - s.height * scale) / 2;
            var mods = (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
            _WebPointer(kind, e.button, e.buttons, mods, pixel((e.clientX - left) / scale),
                        pixel((e.clientY - top) / scale));
        };
    }
    function listen(target, type, handler) {
        target.addEventListener(type, handler);
        s.listeners.push([target, type, handler]);
    }
    function resized() {
        var size = s.deviceSize();
        _WebResize(size[0], size[1]);
    }
    // A change of the pixel ratio alone (browser zoom, a move to another monitor) need not
    // resize the viewport in CSS pixels: a media query on the present ratio says when it changes.
    function watchRatio() {
        if (!window.matchMedia)
            return;
        var query = window.matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
        var changed = function() {
            query.removeEventListener("change", changed);
            if (s.listeners.length) {
                resized();
                watchRatio();
            }
        };
        if (query.addEventListener)
            query.addEventListener("change", changed);
    }
    s.canvas.style.visibility = "visible";
    listen(window, "resize", resized);
    watchRatio();
    listen(window, "pointermove", pointer(0));
    listen(window, "pointerdown", pointer(1));
    // A right press belongs to the program, not to the browser's menu.
    listen(window, "contextmenu", function(e) { e.preventDefault(); });
});

// Takes the canvas off the page and stops listening.
EM_JS(void, WebCloseCanvas, (), {
    var s = Module["tessarineScreen"];
    if (!s)
        return;
    s.listeners.forEach(function(l) { l[0].removeEventListener(l[1], l[2]); });
    s.listeners = [];
    s.canvas.style.visibility = "hidden";
});

// Puts the rectangle (x, y, w, h) of the RGBA pixels at rgba onto the canvas. The image is a view
// of the program's memory, made again only when that memory has moved.
EM_JS(void, WebPut, (const uint32_t* rgba, int x, int y, int w, int h), {
    var s = Module["tessarineScreen"];
    if (!s.image || s.image.data.buffer !== HEAPU8.buffer || s.imageAt !== rgba ||
        s.image.width !== s.width || s.image.height !== s.height) {
        var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, s.width * s.height * 4);
        s.image = new ImageData(bytes, s.width, s.height);
        s.imageAt = rgba;
    }
    s.ctx.putImageData(s.image, 0, 0, x, y, w, h);
});

// Calls WebWake once the clock reaches due (milliseconds of performance.now()), never before.
// A timeout alone fires 0.3 to 1 ms late, each time; so it is set to end a little before the
// moment, by what timeouts have lately been late, and a message to this page (which comes
// within microseconds and is not clamped as nested timeouts are) covers the rest.
EM_JS(void, WebWakeAt, (double due), {
    var c = Module["tessarineClock"];
    if (!c) {
        c = Module["tessarineClock"] = {timer: 0, due: 0, armed: false, late: 1, asked: 0,
                                        channel: new MessageChannel()};
        c.check = function() {
            c.timer = 0;
            if (!c.armed)
                return;
            var now = performance.now();
            if (c.asked) {
                c.late += (Math.min(4, Math.max(0, now - c.asked)) - c.late) / 8;
                c.asked = 0;
            }
            var left = c.due - now;
            if (left <= 0) {
                c.armed = false;
                _WebWake();
            } else if (left > c.late + 0.25) {
                c.asked = now + left - c.late - 0.25;
                c.timer = setTimeout(c.check, left - c.late - 0.25);
            } else {
                c.channel.port2.postMessage(0);
            }
        };
        c.channel.port1.onmessage = c.check;
    }
    if (c.timer)
        clearTimeout(c.timer);
    c.timer = 0;
    c.asked = 0;
    c.due = due;
    c.armed = true;
    c.check();
});

EM_JS(void, WebWakeCancel, (), {
    var c = Module["tessarineClock"];
    if (!c)
        return;
    if (c.timer)
        clearTimeout(c.timer);
    c.timer = 0;
    c.armed = false;
});

// Tells the page what happened: 'shown', 'ended', 'failed' (start-up) or 'message'.
EM_JS(void, WebTellPage, (const char* what, const char* text), {
    var page = Module["tessarine"] || {};
    var name = UTF8ToString(what);
    if (typeof page[name] === "function")
        page[name](text ? UTF8ToString(text) : "");
});
// clang-format on

// The browser's key names to virtual keys; 0 for a key the program has no name for. Letters and
// digits come from the key's meaning, or from its place on the keyboard when Shift or the layout
// gives it another character.
uint16_t VirtualKey(const char* key, const char* code)
{
    static const struct {
        const char* Name;
        uint16_t Key;
    } named[] = {
        {"Escape", vkEscape}, {"Esc", vkEscape},    {"Enter", vkReturn},  {" ", vkSpace},
        {"Spacebar", vkSpace}, {"Backspace", vkBack}, {"Tab", vkTab},
    };
    for (const auto& n : named)
        if (std::strcmp(key, n.Name) == 0)
            return n.Key;
    if (key[0] && !key[1])
        if (const uint16_t k = LetterOrDigitKey(uint8_t(key[0])))
            return k;
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && !code[4])
        return uint16_t(vkA + (code[3] - 'A'));
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && !code[6])
        return uint16_t(vk0 + (code[5] - '0'));
    return 0;
}

void ScheduleTurn(int wait);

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
// late one is simply late: the timers count their next tick from when they ran.
void ScheduleTurn(int wait)
{
    TWebState& w = Web();
    CancelWake();
    if (wait < 0 || w.Hidden || w.Ended || TicksHeld())
        return;
    w.WakeArmed = true;
    WebWakeAt(double(w.LastClock) + double(wait));
}

void ApplyResize(int width, int height)
{
    TWebState& w = Web();
    if (TicksHeld()) {
        // The picture stays while paused; the new size is taken with the next tick.
        w.PendingWidth = width;
        w.PendingHeight = height;
        return;
    }
    w.PendingWidth = w.PendingHeight = 0;
    if (width == w.Width && height == w.Height)
        return;
    try {
        w.Rgba.assign(size_t(width) * size_t(height), 0xFF000000u);
    } catch (const std::bad_alloc&) {
        WebBackend.ShowMessage("not enough memory for a " + std::to_string(width) + " x " +
                             std::to_string(height) + " screen; the animation keeps its size");
        return;
    }
    w.Width = width;
    w.Height = height;
    w.Form->DispatchResize();
    const TPixelBuffer& pixels = w.Form->WindowPixels();
    WebSizeCanvas(pixels.Width(), pixels.Height());
}

void Post(const TWebEvent& e)
{
    TWebState& w = Web();
    if (!w.Form || w.Ended)
        return;
    if (w.Queue.size() < QueueLimit)
        w.Queue.push_back(e);
    RunTurn();
}

// Sends the rectangles the form's presenter hands over to the canvas; how many there were.
int PresentChanges()
{
    TWebState& w = Web();
    if (!w.Form)
        return 0;
    TPixelBuffer& pixels = w.Form->WindowPixels();
    const TPresentPlan plan = w.Form->TakePresentPlan(TPoint{w.Width, w.Height});
    if (pixels.Width() != w.Width || pixels.Height() != w.Height)
        return 0;
    for (int i = 0; i < plan.Count; ++i) {
        const TRect& r = plan.Rects[i];
        // 0x00RRGGBB to the canvas's bytes R, G, B, A: a little-endian 0xAABBGGRR.
        for (int y = r.Top; y < r.Bottom; ++y) {
            const uint32_t* src = pixels.Row(y);
            uint32_t* dst = w.Rgba.data() + size_t(y) * size_t(w.Width);
            for (int x = r.Left; x < r.Right; ++x) {
                const uint32_t p = src[x];
                dst[x] = 0xFF000000u | (p & 0x0000FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
            }
        }
        WebPut(w.Rgba.data(), r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    }
    // The window before the first tick is only its black background: a page paused from the
    // start (reduced motion) still ticks until a drawn frame is on the canvas.
    if (plan.Count && Application->TimerTicks() > 0)
        w.FirstShown = true;
    return plan.Count;
}

EM_BOOL OnAnimationFrame(double, void*)
{
    TWebState& w = Web();
    w.FrameRequest = 0;
    const double start = emscripten_get_now();
    const int rects = PresentChanges();
    if (WebWatch().Presented)
        WebWatch().Presented(emscripten_get_now() - start, rects);
    return EM_FALSE;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* e, void*)
{
    const uint16_t key = VirtualKey(e->key, e->code);
    if (!key)
        return EM_FALSE;
    const int mods = (e->shiftKey ? 1 : 0) | (e->ctrlKey ? 2 : 0) | (e->altKey ? 4 : 0);
    Post(TWebEvent{KeyDownEvent(key, ShiftState(unsigned(mods), unsigned(Web().Buttons)))});
    // Keys that would scroll or move the focus stay with the program; with Ctrl, Alt or Meta, or
    // a letter or digit, the browser's own shortcuts (reload, find, ...) still work.
    const bool plain = !e->ctrlKey && !e->altKey && !e->metaKey;
    return plain && key < vk0 ? EM_TRUE : EM_FALSE;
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

}  // namespace

// Called by the page's pointer listeners; kind 0 is a move, 1 a press. button and buttons are the
// Pointer Events' own numbers.
extern "C" EMSCRIPTEN_KEEPALIVE void WebPointer(int kind, int button, int buttons, int mods, int x,
                                                int y)
{
    Web().Buttons = buttons;
    // The buttons as Pointer Events number them (primary, a touch or pen contact too;
    // secondary; auxiliary) are btnLeft, btnRight and btnMiddle.
    const TShiftState shift = ShiftState(unsigned(mods), unsigned(buttons));
    if (kind == 0) {
        Post(TWebEvent{MouseMoveEvent(shift, x, y)});
    } else {
        const TMouseButton b = button == 2 ? mbRight : button == 1 ? mbMiddle : mbLeft;
        Post(TWebEvent{MouseDownEvent(b, shift, x, y)});
    }
}

// Called by the page's resize listener with the viewport's size in device pixels.
extern "C" EMSCRIPTEN_KEEPALIVE void WebResize(int width, int height)
{
    if (width < 1 || height < 1)
        return;
    Post(TWebEvent{{}, true, width, height});
}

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

namespace {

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

void DispatchEvents(TApplication& app)
{
    TWebState& w = Web();
    // By index: a handler may end the program, and then nothing more is dispatched.
    for (size_t i = 0; i < w.Queue.size() && !app.Terminated() && w.Form; ++i) {
        const TWebEvent e = w.Queue[i];
        if (e.Resize) {
            ApplyResize(e.Width, e.Height);
            continue;
        }
        if (WebWatch().Input)
            WebWatch().Input(e.Input);
        w.Form->Dispatch(e.Input);
    }
    w.Queue.clear();
}

void Present(TForm& form)
{
    TWebState& w = Web();
    if (w.Form != &form || !w.Shown || w.Hidden || w.FrameRequest)
        return;
    if (!form.PresentPending())
        return;
    w.FrameRequest = emscripten_request_animation_frame(OnAnimationFrame, nullptr);
}

// Never called: the browser's loop calls the turns.
void WaitForEvents(int) {}

void ShowMessage(const std::string& text)
{
    ReportError(text);
    WebTellPage(Web().Shown ? "message" : "failed", text.c_str());
}

}  // namespace

// The calls are this file's own, in its unnamed namespace: no namespace to name.
const TBackend WebBackend = TESSARINE_HOST_TABLE("web", THostFeatures{}, false, );
