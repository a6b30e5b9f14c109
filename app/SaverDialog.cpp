/*
 * Keeps the screen saver's settings in the current user's registry and lets the user edit them in
 * a window built from the settings table. ShowSaverSettingsDialog loads the settings, runs LayOut
 * once to measure and once to create the controls, and then runs its own message loop. DialogProc
 * finds the open dialog through Current; OK goes to Accept, which reads the controls and stores
 * the settings, and the loop ends once Done is set. Controls has a slot for each row of
 * SettingsTable, and that index pairs a control with its row.
 */
#include "app/SaverDialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Host.h"

namespace {

const wchar_t StoreKey[] = L"Software\\Tessarine\\Screen Saver";
const wchar_t DialogClass[] = L"TessarineSettings";
// The controls of row i have ids FirstControl + i.
constexpr int FirstControl = 101;

// Reads one number under StoreKey. A missing key, a missing value and a value of another type all
// give nullopt, since the flag admits only REG_DWORD.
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
    // The control of each setting's row (null for a setting the dialog does not show).
    std::vector<HWND> Controls;
    HFONT Font = nullptr;
    bool Done = false;
    TSettings Settings;
};

// The dialog now open, or null. It points at a local of ShowSaverSettingsDialog, so it must be
// cleared before that returns, and only one dialog can be open at a time.
TDialog* Current = nullptr;

// Replaces each UTF-16 unit beyond ASCII with '?', so that Accept can widen the text again byte by
// byte when a message quotes it.
std::string Narrow(const wchar_t* text)
{
    std::string narrow;
    for (const wchar_t* c = text; *c; ++c)
        narrow += *c < 0x80 ? char(*c) : '?';
    return narrow;
}

// Reads the controls in table order and stops at the first value that ParseSettingValue refuses:
// the dialog then stays open and nothing is stored, though d.Settings already holds the rows
// before it.
void Accept(TDialog& d)
{
    for (int i = 0; i < SettingsCount; ++i) {
        const TSettingRow& row = SettingsTable[i];
        HWND control = d.Controls[size_t(i)];
        if (!control)
            continue;
        if (row.Kind == TSettingKind::Switch) {
            row.Set(d.Settings, SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
            continue;
        }
        wchar_t text[16] = {};
        GetWindowTextW(control, text, 16);
        try {
            row.Set(d.Settings, ParseSettingValue(row, Narrow(text)));
        } catch (const EArgumentException& e) {
            std::string message = e.what();
            if (!message.empty() && message[0] >= 'a' && message[0] <= 'z')
                message[0] = char(message[0] - 'a' + 'A');
            MessageBoxW(d.Window, std::wstring(message.begin(), message.end()).c_str(),
                        L"Tessarine", MB_OK | MB_ICONWARNING);
            SetFocus(control);
            SendMessageW(control, EM_SETSEL, 0, -1);
            return;
        }
    }
    if (!StoreSaverSettings(d.Settings))
        MessageBoxW(d.Window, L"The settings could not be stored.", L"Tessarine",
                    MB_OK | MB_ICONERROR);
    d.Done = true;
}

LRESULT CALLBACK DialogProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    // While CreateWindowExW runs, Current is set but its Window is still null, so the messages of
    // creation go to DefWindowProcW.
    if (Current && Current->Window == window) {
        if (message == WM_COMMAND && LOWORD(w) == IDOK) {
            Accept(*Current);
            return 0;
        }
        // Only sets the flag: passing WM_CLOSE on would let DefWindowProcW destroy the window
        // while the loop and the code after it still use its handle.
        if ((message == WM_COMMAND && LOWORD(w) == IDCANCEL) || message == WM_CLOSE) {
            Current->Done = true;
            return 0;
        }
    }
    return DefWindowProcW(window, message, w, l);
}

