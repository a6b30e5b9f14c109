// Presenting for the browser host: at most once per animation frame, the rectangles the form's
// presenter hands over, each converted to the canvas's bytes and put with one putImageData.
#include <emscripten.h>

#include "platform/web/WebHost.h"
#include "platform/web/WebWatch.h"

namespace WebHost {

namespace {

// Sends the rectangles the form's presenter hands over to the canvas; how many there were.
int PresentChanges()
{
    TWebState& w = Web();
    if (!w.Form)
        return 0;
    TPixelBuffer& pixels = w.Form->WindowPixels();
    const TPresentPlan plan = w.Form->TakePresentPlan(TPoint{w.Width, w.Height});
    if (pixels.Width() != w.Width || pixels.Height() != w.Height)
        return 0;
    for (int i = 0; i < plan.Count; ++i) {
        const TRect& r = plan.Rects[i];
        // 0x00RRGGBB to the canvas's bytes R, G, B, A: a little-endian 0xAABBGGRR.
        for (int y = r.Top; y < r.Bottom; ++y) {
            const uint32_t* src = pixels.Row(y);
            uint32_t* dst = w.Rgba.data() + size_t(y) * size_t(w.Width);
            for (int x = r.Left; x < r.Right; ++x) {
                const uint32_t p = src[x];
                dst[x] = 0xFF000000u | (p & 0x0000FF00u) | (p & 0xFFu) << 16 | (p >> 16 & 0xFFu);
            }
        }
        WebPut(w.Rgba.data(), r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    }
    // The window before the first tick is only its black background: a page paused from the
    // start (reduced motion) still ticks until a drawn frame is on the canvas.
    if (plan.Count && Application->TimerTicks() > 0)
        w.FirstShown = true;
    return plan.Count;
}

EM_BOOL OnAnimationFrame(double, void*)
{
    TWebState& w = Web();
    w.FrameRequest = 0;
    const double start = emscripten_get_now();
    const int rects = PresentChanges();
    if (WebWatch().Presented)
        WebWatch().Presented(emscripten_get_now() - start, rects);
    return EM_FALSE;
}

}  // namespace

void Present(TForm& form)
{
    TWebState& w = Web();
    if (w.Form != &form || !w.Shown || w.Hidden || w.FrameRequest)
        return;
    if (!form.PresentPending())
        return;
    w.FrameRequest = emscripten_request_animation_frame(OnAnimationFrame, nullptr);
}


}  // namespace WebHost
