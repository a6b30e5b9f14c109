#include "render/Shading.h"

#include "app/Unit1.h"

int32_t GreyLevel(int32_t d) { return d * 255 / ShadeCount; }

TColor GreyColor(int32_t d) { return TColor(GreyLevel(d)) * 0x010101u; }

int32_t ShadeBrushIndex(int32_t shade)
{
    return shade < 0 ? 0 : shade >= ShadeCount ? ShadeCount - 1 : shade;
}

void TFace::ComputeShade()
{
    using X = TExtended;
    const float d = float(DotProduct(Normal, f->LightDirection));
    // (cos + 1) / 2 of the angle to the light, spread over the 70 greys.
    const X v = ((X(d) / f->NormalLength) * 0.5f + 0.5f) * float(ShadeCount);
    Shade = TruncToInt(v);
}
