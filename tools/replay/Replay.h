#pragma once
#include <istream>
#include <ostream>

// tessarine-replay: runs the real program (the same form, handlers and timer path) on the
// headless backend against a script of input. Returns the process exit code: 0 on success,
// 2 on a usage or script error (named by its line on err).
int ReplayMain(int argc, const char* const* argv, std::istream& in, std::ostream& out,
               std::ostream& err);
