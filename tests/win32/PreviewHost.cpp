// A Windows-side test helper standing in for the screen-saver settings dialog: a window whose
// client area a screen saver's preview (/p HWND) draws in.
//
//   preview-host.exe
//       Makes a borderless 200 x 150 window at (100, 100) on the screen, black, and prints one
//       line: its handle in decimal and its client area on the screen, "HWND LEFT TOP RIGHT
//       BOTTOM". Then it reads commands, one a line, on standard input:
//         children   prints a line for each child window, "child PID LEFT TOP RIGHT BOTTOM
//                    FLAGS CAPTION" (the rectangle on the screen; FLAGS: c for WS_CHILD, v for
//                    visible), then "end"
//         destroy    (or any other line, or the end of the input) destroys the window, prints
//                    "destroyed" and exits 0
//
//   preview-host.exe desktop SAVER
//       Takes the desktop window as the preview's window instead (run it in a small virtual
//       desktop of wine's), prints the same first line for it, and starts "SAVER /p HWND". At a
//       line (or the end) on standard input it closes the saver's window, waits for the saver
//       to end and prints "exit CODE".
//
// It exits 1 when the window cannot be made or the saver not started or ended.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr UINT DestroyNow = WM_APP + 1;

// A window handle as the command line of a screen saver gives it.
unsigned long long Number(HWND window)
{
    return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window));
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case DestroyNow:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, w, l);
    }
}

BOOL CALLBACK PrintChild(HWND child, LPARAM)
{
    RECT r;
    GetWindowRect(child, &r);
    DWORD pid = 0;
    GetWindowThreadProcessId(child, &pid);
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    char caption[64] = "";
    GetWindowTextA(child, caption, sizeof caption);
    std::printf("child %lu %ld %ld %ld %ld %s%s %s\n", pid, r.left, r.top, r.right, r.bottom,
                (style & WS_CHILD) ? "c" : "-", IsWindowVisible(child) ? "v" : "-", caption);
    return TRUE;
}

// Standard input is read on its own thread, so the window keeps answering meanwhile.
DWORD WINAPI ReadCommands(void* window)
{
    char line[64];
    while (std::fgets(line, sizeof line, stdin) && std::strcmp(line, "children\n") == 0) {
        EnumChildWindows(static_cast<HWND>(window), PrintChild, 0);
        std::printf("end\n");
        std::fflush(stdout);
    }
    PostMessageW(static_cast<HWND>(window), DestroyNow, 0, 0);
    return 0;
}

void PrintHandleAndArea(HWND window)
{
    RECT r;
    GetClientRect(window, &r);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    std::printf("%llu %ld %ld %ld %ld\n", Number(window), r.left, r.top, r.right, r.bottom);
    std::fflush(stdout);
}

int HostWindow()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"TessarinePreviewHost";
    if (!RegisterClassW(&wc))
        return 1;
    // WS_CLIPCHILDREN, as a dialog's preview control has it: the host's own painting leaves
    // the preview alone.
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Preview host",
                                  WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 200, 150,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    if (!window)
        return 1;
    PrintHandleAndArea(window);
    HANDLE reader = CreateThread(nullptr, 0, ReadCommands, window, 0, nullptr);
    if (!reader)
        return 1;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    std::printf("destroyed\n");
    std::fflush(stdout);
    return 0;
}

int HostDesktop(const char* saver)
{
    HWND desktop = GetDesktopWindow();
    PrintHandleAndArea(desktop);
    std::string command = std::string("\"") + saver + "\" /p " + std::to_string(Number(desktop));
    STARTUPINFOA start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &start, &process))
        return 1;
    char line[64];
    std::fgets(line, sizeof line, stdin);
    // The saver's window is the desktop's child of its class.
    HWND window = nullptr;
    while ((window = FindWindowExW(desktop, window, L"TessarineWindow", nullptr))) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid == process.dwProcessId)
            PostMessageW(window, WM_CLOSE, 0, 0);
    }
    DWORD code = 1;
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process.hProcess, &code))
        return 1;
    std::printf("exit %lu\n", code);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 1)
        return HostWindow();
    if (argc == 3 && std::strcmp(argv[1], "desktop") == 0)
        return HostDesktop(argv[2]);
    std::fprintf(stderr, "usage: preview-host.exe [desktop SAVER]\n");
    return 2;
}
