#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Types.h"

// Pixels are stored as 0x00RRGGBB, the layout of an XRGB8888 window surface.
uint32_t ColorToPixel(TColor color);
TColor PixelToColor(uint32_t pixel);

TRect EmptyRect();
bool IsEmpty(const TRect& r);
TRect Union(const TRect& a, const TRect& b);
TRect Intersect(const TRect& a, const TRect& b);

// An image in memory that also keeps the bookkeeping which lets a frame cost what it draws
// rather than what the screen holds:
// - Ink: a rectangle outside which every pixel has the Background value (when HasBackground);
// - Changed: what was written since the pixels were last copied out (by Draw, or to the screen).
struct TPixelBuffer {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;

    bool HasBackground = true;
    uint32_t Background = 0;
    TRect Ink = EmptyRect();
    TRect Changed = EmptyRect();

    // Which copy-out of which buffer this one last received, so a repeated Draw of the same
    // buffer at the same place copies only what changed since.
    uint64_t Id;
    uint64_t CopiesOut = 0;
    uint64_t LastSourceId = 0;
    uint64_t LastSourceCopy = 0;
    int LastSourceX = 0;
    int LastSourceY = 0;

    TPixelBuffer();
    void Resize(int width, int height);
    TRect Bounds() const { return TRect{0, 0, Width, Height}; }
    uint32_t* Row(int y) { return Pixels.data() + size_t(y) * size_t(Width); }
    const uint32_t* Row(int y) const { return Pixels.data() + size_t(y) * size_t(Width); }
    // Records a write to r (already clipped) in a colour that may differ from the background.
    void MarkInk(const TRect& r);
    // Forgets what a partial copy relies on, so the next Draw into this buffer copies in full.
    void ForgetSource() { LastSourceId = 0; }
};
