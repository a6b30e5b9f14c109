#pragma once
#include "geometry/Extended.h"

// One record for every point and direction of the scene: x, y, z in scene units, and the
// projected screen offsets sx, sy in pixels. Operations read and write x, y, z only.
struct TScenePoint {
    float x;
    float y;
    float z;
    float sx;
    float sy;

    // Trivial, so a value-initialised point ({}) is all zero and a plain one is left as it is.
    TScenePoint() = default;
    TScenePoint(float ax, float ay, float az) : x(ax), y(ay), z(az), sx(0), sy(0) {}
    // A copy carries the position only; its screen offsets are not meaningful (they read 0).
    TScenePoint(const TScenePoint& o) : x(o.x), y(o.y), z(o.z), sx(0), sy(0) {}
    // Assignment is AssignVector: the target keeps its own screen offsets.
    TScenePoint& operator=(const TScenePoint& o)
    {
        x = o.x;
        y = o.y;
        z = o.z;
        return *this;
    }
};

void SetVector(TScenePoint& v, float x, float y, float z);
TScenePoint AssignVector(TScenePoint& target, const TScenePoint& source);
TScenePoint AddVectors(const TScenePoint& a, const TScenePoint& b);
TScenePoint SubtractVectors(const TScenePoint& a, const TScenePoint& b);
TScenePoint DividedBy(const TScenePoint& v, float s);
TScenePoint ScaleBy(TScenePoint& v, float s);
TScenePoint DivideBy(TScenePoint& v, float s);
TExtended DotProduct(const TScenePoint& a, const TScenePoint& b);
TScenePoint CrossProduct(const TScenePoint& a, const TScenePoint& b);
TExtended VectorLength(const TScenePoint& v);
void SetVectorLength(TScenePoint& v, float length);
