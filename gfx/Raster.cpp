#include "gfx/Raster.h"
#include "gfx/RasterChoice.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(_M_X64) || (defined(__i386__) && defined(__SSE2__))
#define TESSARINE_RASTER_X86 1
#include <immintrin.h>
#else
#define TESSARINE_RASTER_X86 0
#endif

namespace {

using i64 = int64_t;
using i128 = __int128;

// Coordinates up to 2^29 in size keep every crossing's numerator under 2^62 (see TEdge::SeekFast),
// which covers any screen with a wide margin; polygons reaching farther take the exact 128-bit
// path. Quads need 4 edges; 16 leaves room for any polygon drawn per frame.
constexpr i64 FastLimit = i64(1) << 29;
constexpr int MaxFastEdges = 16;

i64 FloorDiv(i64 n, i64 d, i64& rem)
{
    i64 q = n / d, r = n % d;
    if (r < 0) {
        r += d;
        q -= 1;
    }
    rem = r;
    return q;
}

// Walks Q = floor(M / D) as M grows by a fixed step, exactly: R is the remainder in [0, D).
// Only the start divides; each step adds.
struct TStepper {
    i64 Q = 0, R = 0, D = 1, StepQ = 0, StepR = 0;

    // The start in 64 bits when M fits them (any M the fast paths produce), else in 128.
    void Start(i128 m, i64 d, i64 step)
    {
        D = d;
        if (m >= INT64_MIN && m <= INT64_MAX) {
            Q = FloorDiv(i64(m), d, R);
        } else {
            i128 q = m / d, r = m % d;
            if (r < 0) {
                r += d;
                q -= 1;
            }
            Q = i64(q);
            R = i64(r);
        }
        StepQ = FloorDiv(step, d, StepR);
    }
    // Without a branch (conditional moves): along an edge the carry comes as often as not.
    void Next()
    {
        const i64 r = R + StepR, over = r - D;
        const bool carry = over >= 0;
        R = carry ? over : r;
        Q += carry ? StepQ + 1 : StepQ;
    }
};

// One polygon edge, oriented downward, active on rows Top..Bottom-1. Its crossing of row py is
// the first pixel whose centre is at or right of the edge: ceil(x - 1/2) = -floor(-(x - 1/2)),
// with x - 1/2 = N / D, D = 2 DY and N = (2 X0 - 1) DY + (2 (py - Y0) + 1) DX. A stepper over
// -N gives -crossing as its Q.
struct TEdge {
    i64 Top, Bottom;
    i64 X0, Y0, DX, DY;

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
    }
    // With |X|, |Y| <= FastLimit = 2^29 and py within the edge's rows: |2 X0 - 1| DY <= 2^60 + 2^30
    // and |2 (py - Y0) + 1| |DX| <= (2^31 + 1) 2^30, so N and every step stay far inside 64 bits.
    // A division costs as much as a few rows here, so an edge that starts on the buffer (py = Y0,
    // the usual case) takes its start from the step's one division:
    // with DX = qd DY + rd (0 <= rd < DY), -N = K DY - rd where K = 1 - 2 X0 - qd, and
    // floor((K DY - rd) / 2 DY) = floor(K / 2) - (K even and rd > 0), as rd / 2 DY < 1/2.
    TStepper SeekFast(i64 py) const
    {
        TStepper s;
        s.D = 2 * DY;
        i64 rd;
        const i64 qd = FloorDiv(DX, DY, rd);
        // floor(-2 DX / 2 DY) = -qd - (rd > 0), remainder doubled.
        s.StepQ = -qd - (rd > 0);
        s.StepR = rd > 0 ? 2 * (DY - rd) : 0;
        if (py == Y0) {
            const i64 k = 1 - 2 * X0 - qd;
            s.Q = (k >> 1) - ((k & 1) == 0 && rd > 0);
            s.R = k * DY - rd - s.Q * s.D;
        } else {
            const i64 n = (2 * X0 - 1) * DY + (2 * (py - Y0) + 1) * DX;
            s.Q = FloorDiv(-n, s.D, s.R);
        }
        return s;
    }
    // Any coordinates: N in 128 bits.
    TStepper SeekExact(i64 py) const
    {
        TStepper s;
        const i128 n = i128(2 * X0 - 1) * DY + i128(2 * (py - Y0) + 1) * DX;
        s.Start(-n, 2 * DY, -2 * DX);
        return s;
    }
};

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

