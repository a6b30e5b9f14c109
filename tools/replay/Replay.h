#pragma once
#include <istream>
#include <ostream>

// tessarine-replay: runs the real program (the same form, handlers and timer path) on the
// headless backend against a script of input (in when argv names no file). Returns the process
// exit code: 0 when the whole script ran; 2 on a usage or script error, when the script cannot be
// read, out or a PNG cannot be written, or memory runs out (each said on err, with the line).
int ReplayMain(int argc, const char* const* argv, std::istream& in, std::ostream& out,
               std::ostream& err);
