#include "tools/replay/Png.h"

// The build without a PNG library: both directions report that, so a script that asks for a
// picture fails with a clear message instead of writing nothing.
namespace {
const char* const Missing = "this tessarine-replay was built without PNG support";
}

std::string WritePng(const std::string&, const TPixelBuffer&) { return Missing; }

std::string ReadPng(const std::string&, TPixelBuffer&) { return Missing; }
