#include "render/Projection.h"

#include "app/Unit1.h"

void ProjectPoint(TScenePoint* p)
{
    using X = TExtended;
    const float d = f->FocalDistance;
    // With k > 0 the eye sits at distance D / k before the origin: farther points shrink.
    const float fx = float(X(d) / (X(d) + X(p->z) * f->PerspectiveX));
    const float fy = float(X(d) / (X(d) + X(p->z) * f->PerspectiveY));
    p->sx = float(X(p->x) * fx);
    p->sy = float(X(p->y) * fy);
}

int32_t ScreenX(int32_t centerX, float sx) { return TruncToInt(TExtended(centerX) + sx); }

int32_t ScreenY(int32_t centerY, float sy) { return TruncToInt(TExtended(centerY) - sy); }
