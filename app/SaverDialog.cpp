#include "app/SaverDialog.h"

#include <string>

#include "platform/Host.h"

namespace {

const wchar_t StoreKey[] = L"Software\\Tessarine\\Screen Saver";
const wchar_t DialogClass[] = L"TessarineSettings";
constexpr int SpeedEdit = 101;
constexpr int PrimaryOnlyBox = 102;

std::optional<uint32_t> ReadNumber(const wchar_t* name)
{
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, StoreKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return uint32_t(value);
}

struct TDialog {
    HWND Window = nullptr;
    HWND Edit = nullptr;
    HWND PrimaryOnly = nullptr;
    bool Done = false;
    TSaverSettings Settings;
};

TDialog* Current = nullptr;

void Accept(TDialog& d)
{
    wchar_t text[16] = {};
    GetWindowTextW(d.Edit, text, 16);
    std::string narrow;
    for (const wchar_t* c = text; *c; ++c)
        narrow += *c < 0x80 ? char(*c) : '?';
    try {
        d.Settings.Speed = ParseSaverSpeed(narrow);
    } catch (const EArgumentException& e) {
        std::string message = e.what();
        if (!message.empty() && message[0] >= 'a' && message[0] <= 'z')
            message[0] = char(message[0] - 'a' + 'A');
        MessageBoxW(d.Window, std::wstring(message.begin(), message.end()).c_str(), L"Tessarine",
                    MB_OK | MB_ICONWARNING);
        SetFocus(d.Edit);
        SendMessageW(d.Edit, EM_SETSEL, 0, -1);
        return;
    }
    d.Settings.PrimaryOnly = SendMessageW(d.PrimaryOnly, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (!StoreSaverSettings(d.Settings))
        MessageBoxW(d.Window, L"The settings could not be stored.", L"Tessarine",
                    MB_OK | MB_ICONERROR);
    d.Done = true;
}

LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (Current && Current->Window == window) {
        if (message == WM_COMMAND && LOWORD(w) == IDOK) {
            Accept(*Current);
            return 0;
        }
        if ((message == WM_COMMAND && LOWORD(w) == IDCANCEL) || message == WM_CLOSE) {
            Current->Done = true;
            return 0;
        }
    }
    return DefWindowProcW(window, message, w, l);
}

HWND Control(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w,
             int h, int id)
{
    HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                             reinterpret_cast<HMENU>(intptr_t(id)), GetModuleHandleW(nullptr),
                             nullptr);
    SendMessageW(c, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return c;
}

}  // namespace

TSaverSettings LoadSaverSettings()
{
    return SaverSettingsFromStore(ReadNumber(L"Speed"), ReadNumber(L"PrimaryOnly"));
}

bool StoreSaverSettings(const TSaverSettings& settings)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, StoreKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD speed = DWORD(settings.Speed), primaryOnly = settings.PrimaryOnly ? 1 : 0;
    const bool ok =
        RegSetValueExW(key, L"Speed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&speed),
                       sizeof speed) == ERROR_SUCCESS &&
        RegSetValueExW(key, L"PrimaryOnly", 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&primaryOnly), sizeof primaryOnly) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

void ShowSaverSettingsDialog(HWND owner)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DialogProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = DialogClass;
    RegisterClassExW(&wc);

    TDialog d;
    d.Settings = LoadSaverSettings();
    Current = &d;
    // A small fixed window in the middle of the owner, or of the screen.
    RECT frame{0, 0, 340, 150};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (owner)
        GetWindowRect(owner, &around);
    const int x = around.left + (around.right - around.left - w) / 2;
    const int y = around.top + (around.bottom - around.top - h) / 2;
    d.Window = CreateWindowExW(WS_EX_DLGMODALFRAME | (owner ? 0 : WS_EX_TOPMOST), DialogClass,
                               L"Tessarine settings", style, x, y, w, h, owner, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (!d.Window) {
        Current = nullptr;
        return;
    }
    Control(d.Window, L"STATIC", L"Speed, in percent of the full spin (1 to 100):", 0, 12, 14, 250,
            20, 0);
    d.Edit = Control(d.Window, L"EDIT", std::to_wstring(d.Settings.Speed).c_str(),
                     WS_BORDER | WS_TABSTOP | ES_NUMBER, 266, 12, 60, 22, SpeedEdit);
    SendMessageW(d.Edit, EM_SETLIMITTEXT, 3, 0);
    Control(d.Window, L"STATIC", L"1 is a slow drift, 100 five turns a second.", 0, 12, 42, 316,
            20, 0);
    d.PrimaryOnly = Control(d.Window, L"BUTTON", L"A figure on the primary monitor only (the others black)",
                            WS_TABSTOP | BS_AUTOCHECKBOX, 12, 72, 316, 22, PrimaryOnlyBox);
    SendMessageW(d.PrimaryOnly, BM_SETCHECK, d.Settings.PrimaryOnly ? BST_CHECKED : BST_UNCHECKED, 0);
    Control(d.Window, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 164, 110, 78, 26, IDOK);
    Control(d.Window, L"BUTTON", L"Cancel", WS_TABSTOP, 250, 110, 78, 26, IDCANCEL);

    if (owner)
        EnableWindow(owner, FALSE);
    ShowWindow(d.Window, SW_SHOW);
    SetForegroundWindow(d.Window);
    SetFocus(d.Edit);
    SendMessageW(d.Edit, EM_SETSEL, 0, -1);
    MSG msg;
    while (!d.Done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(d.Window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (owner) {
        EnableWindow(owner, TRUE);
        SetForegroundWindow(owner);
    }
    DestroyWindow(d.Window);
    Current = nullptr;
}
