#pragma once
#include "gfx/PixelBuffer.h"
#include "platform/Present.h"

// What the SDL host does on an X server by itself, where SDL's general path costs more than a
// whole frame: the window's pixels as an X shared-memory image on SDL's window (see SdlX11), so
// that presenting is sending the changed rectangles (no copy, no conversion, no round trip to
// the server). Without X11 (Wayland, or a build without Xlib) every call
// reports false and the host takes SDL's way.
namespace X11Screen {
// Gives everything up (the image included; its pixels must have been detached).
void Close();

// Makes pixels the shared image of the window: the server has MIT-SHM, accepts the segment (a
// remote one does not) and its visual stores 0x00RRGGBB in 32 bits. False when it cannot; pixels
// are then as they were.
bool Attach(TPixelBuffer& pixels);
// True while pixels are the image, at its size.
bool Attached(const TPixelBuffer& pixels);
// Sends the plan's rectangles of the attached pixels, without waiting for the server. A
// rectangle the server reads while the next frame is drawn can show part of that frame early;
// the frame's own rectangles follow, so the screen always settles on the window's pixels.
// The pixels lie at `at` in the window.
void Send(const TPresentPlan& plan, TPoint at);
// Paints the window's rectangles black.
void Clear(const TRect* rects, int count);
// pixels go back to memory of their own; the image is freed.
void Detach(TPixelBuffer& pixels);

}  // namespace X11Screen
