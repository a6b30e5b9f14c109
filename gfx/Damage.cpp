/*
 * Tracks what was drawn into a pixel buffer as two sets of row spans, the ink and the changed
 * rows, plus the background value. Drawing goes into the ink and raises InkFresh, while copies go
 * straight into the changed rows. Every reader of the changes calls MergeInk first. Filled repeats
 * the test of FillPaintsOnlyInk, so nothing may be recorded between the two calls.
 */
#include "gfx/Damage.h"

#include <algorithm>

namespace {

bool Same(const TRect& a, const TRect& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

}  // namespace

// The zero background relies on the pixels having just been allocated zeroed, or on there being
// none.
void TDamage::Reset(const TRect& bounds)
{
    HasBackground = true;
    Background = 0;
    InkFresh = false;
    InkValue.Resize(bounds.Bottom);
    ChangedValue.Resize(bounds.Bottom);
    ChangedValue.AddRect(bounds);
}

bool TDamage::FillPaintsOnlyInk(const TRect& r, uint32_t pixel, const TRect& bounds) const
{
    return Same(r, bounds) && HasBackground && Background == pixel;
}

void TDamage::Filled(const TRect& r, uint32_t pixel, const TRect& bounds)
{
    if (IsEmpty(r))
        return;
    if (FillPaintsOnlyInk(r, pixel, bounds)) {
        // Only the ink was painted; it now holds the background like everything else.
        InkFresh = true;
        // Ink that a consumer took earlier has just been painted over, so it counts as changed
        // again; the merge must come before Clear drops those rows.
        MergeInk();
        InkValue.Clear();
        return;
    }
    if (Same(r, bounds)) {
        HasBackground = true;
        Background = pixel;
        InkValue.Clear();
        InkFresh = false;
        ChangedValue.AddRect(r);
    } else if (HasBackground && Background == pixel) {
        // Needs no new ink; older ink here stays, which at worst makes a later clear paint more.
        ChangedValue.AddRect(r);
    } else {
        Ink(r);
    }
}

void TDamage::Ink(const TRect& r)
{
    InkValue.AddRect(r);
    InkFresh = true;
}

// Without a known background the ink is never asked for again (a whole fill paints everything),
// so what arrives is only what changed.
void TDamage::Received(const TRect& r)
{
    ChangedValue.AddRect(r);
    HasBackground = false;
}

void TDamage::ReceivedRows(const TRowSpans& source, int dx, int dy, int width)
{
    ChangedValue.AddShifted(source, dx, dy, width);
    HasBackground = false;
}

void TDamage::Forget(const TRect& bounds)
{
    HasBackground = false;
    ChangedValue.AddRect(bounds);
}

void TDamage::MergeInk() const
{
    if (!InkFresh)
        return;
    for (int y = InkValue.Top(); y < InkValue.Bottom(); ++y) {
        const TSpan& s = InkValue.Row(y);
        ChangedValue.Add(y, s.Left, s.Right);
    }
    // The ink spans themselves stay, as the next background fill still has to paint them.
    InkFresh = false;
}

TRect TDamage::Changed() const
{
    MergeInk();
    return ChangedValue.Bounds();
}

const TRowSpans& TDamage::ChangedRows() const
{
    MergeInk();
    return ChangedValue;
}

TRect TDamage::TakeChanged()
{
    MergeInk();
    const TRect r = ChangedValue.Bounds();
    ChangedValue.Clear();
    return r;
}

int TDamage::TakeChangedRects(TRect* out, int capacity)
{
    MergeInk();
    int count = 0;
    bool open = false;
    int top = 0, last = 0, left = 0, right = 0;
    int64_t exact = 0;
    const auto close = [&] {
        out[count++] = TRect{left, top, right, last + 1};
        open = false;
    };
    for (int y = ChangedValue.Top(); y < ChangedValue.Bottom(); ++y) {
        const TSpan& s = ChangedValue.Row(y);
        // The last rectangle there is room for takes everything that is left.
        const bool room = count + 1 < capacity;
        // Without room for another rectangle, the open one stays open and grows across the gap
        // once a later row has a span.
        if (s.Left >= s.Right) {
            if (open && room)
                close();
            continue;
        }
        if (open) {
            const int l = std::min(left, s.Left), r = std::max(right, s.Right);
            const int64_t area = int64_t(y + 1 - top) * (int64_t(r) - l);
            const int64_t covered = exact + (s.Right - s.Left);
            // Rows 0 to 9 with [0, 100) cover 1000 pixels; row 10 with [0, 600) makes the area
            // 6600 against 1600 covered, and 5000 extra exceeds 4096, so a new rectangle starts.
            if (area - covered <= MergeSlack || !room) {
                left = l;
                right = r;
                last = y;
                exact = covered;
                continue;
            }
            close();
        }
        open = true;
        top = last = y;
        left = s.Left;
        right = s.Right;
        exact = s.Right - s.Left;
    }
    if (open)
        close();
    ChangedValue.Clear();
    return count;
}
