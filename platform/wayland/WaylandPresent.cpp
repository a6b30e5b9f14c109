// Presenting for the Wayland host: the plan's rectangles to every configured surface, at its
// buffer scale or through its viewport; a screen saver's output without a figure gets black; the
// first surface of the form's size lends its buffers to the window's pixels,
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
        // On a fractional scale the buffer has the output's pixels and the viewport shows it at
        // the surface's size; else whole scales only, and only for buffers they divide
        // (anything else is an error).
        const bool viewport = ShownThroughViewport(*s);
        const int scale = !viewport && size.X % s->Scale == 0 && size.Y % s->Scale == 0 ? s->Scale : 1;
        if (scale != s->AppliedScale) {
            wl_surface_set_buffer_scale(s->Surface, scale);
            s->AppliedScale = scale;
        }
        const TPoint destination = viewport ? TPoint{s->Width, s->Height} : TPoint{0, 0};
        if (destination.X != s->AppliedDestination.X || destination.Y != s->AppliedDestination.Y) {
            if (!s->Viewport)
                s->Viewport = wp_viewporter_get_viewport(WaylandDisplay::Globals().Viewporter, s->Surface);
            // -1, -1: no destination, the buffer's size over its scale as before.
            wp_viewport_set_destination(s->Viewport, viewport ? destination.X : -1,
                                        viewport ? destination.Y : -1);
            s->AppliedDestination = destination;
        }
        if (s->Black) {
            if (s->Buffers.Width() != size.X || s->Buffers.Height() != size.Y) {
                s->Buffers.Reset(size.X, size.Y);
                s->Full = true;
            }
            if (s->Full)
                s->Buffers.PresentBlack(s->Surface);
        } else if (!lent && size.X == pixels.Width() && size.Y == pixels.Height()) {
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
