#pragma once
#include "gfx/PixelBuffer.h"

// Drawing primitives on a pixel buffer. Every coordinate may lie anywhere in the 32-bit range:
// the work is clipped to the buffer and done in 64/128-bit integers, so nothing overflows and
// nothing is written outside the buffer.
//
// Fill rule: pixel (px, py) belongs to a polygon when its centre (px + 0.5, py + 0.5) lies inside
// by the even-odd rule. A centre exactly on an edge belongs to the polygon on the edge's right,
// and centres never lie on horizontal edges (they sit on half rows), so two polygons that share
// an edge neither overlap nor leave a gap along it.
//
// Lines are one pixel wide and include both end points. The pixels of a segment depend only on
// its two end points, not on their order, so the shared edge of two adjacent quads is the same
// line whichever way each quad runs along it.

// Fills r (right and bottom exclusive) and returns what it wrote to, clipped.
TRect RasterFillRect(TPixelBuffer& buffer, const TRect& r, uint32_t pixel);
// Fills the polygon through count points (count >= 0); returns the bounding box it may have touched.
TRect RasterFillPolygon(TPixelBuffer& buffer, const TPoint* points, int count, uint32_t pixel);
// Draws the segment from a to b.
TRect RasterLine(TPixelBuffer& buffer, TPoint a, TPoint b, uint32_t pixel);
// Copies src with its top-left corner at (x, y) of dst; only the rectangle from (clip) of src.
TRect RasterCopy(TPixelBuffer& dst, int x, int y, const TPixelBuffer& src, const TRect& from);
