#pragma once
// The correctly rounded float sine and cosine from MPFR, the independent reference for the
// project's own routine.
#include "geometry/Trig.h"

// Each thread that calls it keeps its own MPFR variables.
TSinCos MpfrSinCos(float theta);
