#pragma once
#include <cstdint>

// Colours are 0x00BBGGRR: red in the lowest byte, blue in the third.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

struct TPoint {
    int X;
    int Y;
};

// Right and Bottom are exclusive.
struct TRect {
    int Left;
    int Top;
    int Right;
    int Bottom;
};

TRect EmptyRect();
bool IsEmpty(const TRect& r);
TRect Union(const TRect& a, const TRect& b);
TRect Intersect(const TRect& a, const TRect& b);
