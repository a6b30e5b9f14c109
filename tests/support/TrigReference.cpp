#include "support/TrigReference.h"

#include <mpfr.h>

#include <cmath>
#include <limits>

namespace {

struct TMpfr {
    mpfr_t X, S, C;
    TMpfr()
    {
        mpfr_inits2(24, X, S, C, static_cast<mpfr_ptr>(nullptr));
    }
    ~TMpfr() { mpfr_clears(X, S, C, static_cast<mpfr_ptr>(nullptr)); }
};

// Rounds the exact value, already rounded to 24 bits with the ternary t, to float's range:
// denormals lose bits there, and MPFR must round them once, from the exact value.
float ToFloat(mpfr_t v, int t)
{
    t = mpfr_check_range(v, t, MPFR_RNDN);
    mpfr_subnormalize(v, t, MPFR_RNDN);
    return mpfr_get_flt(v, MPFR_RNDN);
}

}  // namespace

TSinCos MpfrSinCos(float theta)
{
    if (!std::isfinite(theta))
        return {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN()};
    thread_local TMpfr m;
    // Float's exponent range in MPFR's terms (significands in [1/2, 1)), for this thread.
    mpfr_set_emin(-148);
    mpfr_set_emax(128);
    mpfr_set_flt(m.X, theta, MPFR_RNDN);
    const int t = mpfr_sin_cos(m.S, m.C, m.X, MPFR_RNDN);
    // sin_cos packs both ternary values: 1 rounded up, 2 rounded down, 0 exact.
    auto ternary = [](int code) { return code == 1 ? 1 : code == 2 ? -1 : 0; };
    return {ToFloat(m.S, ternary(t & 3)), ToFloat(m.C, ternary((t >> 2) & 3))};
}
