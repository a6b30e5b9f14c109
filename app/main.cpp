#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Run.h"
#include "app/Version.h"
#include "platform/CommandLine.h"
#include "platform/EndSignals.h"
#if defined(_WIN32)
#include "app/SaverMain.h"
#elif defined(__EMSCRIPTEN__)
#include "app/AddressSettings.h"
#else
#include "app/X11Saver.h"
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
    // Before anything that takes time: a signal asking the program to end waits until the host
    // can end it properly, instead of killing it half started.
    HoldEndSignals();
    const std::vector<std::string> arguments = CommandLineArguments(argc, argv);
#if defined(_WIN32)
    // The screen saver's own command line: what --saver starts for its other monitors.
    if (!arguments.empty() && !arguments[0].empty() && arguments[0][0] == '/')
        return RunScreenSaver(arguments);
#endif
    TCommandLine options;
    try {
        options = ParseCommandLine(arguments,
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
#if defined(_WIN32)
    // On Windows the screen saver is /s, as the system starts it, with the settings its dialog
    // stored (tessarine.scr /c): those are what its processes for the other monitors read too.
    if (options.Host.EndOnInput) {
        for (const TSettingRow& row : SettingsTable)
            if (row.Get(options.Settings) != SettingDefault(row)) {
                ReportError("on Windows --saver takes its settings from the screen saver's dialog "
                            "(tessarine.scr /c), not --" + std::string(row.Name));
                return 2;
            }
        return RunScreenSaver({"/s"});
    }
#endif
    const TBackend& host = ChooseHost(options);
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    // The screen saver on X11 covers each monitor from a process of its own.
    if (&host == &SdlBackend && options.Host.EndOnInput)
        return RunX11Saver(options);
#endif
    // A mode the host does not have, or a window the arguments named that is not there: a usage
    // error, said on one line.
    return RunProgram(host, options.Host, options.Settings,
                      [](const EArgumentException& e) { ReportError(e.what()); });
}
