// The Wayland host's surfaces. It supports:
// - an xdg_toplevel made full screen on the output the compositor chooses, or an ordinary one;
//   configure sizes (0: the program's choice), close requests, the scale of the output the
//   surface is on (wl_surface.enter) as the buffer scale;
// - zwp_idle_inhibitor_v1 on a window that keeps the display awake, never on the background;
// - zwlr_layer_surface_v1 on the background layer of every output, anchored to its four edges,
//   with an empty input region, added and removed with the outputs, closed by the compositor;
// - the screen saver: the same on the overlay layer, above every window, taking the keyboard
//   exclusively and the pointer over every output; with PrimaryOnly, the first output's figure
//   only, the others black;
// - fractional scales: the buffer at the output's own pixels, shown at the surface's size by
//   wp_viewport, the scale from wp_fractional_scale_v1 where offered, else from the output's
//   mode and its size in the layout (xdg-output);
// - presenting (WaylandPresent.cpp) through TShmBuffers: lent to the window's pixels on the
//   first surface of the form's size, copied on the others; paced by frame callbacks, whose
//   absence says the surface is not seen.
#include "platform/wayland/WaylandSurfaces.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Monitors.h"
#include "platform/wayland/WaylandSurface.h"

namespace WaylandSurfaces {

TState& S()
{
    static TState* state = new TState();
    return *state;
}

namespace {

int64_t Rounded(int64_t a, int64_t b) { return (a + b / 2) / b; }

// The surface's size in the output's own pixels where that is not its size times a whole scale.
bool FractionalSize(const TSurface& s, TPoint& device)
{
    if (!WaylandDisplay::Globals().Viewporter || s.Width <= 0 || s.Height <= 0)
        return false;
    if (s.Preferred > 0) {
        if (s.Preferred % 120 == 0)
            return false;
        device = TPoint{int(Rounded(int64_t(s.Width) * s.Preferred, 120)),
                        int(Rounded(int64_t(s.Height) * s.Preferred, 120))};
        return true;
    }
    const WaylandDisplay::TOutput* out = s.Output;
    if (!out || out->LogicalWidth <= 0 || out->LogicalHeight <= 0 || out->Width <= 0 ||
        out->Height <= 0)
        return false;
    // The mode is the output's before its rotation; the layout's size after it.
    int modeW = out->Width, modeH = out->Height;
    if ((modeW > modeH) != (out->LogicalWidth > out->LogicalHeight))
        std::swap(modeW, modeH);
    if (modeW == out->LogicalWidth * out->Scale && modeH == out->LogicalHeight * out->Scale)
        return false;
    device = TPoint{int(Rounded(int64_t(s.Width) * modeW, out->LogicalWidth)),
                    int(Rounded(int64_t(s.Height) * modeH, out->LogicalHeight))};
    return device.X > 0 && device.Y > 0;
}

}  // namespace

bool ShownThroughViewport(const TSurface& s)
{
    TPoint device;
    return FractionalSize(s, device);
}

TPoint DeviceSize(const TSurface& s)
{
    if (TPoint device; FractionalSize(s, device))
        return device;
    if (s.Width > 0 && s.Height > 0)
        return TPoint{s.Width * s.Scale, s.Height * s.Scale};
    // Not said yet, or left to the program: the output's mode for a full-screen or background
    // surface, a small desktop's screen for a window.
    const WaylandDisplay::TOutput* out = s.Output;
    if (!out)
        for (auto& o : WaylandDisplay::Globals().Outputs)
            if (o->Ready && o->Width > 0) {
                out = o.get();
                break;
            }
    if (S().Role == TRole::Window || !out)
        return TPoint{out ? std::min(out->Width, 800) : 800, out ? std::min(out->Height, 600) : 600};
    return TPoint{out->Width, out->Height};
}

namespace {

using WaylandDisplay::TOutput;

void Changed()
{
    if (S().Events.ScreenChanged)
        S().Events.ScreenChanged();
}

void SurfaceEnter(void* data, wl_surface*, wl_output* output)
{
    auto* s = static_cast<TSurface*>(data);
    for (auto& o : WaylandDisplay::Globals().Outputs)
        if (o->Output == output && s->Toplevel) {
            // Another output may have another fractional scale at the same whole one.
            const bool moved = s->Output != o.get() && ShownThroughViewport(*s);
            s->Output = o.get();
            if (s->Scale != o->Scale || moved || ShownThroughViewport(*s)) {
                const TPoint before = DeviceSize(*s);
                s->Scale = o->Scale;
                const TPoint after = DeviceSize(*s);
                if (before.X != after.X || before.Y != after.Y || moved || s->AppliedScale != s->Scale) {
                    s->Full = true;
                    Changed();
                }
            }
        }
}

void SurfaceLeave(void*, wl_surface*, wl_output*) {}

const wl_surface_listener SurfaceListener = {SurfaceEnter, SurfaceLeave};

void XdgConfigure(void* data, xdg_surface* xdg, uint32_t serial)
{
    auto* s = static_cast<TSurface*>(data);
    xdg_surface_ack_configure(xdg, serial);
    const bool resized = !s->Configured || s->Width != s->PendingWidth || s->Height != s->PendingHeight;
    s->Width = s->PendingWidth;
    s->Height = s->PendingHeight;
    s->Configured = true;
    // The acknowledged state takes effect with the next commit, which must come.
    s->Full = true;
    if (resized)
        Changed();
}

const xdg_surface_listener XdgSurfaceListener = {XdgConfigure};

void ToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*)
{
    auto* s = static_cast<TSurface*>(data);
    s->PendingWidth = std::max(0, width);
    s->PendingHeight = std::max(0, height);
}

void ToplevelClose(void*, xdg_toplevel*)
{
    if (S().Events.CloseRequested)
        S().Events.CloseRequested();
}

const xdg_toplevel_listener ToplevelListener = {ToplevelConfigure, ToplevelClose, nullptr, nullptr};

void DestroySurface(TSurface& s)
{
    if (s.Frame)
        wl_callback_destroy(s.Frame);
    s.Frame = nullptr;
    s.Buffers.Clear();
    if (s.Viewport)
        wp_viewport_destroy(s.Viewport);
    if (s.Fractional)
        wp_fractional_scale_v1_destroy(s.Fractional);
    if (s.Inhibitor)
        zwp_idle_inhibitor_v1_destroy(s.Inhibitor);
    if (s.Layer)
        zwlr_layer_surface_v1_destroy(s.Layer);
    if (s.Toplevel)
        xdg_toplevel_destroy(s.Toplevel);
    if (s.Xdg)
        xdg_surface_destroy(s.Xdg);
    wl_surface_destroy(s.Surface);
}

void Remove(TSurface* gone)
{
    auto& list = S().Surfaces;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == gone) {
            DestroySurface(**it);
            list.erase(it);
            Changed();
            return;
        }
}

void LayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width,
                    uint32_t height)
{
    auto* s = static_cast<TSurface*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    const int w = int(std::min(width, 1u << 20)), h = int(std::min(height, 1u << 20));
    const bool resized = !s->Configured || s->Width != w || s->Height != h;
    s->Width = w;
    s->Height = h;
    s->Configured = true;
    s->Full = true;
    if (resized)
        Changed();
}

// The compositor took the output's background away (the output went, or it wants it back).
void LayerClosed(void* data, zwlr_layer_surface_v1*) { Remove(static_cast<TSurface*>(data)); }

const zwlr_layer_surface_v1_listener LayerListener = {LayerConfigure, LayerClosed};

void PreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale)
{
    auto* s = static_cast<TSurface*>(data);
    const int preferred = int(std::min(scale, 120u * 64));
    if (preferred == s->Preferred)
        return;
    s->Preferred = preferred;
    s->Full = true;
    Changed();
}

const wp_fractional_scale_v1_listener FractionalListener = {PreferredScale};

TSurface& NewSurface()
{
    WaylandDisplay::TGlobals& g = WaylandDisplay::Globals();
    auto s = std::make_unique<TSurface>();
    s->Surface = wl_compositor_create_surface(g.Compositor);
    wl_surface_add_listener(s->Surface, &SurfaceListener, s.get());
    // The preferred scale needs a viewport to show a buffer of that many pixels.
    if (g.FractionalScale && g.Viewporter) {
        s->Fractional = wp_fractional_scale_manager_v1_get_fractional_scale(g.FractionalScale,
                                                                            s->Surface);
        wp_fractional_scale_v1_add_listener(s->Fractional, &FractionalListener, s.get());
    }
    S().Surfaces.push_back(std::move(s));
    return *S().Surfaces.back();
}

