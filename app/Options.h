#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "platform/Host.h"

// What the command line asks of the program. Without arguments it is the full-screen desktop
// animation; the screen-saver modes follow the conventions of xscreensaver's hacks.
struct TCommandLine {
    bool Help = false;
    bool Version = false;
    // Run on X11 even where a Wayland compositor is named (--x11).
    bool X11 = false;
    THostSettings Host;
    // Read only in the screen-saver modes; a setting without one of them is refused.
    TSettings Settings;
};

// Reads the arguments after the program's name. screensaverWindow is the value of
// XSCREENSAVER_WINDOW (null when it is not set): the window a screen-saver daemon hands over with
// --root. Throws EArgumentException with a one-line message for anything it cannot use.
TCommandLine ParseCommandLine(const std::vector<std::string>& args, const char* screensaverWindow);

// A window id as the window system prints it: decimal, or hexadecimal after 0x. Throws
// EArgumentException for anything else, zero included (no window has it).
uint64_t ParseWindowId(const std::string& text);

// What --help prints: the modes, and the settings from the settings table.
std::string UsageText();

// The Windows screen saver (tessarine.scr) and its command line, as the system's screen-saver
// settings start it: /s runs it full screen, /p HWND draws a preview inside the window HWND,
// /c, /c:HWND or nothing asks for its settings dialog.
enum class TSaverMode {
    Settings,
    Preview,
    ScreenSaver,
};

struct TSaverCommandLine {
    TSaverMode Mode = TSaverMode::Settings;
    // Preview: the window to draw in. Settings: the window that owns the dialog, 0 for none.
    uint64_t Window = 0;
    // What the host is given in the modes that run the animation.
    THostSettings Host;
    // The user's settings (from the per-user store) for /s and /p.
    TSettings Settings;
    // /s on one monitor of several, started by the screen saver the system started to cover
    // another (see SaverMonitorArguments): that process, by the handle this one inherited from
    // it; 0 for the screen saver the system started.
    uint64_t Companion = 0;
};

// The arguments that start the screen saver on one more monitor: "/s /monitor:L,T,R,B,H", the
// monitor's area in desktop coordinates (Host.Area; the figure is centred on it and sized by it)
// and the handle of the process that starts it (Companion), which it inherits: when either ends,
// the other does. Only the screen saver writes them, for itself.
std::string SaverMonitorArguments(const TRect& area, uint64_t companion);

// The square, in the program's pixels, that holds the figure at every pose at the start-up
// perspective, with a margin: a preview shows at least this much around the centre.
constexpr int SaverPreviewExtent = 360;

// Reads the arguments after the program's name. A switch starts with '/' or '-', in either
// case; its window handle follows after ':' or as the next argument, in decimal (or
// hexadecimal after 0x). Throws EArgumentException with a one-line message for an unknown
// switch, a missing handle, or a handle that is no number a window can have (0, or beyond
// the 32 bits handles have).
TSaverCommandLine ParseSaverCommandLine(const std::vector<std::string>& args);
