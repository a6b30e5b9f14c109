#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gfx/Graphics.h"
#include "gfx/Raster.h"
#include "render/Projection.h"
#include "render/Shading.h"
#include "support/HeadlessApp.h"

namespace {

// What a presenter does with a window: takes the changed rectangles and copies them to a screen
// image of its own; the screen must then equal the window.
void Present(TPixelBuffer& window, std::vector<uint32_t>& screen)
{
    TRect rects[8];
    const int n = window.Damage().TakeChangedRects(rects, 8);
    ASSERT_LE(n, 8);
    for (int i = 0; i < n; ++i)
        for (int y = rects[i].Top; y < rects[i].Bottom; ++y)
            std::copy(window.Row(y) + rects[i].Left, window.Row(y) + rects[i].Right,
                      screen.begin() + ptrdiff_t(y) * window.Width() + rects[i].Left);
}

// Draws the same random frames twice: through the damage-tracking canvas as the program does,
// and with the bookkeeping forgotten before every step, which forces a whole clear and a whole
// copy. Every pixel of bitmap and window must agree after every frame.
TEST(Damage, TrackedFramesEqualFullRedraws)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coord(-20, 100), count(0, 6), colour(0, 0xFFFFFF), coin(0, 9);
    TBitmap tracked, naive;
    for (TBitmap* b : {&tracked, &naive}) {
        b->SetWidth(80);
        b->SetHeight(60);
    }
    TPixelBuffer windowTracked, windowNaive;
    windowTracked.Resize(90, 70);
    windowNaive.Resize(90, 70);
    TCanvas toTracked(&windowTracked), toNaive(&windowNaive);
    std::vector<uint32_t> screen(size_t(90) * 70);
    for (int frame = 0; frame < 500; ++frame) {
        const TColor background = coin(rng) == 0 ? TColor(colour(rng)) : clBlack;
        const int at = coin(rng) == 0 ? coord(rng) / 10 : 0;
        const bool partial = coin(rng) == 0;
        const int polygons = count(rng);
        std::vector<std::array<TPoint, 4>> quads(static_cast<size_t>(polygons));
        std::vector<TColor> fills(static_cast<size_t>(polygons));
        for (size_t i = 0; i < quads.size(); ++i) {
            for (TPoint& p : quads[i])
                p = TPoint{coord(rng), coord(rng)};
            fills[i] = TColor(colour(rng));
        }
        for (TBitmap* b : {&tracked, &naive}) {
            if (b == &naive) {
                b->Pixels().ForgetDamage();
                windowNaive.ForgetDamage();
            }
            TCanvas* c = b->Canvas();
            c->Brush()->SetColor(background);
            c->FillRect(TRect{0, 0, b->Width(), b->Height()});
            for (size_t i = 0; i < quads.size(); ++i) {
                c->Brush()->SetColor(fills[i]);
                c->Polygon(quads[i].data(), 4);
            }
            if (partial) {
                c->Brush()->SetColor(clBlack);
                c->FillRect(TRect{10, 10, 30, 25});
            }
        }
        toTracked.Draw(at, at, &tracked);
        toNaive.Draw(at, at, &naive);
        ASSERT_EQ(tracked.Pixels().Pixels(), naive.Pixels().Pixels()) << "frame " << frame;
        ASSERT_EQ(windowTracked.Pixels(), windowNaive.Pixels()) << "frame " << frame;
        Present(windowTracked, screen);
        ASSERT_EQ(windowTracked.Pixels(), screen) << "frame " << frame;
    }
}

// One figure drawn the program's way (clear to black, quads with white outlines, copy to the
// window at (0, 0), present) with the bookkeeping, next to the same drawn in full every time.
// Twice, as a window copies only what changed since its own last copy: one window's pixels are
// lent a screen image of their own, as a host does that can; the other keeps its pixels and is
// presented by copying rectangles.
class TTrackedScene {
public:
    TTrackedScene(int w, int h)
        : W(w), H(h), Lent(size_t(w) * size_t(h)), Copied(size_t(w) * size_t(h))
    {
        for (TBitmap* b : {&Tracked, &TrackedCopied, &Naive}) {
            b->SetWidth(w);
            b->SetHeight(h);
            b->Canvas()->Pen()->SetColor(clWhite);
        }
        for (TPixelBuffer* p : {&Window, &CopiedWindow, &NaiveWindow})
            p->Resize(w, h);
        Window.Lend(Lent.data());
    }

