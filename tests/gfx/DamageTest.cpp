#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "gfx/Graphics.h"
#include "render/Projection.h"
#include "render/Shading.h"
#include "support/HeadlessApp.h"

namespace {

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
    }
}

TEST(Damage, TheProgramsWindowAlwaysShowsTheWholeBackBuffer)
{
    THeadlessApp app(320, 240);
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> x(0, 319), y(0, 239), coin(0, 15);
    TBitmap naive;
    naive.SetWidth(320);
    naive.SetHeight(240);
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
    }
}

}  // namespace
