#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Run.h"

int main(int argc, char** argv)
{
    TCommandLine options;
    try {
        options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc),
                                   std::getenv("XSCREENSAVER_WINDOW"));
    } catch (const EArgumentException& e) {
        std::fprintf(stderr, "tessarine: %s\n", e.what());
        return 2;
    }
    if (options.Help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    // The window the arguments named is not there: a usage error, said on one line.
    return RunProgram(options.Host, options.Saver, [](const EArgumentException& e) {
        std::fprintf(stderr, "tessarine: %s\n", e.what());
    });
}
