#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/Backend.h"
#include "platform/Forms.h"

// The SDL host's state and the calls its files make of each other: placement (SdlPlacement),
// presenting (SdlPresent), input (SdlInput), the clock (SdlClock), messages (SdlMessageBox);
// the table and the window's life are in SdlHost.cpp, the X server in SdlX11 and X11Screen.
namespace SdlHost {

struct TSdlState {
    bool VideoUp;
    SDL_Window* Window;
    TForm* Form;
    THostBehaviour Behaviour;
    // The program's screen: the area its window covers (on the display, for a full-screen one).
    SDL_Rect Screen;
    // Where the screen lies in the window: all of it, except in a window over several monitors
    // (the root window), where it is the primary monitor's part and the rest is black.
    SDL_Rect Picture;
    TPoint WindowSize;
    uint64_t ForeignWindow;
    // The X server cannot share an image with us: present through SDL's surface.
    bool NoSharedImage;
    // Whether the last wait saw nothing arrive on SDL's X connection or on our own, so that the
    // next turn has nothing to read there, and how many turns have passed without reading SDL's.
    bool DisplayQuiet;
    bool OwnQuiet;
    int QuietTurns;
    // The window has been shown: from then on a screen saver's grab is held.
    bool Shown;
};

// Trivially destructible, so it outlives every static destructor that may still call in.
extern TSdlState Sdl;

THostPlacement Placement();
bool InForeignWindow();
// The window's pixels on the screen are stale as a whole.
void Exposed();
// The primary display's position and size as SDL found them at start-up.
SDL_Rect DisplayBounds();
// Sets up what the behaviour asks for and the screen that goes with it.
void FindScreen();
// A given window that its owner destroyed while the program started is not there, as if it had
// never been: raises the usage error, not a failure.
void ForeignWindowGoneAtStart();
// The window changed size, by someone's hand.
void FollowWindow();
// A foreign window of this size is the program's screen, or its primary monitor's part is.
void FollowForeignWindow(TPoint size);
// What the X server reported on the host's own connection.
void WatchX11();

void PresentChanges();
void Present(TForm& form);

void DispatchEvents(TApplication& app);

uint64_t Milliseconds();
void WaitForEvents(int ms);
// SDL's handlers of SIGINT and SIGTERM only mark a quit for its next look at the window system,
// which a wait does not make: these note the signal for the wait as well. TakeEndSignals runs
// once SDL's handlers are in place; DispatchEvents calls ForgetEndSignal before it reads SDL's
// events, which then hold the quit.
void TakeEndSignals();
void ForgetEndSignal();

void ShowMessage(const std::string& text);

}  // namespace SdlHost
