#include "gfx/Damage.h"

void TDamage::Reset(const TRect& bounds)
{
    HasBackground = true;
    Background = 0;
    InkRect = EmptyRect();
    ChangedRect = bounds;
}

TRect TDamage::Fill(const TRect& r, uint32_t pixel, const TRect& bounds)
{
    const bool whole = r.Left == bounds.Left && r.Top == bounds.Top && r.Right == bounds.Right &&
                       r.Bottom == bounds.Bottom;
    if (whole && HasBackground && Background == pixel) {
        // Everything outside the ink already holds this value: only the ink needs painting over.
        const TRect paint = InkRect;
        ChangedRect = Union(ChangedRect, paint);
        InkRect = EmptyRect();
        return paint;
    }
    if (whole) {
        HasBackground = true;
        Background = pixel;
        InkRect = EmptyRect();
        ChangedRect = Union(ChangedRect, r);
    } else if (HasBackground && Background == pixel) {
        ChangedRect = Union(ChangedRect, r);
    } else {
        Ink(r);
    }
    return r;
}

void TDamage::Ink(const TRect& r)
{
    if (IsEmpty(r))
        return;
    InkRect = Union(InkRect, r);
    ChangedRect = Union(ChangedRect, r);
}

void TDamage::Received(const TRect& r)
{
    Ink(r);
    HasBackground = false;
}

void TDamage::Forget(const TRect& bounds)
{
    HasBackground = false;
    InkRect = bounds;
    ChangedRect = bounds;
}

TRect TDamage::TakeChanged()
{
    const TRect r = ChangedRect;
    ChangedRect = EmptyRect();
    return r;
}
