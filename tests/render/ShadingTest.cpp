#include <gtest/gtest.h>

#include "render/Shading.h"
#include "support/HeadlessApp.h"

namespace {

int ShadeFor(float nx, float ny, float nz)
{
    TFace face{};
    face.Normal = TScenePoint(nx, ny, nz);
    face.ComputeShade();
    return face.Shade;
}

TEST(Shading, ShadeFollowsTheAngleToTheLight)
{
    THeadlessApp app;
    const float l = f->LightDirection.x;
    // Against the light (dot -10): black. At right angles (dot 0): the middle grey.
    EXPECT_EQ(ShadeFor(-10 * l, -10 * l, -10 * l), 0);
    EXPECT_EQ(ShadeFor(10, -10, 0), 35);
    EXPECT_EQ(ShadeFor(0, 0, 0), 35);
    // Along the light (within rounding) the formula reaches one past the last brush.
    EXPECT_EQ(ShadeFor(10 * l, 10 * l, 10 * l), 69);
    EXPECT_EQ(ShadeFor(5.8f, 5.8f, 5.8f), 70);
    // The faces of the unturned figure: -z faces 14, +x faces 55.
    EXPECT_EQ(ShadeFor(0, 0, -10), 14);
    EXPECT_EQ(ShadeFor(10, 0, 0), 55);
}

TEST(Shading, AResultJustBelowZeroTruncatesToZero)
{
    THeadlessApp app;
    // A dot product a little beyond -10 puts v just under 0.
    f->NormalLength = 10;
    TFace face{};
    face.Normal.x = face.Normal.y = face.Normal.z = -10.00001f / 1.7320508f;
    face.ComputeShade();
    EXPECT_EQ(face.Shade, 0);
}

TEST(Shading, RampAndBrushChoice)
{
    const struct {
        int D, Level;
    } ramp[] = {{0, 0}, {1, 3}, {2, 7}, {35, 127}, {68, 247}, {69, 251}};
    for (const auto& r : ramp) {
        EXPECT_EQ(GreyLevel(r.D), r.Level);
        EXPECT_EQ(GreyColor(r.D), TColor(r.Level) * 0x010101u);
    }
    const struct {
        int Shade, Brush;
    } brushes[] = {{0, 0}, {35, 35}, {69, 69}, {70, 69}, {-1, 0}, {INT32_MIN, 0}, {1000, 69}};
    for (const auto& b : brushes)
        EXPECT_EQ(ShadeBrushIndex(b.Shade), b.Brush) << b.Shade;
}

}  // namespace
