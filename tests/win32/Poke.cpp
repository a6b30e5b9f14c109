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
//
// Exits 0 on success, 1 when the window is missing or a call fails, 2 on a usage error.
#include <windows.h>
#include <wtsapi32.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[1], "press") == 0) &&
        !(argc == 3 && std::strcmp(argv[1], "run-wide") == 0)) {
        std::fprintf(stderr, "usage: poke.exe close|quit|endsession|cancelsession|displaychange|"
                             "rect|minimize|restore|lock|unlock|display-off|display-on|desktop|"
                             "desktop-handles|monitors|settings-focus|press X Y|run-wide PROGRAM\n");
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
