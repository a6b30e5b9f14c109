#pragma once
#include <cstdint>

#include "gfx/SysUtils.h"

// Which window the program draws in. The entry point chooses it (from the command line) before
// the application is initialised; the host backend honours it and reports as the screen the area
// the program covers: the primary display, its own window's client area, or the given window.
enum class THostWindow {
    // A borderless window of its own covering the primary display: the program as a desktop
    // animation.
    FullScreen,
    // An ordinary window of its own, to try the screen saver out in.
    OwnWindow,
    // A window another program made and hands over, a screen-saver daemon's for instance.
    Foreign,
};

struct THostSettings {
    THostWindow Window = THostWindow::FullScreen;
    // For a foreign window: its id in the window system, or the screen's root window.
    uint64_t WindowId = 0;
    bool RootWindow = false;
    // Keys and the mouse do nothing. A screen saver gets no input: its daemon owns it.
    bool IgnoreInput = false;
};

// Raised when what the settings name does not exist in the window system (a window id that is no
// window). It is a mistake in the arguments, not a failure of the program: the entry point
// reports it on one line and exits with 2.
class EArgumentException : public Exception {
public:
    using Exception::Exception;
};
