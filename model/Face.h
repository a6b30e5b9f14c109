#pragma once
#include <cstdint>

#include "geometry/ScenePoint.h"

// One square face of the figure: four corners in the form's Vertices, wound so that
// (C1 - C0) x (C2 - C1) points out of the solid, and the values each frame works out for it.
struct TFace {
    TScenePoint* Corners[4];
    TScenePoint Center;
    TScenePoint ViewVector;
    TScenePoint Normal;
    float Depth;
    TFace* Next;
    int32_t Shade;

    TFace() = default;

    // Sets ViewVector from this frame's Center (position and projected offsets).
    void ComputeViewVector();
    // True when the face is turned toward the viewer.
    bool IsFrontFacing() const;
    // Sets Shade, the index of the face's grey, from Normal and the light.
    void ComputeShade();
};