// Makes a child of d.Window, which must exist by now; r holds edges in client pixels. For a child
// window the menu parameter carries the control's id. The font is sent because a new control
// starts with the system font, not the one LayOut measured with.
HWND Control(const TDialog& d, const wchar_t* cls, const wchar_t* text, DWORD style, RECT r, int id)
{
    HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, d.Window,
                             reinterpret_cast<HMENU>(intptr_t(id)), GetModuleHandleW(nullptr),
                             nullptr);
    SendMessageW(c, WM_SETFONT, WPARAM(d.Font), TRUE);
    return c;
}

// The dialog's measures, all from its font: the size of a text, the height of a line, and the
// spacing, so the layout grows with the font (and so with the display's DPI).
struct TMeasure {
    HDC Dc;
    int Line;
    // A text's width and height in pixels.
    TPoint Text(const wchar_t* text) const
    {
        SIZE size{};
        GetTextExtentPoint32W(Dc, text, int(wcslen(text)), &size);
        return TPoint{int(size.cx), int(size.cy)};
    }
};

// The system's message font, as the display's DPI sizes it; the stock GUI font if there is none.
HFONT DialogFont()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        if (HFONT font = CreateFontIndirectW(&metrics.lfMessageFont))
            return font;
    // Null makes the caller use the stock font, and tells it that there is no font of its own to
    // delete.
    return nullptr;
}

// Places every row's controls and the buttons; returns the client size they need.
TPoint LayOut(TDialog& d, const TMeasure& m, bool create)
{
    // Both calls must reach the same numbers, since the window is sized from the first and filled
    // by the second. With a 16 pixel line, margin is 16, gap 8 and boxHeight 24, so a number row
    // without a hint moves y from 16 to 52: 24 + 4 for the box and 8 after the row.
    const int margin = m.Line, gap = m.Line / 2;
    const int boxHeight = m.Line + m.Line / 2;
    int y = margin, right = 0;
    for (int i = 0; i < SettingsCount; ++i) {
        const TSettingRow& row = SettingsTable[i];
        if (!row.DialogLabel)
            continue;
        const int id = FirstControl + i;
        if (row.Kind == TSettingKind::Number) {
            const TPoint label = m.Text(row.DialogLabel);
            const int boxWidth = m.Text(L"00000").X + m.Line;
            const int boxLeft = margin + label.X + gap;
            if (create) {
                const int labelTop = y + (boxHeight - label.Y) / 2;
                Control(d, L"STATIC", row.DialogLabel, 0,
                        RECT{margin, labelTop, margin + label.X, labelTop + label.Y}, 0);
                HWND edit = Control(d, L"EDIT", std::to_wstring(row.Get(d.Settings)).c_str(),
                                    WS_BORDER | WS_TABSTOP | ES_NUMBER,
                                    RECT{boxLeft, y, boxLeft + boxWidth, y + boxHeight}, id);
                // As many characters as Max has digits. A Max of 250 still lets 999 be typed, so
                // the range is left to Accept.
                SendMessageW(edit, EM_SETLIMITTEXT, std::to_wstring(row.Max).size(), 0);
                d.Controls[size_t(i)] = edit;
            }
            right = std::max(right, boxLeft + boxWidth);
            y += boxHeight + gap / 2;
        } else {
            // The check box's square, a gap, and the text.
            const TPoint label = m.Text(row.DialogLabel);
            const int width = GetSystemMetrics(SM_CXMENUCHECK) + gap + label.X + gap;
            if (create) {
                HWND box = Control(d, L"BUTTON", row.DialogLabel, WS_TABSTOP | BS_AUTOCHECKBOX,
                                   RECT{margin, y, margin + width, y + boxHeight}, id);
                SendMessageW(box, BM_SETCHECK, row.Get(d.Settings) ? BST_CHECKED : BST_UNCHECKED, 0);
                d.Controls[size_t(i)] = box;
            }
            right = std::max(right, margin + width);
            y += boxHeight + gap / 2;
        }
        if (row.DialogHint) {
            const TPoint hint = m.Text(row.DialogHint);
            if (create)
                Control(d, L"STATIC", row.DialogHint, 0,
                        RECT{margin, y, margin + hint.X, y + hint.Y}, 0);
            right = std::max(right, margin + hint.X);
            y += hint.Y + gap;
        }
        y += gap;
    }
    // OK and Cancel at the bottom right, as wide as the wider label needs.
    const int buttonWidth =
        std::max(m.Text(L"Cancel").X, m.Text(L"OK").X) + 3 * m.Line;
    const int buttonHeight = boxHeight + gap / 2;
    const int width = std::max(right, margin + 2 * buttonWidth + gap) + margin;
    y += gap;
    if (create) {
        // With a 16 pixel line, a 40 pixel Cancel label and no wider row, buttonWidth is 88 and
        // width 216: OK spans 16 to 104 and Cancel 112 to 200, a gap of 8 apart.
        const int okLeft = width - margin - 2 * buttonWidth - gap;
        Control(d, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON,
                RECT{okLeft, y, okLeft + buttonWidth, y + buttonHeight}, IDOK);
        Control(d, L"BUTTON", L"Cancel", WS_TABSTOP,
                RECT{width - margin - buttonWidth, y, width - margin, y + buttonHeight}, IDCANCEL);
    }
    return TPoint{width, y + buttonHeight + margin};
}

}  // namespace

