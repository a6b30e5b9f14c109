#include "geometry/Trig.h"

#include "geometry/BitsAs.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

// The angle is reduced by quarter turns with the bits of 2/pi in integer arithmetic (exact for
// every float, however large), the sine and cosine of the rest are evaluated in double, and
// whenever that is too close to a rounding boundary of float to decide, again in double-double.
// Only the decision is numerical: each result is the float nearest the true value, so the
// details of the evaluation can vary between targets without changing a bit.

namespace {

using U128 = unsigned __int128;

// 2/pi in binary, from its first fraction bit: 384 bits, enough for every float exponent.
constexpr uint64_t TwoOverPi[6] = {0xA2F9836E4E441529, 0xFC2757D1F534DDC0, 0xDB6295993C439041,
                                   0xFE5163ABDEBBC561, 0xB7246E3A424DD2E0, 0x06492EEA09D1921C};

// pi/2 as an unevaluated sum of two doubles (the error is below 2^-108).
constexpr double PiOver2Hi = 0x1.921fb54442d18p+0;
constexpr double PiOver2Lo = 0x1.1a62633145c07p-54;

// 1/n! for n = 0 .. 30 as double-double.
constexpr double InverseFactorial[31][2] = {
    {0x1p+0, 0},
    {0x1p+0, 0},
    {0x1.0000000000000p-1, 0x0.0p+0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd16540p-143},
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
    {0x1.3932c5047d60ep-108, 0x1.832b7b530a627p-162},
};

uint32_t Bits(float v) { return BitsAs<uint32_t>(v); }

float FromBits(uint32_t b) { return BitsAs<float>(b); }

// An unevaluated sum Hi + Lo with |Lo| <= ulp(Hi) / 2: about 106 bits.
struct TDD {
    double Hi, Lo;
};

TDD FastTwoSum(double a, double b)  // |a| >= |b|
{
    const double s = a + b;
    return {s, b - (s - a)};
}

TDD TwoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Dekker's exact product, without relying on a fused multiply-add.
TDD TwoProduct(double a, double b)
{
    constexpr double Split = 134217729.0;  // 2^27 + 1
    const double ca = Split * a, cb = Split * b;
    const double ah = ca - (ca - a), al = a - ah;
    const double bh = cb - (cb - b), bl = b - bh;
    const double p = a * b;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

TDD Add(TDD a, TDD b)
{
    TDD s = TwoSum(a.Hi, b.Hi);
    const TDD t = TwoSum(a.Lo, b.Lo);
    s.Lo += t.Hi;
    s = FastTwoSum(s.Hi, s.Lo);
    s.Lo += t.Lo;
    return FastTwoSum(s.Hi, s.Lo);
}

TDD Mul(TDD a, TDD b)
{
    TDD p = TwoProduct(a.Hi, b.Hi);
    p.Lo += a.Hi * b.Lo + a.Lo * b.Hi;
    return FastTwoSum(p.Hi, p.Lo);
}

// The reduced angle: |x| = (4k + Quadrant) * pi/2 + R with |R| <= pi/4, R = sign * (Hi + Lo).
struct TReduced {
    int Quadrant;
    bool Negative;
    TDD R;  // |R|
};

TReduced Reduce(uint32_t magnitudeBits)
{
    const float x = FromBits(magnitudeBits);
    if (x < 0.78539818f)  // just above pi/4 (which is no float): the angle is its own rest
        return {0, false, {double(x), 0.0}};

    // x = M * 2^e with a 24-bit integer M (x is normal here).
    const uint64_t m = (magnitudeBits & 0x7FFFFF) | 0x800000;
    const int e = int(magnitudeBits >> 23) - 150;
    // x * 2/pi modulo 4: bits of 2/pi worth 4 or more times M * 2^e drop out, so a window of
    // 192 bits starting where they end is enough; fractionBits is where the product M * window
    // has its binary point. The window's end costs at most 2^-166 of a quarter turn.
    const int offset = e > 2 ? e - 2 : 0;
    const int fractionBits = 192 - e + offset;
    uint64_t w[3];
    const int word = offset / 64, shift = offset % 64;
    for (int i = 0; i < 3; ++i)
        w[i] = shift ? TwoOverPi[word + i] << shift | TwoOverPi[word + i + 1] >> (64 - shift)
                     : TwoOverPi[word + i];
    // p = M * W, little-endian words.
    uint64_t p[4];
    U128 c = U128(m) * w[2];
    p[0] = uint64_t(c);
    c = U128(m) * w[1] + (c >> 64);
    p[1] = uint64_t(c);
    c = U128(m) * w[0] + (c >> 64);
    p[2] = uint64_t(c);
    p[3] = uint64_t(c >> 64);

    auto bit = [&](int i) { return int(p[i / 64] >> (i % 64)) & 1; };
    int quadrant = bit(fractionBits) | bit(fractionBits + 1) << 1;
    // The fraction alone (the quadrant's bits cleared), moved to the top of 256 bits: f[3] holds
    // its first 64 bits.
    for (int i = fractionBits; i < 256; ++i)
        p[i / 64] &= ~(uint64_t(1) << (i % 64));
    const int up = 256 - fractionBits;  // 40 .. 66
    const int words = up / 64, rest = up % 64;
    uint64_t f[4];
    for (int i = 3; i >= 0; --i) {
        const int from = i - words;
        const uint64_t high = from >= 0 ? p[from] : 0, low = from >= 1 ? p[from - 1] : 0;
        f[i] = rest ? high << rest | low >> (64 - rest) : high;
    }
    bool negative = false;
    if (f[3] >> 63) {
        // Past the middle of the quarter turn: the nearer multiple is the next one.
        quadrant = (quadrant + 1) & 3;
        negative = true;
        uint64_t borrow = 1;
        for (int i = 0; i < 4; ++i) {
            f[i] = ~f[i] + borrow;
            borrow = borrow && f[i] == 0;
        }
    }
    // The leading 128 bits of the fraction, normalised.
    int lead = 0;
    int top = 3;
    while (top > 0 && f[top] == 0) {
        --top;
        lead += 64;
    }
    U128 n = U128(f[top]) << 64 | (top > 0 ? f[top - 1] : 0);
    const uint64_t below = top > 1 ? f[top - 2] : 0;
    const int z = f[top] ? __builtin_clzll(f[top]) : 64;
    if (z) {
        n = n << z | U128(below >> (64 - z));
        lead += z;
    }
    // fraction = n * 2^(-128 - lead) quarter turns.
    const double hi = std::ldexp(double(uint64_t(n >> 75)), -53 - lead);
    const double lo = std::ldexp(double(n & ((U128(1) << 75) - 1)), -128 - lead);
    const TDD fraction = FastTwoSum(hi, lo);
    return {quadrant, negative, Mul(fraction, TDD{PiOver2Hi, PiOver2Lo})};
}

// The sine and cosine of r in [0, pi/4] in double: relative error below 2^-51.
void FastSinCos(TDD r, double& s, double& c)
{
    const double x = r.Hi, x2 = x * x;
    double ps = InverseFactorial[17][0];
    for (int n = 15; n >= 3; n -= 2)
        ps = (n & 2 ? -InverseFactorial[n][0] : InverseFactorial[n][0]) + x2 * ps;
    // ps = -1/3! + x^2/5! - ...; the low part of r matters only to first order.
    s = x + (r.Lo + x * x2 * ps);
    double pc = -InverseFactorial[18][0];
    for (int n = 16; n >= 2; n -= 2)
        pc = (n & 2 ? -InverseFactorial[n][0] : InverseFactorial[n][0]) + x2 * pc;
    c = 1.0 + (x2 * pc - x * r.Lo);
}

// The same in double-double: relative error below 2^-100.
void SlowSinCos(TDD r, TDD& s, TDD& c)
{
    const TDD r2 = Mul(r, r);
    auto term = [](int n) {
        const double sign = n & 2 ? -1.0 : 1.0;
        return TDD{sign * InverseFactorial[n][0], sign * InverseFactorial[n][1]};
    };
    TDD ps = term(29);
    for (int n = 27; n >= 1; n -= 2)
        ps = Add(term(n), Mul(r2, ps));
    s = Mul(r, ps);
    TDD pc = term(30);
    for (int n = 28; n >= 0; n -= 2)
        pc = Add(term(n), Mul(r2, pc));
    c = pc;
}

// The float nearest hi + lo, if every value within `bound` times hi of it rounds to the same
// float; hi + lo is positive. float(hi) can miss by one where lo decides a tie, so its
// neighbours are tried too.
bool Decide(double hi, double lo, double bound, float& out)
{
    const uint32_t nearest = Bits(float(hi));
    const double e = hi * bound;
    for (const uint32_t b : {nearest, nearest + 1, nearest - 1}) {
        if (b == 0 || b >= 0x7F800000)
            continue;
        const double at = double(FromBits(b));
        const double below = double(FromBits(b - 1)), above = double(FromBits(b + 1));
        // The rounding boundaries, halfway to the neighbours, are exact in double.
        const double low = at - (at - below) * 0.5, high = at + (above - at) * 0.5;
        // hi lies within a float's step of both boundaries, so these differences are exact and
        // only the sums with lo and e round.
        if ((hi - high) + (lo + e) < 0 && (hi - low) + (lo - e) > 0) {
            out = FromBits(b);
            return true;
        }
    }
    return false;
}

float Apply(bool negative, float v) { return negative ? -v : v; }

enum class TFirst { Double, DoubleDouble };

TSinCos Evaluate(float theta, TrigDetail::TPath& path, TFirst first)
{
    using TrigDetail::TPath;
    const bool slowOnly = first == TFirst::DoubleDouble;
    path = TPath::Fast;
    const uint32_t bits = Bits(theta);
    const uint32_t magnitude = bits & 0x7FFFFFFF;
    const bool negative = bits >> 31;
    if (magnitude >= 0x7F800000) {
        if (magnitude > 0x7F800000) {
            const float quiet = FromBits(bits | 0x400000);
            return {quiet, quiet};
        }
        const float nan = FromBits(0xFFC00000);  // what x - x gives on x86
        return {nan, nan};
    }
    if (magnitude == 0)
        return {theta, 1.0f};

    const TReduced red = Reduce(magnitude);
    // sin and cos of |R|; the signs come from R's sign, the quadrant and theta's sign.
    double s = 0, c = 0;
    if (!slowOnly)
        FastSinCos(red.R, s, c);
    float fs, fc;
    if (slowOnly || !Decide(s, 0.0, 0x1p-49, fs) || !Decide(c, 0.0, 0x1p-49, fc)) {
        path = TPath::Slow;
        TDD ss, cc;
        SlowSinCos(red.R, ss, cc);
        if (!Decide(ss.Hi, ss.Lo, 0x1p-92, fs) || !Decide(cc.Hi, cc.Lo, 0x1p-92, fc)) {
            path = TPath::Undecided;
            fs = float(ss.Hi);
            fc = float(cc.Hi);
        }
    }
    // sin(R), cos(R) with the sign of R.
    const float sinR = Apply(red.Negative, fs), cosR = fc;
    float sinX, cosX;
    switch (red.Quadrant) {
    case 0:
        sinX = sinR;
        cosX = cosR;
        break;
    case 1:
        sinX = cosR;
        cosX = -sinR;
        break;
    case 2:
        sinX = -sinR;
        cosX = -cosR;
        break;
    default:
        sinX = -cosR;
        cosX = sinR;
        break;
    }
    return {Apply(negative, sinX), cosX};
}

}  // namespace

TSinCos TrigDetail::SinCos(float theta, TPath& path)
{
    return Evaluate(theta, path, TFirst::Double);
}

TSinCos TrigDetail::DoubleDoubleSinCos(float theta, TPath& path)
{
    return Evaluate(theta, path, TFirst::DoubleDouble);
}

TSinCos SinCos(float theta)
{
    TrigDetail::TPath path;
    return TrigDetail::SinCos(theta, path);
}