// The row loops, once per instruction set.
namespace portable {
#define TESSARINE_RASTER_STORES 0
#include "gfx/RasterRows.inc"
#undef TESSARINE_RASTER_STORES
}  // namespace portable

#if TESSARINE_RASTER_X86
namespace sse2 {
#define TESSARINE_RASTER_STORES 1
#include "gfx/RasterRows.inc"
#undef TESSARINE_RASTER_STORES
}  // namespace sse2

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
#define TESSARINE_RASTER_STORES 2
#include "gfx/RasterRows.inc"
#undef TESSARINE_RASTER_STORES
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

struct TKernels {
    void (*FillRect)(TPixelBuffer&, const TRect&, uint32_t);
    void (*FillRows)(TPixelBuffer&, const TRowSpans&, uint32_t);
    void (*FillPolygonFast)(TPixelBuffer&, TEdge*, int, int, int, uint32_t, TDamage*);
    void (*FillPixels)(uint32_t*, int64_t, uint32_t);
    void (*DrawLineFast)(TPixelBuffer&, TPoint, TPoint, uint32_t, TDamage*);
    void (*DrawOutlineFast)(TPixelBuffer&, const TPoint*, int, uint32_t, TDamage*);
};

const TKernels PortableKernels = {portable::FillRect,        portable::FillRows,
                                  portable::FillPolygonFast, portable::FillPixels,
                                  portable::DrawLineFast,    portable::DrawOutlineFast};
#if TESSARINE_RASTER_X86
const TKernels Sse2Kernels = {sse2::FillRect,   sse2::FillRows,     sse2::FillPolygonFast,
                              sse2::FillPixels, sse2::DrawLineFast, sse2::DrawOutlineFast};
const TKernels Avx2Kernels = {avx2::FillRect,   avx2::FillRows,     avx2::FillPolygonFast,
                              avx2::FillPixels, avx2::DrawLineFast, avx2::DrawOutlineFast};
#endif

TRasterIsa BestIsa()
{
#if TESSARINE_RASTER_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return TRasterIsa::Avx2;
    return TRasterIsa::Sse2;
#else
    return TRasterIsa::Portable;
#endif
}

}  // namespace

// A drawing before this is set (from another file's static initialiser) gets the plain loops.
TRasterIsa RasterChoice::Isa = BestIsa();
bool RasterChoice::Changed = true;

