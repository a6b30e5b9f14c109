#pragma once
#include <cstdint>

#include "geometry/ScenePoint.h"

// Sets p's sx, sy: its pixel offsets from the picture's middle under the perspective of the
// form f (FocalDistance, PerspectiveX, PerspectiveY). x, y, z stay as they are.
void ProjectPoint(TScenePoint* p);

// Screen mapping of a projected offset to a pixel column or row: trunc(CenterX + sx) and
// trunc(CenterY - sy), summed at extended precision; rows grow downward while sy grows upward.
int32_t ScreenX(int32_t centerX, float sx);
int32_t ScreenY(int32_t centerY, float sy);
