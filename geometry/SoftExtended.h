#pragma once
// The x87 80-bit extended format computed in software, for targets whose long double is not it
// (IEEE quad on ARM64 Linux and WebAssembly, double with MSVC). Supports:
//   + - * / and sqrtl, each correctly rounded to nearest even at 64 bits, as the x87 computes
//   them with its precision control at 64 bits; negation; the six comparisons;
//   exact conversions from float, double and integers of up to 64 bits; conversions to float
//   and double rounded to nearest even; truncation to int32 (saturating, NaN to INT32_MIN).
// Infinities, NaNs (propagation and the negative default NaN), signed zeros, overflow to
// infinity and gradual underflow through the denormals follow the x87 with its exceptions
// masked. Only canonical encodings are produced: the x87's pseudo-denormals, unnormals and
// pseudo-NaNs never arise from these operations and are not given meaning here.
#include <concepts>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "geometry/BitsAs.h"

#ifndef __SIZEOF_INT128__
#error "TSoftExtended needs a compiler with unsigned __int128 (GCC or Clang)"
#endif

class TSoftExtended {
public:
    using U128 = unsigned __int128;

    static constexpr uint64_t SignBit = 0x8000;
    static constexpr uint64_t ExpMask = 0x7FFF;
    static constexpr int32_t Bias = 16383;
    static constexpr uint64_t IntegerBit = uint64_t(1) << 63;

    // Left unset, like a long double.
    TSoftExtended() = default;
    TSoftExtended(float v)
    {
        // Normal floats and zeros here; denormals, infinities and NaNs out of line.
        const uint32_t bits = BitsAs<uint32_t>(v);
        const uint32_t e = (bits >> 23) & 0xFF;
        const uint64_t sign = (bits >> 16) & SignBit;
        if (e - 1 < 0xFE) [[likely]] {
            Mant = IntegerBit | uint64_t(bits) << 40;  // the exponent's bits shift out at the top
            Se = sign | (e + (Bias - 127));
        } else if ((bits << 1) == 0) {
            Mant = 0;
            Se = sign;
        } else {
            *this = FromBinaryOutside(bits, 23, 127);
        }
    }
    TSoftExtended(double v)
    {
        const uint64_t bits = BitsAs<uint64_t>(v);
        const uint32_t e = uint32_t(bits >> 52) & 0x7FF;
        const uint64_t sign = (bits >> 48) & SignBit;
        if (e - 1 < 0x7FE) [[likely]] {
            Mant = IntegerBit | bits << 11;
            Se = sign | (e + (Bias - 1023));
        } else if ((bits << 1) == 0) {
            Mant = 0;
            Se = sign;
        } else {
            *this = FromBinaryOutside(bits, 52, 1023);
        }
    }
    template <std::integral I>
    TSoftExtended(I v)
    {
        if constexpr (std::is_signed_v<I>)
            *this = FromInt(int64_t(v) < 0, int64_t(v) < 0 ? 0 - uint64_t(int64_t(v)) : uint64_t(v));
        else
            *this = FromInt(false, uint64_t(v));
    }

    explicit operator float() const
    {
        // Results in float's normal range here, the rest out of line.
        const int32_t e = int32_t(Se & ExpMask) - Bias + 127;
        if (uint32_t(e - 1) < 0xFD) [[likely]] {
            uint32_t m = uint32_t(Mant >> 40);
            // Ties to even as in RoundPack: the carry out of the 40 dropped bits.
            m += uint32_t(((Mant & 0xFFFFFFFFFFu) + ((uint64_t(1) << 39) - 1) + (m & 1)) >> 40);
            // A carry out of the significand gives exactly the next binade's encoding.
            const uint32_t bits = (uint32_t(Se & SignBit) << 16) + (uint32_t(e) << 23) + (m - 0x800000u);
            return BitsAs<float>(bits);
        }
        if ((Se & ExpMask) == 0 && Mant == 0)
            return BitsAs<float>(uint32_t(Se & SignBit) << 16);
        return BitsAs<float>(uint32_t(ToBinaryOutside(*this, 23, 127)));
    }
    explicit operator double() const
    {
        const int32_t e = int32_t(Se & ExpMask) - Bias + 1023;
        if (uint32_t(e - 1) < 0x7FD) [[likely]] {
            uint64_t m = Mant >> 11;
            m += ((Mant & 0x7FF) + 0x3FF + (m & 1)) >> 11;
            const uint64_t bits = (uint64_t(Se & SignBit) << 48) + (uint64_t(e) << 52) + (m - (uint64_t(1) << 52));
            return BitsAs<double>(bits);
        }
        return BitsAs<double>(ToBinaryOutside(*this, 52, 1023));
    }

