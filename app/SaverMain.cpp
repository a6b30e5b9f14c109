// The entry point of tessarine.scr, the Windows screen saver: the same program, started by the
// system's screen-saver settings with their own command line (see ParseSaverCommandLine).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/SaverDialog.h"
#include "app/Run.h"
#include "app/Unit1.h"
#include "platform/Monitors.h"
#include "platform/win32/Win32Companions.h"
#include "platform/win32/Win32Monitors.h"

#include <windows.h>

namespace {

// The screen saver the system starts covers the primary monitor with its own window. Each other
// monitor with a figure of its own gets a process of its own (the same program, for that monitor),
// so that every figure is the one form's, centred on its monitor and drawn at its size; the
// monitors without one (or whose process could not start) are covered in black by this process.
// Any of the processes ending ends them all. A process started for one monitor only watches the
// one that started it.
void CoverTheMonitors(TSaverCommandLine& options)
{
    if (options.Companion) {
        WatchCompanion(options.Companion);
        return;
    }
    const std::vector<TSaverWindow> windows =
        SaverWindows(SystemMonitors(), options.Settings.PrimaryOnly);
    if (windows.empty())
        return;
    options.Host.Area = windows[0].Area;
    for (size_t i = 1; i < windows.size(); ++i) {
        const bool started =
            windows[i].Figure &&
            StartCompanion(SaverMonitorArguments(windows[i].Area, HandleForCompanions()));
        if (!started) {
            if (windows[i].Figure)
                std::fprintf(stderr, "tessarine: no figure on the monitor at %d,%d (error %lu)\n",
                             windows[i].Area.Left, windows[i].Area.Top, GetLastError());
            options.Host.BlackAreas.push_back(windows[i].Area);
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The host first: a mistake in the command line is shown in its message box.
    Application->SetBackend(Win32Backend);
    TSaverCommandLine options;
    try {
        options = ParseSaverCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const EArgumentException& e) {
        // Started by the system, a screen saver usually has no standard error: the message also
        // goes to a box.
        Application->ShowException(&e);
        return 2;
    }
    if (options.Mode == TSaverMode::Settings) {
        HWND owner = reinterpret_cast<HWND>(uintptr_t(options.Window));
        if (owner && !IsWindow(owner))
            owner = nullptr;
        ShowSaverSettingsDialog(owner);
        return 0;
    }
    // /s and /p run as the user set them.
    options.Settings = LoadSaverSettings();
    if (options.Mode == TSaverMode::ScreenSaver)
        CoverTheMonitors(options);
    // The window of /p is not there: said in a box, like the other argument errors.
    return RunProgram(Win32Backend, options.Host, options.Settings,
                      [](const EArgumentException& e) { Application->ShowException(&e); });
}
