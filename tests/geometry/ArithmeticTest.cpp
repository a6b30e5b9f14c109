/*
 * Pins down the results of the matrix, vector and truncation functions, mostly by exact
 * comparison, so a change in rounding fails as surely as a wrong formula. ExpectMatrix and
 * ExpectPoint do the comparing for most tests. Tolerances appear only where the expected value
 * comes from a separate formula in double. Several tests fix behaviour that a tidier
 * implementation would lose: axes are not normalised, and sums keep more precision than a float
 * until the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/Matrix4.h"
#include "geometry/Trig.h"

namespace {

// Equality is exact but by value, so a cell of -0 matches 0, while a NaN matches nothing.
void ExpectMatrix(const TMatrix4& m, const float (&want)[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(m.m[i][j], want[i][j]) << "cell " << i << "," << j;
}

// Leaves sx and sy unchecked; tests that care about them compare them separately.
void ExpectPoint(const TScenePoint& p, float x, float y, float z)
{
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
}

TEST(Arithmetic, ValueInitialisedRecordsAreZero)
{
    TScenePoint p{};
    TMatrix4 m{};
    EXPECT_EQ(p.x + p.y + p.z + p.sx + p.sy, 0.0f);
    for (auto& row : m.m)
        for (float c : row)
            EXPECT_EQ(c, 0.0f);
}

// At angle 0 the sine and 1 - cosine are both 0, so every term holding the axis vanishes and its
// length cannot matter, even when it is zero.
TEST(Arithmetic, RotationByZeroIsTheIdentityForShortAxes)
{
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (const TScenePoint& axis : {TScenePoint(0, 0, 1), TScenePoint(0.70710677f, 0.70710677f, 0),
                                    TScenePoint(0.6f, -0.8f, 0), TScenePoint(0.1f, 0.2f, 0.3f),
                                    TScenePoint(0, 0, 0)})
        ExpectMatrix(RotationMatrix(axis, 0.0f), identity);
}

// With a zero axis only the cosine on the diagonal is left: every point shrinks to about 0.765 of
// its length at 0.7 radians.
TEST(Arithmetic, RotationAboutTheZeroAxisScalesByTheCosine)
{
    const float c = SinCos(0.7f).Cos;
    const float want[4][4] = {{c, 0, 0, 0}, {0, c, 0, 0}, {0, 0, c, 0}, {0, 0, 0, 1}};
    ExpectMatrix(RotationMatrix(TScenePoint(0, 0, 0), 0.7f), want);
}

TEST(Arithmetic, QuarterTurnAboutZIsRightHanded)
{
    const float angle = float(3.141592653589793L / 2);
    const TMatrix4 m = RotationMatrix(TScenePoint(0, 0, 1), angle);
    const float c = SinCos(angle).Cos;  // not exactly 0: the angle is a rounded single
    // The x axis turns to y and the y axis to -x. The cosine left over is about -4.4e-8, while the
    // sine rounds to exactly 1.
    ExpectPoint(TransformPoint(m, TScenePoint(1, 0, 0)), c, 1, 0);
    ExpectPoint(TransformPoint(m, TScenePoint(0, 1, 0)), -1, c, 0);
}

TEST(Arithmetic, RotationAboutAShortAxisDoesNotKeepLengths)
{
    // Axis of length r = 0.5 along x: points on it scale by cos + (1 - cos) r^2, points
    // perpendicular by sqrt(cos^2 + r^2 sin^2).
    const float theta = 1.0f;
    const double c = double(SinCos(theta).Cos), s = double(SinCos(theta).Sin);
    const TMatrix4 m = RotationMatrix(TScenePoint(0.5f, 0, 0), theta);
    // With cos 1 about 0.5403 this is 0.5403 + 0.4597 * 0.25, about 0.655; a normalised axis would
    // give 1.
    EXPECT_NEAR(TransformPoint(m, TScenePoint(1, 0, 0)).x, c + (1 - c) * 0.25, 1e-6);
    const TScenePoint p = TransformPoint(m, TScenePoint(0, 1, 0));
    // About 0.685, again less than the 1 a true rotation would keep.
    EXPECT_NEAR(std::hypot(p.y, p.z), std::sqrt(c * c + 0.25 * s * s), 1e-6);
}

TEST(Arithmetic, DiagonalAndScalingMatrices)
{
    // The corner cell stays 1 whatever the argument, so transformed points keep w = 1 and are not
    // divided.
    const float zero[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    const float five[4][4] = {{5, 0, 0, 0}, {0, 5, 0, 0}, {0, 0, 5, 0}, {0, 0, 0, 1}};
    ExpectMatrix(DiagonalMatrix(0), zero);
    ExpectMatrix(DiagonalMatrix(5), five);
    ExpectPoint(TransformPoint(ScalingMatrix(TScenePoint(30, 30, 30)), TScenePoint(1, -1, 3)), 30,
                -30, 90);
}

TEST(Arithmetic, TransformPointDividesOnlyWhenWIsNotOne)
{
    TMatrix4 m = DiagonalMatrix(1);
    TScenePoint p(3, -5, 7);
    p.sx = 11;
    p.sy = 13;
    ExpectPoint(TransformPoint(m, p), 3, -5, 7);
    // Now w comes out as 2, which halves each coordinate: 3 becomes 1.5. The source point must
    // stay as it was, sx and sy included.
    m.m[3][3] = 2;
    ExpectPoint(TransformPoint(m, p), 1.5f, -2.5f, 3.5f);
    ExpectPoint(p, 3, -5, 7);
    EXPECT_EQ(p.sx, 11);
    EXPECT_EQ(p.sy, 13);
}

TEST(Arithmetic, SumsAreEvaluatedAtExtendedPrecisionAndRoundedOnce)
{
    // Per-operation float rounding would lose the 1 in both of these.
    TMatrix4 m = DiagonalMatrix(1);
    m.m[0][1] = 1;
    // x is 2^24 + 1 - 2^24. A float cannot hold 2^24 + 1, so rounding after each addition would
    // give 0 instead of 1.
    m.m[0][3] = -16777216;
    EXPECT_EQ(TransformPoint(m, TScenePoint(16777216, 1, 0)).x, 1.0f);
    const TScenePoint a(1e8f, 1, 0);
    // 1e16 + 1 is not a double; the dot product keeps it, unrounded.
    EXPECT_EQ(DotProduct(a, a), TExtended(1e8f) * TExtended(1e8f) + 1);
}

TEST(Arithmetic, VectorOperations)
{
    TScenePoint target(1, 2, 3);
    target.sx = 4;
    target.sy = 5;
    // Only x, y and z are copied; the target keeps its own sx and sy.
    AssignVector(target, TScenePoint(7, 8, 9));
    ExpectPoint(target, 7, 8, 9);
    EXPECT_EQ(target.sx, 4);
    EXPECT_EQ(target.sy, 5);

    // These values are short binary fractions, so the sums, products and halves below are exact
    // and can be compared for equality.
    const TScenePoint a(1.5f, -2.25f, 3), b(-0.5f, 4, 2.75f);
    ExpectPoint(CrossProduct(TScenePoint(1, 0, 0), TScenePoint(0, 1, 0)), 0, 0, 1);
    ExpectPoint(CrossProduct(a, a), 0, 0, 0);
    const TScenePoint ab = CrossProduct(a, b), ba = CrossProduct(b, a);
    ExpectPoint(ba, -ab.x, -ab.y, -ab.z);
    ExpectPoint(AddVectors(a, b), 1, 1.75f, 5.75f);
    ExpectPoint(SubtractVectors(a, b), 2, -6.25f, 0.25f);
    ExpectPoint(DividedBy(a, 2), 0.75f, -1.125f, 1.5f);

    EXPECT_EQ(VectorLength(TScenePoint(3, 4, 0)), 5);
    EXPECT_EQ(VectorLength(TScenePoint(0, 0, 0)), 0);

    TScenePoint v(0.1f, -3e-20f, 7);
    // ScaleBy and DivideBy change their argument in place, whereas DividedBy above returns a new
    // point. Dividing by 4 only shifts the exponent, so -0.1f becomes exactly -0.025f.
    ScaleBy(v, -1);
    ExpectPoint(v, -0.1f, 3e-20f, -7);
    DivideBy(v, 4);
    ExpectPoint(v, -0.025f, 7.5e-21f, -1.75f);
}

TEST(Arithmetic, SetVectorLengthOfTheDiagonal)
{
    TScenePoint v(1, 1, 1);
    SetVectorLength(v, 1);
    // Computed in long double and rounded to float once, as the components are expected to be.
    const float third = float(1 / std::sqrt(3.0L));
    ExpectPoint(v, third, third, third);
    EXPECT_EQ(third, 0.57735026f);
}

TEST(Arithmetic, TruncToIntIsDefinedEverywhere)
{
    const TExtended inf = std::numeric_limits<TExtended>::infinity();
    // Truncation is toward zero, so 2147483647.9 still fits. Values beyond the range stop at the
    // nearer limit, and NaN gives INT32_MIN. The last input is 2^-2000, too small for a double,
    // and must give 0.
    const struct {
        TExtended In;
        int32_t Out;
    } cases[] = {{511.999, 511},  {-0.5, 0},          {-1.5, -1},       {2147483647.9, INT32_MAX},
                 {1e30, INT32_MAX}, {-2147483648.9, INT32_MIN}, {-1e30, INT32_MIN}, {inf, INT32_MAX},
                 {-inf, INT32_MIN}, {std::numeric_limits<TExtended>::quiet_NaN(), INT32_MIN},
                 {-2147483648.0, INT32_MIN}, {-2147483647.9, -2147483647}, {TExtended(0x1p-1000) * 0x1p-1000, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(TruncToInt(c.In), c.Out) << double(c.In);
}

}  // namespace
