/*
 * Manages where a buffer's pixels live, its own memory or a lent image, with Base pointing at
 * whichever is current. It also decides when a repeated copy may be partial: the destination
 * remembers the source's Id, its CopiesOut count and the position, and any mismatch forces a full
 * copy.
 */
#include "gfx/PixelBuffer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

uint32_t ColorToPixel(TColor color)
{
    // Swaps red and blue: 0x112233 becomes 0x332211.
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

bool operator==(const TPixelView& a, const TPixelView& b)
{
    return a.Count == b.Count &&
           (a.Count == 0 || std::memcmp(a.First, b.First, a.Count * sizeof(uint32_t)) == 0);
}

TPixelBuffer::TPixelBuffer()
{
    static std::atomic<uint64_t> NextId{1};
    // Ids start at 1, so a LastSourceId of 0 matches no buffer.
    Id = NextId++;
}

void TPixelBuffer::Resize(int width, int height)
{
    const int w = std::max(width, 0), h = std::max(height, 0);
    // Fresh memory of just this size (the old goes first): a smaller size gives memory back.
    // When it cannot be had, the buffer is left empty (0 x 0), its damage with it.
    Base = nullptr;
    WidthValue = HeightValue = 0;
    LentValue = false;
    ++CopiesOut;
    try {
        Own.Allocate(size_t(w) * size_t(h));
    } catch (const std::bad_alloc&) {
        DamageValue.Reset(Bounds());
        DrewLocally();
        throw;
    }
    Base = Own.Data();
    WidthValue = w;
    HeightValue = h;
    DamageValue.Reset(Bounds());
    ++CopiesOut;  // whoever copied the old content must copy the new one in full
    DrewLocally();
}

void TPixelBuffer::Lend(uint32_t* pixels)
{
    const size_t count = size_t(WidthValue) * size_t(HeightValue);
    // The host may pass the image already in use; memmove also allows overlapping memory.
    if (count && pixels != Base)
        std::memmove(pixels, Base, count * sizeof(uint32_t));
    Own.Free();
    Base = pixels;
    LentValue = true;
}

void TPixelBuffer::Unlend() noexcept
{
    if (!LentValue)
        return;
    const size_t count = size_t(WidthValue) * size_t(HeightValue);
    try {
        Own.Allocate(count);
        if (count)
            std::memcpy(Own.Data(), Base, count * sizeof(uint32_t));
    } catch (const std::bad_alloc&) {
        // Allocate freed the old block before throwing, so Own.Data() is null below and the size
        // must be zero.
        WidthValue = HeightValue = 0;
        DamageValue.Reset(Bounds());
        ++CopiesOut;
        DrewLocally();
    }
    Base = Own.Data();
    LentValue = false;
}

void TPixelBuffer::ForgetDamage()
{
    DamageValue.Forget(Bounds());
    DrewLocally();
}

bool TPixelBuffer::CopyIsIncremental(int x, int y, const TPixelBuffer& source) const
{
    // If A copies the source at count 6 and B then copies it, the count is 7 and B has taken the
    // changes, so A no longer matches and copies in full.
    return LastSourceId == source.Id && LastSourceCopy == source.CopiesOut && LastSourceX == x &&
           LastSourceY == y;
}

void TPixelBuffer::CopiedFrom(int x, int y, TPixelBuffer& source)
{
    source.DamageValue.TakeChanged();
    // Must precede storing the count below, or the next copy would never match.
    ++source.CopiesOut;
    LastSourceId = source.Id;
    LastSourceCopy = source.CopiesOut;
    LastSourceX = x;
    LastSourceY = y;
}
