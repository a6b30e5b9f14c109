// The X11 helpers of the SDL host. They support:
// - a connection of their own to the display SDL uses, for checks and watching;
// - checking a window id (BadWindow is caught, not fatal) and watching that window for size
//   changes and destruction;
// - the monitors from XRandR (1.5 and later) or Xinerama, and the screen-change notices XRandR
//   sends;
// - an X error handler that turns errors about the watched window into "the window is gone" and
//   hands every other error to the handler that was there before (SDL's, then Xlib's);
// - SDL's own window reached through SDL_GetWindowWMInfo: following a foreign window's size,
//   reading a window's size, moving and resizing a window; taking on a foreign window with the
//   server held still, so that it cannot go away while SDL sets it up.
#include "platform/sdl/SdlX11.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <cstdio>
#include <string>

#include "platform/Host.h"

namespace {

struct TX11State {
    Display* Own;
    bool HandlerSet;
    // A synchronous check on the own connection is running: its error is recorded, not fatal.
    bool Trapping;
    unsigned char TrappedError;
    Window Watched;
    bool Gone;
    bool HaveRandr;
    int RandrEventBase;
    // SDL's connection, once its window is known.
    Display* SdlDisplay;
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
    if (X.Trapping && display == X.Own) {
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

// Runs a request on the own connection and waits for its answer; false if the server refused it.
template <class F>
bool Checked(F&& request)
{
    XSync(X.Own, False);
    X.Trapping = true;
    X.TrappedError = Success;
    const bool ok = request();
    XSync(X.Own, False);
    X.Trapping = false;
    return ok && X.TrappedError == Success;
}

bool SdlWindowInfo(SDL_Window* window, Display*& display, Window& xwindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    X.SdlDisplay = display;
    return true;
}

}  // namespace

namespace SdlX11 {

void TakeErrors()
{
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
    if (X.Own)
        XCloseDisplay(X.Own);
    X.Own = nullptr;
    // The watched window stays known: an error about it that arrives late is still harmless.
    X.SdlDisplay = nullptr;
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
    if (!Checked([&] { return XGetWindowAttributes(X.Own, w, &a) != 0; }))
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
    if (!Checked([&] {
            XSelectInput(X.Own, w, StructureNotifyMask);
            return true;
        }))
        throw refuse();
    X.Watched = w;
    X.Gone = false;
    return TPoint{a.width, a.height};
}

bool LargestScreen(TPoint& size)
{
    if (!X.Own)
        return false;
    const Window root = DefaultRootWindow(X.Own);
    int minW, minH, maxW = 0, maxH = 0;
    if (X.HaveRandr && XRRGetScreenSizeRange(X.Own, root, &minW, &minH, &maxW, &maxH) &&
        maxW > 0 && maxH > 0) {
        size = TPoint{maxW, maxH};
        return true;
    }
    Window r;
    int x, y;
    unsigned w, h, border, depth;
    if (!XGetGeometry(X.Own, root, &r, &x, &y, &w, &h, &border, &depth))
        return false;
    size = TPoint{int(w), int(h)};
    return true;
}

void ClearRoot()
{
    if (!X.Own || X.Gone || X.Watched != DefaultRootWindow(X.Own))
        return;
    XClearWindow(X.Own, X.Watched);
    XSync(X.Own, False);
}

std::vector<TMonitor> Monitors()
{
    std::vector<TMonitor> monitors;
    if (!X.Own)
        return monitors;
    const Window root = DefaultRootWindow(X.Own);
    int major = 0, minor = 0;
    if (X.HaveRandr && XRRQueryVersion(X.Own, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        if (XRRMonitorInfo* list = XRRGetMonitors(X.Own, root, True, &count)) {
            for (int i = 0; i < count; ++i) {
                const XRRMonitorInfo& m = list[i];
                monitors.push_back(TMonitor{TRect{m.x, m.y, m.x + m.width, m.y + m.height},
                                            m.primary != 0});
            }
            XRRFreeMonitors(list);
        }
    }
    if (!monitors.empty())
        return monitors;
    int event = 0, error = 0, count = 0;
    if (XineramaQueryExtension(X.Own, &event, &error) && XineramaIsActive(X.Own)) {
        if (XineramaScreenInfo* heads = XineramaQueryScreens(X.Own, &count)) {
            for (int i = 0; i < count; ++i) {
                const XineramaScreenInfo& h = heads[i];
                monitors.push_back(TMonitor{
                    TRect{h.x_org, h.y_org, h.x_org + h.width, h.y_org + h.height}, i == 0});
            }
            XFree(heads);
        }
    }
    return monitors;
}

bool PrimaryArea(SDL_Rect& area)
{
    if (!X.Own)
        return false;
    const std::vector<TMonitor> monitors = Monitors();
    const int primary = PrimaryMonitor(monitors);
    if (primary >= 0) {
        const TRect& r = monitors[size_t(primary)].Area;
        area = SDL_Rect{r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
        return true;
    }
    // Without monitors to ask about, the whole screen is the root window.
    Window r;
    int x, y;
    unsigned w, h, border, depth;
    if (!XGetGeometry(X.Own, DefaultRootWindow(X.Own), &r, &x, &y, &w, &h, &border, &depth))
        return false;
    area = SDL_Rect{0, 0, int(w), int(h)};
    return true;
}

TNews Poll()
{
    TNews news;
    if (!X.Own)
        return news;
    while (XPending(X.Own)) {
        XEvent e;
        XNextEvent(X.Own, &e);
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
    if (!Checked([&] { return XGetWindowAttributes(X.Own, X.Watched, &a) != 0; }))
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

int ConnectionFd() { return X.Own ? ConnectionNumber(X.Own) : -1; }

bool HasQueued() { return X.Own && XEventsQueued(X.Own, QueuedAlready) > 0; }

void Sync()
{
    if (X.SdlDisplay)
        XSync(X.SdlDisplay, False);
}

SDL_Window* CreateWindowFrom(uint64_t id)
{
    // SDL's connection is reached only through a window of SDL's: a hidden one, made for this.
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    Display* display = nullptr;
    Window probeWindow = 0;
    const bool known = SdlWindowInfo(probe, display, probeWindow);
    if (probe)
        SDL_DestroyWindow(probe);
    if (!known) {
        SDL_SetError("SDL's connection to the X server is out of reach");
        return nullptr;
    }
    // While the server is grabbed it serves SDL's connection only, so the owner cannot destroy
    // the window until SDL has it. Nothing SDL does here waits for another client: the program
    // opens no input method server in this mode (see the backend's start-up).
    XGrabServer(display);
    XWindowAttributes a{};
    const bool there = XGetWindowAttributes(display, Window(id), &a) != 0 && !X.Gone;
    SDL_Window* window = there ? SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t(id))) : nullptr;
    XUngrabServer(display);
    XFlush(display);
    if (!there)
        SDL_SetError("the window went away");
    return window;
}

void FollowSize(SDL_Window* window)
{
    Display* display;
    Window w;
    if (!SdlWindowInfo(window, display, w))
        return;
    // Not on the root window: SDL takes the root's size change for a move of one of its own
    // windows and asks where it went, of a window that has none (BadWindow). The own connection
    // watches the root's size instead.
    if (w == DefaultRootWindow(display))
        return;
    // Added to what SDL's connection selects already; the owner's selection stays as it was.
    XWindowAttributes a{};
    if (XGetWindowAttributes(display, w, &a))
        XSelectInput(display, w, a.your_event_mask | StructureNotifyMask);
    XFlush(display);
}

bool WindowSize(SDL_Window* window, TPoint& size)
{
    Display* display;
    Window w;
    if (!SdlWindowInfo(window, display, w))
        return false;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, w, &a) || X.Gone)
        return false;
    size = TPoint{a.width, a.height};
    return true;
}

void Cover(SDL_Window* window, const SDL_Rect& area)
{
    Display* display;
    Window w;
    if (!SdlWindowInfo(window, display, w))
        return;
    XMoveResizeWindow(display, w, area.x, area.y, unsigned(area.w), unsigned(area.h));
    XFlush(display);
}

}  // namespace SdlX11
