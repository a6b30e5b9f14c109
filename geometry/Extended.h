#pragma once
#include <cstdint>

// Every expression is evaluated at x87 extended precision (64-bit significand) and rounded to a
// single float only where a value is stored; TExtended names that evaluation type.
using TExtended = long double;

static_assert(sizeof(TExtended) >= 10, "the arithmetic needs an 80-bit long double (x86-64)");

// Float-to-int conversion truncates toward zero. Out-of-range values saturate and NaN gives
// INT32_MIN (the x86 "integer indefinite"), so no input can make the conversion undefined.
int32_t TruncToInt(TExtended v);
