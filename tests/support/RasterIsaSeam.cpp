/*
 * Switches the rasterizer's instruction set through the shared RasterChoice state.
 */
#include "support/RasterIsaSeam.h"

#include "gfx/RasterChoice.h"

void SetRasterIsa(TRasterIsa isa)
{
    if (!RasterIsaAvailable(isa))
        return;
    RasterChoice::Isa = isa;
    RasterChoice::Changed = true;
}
