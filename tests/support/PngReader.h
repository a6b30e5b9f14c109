#pragma once
#include <string>

#include "gfx/PixelBuffer.h"

// Reads an 8-bit PNG into pixels; returns "" or why it could not.
std::string ReadPng(const std::string& path, TPixelBuffer& pixels);
