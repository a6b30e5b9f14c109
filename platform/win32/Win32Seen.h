#pragma once
#include "platform/win32/Win32Host.h"

// Whether anything of the Windows host's window can be seen: what the host reports as Seen.
// Unseen is the window (or the top-level window it is part of) minimised or hidden, the display
// turned off (GUID_CONSOLE_DISPLAY_STATE power notifications: a dimmed display still shows),
// or the session locked or disconnected from its console (WTS session notifications). Each
// change comes as a message, which also wakes the host's wait.
namespace Win32Host {

// Asks for the notifications for the window; a system without them leaves the window's own
// state to go by.
void WatchSeen(HWND window);
void ForgetSeen(HWND window);
// Takes the message when it is one of those notifications (the answer in result).
bool SeenMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result);
bool Seen();

}  // namespace Win32Host
