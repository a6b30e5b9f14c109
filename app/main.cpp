#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Run.h"
#include "app/Version.h"
#ifdef __EMSCRIPTEN__
#include "app/AddressSettings.h"
#endif
#ifdef TESSARINE_WAYLAND
#include <cstring>

#include "platform/wayland/WaylandBackend.h"
#endif

namespace {

// The one place the program chooses its host: the native Wayland host on a Wayland desktop
// (WAYLAND_DISPLAY set), unless --x11 or TESSARINE_HOST=x11 asks for X11 or the mode is an X11
// one (a window another program hands over); else the SDL host on X11 (the Windows host on
// Windows, the page's in a browser). Whether the chosen host has the mode asked for is the
// portable layer's question (ResolveHostSettings).
const TBackend& ChooseHost(const TCommandLine& options)
{
#if defined(_WIN32)
    (void)options;
    return Win32Backend;
#elif defined(__EMSCRIPTEN__)
    (void)options;
    return WebBackend;
#else
#ifdef TESSARINE_WAYLAND
    const char* host = std::getenv("TESSARINE_HOST");
    const bool x11 = options.X11 || (host && std::strcmp(host, "x11") == 0);
    if (!x11 && options.Host.Window != THostWindow::Foreign && WaylandAvailable())
        return WaylandBackend;
    // SDL's own Wayland driver would be the expensive way to the same compositor.
    setenv("SDL_VIDEODRIVER", "x11", 0);
#endif
    return SdlBackend;
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    TCommandLine options;
    try {
        options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                   std::getenv("XSCREENSAVER_WINDOW"));
    } catch (const EArgumentException& e) {
        ReportError(e.what());
        return 2;
    }
    if (options.Help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options.Version) {
        std::puts("tessarine " TESSARINE_VERSION);
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // The page's settings come from its address, handed over before main.
    options.Settings = AddressSettings();
#endif
    // A mode the host does not have, or a window the arguments named that is not there: a usage
    // error, said on one line.
    return RunProgram(ChooseHost(options), options.Host, options.Settings,
                      [](const EArgumentException& e) { ReportError(e.what()); });
}
