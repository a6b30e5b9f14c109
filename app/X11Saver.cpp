/*
 * Forks a process for each further monitor with a figure, then runs the program here on the first
 * window. The forks must come first, since the children are ended as soon as this process's own
 * run returns.
 */
#include "app/X11Saver.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "app/Run.h"
#include "platform/Backend.h"
#include "platform/Monitors.h"
#include "platform/sdl/X11Saver.h"

namespace {

void Report(const EArgumentException& e) { ReportError(e.what()); }

}  // namespace

int RunX11Saver(TCommandLine& options)
{
    const std::vector<TSaverWindow> windows =
        SaverWindows(X11DisplayMonitors(), options.Host.PrimaryOnly);
    std::vector<pid_t> others;
    if (!windows.empty())
        options.Host.Area = windows[0].Area;
    const pid_t first = getpid();
    for (size_t i = 1; i < windows.size(); ++i) {
        if (windows[i].Figure) {
            // Output still buffered would be copied into the child and could be written twice.
            std::fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                // Ends when the first process does, however that ends.
                prctl(PR_SET_PDEATHSIG, SIGTERM);
                // If the first process died before prctl took effect, no signal would come; the
                // child then has another parent and ends here.
                if (getppid() != first)
                    return 0;
                options.Host.Area = windows[i].Area;
                options.Host.IgnoreInput = true;
                // The fork copied the black areas gathered so far, which the first process covers
                // itself.
                options.Host.BlackAreas.clear();
                return RunProgram(SdlBackend, options.Host, options.Settings, Report);
            }
            if (pid > 0) {
                others.push_back(pid);
                continue;
            }
            std::fprintf(stderr, "tessarine: no figure on the monitor at %d,%d\n",
                         windows[i].Area.Left, windows[i].Area.Top);
        }
        options.Host.BlackAreas.push_back(windows[i].Area);
    }
    const int code = RunProgram(SdlBackend, options.Host, options.Settings, Report);
    for (pid_t pid : others)
        kill(pid, SIGTERM);
    // Every child has been signalled before the first wait, so they shut down side by side; a wait
    // interrupted by a signal is retried.
    for (pid_t pid : others)
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    return code;
}