    // The raw encoding: sign and biased exponent in 16 bits, the significand with its integer bit.
    static constexpr TSoftExtended FromBits(uint16_t signExponent, uint64_t significand)
    {
        TSoftExtended r;
        r.Mant = significand;
        r.Se = signExponent;
        return r;
    }
    constexpr uint16_t SignExponent() const { return uint16_t(Se); }
    constexpr uint64_t Significand() const { return Mant; }

    bool IsNan() const { return (Se & ExpMask) == ExpMask && (Mant << 1) != 0; }
    // The x87 truncating conversion with saturation: NaN and values below the range give
    // INT32_MIN, values above give INT32_MAX.
    int32_t TruncToInt32() const
    {
        if (IsNan())
            return std::numeric_limits<int32_t>::min();
        const bool negative = Se & SignBit;
        const int32_t k = int32_t(Se & ExpMask) - Bias;  // a denormal or zero gives k < 0
        if (k < 0)
            return 0;
        if (k >= 31)
            return negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
        const uint32_t magnitude = uint32_t(Mant >> (63 - k));
        return negative ? int32_t(0u - magnitude) : int32_t(magnitude);
    }

    friend TSoftExtended operator-(TSoftExtended a)
    {
        a.Se ^= SignBit;
        return a;
    }
    friend TSoftExtended operator+(TSoftExtended a, TSoftExtended b) { return Add(a, b, b.Se); }
    // The subtrahend's sign is flipped for the sum, but a NaN subtrahend comes back as it was.
    friend TSoftExtended operator-(TSoftExtended a, TSoftExtended b)
    {
        return Add(a, b, b.IsNan() ? b.Se : b.Se ^ SignBit);
    }
    friend TSoftExtended operator*(TSoftExtended a, TSoftExtended b);
    friend TSoftExtended operator/(TSoftExtended a, TSoftExtended b)
    {
        if (!IsNormal(a.Se) || !IsNormal(b.Se)) [[unlikely]]
            return DivSlow(a, b);
        return DivCore((a.Se ^ b.Se) & SignBit, a.Se & ExpMask, a.Mant, b.Se & ExpMask, b.Mant);
    }
    friend TSoftExtended sqrtl(TSoftExtended a);

