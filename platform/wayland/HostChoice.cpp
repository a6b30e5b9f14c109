// Two hosts in one program on Linux: the SDL host (X11) and the native Wayland host. The SDL
// host's calls are compiled as SdlHost's, the Wayland host's are WaylandHost's, and the
// portable layer's Backend calls go to the one the entry point chose before the application
// was initialised.
#include "platform/wayland/HostChoice.h"

#include "platform/Backend.h"
#include "platform/wayland/WaylandBackend.h"

// The SDL host's calls, as platform/Backend.h lists them (platform/sdl/SdlBackend.cpp).
namespace SdlHost {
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
}  // namespace SdlHost

namespace {
bool Wayland = false;
}

void UseWaylandHost(bool wayland) { Wayland = wayland; }

namespace Backend {
void Initialize() { Wayland ? WaylandHost::Initialize() : SdlHost::Initialize(); }
void Shutdown() { Wayland ? WaylandHost::Shutdown() : SdlHost::Shutdown(); }
TPoint ScreenSize() { return Wayland ? WaylandHost::ScreenSize() : SdlHost::ScreenSize(); }
void CreateWindow(TForm& form) { Wayland ? WaylandHost::CreateWindow(form) : SdlHost::CreateWindow(form); }
void ShowWindow(TForm& form) { Wayland ? WaylandHost::ShowWindow(form) : SdlHost::ShowWindow(form); }
void DestroyWindow(TForm& form)
{
    Wayland ? WaylandHost::DestroyWindow(form) : SdlHost::DestroyWindow(form);
}
uint64_t Milliseconds() { return Wayland ? WaylandHost::Milliseconds() : SdlHost::Milliseconds(); }
void DispatchEvents(TApplication& app)
{
    Wayland ? WaylandHost::DispatchEvents(app) : SdlHost::DispatchEvents(app);
}
void Present(TForm& form) { Wayland ? WaylandHost::Present(form) : SdlHost::Present(form); }
bool RunsLoop() { return Wayland ? WaylandHost::RunsLoop() : SdlHost::RunsLoop(); }
void WaitForEvents(int ms) { Wayland ? WaylandHost::WaitForEvents(ms) : SdlHost::WaitForEvents(ms); }
void ShowMessage(const std::string& text)
{
    Wayland ? WaylandHost::ShowMessage(text) : SdlHost::ShowMessage(text);
}
}  // namespace Backend
