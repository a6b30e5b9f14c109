// The Windows host's clock and its wait between turns: milliseconds from the performance
// counter, and MsgWaitForMultipleObjectsEx until the next timer is due, with the system timer at
// its finest period (timeBeginPeriod, 1 ms) so a 10 ms timer ticks 100 times a second.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/win32/Win32Host.h"
#include "platform/win32/Win32Companions.h"

namespace Win32Host {

namespace {

uint64_t CounterFrequency()
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return uint64_t(f.QuadPart);
}

// The performance counter in microseconds; the millisecond clock is its whole milliseconds.
uint64_t ClockMicroseconds()
{
    static const uint64_t frequency = CounterFrequency();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    const uint64_t n = uint64_t(c.QuadPart);
    return n / frequency * 1000000 + n % frequency * 1000000 / frequency;
}

}  // namespace

void StartClock()
{
    // The default timer period is 15.6 ms: every wait would overshoot a 10 ms interval. The
    // finest period lets the wait end within a millisecond of the next tick.
    TIMECAPS caps;
    if (timeGetDevCaps(&caps, sizeof caps) == MMSYSERR_NOERROR) {
        const UINT period = caps.wPeriodMin > 1 ? caps.wPeriodMin : 1;
        if (timeBeginPeriod(period) == TIMERR_NOERROR)
            Win.TimerPeriod = period;
    }
}

void StopClock()
{
    if (Win.TimerPeriod)
        timeEndPeriod(Win.TimerPeriod);
    Win.TimerPeriod = 0;
}

uint64_t Milliseconds()
{
    Win.LastReading = ClockMicroseconds() / 1000;
    return Win.LastReading;
}

void WaitForEvents(int ms)
{
    DWORD timeout = INFINITE;
    if (ms >= 0) {
        // The scheduler computed the wait from its last clock reading, and presenting the frame
        // has used some of it since: the wait ends when the clock reaches the reading plus ms.
        // A wait ends on average half a millisecond after its timeout (at the next tick of the
        // 1 ms system timer), so the timeout is the remaining time less that half, rounded up:
        // the wake-up then falls in the millisecond the timer is due, the next one is due
        // exactly an interval later, and a 10 ms timer ticks 100 times a second rather than
        // drifting to every 11 ms. A wake-up just short of the due time costs one more turn,
        // which waits at least a millisecond rather than spinning.
        const int64_t left = int64_t((Win.LastReading + uint64_t(ms)) * 1000) -
                             int64_t(ClockMicroseconds());
        timeout = left <= 0 ? 0 : DWORD(std::max<int64_t>(1, (left - 500 + 999) / 1000));
    }
    // Returns for anything in the queue, including input that an earlier peek saw but left.
    // Or for a screen saver's companion process to end.
    // Or for the process of the window the program's is a child of to end.
    // The wait takes one handle fewer than MAXIMUM_WAIT_OBJECTS, the queue being the last.
    HANDLE handles[MAXIMUM_WAIT_OBJECTS - 1];
    const DWORD room = DWORD(std::size(handles)) - (Win.ParentProcess ? 1 : 0);
    DWORD count = 0;
    const HANDLE* companions = CompanionHandles(count);
    count = std::min(count, room);
    std::copy_n(companions, count, handles);
    if (Win.ParentProcess)
        handles[count++] = Win.ParentProcess;
    // Waiting for nothing but a message (nothing is seen): the system timer goes back to its
    // usual period meanwhile, as the fine one keeps the whole system waking more often.
    const bool coarse = timeout == INFINITE && Win.TimerPeriod;
    if (coarse)
        StopClock();
    MsgWaitForMultipleObjectsEx(count, handles, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (coarse)
        StartClock();
}

}  // namespace Win32Host
