// Presenting for the Wayland host: the plan's rectangles to every configured surface, at its
// buffer scale; the first surface of the form's size lends its buffers to the window's pixels,
// the others get copies of the part around the middle.
#include "platform/wayland/WaylandSurface.h"

namespace WaylandSurfaces {

void Present(TPixelBuffer& pixels, const TPresentPlan& plan)
{
    bool full = false;
    for (auto& s : S().Surfaces) {
        s->Full = s->Full || plan.Whole;
        full = full || (s->Configured && s->Full);
    }
    if (!full && plan.Count == 0)
        return;
    const TRect* rects = plan.Rects;
    const int count = plan.Count;
    bool lent = false;
    for (auto& s : S().Surfaces) {
        if (!s->Configured)
            continue;
        const TPoint size = DeviceSize(*s);
        // Whole scales only, and only for buffers they divide (anything else is an error).
        const int scale = size.X % s->Scale == 0 && size.Y % s->Scale == 0 ? s->Scale : 1;
        if (scale != s->AppliedScale) {
            wl_surface_set_buffer_scale(s->Surface, scale);
            s->AppliedScale = scale;
        }
        if (!lent && size.X == pixels.Width() && size.Y == pixels.Height()) {
            lent = true;
            if (!s->Buffers.Lends(pixels)) {
                s->Buffers.Reset(size.X, size.Y);
                s->Buffers.LendTo(pixels);
                s->Full = true;
            }
            s->Buffers.PresentLent(s->Surface, pixels, rects, count, s->Full);
        } else {
            if (s->Buffers.Width() != size.X || s->Buffers.Height() != size.Y || s->Buffers.Lends(pixels)) {
                s->Buffers.Reset(size.X, size.Y);
                s->Full = true;
            }
            s->Buffers.PresentCopy(s->Surface, pixels, (pixels.Width() - size.X) / 2,
                                   (pixels.Height() - size.Y) / 2, rects, count, s->Full);
        }
        s->Full = false;
    }
}

}  // namespace WaylandSurfaces
