#pragma once
#include <cstdint>

#include "gfx/GraphicsTypes.h"
#include "gfx/RowSpans.h"

// What a pixel buffer knows about its own pixels, so that a frame costs what it draws rather
// than what the screen holds. Only the buffer's drawing operations tell it what they wrote;
// consumers (a Draw onto another buffer, a host's presenter) only take what changed. Both are
// kept row by row: a figure that turns leaves most of its bounding rectangle untouched.
//
// - Background: when known, every pixel outside the ink holds this value, so filling the whole
//   buffer with it again needs to paint only the ink.
// - Changed: everything written since the consumer last took it.
//
// Drawing records only ink, one span a row; the ink drawn since the last take joins what changed
// when a consumer asks. The ink then counts whole, which is exact for what a frame does (clear
// the last frame's ink, draw, copy) and only ever too much otherwise.
class TDamage {
public:
    // After a resize (allocates its rows): every pixel is the zero background and everything has
    // changed.
    void Reset(const TRect& bounds);

    // Whether a fill of r (already clipped) with pixel needs to paint only the ink rows: true when
    // r is the whole buffer and everything outside the ink already holds pixel.
    bool FillPaintsOnlyInk(const TRect& r, uint32_t pixel, const TRect& bounds) const;
    // Records that fill, after it was painted (only the ink rows when FillPaintsOnlyInk said so).
    void Filled(const TRect& r, uint32_t pixel, const TRect& bounds);
    // Drawing wrote r (already clipped) in values that may differ from the background.
    void Ink(const TRect& r);
    // Drawing wrote [left, right) of row y (already clipped), likewise.
    void InkSpan(int y, int left, int right)
    {
        InkValue.Add(y, left, right);
        InkFresh = true;
    }
    // Drawing is about to write in rows top .. bottom-1 and widens their ink spans itself, through
    // what this returns (see TRowSpans::WidenRows).
    TSpan* WidenInk(int top, int bottom)
    {
        InkFresh = true;
        return InkValue.WidenRows(top, bottom);
    }
    // Pixels arrived from another buffer: nothing is known about the background any more.
    void Received(const TRect& r);
    // Likewise for the rows of source moved by (dx, dy), clipped to this buffer's rows and to
    // the columns [0, width): what a copy of exactly those rows wrote.
    void ReceivedRows(const TRowSpans& source, int dx, int dy, int width);
    // Forgets everything it knows, as if the pixels had been written by someone else: the next
    // whole fill paints everything, and the whole buffer counts as changed.
    void Forget(const TRect& bounds);

    const TRowSpans& InkRows() const { return InkValue; }

    // The consumer's side: what changed since the last take. Taking forgets it.
    TRect TakeChanged();
    TRect Changed() const;
    const TRowSpans& ChangedRows() const;
    // A presenter's take: at most capacity (>= 1) rectangles that together cover every changed
    // pixel, returned in out; their number is the result. Rows whose spans are alike share one
    // rectangle; a new one starts where sharing would add more than MergeSlack unchanged pixels,
    // about what one more request costs a window system.
    static constexpr int64_t MergeSlack = 4096;
    int TakeChangedRects(TRect* out, int capacity);

private:
    // What changed takes in the fresh ink; const, as it changes nothing a reader can tell.
    void MergeInk() const;

    bool HasBackground = true;
    uint32_t Background = 0;
    TRowSpans InkValue;
    mutable TRowSpans ChangedValue;
    mutable bool InkFresh = false;
};
