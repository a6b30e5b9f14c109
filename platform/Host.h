#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/GraphicsTypes.h"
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
    // The screen-saver rule of a program that owns the input: any key, any button, or the
    // pointer moving more than EndMoveThreshold pixels along either axis from where it was
    // first seen closes the main form. The first position is only a reference: the window
    // appearing under a pointer that stands still reports it as a move. Moves within the
    // threshold reach the form as usual.
    bool EndOnInput = false;
    // For a foreign window shown as a preview: a square of this many program pixels must fit
    // in it. The host then reports as the screen FittedScreenSize of the window's client area
    // (its proportions, its shorter side at least this) and shows the picture scaled down into
    // the window. 0: the window is the screen, pixel for pixel. (The Windows host honours it;
    // no mode of the other hosts asks for it.)
    int FitExtent = 0;
    // The desktop's background (Wayland's layer shell): one figure on every output, no input,
    // never keeping the outputs awake.
    bool Background = false;
    // For a full-screen window on a host that places it on a desktop of several monitors (the
    // Windows host): the part of the desktop it covers, in desktop coordinates, the program's
    // screen being its size; empty for the primary monitor. BlackAreas are more of the desktop
    // the host covers in black beside it (a screen saver's monitors without a figure); input
    // there counts as the window's.
    TRect Area{};
    std::vector<TRect> BlackAreas;
};

// Whether the host holds off the system's screen saver and display power-down while the
// program runs: only the desktop animation does, as a video player keeps the display on while
// it is watched. Every screen-saver mode (a daemon's or a given window, a window of its own to
// try it in, the Windows screen saver and its preview) leaves the display to the system's own
// timers: a screen saver that kept the monitor lit all night would defeat its purpose.
bool KeepsDisplayAwake(const THostSettings& settings);

// How far the pointer may move from its first position before EndOnInput ends the program.
constexpr int EndMoveThreshold = 4;

// The screen for a window of client size `window` (a side below 1 counts as 1) that must hold
// a square of `extent` pixels: the window's size scaled up just enough that its shorter side
// is `extent`, rounded up; the window's own size when it is large enough already. Neither side
// grows beyond MaxFittedSide (the shorter one then stays in proportion), so a window of absurd
// proportions cannot ask for gigabytes.
constexpr int MaxFittedSide = 16384;
TPoint FittedScreenSize(TPoint window, int extent);

// Raised when what the settings name does not exist in the window system (a window id that is no
// window). It is a mistake in the arguments, not a failure of the program: the entry point
// reports it on one line and exits with 2.
class EArgumentException : public Exception {
public:
    using Exception::Exception;
};

// Where a host puts the program's window: what the settings come to, in the host's terms.
enum class THostPlacement {
    // A window of its own covering the primary monitor (borderless when the form is).
    CoverMonitor,
    // An ordinary, resizable window of its own of OwnWindowSize, centred.
    OwnWindow,
    // The window ForeignWindow names, another program's.
    ForeignWindow,
    // The screen's root window (only where the window system has one to draw in).
    RootWindow,
};

struct THostFeatures;

// The host settings resolved, once, into what a host does: each field one plain behaviour, so no
// host derives policy from the settings itself.
struct THostBehaviour {
    THostPlacement Placement = THostPlacement::CoverMonitor;
    uint64_t ForeignWindow = 0;
    // The own window's client size, before OwnWindowSize fits it to the display.
    TPoint OwnWindowClient{800, 600};
    // Stays above the windows that open while it runs.
    bool Topmost = false;
    // No pointer over the window.
    bool PointerHidden = false;
    // The window keeps the pointer while a button is held, so drags that leave it reach the form.
    bool PointerCaptured = true;
    // Errors may be shown in a message box (standard error gets them either way).
    bool MessageBoxes = true;
    // A preview: the screen is FittedScreenSize of the client area for this extent (0: none).
    int FitExtent = 0;
    // The desktop's background, behind every window (where the host can).
    bool Background = false;
    // The display's own screen saver and power saving are held off while the program runs
    // (see KeepsDisplayAwake).
    bool KeepDisplayAwake = true;
    // The window spans several monitors: the program's screen is the primary monitor's part of
    // it (PictureInWindow), and the rest of the window is black.
    bool PictureOnPrimaryMonitor = false;
    // CoverMonitor on a desktop of several monitors: the monitor's area, in desktop coordinates
    // (a screen saver's window for one monitor of several); empty for the primary monitor.
    TRect MonitorArea{};
    // Parts of the desktop covered in black beside the window (a screen saver's monitors without
    // a figure), the first BlackAreaCount of them; input there counts as the window's. A plain
    // array, so that a host may keep its behaviour where nothing is destroyed.
    static constexpr int MaxBlackAreas = 32;
    TRect BlackAreas[MaxBlackAreas]{};
    int BlackAreaCount = 0;

    // The own window's client size on a display (or work area) of `available` pixels.
    TPoint OwnWindowSize(TPoint available) const;
    // What the program is told the screen is, for a window of client size `client`: the client
    // area itself (at least 1 x 1), or the fitted screen of a preview.
    TPoint ScreenFor(TPoint client) const;
    // True when the screen is not the client area: the picture is shown scaled into it.
    bool Scaled(TPoint client) const;
};

// The one place the settings become behaviour, for a host with the given features. Throws
// MissingCapability's error for a mode the host does not have.
THostBehaviour ResolveHostSettings(const THostSettings& settings, const THostFeatures& features);

// What a mode may need of a host, and the one wording of the error when the host lacks it.
enum class THostCapability {
    OwnWindow,
    ForeignWindow,
    Background,
};
EArgumentException MissingCapability(THostCapability capability);

// Writes "tessarine: <text>" on standard error, as one line.
void ReportError(const std::string& text);
