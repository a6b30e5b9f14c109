#pragma once
#include <string>

#include "gfx/PixelBuffer.h"

// Writes the pixels as an 8-bit RGB PNG; returns "" or why it could not.
std::string WritePng(const std::string& path, const TPixelBuffer& pixels);
// Reads an 8-bit PNG into pixels; returns "" or why it could not.
std::string ReadPng(const std::string& path, TPixelBuffer& pixels);
