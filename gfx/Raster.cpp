#include "gfx/Raster.h"

#include <algorithm>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using i64 = int64_t;
using i128 = __int128;

// Walks floor(M / D) as M grows by a fixed step, exactly: q is the quotient, r the remainder in
// [0, D). Only the start needs 128 bits; each step stays within 64.
struct TFloorStepper {
    i64 Q = 0, R = 0, D = 1, StepQ = 0, StepR = 0;

    void Start(i128 m, i64 d, i64 step)
    {
        D = d;
        i128 q = m / d, r = m % d;
        if (r < 0) {
            r += d;
            q -= 1;
        }
        Q = i64(q);
        R = i64(r);
        StepQ = step / d;
        StepR = step % d;
        if (StepR < 0) {
            StepR += d;
            StepQ -= 1;
        }
    }
    void Next()
    {
        Q += StepQ;
        R += StepR;
        if (R >= D) {
            R -= D;
            Q += 1;
        }
    }
};

// One polygon edge, oriented downward, active on rows Top..Bottom-1. X tracks the first pixel
// whose centre is at or right of the crossing: ceil(x - 1/2) = -floor(-(x - 1/2)).
struct TEdge {
    i64 Top, Bottom;
    i64 X0, Y0, DX, DY;
    TFloorStepper Neg;
    i64 CurrentRow;

    void Init(TPoint a, TPoint b)
    {
        if (a.Y > b.Y)
            std::swap(a, b);
        Top = a.Y;
        Bottom = b.Y;
        X0 = a.X;
        Y0 = a.Y;
        DX = i64(b.X) - a.X;
        DY = i64(b.Y) - a.Y;
        CurrentRow = Top - 1;
    }
    // x - 1/2 at row py is N / D with D = 2 DY and N = (2 X0 - 1) DY + (2 (py - Y0) + 1) DX.
    void Seek(i64 py)
    {
        const i64 d = 2 * DY;
        const i128 n = i128(2 * X0 - 1) * DY + i128(2 * (py - Y0) + 1) * DX;
        Neg.Start(-n, d, -2 * DX);
        CurrentRow = py;
    }
    i64 Crossing(i64 py)
    {
        if (py != CurrentRow + 1 || CurrentRow < Top)
            Seek(py);
        else {
            Neg.Next();
            CurrentRow = py;
        }
        return -Neg.Q;
    }
};

// Spans are most of a frame's work: four pixels a store where the processor has SSE2 (every
// x86-64 does), which the compiler does not do by itself at -O2.
void FillPixels(uint32_t* p, i64 n, uint32_t pixel)
{
#ifdef __SSE2__
    const __m128i four = _mm_set1_epi32(int(pixel));
    for (; n >= 4; n -= 4, p += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), four);
#endif
    for (; n > 0; --n)
        *p++ = pixel;
}

void FillSpan(uint32_t* row, i64 from, i64 to, i64 width, uint32_t pixel)
{
    from = std::max<i64>(from, 0);
    to = std::min<i64>(to, width);
    if (from < to)
        FillPixels(row + from, to - from, pixel);
}

TRect ClippedBox(const TPixelBuffer& buffer, i64 left, i64 top, i64 right, i64 bottom)
{
    left = std::max<i64>(left, 0);
    top = std::max<i64>(top, 0);
    right = std::min<i64>(right, buffer.Width());
    bottom = std::min<i64>(bottom, buffer.Height());
    if (left >= right || top >= bottom)
        return EmptyRect();
    return TRect{int(left), int(top), int(right), int(bottom)};
}

void Plot(TPixelBuffer& buffer, i64 x, i64 y, uint32_t pixel)
{
    if (x >= 0 && x < buffer.Width() && y >= 0 && y < buffer.Height())
        buffer.Row(int(y))[x] = pixel;
}

}  // namespace

TRect RasterFillRect(TPixelBuffer& buffer, const TRect& r, uint32_t pixel)
{
    const TRect c = Intersect(r, buffer.Bounds());
    for (int y = c.Top; y < c.Bottom; ++y)
        FillSpan(buffer.Row(y), c.Left, c.Right, buffer.Width(), pixel);
    return c;
}

