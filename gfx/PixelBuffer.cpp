#include "gfx/PixelBuffer.h"

#include <algorithm>
#include <atomic>

uint32_t ColorToPixel(TColor color)
{
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}

TPixelBuffer::TPixelBuffer()
{
    static std::atomic<uint64_t> NextId{1};
    Id = NextId++;
}

void TPixelBuffer::Resize(int width, int height)
{
    const int w = std::max(width, 0), h = std::max(height, 0);
    Data.assign(size_t(w) * size_t(h), 0);
    WidthValue = w;
    HeightValue = h;
    DamageValue.Reset(Bounds());
    ++CopiesOut;  // whoever copied the old content must copy the new one in full
    DrewLocally();
}

void TPixelBuffer::ForgetDamage()
{
    DamageValue.Forget(Bounds());
    DrewLocally();
}

TRect TPixelBuffer::CopyRegion(int x, int y, const TPixelBuffer& source) const
{
    const bool incremental = LastSourceId == source.Id && LastSourceCopy == source.CopiesOut &&
                             LastSourceX == x && LastSourceY == y;
    return incremental ? source.Damage().Changed() : source.Bounds();
}

void TPixelBuffer::CopiedFrom(int x, int y, TPixelBuffer& source, const TRect& wrote)
{
    DamageValue.Received(wrote);
    source.DamageValue.TakeChanged();
    ++source.CopiesOut;
    LastSourceId = source.Id;
    LastSourceCopy = source.CopiesOut;
    LastSourceX = x;
    LastSourceY = y;
}
