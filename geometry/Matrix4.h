#pragma once
#include "geometry/ScenePoint.h"

// A 4x4 matrix stored row by row; it acts on a point as on the column (x, y, z, 1), so column 3
// of rows 0..2 is a translation and row 3 yields the homogeneous w.
struct TMatrix4 {
    float m[4][4];

    TMatrix4() = default;
};

TScenePoint TransformPoint(const TMatrix4& m, const TScenePoint& p);
TMatrix4 DiagonalMatrix(float d);
TMatrix4 ScalingMatrix(const TScenePoint& factors);
TMatrix4 RotationMatrix(const TScenePoint& axis, float theta);
