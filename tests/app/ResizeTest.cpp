/*
 * Changes the headless screen size under a running form and checks what follows it and what
 * carries on. The form takes a new centre, back buffer and window size, while its vertices, spin,
 * perspective and timer stay as they were. Other tests cover the cases where it must not follow:
 * an unchanged size, a closed form and a size that memory cannot hold. The last test checks that
 * host settings which ignore input still let a resize and a close request through.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "support/HeadlessApp.h"

namespace {

// Compares floats by their bits, so 0.0 and -0.0 differ and no rounding is forgiven. Both objects
// must be at least n bytes long.
bool SameBytes(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// The screen changes size while the program runs; the form follows it.
void ChangeScreen(int width, int height)
{
    // The size has to be in place before the change is announced, so that whatever reacts to the
    // announcement finds the new one.
    Headless::SetScreenSize(width, height);
    Headless::ScreenChanged();
}

TEST(ScreenResize, CentreBackBufferAndWindowFollowTheScreen)
{
    const struct {
        int W, H, CX, CY;
    } cases[] = {{1280, 1024, 640, 512}, {800, 600, 400, 300}, {1365, 769, 682, 384},
                 {2, 3, 1, 1},           {3840, 2160, 1920, 1080}};
    for (const auto& c : cases) {
        THeadlessApp app(1024, 768);
        // Puts lit pixels in the window first. Before the first tick it is black anyway, and the
        // check below for a cleared window would prove nothing.
        Headless::Tick();
        ChangeScreen(c.W, c.H);
        EXPECT_EQ(f->CenterX, c.CX) << c.W << "x" << c.H;
        EXPECT_EQ(f->CenterY, c.CY) << c.W << "x" << c.H;
        EXPECT_EQ(f->BackBuffer->Width(), c.W);
        EXPECT_EQ(f->BackBuffer->Height(), c.H);
        EXPECT_EQ(Headless::Window().Width(), c.W);
        EXPECT_EQ(Headless::Window().Height(), c.H);
        EXPECT_EQ(f->BackBuffer->Canvas()->Pen()->Color(), clWhite);
        // The window is cleared to the form's colour until the next frame.
        const std::vector<uint32_t>& shown = Headless::Window().Pixels();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 0u), ptrdiff_t(shown.size()));
        Headless::Tick();
        EXPECT_FALSE(app.Program().Terminated());
    }
}

TEST(ScreenResize, PoseSpinAndPerspectiveCarryOn)
{
    THeadlessApp app(1024, 768);
    // Steers away from the start values, so that a resize which reset them would be noticed.
    Headless::MouseDown(mbLeft, {}, 512, 700);
    Headless::MouseMove({}, 900, 200);
    for (int i = 0; i < 5; ++i)
        Headless::Tick();
    // Byte for byte, the projected offsets included.
    unsigned char vertices[sizeof f->Vertices];
    std::memcpy(vertices, f->Vertices, sizeof vertices);
    const TMatrix4 spin = f->StepRotation;
    const float perspectiveX = f->PerspectiveX, perspectiveY = f->PerspectiveY;
    ChangeScreen(1600, 1200);
    // sx and sy are offsets from the picture's middle. ScreenX and ScreenY bring in the centre
    // when a face is drawn, so a new size needs no new projection.
    EXPECT_TRUE(SameBytes(f->Vertices, vertices, sizeof vertices));
    EXPECT_TRUE(SameBytes(&f->StepRotation, &spin, sizeof spin));
    EXPECT_EQ(f->PerspectiveX, perspectiveX);
    EXPECT_EQ(f->PerspectiveY, perspectiveY);
    EXPECT_NE(perspectiveX, 0.05f);
    EXPECT_EQ(f->SpinRate, 0.1f);
    EXPECT_EQ(f->FocalDistance, 20.0f);
    EXPECT_TRUE(f->t1->Enabled());
}

TEST(ScreenResize, TheNextFrameIsWhatAFormOfTheNewSizeDraws)
{
    // Four turns at the start-up spin either way: three before the change and one after, or four
    // on a screen that had the new size from the start. Every pixel must agree.
    for (auto size : {std::pair{1280, 1024}, std::pair{640, 480}, std::pair{1365, 769}}) {
        std::vector<uint32_t> resized;
        {
            // The inner scope ends this program before the fresh one starts; resized is a copy and
            // outlives it.
            THeadlessApp app(1024, 768);
            for (int i = 0; i < 3; ++i)
                Headless::Tick();
            ChangeScreen(size.first, size.second);
            Headless::Tick();
            resized = Headless::Window().Pixels();
        }
        THeadlessApp fresh(size.first, size.second);
        for (int i = 0; i < 4; ++i)
            Headless::Tick();
        EXPECT_EQ(resized, Headless::Window().Pixels()) << size.first << "x" << size.second;
    }
}

TEST(ScreenResize, SteeringUsesTheNewCentre)
{
    THeadlessApp app(1024, 768);
    ChangeScreen(1280, 1024);
    Headless::MouseMove({}, 1000, 100);
    // Copied now, because f is compared with it after a second program has started. The point
    // (1000, 100) lies at (360, -412) from the new centre (640, 512) but at (488, -284) from the
    // old one, so a stale centre would feed the steering other numbers.
    const TMatrix4 resized = f->StepRotation;
    Headless::MouseDown(mbLeft, {}, 0, 0);
    const float perspective = f->PerspectiveX;
    THeadlessApp fresh(1280, 1024);
    Headless::MouseMove({}, 1000, 100);
    EXPECT_TRUE(SameBytes(&resized, &f->StepRotation, sizeof resized));
    Headless::MouseDown(mbLeft, {}, 0, 0);
    EXPECT_EQ(perspective, f->PerspectiveX);
}

TEST(ScreenResize, TheSameSizeChangesNothing)
{
    THeadlessApp app(1024, 768);
    Headless::Tick();
    const std::vector<uint32_t> shown = Headless::Window().Pixels();
    const TBitmap* buffer = f->BackBuffer;
    // Together with the bitmap's own address, this checks that neither the bitmap nor its pixel
    // storage was replaced.
    const uint32_t* pixels = buffer->Pixels().Row(0);
    ChangeScreen(1024, 768);
    EXPECT_EQ(Headless::Window().Pixels(), shown);
    EXPECT_EQ(f->BackBuffer, buffer);
    EXPECT_EQ(f->BackBuffer->Pixels().Row(0), pixels);
}

TEST(ScreenResize, AClosedFormDoesNotFollow)
{
    THeadlessApp app(1024, 768);
    Headless::Tick();
    Headless::KeyDown(vkEscape, {});
    ASSERT_TRUE(app.Program().Terminated());
    ChangeScreen(640, 480);
    EXPECT_EQ(f->CenterX, 512);
    // Straight to the handler, as a resize already queued when the form closed would come.
    f->FormResize(f);
    // A buffer made now would come after the close had already done its releasing.
    EXPECT_EQ(f->BackBuffer, nullptr);
    EXPECT_EQ(f->CenterX, 512);
}

TEST(ScreenResize, ASizeBeyondMemoryIsShownAndTheAnimationGoesOn)
{
    THeadlessApp app(1024, 768);
    Headless::SetEcho(false);
    Headless::Tick();
    // 2^40 pixels cannot be allocated. The failure must leave the old window, buffer and centre in
    // agreement, because the next tick draws with them.
    ChangeScreen(1 << 20, 1 << 20);
    Headless::SetEcho(true);
    ASSERT_EQ(Headless::Messages().size(), 1u);
    EXPECT_NE(Headless::Messages()[0].find("not enough memory"), std::string::npos);
    EXPECT_EQ(Headless::Window().Width(), 1024);
    EXPECT_EQ(f->BackBuffer->Width(), 1024);
    EXPECT_EQ(f->CenterX, 512);
    const std::vector<uint32_t> shown = Headless::Window().Pixels();
    Headless::Tick();
    EXPECT_NE(Headless::Window().Pixels(), shown);
    // A later change the memory allows is followed.
    ChangeScreen(800, 600);
    EXPECT_EQ(f->CenterX, 400);
    EXPECT_EQ(f->BackBuffer->Height(), 600);
    EXPECT_FALSE(app.Program().Terminated());
}

TEST(HostSettings, IgnoredInputLeavesTheSpinAndTheWindowAlone)
{
    THeadlessApp app(1024, 768);
    THostSettings saver;
    saver.Window = THostWindow::Foreign;
    saver.IgnoreInput = true;
    app.Program().SetHostSettings(saver);
    const TMatrix4 spin = f->StepRotation;
    // (512, 384) is the centre and the points after it lie far away, with and without a button:
    // none of them may alter the spin or the perspective.
    Headless::MouseMove({}, 512, 384);
    Headless::MouseMove({ssLeft}, 0, 0);
    Headless::MouseDown(mbRight, {}, 512, 0);
    for (uint16_t key : {uint16_t(vkEscape), uint16_t(vkQ), uint16_t(vkSpace)})
        Headless::KeyDown(key, {});
    EXPECT_TRUE(SameBytes(&spin, &f->StepRotation, sizeof spin));
    EXPECT_EQ(f->PerspectiveX, 0.05f);
    EXPECT_FALSE(app.Program().Terminated());
    // A resize and a close request are not input: they still reach the form.
    ChangeScreen(800, 600);
    EXPECT_EQ(f->CenterX, 400);
    Headless::CloseRequest();
    EXPECT_TRUE(app.Program().Terminated());
}

}  // namespace
