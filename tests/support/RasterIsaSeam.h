#pragma once
#include "gfx/Raster.h"

// Makes the rasterizer draw with `isa` from now on, for the tests and benchmarks that compare
// the instruction sets; ignored when the processor lacks it.
void SetRasterIsa(TRasterIsa isa);
