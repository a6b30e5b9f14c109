// Where the SDL host's window is and what the program's screen is: the primary display, the
// own window's client area, or the given window (followed as it changes size, no larger than
// the largest screen); on X11, a full-screen window covers the primary monitor again when the
// display changes resolution.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Monitors.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlX11.h"

namespace SdlHost {

namespace {

// The program's screen is now r: the form follows a change of size.
void SetScreen(const SDL_Rect& r)
{
    const bool resized = r.w != Sdl.Screen.w || r.h != Sdl.Screen.h;
    Sdl.Screen = r;
    Sdl.Picture = SDL_Rect{0, 0, r.w, r.h};
    Sdl.WindowSize = TPoint{r.w, r.h};
    if (resized && Sdl.Form) {
        Exposed();
        Sdl.Form->DispatchResize();
    }
}

// The program's screen in a window of w x h: no larger than the largest screen the display can
// have. A window may be made far larger (up to 32767 x 32767 pixels on X), but no more of it can
// ever be seen, and pixels for all of it would take gigabytes.
SDL_Rect Visible(int w, int h)
{
    TPoint largest;
    if (SdlX11::LargestScreen(largest)) {
        w = std::min(w, largest.X);
        h = std::min(h, largest.Y);
    }
    return SDL_Rect{0, 0, w, h};
}

// The display changed its configuration: a full-screen window covers the primary monitor anew,
// and a picture on the primary monitor moves with it.
void FollowDisplay()
{
    if (Sdl.Behaviour.PictureOnPrimaryMonitor) {
        FollowWindow();
        return;
    }
    SDL_Rect area;
    // A screen saver's window for one monitor stays on it: its figure is that monitor's.
    if (Placement() != THostPlacement::CoverMonitor || !IsEmpty(Sdl.Behaviour.MonitorArea) ||
        !SdlX11::PrimaryArea(area))
        return;
    SetScreen(area);
    if (Sdl.Window)
        SdlX11::Cover(area);
}

}  // namespace

THostPlacement Placement() { return Sdl.Behaviour.Placement; }

bool InForeignWindow()
{
    return Placement() == THostPlacement::ForeignWindow || Placement() == THostPlacement::RootWindow;
}

// A window whose pixels on the screen are stale as a whole.
void Exposed()
{
    if (Sdl.Form)
        Sdl.Form->Presenter().SendEverything();
}

// The window changed size, by someone's hand.
void FollowWindow()
{
    if (!Sdl.Window)
        return;
    int w = 0, h = 0;
    switch (Placement()) {
    case THostPlacement::CoverMonitor:
        if (SdlX11::IsOpen()) {
            // The window covers the display whatever resized it: SDL itself puts back the mode it
            // knew at start-up whenever the window is shown again.
            SDL_GetWindowSize(Sdl.Window, &w, &h);
            if (w != Sdl.Screen.w || h != Sdl.Screen.h)
                SdlX11::Cover(Sdl.Screen);
            return;
        }
        // Elsewhere the compositor sizes a full-screen window to its output.
        SDL_GetWindowSize(Sdl.Window, &w, &h);
        SetScreen(SDL_Rect{Sdl.Screen.x, Sdl.Screen.y, w, h});
        return;
    case THostPlacement::ForeignWindow:
    case THostPlacement::RootWindow: {
        // Asked of the server: SDL's own idea of a foreign window's size can lag behind.
        TPoint size;
        if (SdlX11::WindowSize(size))
            FollowForeignWindow(size);
        return;
    }
    case THostPlacement::OwnWindow:
        SDL_GetWindowSize(Sdl.Window, &w, &h);
        SetScreen(Visible(w, h));
        return;
    }
}

// A foreign window of this size is the program's screen; one over several monitors (the root
// window, whose coordinates are the monitors') shows the picture on the primary monitor's part.
void FollowForeignWindow(TPoint size)
{
    if (!Sdl.Behaviour.PictureOnPrimaryMonitor) {
        SetScreen(Visible(size.X, size.Y));
        return;
    }
    const TRect p = PictureInWindow(SdlX11::Monitors(), TRect{0, 0, size.X, size.Y});
    const SDL_Rect visible = Visible(p.Right - p.Left, p.Bottom - p.Top);
    const SDL_Rect picture{p.Left, p.Top, visible.w, visible.h};
    const bool moved = picture.x != Sdl.Picture.x || picture.y != Sdl.Picture.y ||
                       size.X != Sdl.WindowSize.X || size.Y != Sdl.WindowSize.Y;
    SetScreen(SDL_Rect{0, 0, picture.w, picture.h});
    Sdl.Picture = picture;
    Sdl.WindowSize = size;
    if (moved)
        Exposed();
}

// What the X server reported on the program's own connection.
void WatchX11()
{
    if (!SdlX11::IsOpen() || !Sdl.Form)
        return;
    const SdlX11::TNews news = SdlX11::Poll();
    if (news.WindowGone) {
        // The daemon took its window back: the work is done, not failed.
        Sdl.Form->Dispatch(CloseEvent());
        return;
    }
    if (news.WindowResized)
        FollowWindow();
    if (news.DisplayChanged)
        FollowDisplay();
}

// The primary display's position and size as SDL found them at start-up.
SDL_Rect DisplayBounds()
{
    SDL_Rect r;
    if (!Sdl.VideoUp || SDL_GetDisplayBounds(0, &r) != 0)
        throw EOutOfResources(std::string("cannot read the screen size: ") + SDL_GetError());
    return r;
}

// Sets up what the host settings ask for and the screen that goes with it.
void FindScreen()
{
    const THostBehaviour& host = Sdl.Behaviour;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
        // Without a GPU, SDL's X11 window surface would go through software OpenGL, which costs
        // more than a whole tick at 1080p; the plain X11 framebuffer path is far cheaper.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Without the watching connection the program still runs; it just does not follow
        // changes of the display.
        SdlX11::Open();
    }
    switch (host.Placement) {
    case THostPlacement::CoverMonitor:
        // The primary monitor as the X server has it: SDL knows neither the monitors declared
        // with xrandr --setmonitor nor Xinerama's heads. A screen saver's window for one
        // monitor of several covers that one.
        if (const TRect& m = host.MonitorArea; !IsEmpty(m))
            Sdl.Screen = SDL_Rect{m.Left, m.Top, m.Right - m.Left, m.Bottom - m.Top};
        else if (!SdlX11::PrimaryArea(Sdl.Screen))
            Sdl.Screen = DisplayBounds();
        Sdl.Picture = SDL_Rect{0, 0, Sdl.Screen.w, Sdl.Screen.h};
        Sdl.WindowSize = TPoint{Sdl.Screen.w, Sdl.Screen.h};
        break;
    case THostPlacement::OwnWindow: {
        const SDL_Rect d = DisplayBounds();
        const TPoint size = host.OwnWindowSize(TPoint{d.w, d.h});
        Sdl.Screen = SDL_Rect{0, 0, size.X, size.Y};
        Sdl.Picture = Sdl.Screen;
        Sdl.WindowSize = size;
        break;
    }
    case THostPlacement::ForeignWindow:
    case THostPlacement::RootWindow: {
        if (!SdlX11::IsOpen())
            throw EArgumentException("drawing in a given window needs an X11 display");
        const uint64_t id = host.Placement == THostPlacement::RootWindow ? SdlX11::RootWindowId()
                                                                          : host.ForeignWindow;
        const TPoint size = SdlX11::WatchWindow(id);
        Sdl.ForeignWindow = id;
        FollowForeignWindow(size);
        break;
    }
    }
}

// A given window that its owner destroyed while the program started is not there, as if it
// had never been: the usage error, not a failure.
void ForeignWindowGoneAtStart()
{
    if (InForeignWindow() && SdlX11::WindowGoneNow()) {
        char text[96];
        const auto n = static_cast<unsigned long long>(Sdl.ForeignWindow);
        std::snprintf(text, sizeof text, "0x%llx (%llu) went away as the program started", n, n);
        throw EArgumentException(text);
    }
}

}  // namespace SdlHost
