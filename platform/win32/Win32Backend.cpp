// The native Windows backend, over the Windows API alone (user32, gdi32, winmm). It supports:
// - a process aware of per-monitor DPI (v2 where the system has it; the manifest says so too),
//   so every size below is in physical pixels and a scaled desktop does not stretch the picture;
// - one window for the main form, with a black class brush and the form's caption, placed as
//   the host settings say (all in Placement):
//   - full screen (and a screen saver's "root window"): a borderless form is a WS_POPUP
//     covering the primary monitor, shown and brought to the front; the monitor's size is the
//     screen size;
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
// - at the end of the program the window goes with the process, not destroyed first.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Backend.h"
#include "platform/Forms.h"
#include "platform/Input.h"

#include <windows.h>
#include <windowsx.h>
#include <mmsystem.h>

// <windows.h> maps this name to CreateWindowW; the backend's own function has it.
#undef CreateWindow

namespace {

constexpr wchar_t ClassName[] = L"TessarineWindow";

struct TWin32State {
    bool ClassRegistered;
    UINT TimerPeriod;  // 0 when the system timer was left as it was
    HWND Window;
    // Set while the backend destroys its own window, so WM_DESTROY is not taken for a close.
    bool Destroying;
    TForm* Form;
    // The foreign window the program's window is a child of, or null.
    HWND Parent;
    // The picture is shown scaled into the client area, not pixel for pixel.
    bool Scaled;
    // The clock as the scheduler last read it: the wait it asks for counts from there.
    uint64_t LastReading;
    THostBehaviour Behaviour;
};

// Trivially destructible, so it outlives every static destructor that may still call in.
TWin32State Win{};

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

std::string Narrow(const wchar_t* text, int length)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text, length, narrow.data(), n, nullptr, nullptr);
    return narrow;
}

// The system's text for an error code, without the trailing line break.
std::string SystemMessage(DWORD code)
{
    wchar_t* buffer = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = n ? Narrow(buffer, int(n)) : "error " + std::to_string(code);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.'))
        text.pop_back();
    return text;
}

[[noreturn]] void Fail(const std::string& what)
{
    // Some failures (no display under wine) set no error code; the system's text would be
    // "success".
    const DWORD code = GetLastError();
    throw EOutOfResources(code ? what + ": " + SystemMessage(code) : what);
}

// Where the window lives, from the host's behaviour.
struct TPlacement {
    HWND Parent;  // null for a top-level window
    DWORD Style, ExStyle;
    RECT Area;    // the window's rectangle: in the parent's client area, or on the virtual screen
    bool CoversMonitor;
    TPoint Screen;  // what the program is told the screen is
    bool Scaled;    // Screen is not the client area's size: the picture is shown scaled
};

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
    // The desktop animation, and a screen saver's root window: the whole primary monitor.
    p.Area = PrimaryMonitor(false);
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

// The 0x00RRGGBB pixels are a 32-bit BI_RGB DIB as they stand; the rows from top to bottom.
void Blit(HDC dc, const TPixelBuffer& pixels, const TRect& r)
{
    const int w = r.Right - r.Left;
    const int h = r.Bottom - r.Top;
    if (w <= 0 || h <= 0)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.Width();
    // A top-down DIB of exactly the rows shown, so the source row offset is 0 either way up.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, r.Left, r.Top, DWORD(w), DWORD(h), r.Left, 0, 0, UINT(h),
                      pixels.Row(r.Top), &info, DIB_RGB_COLORS);
}

// The whole picture scaled into the client area. HALFTONE averages the pixels each one of the
// window stands for, so the one-pixel outlines stay visible as lighter lines instead of being
// skipped; it needs the brush origin set after the mode.
void StretchAll(HDC dc, const TPixelBuffer& pixels)
{
    RECT client;
    if (!GetClientRect(Win.Window, &client) || pixels.Width() <= 0 || pixels.Height() <= 0)
        return;
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.Width();
    info.bmiHeader.biHeight = -pixels.Height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, pixels.Width(), pixels.Height(),
                  pixels.Row(0), &info, DIB_RGB_COLORS, SRCCOPY);
}

// With TESSARINE_PRESENT_LOG set, each present says on standard error how many rectangles it
// sent: what the tests check presenting by, as the screen looks the same either way.
void CountSent(int count)
{
    static const bool log = std::getenv("TESSARINE_PRESENT_LOG") != nullptr;
    if (log)
        std::fprintf(stderr, "present: %d rectangles\n", count);
}

void PresentChanges()
{
    if (!Win.Window || !Win.Form || !Win.Form->PresentPending())
        return;
    TPixelBuffer& pixels = Win.Form->WindowPixels();
    const TPresentPlan plan = Win.Form->TakePresentPlan(TPoint{pixels.Width(), pixels.Height()});
    if (!plan.Count)
        return;
    HDC dc = GetDC(Win.Window);
    if (!dc)
        return;
    // A scaled picture is small: stretching a part would need its edges matched to the pixels
    // around it, stretching it all does not.
    if (Win.Scaled) {
        StretchAll(dc, pixels);
    } else {
        for (int i = 0; i < plan.Count; ++i)
            Blit(dc, pixels, plan.Rects[i]);
        CountSent(plan.Count);
    }
    ReleaseDC(Win.Window, dc);
}

