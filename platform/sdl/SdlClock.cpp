// The SDL host's clock and its wait between turns: SDL's millisecond ticks, and on X11 one poll
// on the connections instead of SDL's own wait.
#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlX11.h"
#include "platform/sdl/X11Seen.h"

namespace SdlHost {

uint64_t Milliseconds() { return SDL_GetTicks64(); }

namespace {

volatile sig_atomic_t EndAsked = 0;
// SDL's own handlers of SIGINT and SIGTERM, which ours call on.
struct sigaction SdlInt {}, SdlTerm {};

void Noted(int sig)
{
    EndAsked = 1;
    const struct sigaction& sdl = sig == SIGINT ? SdlInt : SdlTerm;
    if (sdl.sa_handler != SIG_DFL && sdl.sa_handler != SIG_IGN)
        sdl.sa_handler(sig);
}

// Holds the signals that ask the program to end from the last look at SDL's queue to the wait:
// SDL's handler only queues a quit event, and one queued in between would wait for the next
// event on the connection (for good, while nothing is seen and the wait has no timeout). The
// wait lets them through itself (ppoll), so one that came meanwhile ends it at once.
class THeldEndSignals {
public:
    THeldEndSignals()
    {
        sigset_t end;
        sigemptyset(&end);
        sigaddset(&end, SIGINT);
        sigaddset(&end, SIGTERM);
        sigaddset(&end, SIGHUP);
        pthread_sigmask(SIG_BLOCK, &end, &Before);
    }
    ~THeldEndSignals() { pthread_sigmask(SIG_SETMASK, &Before, nullptr); }
    const sigset_t* DuringWait() const { return &Before; }

private:
    sigset_t Before;
};

}  // namespace

void TakeEndSignals()
{
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction& sdl = sig == SIGINT ? SdlInt : SdlTerm;
        sigaction(sig, nullptr, &sdl);
        // A signal the program was started with ignored, or one SDL left alone, stays so.
        if (sdl.sa_handler == SIG_DFL || sdl.sa_handler == SIG_IGN || (sdl.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction mine = sdl;
        mine.sa_handler = Noted;
        sigaction(sig, &mine, nullptr);
    }
}

void ForgetEndSignal() { EndAsked = 0; }

void WaitForEvents(int ms)
{
    // On X11 one poll on the connection: SDL's own wait reads the connection three times over,
    // a dozen system calls a turn and most of what an idle turn costs. What arrives is read by
    // the next turn's SDL_PollEvent; a signal ends the poll early, as it ends SDL's.
    Sdl.DisplayQuiet = Sdl.OwnQuiet = false;
    // Without a timer to wait for (nothing seen), on X11 the wait ends only for news on either
    // connection, a signal, or, with the monitor off, to ask for its power again.
    const int x11Ms = ms < 0 ? X11Seen::RecheckMs() : ms;
    {
        const THeldEndSignals held;
        // A signal noted and not yet read as SDL's quit: the next turn reads it.
        if (EndAsked || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            return;
        const SdlX11::TWaitResult r = SdlX11::WaitForInput(x11Ms, held.DuringWait());
        if (r.Waited) {
            Sdl.DisplayQuiet = !r.Display;
            Sdl.OwnQuiet = !r.Own;
            return;
        }
    }
    // Without an event argument SDL only waits; the event stays queued for the next turn.
    if (ms < 0)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, ms);
}

}  // namespace SdlHost
