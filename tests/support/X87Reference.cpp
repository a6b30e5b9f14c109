/*
 * Runs one operation through the software extended type and through the native long double, and
 * words the difference when the bits disagree. Check converts its operands to native values,
 * computes both sides and passes them to Same or SameBits, which return an empty string on
 * agreement. Draw makes operands of a chosen kind from the caller's generator, and Canonical fixes
 * their integer bit. The functions keep no changing state of their own, so a run can be repeated
 * from the same TRandom state and the same order of calls.
 */
#include "support/X87Reference.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/Extended.h"

// ToNative and FromNative copy 8 significand bytes and 2 sign-exponent bytes, so both the size and
// the 64-bit significand must hold.
static_assert(sizeof(long double) >= 10 && LDBL_MANT_DIG == 64, "the reference is the x87");

namespace X87Reference {
namespace {

using T = TSoftExtended;

// Builds the value from its memory layout: the significand in bytes 0 to 7, sign and exponent in
// bytes 8 and 9. No arithmetic is involved, so NaN payloads pass through unchanged.
long double ToNative(T v)
{
    long double x = 0;
    const uint64_t m = v.Significand();
    const uint16_t se = v.SignExponent();
    std::memcpy(&x, &m, 8);
    std::memcpy(reinterpret_cast<char*>(&x) + 8, &se, 2);
    return x;
}

// The inverse of ToNative. It reads 10 bytes and leaves the padding of long double alone, so
// padding cannot cause a difference.
T FromNative(long double x)
{
    uint64_t m;
    uint16_t se;
    std::memcpy(&m, &x, 8);
    std::memcpy(&se, reinterpret_cast<const char*>(&x) + 8, 2);
    return T::FromBits(se, m);
}

std::string Hex(T v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04x:%016llx", v.SignExponent(),
                  static_cast<unsigned long long>(v.Significand()));
    return text;
}

// The x87's truncation with the project's saturation, as the native build computes it.
int32_t NativeTrunc(long double v)
{
    // A NaN fails both comparisons and ends as INT32_MIN. The lower bound is one below INT32_MIN
    // because -2147483648.5 still truncates into range.
    if (v >= 2147483647.0L)
        return INT32_MAX;
    if (v > -2147483649.0L)
        return static_cast<int32_t>(v);
    return INT32_MIN;
}

// Packs the six relations into bits 0 to 5. Equal operands give 2 + 4 + 32 = 38, a smaller a gives
// 1 + 2 + 8 = 11, and a NaN gives 8. Both overloads must keep the same bit order.
int CompareMask(long double a, long double b)
{
    return (a < b) | (a <= b) << 1 | (a == b) << 2 | (a != b) << 3 | (a > b) << 4 | (a >= b) << 5;
}

int CompareMask(T a, T b)
{
    return (a < b) | (a <= b) << 1 | (a == b) << 2 | (a != b) << 3 | (a > b) << 4 | (a >= b) << 5;
}

// The format must suit V, since both values go to snprintf as variable arguments: "%s" for C
// strings, "%llx" for unsigned long long.
template <typename V>
std::string Differ(TOp op, T a, T b, const V& soft, const V& native, const char* format)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s(%s, %s): software ", Name(op), Hex(a).c_str(), Hex(b).c_str());
    std::string s = text;
    std::snprintf(text, sizeof text, format, soft);
    s += text;
    s += ", x87 ";
    std::snprintf(text, sizeof text, format, native);
    return s + text;
}

// Compares encodings instead of using ==, so that +0 and -0 differ and two NaNs with the same bits
// agree.
std::string Same(TOp op, T a, T b, T soft, long double native)
{
    const T n = FromNative(native);
    if (soft.SignExponent() == n.SignExponent() && soft.Significand() == n.Significand())
        return "";
    // The temporary strings live until the end of this full expression, so their pointers are
    // still valid inside Differ.
    return Differ(op, a, b, Hex(soft).c_str(), Hex(n).c_str(), "%s");
}

template <typename V>
std::string SameBits(TOp op, T a, T b, V soft, V native)
{
    // Starting from zero matters for 4-byte types, which fill just half of each word.
    unsigned long long s = 0, n = 0;
    std::memcpy(&s, &soft, sizeof soft);
    std::memcpy(&n, &native, sizeof native);
    return s == n ? "" : Differ(op, a, b, s, n, "%llx");
}

}  // namespace

const char* Name(TOp op)
{
    // The enumerator's value is the index, so the names must stay in the order of TOp.
    static const char* const names[] = {"add", "sub", "mul", "div", "sqrt", "neg", "compare",
                                        "from-float", "from-double", "from-int32", "from-int64",
                                        "to-float", "to-double", "to-int32"};
    return names[int(op)];
}

const char* Name(TKind kind)
{
    static const char* const names[] = {"full", "float-valued", "short", "special"};
    return names[int(kind)];
}

// Exponent 0 means zero or a denormal, which has a clear integer bit; other exponents need it set.
// For example, 0x3FFF with significand 0 becomes 1.0.
T Canonical(uint16_t se, uint64_t m)
{
    const uint16_t e = se & T::ExpMask;
    if (e == 0)
        m &= ~T::IntegerBit;
    else
        m |= T::IntegerBit;
    return T::FromBits(se, m);
}

