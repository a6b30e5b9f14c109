#pragma once
#include <functional>
#include <string>

#include "gfx/GraphicsTypes.h"
#include "gfx/PixelBuffer.h"
#include "platform/Present.h"
#include "platform/wayland/WaylandDisplay.h"

// The program's surfaces on a Wayland compositor, in one of four roles:
// - a full-screen xdg-shell window (the desktop animation);
// - an ordinary xdg-shell window, 800x600 until the compositor says otherwise;
// - the desktop's background: one wlr-layer-shell surface on the background layer of every
//   output, taking no input and never keeping an output awake. They all show the one form: its
//   screen is as wide as the widest output and as high as the highest, and each surface shows
//   the part of it around the middle, so the figure is in the middle of every output. The
//   first surface of the form's size is its window pixels; the others get copies of what changed.
// - the screen saver, the same on the overlay layer (see TRole::Saver).
// Sizes are in device pixels: a surface on an output of scale 2 has buffers twice its size in
// the compositor's units, so that one program pixel is one pixel of the output; on a fractional
// scale (1.5) the buffer has the output's own pixels and a viewport shows it at the surface's size.
namespace WaylandSurfaces {

enum class TRole {
    FullScreen,
    Window,
    Background,
    // The screen saver: as the background, but above every window on the overlay layer, taking
    // the keyboard and the pointer.
    Saver,
};

struct TEvents {
    // The program's screen may have another size now (a configure, an output's new mode or
    // scale, an output added or gone).
    std::function<void()> ScreenChanged;
    // The compositor asks the window to close.
    std::function<void()> CloseRequested;
};

// Makes the surfaces of the role, not yet shown. The title names the window. A window that keeps
// the display awake holds the outputs it is on from going idle while it is shown, where the
// compositor offers the idle inhibitor (the background never does).
// The screen saver with primaryOnly shows the figure on the first output only, the others black.
void Create(TRole role, const std::string& title, bool keepAwake, TEvents events,
            bool primaryOnly = false);
// Shows them: the first commit, then waits until the compositor has configured them.
void Show();
// Destroys every surface; pixels lent from their buffers go back to memory of their own.
void Destroy();
bool Exists();

// The program's screen: the window's size, or the background's extent over the outputs; before
// the compositor has said, the first output's mode.
TPoint ScreenSize();

// Presenting follows the compositor's frame callbacks: a picture is sent with a callback asked,
// and the next one waits for it, so an output gets no more pictures than it shows (nor more
// than the program's ticks make). A compositor sends none for a surface nobody can see (a
// hidden workspace, an output powered off, a surface it knows is covered): a surface whose
// callback has not come for UnseenAfterMs is not seen, and gets everything when it comes.
constexpr uint64_t UnseenAfterMs = 250;
// Whether a picture may be sent now: some configured surface awaits no frame callback.
bool FrameDue();
// Whether any surface is seen at the clock reading nowMs (true before any is configured).
bool Seen(uint64_t nowMs);
// Sends the plan's rectangles of the form's pixels to every surface that is seen (everything
// to a surface that needs it whole: a new one, a new size, one seen again, or all of them when
// the plan is whole), asking a frame callback of each.
void Present(TPixelBuffer& pixels, const TPresentPlan& plan, uint64_t nowMs);

// A position on the window's surface in program pixels: at the scale the window is drawn at
// from the next present on.
TPoint ToPixels(wl_surface* surface, double x, double y);

}  // namespace WaylandSurfaces
