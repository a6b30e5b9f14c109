#pragma once
#include <cstdint>
#include <string>

#include "platform/Backend.h"
#include "platform/Forms.h"

#include <windows.h>
#include <windowsx.h>
#include <mmsystem.h>

// <windows.h> maps this name to CreateWindowW; the host's own function has it.
#undef CreateWindow

// The Windows host's state and the calls its files make of each other: placement
// (Win32Placement), presenting (Win32Present), input (Win32Input), the clock (Win32Clock),
// messages (Win32MessageBox) and text (Win32Text); the table and the window's life are in
// Win32Host.cpp.
namespace Win32Host {

constexpr wchar_t ClassName[] = L"TessarineWindow";

struct TWin32State {
    bool ClassRegistered;
    UINT TimerPeriod;  // 0 when the system timer was left as it was
    HWND Window;
    // Set while the backend destroys its own window, so WM_DESTROY is not taken for a close.
    bool Destroying;
    TForm* Form;
    // The foreign window the program's window is a child of, or null, and its process, waited on
    // with the messages: killed, it takes its window and so ours with it without a message, and
    // a program that waits for messages alone (nothing seen) would never hear of it.
    HWND Parent;
    HANDLE ParentProcess;
    // The picture is shown scaled into the client area, not pixel for pixel.
    bool Scaled;
    // The clock as the scheduler last read it: the wait it asks for counts from there.
    uint64_t LastReading;
    THostBehaviour Behaviour;
};

// Where the window lives, from the host's behaviour.
struct TPlacement {
    HWND Parent;  // null for a top-level window
    DWORD Style, ExStyle;
    RECT Area;    // the window's rectangle: in the parent's client area, or on the virtual screen
    bool CoversMonitor;
    TPoint Screen;  // what the program is told the screen is
    bool Scaled;    // Screen is not the client area's size: the picture is shown scaled
};

// Trivially destructible, so it outlives every static destructor that may still call in.
extern TWin32State Win;

std::wstring Wide(const std::string& text);
std::string Narrow(const wchar_t* text, int length);
// The system's text for an error code, without the trailing line break.
std::string SystemMessage(DWORD code);
// Raises EOutOfResources for what failed, with the system's reason when it gave one.
[[noreturn]] void Fail(const std::string& what);

TPlacement Placement(TBorderStyle border);
void DeclareDpiAware();
// After a display change: a window covering the primary monitor covers it again.
void CoverScreenAgain();

// Everything, on WM_PAINT.
void Paint();
void Present(TForm& form);

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
void DispatchEvents(TApplication& app);

// The system timer at its finest period while the program runs, and back.
void StartClock();
void StopClock();
uint64_t Milliseconds();
void WaitForEvents(int ms);

void ShowMessage(const std::string& text);

void DestroyOwnWindow();

}  // namespace Win32Host
