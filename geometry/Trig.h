#pragma once

// The sine and cosine of a float angle (radians), each correctly rounded to float (nearest
// even), computed by the project's own code so that every target gets the same bits. Any finite
// angle is reduced exactly enough; infinities give the x86 default NaN, a NaN comes back quiet.
struct TSinCos {
    float Sin;
    float Cos;
};

TSinCos SinCos(float theta);

namespace TrigDetail {
// Which evaluation decided the result: a double evaluation that was clear of every rounding
// boundary, the double-double one, or neither (never seen: a finding for the checks).
enum class TPath { Fast, Slow, Undecided };
// The evaluation SinCos makes: a double one, and the double-double one where the double one
// lies too near a rounding boundary to decide.
TSinCos SinCos(float theta, TPath& path);
// The double-double evaluation alone, for every angle: what SinCos falls back on, checked on
// its own.
TSinCos DoubleDoubleSinCos(float theta, TPath& path);
}  // namespace TrigDetail
