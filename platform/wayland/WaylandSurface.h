#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/wayland/ShmBuffers.h"
#include "platform/wayland/WaylandSurfaces.h"

// One surface of the program's and the state of them all, shared by the files of
// WaylandSurfaces: their roles and life (WaylandSurfaces.cpp) and presenting (WaylandPresent.cpp).
namespace WaylandSurfaces {

struct TSurface {
    wl_surface* Surface = nullptr;
    xdg_surface* Xdg = nullptr;
    xdg_toplevel* Toplevel = nullptr;
    zwlr_layer_surface_v1* Layer = nullptr;
    zwp_idle_inhibitor_v1* Inhibitor = nullptr;
    // A layer surface's output; the output a window was last seen entering.
    WaylandDisplay::TOutput* Output = nullptr;
    // The size in the compositor's units as last configured (0: not said), the one waiting for
    // the configure's end, and the scale.
    int Width = 0;
    int Height = 0;
    int PendingWidth = 0;
    int PendingHeight = 0;
    int Scale = 1;
    int AppliedScale = 1;
    bool Configured = false;
    // The next present sends everything.
    bool Full = true;
    // The frame callback asked with the last picture sent, until the compositor says it is a
    // good time for the next one (null: none is awaited), and when it was asked.
    wl_callback* Frame = nullptr;
    uint64_t FrameAsked = 0;
    TShmBuffers Buffers;
};

struct TState {
    TRole Role = TRole::FullScreen;
    std::string Title;
    TEvents Events;
    bool KeepAwake = false;
    bool Shown = false;
    std::vector<std::unique_ptr<TSurface>> Surfaces;
};

TState& S();
// A surface's size in device pixels.
TPoint DeviceSize(const TSurface& s);

}  // namespace WaylandSurfaces
