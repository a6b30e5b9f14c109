#pragma once
#include <vector>

#include "gfx/GraphicsTypes.h"

// Which monitors show the program, decided from the monitors a host reports, the same way for
// every host. Areas are in desktop coordinates: the primary monitor usually starts at the
// origin, and the others may lie left of it or above it, at negative coordinates.
struct TMonitor {
    TRect Area;
    bool Primary = false;
};

// The monitor the desktop animation covers: the one the system marks primary (the first such
// if several are), else the first listed. Monitors without an area do not count. -1 when there
// is none.
int PrimaryMonitor(const std::vector<TMonitor>& monitors);

// The picture's place inside a window that spans several monitors (the root window, in
// `window`'s desktop coordinates): the primary monitor's part of the window, in the window's own
// coordinates, so the figure is centred on that monitor; the rest of the window stays black. A
// window that holds no part of the primary monitor (or with no monitors known) shows the picture
// over all of itself.
TRect PictureInWindow(const std::vector<TMonitor>& monitors, const TRect& window);

// The screen saver that covers every monitor: a window of its own per monitor, each with a
// figure of its own centred on it at the monitor's own size, or, with primaryOnly, a figure on
// the primary monitor only and the others black. Mirrored monitors (the same area twice) get
// one window; monitors without an area none. The primary monitor's window comes first.
struct TSaverWindow {
    TRect Area;
    bool Figure = true;
};
std::vector<TSaverWindow> SaverWindows(const std::vector<TMonitor>& monitors, bool primaryOnly);
