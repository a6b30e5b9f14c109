#pragma once
#include <cstdint>

#include "gfx/GraphicsTypes.h"

// The grey ramp: brush d has the level (d * 255) div 70 in red, green and blue, 0 to 251.
int32_t GreyLevel(int32_t d);
TColor GreyColor(int32_t d);
// The brush that paints a face of the given Shade. The formula gives 0..70, and 70 (a normal
// along the light within rounding) takes the lightest brush, 69; anything else is held to 0..69.
int32_t ShadeBrushIndex(int32_t shade);