    // With a float operand (the usual case here: X(a) * b with float b) its sign, exponent and
    // significand go straight into the operation. Templates, so that only a float itself picks
    // them: an integer or a double must still convert exactly, as TSoftExtended.
    template <std::same_as<float> F>
    friend TSoftExtended operator+(TSoftExtended a, F b)
    {
        const uint32_t bits = BitsAs<uint32_t>(b), e = (bits >> 23) & 0xFF;
        if (IsNormal(a.Se) && e - 1 < 0xFE) [[likely]]
            return AddCore(a.Se & SignBit, a.Se & ExpMask, a.Mant, bits >> 31, int32_t(e) + (Bias - 127),
                           uint64_t(bits) << 40 | IntegerBit);
        return a + TSoftExtended(b);
    }
    template <std::same_as<float> F>
    friend TSoftExtended operator+(F a, TSoftExtended b)
    {
        return b + a;  // addition commutes, NaN choice included
    }
    template <std::same_as<float> F>
    friend TSoftExtended operator-(TSoftExtended a, F b)
    {
        const uint32_t bits = BitsAs<uint32_t>(b), e = (bits >> 23) & 0xFF;
        if (IsNormal(a.Se) && e - 1 < 0xFE) [[likely]]
            return AddCore(a.Se & SignBit, a.Se & ExpMask, a.Mant, !(bits >> 31), int32_t(e) + (Bias - 127),
                           uint64_t(bits) << 40 | IntegerBit);
        return a - TSoftExtended(b);
    }
    template <std::same_as<float> F>
    friend TSoftExtended operator*(TSoftExtended a, F b)
    {
        const uint32_t bits = BitsAs<uint32_t>(b), e = (bits >> 23) & 0xFF;
        if (IsNormal(a.Se) && e - 1 < 0xFE) [[likely]]
            return MulCore(bool(a.Se & SignBit) != bool(bits >> 31), a.Se & ExpMask, a.Mant,
                           int32_t(e) + (Bias - 127), uint64_t(bits) << 40 | IntegerBit);
        return a * TSoftExtended(b);
    }
    template <std::same_as<float> F>
    friend TSoftExtended operator*(F a, TSoftExtended b)
    {
        return b * a;
    }
    template <std::same_as<float> F>
    friend TSoftExtended operator/(TSoftExtended a, F b)
    {
        const uint32_t bits = BitsAs<uint32_t>(b), e = (bits >> 23) & 0xFF;
        if (IsNormal(a.Se) && e - 1 < 0xFE) [[likely]]
            return DivCore(bool(a.Se & SignBit) != bool(bits >> 31), a.Se & ExpMask, a.Mant,
                           int32_t(e) + (Bias - 127), uint64_t(bits) << 40 | IntegerBit);
        return a / TSoftExtended(b);
    }

    TSoftExtended& operator+=(TSoftExtended b) { return *this = *this + b; }
    TSoftExtended& operator-=(TSoftExtended b) { return *this = *this - b; }
    TSoftExtended& operator*=(TSoftExtended b) { return *this = *this * b; }
    TSoftExtended& operator/=(TSoftExtended b) { return *this = *this / b; }

    // Unordered operands (a NaN) compare false, except for !=; the zeros are equal.
    friend bool operator==(TSoftExtended a, TSoftExtended b) { return Compare(a, b) == 0; }
    friend bool operator!=(TSoftExtended a, TSoftExtended b) { return Compare(a, b) != 0; }
    friend bool operator<(TSoftExtended a, TSoftExtended b) { return Compare(a, b) == -1; }
    friend bool operator>(TSoftExtended a, TSoftExtended b) { return Compare(a, b) == 1; }
    friend bool operator<=(TSoftExtended a, TSoftExtended b)
    {
        const int c = Compare(a, b);
        return c == -1 || c == 0;
    }
    friend bool operator>=(TSoftExtended a, TSoftExtended b)
    {
        const int c = Compare(a, b);
        return c == 1 || c == 0;
    }

private:
    uint64_t Mant;
    // Held in a full word: the type then travels in two registers, never through memory.
    uint64_t Se;

    // Finite, nonzero and not denormal: the operations' fast paths take only these.
    // Internally the sign and exponent are handled as full words, never truncated to 16 bits,
    // so that the compiler sees where a freshly made value's checks are already settled.
    static bool IsNormal(uint64_t se) { return (se & ExpMask) - 1 < ExpMask - 1; }
    static TSoftExtended Make(bool negative, uint64_t exponent, uint64_t significand)
    {
        TSoftExtended r;
        r.Mant = significand;
        r.Se = uint64_t(negative) << 15 | exponent;
        return r;
    }
    static bool IsZero(TSoftExtended v) { return (v.Se & ExpMask) == 0 && v.Mant == 0; }

