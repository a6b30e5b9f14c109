// The screen saver on an X server, for the SDL host: the monitors before the program starts (on a
// connection opened for the question, so that a process may be started for each before any
// connection of the host's exists), the keyboard and the pointer grabbed for the saver's window,
// and the monitors without a figure covered by black override-redirect windows that show no
// pointer.
#include <SDL.h>
#include <X11/Xlib.h>

#include <vector>

#include "platform/sdl/SdlX11.h"
#include "platform/sdl/X11Saver.h"

namespace {

struct TSaverState {
    bool Grabbed;
    Window Black[THostBehaviour::MaxBlackAreas];
    int BlackCount;
    Cursor Invisible;
};

// Trivially destructible, as the host's other state.
TSaverState SaverX{};

// A cursor with no pixels: the one X shows where a window asks for none.
Cursor InvisibleCursor(Display* display, Window window)
{
    static const char nothing[1] = {0};
    const Pixmap blank = XCreateBitmapFromData(display, window, nothing, 1, 1);
    XColor black{};
    const Cursor cursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display, blank);
    return cursor;
}

}  // namespace

std::vector<TMonitor> X11DisplayMonitors()
{
    const bool wasOpen = SdlX11::IsOpen();
    if (!wasOpen && !SdlX11::Open())
        return {};
    std::vector<TMonitor> monitors = SdlX11::Monitors();
    if (!wasOpen)
        SdlX11::Close();
    return monitors;
}

namespace SdlX11 {

bool GrabInput()
{
    if (SaverX.Grabbed)
        return true;
    Display* display = SdlDisplay();
    const Window window = SdlWindow();
    if (!display || !window)
        return false;
    // Keys go to the window as to one that has the focus; a window manager gives none to an
    // override-redirect window.
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    // Another client's grab (a menu held open) refuses ours: tried again on the next turn.
    const bool keyboard =
        XGrabKeyboard(display, window, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    const bool pointer = keyboard && XGrabPointer(display, window, False, mask, GrabModeAsync,
                                                  GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
    if (keyboard && !pointer)
        XUngrabKeyboard(display, CurrentTime);
    XFlush(display);
    SaverX.Grabbed = keyboard && pointer;
    return SaverX.Grabbed;
}

void TakeFocus()
{
    if (Display* display = SdlDisplay(); display && SdlWindow()) {
        XSetInputFocus(display, SdlWindow(), RevertToParent, CurrentTime);
        XFlush(display);
    }
}

void CoverBlack(const TRect* areas, int count)
{
    Display* own = OwnDisplay();
    if (!own)
        return;
    const Window root = DefaultRootWindow(own);
    if (!SaverX.Invisible)
        SaverX.Invisible = InvisibleCursor(own, root);
    for (int i = 0; i < count && SaverX.BlackCount < THostBehaviour::MaxBlackAreas; ++i) {
        const TRect& a = areas[i];
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(own, DefaultScreen(own));
        attributes.cursor = SaverX.Invisible;
        // The server paints it black itself, on every expose: nothing to draw.
        const Window w = XCreateWindow(own, root, a.Left, a.Top, unsigned(a.Right - a.Left),
                                       unsigned(a.Bottom - a.Top), 0, CopyFromParent, InputOutput,
                                       CopyFromParent, CWOverrideRedirect | CWBackPixel | CWCursor,
                                       &attributes);
        XMapRaised(own, w);
        SaverX.Black[SaverX.BlackCount++] = w;
    }
    XFlush(own);
}

void ReleaseSaver()
{
    if (Display* own = OwnDisplay()) {
        for (int i = 0; i < SaverX.BlackCount; ++i)
            XDestroyWindow(own, SaverX.Black[i]);
        if (SaverX.Invisible)
            XFreeCursor(own, SaverX.Invisible);
        XFlush(own);
    }
    SaverX.BlackCount = 0;
    SaverX.Invisible = 0;
    // The grabs end with the window.
    SaverX.Grabbed = false;
}

}  // namespace SdlX11
