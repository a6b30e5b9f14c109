// A Windows-side test helper: sends the running program's window what the system or another
// program would, and reports what came back. It finds the window by its class and caption.
//
//   poke.exe close             WM_CLOSE, as a task manager's "close" sends it
//   poke.exe quit              WM_QUIT posted to the window's thread
//   poke.exe endsession        WM_QUERYENDSESSION, then WM_ENDSESSION (the session ends)
//   poke.exe cancelsession     WM_QUERYENDSESSION, then WM_ENDSESSION with "cancelled"
//   poke.exe displaychange     moves the window away, then sends WM_DISPLAYCHANGE
//   poke.exe press X Y         a left-button press and release at X, Y in the window, posted as
//                              the system posts them, without moving the pointer
//   poke.exe run-wide PROGRAM  starts PROGRAM (a Windows path) with a UTF-16 command line holding
//                              characters outside the ANSI code pages; exits with its code
//   poke.exe rect              prints the window's rectangle as "LEFT TOP RIGHT BOTTOM"
//   poke.exe minimize|restore  minimises the window, or restores it, as its taskbar button does
//   poke.exe lock|unlock       WM_WTSSESSION_CHANGE: the session is locked, or unlocked
//   poke.exe display-off|display-on
//                              WM_POWERBROADCAST with GUID_CONSOLE_DISPLAY_STATE 0 (off) or 1
//                              (on), its setting written into the program's memory as the
//                              system's own notification carries it
//   poke.exe desktop           keeps wine's desktop process on the display: makes a hidden
//                              top-level window, prints "ready" and serves it until killed; exits
//                              1 when the window is refused (the desktop process is not up yet)
//   poke.exe desktop-handles   prints the desktop window's handle, and the shell's desktop
//                              window's (0 when there is none), in decimal; needs no program
//   poke.exe monitors          prints each monitor as the system lists it, "LEFT TOP RIGHT
//                              BOTTOM", with " primary" after the primary one; needs no program
//   poke.exe settings-focus    for the screen saver's settings dialog: "1" when it is its
//                              thread's active window (else "0"), then the class of the control
//                              that has the keyboard focus ("none" when none has)
//   poke.exe dialog-layout     for the screen saver's settings dialog: "dpi N font H" (the
//                              system's DPI and the controls' font's height), a "control" line
//                              per child with its size and what its text needs, then one line
//                              per problem ("cut", "outside", "overlap", "hidden"), or "ok"
//
// Exits 0 on success, 1 when the window is missing or a call fails, 2 on a usage error.
#include <windows.h>
#include <wtsapi32.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The program's window. A program of an earlier test that has just ended may still have its
// window listed for a moment: only a window whose process still runs counts.
HWND FindLiveWindow()
{
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"TessarineWindow", L"Tessarine"))) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        DWORD code = 0;
        const bool running = process && GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
        if (process)
            CloseHandle(process);
        if (running)
            return window;
    }
    return nullptr;
}

BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return FALSE;
    const RECT& r = info.rcMonitor;
    std::printf("%ld %ld %ld %ld%s\n", r.left, r.top, r.right, r.bottom,
                (info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : "");
    return TRUE;
}

// The display-state notification: its POWERBROADCAST_SETTING lives in the receiver's memory,
// as when the system sends it.
bool SendDisplayState(HWND window, DWORD state)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process)
        return false;
    unsigned char setting[sizeof(POWERBROADCAST_SETTING) + sizeof(DWORD)] = {};
    auto* s = reinterpret_cast<POWERBROADCAST_SETTING*>(setting);
    s->PowerSetting = GUID_CONSOLE_DISPLAY_STATE;
    s->DataLength = sizeof(DWORD);
    std::memcpy(s->Data, &state, sizeof state);
    void* remote = VirtualAllocEx(process, nullptr, sizeof setting, MEM_COMMIT, PAGE_READWRITE);
    bool ok = remote && WriteProcessMemory(process, remote, setting, sizeof setting, nullptr);
    DWORD_PTR result = 0;
    ok = ok && SendMessageTimeoutW(window, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE,
                                   reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG, 5000, &result);
    if (remote)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return ok;
}

