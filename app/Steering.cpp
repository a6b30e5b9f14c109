#include <cmath>

#include "app/Unit1.h"

namespace {

using Ext = TExtended;

// The perspective factor from a pointer row: -0.1 at the top row, 0 on the centre row, up to 0.1
// at the bottom. The row difference is taken in 64 bits, so no row can overflow it.
float PerspectiveFromRow(int32_t y, int32_t centerY)
{
    return float(Ext(int64_t(y) - centerY) * Ext(0.1) / centerY);
}

}  // namespace

void Tf::FormMouseDown(TObject*, TMouseButton, TShiftState, int, int Y)
{
    const float p = PerspectiveFromRow(Y, CenterY);
    PerspectiveX = p;
    PerspectiveY = p;
}

void Tf::FormMouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    if (Shift.Contains(ssLeft)) {
        const float p = PerspectiveFromRow(Y, CenterY);
        PerspectiveX = p;
        PerspectiveY = p;
        return;
    }
    // Offset from the centre with y pointing up.
    const float dx = float(int64_t(X) - CenterX);
    const float dy = float(int64_t(CenterY) - Y);
    const double q = double(Ext(dx) * dx + Ext(dy) * dy);
    // The 0.01 keeps len above zero with the pointer exactly on the centre.
    const float len = float(sqrtl(Ext(q)) + Ext(0.01));
    const float ux = float(Ext(dx) / len);
    const float uy = float(Ext(dy) / len);
    // The angle a tick grows with the distance; CenterX scales it in every direction.
    const float angle = float((Ext(3.141592653589793) * SpinRate) * (Ext(len) / CenterX));
    // The axis is the offset turned a quarter turn clockwise, used as it is (just under unit length).
    StepRotation = RotationMatrix(TScenePoint(uy, -ux, 0.0f), angle);
}