TRect RasterFillPolygon(TPixelBuffer& buffer, const TPoint* points, int count, uint32_t pixel)
{
    if (count < 3 || buffer.Width() == 0 || buffer.Height() == 0)
        return EmptyRect();
    // A quad needs no heap; larger polygons are not drawn per frame.
    TEdge small[8];
    std::vector<TEdge> large;
    TEdge* edges = small;
    if (count > 8) {
        large.resize(size_t(count));
        edges = large.data();
    }
    int edgeCount = 0;
    i64 minX = points[0].X, maxX = points[0].X, minY = points[0].Y, maxY = points[0].Y;
    for (int i = 0; i < count; ++i) {
        const TPoint a = points[i], b = points[(i + 1) % count];
        minX = std::min<i64>(minX, a.X);
        maxX = std::max<i64>(maxX, a.X);
        minY = std::min<i64>(minY, a.Y);
        maxY = std::max<i64>(maxY, a.Y);
        if (a.Y != b.Y)
            edges[edgeCount++].Init(a, b);
    }
    const TRect box = ClippedBox(buffer, minX, minY, maxX + 1, maxY + 1);
    if (IsEmpty(box))
        return box;
    i64 smallX[8];
    std::vector<i64> largeX;
    i64* xs = smallX;
    if (edgeCount > 8) {
        largeX.resize(size_t(edgeCount));
        xs = largeX.data();
    }
    for (i64 py = box.Top; py < box.Bottom; ++py) {
        int n = 0;
        for (int e = 0; e < edgeCount; ++e) {
            if (py < edges[e].Top || py >= edges[e].Bottom)
                continue;
            const i64 x = edges[e].Crossing(py);
            int k = n++;
            for (; k > 0 && xs[k - 1] > x; --k)
                xs[k] = xs[k - 1];
            xs[k] = x;
        }
        uint32_t* row = buffer.Row(int(py));
        for (int k = 0; k + 1 < n; k += 2)
            FillSpan(row, xs[k], xs[k + 1], buffer.Width(), pixel);
    }
    return box;
}

TRect RasterLine(TPixelBuffer& buffer, TPoint a, TPoint b, uint32_t pixel)
{
    const i64 adx = i64(b.X) - a.X, ady = i64(b.Y) - a.Y;
    const bool xMajor = (adx < 0 ? -adx : adx) >= (ady < 0 ? -ady : ady);
    // Walk along the major axis in increasing order, so the pixels do not depend on the
    // direction of the segment. The minor coordinate is rounded half up, exactly.
    if (xMajor ? a.X > b.X : a.Y > b.Y)
        std::swap(a, b);
    const i64 major0 = xMajor ? a.X : a.Y, major1 = xMajor ? b.X : b.Y;
    const i64 minor0 = xMajor ? a.Y : a.X;
    const i64 dMajor = major1 - major0, dMinor = (xMajor ? i64(b.Y) - a.Y : i64(b.X) - a.X);
    const i64 limit = xMajor ? buffer.Width() : buffer.Height();
    const TRect box = ClippedBox(buffer, std::min(a.X, b.X), std::min(a.Y, b.Y),
                                 i64(std::max(a.X, b.X)) + 1, i64(std::max(a.Y, b.Y)) + 1);
    if (IsEmpty(box))
        return box;
    const i64 from = std::max<i64>(major0, 0), to = std::min<i64>(major1, limit - 1);
    if (dMajor == 0) {
        Plot(buffer, a.X, a.Y, pixel);
        return box;
    }
    // minor(t) = floor((2 (t - major0) dMinor + 2 minor0 dMajor + dMajor) / (2 dMajor)).
    TFloorStepper s;
    s.Start(i128(2) * (from - major0) * dMinor + i128(2) * minor0 * dMajor + dMajor, 2 * dMajor,
            2 * dMinor);
    for (i64 t = from; t <= to; ++t, s.Next()) {
        if (xMajor)
            Plot(buffer, t, s.Q, pixel);
        else
            Plot(buffer, s.Q, t, pixel);
    }
    return box;
}

TRect RasterCopy(TPixelBuffer& dst, int x, int y, const TPixelBuffer& src, const TRect& from)
{
    const TRect s = Intersect(from, src.Bounds());
    if (IsEmpty(s))
        return EmptyRect();
    // Where the source rectangle lands, clipped to the destination, in 64 bits.
    const TRect d = ClippedBox(dst, i64(x) + s.Left, i64(y) + s.Top, i64(x) + s.Right,
                               i64(y) + s.Bottom);
    for (int row = d.Top; row < d.Bottom; ++row) {
        const uint32_t* in = src.Row(int(i64(row) - y)) + (i64(d.Left) - x);
        std::memcpy(dst.Row(row) + d.Left, in, size_t(d.Right - d.Left) * sizeof(uint32_t));
    }
    return d;
}
