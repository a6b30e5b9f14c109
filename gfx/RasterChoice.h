#pragma once
#include "gfx/Raster.h"

// The instruction set the rasterizer draws with: the widest the processor has, chosen once when
// the program starts. The programs never change it; the tests and benchmarks compare the sets
// through their own seam (tests/support/RasterIsaSeam), which sets Isa and Changed.
namespace RasterChoice {
extern TRasterIsa Isa;
// Isa was set since the rasterizer last looked: it picks that set's writers on its next call.
extern bool Changed;
}  // namespace RasterChoice
