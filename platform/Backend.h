#pragma once
#include <string>

#include "platform/Types.h"

class TApplication;
class TForm;

// What a backend supplies to the portable platform layer. Exactly one backend is linked in:
// platform/sdl (a real window) or platform/headless (an in-memory screen driven by the caller).
namespace Backend {
// Connects to the window system; throws EOutOfResources when there is none.
void Initialize();
void Shutdown();
// The primary screen's size in pixels.
TPoint ScreenSize();
void CreateWindow(TForm& form);
void ShowWindow(TForm& form);
void DestroyWindow(TForm& form);
// Dispatches messages and timer ticks until the application is terminated.
void RunLoop(TApplication& app);
void ShowMessage(const std::string& text);
}  // namespace Backend
