#include "geometry/SoftExtended.h"

#include <cmath>
#include <cstring>

namespace {

using T = TSoftExtended;
using U128 = T::U128;

constexpr uint64_t QuietBit = uint64_t(1) << 62;

struct TUnpacked {
    bool Negative;
    int32_t Exp;  // biased; below 1 for a normalised denormal
    uint64_t Mant;  // bit 63 set
};

bool IsZero(T v) { return (v.SignExponent() & T::ExpMask) == 0 && v.Significand() == 0; }
bool IsInf(T v) { return (v.SignExponent() & T::ExpMask) == T::ExpMask && (v.Significand() << 1) == 0; }
bool IsNegative(T v) { return v.SignExponent() & T::SignBit; }

// A finite nonzero value with its significand normalised.
TUnpacked Unpack(T v)
{
    const uint16_t se = v.SignExponent();
    int32_t e = se & T::ExpMask;
    uint64_t m = v.Significand();
    if (e == 0) {
        // A denormal: exponent field 0 stands for the exponent of field 1, without the integer bit.
        const int shift = __builtin_clzll(m);
        m <<= shift;
        e = 1 - shift;
    }
    return {bool(se & T::SignBit), e, m};
}

T Quiet(T v) { return T::FromBits(v.SignExponent(), v.Significand() | QuietBit); }

// The x87's choice when an operand is a NaN: a quiet NaN over a signalling one, else the larger
// significand, and of two equal significands the positive one; the result is always quiet.
T PropagateNan(T a, T b)
{
    if (!a.IsNan())
        return Quiet(b);
    if (!b.IsNan())
        return Quiet(a);
    const bool aQuiet = a.Significand() & QuietBit, bQuiet = b.Significand() & QuietBit;
    if (aQuiet != bQuiet)
        return aQuiet ? a : b;
    const uint64_t ma = a.Significand(), mb = b.Significand();
    if (ma != mb)
        return Quiet(ma > mb ? a : b);
    return Quiet(IsNegative(a) ? b : a);
}

T Zero(bool negative) { return T::FromBits(negative ? T::SignBit : 0, 0); }

// Rounds the significand m of 64 bits to nearest even after dropping its lowest `shift` bits.
uint64_t RoundShift(uint64_t m, int shift)
{
    if (shift == 0)
        return m;
    if (shift > 64)
        return 0;  // below half of the last place
    if (shift == 64)
        return m > T::IntegerBit ? 1 : 0;  // exactly half rounds to the even 0
    const uint64_t kept = m >> shift, rest = m & ((uint64_t(1) << shift) - 1);
    const uint64_t half = uint64_t(1) << (shift - 1);
    return kept + (rest > half || (rest == half && (kept & 1)));
}

// Converts to an IEEE binary format with `fraction` stored bits and exponent bias `bias`
// (float: 23, 127; double: 52, 1023), rounding to nearest even; returns the bit pattern.
uint64_t ToBinary(T v, int fraction, int bias)
{
    const int expBits = fraction == 23 ? 8 : 11;
    const uint64_t sign = uint64_t(IsNegative(v)) << (fraction + expBits);
    const uint64_t infinity = uint64_t((1 << expBits) - 1) << fraction;
    if (v.IsNan())
        return sign | infinity | uint64_t(1) << (fraction - 1) | ((v.Significand() << 1) >> (64 - fraction));
    if (IsInf(v))
        return sign | infinity;
    if (IsZero(v))
        return sign;
    const TUnpacked u = Unpack(v);
    int32_t e = u.Exp - T::Bias + bias;  // the target's biased exponent
    if (e >= 1) {
        uint64_t m = RoundShift(u.Mant, 63 - fraction);
        if (m >> (fraction + 1)) {
            m >>= 1;
            ++e;
        }
        if (e >= (1 << expBits) - 1)
            return sign | infinity;
        return sign | uint64_t(e) << fraction | (m & ((uint64_t(1) << fraction) - 1));
    }
    // A denormal of the target, or zero; a carry into the integer bit makes the smallest
    // normal, whose encoding follows on directly.
    const int64_t shift = int64_t(63 - fraction) + (1 - int64_t(e));
    return sign | RoundShift(u.Mant, int(shift > 65 ? 65 : shift));
}

// From the IEEE binary format with the given stored fraction bits and bias; always exact.
T FromBinary(uint64_t bits, int fraction, int bias)
{
    const int expBits = fraction == 23 ? 8 : 11;
    const bool negative = (bits >> (fraction + expBits)) & 1;
    const int32_t e = int32_t((bits >> fraction) & ((1u << expBits) - 1));
    const uint64_t f = bits & ((uint64_t(1) << fraction) - 1);
    const uint16_t sign = negative ? T::SignBit : 0;
    if (e == (1 << expBits) - 1) {
        if (f == 0)
            return T::Infinity(negative);
        // Loading a NaN makes it quiet and keeps its payload at the top of the significand.
        return T::FromBits(sign | T::ExpMask, T::IntegerBit | QuietBit | f << (63 - fraction));
    }
    if (e == 0) {
        if (f == 0)
            return Zero(negative);
        const int shift = __builtin_clzll(f);
        return T::FromBits(uint16_t(sign | (T::Bias - bias + 1 - (shift - (63 - fraction)))), f << shift);
    }
    return T::FromBits(uint16_t(sign | (e - bias + T::Bias)), T::IntegerBit | f << (63 - fraction));
}

}  // namespace

