#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "gfx/Graphics.h"
#include "gfx/Raster.h"

namespace {

TPixelBuffer Buffer(int w, int h)
{
    TPixelBuffer b;
    b.Resize(w, h);
    return b;
}

// The buffer as rows of '#' (written) and '.' (untouched), for readable expectations.
std::string Picture(const TPixelBuffer& b)
{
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
    const TPoint square[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
    RasterFillPolygon(b, square, 4, 1);
    EXPECT_EQ(Picture(b), "......\n"
                          ".###..\n"
                          ".###..\n"
                          "......\n"
                          "......\n");
    // Centres exactly on the slanted edge belong to the polygon right of it, not this one.
    TPixelBuffer t = Buffer(5, 5);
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
    const TPoint quad[] = {{1, 1}, {5, 1}, {5, 3}, {1, 3}};
    canvas.Polygon(quad, 4);
    EXPECT_EQ(Picture(b), ".......\n"
                          ".#####.\n"
                          ".#####.\n"
                          ".#####.\n"
                          ".......\n");
    EXPECT_EQ(b.Row(2)[2], ColorToPixel(0x7F7F7F));
    EXPECT_EQ(b.Row(1)[2], 0xFFFFFFu);
    EXPECT_EQ(b.Row(3)[5], 0xFFFFFFu);
}

TEST(Raster, EvenOddBowTieAndDegenerateQuads)
{
    TPixelBuffer b = Buffer(4, 4);
    const TPoint bowTie[] = {{0, 0}, {4, 4}, {4, 0}, {0, 4}};
    RasterFillPolygon(b, bowTie, 4, 1);
    // The left and right triangles; centres on the slanted edges go to the side right of them.
    EXPECT_EQ(Picture(b), "...#\n"
                          "#.##\n"
                          "#.##\n"
                          "...#\n");
    const TPoint same[] = {{2, 2}, {2, 2}, {2, 2}, {2, 2}};
    const TPoint line[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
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
    for (int round = 0; round < 500; ++round) {
        const TPoint a{coord(rng), coord(rng)}, b{coord(rng), coord(rng)};
        TPixelBuffer x = Buffer(21, 21), y = Buffer(21, 21);
        RasterLine(x, a, b, 1);
        RasterLine(y, b, a, 1);
        ASSERT_EQ(x.Pixels(), y.Pixels()) << a.X << "," << a.Y << " " << b.X << "," << b.Y;
    }
    TPixelBuffer s = Buffer(6, 3);
    RasterLine(s, {0, 0}, {5, 2}, 1);
    EXPECT_EQ(Picture(s), "##....\n"
                          "..##..\n"
                          "....##\n");
}

TEST(Raster, HostileCoordinatesAreClippedWithoutOverflow)
{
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
    RasterFillPolygon(b, huge, 4, 9);
    for (uint32_t p : b.Pixels())
        EXPECT_EQ(p, 9u);
}

TEST(Raster, FillRectAndCopyClip)
{
    TPixelBuffer b = Buffer(5, 4);
    RasterFillRect(b, TRect{1, 1, 3, 9}, 1);
    RasterFillRect(b, TRect{INT_MIN, INT_MIN, 1, 1}, 1);
    EXPECT_EQ(Picture(b), "#....\n"
                          ".##..\n"
                          ".##..\n"
                          ".##..\n");
    TPixelBuffer d = Buffer(4, 4);
    RasterCopy(d, -1, 2, b, b.Bounds());
    EXPECT_EQ(Picture(d), "....\n"
                          "....\n"
                          "....\n"
                          "##..\n");
    TPixelBuffer e = Buffer(4, 4);
    RasterCopy(e, INT_MAX, INT_MIN, b, b.Bounds());
    RasterCopy(e, INT_MIN, INT_MAX, b, b.Bounds());
    for (uint32_t p : e.Pixels())
        EXPECT_EQ(p, 0u);
}

}  // namespace