    static TSoftExtended FromInt(bool negative, uint64_t magnitude)
    {
        if (magnitude == 0)
            return FromBits(0, 0);
        const int shift = __builtin_clzll(magnitude);
        return Make(negative, uint64_t(Bias + 63 - shift), magnitude << shift);
    }
    // The rare cases live out of line and are marked cold, so that the code the compiler inlines
    // into every expression stays small: the frame's arithmetic then keeps to the instruction
    // cache while the rasterizer runs between its parts.
    // The conversions' cases outside the normal ranges (and exact for every input).
    [[gnu::cold]] static TSoftExtended FromBinaryOutside(uint64_t bits, int fraction, int bias);
    [[gnu::cold]] static uint64_t ToBinaryOutside(TSoftExtended v, int fraction, int bias);
    // -1 less, 0 equal, 1 greater, 2 unordered.
    static int Compare(TSoftExtended a, TSoftExtended b)
    {
        if (a.IsNan() || b.IsNan())
            return 2;
        const bool aZero = (a.Se & ExpMask) == 0 && a.Mant == 0;
        const bool bZero = (b.Se & ExpMask) == 0 && b.Mant == 0;
        if (aZero && bZero)
            return 0;
        const bool na = a.Se & SignBit, nb = b.Se & SignBit;
        if (na != nb)
            return na ? -1 : 1;
        // Canonical encodings order like their magnitudes: exponent first, then significand.
        const U128 ka = U128(a.Se & ExpMask) << 64 | a.Mant, kb = U128(b.Se & ExpMask) << 64 | b.Mant;
        const int c = ka < kb ? -1 : ka > kb ? 1 : 0;
        return na ? -c : c;
    }
    // a + b where b carries the sign bSe instead of its own (subtraction flips it).
    static TSoftExtended Add(TSoftExtended a, TSoftExtended b, uint64_t bSe);
    [[gnu::cold]] static TSoftExtended AddSlow(TSoftExtended a, TSoftExtended b);
    [[gnu::cold]] static TSoftExtended MulSlow(TSoftExtended a, TSoftExtended b);
    // The cores take finite nonzero operands with normalised significands (bit 63 set); the
    // exponents may lie below 1, where a denormal operand was normalised.
    static TSoftExtended AddCore(bool na, int32_t ea, uint64_t ma, bool nb, int32_t eb, uint64_t mb);
    static TSoftExtended MulCore(bool negative, int32_t ea, uint64_t ma, int32_t eb, uint64_t mb);
    [[gnu::cold]] static TSoftExtended DivSlow(TSoftExtended a, TSoftExtended b);
    // The smaller addend shifted right by s >= 64 bits: what is left of it, with a sticky bit.
    [[gnu::cold]] static uint64_t AlignFar(uint64_t m, uint32_t s);
    // A difference whose upper 64 bits cancelled: lo is what is left (or nothing).
    [[gnu::cold]] static TSoftExtended Cancelled(bool negative, int32_t e, uint64_t lo);
    static TSoftExtended DivCore(bool negative, int32_t ea, uint64_t ma, int32_t eb, uint64_t mb);

public:
    // For the out-of-line parts of the implementation.
    // Rounds sig * 2^(exponent - Bias - 127) to 64 bits, nearest even; sig has bit 127 set.
    // Exponents outside the normal range overflow to infinity or underflow gradually.
    static TSoftExtended RoundPack(bool negative, int32_t exponent, U128 sig)
    {
        if (exponent >= 1 && exponent < int32_t(ExpMask)) [[likely]] {
            uint64_t hi = uint64_t(sig >> 64);
            const uint64_t lo = uint64_t(sig);
            // To nearest, ties to even: adding just under half (half itself when hi is odd) to
            // the low word carries exactly when the value rounds up.
            uint64_t ignored;
            hi += __builtin_add_overflow(lo, (IntegerBit - 1) + (hi & 1), &ignored);
            if (hi == 0) [[unlikely]] {
                // Rounding carried out of the significand: the next power of two.
                hi = IntegerBit;
                if (++exponent == int32_t(ExpMask))
                    return Infinity(negative);
            }
            return Make(negative, uint64_t(exponent), hi);
        }
        return RoundPackOutside(negative, exponent, sig);
    }
    [[gnu::cold]] static TSoftExtended RoundPackOutside(bool negative, int32_t exponent, U128 sig);
    // (hi:lo) / d for hi < d, so that the quotient fits 64 bits; r is the remainder.
    static uint64_t Divide128(uint64_t hi, uint64_t lo, uint64_t d, uint64_t& r)
    {
#if defined(__x86_64__)
        // One instruction instead of the general 128-bit division of the runtime library.
        uint64_t q;
        __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d) : "cc");
        return q;
