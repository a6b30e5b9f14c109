// The SDL host's messages: the error line on standard error and, when a display is up and the
// behaviour allows boxes, a message box that a signal or a close request can still end.
#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <string>

#include "platform/sdl/SdlHost.h"

namespace SdlHost {

namespace {

// While a message box is up the loop stands still, and SDL's signal handlers only queue a quit
// event: SIGINT and SIGTERM would wait until someone dismisses the box. For that time they end
// the process at once, with the status it would have ended with (0 while it runs, 1 when the box
// reports the failure that ends it). SDL shows the box from a child process, which is told to
// die with its parent so that no box outlives the program.
volatile sig_atomic_t BoxExitCode = 1;
volatile sig_atomic_t BoxOpening = 0;
pid_t BoxParent = 0;

void EndDuringBox(int) { _exit(BoxExitCode); }

void BoxChildStarts()
{
    if (!BoxOpening)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != BoxParent)
        _exit(1);
}

class TBoxSignals {
public:
    TBoxSignals()
    {
        static const bool registered = pthread_atfork(nullptr, nullptr, BoxChildStarts) == 0;
        (void)registered;
        BoxExitCode = Application->Running() ? 0 : 1;
        BoxParent = getpid();
        Take(SIGINT, OldInt);
        Take(SIGTERM, OldTerm);
        BoxOpening = 1;
    }
    ~TBoxSignals()
    {
        BoxOpening = 0;
        sigaction(SIGINT, &OldInt, nullptr);
        sigaction(SIGTERM, &OldTerm, nullptr);
    }
    TBoxSignals(const TBoxSignals&) = delete;
    TBoxSignals& operator=(const TBoxSignals&) = delete;

private:
    static void Take(int sig, struct sigaction& old)
    {
        sigaction(sig, nullptr, &old);
        // A signal the program was started with ignored stays ignored.
        if (old.sa_handler == SIG_IGN)
            return;
        struct sigaction now {};
        now.sa_handler = EndDuringBox;
        sigemptyset(&now.sa_mask);
        sigaction(sig, &now, nullptr);
    }
    struct sigaction OldInt {};
    struct sigaction OldTerm {};
};

}  // namespace

void ShowMessage(const std::string& text)
{
    ReportError(text);
    if (!Sdl.VideoUp || !Sdl.Behaviour.MessageBoxes)
        return;
    TBoxSignals signalsEndTheBox;
    // A signal or close request that came before the box took the signals has asked the program
    // to end already: it ends without waiting for an answer.
    SDL_PumpEvents();
    if (SDL_HasEvent(SDL_QUIT))
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Tessarine", text.c_str(), Sdl.Window);
}

}  // namespace SdlHost
