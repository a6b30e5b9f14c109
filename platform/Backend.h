#pragma once
#include <cstdint>
#include <string>

#include "platform/Host.h"
#include "platform/Types.h"

class TApplication;
class TForm;

// What a host can do, for the portable layer to decide with (see ResolveHostSettings) and for
// the README's table: plain facts about the window system, not choices.
struct THostFeatures {
    // An ordinary window of its own (--window) beside the full-screen one every host has.
    bool OwnWindow = false;
    // Draws in a window another program made and hands over (--window-id, a screen-saver
    // daemon's window, the Windows preview).
    bool ForeignWindow = false;
    // The window system has a root window a program can draw in (X11); elsewhere a "root
    // window" means covering the primary monitor.
    bool DrawsInRootWindow = false;
    // Can be the desktop's background, beneath every window (Wayland's layer shell; a
    // compositor without it is refused when the host connects, in the same words).
    bool Background = false;
    // Whoever hands over a foreign window holds the keyboard and the mouse (a screen-saver
    // daemon's grab), so nobody could answer a message box. A preview in a settings dialog
    // leaves them to the user.
    bool ForeignOwnerGrabsInput = false;
    // Errors can be shown in a box on the display, not only on standard error.
    bool MessageBoxes = false;
};

// A host: the table of the calls it supplies to the portable platform layer, chosen once at
// start-up (see RunProgram) and handed to the application. A program may contain several hosts
// and pick one at run time; the policy (when timers fire, what a turn of the loop does, what a
// key means, which rectangles to send) lives in the portable classes.
struct TBackend {
    const char* Name;
    THostFeatures Features;
    // Connects to the window system, for the behaviour the settings resolved to; throws
    // EOutOfResources when there is no window system, EArgumentException when the window the
    // settings name is not there.
    void (*Initialize)(const THostBehaviour& behaviour);
    void (*Shutdown)();
    // The program's screen in pixels: what the settings place the program in.
    TPoint (*ScreenSize)();
    void (*CreateWindow)(TForm& form);
    void (*ShowWindow)(TForm& form);
    void (*DestroyWindow)(TForm& form);
    // A monotonic clock in milliseconds; the timers are scheduled on it.
    uint64_t (*Milliseconds)();
    // Dispatches every event that is waiting to the main form, without blocking.
    void (*DispatchEvents)(TApplication& app);
    // Sends what the form's presenter says changed in its window pixels (see TPresenter).
    void (*Present)(TForm& form);
    // True when TApplication::Run drives the loop (blocking in WaitForEvents between turns);
    // false when the host owns the loop and calls TApplication::Turn itself.
    bool RunsLoop;
    // Blocks until an event is waiting or ms milliseconds have passed (ms < 0: until an event).
    void (*WaitForEvents)(int ms);
    // Shows an error message to the user: ReportError's line, and a box where one may be shown.
    void (*ShowMessage)(const std::string& text);
};

// The table of a host whose calls are the functions of these names in namespace `calls`: every
// host supplies the same calls, so their tables are written once, here.
#define TESSARINE_HOST_TABLE(name, features, runsLoop, calls)                                   \
    TBackend                                                                                    \
    {                                                                                           \
        name, features, calls::Initialize, calls::Shutdown, calls::ScreenSize,                  \
            calls::CreateWindow, calls::ShowWindow, calls::DestroyWindow, calls::Milliseconds,  \
            calls::DispatchEvents, calls::Present, runsLoop, calls::WaitForEvents,              \
            calls::ShowMessage                                                                  \
    }

// The hosts there are; each program links the ones it may choose from.
extern const TBackend HeadlessBackend;
extern const TBackend SdlBackend;
extern const TBackend Win32Backend;
extern const TBackend WebBackend;
extern const TBackend WaylandBackend;
