/*
 * Keeps one span per row and the range TopRow to BottomRow, so that bounds, shifting and clearing
 * walk only rows that may hold something. Both adders clip rows before calling Add, which indexes
 * unchecked. Resize must run first, since without rows everything is clipped away.
 */
#include "gfx/RowSpans.h"

#include <algorithm>
#include <cstdint>

void TRowSpans::Resize(int height)
{
    Rows.assign(size_t(std::max(height, 0)), EmptySpan);
    TopRow = INT_MAX;
    BottomRow = 0;
}

TRect TRowSpans::Bounds() const
{
    int left = INT_MAX, right = INT_MIN;
    for (int y = TopRow; y < BottomRow; ++y) {
        left = std::min(left, Rows[size_t(y)].Left);
        right = std::max(right, Rows[size_t(y)].Right);
    }
    // Empty rows hold INT_MAX and INT_MIN, so they change neither extreme.
    if (left >= right)
        return EmptyRect();
    return TRect{left, TopRow, right, BottomRow};
}

void TRowSpans::AddRect(const TRect& r)
{
    if (::IsEmpty(r))
        return;
    // Only rows are clipped here; columns go in as given.
    const int top = std::max(r.Top, 0), bottom = std::min(r.Bottom, Height());
    for (int y = top; y < bottom; ++y)
        Add(y, r.Left, r.Right);
}

void TRowSpans::AddShifted(const TRowSpans& other, int dx, int dy, int width)
{
    // Rows and columns in 64 bits: a shift may be anywhere in the 32-bit range.
    if (other.IsEmpty())
        return;
    const int64_t top = std::max<int64_t>(int64_t(other.TopRow) + dy, 0);
    const int64_t bottom = std::min<int64_t>(int64_t(other.BottomRow) + dy, Height());
    for (int64_t y = top; y < bottom; ++y) {
        // With dy = -3, row 5 lands on y = 2, and 2 + 3 finds it again.
        const TSpan& s = other.Rows[size_t(y - dy)];
        if (s.Left >= s.Right)
            continue;
        const int64_t left = std::max<int64_t>(int64_t(s.Left) + dx, 0);
        const int64_t right = std::min<int64_t>(int64_t(s.Right) + dx, width);
        if (left < right)
            Add(int(y), int(left), int(right));
    }
}

void TRowSpans::Clear()
{
    // When empty, TopRow is INT_MAX, far past the end of Rows.
    if (!IsEmpty())
        std::fill(Rows.begin() + TopRow, Rows.begin() + BottomRow, EmptySpan);
    TopRow = INT_MAX;
    BottomRow = 0;
}
