/*
 * Turns a buffer's recorded changes into the rectangles one turn sends. SendEverything raises a
 * flag that the next visible Take uses up; without it, Take drains the changed rows, clips them to
 * the target and hands the plan to Watched.
 */
#include "platform/Present.h"

bool TPresenter::Pending(const TPixelBuffer& pixels, bool visible) const
{
    return visible && (Everything || !IsEmpty(pixels.Damage().Changed()));
}

void (*PresentWatch)(const TPresentPlan& plan) = nullptr;

namespace {

TPresentPlan Watched(const TPresentPlan& plan)
{
    if (PresentWatch && plan.Count)
        PresentWatch(plan);
    return plan;
}

}  // namespace

TPresentPlan TPresenter::Take(TPixelBuffer& pixels, bool visible, TPoint target)
{
    TPresentPlan plan;
    // Leaves before Everything is cleared, so a full send requested while hidden still happens on
    // the first visible turn.
    if (!visible)
        return plan;
    const TRect area = Intersect(pixels.Bounds(), TRect{0, 0, target.X, target.Y});
    if (Everything) {
        Everything = false;
        // The full send covers these changes too; left recorded, they would go out again next
        // turn.
        pixels.Damage().TakeChanged();
        plan.Whole = true;
        if (!IsEmpty(area))
            plan.Rects[plan.Count++] = area;
        return Watched(plan);
    }
    if (pixels.Damage().ChangedRows().IsEmpty())
        return plan;
    // Rectangles of alike rows: each costs the window system a request, about what a few
    // thousand pixels cost it to copy.
    TRect rects[MaxPresentRects];
    const int n = pixels.Damage().TakeChangedRects(rects, MaxPresentRects);
    for (int i = 0; i < n; ++i) {
        const TRect r = Intersect(rects[i], area);
        if (!IsEmpty(r))
            plan.Rects[plan.Count++] = r;
    }
    return Watched(plan);
}
