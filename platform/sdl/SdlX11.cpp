// The X11 helpers of the SDL host. They support:
// - a connection of their own to the display SDL uses, for checks and watching;
// - checking a window id (BadWindow is caught, not fatal) and watching that window for size
//   changes and destruction;
// - the screen-change notices XRandR sends (X11Monitors reads the monitors);
// - an I/O error handler: a connection that breaks ends the process at once with 1 and one line;
// - an X error handler that turns errors about the watched window into "the window is gone" and
//   hands every other error to the handler that was there before (SDL's, then Xlib's);
// - SDL's connection and window, looked up once through SDL_GetWindowWMInfo: following a
//   foreign window's size, reading the window's size, moving and resizing it;
// - checked requests on either connection, whose X error is recorded and not fatal;
// - waiting for input on both connections with one poll;
// - taking on a foreign window with the server held still, so that it cannot go away while SDL
//   sets it up.
#include "platform/sdl/SdlX11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/Host.h"
#include "platform/sdl/X11Seen.h"

namespace {

struct TX11State {
    Display* Own;
    bool HandlerSet;
    // A checked request runs on this connection: its error is recorded, not fatal.
    Display* Trapping;
    unsigned char TrappedError;
    Window Watched;
    bool Gone;
    bool HaveRandr;
    int RandrEventBase;
    // SDL's connection and window, once its window is known.
    Display* SdlDisplay;
    Window SdlWindow;
    // The first error that was about nothing known to be gone: its code and request, for the
    // program to report on its next turn.
    bool Refused;
    unsigned char RefusedCode;
    unsigned char RefusedRequest;
};

// Trivially destructible: the error handler may still be called while the process exits.
TX11State X{};

int OnXError(Display* display, XErrorEvent* e)
{
    if (X.Trapping && display == X.Trapping) {
        X.TrappedError = e->error_code;
        return 0;
    }
    // A foreign window can be destroyed at any moment by its owner; what was under way on it
    // (a copy of the frame, SDL's clean-up) then fails, and that is the end of the work, not an
    // error to report.
    if (X.Watched && e->resourceid == X.Watched &&
        (e->error_code == BadWindow || e->error_code == BadDrawable)) {
        X.Gone = true;
        return 0;
    }
    // Once the window is gone, what was made for it (a graphics context, an image) fails too.
    if (X.Gone)
        return 0;
    // Anything else ends the run with a line of its own, on the program's next turn: the
    // handler that was there before (Xlib's) would print four lines and end the process from
    // inside whatever call received the error, SDL's teardown included.
    if (!X.Refused) {
        X.Refused = true;
        X.RefusedCode = e->error_code;
        X.RefusedRequest = e->request_code;
    }
    return 0;
}

// A connection that breaks (the server ended, was killed, the network went) cannot be used again,
// and nothing that talks to the server can finish: not SDL's teardown, not the window's. Xlib's
// own handler would print its lines and call exit(), whose handlers would then try exactly that
// and spin on the dead connection. The program ends here instead, at once, with one line.
int OnXIOError(Display*)
{
    ReportError("the X display went away");
    _exit(1);
}

}  // namespace

