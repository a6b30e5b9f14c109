#pragma once
#include <cstdint>

// Whether anything of the SDL host's window can be seen on an X server: the facts the host
// reports as Seen, read on the host's own connection (SdlX11), which selects for them on SDL's
// window without touching what SDL or a window's owner selects. Unseen is:
// - the window unmapped (iconified by a window manager, hidden, or a screen-saver daemon's
//   window taken down);
// - the window fully obscured (VisibilityNotify; a compositing manager never says so);
// - the window marked _NET_WM_STATE_HIDDEN (what a compositing manager says when it minimises);
// - the monitor powered off (the DPMS extension's state, where the server has it).
// The root window is never unmapped nor covered: only the monitor's power counts for it.
struct _XDisplay;
union _XEvent;

namespace X11Seen {

// Starts watching the window on the connection once it is shown (its map state is read now).
void Watch(_XDisplay* display, unsigned long window, bool root);
void Forget();
// Takes the event when it is news about the watched window's visibility; false otherwise.
bool Take(const _XEvent& e);
// Whether the window can be seen now, at the host's clock reading nowMs: the monitor's power
// is asked of the server at most once a second, since the server does not report it.
bool Seen(uint64_t nowMs);
// While unseen only because the monitor is off, the wait ends after this many milliseconds so
// that the power is asked again (the server reports no change of it); -1 otherwise.
int RecheckMs();

}  // namespace X11Seen
