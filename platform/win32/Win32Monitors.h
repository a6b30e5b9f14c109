#pragma once
// The Windows host's side of a screen saver over several monitors: the monitors as the system
// lists them, black windows over the parts of the desktop the host settings cover beside the
// program's window, and the pointer's position when the window appears. Which monitor shows
// what is decided by the portable code (platform/Monitors.h) from SystemMonitors.
#include <vector>

#include "platform/Host.h"
#include "platform/Monitors.h"

#include <windows.h>

class TForm;

// Every monitor of the desktop, in physical pixels of the virtual screen (the process is aware of
// per-monitor DPI), the primary one marked.
std::vector<TMonitor> SystemMonitors();

// Shows a black, topmost window without a pointer over each of the behaviour's BlackAreas,
// beneath nothing of the program's. Input on them reaches `form` as input on `window`, the form's
// window: pointer moves as the position seen in its client coordinates, anything else as input
// the program has no use for (which ends a screen saver).
void ShowBlackAreas(TForm& form, HWND window, const THostBehaviour& behaviour);

// Tells the form where the pointer stands as its window appears, inside the window or not: a
// screen saver measures its moves from there, even a move that first shows on another monitor.
void ReportPointerAtStart(TForm& form, HWND window);