namespace SdlX11 {

bool Checked(Display* display, const std::function<bool()>& request)
{
    XSync(display, False);
    // Ours for the moment, whoever took the reports since (SDL sets its own now and then).
    XErrorHandler previous = XSetErrorHandler(OnXError);
    X.Trapping = display;
    X.TrappedError = Success;
    const bool ok = request();
    XSync(display, False);
    X.Trapping = nullptr;
    XSetErrorHandler(previous);
    return ok && X.TrappedError == Success;
}

bool UseSdlWindow(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    X.SdlDisplay = info.info.x11.display;
    X.SdlWindow = info.info.x11.window;
    return X.SdlDisplay != nullptr;
}

void ForgetSdlWindow()
{
    X11Seen::Forget();
    X.SdlWindow = 0;
}

void WatchSeen()
{
    if (X.Own && X.SdlWindow && !X.Gone)
        Checked(X.Own, [] {
            X11Seen::Watch(X.Own, X.SdlWindow, X.SdlWindow == DefaultRootWindow(X.Own));
            return true;
        });
}
Display* OwnDisplay() { return X.Own; }
bool HasRandr() { return X.Own && X.HaveRandr; }
Display* SdlDisplay() { return X.SdlDisplay; }
unsigned long SdlWindow() { return X.SdlWindow; }

void TakeErrors()
{
    // Set every time: whoever set another meanwhile (SDL restores what it found) is overruled.
    XSetIOErrorHandler(OnXIOError);
    if (X.HandlerSet)
        return;
    XSetErrorHandler(OnXError);
    X.HandlerSet = true;
}

bool Open()
{
    if (X.Own)
        return true;
    X.Own = XOpenDisplay(nullptr);
    if (!X.Own)
        return false;
    int errorBase = 0;
    X.HaveRandr = XRRQueryExtension(X.Own, &X.RandrEventBase, &errorBase);
    if (X.HaveRandr)
        XRRSelectInput(X.Own, DefaultRootWindow(X.Own),
                       RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    XFlush(X.Own);
    return true;
}

void Close()
{
    X11Seen::Forget();
    if (X.Own)
        XCloseDisplay(X.Own);
    X.Own = nullptr;
    // The watched window stays known: an error about it that arrives late is still harmless.
    X.SdlDisplay = nullptr;
    X.SdlWindow = 0;
}

bool IsOpen() { return X.Own != nullptr; }

uint64_t RootWindowId() { return X.Own ? uint64_t(DefaultRootWindow(X.Own)) : 0; }

TPoint WatchWindow(uint64_t id)
{
    const auto refuse = [&] {
        char text[96];
        const auto n = static_cast<unsigned long long>(id);
        std::snprintf(text, sizeof text, "0x%llx (%llu) is not a window", n, n);
        return EArgumentException(text);
    };
    // X resource ids have 29 bits; anything wider names nothing.
    if (!X.Own || id == 0 || id > 0x1FFFFFFFu)
        throw refuse();
    const Window w = Window(id);
    XWindowAttributes a{};
    if (!Checked(X.Own, [&] { return XGetWindowAttributes(X.Own, w, &a) != 0; }))
        throw refuse();
    // An InputOnly window has no pixels: nothing can be drawn in it.
    if (a.c_class == InputOnly) {
        char text[112];
        const auto n = static_cast<unsigned long long>(id);
        std::snprintf(text, sizeof text, "0x%llx (%llu) is an InputOnly window, which shows nothing drawn in it", n, n);
        throw EArgumentException(text);
    }
    // The window's own structure events: its size and its destruction. Another client's
    // selection on the same window is not touched.
    if (!Checked(X.Own, [&] {
            XSelectInput(X.Own, w, StructureNotifyMask);
            return true;
        }))
        throw refuse();
    X.Watched = w;
    X.Gone = false;
    return TPoint{a.width, a.height};
}

void ClearRoot()
{
    if (!X.Own || X.Gone || X.Watched != DefaultRootWindow(X.Own))
        return;
    XClearWindow(X.Own, X.Watched);
    XSync(X.Own, False);
}

TNews Poll()
{
    TNews news;
    if (!X.Own)
        return news;
    while (XPending(X.Own)) {
        XEvent e;
        XNextEvent(X.Own, &e);
        if (X11Seen::Take(e))
            continue;
        if (X.HaveRandr && (e.type == X.RandrEventBase + RRScreenChangeNotify ||
                            e.type == X.RandrEventBase + RRNotify)) {
            XRRUpdateConfiguration(&e);
            news.DisplayChanged = true;
        } else if (X.Watched && e.type == DestroyNotify && e.xdestroywindow.window == X.Watched) {
            X.Gone = true;
        } else if (X.Watched && e.type == ConfigureNotify && e.xconfigure.window == X.Watched) {
            news.WindowResized = true;
        }
    }
    news.WindowGone = X.Gone;
    return news;
}

bool WindowGone() { return X.Gone; }

bool WindowGoneNow()
{
    if (X.Gone)
        return true;
    if (!X.Own || !X.Watched)
        return false;
    XWindowAttributes a{};
    if (!Checked(X.Own, [&] { return XGetWindowAttributes(X.Own, X.Watched, &a) != 0; }))
        X.Gone = true;
    return X.Gone;
}

bool Refusal(std::string& what)
{
    if (!X.Refused)
        return false;
    // An error about something else can come before the news that the window went away.
    if (WindowGoneNow())
        return false;
    char name[80] = "";
    XGetErrorText(X.Own ? X.Own : X.SdlDisplay, X.RefusedCode, name, sizeof name);
    what = std::string("the X server refused a request (") + name + ", request " +
           std::to_string(X.RefusedRequest) + ")";
    X.Refused = false;
    return true;
}

void Sync()
{
    if (X.SdlDisplay)
        XSync(X.SdlDisplay, False);
}

SDL_Window* CreateWindowFrom(uint64_t id)
{
    // SDL's connection is reached only through a window of SDL's: a hidden one, made for this.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    const bool known = UseSdlWindow(probe);
    ForgetSdlWindow();
    if (probe)
        SDL_DestroyWindow(probe);
    if (!known) {
        SDL_SetError("SDL's connection to the X server is out of reach");
        return nullptr;
    }
    Display* display = X.SdlDisplay;
    // While the server is grabbed it serves SDL's connection only, so the owner cannot destroy
    // the window until SDL has it. Nothing SDL does here waits for another client: the program
    // opens no input method server in this mode (see the host's start-up).
    XGrabServer(display);
    XWindowAttributes a{};
    const bool there = XGetWindowAttributes(display, Window(id), &a) != 0 && !X.Gone;
    SDL_Window* window =
        there ? SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t(id))) : nullptr;
    XUngrabServer(display);
    XFlush(display);
    if (!there)
        SDL_SetError("the window went away");
    return window;
}

