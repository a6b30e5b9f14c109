#include "platform/Host.h"

#include <algorithm>

TPoint FittedScreenSize(TPoint window, int extent)
{
    const int64_t w = std::max(1, window.X), h = std::max(1, window.Y);
    const int64_t shorter = std::min(w, h), longer = std::max(w, h);
    const int64_t need = std::clamp(extent, 1, MaxFittedSide);
    if (shorter >= need || longer >= MaxFittedSide)
        return TPoint{int(w), int(h)};
    // Rounded up, so the shorter side is exactly the extent and the longer one no less than
    // its share.
    const auto up = [](int64_t a, int64_t b) { return (a + b - 1) / b; };
    int64_t toShorter = need, toLonger = up(longer * need, shorter);
    if (toLonger > MaxFittedSide) {
        toLonger = MaxFittedSide;
        toShorter = std::max<int64_t>(1, up(shorter * MaxFittedSide, longer));
    }
    return w <= h ? TPoint{int(toShorter), int(toLonger)} : TPoint{int(toLonger), int(toShorter)};
}

bool KeepsDisplayAwake(const THostSettings& settings)
{
    return settings.Window == THostWindow::FullScreen && !settings.EndOnInput &&
           !settings.IgnoreInput;
}
