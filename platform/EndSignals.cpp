/*
 * Blocks and unblocks one shared set of signals in the calling thread's mask, so both calls cover
 * the same ones.
 */
#include "platform/EndSignals.h"

#if defined(_WIN32) || defined(__EMSCRIPTEN__)

void HoldEndSignals() {}
void ReleaseEndSignals() {}

#else

#include <signal.h>

namespace {

sigset_t EndSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

void HoldEndSignals()
{
    const sigset_t set = EndSignals();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void ReleaseEndSignals()
{
    const sigset_t set = EndSignals();
    // A signal held pending is delivered once unblocked, so handlers must be installed before.
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

#endif
