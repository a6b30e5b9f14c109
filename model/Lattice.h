#pragma once

class Tf;

constexpr int VertexCount = 64;

// Vertex n = 16 iz + 4 ix + iy sits at (2 ix - 3, 2 iy - 3, 2 iz - 3) lattice units, scaled by
// the form's ModelScale into scene units.
void BuildLattice(Tf* form);
