// The Windows host's messages: the error line on standard error (when there is one) and a
// message box, owned by the window when it is visible.
#include <string>

#include "platform/win32/Win32Host.h"

namespace Win32Host {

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

}  // namespace Win32Host
