// Where the Windows host's window lives, from the host's behaviour: full screen (and a screen
// saver's "root window") as a borderless WS_POPUP covering the primary monitor; a window of its
// own, WS_OVERLAPPEDWINDOW, centred on the primary monitor's work area; a foreign window's
// WS_CHILD covering its client area, or FittedScreenSize of it for a preview (the desktop itself
// is no window to draw in). A display change (resolution, monitor or DPI) makes a window covering
// the monitor cover it again.
#include <algorithm>
#include <cstdio>

#include "platform/win32/Win32Host.h"

namespace Win32Host {

namespace {

RECT PrimaryMonitor(bool workArea)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // The primary monitor is the one holding the virtual screen's origin.
    if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info))
        Fail("cannot read the screen size");
    return workArea ? info.rcWork : info.rcMonitor;
}

// Whether the program runs on the desktop the session shows, "Default". Another desktop (wine
// shows one as a window of its own, with a frame to close it by) is no screen to be kept off.
bool OnTheSessionsDesktop()
{
    wchar_t name[64] = L"";
    DWORD needed = 0;
    const HDESK desktop = GetThreadDesktop(GetCurrentThreadId());
    if (!desktop || !GetUserObjectInformationW(desktop, UOI_NAME, name, sizeof name, &needed))
        return true;
    return lstrcmpiW(name, L"Default") == 0;
}

HWND ForeignWindow(uint64_t id)
{
    HWND window = reinterpret_cast<HWND>(uintptr_t(id));
    if (!IsWindow(window)) {
        char text[80];
        std::snprintf(text, sizeof text, "%llu (0x%llx) is not a window", (unsigned long long)id,
                      (unsigned long long)id);
        throw EArgumentException(text);
    }
    // The desktop itself is no window to draw inside: the picture would cover the screen, and
    // nothing could end it but a kill. A preview's window is a control of the settings dialog.
    if (window == GetShellWindow() || (window == GetDesktopWindow() && OnTheSessionsDesktop())) {
        char text[120];
        std::snprintf(text, sizeof text,
                      "%llu (0x%llx) is the desktop window, not a window to draw in",
                      (unsigned long long)id, (unsigned long long)id);
        throw EArgumentException(text);
    }
    return window;
}

}  // namespace

TPlacement Placement(TBorderStyle border)
{
    const THostBehaviour& host = Win.Behaviour;
    TPlacement p{};
    if (host.Placement == THostPlacement::ForeignWindow) {
        p.Parent = ForeignWindow(host.ForeignWindow);
        // Clipped to its own area, so it does not draw over the parent's other children.
        p.Style = WS_CHILD | WS_CLIPSIBLINGS;
        if (!GetClientRect(p.Parent, &p.Area))
            Fail("cannot read the size of the given window");
        const TPoint client{int(p.Area.right), int(p.Area.bottom)};
        p.Screen = host.ScreenFor(client);
        p.Scaled = host.Scaled(client);
        return p;
    }
    if (host.Placement == THostPlacement::OwnWindow) {
        // Tried out on a desktop: an ordinary window, centred.
        const RECT work = PrimaryMonitor(true);
        const TPoint size =
            host.OwnWindowSize(TPoint{int(work.right - work.left), int(work.bottom - work.top)});
        const LONG w = size.X, h = size.Y;
        p.Style = WS_OVERLAPPEDWINDOW;
        p.Area = RECT{0, 0, w, h};
        // The frame around a client area at the origin, then moved to centre the client area.
        AdjustWindowRectEx(&p.Area, p.Style, FALSE, 0);
        OffsetRect(&p.Area, work.left + (work.right - work.left - w) / 2,
                   work.top + (work.bottom - work.top - h) / 2);
        p.Screen = TPoint{int(w), int(h)};
        return p;
    }
    // The desktop animation, and a screen saver's root window: the whole primary monitor, or
    // the monitor the behaviour names.
    const TRect& m = host.MonitorArea;
    p.Area = IsEmpty(m) ? PrimaryMonitor(false) : RECT{m.Left, m.Top, m.Right, m.Bottom};
    p.Style = border == bsNone ? DWORD(WS_POPUP) : DWORD(WS_OVERLAPPEDWINDOW);
    p.ExStyle = host.Topmost ? DWORD(WS_EX_TOPMOST) : 0;
    p.CoversMonitor = true;
    p.Screen = TPoint{int(p.Area.right - p.Area.left), int(p.Area.bottom - p.Area.top)};
    return p;
}

void DeclareDpiAware()
{
    // Resolved at run time, so the program still starts on systems older than the call.
    using TSetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    FARPROC proc = user32 ? GetProcAddress(user32, "SetProcessDpiAwarenessContext") : nullptr;
    if (proc) {
        // Fails with ERROR_ACCESS_DENIED when the manifest has already set it, which is fine.
        reinterpret_cast<TSetContext>(reinterpret_cast<void (*)()>(proc))(
            DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        return;
    }
    SetProcessDPIAware();
}

void CoverScreenAgain()
{
    if (!Win.Window || !Win.Form)
        return;
    try {
        const TPlacement p = Placement(Win.Form->BorderStyle());
        if (!p.CoversMonitor)
            return;
        SetWindowPos(Win.Window, nullptr, p.Area.left, p.Area.top, p.Area.right - p.Area.left,
                     p.Area.bottom - p.Area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    } catch (const std::exception&) {
        // The monitor cannot be read at this moment: the window stays where it is.
    }
    InvalidateRect(Win.Window, nullptr, FALSE);
}

}  // namespace Win32Host
