/*
 * Draws polygons, lines, rectangles and copies into small pixel buffers and checks every pixel,
 * first against hand-drawn pictures and then against slow reference rules. The early tests fix the
 * conventions by example: which pixel owns a centre on an edge, that a line includes both ends,
 * and how shapes are clipped. The later ones draw random shapes and compare them with
 * ReferenceFill and ReferenceLine, repeating each shape for every available instruction set
 * through TEachIsa. That choice of instruction set is state outside the buffers, so it has to be
 * put back after use. The generators have fixed seeds, so the round number in a failure message
 * leads back to the same shape on the same standard library.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gfx/Graphics.h"
#include "gfx/Raster.h"
#include "support/RasterIsaSeam.h"

namespace {

using i128 = __int128;

// The tests tell written pixels from untouched ones by value alone, so they depend on a newly
// sized buffer holding only zeros.
TPixelBuffer Buffer(int w, int h)
{
    TPixelBuffer b;
    b.Resize(w, h);
    return b;
}

// The buffer as rows of '#' (written) and '.' (untouched), for readable expectations.
std::string Picture(const TPixelBuffer& b)
{
    // A pixel counts as written when it is nonzero, so drawing with colour 0 would show as '.';
    // each row ends in a newline, the last one too.
    std::string s;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x)
            s += b.Row(y)[x] ? '#' : '.';
        s += '\n';
    }
    return s;
}

TEST(Raster, FillCoversPixelsWhoseCentresLieInside)
{
    TPixelBuffer b = Buffer(6, 5);
    // Corners lie on pixel corners, not centres: x from 1 to 4 holds the centres 1.5, 2.5 and 3.5,
    // so columns 1 to 3 are filled and column 4 is not.
    const TPoint square[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
    RasterFillPolygon(b, square, 4, 1);
    EXPECT_EQ(Picture(b), "......\n"
                          ".###..\n"
                          ".###..\n"
                          "......\n"
                          "......\n");
    // Centres exactly on the slanted edge belong to the polygon right of it, not this one.
    TPixelBuffer t = Buffer(5, 5);
    // On row 0 the half row is y = 0.5, where the slanted edge is at x = 3.5. That is exactly the
    // centre of pixel 3, which is left out, so three pixels remain.
    const TPoint triangle[] = {{0, 0}, {4, 0}, {0, 4}};
    RasterFillPolygon(t, triangle, 3, 1);
    EXPECT_EQ(Picture(t), "###..\n"
                          "##...\n"
                          "#....\n"
                          ".....\n"
                          ".....\n");
}

TEST(Raster, OutlineAndFillOfAQuad)
{
    TPixelBuffer b = Buffer(7, 5);
    TCanvas canvas(&b);
    canvas.Brush()->SetColor(0x7F7F7F);
    canvas.Pen()->SetColor(clWhite);
    // The fill alone would cover columns 1 to 4 and rows 1 to 2. The outline includes its end
    // points, which adds column 5 and row 3 to the picture.
    const TPoint quad[] = {{1, 1}, {5, 1}, {5, 3}, {1, 3}};
    canvas.Polygon(quad, 4);
    EXPECT_EQ(Picture(b), ".......\n"
                          ".#####.\n"
                          ".#####.\n"
                          ".#####.\n"
                          ".......\n");
    // The picture cannot tell pen from brush, so single pixels are checked too: one inside has the
    // brush colour, while the top edge, which the fill also covers, must be white because the
    // outline goes on top.
    EXPECT_EQ(b.Row(2)[2], ColorToPixel(0x7F7F7F));
    EXPECT_EQ(b.Row(1)[2], 0xFFFFFFu);
    EXPECT_EQ(b.Row(3)[5], 0xFFFFFFu);
}

TEST(Raster, EvenOddBowTieAndDegenerateQuads)
{
    TPixelBuffer b = Buffer(4, 4);
    // On row 0 the edges cross at 0, 0.5, 3.5 and 4. The centre 0.5 has two crossings at or left
    // of it and stays empty; the centre 3.5 has three and is filled.
    const TPoint bowTie[] = {{0, 0}, {4, 4}, {4, 0}, {0, 4}};
    RasterFillPolygon(b, bowTie, 4, 1);
    // The left and right triangles; centres on the slanted edges go to the side right of them.
    EXPECT_EQ(Picture(b), "...#\n"
                          "#.##\n"
                          "#.##\n"
                          "...#\n");
    const TPoint same[] = {{2, 2}, {2, 2}, {2, 2}, {2, 2}};
    const TPoint line[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    // Polygon may still draw the outline of a flat quad, so the test does not ask for an empty
    // buffer, only that the brush colour appears nowhere.
    for (const TPoint* quad : {same, line}) {
        TPixelBuffer d = Buffer(4, 4);
        TCanvas canvas(&d);
        canvas.Brush()->SetColor(0x00FF00);
        canvas.Polygon(quad, 4);
        for (uint32_t p : d.Pixels())
            EXPECT_NE(p, ColorToPixel(0x00FF00)) << "a flat quad has no inside";
    }
}

TEST(Raster, TwoPolygonsSharingAnEdgeNeitherOverlapNorLeaveGaps)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> coord(-5, 44);
    for (int round = 0; round < 400; ++round) {
        TPoint a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)}, c{coord(rng), coord(rng)},
            d{coord(rng), coord(rng)};
        // Both triangles contain the diagonal a-c, so its crossings cancel in the exclusive-or.
        // This holds for concave and self-crossing quads as well, which is why the corners can be
        // purely random.
        const TPoint whole[] = {a, b, c, d}, left[] = {a, b, c}, right[] = {a, c, d};
        TPixelBuffer w = Buffer(40, 40), l = Buffer(40, 40), r = Buffer(40, 40);
        RasterFillPolygon(w, whole, 4, 1);
        RasterFillPolygon(l, left, 3, 1);
        RasterFillPolygon(r, right, 3, 1);
        for (size_t i = 0; i < w.Pixels().size(); ++i) {
            // Even-odd: the quad is the exclusive-or of the two triangles on its diagonal.
            ASSERT_EQ(w.Pixels()[i], l.Pixels()[i] ^ r.Pixels()[i]) << round << " at " << i;
        }
    }
}

TEST(Raster, ALineIsTheSameWhicheverWayItRuns)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> coord(-10, 30);
    // Coordinates from -10 to 30 reach past all sides of the 21 by 21 buffer, so clipping must not
    // depend on the direction either.
    for (int round = 0; round < 500; ++round) {
        const TPoint a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
        TPixelBuffer x = Buffer(21, 21), y = Buffer(21, 21);
        RasterLine(x, a, b, 1);
        RasterLine(y, b, a, 1);
        ASSERT_EQ(x.Pixels(), y.Pixels()) << a.X << "," << a.Y << " " << b.X << "," << b.Y;
    }
    TPixelBuffer s = Buffer(6, 3);
    // The exact heights for x = 0 to 5 are 0, 0.4, 0.8, 1.2, 1.6 and 2, which round to 0, 0, 1, 1,
    // 2, 2.
    RasterLine(s, {0, 0}, {5, 2}, 1);
    EXPECT_EQ(Picture(s), "##....\n"
                          "..##..\n"
                          "....##\n");
}

TEST(Raster, HostileCoordinatesAreClippedWithoutOverflow)
{
    // Differences between these values can need 33 bits, as INT_MAX - INT_MIN does, so plain int
    // arithmetic on them would overflow. The picks below run from 0 to 10 to match the eleven
    // entries.
    const int v[] = {INT_MIN, INT_MIN + 1, -70000, -1, 0, 3, 7, 8, 70000, INT_MAX - 1, INT_MAX};
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> pick(0, 10);
    for (int round = 0; round < 3000; ++round) {
        TPoint quad[4];
        for (TPoint& p : quad)
            p = TPoint{v[pick(rng)], v[pick(rng)]};
        TPixelBuffer b = Buffer(8, 8);
        TCanvas canvas(&b);
        canvas.Brush()->SetColor(0x123456);
        canvas.Pen()->SetColor(clWhite);
        canvas.Polygon(quad, 4);
        EXPECT_EQ(b.Pixels().size(), 64u);
    }
    // Wholly off the bitmap: nothing is written.
    TPixelBuffer b = Buffer(8, 8);
    const TPoint away[] = {{-100, -100}, {-50, -100}, {-50, -50}, {-100, -50}};
    TCanvas canvas(&b);
    canvas.Polygon(away, 4);
    for (uint32_t p : b.Pixels())
        EXPECT_EQ(p, 0u);
    // A huge quad that covers the bitmap fills all of it.
    const TPoint huge[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    // The buffer is still all zeros from the check above, so each 9 found afterwards was written
    // by this fill.
    RasterFillPolygon(b, huge, 4, 9);
    for (uint32_t p : b.Pixels())
        EXPECT_EQ(p, 9u);
}

TEST(Raster, FillRectAndCopyClip)
{
    TPixelBuffer b = Buffer(5, 4);
    // The bottom of 9 lies beyond the 4 rows and is cut off; the next rectangle starts at INT_MIN
    // and leaves just the pixel (0, 0).
    RasterFillRect(b, TRect{1, 1, 3, 9}, 1);
    RasterFillRect(b, TRect{INT_MIN, INT_MIN, 1, 1}, 1);
    EXPECT_EQ(Picture(b), "#....\n"
                          ".##..\n"
                          ".##..\n"
                          ".##..\n");
    TPixelBuffer d = Buffer(4, 4);
    // Source pixel (x, y) lands at (x - 1, y + 2). The pixel at (0, 0) falls off the left side,
    // and source row 1 arrives on row 3 as "##..".
    RasterCopy(d, -1, 2, b, b.Bounds());
    EXPECT_EQ(Picture(d), "....\n"
                          "....\n"
                          "....\n"
                          "##..\n");
    TPixelBuffer e = Buffer(4, 4);
    // Adding the source's width to INT_MAX does not fit in an int, so the clipping has to cope
    // with that and find no overlap.
    RasterCopy(e, INT_MAX, INT_MIN, b, b.Bounds());
    RasterCopy(e, INT_MIN, INT_MAX, b, b.Bounds());
    for (uint32_t p : e.Pixels())
        EXPECT_EQ(p, 0u);
}

// The rules written out pixel by pixel, in 128 bits, as the oracle for the rasterizer's fast and
// exact paths. Fill: the centre (px + 1/2, py + 1/2) is inside when an odd number of edges cross
// its half row at or left of it (x <= px + 1/2, so a centre on an edge goes to the right side).
std::vector<bool> ReferenceFill(const std::vector<TPoint>& points, int w, int h)
{
    std::vector<bool> inside(size_t(w) * size_t(h));
    const size_t n = points.size();
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            int crossings = 0;
            for (size_t i = 0; i < n; ++i) {
                TPoint a = points[i], b = points[(i + 1) % n];
                // A horizontal edge never crosses a half row, and skipping it keeps dy above zero
                // below.
                if (a.Y == b.Y)
                    continue;
                if (a.Y > b.Y)
                    std::swap(a, b);
                // The range is half open, so a corner shared by two edges is not counted twice
                // when the outline passes through it.
                if (py < a.Y || py >= b.Y)
                    continue;
                // The crossing is compared after multiplying by 2 dy, which keeps the direction
                // since dy is positive. For the edge (4, 0) to (0, 4) at px = 3, py = 0 this is 32
                // - 4 = 28 against 7 * 4 = 28, so a centre on the edge counts as crossed. With
                // extreme coordinates the products exceed 64 bits.
                const i128 dx = i128(b.X) - a.X, dy = i128(b.Y) - a.Y;
                // 2 x dy at the half row, against (2 px + 1) dy.
                if (2 * i128(a.X) * dy + (2 * i128(py) + 1 - 2 * i128(a.Y)) * dx <=
                    (2 * i128(px) + 1) * dy)
                    ++crossings;
            }
            inside[size_t(py) * size_t(w) + size_t(px)] = crossings % 2 == 1;
        }
    return inside;
}

// Line: along the major axis from the lower end, the minor coordinate rounded half up.
std::vector<bool> ReferenceLine(TPoint a, TPoint b, int w, int h)
{
    std::vector<bool> on(size_t(w) * size_t(h));
    const i128 adx = i128(b.X) - a.X, ady = i128(b.Y) - a.Y;
    // A tie goes to x, so exact diagonals step along x. It also means dMajor is zero only when
    // both ends are the same point.
    const bool xMajor = (adx < 0 ? -adx : adx) >= (ady < 0 ? -ady : ady);
    if (xMajor ? a.X > b.X : a.Y > b.Y)
        std::swap(a, b);
    const i128 major0 = xMajor ? a.X : a.Y, major1 = xMajor ? b.X : b.Y,
               minor0 = xMajor ? a.Y : a.X;
    const i128 dMajor = major1 - major0, dMinor = xMajor ? i128(b.Y) - a.Y : i128(b.X) - a.X;
    const i128 limit = xMajor ? w : h;
    // Starting at 0 and stopping at the limit keeps the loop short even when the ends are billions
    // of pixels apart; t is still measured from major0, so clipping does not shift the line.
    for (i128 t = major0 < 0 ? 0 : major0; t <= major1 && t < limit; ++t) {
        i128 minor = minor0;
        if (dMajor != 0) {
            // This is minor0 + (t - major0) * dMinor / dMajor + 1/2 over a common denominator,
            // which is positive after the swap. Division truncates toward zero, so a negative
            // remainder takes one off to get the floor: -2 / 4 gives 0 with remainder -2, hence
            // -1.
            const i128 num = 2 * (t - major0) * dMinor + 2 * minor0 * dMajor + dMajor,
                       den = 2 * dMajor;
            minor = num / den - (num % den < 0 ? 1 : 0);
        }
        const i128 x = xMajor ? t : minor, y = xMajor ? minor : t;
        if (x >= 0 && x < w && y >= 0 && y < h)
            on[size_t(y) * size_t(w) + size_t(x)] = true;
    }
    return on;
}

// Every instruction set the processor has, each chosen in turn and the best one put back after.
class TEachIsa {
public:
    // Run already restores the setting at its end; the destructor covers leaving early, as when
    // the body throws.
    ~TEachIsa() { SetRasterIsa(Saved); }
    template <class F> void Run(F&& body)
    {
        for (TRasterIsa isa : {TRasterIsa::Portable, TRasterIsa::Sse2, TRasterIsa::Avx2}) {
            // Sets the processor lacks are skipped silently, so how much is tested depends on the
            // machine.
            if (!RasterIsaAvailable(isa))
                continue;
            SetRasterIsa(isa);
            // An ASSERT that fails in the body returns from the body alone, so the remaining
            // instruction sets still run.
            body(int(isa));
        }
        SetRasterIsa(Saved);
    }

private:
    TRasterIsa Saved = RasterIsa();
};

// Every written pixel lies inside the span its row reported to the damage.
void ExpectInkCovers(const TPixelBuffer& b, const std::string& what)
{
    const TRowSpans& ink = b.Damage().InkRows();
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Row(y)[x] != 0) {
                // The row range is tested first, so Row(y) of the spans is asked only for rows
                // inside it. The check goes one way: a span wider than the pixels written passes.
                ASSERT_TRUE(y >= ink.Top() && y < ink.Bottom() && x >= ink.Row(y).Left &&
                            x < ink.Row(y).Right)
                    << what << ": pixel " << x << "," << y << " written but not reported";
            }
}

// Coordinates near the screen, near the edge of the 64-bit path (2^29) on either side, and
// anywhere in 32 bits, mixed within one polygon.
int Coordinate(std::mt19937& rng, int range, int size)
{
    const int limit = 1 << 29;
    // For a size of 40 this gives -20 to 60, so shapes often cross the borders.
    std::uniform_int_distribution<int> small(-size / 2, size + size / 2), off(-3, 3);
    std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
    switch (range) {
    case 0: return small(rng);
    case 1: return (rng() % 2 ? limit : -limit) + off(rng);
    case 2: return rng() % 2 ? small(rng) : (rng() % 2 ? limit : -limit) + off(rng);
    default: return rng() % 3 ? small(rng) : any(rng);
    }
}

TEST(Raster, FillMatchesThePixelRuleOnEveryPathAndInstructionSet)
{
    std::mt19937 rng(21);
    TEachIsa isas;
    for (int round = 0; round < 1500; ++round) {
        const int range = round % 4, w = 7 + int(rng() % 40), h = 5 + int(rng() % 30);
        std::vector<TPoint> points(size_t(3 + rng() % 6));
        for (TPoint& p : points)
            p = TPoint{Coordinate(rng, range, w), Coordinate(rng, range, h)};
        // The reference does not depend on the instruction set, so it is worked out once per round
        // and shared.
        const std::vector<bool> expected = ReferenceFill(points, w, h);
        isas.Run([&](int isa) {
            TPixelBuffer b = Buffer(w, h);
            b.Damage().Filled(b.Bounds(), 0, b.Bounds());
            RasterFillPolygon(b, points.data(), int(points.size()), 1, &b.Damage());
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(b.Pixels()[i] != 0, expected[i])
                    << "round " << round << " isa " << isa << " pixel " << i % size_t(w) << ","
                    << i / size_t(w);
            ExpectInkCovers(b, "fill round " + std::to_string(round));
        });
    }
}

TEST(Raster, LinesMatchThePixelRuleOnEveryPathAndInstructionSet)
{
    std::mt19937 rng(22);
    TEachIsa isas;
    for (int round = 0; round < 3000; ++round) {
        const int range = round % 4, w = 3 + int(rng() % 40), h = 3 + int(rng() % 40);
        const TPoint a{Coordinate(rng, range, w), Coordinate(rng, range, h)};
        TPoint b{Coordinate(rng, range, w), Coordinate(rng, range, h)};
        // Exact diagonals, axis-parallel lines and single points are the special cases of runs.
        const int64_t diagonal = int64_t(a.X) + (int64_t(b.Y) - a.Y);
        if (round % 7 == 0 && diagonal >= INT_MIN && diagonal <= INT_MAX)
            b.X = int(diagonal);
        if (round % 11 == 0)
            b.Y = a.Y;
        // This comes last, so a round divisible by 13 is a single point whatever the two steps
        // above did.
        if (round % 13 == 0)
            b = a;
        const std::vector<bool> expected = ReferenceLine(a, b, w, h);
        isas.Run([&](int isa) {
            // Both directions are held to the same expected pixels, so this also checks direction
            // independence for far-off coordinates.
            for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
                TPixelBuffer buffer = Buffer(w, h);
                buffer.Damage().Filled(buffer.Bounds(), 0, buffer.Bounds());
                RasterLine(buffer, from, to, 1, &buffer.Damage());
                for (size_t i = 0; i < expected.size(); ++i)
                    ASSERT_EQ(buffer.Pixels()[i] != 0, expected[i])
                        << "round " << round << " isa " << isa << " " << from.X << "," << from.Y
                        << " to " << to.X << "," << to.Y << " pixel " << i % size_t(w) << ","
                        << i / size_t(w);
                ExpectInkCovers(buffer, "line round " + std::to_string(round));
            }
        });
    }
}

TEST(Raster, SpanWritersAgreeOnEveryLengthAndAlignment)
{
    // Rows of every length from 0 to 80 at every offset within a cache line, against plain
    // stores; the writers must touch nothing outside the span.
    TEachIsa isas;
    isas.Run([&](int isa) {
        for (int from = 0; from < 16; ++from)
            for (int length = 0; length <= 80; ++length) {
                // The longest span ends at 15 + 80 = 95, which leaves spare pixels to its right,
                // and rows 0 and 2 lie around it to catch stray writes.
                TPixelBuffer b = Buffer(100, 3);
                RasterFillRect(b, TRect{from, 1, from + length, 2}, 0xABCDEF);
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 100; ++x) {
                        const bool in = y == 1 && x >= from && x < from + length;
                        ASSERT_EQ(b.Row(y)[x], in ? 0xABCDEFu : 0u)
                            << "isa " << isa << " span " << from << "+" << length << " at " << x
                            << "," << y;
                    }
            }
    });
}
}  // namespace