// Everything: the picture at the top-left corner, black wherever the window reaches beyond it.
void Paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(Win.Window, &ps);
    if (!dc)
        return;
    RECT client;
    GetClientRect(Win.Window, &client);
    int w = 0, h = 0;
    if (Win.Form && Win.Scaled) {
        StretchAll(dc, Win.Form->WindowPixels());
        w = client.right;
        h = client.bottom;
    } else if (Win.Form) {
        const TPixelBuffer& pixels = Win.Form->WindowPixels();
        w = pixels.Width();
        h = pixels.Height();
        Blit(dc, pixels, Intersect(pixels.Bounds(), TRect{0, 0, int(client.right), int(client.bottom)}));
    }
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT right{w, 0, client.right, client.bottom};
    const RECT below{0, h, w, client.bottom};
    if (right.left < right.right && right.top < right.bottom)
        FillRect(dc, &right, black);
    if (below.left < below.right && below.top < below.bottom)
        FillRect(dc, &below, black);
    EndPaint(Win.Window, &ps);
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

bool KeyDown(int key) { return GetKeyState(key) < 0; }

unsigned Modifiers(bool shift, bool ctrl)
{
    return (shift ? modShift : 0) | (ctrl ? modCtrl : 0) | (KeyDown(VK_MENU) ? modAlt : 0);
}

TShiftState KeyShift() { return ShiftState(Modifiers(KeyDown(VK_SHIFT), KeyDown(VK_CONTROL)), 0); }

TShiftState MouseShift(WPARAM flags)
{
    return ShiftState(Modifiers(flags & MK_SHIFT, flags & MK_CONTROL),
                      (flags & MK_LBUTTON ? btnLeft : 0) | (flags & MK_RBUTTON ? btnRight : 0) |
                          (flags & MK_MBUTTON ? btnMiddle : 0));
}