void FollowSize()
{
    // Not on the root window: SDL takes the root's size change for a move of one of its own
    // windows and asks where it went, of a window that has none (BadWindow). The own connection
    // watches the root's size instead.
    if (!X.SdlWindow || X.SdlWindow == DefaultRootWindow(X.SdlDisplay))
        return;
    // Added to what SDL's connection selects already; the owner's selection stays as it was.
    XWindowAttributes a{};
    if (XGetWindowAttributes(X.SdlDisplay, X.SdlWindow, &a))
        XSelectInput(X.SdlDisplay, X.SdlWindow, a.your_event_mask | StructureNotifyMask);
    XFlush(X.SdlDisplay);
}

bool WindowSize(TPoint& size)
{
    XWindowAttributes a{};
    if (!X.SdlWindow || !XGetWindowAttributes(X.SdlDisplay, X.SdlWindow, &a) || X.Gone)
        return false;
    size = TPoint{a.width, a.height};
    return true;
}

void Cover(const SDL_Rect& area)
{
    if (!X.SdlWindow)
        return;
    XMoveResizeWindow(X.SdlDisplay, X.SdlWindow, area.x, area.y, unsigned(area.w), unsigned(area.h));
    XFlush(X.SdlDisplay);
}

TWaitResult WaitForInput(int ms, const sigset_t* duringWait)
{
    TWaitResult result;
    if (!X.SdlDisplay)
        return result;
    result.Waited = true;
    // Events already read into a queue would not wake the poll. A flush (the one presenting
    // made, or this one) reads what has arrived into SDL's queue, so counting the queues needs
    // no further read: two system calls a turn that nearly always found nothing.
    XFlush(X.SdlDisplay);
    if (XEventsQueued(X.SdlDisplay, QueuedAlready) > 0 ||
        (X.Own && XEventsQueued(X.Own, QueuedAlready) > 0))
        return result;
    pollfd p[2] = {{ConnectionNumber(X.SdlDisplay), POLLIN, 0},
                   {X.Own ? ConnectionNumber(X.Own) : -1, POLLIN, 0}};
    timespec limit{ms / 1000, long(ms % 1000) * 1000000L};
    if (ppoll(p, X.Own ? 2 : 1, ms < 0 ? nullptr : &limit, duringWait) < 0)
        return result;
    result.Display = p[0].revents != 0;
    result.Own = X.Own && p[1].revents != 0;
    return result;
}

}  // namespace SdlX11
