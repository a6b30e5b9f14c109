/*
 * Binds the portable layer's Backend calls directly to WaylandHost; HostChoice.cpp defines the
 * same functions, so one program can link only one of the two.
 */
#include "platform/Backend.h"
#include "platform/wayland/WaylandBackend.h"
namespace Backend {
void Initialize() { WaylandHost::Initialize(); }
void Shutdown() { WaylandHost::Shutdown(); }
TPoint ScreenSize() { return WaylandHost::ScreenSize(); }
void CreateWindow(TForm& f) { WaylandHost::CreateWindow(f); }
void ShowWindow(TForm& f) { WaylandHost::ShowWindow(f); }
void DestroyWindow(TForm& f) { WaylandHost::DestroyWindow(f); }
uint64_t Milliseconds() { return WaylandHost::Milliseconds(); }
void DispatchEvents(TApplication& a) { WaylandHost::DispatchEvents(a); }
void Present(TForm& f) { WaylandHost::Present(f); }
// Answered here without asking the host, so it holds even before Initialize.
bool RunsLoop() { return true; }
// The value reaches poll unchanged: 0 returns at once, -1 waits without limit.
void WaitForEvents(int ms) { WaylandHost::WaitForEvents(ms); }
void ShowMessage(const std::string& t) { WaylandHost::ShowMessage(t); }
}
