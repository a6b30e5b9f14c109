// The real-window backend, on SDL2. It supports:
// - one borderless window covering the primary display (fullscreen-desktop), hidden until shown,
//   leaving the pointer where it was; on X11, when the display changes resolution, the window is
//   made to cover it again;
// - as a screen saver (X11 only): drawing in a window another program made, given by id or the
//   root window, following its size and ending quietly with 0 when it goes away; or in an
//   ordinary resizable window of its own; or, for the screen saver --saver starts (one process
//   a monitor, app/X11Saver), an override-redirect window over the monitor, the pointer hidden,
//   keyboard and pointer grabbed by the first process, which covers the monitors without a
//   figure in black (platform/sdl/X11Saver);
// - only the x11 and wayland video drivers, so no display means a clear start-up error;
// - the screen size: the primary display's, the own window's client area or the given window's,
//   reported to the form whenever it changes;
// - the millisecond clock the portable scheduling runs on, and waiting for events between turns
//   (on X11 with one poll on the connection);
// - on X11, whether the window can be seen (X11Seen): unmapped or iconified, fully obscured,
//   _NET_WM_STATE_HIDDEN, the monitor powered off (DPMS), a daemon's window unmapped;
// - Esc, Return, Space, Backspace, Tab, letters and digits as virtual-key codes, with
//   Shift/Ctrl/Alt (other keys are not dispatched);
// - mouse moves with the held buttons, button presses;
// - close requests from the window manager, SIGINT and SIGTERM (SDL posts them as quit events;
//   one that comes during the start waits until SDL's handlers are there), and SIGHUP, turned
//   into SIGTERM;
//   while a message box is up they end the process at once, and the box with it;
// - presenting only the rows and spans of the window that changed (the whole after an expose):
//   on X11 through a shared-memory image that is the window's pixels (platform/sdl/X11Screen),
//   elsewhere by copying the changed rectangles into SDL's window surface; a window that cannot
//   be drawn on fails the start-up, and fails the run if that happens later;
// - a display that goes away: the process ends at once with 1 and one line (SdlX11's I/O error
//   handler), whatever it was doing, with no further call on the dead connection;
// - exception messages on standard error and, when a display is up and the window is the
//   program's own, in a message box.
#include <SDL.h>
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/EndSignals.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlX11.h"
#include "platform/sdl/X11Saver.h"
#include "platform/sdl/X11Screen.h"
#include "platform/sdl/X11Seen.h"

