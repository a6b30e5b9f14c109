/*
 * Checks the two stages that take a scene point to a pixel: ProjectPoint scales x and y by 20 /
 * (20 + z * perspective) into sx and sy, then ScreenX and ScreenY add them to or subtract them
 * from the centre and truncate. ProjectPoint reads the perspective from the global f, so its tests
 * create a THeadlessApp first; the screen mapping needs none.
 */
#include <gtest/gtest.h>

#include "render/Projection.h"
#include "support/HeadlessApp.h"

namespace {

using X = TExtended;

TEST(Projection, StartPerspectiveOnA1024By768Screen)
{
    THeadlessApp app;
    // For 90 the factor is 20 / 24.5 = 0.816, so the offset is 73.47 and the pixel 512 + 73.47 =
    // 585, 384 - 73.47 = 310. For -90 it is 20 / 15.5 = 1.290, offset -116.13, giving 395 and 500.
    const struct {
        float P, Factor;  // the coordinate on all three axes, and the expected factor
        int PX, PY;
    } cases[] = {{90, float(X(20) / (X(20) + X(90) * 0.05f)), 585, 310},
                 {-90, float(X(20) / (X(20) + X(-90) * 0.05f)), 395, 500}};
    for (const auto& c : cases) {
        TScenePoint p(c.P, c.P, c.P);
        ProjectPoint(&p);
        EXPECT_EQ(p.sx, float(X(c.P) * c.Factor));
        EXPECT_EQ(p.sy, p.sx);
        EXPECT_EQ(ScreenX(f->CenterX, p.sx), c.PX);
        EXPECT_EQ(ScreenY(f->CenterY, p.sy), c.PY);
        EXPECT_EQ(p.x, c.P);
        EXPECT_EQ(p.z, c.P);
        // Projecting again must change nothing, since the result is computed from x, y and z and
        // not from the previous sx and sy.
        const float sx = p.sx, sy = p.sy;
        ProjectPoint(&p);
        EXPECT_EQ(p.sx, sx);
        EXPECT_EQ(p.sy, sy);
    }
    EXPECT_NEAR(cases[0].Factor * 90, 73.5, 0.05);
    EXPECT_NEAR(cases[1].Factor * -90, -116.1, 0.05);

    TScenePoint flat(30, 30, 0);
    ProjectPoint(&flat);
    EXPECT_EQ(flat.sx, 30);
    EXPECT_EQ(flat.sy, 30);
    EXPECT_EQ(ScreenX(512, flat.sx), 542);
    EXPECT_EQ(ScreenY(384, flat.sy), 354);
}

TEST(Projection, ParallelAndReversedPerspective)
{
    THeadlessApp app;
    f->PerspectiveX = f->PerspectiveY = 0;
    for (float z : {-156.0f, 0.0f, 90.0f}) {
        TScenePoint p(12.5f, -7.25f, z);
        ProjectPoint(&p);
        EXPECT_EQ(p.sx, 12.5f);
        EXPECT_EQ(p.sy, -7.25f);
    }
    // Only the product of z and perspective counts: both forms give 20 / (20 - 9) = 1.818, which
    // takes 90 to about 163.6.
    const float factor = float(X(20) / (X(20) + X(90) * -0.1f));
    EXPECT_EQ(factor, float(X(20) / (X(20) + X(-90) * 0.1f)));
    f->PerspectiveX = f->PerspectiveY = -0.1f;
    TScenePoint far(90, 90, 90);
    ProjectPoint(&far);
    EXPECT_EQ(far.sx, float(X(90) * factor));
    EXPECT_NEAR(far.sx, 164, 0.5);
    f->PerspectiveX = f->PerspectiveY = 0.1f;
    TScenePoint near(-90, -90, -90);
    ProjectPoint(&near);
    EXPECT_EQ(near.sx, -far.sx);
    EXPECT_EQ(near.sy, -far.sy);
}

TEST(Projection, ScreenMappingTruncatesTowardZero)
{
    // The sum is truncated, not the offset: 511.9999 becomes 511. Below zero, truncation moves up,
    // so -0.5 gives 0 where rounding down would give -1.
    EXPECT_EQ(ScreenX(512, -1e-4f), 511);
    EXPECT_EQ(ScreenX(0, -0.5f), 0);
    EXPECT_EQ(ScreenX(0, -1.5f), -1);
    EXPECT_EQ(ScreenY(0, 0.5f), 0);
    EXPECT_EQ(ScreenY(0, 1.5f), -1);
    EXPECT_EQ(ScreenY(384, -0.75f), 384);
    // Far out of range, infinite or undefined offsets still give a defined pixel.
    EXPECT_EQ(ScreenX(512, 1e30f), INT32_MAX);
    // The offset is subtracted for y, so a huge positive one ends at the lowest value, opposite to
    // x.
    EXPECT_EQ(ScreenY(384, 1e30f), INT32_MIN);
    EXPECT_EQ(ScreenX(512, -std::numeric_limits<float>::infinity()), INT32_MIN);
    EXPECT_EQ(ScreenX(512, std::numeric_limits<float>::quiet_NaN()), INT32_MIN);
}

}  // namespace