    void Frame(const std::vector<std::array<TPoint, 4>>& quads, const std::string& what)
    {
        Naive.Pixels().ForgetDamage();
        NaiveWindow.ForgetDamage();
        for (TBitmap* b : {&Tracked, &TrackedCopied, &Naive}) {
            TCanvas* c = b->Canvas();
            c->Brush()->SetColor(clBlack);
            c->FillRect(TRect{0, 0, W, H});
            for (size_t i = 0; i < quads.size(); ++i) {
                c->Brush()->SetColor(TColor(0x203040 + 0x010101 * (i % 64)));
                c->Polygon(quads[i].data(), 4);
            }
        }
        TCanvas(&Window).Draw(0, 0, &Tracked);
        TCanvas(&CopiedWindow).Draw(0, 0, &TrackedCopied);
        TCanvas(&NaiveWindow).Draw(0, 0, &Naive);
        TRect rects[32];
        Window.Damage().TakeChangedRects(rects, 32);
        Present(CopiedWindow, Copied);
        ASSERT_EQ(Tracked.Pixels().Pixels(), Naive.Pixels().Pixels()) << what;
        ASSERT_EQ(NaiveWindow.Pixels(), Lent) << what << ": the lent screen image";
        ASSERT_EQ(NaiveWindow.Pixels(), Copied) << what << ": the screen presented by copies";
    }

private:
    int W, H;
    TBitmap Tracked, TrackedCopied, Naive;
    std::vector<uint32_t> Lent, Copied;
    TPixelBuffer Window, CopiedWindow, NaiveWindow;
};

std::array<TPoint, 4> Square(int cx, int cy, int r)
{
    return {TPoint{cx - r, cy - r}, TPoint{cx + r, cy - r}, TPoint{cx + r, cy + r},
            TPoint{cx - r, cy + r}};
}

std::array<TPoint, 4> Diamond(int cx, int cy, int r)
{
    return {TPoint{cx, cy - r}, TPoint{cx + r, cy}, TPoint{cx, cy + r}, TPoint{cx - r, cy}};
}

TEST(Damage, FiguresThatShrinkGrowMoveAndTouchTheEdgesAreShownExactly)
{
    constexpr int W = 64, H = 48;
    struct TCase {
        const char* Name;
        int Frames;
        std::function<std::vector<std::array<TPoint, 4>>(int)> At;
    };
    const TCase cases[] = {
        // From beyond the whole bitmap down to nothing at the centre: each frame clears more
        // than it draws.
        {"shrinks", 45,
         [](int k) {
             return std::vector{Square(32, 24, 44 - k), Diamond(32, 24, 40 - k)};
         }},
        {"grows", 45,
         [](int k) {
             return std::vector{Diamond(30, 20, k), Square(34, 26, k / 2)};
         }},
        // Across the whole bitmap and out again, left to right, top to bottom and diagonally, at
        // steps of 1 to 9 pixels, so old and new figures overlap or miss each other.
        {"moves right", 40,
         [](int k) { return std::vector{Square(-12 + k * (1 + k % 9), 20, 7)}; }},
        {"moves down", 40,
         [](int k) {
             return std::vector{Diamond(30, -10 + k * 2, 9), Square(10, 60 - k * 2, 4)};
         }},
        {"moves diagonally", 50,
         [](int k) { return std::vector{Square(-8 + k * 2, -8 + k * 3 / 2, 6 + k % 5)}; }},
        // Against every edge and corner: on the last row or column, one past it, one short.
        {"edges", 36,
         [](int k) {
             const int d = k % 3 - 1;
             switch (k / 3 % 4) {
             case 0: return std::vector{Square(0 + d, 24, 5), Square(W - 1 + d, 10, 3)};
             case 1: return std::vector{Square(32, 0 + d, 5), Square(20, H - 1 + d, 4)};
             case 2: return std::vector{Square(0 + d, 0 + d, 6), Square(W + d, H + d, 6)};
             default:
                 return std::vector{std::array<TPoint, 4>{TPoint{-1 + d, -1 + d}, TPoint{W + d, -1},
                                                          TPoint{W, H + d}, TPoint{-1, H}}};
             }
         }},
        // Nothing at all, then a figure, then nothing again.
        {"vanishes", 9,
         [](int k) {
             return k % 3 == 1 ? std::vector{Square(20, 20, 8)}
                               : std::vector<std::array<TPoint, 4>>{};
         }},
        // Far off: coordinates outside the 64-bit path's range.
        {"far off", 12,
         [](int k) {
             return std::vector{
                 std::array<TPoint, 4>{TPoint{INT_MIN + k, 10}, TPoint{40, -(1 << 30)},
                                       TPoint{INT_MAX - k, 30 + k}, TPoint{20, 1 << 30}}};
         }},
    };
    for (const TCase& c : cases) {
        TTrackedScene scene(W, H);
        for (int k = 0; k < c.Frames && !HasFatalFailure(); ++k)
            scene.Frame(c.At(k), std::string(c.Name) + " frame " + std::to_string(k));
    }
}

