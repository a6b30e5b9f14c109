/*
 * Checks how pointer input controls the shared form f. A move without the left button replaces
 * StepRotation, taking axis and angle from the pointer's offset from the centre; a press or a left
 * drag sets both perspective values from the row alone. Each test sends events to a THeadlessApp
 * and compares the form's fields with the same formula worked out here, to a tolerance or to the
 * last bit.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "support/HeadlessApp.h"

namespace {

// Cell by cell as numbers: a zero axis component can leave -0 in a cell, which equals 0.
bool SameMatrix(const TMatrix4& a, const TMatrix4& b)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a.m[i][j] != b.m[i][j])
                return false;
    return true;
}

TEST(Steering, PointerAtTheCentreStopsTheFigureFromCentreThirteenOn)
{
    // Width 26 puts the centre at 13. The angle there is pi * 0.1 * 0.01 / 13, about 0.00024, and
    // its cosine falls short of 1 by 2.9e-8, less than half a float step, so it rounds to exactly
    // 1. At centre 12 the gap would be 3.4e-8 and would survive.
    for (int width : {26, 27, 1024, 1365}) {
        THeadlessApp app(width, 768);
        Headless::MouseMove({}, f->CenterX, f->CenterY);
        EXPECT_TRUE(SameMatrix(f->StepRotation, DiagonalMatrix(1))) << width;
    }
    // Below that, the zero axis leaves a uniform scaling by the cosine of a tiny angle.
    THeadlessApp small(4, 4);
    Headless::MouseMove({}, 2, 2);
    const float c = f->StepRotation.m[0][0];
    EXPECT_LT(c, 1.0f);
    EXPECT_NEAR(c, std::cos(M_PI * 0.1 * 0.01 / 2), 1e-7);
    // With a zero axis the squared-axis terms vanish and each of these cells is left with the
    // cosine alone.
    EXPECT_EQ(f->StepRotation.m[1][1], c);
    EXPECT_EQ(f->StepRotation.m[2][2], c);
    EXPECT_EQ(f->StepRotation.m[0][1], 0.0f);
    EXPECT_EQ(f->StepRotation.m[3][3], 1.0f);
}

TEST(Steering, AxisAndAngleFollowThePointer)
{
    // The length has 0.01 added, so the centre divides by no zero and the axis is a little shorter
    // than a unit. For (0, 0) the offset is 512 by 384, the length 640.01 and the axis (384, 512)
    // / 640.01.
    const struct {
        int X, Y;
        double Ax, Ay, Angle;  // axis (uy, -ux) and angle pi * 0.1 * len / CenterX
    } cases[] = {
        {513, 384, 0, -1 / 1.01, M_PI * 0.1 * 1.01 / 512},
        {0, 0, 0.6 * 640 / 640.01, 0.8 * 640 / 640.01, M_PI * 0.1 * 640.01 / 512},
        {1023, 384, 0, -511 / 511.01, M_PI * 0.1 * 511.01 / 512},
        {512, 767, -383 / 383.01, 0, M_PI * 0.1 * 383.01 / 512},
    };
    for (const auto& c : cases) {
        THeadlessApp app;
        const float perspective = f->PerspectiveX;
        Headless::MouseMove({}, c.X, c.Y);
        const TMatrix4& m = f->StepRotation;
        // For an axis (ax, ay, 0): m[2][1] = ax sin, m[0][2] = ay sin, m[2][2] = cos.
        const double s = std::sin(c.Angle), co = std::cos(c.Angle);
        EXPECT_NEAR(m.m[2][1], c.Ax * s, 1e-6) << c.X << "," << c.Y;
        EXPECT_NEAR(m.m[0][2], c.Ay * s, 1e-6) << c.X << "," << c.Y;
        EXPECT_NEAR(m.m[0][0], (1 - c.Ax * c.Ax) * co + c.Ax * c.Ax, 1e-6);
        EXPECT_NEAR(m.m[2][2], co, 1e-6);
        EXPECT_EQ(m.m[3][3], 1.0f);
        // Steering must leave the perspective alone.
        EXPECT_EQ(f->PerspectiveX, perspective);
    }
}

TEST(Steering, TopLeftCornerIsBitExact)
{
    THeadlessApp app;
    Headless::MouseMove({}, 0, 0);
    using X = TExtended;
    // The casts are part of the expected result: the sums run in TExtended and are rounded to
    // float only where shown. Rounding elsewhere could change the last bit, which the comparison
    // below would notice.
    const float len = float(sqrtl(X(double(X(-512.0f) * -512.0f + X(384.0f) * 384.0f))) + X(0.01));
    const TScenePoint axis(float(X(384.0f) / len), -float(X(-512.0f) / len), 0);
    const float angle = float((X(3.141592653589793) * 0.1f) * (X(len) / 512));
    EXPECT_EQ(len, 640.01f);
    EXPECT_TRUE(SameMatrix(f->StepRotation, RotationMatrix(axis, angle)));
    EXPECT_NEAR(angle * 180 / M_PI, 22.5, 0.001);
}

TEST(Steering, PerspectiveFromTheRow)
{
    // The value is (Y - centre) * 0.1 / centre. Height 769 has its centre at 384, so row 768
    // reaches exactly 0.1, while the last row of height 768 is only 383 below the centre and stops
    // at about 0.0997.
    const struct {
        int H, Y;
        float Want;
    } cases[] = {{768, 0, -0.1f},
                 {768, 384, 0.0f},
                 {768, 767, float(TExtended(383) * TExtended(0.1) / 384)},
                 {769, 768, 0.1f},
                 {769, 0, -0.1f},
                 {768, 100, float(TExtended(-284) * TExtended(0.1) / 384)}};
    for (const auto& c : cases) {
        for (TMouseButton b : {mbLeft, mbRight, mbMiddle}) {
            THeadlessApp app(1024, c.H);
            const TMatrix4 spin = f->StepRotation;
            Headless::MouseDown(b, {}, 7, c.Y);
            EXPECT_EQ(f->PerspectiveX, c.Want) << c.H << " " << c.Y;
            EXPECT_EQ(f->PerspectiveY, c.Want);
            EXPECT_TRUE(SameMatrix(f->StepRotation, spin));
        }
    }
    EXPECT_LT(float(TExtended(383) * TExtended(0.1) / 384), 0.1f);
}

TEST(Steering, LeftDragSetsOnlyThePerspectiveAndIgnoresX)
{
    THeadlessApp app;
    const TMatrix4 spin = f->StepRotation;
    Headless::MouseMove(TShiftState{ssLeft}, 0, 96);
    const float p = f->PerspectiveX;
    // Row 96 is 288 above the centre, which gives -0.075.
    EXPECT_EQ(p, float(TExtended(-288) * TExtended(0.1) / 384));
    Headless::MouseMove(TShiftState{ssLeft, ssShift}, 1000, 96);
    EXPECT_EQ(f->PerspectiveX, p);
    EXPECT_EQ(f->PerspectiveY, p);
    EXPECT_TRUE(SameMatrix(f->StepRotation, spin));
}

TEST(Steering, RightOrMiddleHeldStillSteers)
{
    for (TShiftFlag held : {ssRight, ssMiddle}) {
        THeadlessApp plain;
        Headless::MouseMove({}, 700, 200);
        const TMatrix4 want = f->StepRotation;
        // Going back to the centre first stops the figure; otherwise the matrix would already
        // equal want and the next move would prove nothing.
        Headless::MouseMove({}, 512, 384);
        Headless::MouseMove(TShiftState{held}, 700, 200);
        EXPECT_TRUE(SameMatrix(f->StepRotation, want));
        // Still the starting value. Had the held button counted as a left drag, row 200 would have
        // given about -0.048.
        EXPECT_EQ(f->PerspectiveX, 0.05f);
    }
}

TEST(Steering, PositionsOffTheWindowStayDefined)
{
    THeadlessApp app;
    // INT_MIN minus the centre does not fit in an int, so these positions also test how the offset
    // is computed.
    const int extremes[] = {INT_MIN, -1, 1 << 30, INT_MAX};
    for (int x : extremes)
        for (int y : extremes) {
            Headless::MouseMove({}, x, y);
            for (auto& row : f->StepRotation.m)
                for (float v : row)
                    EXPECT_TRUE(std::isfinite(v));
            Headless::MouseDown(mbLeft, {}, x, y);
            EXPECT_TRUE(std::isfinite(f->PerspectiveX));
            // The tick runs a whole frame with the extreme values, not just the input handlers.
            Headless::Tick();
        }
}

}  // namespace
