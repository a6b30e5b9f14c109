// Whether the Windows host's window can be seen. See Win32Seen.h.
#include "platform/win32/Win32Seen.h"

#include <wtsapi32.h>

namespace Win32Host {

namespace {

struct TSeenState {
    HPOWERNOTIFY Power;
    bool Sessions;
    bool DisplayOff;
    bool SessionAway;
};

// Trivially destructible, as the host's other state.
TSeenState V{};

}  // namespace

void WatchSeen(HWND window)
{
    V = TSeenState{};
    // A preview's child window hears of neither: they are its top-level owner's business, and the
    // dialog it is part of is on the screen only while the session is.
    if (GetParent(window))
        return;
    V.Power = RegisterPowerSettingNotification(window, &GUID_CONSOLE_DISPLAY_STATE,
                                               DEVICE_NOTIFY_WINDOW_HANDLE);
    V.Sessions = WTSRegisterSessionNotification(window, NOTIFY_FOR_THIS_SESSION) != FALSE;
}

void ForgetSeen(HWND window)
{
    if (V.Power)
        UnregisterPowerSettingNotification(V.Power);
    if (V.Sessions)
        WTSUnRegisterSessionNotification(window);
    V = TSeenState{};
}

bool SeenMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result)
{
    if (message == WM_POWERBROADCAST && w == PBT_POWERSETTINGCHANGE && l) {
        const auto* s = reinterpret_cast<const POWERBROADCAST_SETTING*>(l);
        if (IsEqualGUID(s->PowerSetting, GUID_CONSOLE_DISPLAY_STATE) &&
            s->DataLength >= sizeof(DWORD)) {
            DWORD state = 0;
            memcpy(&state, s->Data, sizeof state);
            // 0 off, 1 on, 2 dimmed.
            V.DisplayOff = state == 0;
        }
        result = TRUE;
        return true;
    }
    if (message == WM_WTSSESSION_CHANGE) {
        switch (w) {
        case WTS_SESSION_LOCK:
        case WTS_CONSOLE_DISCONNECT:
        case WTS_REMOTE_DISCONNECT:
            V.SessionAway = true;
            break;
        case WTS_SESSION_UNLOCK:
        case WTS_CONSOLE_CONNECT:
        case WTS_REMOTE_CONNECT:
            V.SessionAway = false;
            break;
        default:
            break;
        }
        result = 0;
        return true;
    }
    return false;
}

bool Seen()
{
    if (!Win.Window)
        return true;
    const HWND top = GetAncestor(Win.Window, GA_ROOT);
    return IsWindowVisible(Win.Window) && !IsIconic(top ? top : Win.Window) && !V.DisplayOff &&
           !V.SessionAway;
}

}  // namespace Win32Host