TSettings LoadSaverSettings()
{
    return SettingsFromStore([](const TSettingRow& row) { return ReadNumber(row.RegistryValue); });
}

bool StoreSaverSettings(const TSettings& settings)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, StoreKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (const TSettingRow& row : SettingsTable) {
        if (!row.RegistryValue)
            continue;
        const DWORD value = DWORD(row.Get(settings));
        // After the first failed write ok stays false and the && skips the remaining writes, while
        // the values already written stay. The loop still ends normally, so the key is closed.
        ok = ok && RegSetValueExW(key, row.RegistryValue, 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
    }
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
    d.Controls.assign(size_t(SettingsCount), nullptr);
    HFONT ownFont = DialogFont();
    d.Font = ownFont ? ownFont : HFONT(GetStockObject(DEFAULT_GUI_FONT));
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, d.Font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const TMeasure measure{dc, int(tm.tmHeight)};
    const TPoint client = LayOut(d, measure, false);

    Current = &d;
    // A window of the size its rows need, in the middle of the owner, or of the screen.
    RECT frame{0, 0, client.X, client.Y};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    // Grows the client size by the border and the caption. The left and top edges come out
    // negative, so the outer size is taken as differences.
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
    if (d.Window)
        LayOut(d, measure, true);
    // Waits for the second LayOut, which still measures through dc; the old font goes back before
    // the DC is released.
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    if (!d.Window) {
        Current = nullptr;
        if (ownFont)
            DeleteObject(ownFont);
        return;
    }
    HWND first = nullptr;
    for (HWND c : d.Controls)
        first = first ? first : c;

    if (owner)
        EnableWindow(owner, FALSE);
    ShowWindow(d.Window, SW_SHOW);
    SetForegroundWindow(d.Window);
    if (first) {
        SetFocus(first);
        SendMessageW(first, EM_SETSEL, 0, -1);
    }
    MSG msg;
    // IsDialogMessageW handles the dialog keys, such as Tab and Esc. Done is tested before each
    // wait, so the loop does not block for another message once the dialog is finished.
    while (!d.Done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageW(d.Window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // The owner is enabled before the dialog is destroyed: the system does not activate a disabled
    // window and could bring another program's window to the front.
    if (owner) {
        EnableWindow(owner, TRUE);
        SetForegroundWindow(owner);
    }
    DestroyWindow(d.Window);
    // Comes after DestroyWindow, since the controls draw with this font until they are gone.
    if (ownFont)
        DeleteObject(ownFont);
    Current = nullptr;
}