TEST(Damage, ChangedRectanglesCoverEveryChangedPixelWithinTheirNumber)
{
    std::mt19937 rng(4);
    for (int round = 0; round < 300; ++round) {
        TDamage damage;
        const int h = 1 + int(rng() % 60);
        damage.Reset(TRect{0, 0, 100, h});
        damage.TakeChanged();
        std::vector<std::pair<int, int>> spans(size_t(h), {INT_MAX, INT_MIN});
        const int count = int(rng() % 40);
        for (int i = 0; i < count; ++i) {
            const int y = int(rng() % unsigned(h)), l = int(rng() % 100),
                      r = l + 1 + int(rng() % unsigned(100 - l));
            damage.InkSpan(y, l, r);
            spans[size_t(y)] = {std::min(spans[size_t(y)].first, l),
                                std::max(spans[size_t(y)].second, r)};
        }
        const int capacity = 1 + int(rng() % 6);
        TRect rects[6];
        const int n = damage.TakeChangedRects(rects, capacity);
        ASSERT_LE(n, capacity);
        ASSERT_EQ(n == 0, count == 0);
        for (int y = 0; y < h; ++y)
            for (int x = spans[size_t(y)].first; x < spans[size_t(y)].second; ++x) {
                const bool covered = std::any_of(rects, rects + n, [&](const TRect& r) {
                    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                });
                ASSERT_TRUE(covered)
                    << "round " << round << ": " << x << "," << y << " not presented";
            }
        // The rectangles take disjoint rows, top to bottom, and taking forgets.
        for (int i = 1; i < n; ++i)
            ASSERT_GE(rects[i].Top, rects[i - 1].Bottom);
        ASSERT_EQ(damage.TakeChangedRects(rects, capacity), 0);
    }
}

TEST(Damage, ALentImageHoldsTheBuffersPixelsUntilTakenBack)
{
    TPixelBuffer b;
    b.Resize(5, 4);
    RasterFillRect(b, TRect{1, 1, 3, 3}, 7);
    std::vector<uint32_t> image(20, 99);
    b.Lend(image.data());
    EXPECT_TRUE(b.Borrows(image.data()));
    EXPECT_EQ(image[6], 7u) << "the content moves into the image";
    EXPECT_EQ(image[0], 0u);
    RasterFillRect(b, TRect{0, 0, 1, 1}, 5);
    EXPECT_EQ(image[0], 5u) << "drawing writes the image";
    b.Unlend();
    EXPECT_FALSE(b.Borrows(image.data()));
    image.assign(20, 0);
    EXPECT_EQ(b.Row(0)[0], 5u) << "the content comes back with the buffer";
    EXPECT_EQ(b.Row(1)[1], 7u);
    // A resize lets the image go and starts afresh in memory of the buffer's own.
    b.Lend(image.data());
    b.Resize(3, 3);
    EXPECT_FALSE(b.Borrows(image.data()));
    EXPECT_EQ(b.Pixels(), std::vector<uint32_t>(9, 0u));
}

TEST(Damage, TheProgramsWindowAlwaysShowsTheWholeBackBuffer)
{
    THeadlessApp app(320, 240);
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> x(0, 319), y(0, 239), coin(0, 15);
    TBitmap naive;
    naive.SetWidth(320);
    naive.SetHeight(240);
    std::vector<uint32_t> screen(size_t(320) * 240);
    for (int tick = 0; tick < 400; ++tick) {
        if (coin(rng) == 0)
            Headless::MouseMove({}, x(rng), y(rng));
        if (coin(rng) == 0)
            Headless::MouseDown(mbLeft, {}, x(rng), y(rng));
        Headless::Tick();
        // Repaint the frame's draw list from scratch into a plain bitmap.
        TCanvas* c = naive.Canvas();
        naive.Pixels().ForgetDamage();
        c->Brush()->SetColor(clBlack);
        c->FillRect(TRect{0, 0, 320, 240});
        c->Pen()->SetColor(clWhite);
        // The corners and brush are worked out here, so the program's own bitmap is not touched
        // between its frames.
        for (TFace* face = f->DrawList; face; face = face->Next) {
            TPoint corners[4];
            for (int i = 0; i < 4; ++i)
                corners[i] = TPoint{ScreenX(f->CenterX, face->Corners[i]->sx),
                                    ScreenY(f->CenterY, face->Corners[i]->sy)};
            c->Brush()->Assign(f->ShadeBrushes[ShadeBrushIndex(face->Shade)]);
            c->Polygon(corners, 4);
        }
        ASSERT_EQ(Headless::Window().Pixels(), naive.Pixels().Pixels()) << "tick " << tick;
        // And a screen that gets only the rectangles the host was given to send shows the same.
        const TPresentPlan& sent = Headless::LastPresent();
        for (int i = 0; i < sent.Count; ++i)
            for (int row = sent.Rects[i].Top; row < sent.Rects[i].Bottom; ++row)
                std::copy(f->WindowPixels().Row(row) + sent.Rects[i].Left,
                          f->WindowPixels().Row(row) + sent.Rects[i].Right,
                          screen.begin() + ptrdiff_t(row) * 320 + sent.Rects[i].Left);
        ASSERT_EQ(f->WindowPixels().Pixels(), screen) << "tick " << tick;
    }
}

}  // namespace
