#pragma once
#include <climits>
#include <cstddef>
#include <vector>

#include "gfx/GraphicsTypes.h"

// A run of pixels in one row: [Left, Right). Empty when Left >= Right.
struct TSpan {
    int Left;
    int Right;
};

// A set of pixels kept as one span a row, enough to follow what a frame draws (a figure seen row
// by row) far more closely than one rectangle does. Every operation costs the rows it touches, not
// the buffer's size, and only Resize allocates.
class TRowSpans {
public:
    // Rows 0 .. height-1, all empty.
    void Resize(int height);
    int Height() const { return int(Rows.size()); }

    bool IsEmpty() const { return TopRow >= BottomRow; }
    // The rows that may hold anything: Top() .. Bottom()-1 (Top() >= Bottom() when empty).
    int Top() const { return TopRow; }
    int Bottom() const { return BottomRow; }
    // The smallest rectangle holding every span (empty when the set is); costs its rows.
    TRect Bounds() const;
    // Row y's span; empty (Left > Right) when it holds nothing. 0 <= y < Height().
    const TSpan& Row(int y) const { return Rows[size_t(y)]; }

    // Adds [left, right) to row y; an empty span adds nothing. 0 <= y < Height().
    void Add(int y, int left, int right)
    {
        if (left >= right)
            return;
        TSpan& s = Rows[size_t(y)];
        s.Left = left < s.Left ? left : s.Left;
        s.Right = right > s.Right ? right : s.Right;
        TopRow = y < TopRow ? y : TopRow;
        BottomRow = y >= BottomRow ? y + 1 : BottomRow;
    }
    // For a caller that widens many rows' spans itself (Left down, Right up): rows top .. bottom-1
    // (0 <= top < bottom <= Height()) join the rows that may hold anything, and the rows come
    // back to be written.
    TSpan* WidenRows(int top, int bottom)
    {
        TopRow = top < TopRow ? top : TopRow;
        BottomRow = bottom > BottomRow ? bottom : BottomRow;
        return Rows.data();
    }
    // Adds every row of r, clipped to the rows there are.
    void AddRect(const TRect& r);
    // Adds everything other holds, its row y going to row y + dy and its columns moved by dx,
    // clipped to the rows there are and to the columns [0, width).
    void AddShifted(const TRowSpans& other, int dx, int dy, int width);
    // Everything becomes empty.
    void Clear();

private:
    static constexpr TSpan EmptySpan{INT_MAX, INT_MIN};
    std::vector<TSpan> Rows;
    int TopRow = INT_MAX;
    int BottomRow = 0;
};
