// The native Wayland host, on libwayland-client and libxkbcommon alone. It supports:
// - a full-screen xdg-shell window on the output the compositor chooses, keeping the outputs
//   from going idle while it is shown (zwp_idle_inhibit_manager_v1, where offered); an ordinary
//   window of its own; the desktop's background on every output (wlr-layer-shell), which takes
//   no input and never keeps an output awake; a compositor without layer shell refuses the
//   background as a mistake in the arguments;
// - no foreign windows (a screen-saver daemon's window is an X11 thing);
// - the screen: the window's size in device pixels (the output's scale honoured), or the
//   background's extent over the outputs; a configure, an output's new mode or scale, an output
//   added or gone all reach the form through its DispatchResize;
// - the window's pixels in shared-memory buffers (platform/wayland/ShmBuffers): drawing writes
//   the buffer the next frame is sent in, and presenting sends the changed rectangles as buffer
//   damage;
// - the millisecond clock the portable scheduling runs on; waiting with one poll on the
//   connection and on the signal pipe;
// - keys and the pointer through platform/wayland/WaylandInput;
// - the compositor's close request, SIGINT and SIGTERM as a close of the form;
// - a connection that is lost: the run fails with the reason;
// - messages on standard error (there is no toolkit to show a box with).
#include "platform/wayland/WaylandBackend.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Backend.h"
#include "platform/Forms.h"
#include "platform/Input.h"
#include "platform/wayland/WaylandDisplay.h"
#include "platform/wayland/WaylandInput.h"
#include "platform/wayland/WaylandSurfaces.h"

namespace {

struct THostState {
    bool Connected = false;
    TForm* Form = nullptr;
    WaylandSurfaces::TRole Role = WaylandSurfaces::TRole::FullScreen;
    THostBehaviour Behaviour;
};

THostState& H()
{
    static THostState* state = new THostState();
    return *state;
}

WaylandSurfaces::TRole RoleOf(const THostBehaviour& host)
{
    if (host.Placement == THostPlacement::OwnWindow)
        return WaylandSurfaces::TRole::Window;
    if (host.Background)
        return WaylandSurfaces::TRole::Background;
    return WaylandSurfaces::TRole::FullScreen;
}

void ScreenChanged()
{
    if (!H().Form)
        return;
    H().Form->DispatchResize();
    WaylandInput::Rescaled();
}

void CloseRequested()
{
    if (H().Form)
        H().Form->Dispatch(CloseEvent());
}

}  // namespace

bool WaylandAvailable()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name;
}

namespace WaylandHost {

void Shutdown();

void Initialize(const THostBehaviour& host)
{
    if (H().Connected)
        return;
    H().Behaviour = host;
    if (!WaylandDisplay::Connect())
        throw EOutOfResources("Tessarine needs a graphical display, and the Wayland compositor "
                              "WAYLAND_DISPLAY names could not be reached. Set DISPLAY or run it "
                              "on a desktop.");
    H().Connected = true;
    H().Role = RoleOf(host);
    if (H().Role == WaylandSurfaces::TRole::Background && !WaylandDisplay::Globals().LayerShell) {
        Shutdown();
        throw MissingCapability(THostCapability::Background);
    }
    WaylandDisplay::TakeSignals();
}

void Shutdown()
{
    if (!H().Connected)
        return;
    WaylandInput::Stop();
    WaylandSurfaces::Destroy();
    WaylandDisplay::Disconnect();
    H().Connected = false;
}

TPoint ScreenSize()
{
    if (!H().Connected)
        throw EOutOfResources("cannot read the screen size: no Wayland display");
    const TPoint size = WaylandSurfaces::ScreenSize();
    if (size.X <= 0 || size.Y <= 0)
        throw EOutOfResources("cannot read the screen size: the compositor reports no output");
    return size;
}

void CreateWindow(TForm& form)
{
    H().Form = &form;
    WaylandSurfaces::Create(H().Role, form.Caption(), H().Behaviour.KeepDisplayAwake,
                            {ScreenChanged, CloseRequested});
    // The background takes no input at all.
    if (H().Role != WaylandSurfaces::TRole::Background)
        WaylandInput::Start({
            [](uint16_t key, TShiftState shift) {
                if (H().Form)
                    H().Form->Dispatch(KeyDownEvent(key, shift));
            },
            [](TMouseButton button, TShiftState shift, int x, int y) {
                if (H().Form)
                    H().Form->Dispatch(MouseDownEvent(button, shift, x, y));
            },
            [](TShiftState shift, int x, int y) {
                if (H().Form)
                    H().Form->Dispatch(MouseMoveEvent(shift, x, y));
            },
            [] {
                if (H().Form)
                    H().Form->Dispatch(OtherInputEvent());
            },
        });
}

void Present(TForm& form);

void ShowWindow(TForm& form)
{
    if (H().Form != &form)
        return;
    WaylandSurfaces::Show();
    // The compositor's size may differ from the output's mode the form started with.
    form.DispatchResize();
    Present(form);
    WaylandDisplay::DispatchPending();
}

void DestroyWindow(TForm& form)
{
    if (H().Form != &form)
        return;
    H().Form = nullptr;
    WaylandInput::Stop();
    WaylandSurfaces::Destroy();
}

uint64_t Milliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

void DispatchEvents(TApplication& app)
{
    if (!H().Connected)
        return;
    if (WaylandDisplay::TakeSignal() && H().Form) {
        H().Form->Dispatch(CloseEvent());
        if (app.Terminated())
            return;
    }
    WaylandDisplay::DispatchPending();
}

void Present(TForm& form)
{
    // Not gated on the form's changes: a surface the compositor just configured needs its
    // first picture whether or not the form drew since.
    if (H().Form != &form || !form.Visible())
        return;
    TPixelBuffer& pixels = form.WindowPixels();
    WaylandSurfaces::Present(pixels, form.TakePresentPlan(TPoint{pixels.Width(), pixels.Height()}));
}

void WaitForEvents(int ms)
{
    if (H().Connected)
        WaylandDisplay::Wait(ms);
}

void ShowMessage(const std::string& text)
{
    ReportError(text);
}

}  // namespace WaylandHost

// No root window and no windows of other programs to draw in; errors go to standard error only.
const TBackend WaylandBackend = TESSARINE_HOST_TABLE(
    "wayland", (THostFeatures{.OwnWindow = true, .Background = true}), true, WaylandHost);
