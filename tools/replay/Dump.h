#pragma once
#include <ostream>

class Tf;

// Writes the form's state in the replay tool's dump format: every float with C's %a, every
// integer in decimal; the draw list in paint order with each face's corners mapped to pixels.
void DumpState(std::ostream& out, const Tf& form, long frames);
