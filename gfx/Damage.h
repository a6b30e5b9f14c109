#pragma once
#include <cstdint>

#include "gfx/GraphicsTypes.h"

// What a pixel buffer knows about its own pixels, so that a frame costs what it draws rather
// than what the screen holds. Only the buffer's drawing operations tell it what they wrote;
// consumers (a Draw onto another buffer, a host's presenter) only take what changed.
//
// - Background: when known, every pixel outside the ink rectangle holds this value, so filling
//   the whole buffer with it again needs to paint only the ink.
// - Changed: everything written since the consumer last took it.
class TDamage {
public:
    // After a resize: every pixel is the zero background and everything has changed.
    void Reset(const TRect& bounds);
    // A fill of r (already clipped) with one value; returns the part that really needs painting.
    TRect Fill(const TRect& r, uint32_t pixel, const TRect& bounds);
    // Drawing wrote r (already clipped) in values that may differ from the background.
    void Ink(const TRect& r);
    // Pixels arrived from another buffer: nothing is known about the background any more.
    void Received(const TRect& r);
    // Forgets everything it knows, as if the pixels had been written by someone else: the next
    // whole fill paints everything, and the whole buffer counts as changed.
    void Forget(const TRect& bounds);

    // The consumer's side: what changed since the last take. Taking forgets it.
    TRect TakeChanged();
    const TRect& Changed() const { return ChangedRect; }

private:
    bool HasBackground = true;
    uint32_t Background = 0;
    TRect InkRect = EmptyRect();
    TRect ChangedRect = EmptyRect();
};
