/*
 * Vector arithmetic on scene points: widening one operand to X makes each expression run in
 * extended precision, so a stored component is rounded to float once. ScaleBy and DivideBy change
 * their argument in place, while DividedBy leaves it alone.
 */
#include "geometry/ScenePoint.h"

#include <cmath>

namespace {
using X = TExtended;
}

void SetVector(TScenePoint& v, float x, float y, float z)
{
    v.x = x;
    v.y = y;
    v.z = z;
}

// The returned copy has zero screen offsets, whereas target keeps its own.
TScenePoint AssignVector(TScenePoint& target, const TScenePoint& source)
{
    target.x = source.x;
    target.y = source.y;
    target.z = source.z;
    return target;
}

TScenePoint AddVectors(const TScenePoint& a, const TScenePoint& b)
{
    return TScenePoint(float(X(a.x) + b.x), float(X(a.y) + b.y), float(X(a.z) + b.z));
}

TScenePoint SubtractVectors(const TScenePoint& a, const TScenePoint& b)
{
    return TScenePoint(float(X(a.x) - b.x), float(X(a.y) - b.y), float(X(a.z) - b.z));
}

TScenePoint DividedBy(const TScenePoint& v, float s)
{
    return TScenePoint(float(X(v.x) / s), float(X(v.y) / s), float(X(v.z) / s));
}

TScenePoint ScaleBy(TScenePoint& v, float s)
{
    v.x = float(X(s) * v.x);
    v.y = float(X(s) * v.y);
    v.z = float(X(s) * v.z);
    return v;
}

TScenePoint DivideBy(TScenePoint& v, float s)
{
    v.x = float(X(v.x) / s);
    v.y = float(X(v.y) / s);
    v.z = float(X(v.z) / s);
    return v;
}

// The sum is returned unrounded, so callers can carry its extra bits into further arithmetic.
TExtended DotProduct(const TScenePoint& a, const TScenePoint& b)
{
    return (X(a.x) * b.x + X(a.y) * b.y) + X(a.z) * b.z;
}

TScenePoint CrossProduct(const TScenePoint& a, const TScenePoint& b)
{
    return TScenePoint(float(X(a.y) * b.z - X(a.z) * b.y),
                       float(X(a.z) * b.x - X(a.x) * b.z),
                       float(X(a.x) * b.y - X(a.y) * b.x));
}

TExtended VectorLength(const TScenePoint& v)
{
    // The sum of squares passes through double before the root, as the length is defined.
    const double q = double((X(v.x) * v.x + X(v.y) * v.y) + X(v.z) * v.z);
    return sqrtl(X(q));
}

// Setting (3, 4, 0) to length 10 gives n = 5, factor = 2 and (6, 8, 0). A zero vector has no
// direction to keep: dividing by n = 0 turns its components into NaN.
void SetVectorLength(TScenePoint& v, float length)
{
    const float n = float(VectorLength(v));
    const float factor = float(X(length) / n);
    ScaleBy(v, factor);
}
