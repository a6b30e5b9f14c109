#pragma once

// The signals that ask the program to end (SIGINT, SIGTERM, SIGHUP) can come at any moment,
// the first milliseconds included, when no host has its handling in place yet and the default
// action would kill the process. They are held (blocked) from the first thing the program does
// until the host's own handling is there, and then let through: one that came meanwhile ends
// the program as any later one does. Nothing happens where there are no such signals.
//
// HoldEndSignals runs first thing in main; a host calls ReleaseEndSignals once its handlers
// are installed, and may hold them again for its last steps, when a signal has nothing left to
// end and its default action would only change how the program ends.
void HoldEndSignals();
void ReleaseEndSignals();
