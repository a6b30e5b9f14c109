// Presenting for the Wayland host: the plan's rectangles to every configured surface that is
// seen, at its buffer scale, paced by frame callbacks; the first surface of the form's size lends
// its buffers to the window's pixels, the others get copies of the part around the middle.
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

bool FrameDue()
{
    for (auto& s : S().Surfaces)
        if (s->Configured && !s->Frame)
            return true;
    return false;
}

bool Seen(uint64_t nowMs)
{
    bool any = false;
    for (auto& s : S().Surfaces) {
        if (!s->Configured)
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
        // The window's pixels stay with the surface that lends them, seen or not.
        const bool lends = !lent && size.X == pixels.Width() && size.Y == pixels.Height();
        lent = lent || lends;
        // An output nobody sees gets nothing until its callback comes, then everything.
        if (Unseen(*s, nowMs)) {
            s->Full = true;
            continue;
        }
        if (!s->Frame) {
            s->Frame = wl_surface_frame(s->Surface);
            s->FrameAsked = nowMs;
            wl_callback_add_listener(s->Frame, &FrameListener, s.get());
        }
        // Whole scales only, and only for buffers they divide (anything else is an error).
        const int scale = size.X % s->Scale == 0 && size.Y % s->Scale == 0 ? s->Scale : 1;
        if (scale != s->AppliedScale) {
            wl_surface_set_buffer_scale(s->Surface, scale);
            s->AppliedScale = scale;
        }
        if (lends) {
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
