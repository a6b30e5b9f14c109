#pragma once
#include <string>

class Tf;

// Checks what must hold after every frame, whatever the input: the draw list holds each face
// at most once in non-increasing depth, and the stored pose is finite and no larger than the
// figure was built (rotations never enlarge it beyond rounding), and the back buffer, the window
// and the centre fit the screen's present size. Returns "" or what failed.
std::string CheckFrameInvariants(const Tf& form);