namespace {

// The integer square root of n (n >= 2^126), and n - root^2.
uint64_t IntegerSqrt(U128 n, U128& remainder)
{
    // A double estimate from the upper half, good to about 50 bits, one Newton step, then
    // exact correction.
    const double estimate = std::sqrt(double(uint64_t(n >> 64)) * 0x1p64);
    uint64_t r = estimate >= 18446744073709551615.0 ? ~uint64_t(0) : uint64_t(estimate);
    uint64_t unused;
    const uint64_t high = uint64_t(n >> 64);
    // n / r fits 64 bits unless the root is within a hair of 2^64; then the general division.
    const U128 q = high < r ? U128(T::Divide128(high, uint64_t(n), r, unused)) : n / r;
    const U128 next = (U128(r) + q) >> 1;
    r = next >> 64 ? ~uint64_t(0) : uint64_t(next);
    while (U128(r) * r > n)
        --r;
    while (r != ~uint64_t(0) && U128(r + 1) * (r + 1) <= n)
        ++r;
    remainder = n - U128(r) * r;
    return r;
}

}  // namespace

TSoftExtended TSoftExtended::FromBinaryOutside(uint64_t bits, int fraction, int bias)
{
    return FromBinary(bits, fraction, bias);
}

uint64_t TSoftExtended::ToBinaryOutside(TSoftExtended v, int fraction, int bias)
{
    return ToBinary(v, fraction, bias);
}

TSoftExtended TSoftExtended::RoundPackOutside(bool negative, int32_t exponent, U128 sig)
{
    if (exponent >= int32_t(ExpMask))
        return Infinity(negative);
    // Gradual underflow: the value is rounded once, at the precision the denormal has left.
    const int32_t shift = 1 - exponent;
    if (shift >= 128)
        sig = sig != 0;
    else
        sig = sig >> shift | U128((sig << (128 - shift)) != 0);
    uint64_t hi = uint64_t(sig >> 64);
    const uint64_t lo = uint64_t(sig);
    if (lo > IntegerBit || (lo == IntegerBit && (hi & 1)))
        ++hi;  // cannot carry out: hi was below 2^63
    return FromBits(uint16_t((negative ? SignBit : 0) | (hi & IntegerBit ? 1 : 0)), hi);
}

uint64_t TSoftExtended::AlignFar(uint64_t m, uint32_t s)
{
    if (s >= 128)
        return 1;  // m is never zero: only a sticky bit survives
    const uint32_t back = 128 - s;
    return m >> (s - 64) | uint64_t(back < 64 && (m << back) != 0);
}

