// The SDL host's clock and its wait between turns: SDL's millisecond ticks, and on X11 one poll
// on the connections instead of SDL's own wait.
#include <SDL.h>

#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlX11.h"
#include "platform/sdl/X11Seen.h"

namespace SdlHost {

uint64_t Milliseconds() { return SDL_GetTicks64(); }

void WaitForEvents(int ms)
{
    // On X11 one poll on the connection: SDL's own wait reads the connection three times over,
    // a dozen system calls a turn and most of what an idle turn costs. What arrives is read by
    // the next turn's SDL_PollEvent; a signal ends the poll early, as it ends SDL's.
    Sdl.DisplayQuiet = Sdl.OwnQuiet = false;
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        return;
    // Without a timer to wait for (nothing seen), on X11 the wait ends only for news on either
    // connection, a signal, or, with the monitor off, to ask for its power again.
    if (ms < 0)
        ms = X11Seen::RecheckMs();
    {
        const SdlX11::TWaitResult r = SdlX11::WaitForInput(ms);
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