// The output the screen saver's figure is on with PrimaryOnly: the first in the layout's terms
// (Wayland marks none primary).
const TOutput* FigureOutput()
{
    std::vector<TMonitor> monitors;
    std::vector<const TOutput*> outputs;
    for (auto& o : WaylandDisplay::Globals().Outputs) {
        if (!o->Ready)
            continue;
        const bool placed = o->LogicalWidth > 0 && o->LogicalHeight > 0;
        monitors.push_back(TMonitor{placed ? TRect{o->LogicalX, o->LogicalY, o->LogicalX + o->LogicalWidth,
                                                   o->LogicalY + o->LogicalHeight}
                                           : TRect{0, 0, o->Width, o->Height}});
        outputs.push_back(o.get());
    }
    const int primary = PrimaryMonitor(monitors);
    return primary < 0 ? nullptr : outputs[std::size_t(primary)];
}

// A layer surface covering the output: the background's, beneath every window and taking no
// input, or the screen saver's, above every window and taking it all.
void AddLayer(TOutput& out)
{
    WaylandDisplay::TGlobals& g = WaylandDisplay::Globals();
    const bool saver = S().Role == TRole::Saver;
    TSurface& s = NewSurface();
    s.Output = &out;
    s.Scale = out.Scale;
    s.Black = saver && S().PrimaryOnly && FigureOutput() != &out;
    if (!saver) {
        // Input goes to whatever is beneath: the background takes none.
        wl_region* none = wl_compositor_create_region(g.Compositor);
        wl_surface_set_input_region(s.Surface, none);
        wl_region_destroy(none);
    }
    s.Layer = zwlr_layer_shell_v1_get_layer_surface(
        g.LayerShell, s.Surface, out.Output,
        saver ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
        "tessarine");
    // Every key goes to the screen saver, whichever window had the keyboard.
    if (saver)
        zwlr_layer_surface_v1_set_keyboard_interactivity(s.Layer, 1);
    zwlr_layer_surface_v1_add_listener(s.Layer, &LayerListener, &s);
    zwlr_layer_surface_v1_set_anchor(s.Layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                  ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                  ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                  ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(s.Layer, 0, 0);
    // The whole output whatever panels keep for themselves, moving nothing aside.
    zwlr_layer_surface_v1_set_exclusive_zone(s.Layer, -1);
    if (S().Shown)
        wl_surface_commit(s.Surface);
}

TSurface* ForOutput(const TOutput& out)
{
    for (auto& s : S().Surfaces)
        if (s->Output == &out)
            return s.get();
    return nullptr;
}

bool OnEveryOutput() { return S().Role == TRole::Background || S().Role == TRole::Saver; }

void OutputChanged(TOutput& out)
{
    if (OnEveryOutput()) {
        if (S().Shown && !ForOutput(out))
            AddLayer(out);
        else if (TSurface* s = ForOutput(out)) {
            // A new scale, or a new mode or place in the layout at a fractional one.
            s->Scale = out.Scale;
            s->Full = true;
            Changed();
        }
        return;
    }
    for (auto& s : S().Surfaces)
        if (s->Output == &out && s->Scale != out.Scale) {
            s->Scale = out.Scale;
            s->Full = true;
            Changed();
        }
}

void OutputRemoved(TOutput& out)
{
    TSurface* s = ForOutput(out);
    if (OnEveryOutput() && s)
        Remove(s);
    else if (s)
        s->Output = nullptr;
}

}  // namespace