#else
        const U128 n = U128(hi) << 64 | lo;
        r = uint64_t(n % d);
        return uint64_t(n / d);
#endif
    }
    static constexpr TSoftExtended Infinity(bool negative)
    {
        return FromBits(uint16_t((negative ? SignBit : 0) | ExpMask), IntegerBit);
    }
    // The x87's "real indefinite", what an invalid operation yields.
    static constexpr TSoftExtended DefaultNan() { return FromBits(0xFFFF, 0xC000000000000000u); }
};

inline TSoftExtended TSoftExtended::AddCore(bool na, int32_t ea, uint64_t ma, bool nb, int32_t eb,
                                           uint64_t mb)
{
    // Written for few data-dependent branches: the signs, gaps and carries of what the program
    // adds are anyone's guess, and a mispredicted branch costs more than the arithmetic.
    // The operand larger in magnitude first (a normalised denormal's exponent is negative,
    // hence the offset before the comparison as unsigned).
    const bool swap = (U128(uint32_t(ea + 256)) << 64 | ma) < (U128(uint32_t(eb + 256)) << 64 | mb);
    const uint64_t m1 = swap ? mb : ma, m2 = swap ? ma : mb;
    int32_t e = swap ? eb : ea;
    const uint32_t d = uint32_t(swap ? eb - ea : ea - eb);
    const bool negative = swap ? nb : na;
    // The larger significand at bits 126..63 of 128, one bit of headroom for a carry; the
    // smaller aligned below it, whatever falls off the end kept as a sticky bit.
    const uint32_t s = d + 1;
    uint64_t sh, sl;
    if (s < 64) [[likely]] {
        sh = m2 >> s;
        sl = m2 << (64 - s);
    } else {
        sh = 0;
        sl = AlignFar(m2, s);
    }
    const U128 big = U128(m1 >> 1) << 64 | (m1 << 63), small = U128(sh) << 64 | sl;
    // Subtraction adds the two's complement.
    const U128 mask = -U128(na != nb);
    const U128 sum = big + ((small ^ mask) - mask);
    uint64_t hi = uint64_t(sum >> 64), lo = uint64_t(sum);
    if (hi == 0) [[unlikely]]
        return Cancelled(negative, e, lo);
    const int shift = __builtin_clzll(hi);
    hi = hi << shift | (lo >> 1) >> (63 - shift);
    lo <<= shift;
    return RoundPack(negative, e + 1 - shift, U128(hi) << 64 | lo);
}

inline TSoftExtended TSoftExtended::Add(TSoftExtended a, TSoftExtended b, uint64_t bSe)
{
    b.Se = bSe;
    if (!IsNormal(a.Se) || !IsNormal(b.Se)) [[unlikely]] {
        // Adding a zero to a normal number is common (a matrix's translation column and w row
        // are zero) and needs no call.
        if (IsZero(b) && IsNormal(a.Se))
            return a;
        if (IsZero(a) && IsNormal(b.Se))
            return b;
        return AddSlow(a, b);
    }
    return AddCore(a.Se & SignBit, a.Se & ExpMask, a.Mant, b.Se & SignBit, b.Se & ExpMask, b.Mant);
}

