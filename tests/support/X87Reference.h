#pragma once
// The software extended type against the x87 itself: the same operation on the same operands
// through both, compared bit for bit. x86 only.
#include <cstdint>
#include <string>

#include "geometry/SoftExtended.h"

namespace X87Reference {

enum class TOp {
    Add, Sub, Mul, Div, Sqrt, Neg, Compare,
    FromFloat, FromDouble, FromInt32, FromInt64, ToFloat, ToDouble, ToInt32,
    Count
};
const char* Name(TOp op);

// Canonical encodings only (what the x87 and the software type ever produce).
TSoftExtended Canonical(uint16_t signExponent, uint64_t significand);

// Runs op on a and b (b only where the operation has two operands; the conversions from
// float, double and integers take their bits from a's significand) through both and returns ""
// when they agree, else a description of the difference.
std::string Check(TOp op, TSoftExtended a, TSoftExtended b);

// SplitMix64: fast enough that drawing the operands costs less than checking them.
struct TRandom {
    uint64_t State;
    uint64_t operator()()
    {
        uint64_t z = State += 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
};

// Operands of one kind, drawn at random.
enum class TKind {
    Full,      // full-width significands, exponents mostly close together
    FloatValue,  // values of floats, denormals, infinities and NaNs among them
    Short,     // few significant bits and close exponents, so that ties occur
    Special,   // zeros, infinities, NaNs, denormals, the ends of the range
    Count
};
const char* Name(TKind kind);
TSoftExtended Draw(TKind kind, TRandom& random, int32_t nearExponent);

}  // namespace X87Reference
