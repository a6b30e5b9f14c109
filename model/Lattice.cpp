/*
 * Sets the form's vertices on a 4 by 4 by 4 grid; ModelScale must be ready beforehand.
 */
#include "model/Lattice.h"

#include "app/Unit1.h"

void BuildLattice(Tf* form)
{
    for (int iz = 0; iz < 4; ++iz)
        for (int ix = 0; ix < 4; ++ix)
            for (int iy = 0; iy < 4; ++iy) {
                TScenePoint& v = form->Vertices[16 * iz + 4 * ix + iy];
                // Indices 0 to 3 give -3, -1, 1, 3, centred on zero.
                SetVector(v, float(2 * ix - 3), float(2 * iy - 3), float(2 * iz - 3));
                AssignVector(v, TransformPoint(form->ModelScale, v));
            }
}
