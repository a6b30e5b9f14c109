#pragma once
#include "gfx/PixelBuffer.h"

// What a host sends to the screen each turn, decided once for every host: the host only sends
// the rectangles it is handed (an X shared-memory put, an SDL surface update, SetDIBitsToDevice,
// putImageData), each a request to its window system.

// The most rectangles one turn sends: beyond it, rows are merged into the last one.
constexpr int MaxPresentRects = 32;

struct TPresentPlan {
    // Everything is sent: Rects[0] is the whole window (after an expose, a resize, the first
    // show). A host that can say "all of it" more cheaply may.
    bool Whole = false;
    int Count = 0;
    TRect Rects[MaxPresentRects];
};

// Told of every plan a host takes that sends something. Null in the programs people use; the
// tests link a watcher into builds of their own (platform/PresentProbe.cpp), to count what is
// sent where the screen would look the same either way.
extern void (*PresentWatch)(const TPresentPlan& plan);

// The state of presenting one window: whether the next turn sends everything.
class TPresenter {
public:
    // The window's pixels on the screen are stale as a whole: it was exposed, resized or shown
    // for the first time.
    void SendEverything() { Everything = true; }
    // Whether a present would send anything now.
    bool Pending(const TPixelBuffer& pixels, bool visible) const;
    // This turn's rectangles, clipped to the pixels and to a target (the window's drawable area)
    // of `target` pixels from the top-left, none of them empty; the changes count as sent. An
    // invisible window sends nothing and keeps its changes for later.
    TPresentPlan Take(TPixelBuffer& pixels, bool visible, TPoint target);

private:
    bool Everything = true;
};
