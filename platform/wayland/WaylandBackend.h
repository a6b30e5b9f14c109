#pragma once
#include <cstdint>
#include <string>

#include "platform/Host.h"
#include "platform/Types.h"

class TApplication;
class TForm;

// The native Wayland host's calls, the same as every host's (platform/Backend.h).
namespace WaylandHost {
// True when a Wayland compositor is named in the environment (WAYLAND_DISPLAY).
bool Available();
// Whether the settings ask for the desktop's background.
bool WantsBackground(const THostSettings& host);

void Initialize();
void Shutdown();
TPoint ScreenSize();
void CreateWindow(TForm& form);
void ShowWindow(TForm& form);
void DestroyWindow(TForm& form);
uint64_t Milliseconds();
void DispatchEvents(TApplication& app);
void Present(TForm& form);
bool RunsLoop();
void WaitForEvents(int ms);
void ShowMessage(const std::string& text);
}  // namespace WaylandHost
