#pragma once

// The native Wayland host's table is WaylandBackend (platform/Backend.h).
// True when a Wayland compositor is named in the environment (WAYLAND_DISPLAY).
bool WaylandAvailable();
