/*
 * Converts colours to and from pixel order, does the rectangle arithmetic, and keeps a buffer's
 * size and bookkeeping. Resize starts that bookkeeping afresh; MarkInk then grows Ink and Changed
 * through Union, which ignores an empty side.
 */
#include "platform/PixelBuffer.h"

#include <algorithm>
#include <atomic>

uint32_t ColorToPixel(TColor color)
{
    // Swaps the lowest and third bytes and keeps the middle one: 0x00112233 becomes 0x00332211.
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

TColor PixelToColor(uint32_t pixel)
{
    return ((pixel & 0xFF) << 16) | (pixel & 0xFF00) | ((pixel >> 16) & 0xFF);
}

TRect EmptyRect() { return TRect{0, 0, 0, 0}; }

bool IsEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

TRect Union(const TRect& a, const TRect& b)
{
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

TRect Intersect(const TRect& a, const TRect& b)
{
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    return IsEmpty(r) ? EmptyRect() : r;
}

TPixelBuffer::TPixelBuffer()
{
    // Ids start at 1, so the 0 that ForgetSource stores matches no buffer.
    static std::atomic<uint64_t> NextId{1};
    Id = NextId++;
}

void TPixelBuffer::Resize(int width, int height)
{
    Width = std::max(width, 0);
    Height = std::max(height, 0);
    // Each side is widened before multiplying, so a large area does not overflow int.
    Pixels.assign(size_t(Width) * size_t(Height), 0);
    HasBackground = true;
    Background = 0;
    Ink = EmptyRect();
    Changed = Bounds();
    ++CopiesOut;  // whoever copied the old content must copy the new one in full
    ForgetSource();
}

void TPixelBuffer::MarkInk(const TRect& r)
{
    if (IsEmpty(r))
        return;
    Ink = Union(Ink, r);
    Changed = Union(Changed, r);
}
