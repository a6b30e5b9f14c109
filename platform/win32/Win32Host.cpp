// The native Windows backend, over the Windows API alone (user32, gdi32, winmm). It supports:
// - a process aware of per-monitor DPI (v2 where the system has it; the manifest says so too),
//   so every size below is in physical pixels and a scaled desktop does not stretch the picture;
// - one window for the main form, with a black class brush and the form's caption, placed as
//   the host settings say (all in Placement):
//   - full screen (and a screen saver's "root window"): a borderless form is a WS_POPUP
//     covering the primary monitor (or the behaviour's MonitorArea), shown and brought to the
//     front; the monitor's size is the screen size; black windows cover the behaviour's
//     BlackAreas (Win32Monitors);
//   - a window of its own: WS_OVERLAPPEDWINDOW with an 800 x 600 client area (less on a smaller
//     monitor), centred on the primary monitor's work area and resizable; its client area is
//     the screen and the form follows its size;
//   - a foreign window (a screen saver's preview): a WS_CHILD of that window covering its
//     client area, which is the screen; a handle that is no window is an EArgumentException.
//     With a fit extent the screen is instead FittedScreenSize of the client area, and the
//     picture is shown scaled down into the child (StretchDIBits, HALFTONE). The child keeps
//     the size the parent had at start. The program ends, without a message, when the parent
//     goes: the child's WM_DESTROY, or the parent found gone at a turn of the loop;
// - a millisecond clock from the performance counter; between turns the loop waits in
//   MsgWaitForMultipleObjectsEx until the next timer is due, counted from the scheduler's clock
//   reading, with the system timer at its finest period (timeBeginPeriod, 1 ms), so a 10 ms
//   timer ticks 100 times a second instead of every 15.6 ms;
// - key presses (WM_KEYDOWN, WM_SYSKEYDOWN) with their virtual-key codes as they are, and
//   Shift/Ctrl/Alt from GetKeyState;
// - mouse moves and left, right and middle presses, with the MK_* flags (and Alt) as the shift
//   state; the window keeps the pointer while a button is held; side buttons and the wheel as
//   other input (they only end a screen saver);
// - for a screen saver that ends on input: a topmost window with no pointer shown over it;
// - close requests: WM_CLOSE (so Alt+F4), the end of the Windows session, a WM_QUIT posted to
//   the thread, and the window being destroyed from outside;
// - presenting only what changed with SetDIBitsToDevice, the whole window on WM_PAINT; a
//   scaled picture is stretched whole whenever something changed;
// - a display change (resolution, monitor or DPI): a window covering the primary monitor covers
//   it again; the picture keeps the size it was made with, at the top-left corner, and the rest
//   is black;
// - exception messages on standard error (when there is one) and in a message box;
// - at the end of the program the window goes with the process, not destroyed first;
// - a screen saver's processes on the other monitors (Win32Companions): one ending closes the
//   form, and they end with the program;
// - whether the window can be seen (Win32Seen): minimised or hidden, the display off, the
//   session locked or disconnected; while it cannot, the wait has no timeout.
#include "platform/win32/Win32Host.h"

#include "platform/win32/Win32Companions.h"
#include "platform/win32/Win32Monitors.h"
#include "platform/win32/Win32Seen.h"

namespace Win32Host {

// Trivially destructible, so it outlives every static destructor that may still call in.
TWin32State Win{};

void DestroyOwnWindow()
{
    ForgetSeen(Win.Window);
    Win.Destroying = true;
    ::DestroyWindow(Win.Window);
    Win.Window = nullptr;
    Win.Destroying = false;
}

namespace {

void Initialize(const THostBehaviour& behaviour)
{
    if (Win.ClassRegistered)
        return;
    Win.Behaviour = behaviour;
    DeclareDpiAware();
    // A window the settings name must exist before anything is made for it.
    if (behaviour.Placement == THostPlacement::ForeignWindow)
        Placement(bsNone);
    StartClock();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // An own device context: presenting a frame needs no new one each time.
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    // The program's icon is resource 1 when the executable carries one.
    wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0,
                                             LR_DEFAULTSIZE | LR_SHARED));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = ClassName;
    if (!RegisterClassExW(&wc))
        Fail("Tessarine cannot register its window class");
    Win.ClassRegistered = true;
}

void Shutdown()
{
    // The class stays registered while the window lives on to the process's end.
    if (Win.ClassRegistered && !Win.Window)
        UnregisterClassW(ClassName, GetModuleHandleW(nullptr));
    Win.ClassRegistered = Win.Window != nullptr;
    StopClock();
    EndCompanions();
}

TPoint ScreenSize()
{
    // A window of its own: the client area as it is now, once there is one.
    RECT client;
    if (Win.Window && Win.Behaviour.Placement == THostPlacement::OwnWindow &&
        GetClientRect(Win.Window, &client) && client.right > 0 && client.bottom > 0)
        return TPoint{int(client.right), int(client.bottom)};
    return Placement(bsNone).Screen;
}

void CreateWindow(TForm& form)
{
    const TPlacement p = Placement(form.BorderStyle());
    const std::wstring caption = Wide(form.Caption());
    HWND window = CreateWindowExW(p.ExStyle, ClassName, caption.c_str(), p.Style, p.Area.left, p.Area.top,
                                  p.Area.right - p.Area.left, p.Area.bottom - p.Area.top, p.Parent,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window)
        Fail("Tessarine cannot create its window");
    Win.Window = window;
    Win.Form = &form;
    Win.Parent = p.Parent;
    if (p.Parent) {
        DWORD owner = 0;
        GetWindowThreadProcessId(p.Parent, &owner);
        if (owner && owner != GetCurrentProcessId())
            Win.ParentProcess = OpenProcess(SYNCHRONIZE, FALSE, owner);
    }
    Win.Scaled = p.Scaled;
    WatchSeen(window);
}

void ShowWindow(TForm& form)
{
    if (Win.Form != &form || !Win.Window)
        return;
    if (Win.Parent) {
        // Part of another program's window: shown in it, without taking anything from it.
        ::ShowWindow(Win.Window, SW_SHOWNA);
        UpdateWindow(Win.Window);
        return;
    }
    const bool maximize = form.BorderStyle() != bsNone && form.WindowState() == wsMaximized &&
                          Win.Behaviour.Placement == THostPlacement::CoverMonitor;
    // A screen saver's process for one more monitor leaves the keyboard to the first one's.
    const bool companion = StartedAsCompanion();
    ::ShowWindow(Win.Window, companion ? SW_SHOWNA : maximize ? SW_SHOWMAXIMIZED : SW_SHOW);
    ShowBlackAreas(form, Win.Window, Win.Behaviour);
    ReportPointerAtStart(form, Win.Window);
    if (!companion)
        SetForegroundWindow(Win.Window);
    UpdateWindow(Win.Window);
}

void DestroyWindow(TForm& form)
{
    if (Win.Form != &form)
        return;
    Win.Form = nullptr;
    // At the end of the program the window goes with the process, at once. Destroyed here, it
    // would first be unmapped, and wine without a window manager waits 2 s for the manager's
    // answer to that.
    if (Win.Window && !Application->Terminated())
        DestroyOwnWindow();
}

}  // namespace

}  // namespace Win32Host

const TBackend Win32Backend = TESSARINE_HOST_TABLE(
    "win32", (THostFeatures{.OwnWindow = true, .ForeignWindow = true, .MessageBoxes = true}), true,
    Win32Host);
