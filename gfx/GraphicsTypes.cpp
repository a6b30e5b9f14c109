/*
 * Combines rectangles with exclusive right and bottom edges.
 */
#include "gfx/GraphicsTypes.h"

#include <algorithm>

TRect Union(const TRect& a, const TRect& b)
{
    // An empty rectangle must not stretch the result by its coordinates.
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                 std::max(a.Bottom, b.Bottom)};
}

TRect Intersect(const TRect& a, const TRect& b)
{
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    // Disjoint inputs give crossed edges, normalised here to all zeros.
    return IsEmpty(r) ? EmptyRect() : r;
}