namespace {

const TKernels* Current = nullptr;

const TKernels& Kernels()
{
    if (RasterChoice::Changed) {
        RasterChoice::Changed = false;
        switch (RasterChoice::Isa) {
#if TESSARINE_RASTER_X86
        case TRasterIsa::Avx2: Current = &Avx2Kernels; break;
        case TRasterIsa::Sse2: Current = &Sse2Kernels; break;
#endif
        default: Current = &PortableKernels; break;
        }
    }
    return *Current;
}

bool FitsFastPath(const TPoint* points, int count)
{
    for (int i = 0; i < count; ++i)
        if (points[i].X < -FastLimit || points[i].X > FastLimit || points[i].Y < -FastLimit ||
            points[i].Y > FastLimit)
            return false;
    return true;
}

// Any polygon, every crossing's start in 128 bits: the edges are visited row by row, each
// stepping on from the row before or seeking afresh.
void FillPolygonExact(TPixelBuffer& buffer, const TPoint* points, int count, const TRect& box,
                      uint32_t pixel, TDamage* ink)
{
    struct TActive {
        TEdge Edge;
        TStepper Step;
        i64 Row;
    };
    // Only far-off or many-cornered polygons come here; they are not drawn per frame.
    std::vector<TActive> edges;
    edges.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const TPoint a = points[i], b = points[(i + 1) % count];
        if (a.Y == b.Y)
            continue;
        TActive e;
        e.Edge.Init(a, b);
        e.Row = e.Edge.Top - 1;
        edges.push_back(e);
    }
    std::vector<i64> xs(edges.size());
    const TKernels& k = Kernels();
    const i64 width = buffer.Width();
    for (i64 py = box.Top; py < box.Bottom; ++py) {
        size_t n = 0;
        for (TActive& e : edges) {
            if (py < e.Edge.Top || py >= e.Edge.Bottom)
                continue;
            if (py != e.Row + 1 || e.Row < e.Edge.Top)
                e.Step = e.Edge.SeekExact(py);
            else
                e.Step.Next();
            e.Row = py;
            const i64 x = -e.Step.Q;
            size_t j = n++;
            for (; j > 0 && xs[j - 1] > x; --j)
                xs[j] = xs[j - 1];
            xs[j] = x;
        }
        uint32_t* row = buffer.Row(int(py));
        i64 first = width, last = 0;
        for (size_t j = 0; j + 1 < n; j += 2) {
            const i64 from = std::max<i64>(xs[j], 0), to = std::min<i64>(xs[j + 1], width);
            if (from < to) {
                k.FillPixels(row + from, to - from, pixel);
                first = std::min(first, from);
                last = to;
            }
        }
        if (ink && first < last)
            ink->InkSpan(int(py), int(first), int(last));
    }
}

}  // namespace

bool RasterIsaAvailable(TRasterIsa isa)
{
    switch (isa) {
    case TRasterIsa::Portable: return true;
    case TRasterIsa::Sse2: return TESSARINE_RASTER_X86;
    case TRasterIsa::Avx2: return BestIsa() == TRasterIsa::Avx2;
    }
    return false;
}

TRasterIsa RasterIsa() { return RasterChoice::Isa; }

TRect RasterFillRect(TPixelBuffer& buffer, const TRect& r, uint32_t pixel)
{
    const TRect c = Intersect(r, buffer.Bounds());
    if (!IsEmpty(c))
        Kernels().FillRect(buffer, c, pixel);
    return c;
}

void RasterFillRows(TPixelBuffer& buffer, const TRowSpans& rows, uint32_t pixel)
{
    Kernels().FillRows(buffer, rows, pixel);
}

TRect RasterFillPolygon(TPixelBuffer& buffer, const TPoint* points, int count, uint32_t pixel,
                        TDamage* ink)
{
    if (count < 3 || buffer.Width() == 0 || buffer.Height() == 0)
        return EmptyRect();
    i64 minX = points[0].X, maxX = points[0].X, minY = points[0].Y, maxY = points[0].Y;
    for (int i = 1; i < count; ++i) {
        minX = std::min<i64>(minX, points[i].X);
        maxX = std::max<i64>(maxX, points[i].X);
        minY = std::min<i64>(minY, points[i].Y);
        maxY = std::max<i64>(maxY, points[i].Y);
    }
    const TRect box = ClippedBox(buffer, minX, minY, maxX + 1, maxY + 1);
    if (IsEmpty(box))
        return box;
    if (count <= MaxFastEdges && FitsFastPath(points, count)) {
        TEdge edges[MaxFastEdges];
        int edgeCount = 0;
        for (int i = 0; i < count; ++i) {
            const TPoint a = points[i], b = points[(i + 1) % count];
            if (a.Y != b.Y)
                edges[edgeCount++].Init(a, b);
        }
        Kernels().FillPolygonFast(buffer, edges, edgeCount, box.Top, box.Bottom, pixel, ink);
    } else {
        FillPolygonExact(buffer, points, count, box, pixel, ink);
    }
    return box;
}

