#pragma once
#include <string>

#include "gfx/PixelBuffer.h"

// Writes the pixels as an 8-bit RGB PNG; returns "" or why it could not.
std::string WritePng(const std::string& path, const TPixelBuffer& pixels);
