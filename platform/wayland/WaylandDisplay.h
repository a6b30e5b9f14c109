#pragma once
#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fractional-scale-v1-client-protocol.h"
#include "idle-inhibit-unstable-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"
// The layer shell's C glue names a parameter `namespace`, a keyword here.
#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

// The connection to a Wayland compositor and the globals the host uses: the compositor, shared
// memory, the shells (xdg-shell for a window, wlr-layer-shell for the desktop's background and
// the screen saver), the seat, the idle inhibitor, the viewporter and fractional scales, and
// every output with its mode, scale and place in the layout. Outputs come and go
// while the program runs; the host hears of it through the callbacks.
namespace WaylandDisplay {

struct TOutput {
    wl_output* Output = nullptr;
    uint32_t GlobalName = 0;
    // The current mode, in device pixels, and the scale the compositor draws clients at.
    int Width = 0;
    int Height = 0;
    int Scale = 1;
    // Where the output lies in the compositor's layout and its size there, in the compositor's
    // units (xdg-output; 0 when not said): on a fractional scale the mode is not the logical
    // size times the whole scale the output reports.
    zxdg_output_v1* XdgOutput = nullptr;
    int LogicalX = 0;
    int LogicalY = 0;
    int LogicalWidth = 0;
    int LogicalHeight = 0;
    std::string Name;
    // The compositor has sent the output's description at least once.
    bool Ready = false;
};

struct TGlobals {
    wl_display* Display = nullptr;
    wl_registry* Registry = nullptr;
    wl_compositor* Compositor = nullptr;
    wl_shm* Shm = nullptr;
    xdg_wm_base* WmBase = nullptr;
    // The seat is bound by whoever listens to it (its first event comes right away).
    uint32_t SeatName = 0;
    uint32_t SeatVersion = 0;
    zwlr_layer_shell_v1* LayerShell = nullptr;
    zwp_idle_inhibit_manager_v1* IdleInhibit = nullptr;
    wp_viewporter* Viewporter = nullptr;
    wp_fractional_scale_manager_v1* FractionalScale = nullptr;
    zxdg_output_manager_v1* XdgOutputs = nullptr;
    std::vector<std::unique_ptr<TOutput>> Outputs;
    // The queue of buffer releases, kept apart so that waiting for a buffer runs no other event.
    wl_event_queue* BufferQueue = nullptr;
};

// The one connection; its members are null while there is none.
TGlobals& Globals();

// What the host hears about outputs after the start: one became ready or changed its mode or
// scale, or one is about to go (its record is still valid during the call).
struct TOutputEvents {
    std::function<void(TOutput&)> Changed;
    std::function<void(TOutput&)> Removed;
};
void SetOutputEvents(TOutputEvents events);

// Connects to the compositor WAYLAND_DISPLAY names (or the one whose connection WAYLAND_SOCKET
// hands over) and waits until every global and every output's description has arrived (a signal
// meanwhile ends the program with 0). False when there is no compositor to connect to; throws
// EOutOfResources when it lacks what every surface needs (compositor, shared memory) or, with
// needsWindows, xdg-shell.
bool Connect(bool needsWindows);
// Why the last Connect found no compositor, as a short phrase (libwayland's reason, else the
// system's).
const std::string& ConnectFailure();
void Disconnect();

// Sends what is queued and runs every event that has arrived, without blocking. Throws
// EOutOfResources when the connection is lost.
void DispatchPending();
// Waits up to ms milliseconds (ms < 0: without limit) for events from the compositor or a
// signal; what arrived is run by the next DispatchPending.
void Wait(int ms);
// Blocks until the compositor has answered everything sent so far, running the events.
// A signal meanwhile ends the program with 0 (as in every wait below but Wait's).
void Roundtrip();
// Blocks until an event for the buffer queue arrives, and runs the buffer queue.
void WaitForBufferEvents();

// SIGINT, SIGTERM and SIGHUP (when the program was not started with them ignored) are taken
// over and reported by TakeSignal, so that they end the program through its own close.
void TakeSignals();
bool TakeSignal();

}  // namespace WaylandDisplay
