#include "geometry/Matrix4.h"

#include "geometry/Trig.h"

namespace {
using X = TExtended;

float Row(const TMatrix4& m, int i, const TScenePoint& p)
{
    return float(((X(m.m[i][0]) * p.x + X(m.m[i][1]) * p.y) + X(m.m[i][2]) * p.z) + m.m[i][3]);
}
}  // namespace

TScenePoint TransformPoint(const TMatrix4& m, const TScenePoint& p)
{
    TScenePoint r(Row(m, 0, p), Row(m, 1, p), Row(m, 2, p));
    const float w = Row(m, 3, p);
    // Every matrix the system builds has row 3 = (0, 0, 0, 1); only a true projective matrix divides.
    if (w != 1.0f)
        DivideBy(r, w);
    return r;
}

TMatrix4 DiagonalMatrix(float d)
{
    TMatrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = i == j ? d : 0.0f;
    r.m[3][3] = 1.0f;
    return r;
}

TMatrix4 ScalingMatrix(const TScenePoint& factors)
{
    TMatrix4 r = DiagonalMatrix(1.0f);
    r.m[0][0] = factors.x;
    r.m[1][1] = factors.y;
    r.m[2][2] = factors.z;
    return r;
}

TMatrix4 RotationMatrix(const TScenePoint& axis, float theta)
{
    TMatrix4 r = DiagonalMatrix(1.0f);
    // Rounded to float at once, so the project's own correctly rounded pair gives every target
    // the same matrix.
    const TSinCos sc = SinCos(theta);
    const float c = sc.Cos;
    const float s = sc.Sin;
    const X x = axis.x, y = axis.y, z = axis.z;
    // Rodrigues' rotation about an axis taken as given (not normalised); t = 1 - cos stays unrounded.
    const X t = X(1) - c;
    r.m[0][0] = float((X(1) - x * x) * c + x * x);
    r.m[0][1] = float(x * y * t - z * s);
    r.m[0][2] = float(x * z * t + y * s);
    r.m[1][0] = float(x * y * t + z * s);
    r.m[1][1] = float((X(1) - y * y) * c + y * y);
    r.m[1][2] = float(y * z * t - x * s);
    r.m[2][0] = float(x * z * t - y * s);
    r.m[2][1] = float(y * z * t + x * s);
    r.m[2][2] = float((X(1) - z * z) * c + z * z);
    r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
    r.m[3][0] = r.m[3][1] = r.m[3][2] = 0.0f;
    r.m[3][3] = 1.0f;
    return r;
}