bool PrintRect(HWND window)
{
    RECT r;
    if (!GetWindowRect(window, &r))
        return false;
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return true;
}

struct TChild {
    HWND Window;
    std::string Class;
    std::wstring Text;
    RECT Rect;  // in the dialog's client coordinates
};

BOOL CALLBACK AddChild(HWND window, LPARAM list)
{
    TChild c{window, {}, {}, {}};
    char cls[64] = "";
    GetClassNameA(window, cls, sizeof cls);
    c.Class = cls;
    // WM_GETTEXT, unlike GetWindowText across processes, gives an edit box's content.
    wchar_t text[256] = L"";
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        5000, &length);
    c.Text = text;
    GetWindowRect(window, &c.Rect);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&c.Rect), 2);
    reinterpret_cast<std::vector<TChild>*>(list)->push_back(c);
    return TRUE;
}

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? char(c) : '?';
    return narrow;
}

// Whether every control of the settings dialog holds its text in its font, inside the client
// area, apart from the others. A font handle is the owning process's own, and wine 8 does not
// answer WM_GETFONT from another process at all: when the controls' font cannot be read from
// here, the system's message font, which the dialog uses, stands in (read at the same DPI).
int CheckDialogLayout()
{
    SetProcessDPIAware();
    HWND dialog = FindWindowW(nullptr, L"Tessarine settings");
    if (!dialog) {
        std::fprintf(stderr, "poke: no settings dialog\n");
        return 1;
    }
    std::vector<TChild> children;
    EnumChildWindows(dialog, AddChild, reinterpret_cast<LPARAM>(&children));
    if (children.empty()) {
        std::fprintf(stderr, "poke: the settings dialog has no controls\n");
        return 1;
    }
    RECT client;
    GetClientRect(dialog, &client);
    DWORD_PTR handle = 0;
    SendMessageTimeoutW(children[0].Window, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, 5000, &handle);
    LOGFONTW font{};
    const char* whose = "control's";
    if (!handle || GetObjectW(HFONT(handle), sizeof font, &font) != sizeof font) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            return 1;
        font = metrics.lfMessageFont;
        whose = "message";
    }
    HDC dc = GetDC(nullptr);
    HFONT own = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(dc, own);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    std::printf("dpi %d font %ld (%s font, %d px)\n", dpi, font.lfHeight, whose, int(tm.tmHeight));
    int problems = 0;
    auto problem = [&](const char* what, const TChild& c, const std::string& detail) {
        std::printf("%s: %s \"%s\" %s\n", what, c.Class.c_str(), Narrow(c.Text).c_str(),
                    detail.c_str());
        ++problems;
    };
    for (const TChild& c : children) {
        SIZE text{};
        GetTextExtentPoint32W(dc, c.Text.c_str(), int(c.Text.size()), &text);
        const bool button = _stricmp(c.Class.c_str(), "Button") == 0;
        const LONG type = GetWindowLongW(c.Window, GWL_STYLE) & BS_TYPEMASK;
        const bool box = button && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX ||
                                    type == BS_3STATE || type == BS_AUTO3STATE);
        // A check box draws its square, then its text a few pixels on; a push button its text
        // inside a frame of two edges each side; an edit box inside its border and a pixel more
        // each side; a static just its text.
        int needW = text.cx, needH = text.cy;
        if (box) {
            needW += GetSystemMetrics(SM_CXMENUCHECK) + MulDiv(4, dpi, 96);
            needH = std::max(needH, int(GetSystemMetrics(SM_CYMENUCHECK)));
        } else if (button) {
            needW += 4 * GetSystemMetrics(SM_CXEDGE);
            needH += 4 * GetSystemMetrics(SM_CYEDGE);
        } else if (_stricmp(c.Class.c_str(), "Edit") == 0) {
            // Wine's edit box takes WS_BORDER out of its style and draws the border inside its
            // client area, a pixel from the text: counted whatever frame lies outside it.
            RECT inside;
            GetClientRect(c.Window, &inside);
            needW += 2 * (GetSystemMetrics(SM_CXBORDER) + 1) +
                     (c.Rect.right - c.Rect.left) - inside.right;
            needH += 2 * (GetSystemMetrics(SM_CYBORDER) + 1) +
                     (c.Rect.bottom - c.Rect.top) - inside.bottom;
        }
        const RECT& r = c.Rect;
        const int w = r.right - r.left, h = r.bottom - r.top;
        std::printf("control %s \"%s\" %dx%d at %ld,%ld needs %dx%d\n", c.Class.c_str(),
                    Narrow(c.Text).c_str(), w, h, r.left, r.top, needW, needH);
        if (w < needW || h < needH)
            problem("cut", c, std::to_string(w) + "x" + std::to_string(h) + " for " +
                                  std::to_string(needW) + "x" + std::to_string(needH));
        if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom)
            problem("outside", c, "reaches " + std::to_string(r.right) + "," +
                                      std::to_string(r.bottom) + " of " +
                                      std::to_string(client.right) + "x" +
                                      std::to_string(client.bottom));
        if (!IsWindowVisible(c.Window))
            problem("hidden", c, "");
    }
    for (size_t i = 0; i < children.size(); ++i)
        for (size_t j = i + 1; j < children.size(); ++j) {
            RECT both;
            if (IntersectRect(&both, &children[i].Rect, &children[j].Rect))
                problem("overlap", children[i], "with " + children[j].Class + " \"" +
                                                    Narrow(children[j].Text) + "\"");
        }
    SelectObject(dc, old);
    DeleteObject(own);
    ReleaseDC(nullptr, dc);
    if (!problems)
        std::printf("ok\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[1], "press") == 0) &&
        !(argc == 3 && std::strcmp(argv[1], "run-wide") == 0)) {
        std::fprintf(stderr, "usage: poke.exe close|quit|endsession|cancelsession|displaychange|"
                             "rect|minimize|restore|lock|unlock|display-off|display-on|desktop|"
                             "desktop-handles|monitors|settings-focus|dialog-layout|press X Y|run-wide PROGRAM\n");
        return 2;
    }
    const char* what = argv[1];
    if (std::strcmp(what, "run-wide") == 0) {
        // As a Windows shell starts a program with what the user typed: a UTF-16 command line,
        // here with characters outside every ANSI code page (full-width one and two, and a
        // Greek omega). Standard error is passed on; the program's exit code is poke's.
        wchar_t program[MAX_PATH];
        if (!MultiByteToWideChar(CP_ACP, 0, argv[2], -1, program, MAX_PATH))
            return 1;
        std::wstring line = std::wstring(L"\"") + program + L"\" --window --speed \xFF11\xFF12\x03A9";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                            &startup, &process))
            return 1;
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 1;
        GetExitCodeProcess(process.hProcess, &code);
        return int(code);
    }
    if (std::strcmp(what, "desktop-handles") == 0) {
        std::printf("%llu %llu\n", (unsigned long long)(uintptr_t)GetDesktopWindow(),
                    (unsigned long long)(uintptr_t)GetShellWindow());
        return 0;
    }
    if (std::strcmp(what, "monitors") == 0)
        return EnumDisplayMonitors(nullptr, nullptr, PrintMonitor, 0) ? 0 : 1;
    if (std::strcmp(what, "settings-focus") == 0) {
        // Without a window manager the X server's focus follows the pointer and says nothing of
        // where the dialog's own keyboard focus is; its thread knows.
        HWND dialog = FindWindowW(nullptr, L"Tessarine settings");
        if (!dialog) {
            std::fprintf(stderr, "poke: no settings dialog\n");
            return 1;
        }
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info))
            return 1;
        char focus[64] = "none";
        if (info.hwndFocus && !GetClassNameA(info.hwndFocus, focus, sizeof focus))
            return 1;
        std::printf("%d %s\n", info.hwndActive == dialog ? 1 : 0, focus);
        return 0;
    }
    if (std::strcmp(what, "dialog-layout") == 0)
        return CheckDialogLayout();
    if (std::strcmp(what, "desktop") == 0) {
        // Wine starts its desktop process for the first window made on a display and waits only
        // ten seconds for it; on a busy machine it is not up by then and the window is refused.
        // It also ends a second after the last program with a window has gone, so without a
        // window that stays, every program started later would race it again.
        HWND holder = CreateWindowExW(0, L"STATIC", L"poke", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
        if (!holder) {
            std::fprintf(stderr, "poke: no window yet (error %lu)\n", GetLastError());
            return 1;
        }
        std::printf("ready\n");
        std::fflush(stdout);
        // Broadcasts reach hidden top-level windows too: answer them.
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        return 0;
    }
    HWND window = FindLiveWindow();
    if (!window) {
        std::fprintf(stderr, "poke: no window captioned Tessarine\n");
        return 1;
    }
    DWORD_PTR result = 0;
    const UINT flags = SMTO_ABORTIFHUNG;
    if (std::strcmp(what, "close") == 0)
        return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    if (std::strcmp(what, "quit") == 0)
        return PostThreadMessageW(GetWindowThreadProcessId(window, nullptr), WM_QUIT, 0, 0) ? 0 : 1;
    if (std::strcmp(what, "endsession") == 0 || std::strcmp(what, "cancelsession") == 0) {
        if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, flags, 5000, &result))
            return 1;
        std::printf("queryendsession %lu\n", static_cast<unsigned long>(result));
        const WPARAM ending = std::strcmp(what, "endsession") == 0;
        if (!SendMessageTimeoutW(window, WM_ENDSESSION, ending, 0, flags, 5000, &result))
            return 1;
        return 0;
    }
    if (std::strcmp(what, "displaychange") == 0) {
        // Somewhere else and smaller first, so that the answer to the change is visible.
        if (!SetWindowPos(window, nullptr, 100, 50, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE))
            return 1;
        if (!PrintRect(window))
            return 1;
        const LPARAM size = MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        if (!SendMessageTimeoutW(window, WM_DISPLAYCHANGE, 32, size, flags, 5000, &result))
            return 1;
        return PrintRect(window) ? 0 : 1;
    }
    if (std::strcmp(what, "press") == 0) {
        const LPARAM at = MAKELPARAM(std::atoi(argv[2]), std::atoi(argv[3]));
        return PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at) &&
                       PostMessageW(window, WM_LBUTTONUP, 0, at)
                   ? 0
                   : 1;
    }
    if (std::strcmp(what, "rect") == 0)
        return PrintRect(window) ? 0 : 1;
    if (std::strcmp(what, "minimize") == 0 || std::strcmp(what, "restore") == 0) {
        ShowWindowAsync(window, std::strcmp(what, "minimize") == 0 ? SW_MINIMIZE : SW_RESTORE);
        return 0;
    }
    if (std::strcmp(what, "lock") == 0 || std::strcmp(what, "unlock") == 0) {
        const WPARAM change = std::strcmp(what, "lock") == 0 ? WTS_SESSION_LOCK : WTS_SESSION_UNLOCK;
        return PostMessageW(window, WM_WTSSESSION_CHANGE, change, 1) ? 0 : 1;
    }
    if (std::strcmp(what, "display-off") == 0 || std::strcmp(what, "display-on") == 0)
        return SendDisplayState(window, std::strcmp(what, "display-off") == 0 ? 0 : 1) ? 0 : 1;
    std::fprintf(stderr, "poke: unknown request '%s'\n", what);
    return 2;
}
