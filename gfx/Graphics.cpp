#include "gfx/Graphics.h"

#include <new>
#include <string>

#include "gfx/Raster.h"
#include "gfx/SysUtils.h"

void ResizePixels(TPixelBuffer& buffer, int width, int height)
{
    // 2^30 pixels (4 GiB) is far beyond any screen; larger requests are refused before they
    // reach the allocator, smaller ones that still cannot be had are refused when they fail.
    const auto refuse = [&] {
        return EOutOfMemory("not enough memory for a " + std::to_string(width) + " x " +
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
    TDamage& damage = b.Damage();
    // Clearing to a background that everything but the ink already holds paints only the ink,
    // row by row: what the last frame drew, not its bounding rectangle.
    if (damage.FillPaintsOnlyInk(clipped, pixel, b.Bounds()))
        RasterFillRows(b, damage.InkRows(), pixel);
    else
        RasterFillRect(b, clipped, pixel);
    damage.Filled(clipped, pixel, b.Bounds());
    b.DrewLocally();
}

void TCanvas::Polygon(const TPoint* points, int count)
{
    if (count <= 0)
        return;
    TPixelBuffer& b = *Target;
    TDamage& damage = b.Damage();
    RasterFillPolygon(b, points, count, ColorToPixel(BrushValue.Color()), &damage);
    RasterOutline(b, points, count, ColorToPixel(PenValue.Color()), &damage);
    b.DrewLocally();
}

void TCanvas::Draw(int x, int y, TBitmap* bitmap)
{
    TPixelBuffer& dst = *Target;
    TPixelBuffer& src = bitmap->Pixels();
    if (dst.CopyIsIncremental(x, y, src)) {
        // Only the rows the source changed since the last copy, span by span.
        const TRowSpans& rows = src.Damage().ChangedRows();
        RasterCopyRows(dst, x, y, src, rows);
        dst.Damage().ReceivedRows(rows, x, y, dst.Width());
    } else {
        dst.Damage().Received(RasterCopy(dst, x, y, src, src.Bounds()));
    }
    dst.CopiedFrom(x, y, src);
}
