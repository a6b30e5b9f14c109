#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geometry/Extended.h"
#include "geometry/SoftExtended.h"

#if defined(__x86_64__) || defined(__i386__)
#include "support/X87Reference.h"
#endif

namespace {

using X = TExtended;

uint32_t FloatBits(float v)
{
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// What every build's TExtended must do: the x87's rounding and special values, whichever type
// stands behind the name.
TEST(Extended, RoundsOnceAt64Bits)
{
    // IEEE quad would keep 2^-90 and round the float up; 64 bits lose it, and 1 + 2^-24 is
    // then a tie that rounds to the even float 1.
    EXPECT_EQ(float(X(1) + 0x1p-24f + 0x1p-90f), 1.0f);
    // Ties at the 64th bit go to even; above them, up.
    EXPECT_TRUE(X(1) + 0x1p-64 == X(1));
    EXPECT_TRUE(X(1) + 0x1.8p-63 - X(1) == X(0x1p-62));
    EXPECT_TRUE(X(1) + 0x1.0000000000001p-64 - X(1) == X(0x1p-63));
    // Products and quotients are rounded once, not via double.
    const X third = X(1) / 3;
    EXPECT_FALSE(third == X(double(third)));
    EXPECT_TRUE(third * 3 == X(1));
    EXPECT_TRUE(sqrtl(X(0x1.02p0) * X(0x1.02p0)) == X(0x1.02p0));
    EXPECT_FALSE(sqrtl(X(2)) == X(double(sqrtl(X(2)))));
    EXPECT_TRUE(sqrtl(X(0x1p-1000) * 0x1p-1000) == X(0x1p-1000));
}

TEST(Extended, SpecialValuesFollowTheX87)
{
    const X zero = X(0), inf = std::numeric_limits<X>::infinity();
    // Invalid operations give the x87's default NaN, which is negative.
    for (const X v : {zero / zero, inf - inf, zero * inf, inf / inf, sqrtl(X(-1))}) {
        EXPECT_EQ(FloatBits(float(v)), 0xFFC00000u);
        EXPECT_FALSE(v == v);
        EXPECT_TRUE(v != v);
    }
    EXPECT_EQ(FloatBits(float(X(1) / zero)), 0x7F800000u);
    EXPECT_EQ(FloatBits(float(X(1) / -zero)), 0xFF800000u);
    EXPECT_EQ(FloatBits(float(X(-0.0f) + X(-0.0f))), 0x80000000u);
    EXPECT_EQ(FloatBits(float(X(3) - X(3))), 0u);
    EXPECT_EQ(FloatBits(float(sqrtl(X(-0.0f)))), 0x80000000u);
    EXPECT_TRUE(X(-0.0f) == X(0));
    // A float NaN keeps its sign and payload through the extended type.
    EXPECT_EQ(FloatBits(float(X(std::bit_cast<float>(0x7FC12345u)) + 1)), 0x7FC12345u);
    // Overflow goes to infinity; underflow is gradual, through denormals, down to zero.
    const X big = std::numeric_limits<X>::max();
    EXPECT_TRUE(big * 2 == inf);
    EXPECT_TRUE(-big - big == -inf);
    X tiny = std::numeric_limits<X>::min();
    EXPECT_TRUE(tiny / 2 > 0);
    EXPECT_TRUE(tiny / 2 * 2 == tiny);
    EXPECT_TRUE(std::numeric_limits<X>::denorm_min() / 2 == 0);  // the tie goes to even 0
    EXPECT_TRUE(std::numeric_limits<X>::denorm_min() * 0.75f == std::numeric_limits<X>::denorm_min());
}

TEST(Extended, Conversions)
{
    const struct {
        double In;
        uint32_t Float;
    } toFloat[] = {
        {0x1.000001p0, 0x3F800000},          // a tie: to even
        {0x1.000003p0, 0x3F800002},          // a tie: to even, upward
        {0x1.0000010000001p0, 0x3F800001},   // just above a tie
        {0x1.fffffefffffffp127, 0x7F7FFFFF}, // just below the overflow threshold
        {0x1.ffffffp127, 0x7F800000},        // the threshold itself rounds to infinity
        {0x1p-149, 0x00000001},              // the least denormal
        {0x1p-150, 0x00000000},              // half of it, a tie, to even zero
        {0x1.8p-150, 0x00000001},
        {0x1.fffffep-127, 0x00800000},       // a denormal that rounds up into the normals
        {-0x1.234567p-140, 0x80000247},
    };
    for (const auto& c : toFloat)
        EXPECT_EQ(FloatBits(float(X(c.In))), c.Float) << c.In;
    for (const double d : {0.1, -1e300, 0x1p-1074, 0x1.fffffffffffffp1023, -0.0})
        EXPECT_EQ(std::bit_cast<uint64_t>(double(X(d))), std::bit_cast<uint64_t>(d));
    EXPECT_TRUE(X(INT64_MIN) == X(-0x1p63));
    EXPECT_TRUE(X(INT64_MAX) - X(INT64_MAX - 1) == X(1));
    EXPECT_TRUE(X(uint64_t(UINT64_MAX)) - X(uint64_t(UINT64_MAX - 1)) == X(1));
    EXPECT_EQ(TruncToInt(X(-7) / 2), -3);
    EXPECT_EQ(TruncToInt(X(INT32_MIN)), INT32_MIN);
    EXPECT_EQ(TruncToInt(X(INT32_MAX) + 0.5f), INT32_MAX);
}

TEST(Extended, ComparisonsOrderEveryKindOfValue)
{
    // Increasing: through the denormals, across zero, to the infinities.
    const X inf = std::numeric_limits<X>::infinity();
    const X values[] = {-inf, -std::numeric_limits<X>::max(), X(-1), -std::numeric_limits<X>::min(),
                        -std::numeric_limits<X>::denorm_min(), X(0), std::numeric_limits<X>::denorm_min(),
                        std::numeric_limits<X>::min(), X(1), X(1) + 0x1p-63, std::numeric_limits<X>::max(), inf};
    const int n = int(sizeof values / sizeof values[0]);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(values[i] < values[j], i < j) << i << " " << j;
            EXPECT_EQ(values[i] <= values[j], i <= j) << i << " " << j;
            EXPECT_EQ(values[i] == values[j], i == j) << i << " " << j;
            EXPECT_EQ(values[i] > values[j], i > j) << i << " " << j;
        }
    const X nan = std::numeric_limits<X>::quiet_NaN();
    for (const X v : values)
        EXPECT_FALSE(nan < v || nan <= v || nan == v || nan > v || nan >= v || v < nan || v >= nan);
}

#if defined(__x86_64__) || defined(__i386__)

// The software type against the x87 on random operands of every kind. The optimised build runs
// over a million per operation; a debug or sanitised build fewer.
#ifdef __OPTIMIZE__
constexpr long PerKind = 400000;
#else
constexpr long PerKind = 15000;
#endif

class SoftExtendedVsX87 : public ::testing::TestWithParam<X87Reference::TOp> {};

TEST_P(SoftExtendedVsX87, AgreesBitForBit)
{
    using namespace X87Reference;
    const TOp op = GetParam();
    TRandom random{0x5EED0000u + unsigned(op)};
    for (int k = 0; k < int(TKind::Count); ++k) {
        long failures = 0;
        for (long i = 0; i < PerKind; ++i) {
            TSoftExtended a = Draw(TKind(k), random, -1);
            const TSoftExtended b = Draw(TKind(k), random, a.SignExponent() & TSoftExtended::ExpMask);
            // The conversions into the type read their operand's bits; half of them get raw bits.
            if (op >= TOp::FromFloat && op <= TOp::FromInt64 && (i & 1))
                a = TSoftExtended::FromBits(0, random());
            const std::string diff = Check(op, a, b);
            if (!diff.empty() && ++failures <= 5)
                ADD_FAILURE() << Name(TKind(k)) << ": " << diff;
        }
        EXPECT_EQ(failures, 0) << Name(TKind(k));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, SoftExtendedVsX87,
                         ::testing::ValuesIn([] {
                             std::vector<X87Reference::TOp> ops;
                             for (int op = 0; op < int(X87Reference::TOp::Count); ++op)
                                 ops.push_back(X87Reference::TOp(op));
                             return ops;
                         }()),
                         [](const auto& info) {
                             std::string name = X87Reference::Name(info.param);
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// The x87 results the differential test relies on to find rounding faults at all: if these
// stopped holding, the comparison would be against the wrong reference.
TEST(SoftExtendedVsX87, ReferenceIsTheX87)
{
    volatile long double one = 1, tie = 0x1p-64L;
    EXPECT_EQ(one + tie, one);
    EXPECT_NE(one + 0x1.8p-64L, one);
    EXPECT_EQ(std::numeric_limits<long double>::digits, 64);
}

#endif

}  // namespace