namespace {

// A segment reaching beyond the fast path's range, one pixel a step: minor(t) = floor((2 (t -
// major0) dMinor + 2 minor0 dMajor + dMajor) / (2 dMajor)), started in 128 bits when it must be.
void DrawLineExact(TPixelBuffer& buffer, TPoint a, TPoint b, uint32_t pixel, TDamage* ink)
{
    const i64 adx = i64(b.X) - a.X, ady = i64(b.Y) - a.Y;
    const bool xMajor = (adx < 0 ? -adx : adx) >= (ady < 0 ? -ady : ady);
    if (xMajor ? a.X > b.X : a.Y > b.Y)
        std::swap(a, b);
    const i64 major0 = xMajor ? a.X : a.Y, major1 = xMajor ? b.X : b.Y;
    const i64 minor0 = xMajor ? a.Y : a.X;
    const i64 dMajor = major1 - major0, dMinor = (xMajor ? i64(b.Y) - a.Y : i64(b.X) - a.X);
    const i64 limit = xMajor ? buffer.Width() : buffer.Height();
    const i64 minorLimit = xMajor ? buffer.Height() : buffer.Width();
    const i64 from = std::max<i64>(major0, 0), to = std::min<i64>(major1, limit - 1);
    if (dMajor == 0) {
        if (a.X >= 0 && a.X < buffer.Width() && a.Y >= 0 && a.Y < buffer.Height()) {
            buffer.Row(a.Y)[a.X] = pixel;
            if (ink)
                ink->InkSpan(a.Y, a.X, a.X + 1);
        }
        return;
    }
    if (from > to)
        return;
    TStepper s;
    s.Start(i128(2) * (from - major0) * dMinor + i128(2) * minor0 * dMajor + dMajor, 2 * dMajor,
            2 * dMinor);
    for (i64 t = from; t <= to; ++t, s.Next()) {
        if (uint64_t(s.Q) >= uint64_t(minorLimit))
            continue;
        const i64 x = xMajor ? t : s.Q, y = xMajor ? s.Q : t;
        buffer.Row(int(y))[x] = pixel;
        if (ink)
            ink->InkSpan(int(y), int(x), int(x) + 1);
    }
}

}  // namespace

TRect RasterLine(TPixelBuffer& buffer, TPoint a, TPoint b, uint32_t pixel, TDamage* ink)
{
    const TRect box = ClippedBox(buffer, std::min(a.X, b.X), std::min(a.Y, b.Y),
                                 i64(std::max(a.X, b.X)) + 1, i64(std::max(a.Y, b.Y)) + 1);
    if (IsEmpty(box))
        return box;
    const TPoint ends[] = {a, b};
    if (FitsFastPath(ends, 2))
        Kernels().DrawLineFast(buffer, a, b, pixel, ink);
    else
        DrawLineExact(buffer, a, b, pixel, ink);
    return box;
}

void RasterOutline(TPixelBuffer& buffer, const TPoint* points, int count, uint32_t pixel,
                   TDamage* ink)
{
    if (count <= 0 || buffer.Width() == 0 || buffer.Height() == 0)
        return;
    if (FitsFastPath(points, count)) {
        Kernels().DrawOutlineFast(buffer, points, count, pixel, ink);
        return;
    }
    for (int i = 0; i < count; ++i)
        RasterLine(buffer, points[i], points[(i + 1) % count], pixel, ink);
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

void RasterCopyRows(TPixelBuffer& dst, int x, int y, const TPixelBuffer& src, const TRowSpans& rows)
{
    const i64 top = std::max<i64>({i64(rows.Top()), 0, -i64(y)});
    const i64 bottom = std::min<i64>({i64(rows.Bottom()), src.Height(), i64(dst.Height()) - y});
    for (i64 row = top; row < bottom; ++row) {
        const TSpan& span = rows.Row(int(row));
        // The span within the source, then where it lands within the destination.
        const i64 left = std::max<i64>({i64(span.Left), 0, -i64(x)});
        const i64 right = std::min<i64>({i64(span.Right), src.Width(), i64(dst.Width()) - x});
        if (left < right)
            std::memcpy(dst.Row(int(row + y)) + (left + x), src.Row(int(row)) + left,
                        size_t(right - left) * sizeof(uint32_t));
    }
}
