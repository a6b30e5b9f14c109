#pragma once
#include <vector>

#include "platform/Host.h"
#include "platform/Monitors.h"

// The monitors of the X server DISPLAY names, as the SDL host reads them (RandR's monitors, else
// Xinerama's heads), on a connection opened and closed for the question: the screen saver's
// entry point asks before the host starts, to start a process for each monitor. Empty when
// there is no X server or it tells of no monitors.
std::vector<TMonitor> X11DisplayMonitors();

namespace SdlX11 {

// Takes the keyboard (with the focus) and the pointer for SDL's window, so that every key and
// every move reaches it, over whichever window or monitor. False while another client's grab
// refuses it; then it is to be tried again.
bool GrabInput();
// Gives SDL's window the focus again: SDL itself gives the focus to every window it shows where
// there is no window manager, the windows of the screen saver's other processes too, and hears
// of keys only in a window with the focus.
void TakeFocus();
// Covers the areas (root-window coordinates) with black windows above the others, showing no
// pointer, on the host's own connection.
void CoverBlack(const TRect* areas, int count);
// Takes the black windows away.
void ReleaseSaver();

}  // namespace SdlX11
