#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Unit1.h"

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
    Application->SetHostSettings(options.Host);
    try {
        Application->Initialize();
        Application->CreateForm(f);
        Application->Run();
    } catch (const EArgumentException& e) {
        // The window the arguments named is not there: a usage error, said on one line.
        std::fprintf(stderr, "tessarine: %s\n", e.what());
        return 2;
    } catch (const Exception& e) {
        Application->ShowException(&e);
        // A start-up that failed is reported as a failure, and so is a window that can no
        // longer be drawn on.
        return 1;
    }
    return 0;
}