namespace SdlHost {

// Trivially destructible, so it outlives every static destructor that may still call in.
TSdlState Sdl{};

namespace {

void Shutdown();

void Initialize(const THostBehaviour& behaviour)
{
    if (Sdl.VideoUp)
        return;
    Sdl.Behaviour = behaviour;
    // Pointer positions must stay on the window: no automatic capture while a button is held.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // Only drivers that put a window on a screen; without them SDL would fall back to an
    // invisible off-screen one. A driver named in the environment still takes precedence.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    // SDL holds the screen saver off unless told otherwise: it resets the X server's idle time
    // every 30 s (which also drives the display's power-down) and asks the desktop over D-Bus to
    // inhibit blanking. Only the desktop animation wants that.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER,
                Sdl.Behaviour.KeepDisplayAwake ? "0" : "1");
    // In another program's window the program takes no text, and the window is taken on with the
    // X server grabbed (SdlX11::CreateWindowFrom): an input method server, another client, could
    // not answer then, and SDL would wait for it forever. The X library's own input method needs
    // no server.
    if (InForeignWindow())
        setenv("XMODIFIERS", "@im=none", 1);
    SdlX11::TakeErrors();
    // SIGHUP (the session, or the idle daemon that started a screen saver, going away) ends the
    // program as SIGTERM does, which SDL turns into a close; unless it was started ignored.
    struct sigaction hup {};
    if (sigaction(SIGHUP, nullptr, &hup) == 0 && hup.sa_handler == SIG_DFL) {
        hup.sa_handler = [](int) { raise(SIGTERM); };
        sigemptyset(&hup.sa_mask);
        hup.sa_flags = SA_RESTART;
        sigaction(SIGHUP, &hup, nullptr);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw EOutOfResources(std::string("Tessarine needs a graphical display, and none could "
                                          "be opened (") +
                              SDL_GetError() + "). Set DISPLAY or run it on a desktop.");
    // SDL's signal handlers are in place (SIGINT and SIGTERM become quit events): a signal that
    // came during the start is let through now, and closes the program on its first turn.
    TakeEndSignals();
    ReleaseEndSignals();
    // SDL_VIDEODRIVER may name a driver that draws into memory only: the program would run
    // where nobody can see it or end it.
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* nowhere : {"dummy", "offscreen", "evdev"})
        if (driver && std::strcmp(driver, nowhere) == 0) {
            const std::string name = driver;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw EOutOfResources("SDL_VIDEODRIVER=" + name +
                                  " gives no display the program can show on; unset it, or name "
                                  "x11 or wayland");
        }
    // Again: SDL may have set an I/O error handler of its own.
    SdlX11::TakeErrors();
    Sdl.VideoUp = true;
    try {
        FindScreen();
    } catch (...) {
        Shutdown();
        throw;
    }
}

// The window goes (the shared image first), and the server has answered for it.
void CloseWindow()
{
    SdlX11::ReleaseSaver();
    X11Screen::Close();
    if (Sdl.Window) {
        SDL_DestroyWindow(Sdl.Window);
        SdlX11::Sync();
    }
    SdlX11::ForgetSdlWindow();
    Sdl.Window = nullptr;
    // Drawn on the root window, the last frame would stay on the desktop: it gets its
    // background back, as a screen saver leaves it.
    SdlX11::ClearRoot();
}

void Shutdown()
{
    // SDL gives the signals their default action back as it quits: one that comes now has
    // nothing left to end, and would only turn the program's exit into a death by signal.
    HoldEndSignals();
    CloseWindow();
    if (Sdl.VideoUp)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    Sdl.VideoUp = false;
    SDL_Quit();
    SdlX11::Close();
}

TPoint ScreenSize()
{
    if (!Sdl.VideoUp)
        DisplayBounds();  // raises the error
    return TPoint{Sdl.Screen.w, Sdl.Screen.h};
}

void CreateWindow(TForm& form)
{
    const SDL_Rect r = Sdl.Screen;
    switch (Placement()) {
    case THostPlacement::CoverMonitor: {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (form.BorderStyle() == bsNone)
            flags |= SDL_WINDOW_BORDERLESS;
        // SDL's full screen covers its own idea of the primary display; where that is not the
        // primary monitor, the window is placed over the monitor as it is.
        const SDL_Rect d = DisplayBounds();
        // A window above every other is one no window manager places or stacks: the screen
        // saver's, over its monitor.
        const bool topmost = Sdl.Behaviour.Topmost;
        if (form.WindowState() == wsMaximized && d.x == r.x && d.y == r.y && d.w == r.w &&
            d.h == r.h && !topmost)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, topmost ? "1" : "0");
        Sdl.Window = SDL_CreateWindow(form.Caption().c_str(), r.x, r.y, r.w, r.h, flags);
        break;
    }
    case THostPlacement::OwnWindow:
        Sdl.Window = SDL_CreateWindow(form.Caption().c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, r.w, r.h,
                                      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
        break;
    case THostPlacement::ForeignWindow:
    case THostPlacement::RootWindow:
        Sdl.Window = SdlX11::CreateWindowFrom(Sdl.ForeignWindow);
        if (Sdl.Window && SdlX11::UseSdlWindow(Sdl.Window))
            SdlX11::FollowSize();
        break;
    }
    if (!Sdl.Window) {
        ForeignWindowGoneAtStart();
        throw EOutOfResources(std::string("cannot create the window: ") + SDL_GetError());
    }
    Sdl.Form = &form;
    // A window SDL cannot draw on (a pixel format it does not know, no memory for the surface)
    // fails the start-up here, before anything is shown.
    if (!SDL_GetWindowSurface(Sdl.Window)) {
        ForeignWindowGoneAtStart();
        throw EOutOfResources(std::string("cannot draw on the window: ") + SDL_GetError());
    }
    // Where the X server shares an image with us, it becomes the window's pixels.
    Sdl.NoSharedImage = !SdlX11::UseSdlWindow(Sdl.Window);
}

void ShowWindow(TForm& form)
{
    if (Sdl.Form != &form || !Sdl.Window)
        return;
    if (InForeignWindow()) {
        // The window's owner shows it and owns the pointer.
        SdlX11::WatchSeen();
        PresentChanges();
        return;
    }
    // Going full screen without a window manager makes SDL warp the pointer to the middle of
    // the window; the user's pointer is put back where it was.
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_ShowWindow(Sdl.Window);
    SDL_RaiseWindow(Sdl.Window);
    int nowX = 0, nowY = 0;
    SDL_GetGlobalMouseState(&nowX, &nowY);
    if (nowX != x || nowY != y)
        SDL_WarpMouseGlobal(x, y);
    SDL_ShowCursor(Sdl.Behaviour.PointerHidden ? SDL_DISABLE : SDL_ENABLE);
    SdlX11::WatchSeen();
    // The screen saver's monitors without a figure, and its input.
    SdlX11::CoverBlack(Sdl.Behaviour.BlackAreas, Sdl.Behaviour.BlackAreaCount);
    if (Sdl.Behaviour.GrabsInput)
        SdlX11::GrabInput();
    Sdl.Shown = true;
    // Where the pointer stands is the first position, on whichever monitor.
    if (Sdl.Behaviour.GrabsInput)
        form.Dispatch(PointerSeenEvent(x - Sdl.Screen.x, y - Sdl.Screen.y));
    PresentChanges();
}

void DestroyWindow(TForm& form)
{
    if (Sdl.Form != &form)
        return;
    Sdl.Form = nullptr;
    X11Screen::Detach(form.WindowPixels());
    CloseWindow();
}

// On X11 what the server says of the window (X11Seen); elsewhere always seen.
bool Seen() { return X11Seen::Seen(SDL_GetTicks64()); }

}  // namespace

}  // namespace SdlHost

const TBackend SdlBackend = TESSARINE_HOST_TABLE(
    "sdl", (THostFeatures{.OwnWindow = true, .ForeignWindow = true, .DrawsInRootWindow = true,
                   .ForeignOwnerGrabsInput = true, .MessageBoxes = true, .GrabsInput = true}), true,
    SdlHost);
