#pragma once

// The native Wayland host's table is WaylandBackend (platform/Backend.h).
// True when a Wayland compositor is named in the environment (WAYLAND_DISPLAY), or a connection
// to one is handed over (WAYLAND_SOCKET).
bool WaylandAvailable();
