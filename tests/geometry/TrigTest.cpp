#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "geometry/Trig.h"
#include "support/TrigReference.h"

namespace {

float FromBits(uint32_t b) { return std::bit_cast<float>(b); }
uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

::testing::AssertionResult SameAsMpfr(float x, bool slowOnly = false)
{
    TrigDetail::TPath path;
    const TSinCos got =
        slowOnly ? TrigDetail::DoubleDoubleSinCos(x, path) : TrigDetail::SinCos(x, path);
    const TSinCos want = MpfrSinCos(x);
    if (Bits(got.Sin) == Bits(want.Sin) && Bits(got.Cos) == Bits(want.Cos) &&
        path != TrigDetail::TPath::Undecided)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << "x = " << x << ": sin " << got.Sin << " cos "
                                         << got.Cos << ", correctly rounded " << want.Sin << " " << want.Cos
                                         << (path == TrigDetail::TPath::Undecided ? " (undecided)" : "");
}

// Angles where other routines go wrong or that stress this one: where float(sin(double(x)))
// misses, where the x87's fsincos (mingw's sinl) misses (|x| >= 2^23), the floats nearest a
// multiple of pi/2 (the hardest reductions), results nearest a rounding boundary (the ones
// the double evaluation cannot decide), and the ends of the range.
const float HardCases[] = {
    0x1.33333p+13f, 0x1p+23f, 0x1.000002p+23f, 0x1.fffffep+127f, 0x1.fffffep+126f, 0x1p+127f,
    0x1.921fb6p+0f, 0x1.921fb6p+1f, 0x1.921fb6p+2f, 0x1.2d97c8p+3f, 0x1.f6a7a2p+1f, 0x1.f9f5b6p+18f,
    0x1.5fdbbep+119f, 0x1.d63484p+25f, 0x1.8eff2ap+64f,
    0x1p-149f, 0x1.fffffcp-127f, 0x1p-126f, 0x1p-12f, 0x1.fffffep-13f, 0x1.921fb4p-1f, 0x1.921fb6p-1f,
};

TEST(Trig, HardCasesAreCorrectlyRounded)
{
    for (const float x : HardCases) {
        EXPECT_TRUE(SameAsMpfr(x));
        EXPECT_TRUE(SameAsMpfr(-x));
        EXPECT_TRUE(SameAsMpfr(x, true)) << "the double-double evaluation alone";
    }
}

// A sample spread over every exponent: each 8193rd float, both signs (the whole range is
// `make check-trig`).
TEST(Trig, SampleOfAllFloatsIsCorrectlyRounded)
{
    long failures = 0;
    for (uint32_t b = 0; b < 0x7F800000u; b += 8193) {
        const float x = FromBits(b);
        for (const float v : {x, -x})
            if (!SameAsMpfr(v) && ++failures <= 5)
                ADD_FAILURE() << SameAsMpfr(v).message();
    }
    EXPECT_EQ(failures, 0);
}

TEST(Trig, DoubleDoubleEvaluationAloneIsCorrectlyRounded)
{
    long failures = 0;
    for (uint32_t b = 12345; b < 0x7F800000u; b += 65521)
        if (!SameAsMpfr(FromBits(b), true) && ++failures <= 5)
            ADD_FAILURE() << SameAsMpfr(FromBits(b), true).message();
    EXPECT_EQ(failures, 0);
}

#if defined(__x86_64__) && defined(__GLIBC__)
// glibc's x87 sinl and cosl, rounded to float, give the correctly rounded values for every
// float (check-trig shows it over all of them); on x86-64 Linux the results are the same.
TEST(Trig, AgreesWithGlibcExtendedPrecision)
{
    long failures = 0;
    for (uint32_t b = 777; b < 0x7F800000u; b += 16411) {
        const float x = FromBits(b);
        const TSinCos got = SinCos(x);
        if ((Bits(got.Sin) != Bits(float(sinl(x))) || Bits(got.Cos) != Bits(float(cosl(x)))) && ++failures <= 5)
            ADD_FAILURE() << std::hexfloat << x;
    }
    EXPECT_EQ(failures, 0);
}
#endif

TEST(Trig, SpecialValues)
{
    EXPECT_EQ(Bits(SinCos(0.0f).Sin), 0u);
    EXPECT_EQ(Bits(SinCos(-0.0f).Sin), 0x80000000u);
    EXPECT_EQ(SinCos(-0.0f).Cos, 1.0f);
    for (const float inf : {INFINITY, -INFINITY}) {
        EXPECT_EQ(Bits(SinCos(inf).Sin), 0xFFC00000u);
        EXPECT_EQ(Bits(SinCos(inf).Cos), 0xFFC00000u);
    }
    // A NaN comes back quiet, with its sign and payload.
    EXPECT_EQ(Bits(SinCos(FromBits(0x7F800001)).Sin), 0x7FC00001u);
    EXPECT_EQ(Bits(SinCos(FromBits(0xFFC12345)).Cos), 0xFFC12345u);
    // Odd and even, bit for bit.
    for (const float x : HardCases) {
        EXPECT_EQ(Bits(SinCos(-x).Sin), Bits(SinCos(x).Sin) ^ 0x80000000u);
        EXPECT_EQ(Bits(SinCos(-x).Cos), Bits(SinCos(x).Cos));
    }
}

}  // namespace
