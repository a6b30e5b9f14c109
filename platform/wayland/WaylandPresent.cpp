// Presenting for the Wayland host: the plan's rectangles to every configured surface that is
// seen, at its buffer scale or through its viewport, paced by frame callbacks; a screen saver's
// output without a figure gets black; the first surface of the form's size lends its buffers to
// the window's pixels, the others get copies of the part around the middle.
#include "platform/wayland/WaylandSurface.h"

namespace WaylandSurfaces {

namespace {

void FrameDone(void* data, wl_callback* callback, uint32_t)
{
    auto* s = static_cast<TSurface*>(data);
    wl_callback_destroy(callback);
    if (s->Frame == callback)
        s->Frame = nullptr;
}

const wl_callback_listener FrameListener = {FrameDone};

bool Unseen(const TSurface& s, uint64_t nowMs)
{
    return s.Frame && nowMs - s.FrameAsked >= UnseenAfterMs;
}

}  // namespace

// Only the surfaces with the figure count: a black one is drawn once and asks for no frames.
bool FrameDue()
{
    for (auto& s : S().Surfaces)
        if (s->Configured && !s->Black && !s->Frame)
            return true;
    return false;
}

bool Seen(uint64_t nowMs)
{
    bool any = false;
    for (auto& s : S().Surfaces) {
        if (!s->Configured || s->Black)
            continue;
        any = true;
        if (!Unseen(*s, nowMs))
            return true;
    }
    return !any;
}

void Present(TPixelBuffer& pixels, const TPresentPlan& plan, uint64_t nowMs)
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
        if (s->Black) {
            // Black once, and again only when its size changes.
            if (s->Buffers.Width() != size.X || s->Buffers.Height() != size.Y) {
                s->Buffers.Reset(size.X, size.Y);
                s->Full = true;
            }
            if (!s->Full)
                continue;
        }
        // The window's pixels stay with the surface that lends them, seen or not.
        const bool lends = !s->Black && !lent && size.X == pixels.Width() && size.Y == pixels.Height();
        lent = lent || lends;
        // An output nobody sees gets nothing until its callback comes, then everything.
        if (Unseen(*s, nowMs)) {
            s->Full = true;
            continue;
        }
        if (!s->Frame && !s->Black) {
            s->Frame = wl_surface_frame(s->Surface);
            s->FrameAsked = nowMs;
            wl_callback_add_listener(s->Frame, &FrameListener, s.get());
        }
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
            s->Buffers.PresentBlack(s->Surface);
        } else if (lends) {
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
