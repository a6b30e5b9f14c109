// The entry point of tessarine.scr, the Windows screen saver: the same program, started by the
// system's screen-saver settings with their own command line (see ParseSaverCommandLine).
#include <cstdint>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/SaverDialog.h"
#include "app/Run.h"
#include "app/Unit1.h"

#include <windows.h>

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
    options.Saver = LoadSaverSettings();
    // The window of /p is not there: said in a box, like the other argument errors.
    return RunProgram(Win32Backend, options.Host, options.Saver,
                      [](const EArgumentException& e) { Application->ShowException(&e); });
}
