#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Run.h"

namespace {

// The one place a program chooses the host it runs on.
const TBackend& ChooseHost(const TCommandLine&)
{
#if defined(_WIN32)
    return Win32Backend;
#elif defined(__EMSCRIPTEN__)
    return WebBackend;
#else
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
        std::fputs(UsageText(), stdout);
        return 0;
    }
    // The window the arguments named is not there: a usage error, said on one line.
    return RunProgram(ChooseHost(options), options.Host, options.Saver,
                      [](const EArgumentException& e) { ReportError(e.what()); });
}