std::string Check(TOp op, T a, T b)
{
    const long double x = ToNative(a), y = ToNative(b);
    switch (op) {
    case TOp::Add:
        return Same(op, a, b, a + b, x + y);
    case TOp::Sub:
        return Same(op, a, b, a - b, x - y);
    case TOp::Mul:
        return Same(op, a, b, a * b, x * y);
    case TOp::Div:
        return Same(op, a, b, a / b, x / y);
    case TOp::Sqrt:
        // The argument type picks the overload: the software root for a, the native one for x.
        return Same(op, a, b, sqrtl(a), sqrtl(x));
    case TOp::Neg:
        return Same(op, a, b, -a, -x);
    case TOp::Compare:
        return SameBits(op, a, b, CompareMask(a, b), CompareMask(x, y));
    case TOp::FromFloat: {
        const uint32_t bits = uint32_t(a.Significand());
        float f;
        std::memcpy(&f, &bits, 4);
        return Same(op, a, b, T(f), static_cast<long double>(f));
    }
    case TOp::FromDouble: {
        const uint64_t bits = a.Significand();
        double d;
        std::memcpy(&d, &bits, 8);
        return Same(op, a, b, T(d), static_cast<long double>(d));
    }
    case TOp::FromInt32: {
        const int32_t i = int32_t(uint32_t(a.Significand()));
        return Same(op, a, b, T(i), static_cast<long double>(i));
    }
    case TOp::FromInt64: {
        const int64_t i = int64_t(a.Significand());
        return Same(op, a, b, T(i), static_cast<long double>(i));
    }
    case TOp::ToFloat:
        return SameBits(op, a, b, float(a), static_cast<float>(x));
    case TOp::ToDouble:
        return SameBits(op, a, b, double(a), static_cast<double>(x));
    case TOp::ToInt32:
        return SameBits(op, a, b, a.TruncToInt32(), NativeTrunc(x));
    case TOp::Count:
        break;
    }
    // A value outside the list yields a non-empty text, so a caller sees it as a disagreement.
    return "unknown operation";
}

T Draw(TKind kind, TRandom& random, int32_t near)
{
    // One draw supplies several independent flags: bit 0 is the sign, and the bits above it steer
    // the choices below.
    const uint64_t r = random();
    const uint16_t sign = (r & 1) ? T::SignBit : 0;
    // Exponents: near the other operand when one is given, else around 1.0, now and then anywhere.
    auto exponent = [&](int spread) {
        // With a spread of 3 the remainder is 0 to 6, so the offset runs from -3 to 3. A negative
        // near means that there is no other operand.
        if (near >= 0 && (r & 6))
            return int32_t(near) + int32_t(random() % (2 * spread + 1)) - spread;
        // The remainder stops at 0x7FFE, which keeps out the exponent of infinities and NaNs.
        if ((r & 0x38) == 0)
            return int32_t(random() % 0x7FFF);
        return T::Bias + int32_t(random() % 129) - 64;
    };
    switch (kind) {
    case TKind::Full: {
        // An exponent near either end can step outside the range. Unclamped, it would turn into an
        // infinity or NaN encoding or spill into the sign bit.
        const int32_t e = exponent(70);
        return Canonical(uint16_t(sign | (e < 0 ? 0 : e > 0x7FFE ? 0x7FFE : e)), random());
    }
    case TKind::FloatValue: {
        float f;
        const uint32_t bits = uint32_t(random());
        std::memcpy(&f, &bits, 4);
        return T(f);
    }
    // With bits at 3, the shift by 61 keeps bits 62 and 61, which with the integer bit makes
    // three.
    case TKind::Short: {
        // 1 to 40 significant bits: products of two such, and sums at close exponents, land
        // exactly on halfway points.
        const int bits = 1 + int(random() % 40);
        // The bits below the integer bit: bits - 1 of them, at the top.
        const uint64_t m = T::IntegerBit | ((random() >> 1) >> (64 - bits) << (64 - bits));
        // The floor is 1 here, because at exponent 0 Canonical would clear the integer bit and a
        // one-bit significand would become zero.
        const int32_t e = exponent(3);
        return Canonical(uint16_t(sign | (e < 1 ? 1 : e > 0x7FFE ? 0x7FFE : e)), m);
    }
    case TKind::Special: {
        static const T values[] = {
            T::FromBits(0, 0), T::FromBits(T::SignBit, 0), T::Infinity(false), T::Infinity(true),
            T::DefaultNan(), T::FromBits(0x7FFF, 0xC000000000000001), T::FromBits(0x7FFF, 0x8000000000000001),
            T::FromBits(0xFFFF, 0xE000000000000000), T::FromBits(0xFFFF, 0xA000000000000000),
            T::FromBits(0, 1), T::FromBits(0x8000, 0x7FFFFFFFFFFFFFFF),
            T::FromBits(1, 0x8000000000000000), T::FromBits(0x7FFE, ~uint64_t(0)), T::FromBits(0xFFFE, ~uint64_t(0)),
            T::FromBits(0x3FFF, 0x8000000000000000), T::FromBits(0xBFFF, 0x8000000000000000),
            T::FromBits(0x401D, 0xFFFFFFFF00000000), T::FromBits(0xC01D, 0x8000000000000000),
            T::FromBits(0x401E, 0x8000000000000000), T::FromBits(0xC01E, 0x8000000100000000),
        };
        if (r & 2)
            return values[random() % (sizeof values / sizeof values[0])];
        // The ends of the exponent range: denormals, overflow and underflow.
        const uint64_t m = random();
        // Exponents come from 0 to 79 or from the top 80 finite ones. Shifting m right gives small
        // denormals at exponent 0.
        const int32_t e = (r & 4) ? int32_t(random() % 80) : 0x7FFE - int32_t(random() % 80);
        return Canonical(uint16_t(sign | e), (r & 8) ? m : m >> (random() % 64));
    }
    case TKind::Count:
        break;
    }
    return T::FromBits(0, 0);
}

}  // namespace X87Reference
