/*
 * Gathers the monitor list, and covers given desktop rectangles with black windows that act as
 * extra input surfaces for one form. ShowBlackAreas stores that form and its window in file-wide
 * state, which BlackProc reads for each message, so a later call redirects the existing black
 * windows too. Both must outlive the black windows, since nothing here clears the state.
 */
#include "platform/win32/Win32Monitors.h"

#include "platform/Forms.h"

#include <windowsx.h>

namespace {

constexpr wchar_t BlackClassName[] = L"TessarineBlack";

// The form the black windows' input goes to, and its window.
TForm* BlackForm = nullptr;
HWND BlackFormWindow = nullptr;

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list)
{
    // A monitor whose details cannot be read is left out; returning TRUE regardless keeps the
    // enumeration going.
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        const RECT& r = info.rcMonitor;
        reinterpret_cast<std::vector<TMonitor>*>(list)->push_back(
            TMonitor{TRect{int(r.left), int(r.top), int(r.right), int(r.bottom)},
                     (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}

LRESULT CALLBACK BlackProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    TForm* form = BlackForm;
    switch (message) {
    case WM_MOUSEMOVE:
        if (form) {
            // With the form's window at the screen's origin and this one at x 1920, a move at (10,
            // 5) here reaches the form as (1930, 5). Left of the form's window, x is negative.
            POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            MapWindowPoints(window, BlackFormWindow, &p, 1);
            form->Dispatch(PointerSeenEvent(int(p.x), int(p.y)));
        }
        return 0;
    // Alt+F4 ends here as other input: without DefWindowProcW no WM_CLOSE follows from it.
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (form)
            form->Dispatch(OtherInputEvent());
        return message == WM_XBUTTONDOWN ? TRUE : 0;
    case WM_MOUSEACTIVATE:
        // The keyboard stays with the form's window.
        return MA_NOACTIVATE;
    case WM_SETCURSOR:
        if (LOWORD(l) == HTCLIENT) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_CLOSE:
        if (form)
            form->Dispatch(CloseEvent());
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, w, l);
}

}  // namespace

std::vector<TMonitor> SystemMonitors()
{
    std::vector<TMonitor> monitors;
    // The callback runs before this call returns, so it can fill the local vector through the
    // pointer.
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

void ShowBlackAreas(TForm& form, HWND window, const THostBehaviour& behaviour)
{
    if (behaviour.BlackAreaCount == 0)
        return;
    BlackForm = &form;
    BlackFormWindow = window;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BlackProc;
    wc.hInstance = instance;
    // The class brush paints them: nothing else is ever drawn there.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = BlackClassName;
    // On a repeated call this fails because the class exists, and the windows are still created
    // from it by name.
    RegisterClassExW(&wc);
    for (int i = 0; i < behaviour.BlackAreaCount; ++i) {
        const TRect& a = behaviour.BlackAreas[i];
        // Never activated and not on the taskbar; they go with the process.
        HWND black = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
                                     BlackClassName, L"", WS_POPUP, a.Left, a.Top,
                                     a.Right - a.Left, a.Bottom - a.Top, nullptr, nullptr,
                                     instance, nullptr);
        if (black) {
            ShowWindow(black, SW_SHOWNOACTIVATE);
            // Paints at once, without waiting for the message loop to run.
            UpdateWindow(black);
        }
    }
}

void ReportPointerAtStart(TForm& form, HWND window)
{
    POINT p;
    if (GetCursorPos(&p) && ScreenToClient(window, &p))
        form.Dispatch(PointerSeenEvent(int(p.x), int(p.y)));
}
