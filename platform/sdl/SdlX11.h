#pragma once
#include <SDL.h>
#include <signal.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Monitors.h"
#include "platform/Types.h"

// What the SDL host does itself on an X server, where SDL leaves it undone: checking and watching
// a window another program made, following changes of the display's resolution, and keeping X
// errors about a window that went away from ending the process. It talks to the X server on a
// connection of its own, and to SDL's connection and window, looked up once: the SDL host's one
// module for the X server (X11Screen's shared image uses its connection and its checks).
struct _XDisplay;

namespace SdlX11 {

// Takes over the X error reports: none reaches Xlib's own handler, which would end the process.
// Errors about the watched window, and any once it is gone, mean it went away; any other is kept
// for Refusal. Called before SDL starts its video, so that SDL's own handler passes errors on to
// this one, and puts it back (not Xlib's) when it shuts down and closes its connections.
// A broken connection (the display went away) ends the process at once with 1 and one line,
// from inside whatever call found it: nothing can talk to that server any more.
void TakeErrors();
// Opens the connection to the display SDL uses. False when the display cannot be opened.
bool Open();
void Close();
bool IsOpen();

// Checks that id names a window and watches it from now on: its size changes and its going away.
// Returns its size. Throws EArgumentException when it is no window.
TPoint WatchWindow(uint64_t id);
uint64_t RootWindowId();

// The largest screen the display can have (what XRandR allows, else the root window's size):
// a window may be made larger, but no more of it can ever be seen. False when the server cannot
// tell.
bool LargestScreen(TPoint& size);
// When the watched window is the root window, paints it with its own background again, over
// what the program drew there.
void ClearRoot();

// The monitors as the X server has them now, in root-window coordinates: RandR's monitors (which
// include those declared with `xrandr --setmonitor`, which SDL does not read), else Xinerama's
// heads (the first is the primary), else none.
std::vector<TMonitor> Monitors();
// The primary monitor's area as the X server has it now (not SDL's idea of it, which stays what
// it was at start-up): the primary of Monitors(), else the whole screen. False when the server
// cannot tell.
bool PrimaryArea(SDL_Rect& area);

struct TNews {
    // The watched window was destroyed, or the server said it no longer exists.
    bool WindowGone = false;
    // The watched window changed size.
    bool WindowResized = false;
    // The screen's configuration changed (a new resolution, a monitor added or removed).
    bool DisplayChanged = false;
};
// Reads what the server reported since the last call, without blocking.
TNews Poll();
bool WindowGone();
// Whether the watched window is gone, asking the server when nothing said so yet.
bool WindowGoneNow();
// An X error the program did not expect, as one line; false when there was none, or when it
// came from work on a watched window that has gone away since (then WindowGone() says so).
bool Refusal(std::string& what);

// Waits until the X server has answered everything SDL asked of it, so errors about the watched
// window arrive while they are still known to be harmless (after SDL let go of the window).
void Sync();

// Looks up SDL's X connection and window under window; false when it is not on X11. The
// connection stays known until Close (errors about the window may still arrive), the window
// until ForgetSdlWindow.
bool UseSdlWindow(SDL_Window* window);
void ForgetSdlWindow();
_XDisplay* SdlDisplay();
// Watches, on the own connection, whether SDL's window can be seen (X11Seen), from when it is
// shown.
void WatchSeen();
// The own connection (null when not open), and whether its server has XRandR.
_XDisplay* OwnDisplay();
bool HasRandr();
unsigned long SdlWindow();
// Runs request on display and waits for the server's answer; false when request says so or the
// server refused it with an X error, which then ends nothing.
bool Checked(_XDisplay* display, const std::function<bool()>& request);

// SDL's window for a window another program made (the watched one), or null with SDL's error
// set. SDL reads such a window's attributes without checking the answer, so a window destroyed
// between our check and SDL's read would leave SDL working on garbage: the X server is held still
// on SDL's connection while SDL takes the window on. The window is found gone (WindowGone())
// when it went away before.
SDL_Window* CreateWindowFrom(uint64_t id);

// Makes SDL hear of the size changes of its window when SDL did not create it: SDL selects no
// structure events on such a window, so its surface would keep the first size.
void FollowSize();
// SDL's window's size as the X server has it now.
bool WindowSize(TPoint& size);
// Moves and resizes SDL's window to the area, on the server directly: without a window manager
// nothing else makes a full-screen window follow the display, and SDL keeps its old mode.
void Cover(const SDL_Rect& area);

// What a wait found: whether it could wait at all (SDL's window is on X11), and on which
// connections something may have arrived (or a signal ended the wait, which counts for both).
struct TWaitResult {
    bool Waited = false;
    bool Display = true;
    bool Own = true;
};
// Waits up to ms milliseconds for input on SDL's connection and on the own one, with one poll;
// no wait when events are queued already on either.
// The signal mask in force during the wait (ppoll's): signals held until then are let through
// by the wait itself, so one cannot slip in between the last look at the queues and the wait.
TWaitResult WaitForInput(int ms, const sigset_t* duringWait);

}  // namespace SdlX11
