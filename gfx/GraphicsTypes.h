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

inline TRect EmptyRect() { return TRect{0, 0, 0, 0}; }
inline bool IsEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
TRect Union(const TRect& a, const TRect& b);
TRect Intersect(const TRect& a, const TRect& b);