void Create(TRole role, const std::string& title, bool keepAwake, TEvents events, bool primaryOnly)
{
    Destroy();
    S().Role = role;
    S().KeepAwake = keepAwake && role != TRole::Background && role != TRole::Saver;
    S().PrimaryOnly = primaryOnly && role == TRole::Saver;
    S().Title = title;
    S().Events = std::move(events);
    WaylandDisplay::SetOutputEvents({OutputChanged, OutputRemoved});
    if (OnEveryOutput()) {
        for (auto& out : WaylandDisplay::Globals().Outputs)
            if (out->Ready)
                AddLayer(*out);
        return;
    }
    WaylandDisplay::TGlobals& g = WaylandDisplay::Globals();
    TSurface& s = NewSurface();
    // Until the compositor says which output the window is on (wl_surface.enter), the first
    // output's scale: the one whose mode the screen was first reported as.
    // The output too, so that a fractional scale is known before the first buffer.
    for (auto& out : g.Outputs)
        if (out->Ready) {
            s.Scale = out->Scale;
            s.Output = out.get();
            break;
        }
    s.Xdg = xdg_wm_base_get_xdg_surface(g.WmBase, s.Surface);
    xdg_surface_add_listener(s.Xdg, &XdgSurfaceListener, &s);
    s.Toplevel = xdg_surface_get_toplevel(s.Xdg);
    xdg_toplevel_add_listener(s.Toplevel, &ToplevelListener, &s);
    xdg_toplevel_set_title(s.Toplevel, title.c_str());
    xdg_toplevel_set_app_id(s.Toplevel, "tessarine");
    if (role == TRole::FullScreen)
        xdg_toplevel_set_fullscreen(s.Toplevel, nullptr);
}

void Show()
{
    if (S().Shown)
        return;
    S().Shown = true;
    WaylandDisplay::TGlobals& g = WaylandDisplay::Globals();
    for (auto& s : S().Surfaces) {
        // The compositor honours it only while the surface is visible, and it goes with it.
        if (S().KeepAwake && g.IdleInhibit)
            s->Inhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(g.IdleInhibit, s->Surface);
        wl_surface_commit(s->Surface);
    }
    // Nothing may be attached before the first configure. A compositor that never answers
    // leaves the program waiting, as it would leave any other.
    for (;;) {
        bool all = true;
        for (auto& s : S().Surfaces)
            all = all && s->Configured;
        if (all)
            break;
        WaylandDisplay::Roundtrip();
    }
}

void Destroy()
{
    for (auto& s : S().Surfaces)
        DestroySurface(*s);
    S().Surfaces.clear();
    S().Shown = false;
    WaylandDisplay::SetOutputEvents({});
}

bool Exists() { return !S().Surfaces.empty(); }

TPoint ScreenSize()
{
    // The surfaces the compositor has configured: one it has not yet (an output just added)
    // changes the screen once it has, and the form hears of it then.
    TPoint size{0, 0};
    for (bool configuredOnly : {true, false}) {
        for (auto& s : S().Surfaces) {
            if (s->Black || (configuredOnly && !s->Configured))
                continue;
            const TPoint d = DeviceSize(*s);
            size = TPoint{std::max(size.X, d.X), std::max(size.Y, d.Y)};
        }
        if (size.X > 0 && size.Y > 0)
            break;
    }
    if (size.X > 0 && size.Y > 0)
        return size;
    for (auto& o : WaylandDisplay::Globals().Outputs)
        if (o->Ready && o->Width > 0 && o->Height > 0)
            return S().Role == TRole::Window ? TPoint{std::min(o->Width, 800), std::min(o->Height, 600)}
                                             : TPoint{o->Width, o->Height};
    return TPoint{0, 0};
}

TPoint ToPixels(wl_surface* surface, double x, double y)
{
    for (auto& s : S().Surfaces) {
        if (s->Surface != surface)
            continue;
        const TPoint device = DeviceSize(*s);
        // A surface on one of several outputs shows the part of the screen around its middle.
        TPoint origin{0, 0};
        if (OnEveryOutput()) {
            const TPoint screen = ScreenSize();
            origin = TPoint{(screen.X - device.X) / 2, (screen.Y - device.Y) / 2};
        }
        // Truncated toward zero, as every conversion of the program's.
        if (ShownThroughViewport(*s))
            return TPoint{origin.X + int(x * device.X / s->Width),
                          origin.Y + int(y * device.Y / s->Height)};
        return TPoint{origin.X + int(x * s->Scale), origin.Y + int(y * s->Scale)};
    }
    return TPoint{int(x), int(y)};
}

}  // namespace WaylandSurfaces
