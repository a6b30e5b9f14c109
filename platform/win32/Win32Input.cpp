// The Windows host's messages, translated into the form's input: key presses (WM_KEYDOWN,
// WM_SYSKEYDOWN) with their virtual-key codes as they are and Shift/Ctrl/Alt from GetKeyState;
// mouse moves and left, right and middle presses with the MK_* flags (and Alt), the pointer
// captured while a button is held when the behaviour says so; side buttons and the wheel as
// other input; close requests (WM_CLOSE, so Alt+F4, the end of the session, a WM_QUIT posted to
// the thread, the window destroyed from outside, the parent of a child window gone).
#include "platform/win32/Win32Host.h"
#include "platform/win32/Win32Seen.h"
#include "platform/win32/Win32Companions.h"
#include "platform/Input.h"

namespace Win32Host {

namespace {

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

}  // namespace

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    TForm* form = window == Win.Window ? Win.Form : nullptr;
    LRESULT answer = 0;
    if (window == Win.Window && SeenMessage(message, w, l, answer))
        return answer;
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

void DispatchEvents(TApplication& app)
{
    // The parent going away destroys the child, which hears of it with WM_DESTROY, but not
    // always: when the parent's process is killed, the child goes without a message. So the
    // parent is checked at every turn as well.
    const bool ownerEnded =
        Win.ParentProcess && WaitForSingleObject(Win.ParentProcess, 0) != WAIT_TIMEOUT;
    if (Win.Parent && Win.Form && (ownerEnded || !IsWindow(Win.Parent))) {
        Win.Parent = nullptr;
        Win.Form->Dispatch(CloseEvent());
    }
    if (ownerEnded) {
        CloseHandle(Win.ParentProcess);
        Win.ParentProcess = nullptr;
    }
    if (Win.Form && CompanionEnded())
        Win.Form->Dispatch(CloseEvent());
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

}  // namespace Win32Host