TSoftExtended TSoftExtended::Cancelled(bool negative, int32_t e, uint64_t lo)
{
    if (lo == 0)
        return FromBits(0, 0);  // x - x is +0 when rounding to nearest
    const int shift = __builtin_clzll(lo);
    // e belongs to the 128-bit sum with lo as its upper word now shifted into place.
    return RoundPack(negative, e - 64 + 1 - shift, U128(lo << shift) << 64);
}

TSoftExtended TSoftExtended::AddSlow(TSoftExtended a, TSoftExtended b)
{
    // Zeros first: the program adds them most (the translation column and w row of its
    // matrices are zero).
    if (IsZero(b)) {
        if (IsZero(a))
            return Zero(IsNegative(a) && IsNegative(b));
        return a.IsNan() ? Quiet(a) : a;
    }
    if (IsZero(a))
        return b.IsNan() ? Quiet(b) : b;
    if (a.IsNan() || b.IsNan())
        return PropagateNan(a, b);
    if (IsInf(a)) {
        if (IsInf(b) && IsNegative(a) != IsNegative(b))
            return DefaultNan();
        return a;
    }
    if (IsInf(b))
        return b;
    const TUnpacked ua = Unpack(a), ub = Unpack(b);
    return AddCore(ua.Negative, ua.Exp, ua.Mant, ub.Negative, ub.Exp, ub.Mant);
}

TSoftExtended TSoftExtended::MulSlow(TSoftExtended a, TSoftExtended b)
{
    if (a.IsNan() || b.IsNan())
        return PropagateNan(a, b);
    const bool negative = IsNegative(a) != IsNegative(b);
    if (IsInf(a) || IsInf(b)) {
        if (IsZero(a) || IsZero(b))
            return DefaultNan();
        return Infinity(negative);
    }
    if (IsZero(a) || IsZero(b))
        return Zero(negative);
    const TUnpacked ua = Unpack(a), ub = Unpack(b);
    return MulCore(negative, ua.Exp, ua.Mant, ub.Exp, ub.Mant);
}

TSoftExtended TSoftExtended::DivSlow(TSoftExtended a, TSoftExtended b)
{
    if (a.IsNan() || b.IsNan())
        return PropagateNan(a, b);
    const bool negative = IsNegative(a) != IsNegative(b);
    if (IsInf(a))
        return IsInf(b) ? DefaultNan() : Infinity(negative);
    if (IsInf(b))
        return Zero(negative);
    if (IsZero(b))
        return IsZero(a) ? DefaultNan() : Infinity(negative);
    if (IsZero(a))
        return Zero(negative);
    const TUnpacked ua = Unpack(a), ub = Unpack(b);
    return DivCore(negative, ua.Exp, ua.Mant, ub.Exp, ub.Mant);
}

TSoftExtended sqrtl(TSoftExtended a)
{
    if (a.IsNan())
        return Quiet(a);
    if (IsZero(a))
        return a;  // the root of -0 is -0
    if (IsNegative(a))
        return T::DefaultNan();
    if (IsInf(a))
        return a;
    const TUnpacked u = Unpack(a);
    // a = (m / 2^63) * 2^k; an even power of two is taken out and the root of the rest,
    // from [1, 4), is found as the integer root of m scaled to 128 bits.
    const int32_t k = u.Exp - T::Bias;
    const U128 n = U128(u.Mant) << (k & 1 ? 64 : 63);
    U128 rem;
    const uint64_t r = IntegerSqrt(n, rem);
    // The root is never exactly halfway: (r + 1/2)^2 is no integer. It lies above r + 1/2 when
    // n - r^2 > r.
    const uint64_t rest = rem == 0 ? 0 : rem > r ? T::IntegerBit | 1 : 1;
    return T::RoundPack(false, (k >> 1) + T::Bias, U128(r) << 64 | rest);
}
