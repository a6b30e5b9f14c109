#include "platform/Graphics.h"

#include <new>
#include <string>

#include "platform/Raster.h"
#include "platform/SysUtils.h"

namespace {

// Copies only what changed when dst last received exactly this buffer's latest copy at the same
// place; anything else (first copy, another place, a copy to elsewhere in between) copies all.
TRect CopyRegion(const TPixelBuffer& dst, int x, int y, const TPixelBuffer& src)
{
    const bool incremental = dst.LastSourceId == src.Id && dst.LastSourceCopy == src.CopiesOut &&
                             dst.LastSourceX == x && dst.LastSourceY == y;
    return incremental ? src.Changed : src.Bounds();
}

}  // namespace

void ResizePixels(TPixelBuffer& buffer, int width, int height)
{
    // 2^30 pixels (4 GiB) is far beyond any screen; larger requests are refused before they
    // reach the allocator, smaller ones that still cannot be had are refused when they fail.
    const auto refuse = [&] {
        return EOutOfResources("not enough memory for a " + std::to_string(width) + " x " +
                               std::to_string(height) + " image");
    };
    if (int64_t(width) * int64_t(height) > (int64_t(1) << 30))
        throw refuse();
    try {
        buffer.Resize(width, height);
    } catch (const std::bad_alloc&) {
        throw refuse();
    }
}

void TCanvas::FillRect(const TRect& r)
{
    TPixelBuffer& b = *Target;
    const uint32_t pixel = ColorToPixel(BrushValue.Color());
    const TRect clipped = Intersect(r, b.Bounds());
    const bool whole = clipped.Left == 0 && clipped.Top == 0 && clipped.Right == b.Width &&
                       clipped.Bottom == b.Height;
    if (whole && b.HasBackground && b.Background == pixel) {
        // Everything outside Ink already holds this colour: only Ink needs painting over.
        RasterFillRect(b, b.Ink, pixel);
        b.Changed = Union(b.Changed, b.Ink);
        b.Ink = EmptyRect();
        return;
    }
    RasterFillRect(b, clipped, pixel);
    if (whole) {
        b.HasBackground = true;
        b.Background = pixel;
        b.Ink = EmptyRect();
        b.Changed = Union(b.Changed, clipped);
    } else if (b.HasBackground && b.Background == pixel) {
        b.Changed = Union(b.Changed, clipped);
    } else {
        b.MarkInk(clipped);
    }
    b.ForgetSource();
}

void TCanvas::Polygon(const TPoint* points, int count)
{
    if (count <= 0)
        return;
    TPixelBuffer& b = *Target;
    TRect box = RasterFillPolygon(b, points, count, ColorToPixel(BrushValue.Color()));
    const uint32_t pen = ColorToPixel(PenValue.Color());
    for (int i = 0; i < count; ++i)
        box = Union(box, RasterLine(b, points[i], points[(i + 1) % count], pen));
    b.MarkInk(box);
    b.ForgetSource();
}

void TCanvas::Draw(int x, int y, TBitmap* bitmap)
{
    TPixelBuffer& dst = *Target;
    TPixelBuffer& src = bitmap->Pixels();
    const TRect wrote = RasterCopy(dst, x, y, src, CopyRegion(dst, x, y, src));
    dst.MarkInk(wrote);
    dst.HasBackground = false;
    src.Changed = EmptyRect();
    ++src.CopiesOut;
    dst.LastSourceId = src.Id;
    dst.LastSourceCopy = src.CopiesOut;
    dst.LastSourceX = x;
    dst.LastSourceY = y;
}
