#pragma once
#include "gfx/PixelBuffer.h"

// Drawing primitives on a pixel buffer. Every coordinate may lie anywhere in the 32-bit range:
// the work is clipped to the buffer and done in integers wide enough for it (64 bits for
// anything within 2^29 of the origin, 128 bits beyond), so nothing overflows and nothing is
// written outside the buffer.
//
// Fill rule: pixel (px, py) belongs to a polygon when its centre (px + 0.5, py + 0.5) lies inside
// by the even-odd rule. A centre exactly on an edge belongs to the polygon on the edge's right,
// and centres never lie on horizontal edges (they sit on half rows), so two polygons that share
// an edge neither overlap nor leave a gap along it.
//
// Lines are one pixel wide and include both end points. The pixels of a segment depend only on
// its two end points, not on their order, so the shared edge of two adjacent quads is the same
// line whichever way each quad runs along it.
//
// Given a damage, a function tells it row by row what it wrote (InkSpan), clipped.

// Fills r (right and bottom exclusive) and returns what it wrote to, clipped.
TRect RasterFillRect(TPixelBuffer& buffer, const TRect& r, uint32_t pixel);
// Fills the span of every row of rows, clipped to the buffer.
void RasterFillRows(TPixelBuffer& buffer, const TRowSpans& rows, uint32_t pixel);
// Fills the polygon through count points (count >= 0); returns the bounding box it may have touched.
TRect RasterFillPolygon(TPixelBuffer& buffer, const TPoint* points, int count, uint32_t pixel,
                        TDamage* ink = nullptr);
// Draws the segment from a to b; returns its bounding box, clipped.
TRect RasterLine(TPixelBuffer& buffer, TPoint a, TPoint b, uint32_t pixel, TDamage* ink = nullptr);
// Draws the closed outline through count points: the segments from each point to the next and
// from the last to the first, exactly as RasterLine draws them, in one call.
void RasterOutline(TPixelBuffer& buffer, const TPoint* points, int count, uint32_t pixel,
                   TDamage* ink = nullptr);
// Copies src with its top-left corner at (x, y) of dst; only the rectangle from (clip) of src.
TRect RasterCopy(TPixelBuffer& dst, int x, int y, const TPixelBuffer& src, const TRect& from);
// Likewise, only the spans of rows (in src's coordinates), clipped to both buffers.
void RasterCopyRows(TPixelBuffer& dst, int x, int y, const TPixelBuffer& src,
                    const TRowSpans& rows);

// The instruction sets the span writers are compiled for. The widest the processor has is used,
// and every one writes the same pixels (the tests and benchmarks check each through their own
// seam, RasterChoice.h).
enum class TRasterIsa { Portable, Sse2, Avx2 };
bool RasterIsaAvailable(TRasterIsa isa);
TRasterIsa RasterIsa();
