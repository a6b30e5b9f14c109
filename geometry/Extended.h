#pragma once
#include <cfloat>
#include <cstdint>

// Every expression is evaluated at x87 extended precision (64-bit significand) and rounded to a
// single float only where a value is stored; TExtended names that evaluation type. On x86 it is
// the hardware's long double. Elsewhere long double means something else (IEEE quad on ARM64
// and WebAssembly, double with MSVC), so the format is computed in software; the build option
// TESSARINE_SOFT_EXTENDED forces the software type on x86 too, to test it against the hardware.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && !defined(TESSARINE_SOFT_EXTENDED)
using TExtended = long double;
#define TESSARINE_EXTENDED_IN_SOFTWARE 0
#else
#include "geometry/SoftExtended.h"
using TExtended = TSoftExtended;
#define TESSARINE_EXTENDED_IN_SOFTWARE 1
#endif

// Float-to-int conversion truncates toward zero. Out-of-range values saturate and NaN gives
// INT32_MIN (the x86 "integer indefinite"), so no input can make the conversion undefined.
int32_t TruncToInt(TExtended v);