void MouseDown(TForm& form, TMouseButton button, WPARAM w, LPARAM l)
{
    // Drags that leave the window (onto another monitor) still reach the form.
    if (Win.Behaviour.PointerCaptured)
        SetCapture(Win.Window);
    form.Dispatch(MouseDownEvent(button, MouseShift(w), GET_X_LPARAM(l), GET_Y_LPARAM(l)));
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    TForm* form = window == Win.Window ? Win.Form : nullptr;
    switch (message) {
    case WM_PAINT:
        if (window == Win.Window) {
            Paint();
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        // WM_PAINT covers every pixel; erasing first would only flash black.
        return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (form)
            form->Dispatch(KeyDownEvent(uint16_t(w), KeyShift()));
        // The system keys keep their meaning (Alt+F4 closes).
        if (message == WM_KEYDOWN)
            return 0;
        break;
    case WM_MOUSEMOVE:
        if (form)
            form->Dispatch(MouseMoveEvent(MouseShift(w), GET_X_LPARAM(l), GET_Y_LPARAM(l)));
        return 0;
    case WM_LBUTTONDOWN:
        if (form)
            MouseDown(*form, mbLeft, w, l);
        return 0;
    case WM_RBUTTONDOWN:
        if (form)
            MouseDown(*form, mbRight, w, l);
        return 0;
    case WM_MBUTTONDOWN:
        if (form)
            MouseDown(*form, mbMiddle, w, l);
        return 0;
    case WM_XBUTTONDOWN:
        if (form)
            form->Dispatch(OtherInputEvent());
        return TRUE;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (form)
            form->Dispatch(OtherInputEvent());
        return 0;
    case WM_SETCURSOR:
        if (form && LOWORD(l) == HTCLIENT && Win.Behaviour.PointerHidden) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (!(w & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) && GetCapture() == window)
            ReleaseCapture();
        return 0;
    case WM_CLOSE:
        // The form decides; the window goes when the application has ended.
        if (form)
            form->Dispatch(CloseEvent());
        return 0;
    case WM_QUERYENDSESSION:
        // Nothing to save: the session may end. The form closes when it really does.
        return TRUE;
    case WM_ENDSESSION:
        if (form && w)
            form->Dispatch(CloseEvent());
        return 0;
    case WM_DISPLAYCHANGE:
        CoverScreenAgain();
        return 0;
    case WM_SIZE:
        // Only a window of its own changes size; minimised, it keeps the picture it had.
        if (form && w != SIZE_MINIMIZED && Win.Behaviour.Placement == THostPlacement::OwnWindow) {
            form->DispatchResize();
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_DPICHANGED:
        // The suggested rectangle scales a normal window; this one covers the monitor instead.
        CoverScreenAgain();
        return 0;
    case WM_DESTROY:
        if (window == Win.Window && !Win.Destroying) {
            // Destroyed from outside: nothing is left to show, which ends the program.
            Win.Window = nullptr;
            if (form)
                form->Dispatch(CloseEvent());
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, w, l);
}

void DestroyOwnWindow()
{
    Win.Destroying = true;
    ::DestroyWindow(Win.Window);
    Win.Window = nullptr;
    Win.Destroying = false;
}

uint64_t CounterFrequency()
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return uint64_t(f.QuadPart);
}

// The performance counter in microseconds; the millisecond clock is its whole milliseconds.
uint64_t ClockMicroseconds()
{
    static const uint64_t frequency = CounterFrequency();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    const uint64_t n = uint64_t(c.QuadPart);
    return n / frequency * 1000000 + n % frequency * 1000000 / frequency;
}


void Initialize(const THostBehaviour& behaviour)
{
    if (Win.ClassRegistered)
        return;
    Win.Behaviour = behaviour;
    DeclareDpiAware();
    // A window the settings name must exist before anything is made for it.
    if (behaviour.Placement == THostPlacement::ForeignWindow)
        Placement(bsNone);
    // The default timer period is 15.6 ms: every wait would overshoot a 10 ms interval. The
    // finest period lets the wait end within a millisecond of the next tick.
    TIMECAPS caps;
    if (timeGetDevCaps(&caps, sizeof caps) == MMSYSERR_NOERROR) {
        const UINT period = caps.wPeriodMin > 1 ? caps.wPeriodMin : 1;
        if (timeBeginPeriod(period) == TIMERR_NOERROR)
            Win.TimerPeriod = period;
    }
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
    if (Win.TimerPeriod)
        timeEndPeriod(Win.TimerPeriod);
    Win.TimerPeriod = 0;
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
    Win.Scaled = p.Scaled;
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
    ::ShowWindow(Win.Window, maximize ? SW_SHOWMAXIMIZED : SW_SHOW);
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

uint64_t Milliseconds()
{
    Win.LastReading = ClockMicroseconds() / 1000;
    return Win.LastReading;
}

void DispatchEvents(TApplication& app)
{
    // The parent going away destroys the child, which hears of it with WM_DESTROY, but not
    // always: when the parent's process is killed, the child goes without a message. So the
    // parent is checked at every turn as well.
    if (Win.Parent && Win.Form && !IsWindow(Win.Parent)) {
        Win.Parent = nullptr;
        Win.Form->Dispatch(CloseEvent());
    }
    MSG msg;
    while (!app.Terminated() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            if (Win.Form)
                Win.Form->Dispatch(CloseEvent());
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void Present(TForm& form)
{
    if (Win.Form == &form)
        PresentChanges();
}

void WaitForEvents(int ms)
{
    DWORD timeout = INFINITE;
    if (ms >= 0) {
        // The scheduler computed the wait from its last clock reading, and presenting the frame
        // has used some of it since: the wait ends when the clock reaches the reading plus ms.
        // A wait ends on average half a millisecond after its timeout (at the next tick of the
        // 1 ms system timer), so the timeout is the remaining time less that half, rounded up:
        // the wake-up then falls in the millisecond the timer is due, the next one is due
        // exactly an interval later, and a 10 ms timer ticks 100 times a second rather than
        // drifting to every 11 ms. A wake-up just short of the due time costs one more turn,
        // which waits at least a millisecond rather than spinning.
        const int64_t left = int64_t((Win.LastReading + uint64_t(ms)) * 1000) -
                             int64_t(ClockMicroseconds());
        timeout = left <= 0 ? 0 : DWORD(std::max<int64_t>(1, (left - 500 + 999) / 1000));
    }
    // Returns for anything in the queue, including input that an earlier peek saw but left.
    MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void ShowMessage(const std::string& text)
{
    // A GUI program usually has no standard error; when it has one (a console, a pipe), the
    // message goes there too.
    ReportError(text);
    if (!Win.Behaviour.MessageBoxes)
        return;
    const std::wstring wide = Wide(text);
    HWND owner = Win.Window && IsWindowVisible(Win.Window) ? Win.Window : nullptr;
    MessageBoxW(owner, wide.c_str(), L"Tessarine",
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND | (owner ? 0 : MB_TASKMODAL));
}

}  // namespace

const TBackend Win32Backend = {
    .Name = "win32",
    .Features =
        {
            .Topmost = true,
            .HidesPointer = true,
            .CapturesPointer = true,
        },
    .Initialize = Initialize,
    .Shutdown = Shutdown,
    .ScreenSize = ScreenSize,
    .CreateWindow = CreateWindow,
    .ShowWindow = ShowWindow,
    .DestroyWindow = DestroyWindow,
    .Milliseconds = Milliseconds,
    .DispatchEvents = DispatchEvents,
    .Present = Present,
    .RunsLoop = true,
    .WaitForEvents = WaitForEvents,
    .ShowMessage = ShowMessage,
};