inline TSoftExtended TSoftExtended::MulCore(bool negative, int32_t ea, uint64_t ma, int32_t eb, uint64_t mb)
{
    // The product of two significands in [1, 2) lies in [1, 4): normalised by at most one bit.
    const U128 p = U128(ma) * mb;
    uint64_t hi = uint64_t(p >> 64), lo = uint64_t(p);
    const uint64_t shift = 1 - (hi >> 63);
    hi = hi << shift | ((lo >> 63) & shift);
    lo <<= shift;
    return RoundPack(negative, ea + eb - Bias + 1 - int32_t(shift), U128(hi) << 64 | lo);
}

inline TSoftExtended TSoftExtended::DivCore(bool negative, int32_t ea, uint64_t ma, int32_t eb, uint64_t mb)
{
    // A power of two divides exactly (the program halves sums).
    if (mb == IntegerBit)
        return RoundPack(negative, ea - eb + Bias, U128(ma) << 64);
    uint64_t r;
    if (ma >= mb) {
        // ma / mb is in [1, 2): 65 quotient bits, the first of them 1.
        const uint64_t q = Divide128(ma - mb, 0, mb, r);
        return RoundPack(negative, ea - eb + Bias, U128(1) << 127 | U128(q) << 63 | U128(r != 0));
    }
    const uint64_t q = Divide128(ma, 0, mb, r);
    // Sixty-four quotient bits: the remainder against half the divisor stands for the rest.
    const uint64_t rest = uint64_t(r >= mb - r) << 63 | uint64_t(r != 0 && r != mb - r);
    return RoundPack(negative, ea - eb + Bias - 1, U128(q) << 64 | rest);
}

inline TSoftExtended operator*(TSoftExtended a, TSoftExtended b)
{
    using T = TSoftExtended;
    if (!T::IsNormal(a.Se) || !T::IsNormal(b.Se)) [[unlikely]] {
        if ((T::IsZero(a) && T::IsNormal(b.Se)) || (T::IsZero(b) && T::IsNormal(a.Se)))
            return T::Make((a.Se ^ b.Se) & T::SignBit, 0, 0);
        return T::MulSlow(a, b);
    }
    return T::MulCore((a.Se ^ b.Se) & T::SignBit, a.Se & T::ExpMask, a.Mant, b.Se & T::ExpMask, b.Mant);
}

namespace std {
template <>
class numeric_limits<TSoftExtended> {
public:
    static constexpr bool is_specialized = true;
    static constexpr bool is_signed = true;
    static constexpr bool is_integer = false;
    static constexpr bool is_exact = false;
    static constexpr bool has_infinity = true;
    static constexpr bool has_quiet_NaN = true;
    static constexpr bool is_iec559 = true;
    static constexpr int digits = 64;
    static constexpr int radix = 2;
    static constexpr int min_exponent = -16381;
    static constexpr int max_exponent = 16384;
    static constexpr float_round_style round_style = round_to_nearest;
    static constexpr TSoftExtended min() { return TSoftExtended::FromBits(0x0001, 0x8000000000000000u); }
    static constexpr TSoftExtended max() { return TSoftExtended::FromBits(0x7FFE, ~uint64_t(0)); }
    static constexpr TSoftExtended lowest() { return TSoftExtended::FromBits(0xFFFE, ~uint64_t(0)); }
    static constexpr TSoftExtended epsilon() { return TSoftExtended::FromBits(16383 - 63, 0x8000000000000000u); }
    static constexpr TSoftExtended denorm_min() { return TSoftExtended::FromBits(0, 1); }
    static constexpr TSoftExtended infinity() { return TSoftExtended::Infinity(false); }
    static constexpr TSoftExtended quiet_NaN() { return TSoftExtended::FromBits(0x7FFF, 0xC000000000000000u); }
};
}  // namespace std
