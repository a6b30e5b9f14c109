#pragma once
#include <cstddef>
#include <string>

// A word from a script or the command line in single quotes, safe to show on a terminal: bytes
// that are not printable UTF-8 (C0 and C1 controls, DEL, malformed sequences) become \xNN, the
// quote and the backslash are escaped, and a word longer than limit bytes is cut at a character
// boundary, followed by "... (N bytes)".
std::string Quote(const std::string& word, size_t limit = 64);
