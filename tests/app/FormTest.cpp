/*
 * Runs the main form on a headless platform and checks its start values, first frame, key handling
 * and closing. A THeadlessApp creates the program and its form, which the tests reach through the
 * global f; Headless calls play the part of the timer, keyboard and screen. Closing releases the
 * brushes and back buffer but leaves the form object readable, so the tests can still inspect f
 * afterwards. The probe test instead swaps the global Application by hand and must restore it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Backend.h"
#include "support/HeadlessApp.h"

namespace {

TEST(FormConstruction, CentreAndBackBufferFollowTheScreen)
{
    // The centre is half the size, rounded down: 1365 gives 682, 769 gives 384 and 767 gives 383.
    const struct {
        int W, H, CX, CY;
    } cases[] = {{1024, 768, 512, 384}, {1365, 769, 682, 384}, {1365, 767, 682, 383}, {2, 3, 1, 1}};
    for (const auto& c : cases) {
        THeadlessApp app(c.W, c.H);
        EXPECT_EQ(f->CenterX, c.CX);
        EXPECT_EQ(f->CenterY, c.CY);
        EXPECT_EQ(f->BackBuffer->Width(), c.W);
        EXPECT_EQ(f->BackBuffer->Height(), c.H);
    }
}

TEST(FormConstruction, StartValues)
{
    THeadlessApp app;
    Tf& F = app.Form();
    EXPECT_EQ(F.Caption(), "Tessarine");
    EXPECT_EQ(F.BorderStyle(), bsNone);
    EXPECT_EQ(F.WindowState(), wsMaximized);
    EXPECT_EQ(F.Color(), clBlack);
    EXPECT_TRUE(F.KeyPreview());
    ASSERT_NE(F.t1, nullptr);
    EXPECT_EQ(F.t1->Owner(), &F);
    EXPECT_EQ(F.t1->Interval(), 10u);
    EXPECT_TRUE(F.t1->Enabled());

    // With D = 20 and k = 0.05, the eye in ProjectPoint sits 20 / 0.05 = 400 units before the
    // origin.
    EXPECT_EQ(F.FocalDistance, 20.0f);
    EXPECT_EQ(F.PerspectiveX, 0.05f);
    EXPECT_EQ(F.PerspectiveY, 0.05f);
    EXPECT_EQ(F.SpinRate, 0.1f);
    EXPECT_EQ(F.NormalLength, 10.0f);
    // 1 / sqrt(3) in x, y and z makes a unit vector. ComputeShade divides the dot product by
    // NormalLength alone, so a longer light could push the shade outside 0..70.
    EXPECT_EQ(F.LightDirection.x, 0.57735026f);
    EXPECT_EQ(F.LightDirection.y, 0.57735026f);
    EXPECT_EQ(F.LightDirection.z, 0.57735026f);
    EXPECT_EQ(F.DrawList, nullptr);
    for (const TPoint& p : F.PolygonPoints)
        EXPECT_EQ(p.X | p.Y, 0);

    EXPECT_EQ(F.BackBrush->Color(), clBlack);
    // Levels are d * 255 / 70 in integers: 1 gives 3, 35 gives 127 (0x7F) and 69 gives 251 (0xFB).
    EXPECT_EQ(F.ShadeBrushes[0]->Color(), 0x000000u);
    EXPECT_EQ(F.ShadeBrushes[1]->Color(), 0x030303u);
    EXPECT_EQ(F.ShadeBrushes[35]->Color(), 0x7F7F7Fu);
    EXPECT_EQ(F.ShadeBrushes[69]->Color(), 0xFBFBFBu);
    // The exact step is 255 / 70, about 3.64, so rounding down leaves neighbours 3 or 4 apart.
    for (int i = 1; i < ShadeCount; ++i) {
        const int step = int(F.ShadeBrushes[i]->Color() & 0xFF) - int(F.ShadeBrushes[i - 1]->Color() & 0xFF);
        EXPECT_TRUE(step == 3 || step == 4) << i;
    }
    EXPECT_EQ(F.BackBuffer->Canvas()->Pen()->Color(), clWhite);

    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(F.ModelScale.m[i][j], i == j ? (i == 3 ? 1.0f : 30.0f) : 0.0f);
}

TEST(FormConstruction, StartSpinIsAFifthOfHalfATurnAboutTheDiagonal)
{
    THeadlessApp app;
    const TMatrix4& m = f->StepRotation;
    // A point on the rotation axis must come back unmoved, which fixes the axis; the trace below
    // fixes the size of the angle.
    const TScenePoint axis(0.70710677f, 0.70710677f, 0);
    const TScenePoint turned = TransformPoint(m, axis);
    EXPECT_NEAR(turned.x, axis.x, 1e-6);
    EXPECT_NEAR(turned.y, axis.y, 1e-6);
    EXPECT_NEAR(turned.z, 0, 1e-6);
    // The trace of a rotation is 1 + 2 cos(angle): here 18 degrees.
    EXPECT_NEAR(m.m[0][0] + m.m[1][1] + m.m[2][2], 1 + 2 * std::cos(M_PI / 10), 1e-6);
    EXPECT_EQ(m.m[3][0], 0);
    EXPECT_EQ(m.m[3][3], 1);
    EXPECT_EQ(m.m[0][3], 0);
}

TEST(FormConstruction, NothingIsDrawnBeforeTheFirstTick)
{
    THeadlessApp app;
    const TPixelBuffer& w = Headless::Window();
    // Stops the test if the window lacks its default size, because a loop over an empty pixel list
    // would pass without checking anything.
    ASSERT_EQ(w.Width(), 1024);
    for (uint32_t p : w.Pixels())
        ASSERT_EQ(p, 0u);
    Headless::Tick();
    int lit = 0;
    for (uint32_t p : w.Pixels())
        lit += p != 0;
    EXPECT_GT(lit, 1000);
}

// A form that records what the creation call had done when its constructor ran.
class TProbe : public TForm {
public:
    static TProbe* Ref;
    static bool SawItself;
    static bool Throw;
    explicit TProbe(TComponent* owner);
};
TProbe* TProbe::Ref = nullptr;
bool TProbe::SawItself = false;
bool TProbe::Throw = false;
const TFormResource<TProbe> ProbeForm = {.Name = "p",
                                         .BorderStyle = bsNone,
                                         .WindowState = wsMaximized,
                                         .Caption = "probe",
                                         .Color = clBlack,
                                         .KeyPreview = true};
TProbe::TProbe(TComponent* owner) : TForm(owner, ProbeForm, this)
{
    // True if CreateForm stored the new object's address in Ref before this constructor ran. It is
    // recorded ahead of the throw so that the failing case can be checked too.
    SawItself = Ref == this;
    if (Throw)
        throw EOutOfResources("no timer left");
}

TEST(FormCreation, TheReferenceIsSetBeforeConstructionAndClearedWhenItFails)
{
    TApplication app;
    app.SetBackend(HeadlessBackend);
    TApplication* saved = Application;
    // The global points at a local object from here on, so it must be put back before the test
    // returns or it would dangle.
    Application = &app;
    TProbe::Throw = false;
    app.CreateForm(TProbe::Ref);
    EXPECT_TRUE(TProbe::SawItself);
    EXPECT_EQ(app.MainForm(), TProbe::Ref);
    app.DestroyForms();
    EXPECT_EQ(TProbe::Ref, nullptr);

    TApplication failing;
    failing.SetBackend(HeadlessBackend);
    Application = &failing;
    TProbe::Throw = true;
    // The successful creation above left this true, which would hide a failure in the second half.
    TProbe::SawItself = false;
    EXPECT_THROW(failing.CreateForm(TProbe::Ref), EOutOfResources);
    EXPECT_TRUE(TProbe::SawItself);
    EXPECT_EQ(TProbe::Ref, nullptr);
    EXPECT_EQ(failing.MainForm(), nullptr);
    Application = saved;
}

TEST(FormClosing, EscClosesWhateverModifiersAreHeld)
{
    const TShiftState shifts[] = {{}, {ssShift}, {ssCtrl}, {ssAlt}, {ssShift, ssCtrl, ssAlt}, {ssLeft}};
    for (const TShiftState& shift : shifts) {
        THeadlessApp app;
        // The key is checked after the call: the handler must leave it at 27, not zero it.
        uint16_t key = 27;
        f->FormKeyDown(f, key, shift);
        EXPECT_EQ(key, 27);
        EXPECT_TRUE(app.Program().Terminated());
        EXPECT_EQ(f->BackBrush, nullptr);
        EXPECT_EQ(f->BackBuffer, nullptr);
        for (TBrush* b : f->ShadeBrushes)
            EXPECT_EQ(b, nullptr);
    }
}

TEST(FormClosing, OtherKeysDoNothing)
{
    THeadlessApp app;
    // 26 and 28 are the neighbours of Esc (27). 0x1B1B holds 27 in both of its bytes, so comparing
    // the low byte alone would close the form.
    for (uint16_t key : {0, 13, 26, 28, 32, 65, 81, 0x7B, 0x1B1B}) {
        Headless::KeyDown(key, TShiftState{ssCtrl});
        EXPECT_FALSE(app.Program().Terminated()) << key;
    }
    EXPECT_NE(f->BackBuffer, nullptr);
}

TEST(FormClosing, RepeatedCloseRequestsReleaseOnceAndNoFrameFollows)
{
    THeadlessApp app;
    Headless::Tick();
    const std::vector<uint32_t> shown = Headless::Window().Pixels();
    Headless::KeyDown(27, {});
    // Further requests reach the form directly, as a repeated Esc or a window-manager close
    // that was already queued would; a double release would be caught by the sanitizers.
    f->Close();
    TCloseAction action = caHide;
    f->FormClose(f, action);
    EXPECT_EQ(action, caHide);
    EXPECT_FALSE(f->t1->Enabled());
    // Fires the disabled timer directly. The back buffer is gone by now, and RenderFrame would
    // draw through a null pointer.
    f->t1->Fire();
    Headless::Tick();
    EXPECT_EQ(Headless::Window().Pixels(), shown);
    EXPECT_TRUE(app.Program().Terminated());
}

TEST(FormDispatch, AnExceptionInATickIsShownAndTheClockGoesOn)
{
    THeadlessApp app;
    Headless::SetEcho(false);
    int ticks = 0;
    // Replaces the form's own handler. The counter goes up before the throw, so the failing second
    // tick counts as well and four ticks give 4.
    f->t1->OnTimer = [&](TObject*) {
        if (++ticks == 2)
            throw Exception("injected fault");
    };
    for (int i = 0; i < 4; ++i)
        Headless::Tick();
    Headless::SetEcho(true);
    EXPECT_EQ(ticks, 4);
    ASSERT_EQ(Headless::Messages().size(), 1u);
    EXPECT_EQ(Headless::Messages()[0], "injected fault");
    EXPECT_FALSE(app.Program().Terminated());
}

}  // namespace

namespace {

TEST(FormClosing, AStormOfEscReleasesOnce)
{
    THeadlessApp app;
    Headless::Tick();
    // The first call closes the form; the other 999 meet null brushes and a null buffer and must
    // not release them again.
    for (int i = 0; i < 1000; ++i) {
        uint16_t key = 27;
        f->FormKeyDown(f, key, {});
    }
    EXPECT_TRUE(app.Program().Terminated());
    EXPECT_EQ(f->BackBuffer, nullptr);
    EXPECT_FALSE(f->t1->Enabled());
}

}  // namespace

namespace {

TEST(FormCreation, AScreenTooLargeForMemoryFailsPlainly)
{
    // 2^20 x 2^20 pixels: four terabytes for the window alone. Said as a lack of memory by its
    // type, so that a caller need not read the message to tell.
    EXPECT_THROW(THeadlessApp app(1 << 20, 1 << 20), EOutOfMemory);
    // The failed construction must leave the global null, and a program of normal size must still
    // start afterwards.
    EXPECT_EQ(f, nullptr);
    THeadlessApp after;
    EXPECT_NE(f, nullptr);
}

}  // namespace
