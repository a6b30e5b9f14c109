/*
 * Works out where the program shows itself from a list of monitor areas. PrimaryMonitor picks the
 * index the other two functions build on: PictureInWindow cuts that monitor's area out of a
 * window, and SaverWindows lists it first and then adds the remaining distinct areas.
 */
#include "platform/Monitors.h"

#include <cstddef>

namespace {

bool SameArea(const TRect& a, const TRect& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

}  // namespace

int PrimaryMonitor(const std::vector<TMonitor>& monitors)
{
    int first = -1;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (IsEmpty(monitors[i].Area))
            continue;
        // Returning here lets a marked monitor win over an unmarked one listed earlier, which
        // first only remembers as the fallback.
        if (monitors[i].Primary)
            return int(i);
        if (first < 0)
            first = int(i);
    }
    return first;
}

TRect PictureInWindow(const std::vector<TMonitor>& monitors, const TRect& window)
{
    const TRect whole{0, 0, window.Right - window.Left, window.Bottom - window.Top};
    const int primary = PrimaryMonitor(monitors);
    if (primary < 0)
        return whole;
    const TRect shown = Intersect(monitors[std::size_t(primary)].Area, window);
    if (IsEmpty(shown))
        return whole;
    // From desktop to window coordinates: with window.Left at -1920, a part from 0 to 1920 becomes
    // 1920 to 3840.
    return TRect{shown.Left - window.Left, shown.Top - window.Top, shown.Right - window.Left,
                 shown.Bottom - window.Top};
}

std::vector<TSaverWindow> SaverWindows(const std::vector<TMonitor>& monitors, bool primaryOnly)
{
    std::vector<TSaverWindow> windows;
    const int primary = PrimaryMonitor(monitors);
    if (primary < 0)
        return windows;
    windows.push_back(TSaverWindow{monitors[std::size_t(primary)].Area, true});
    for (const TMonitor& m : monitors) {
        if (IsEmpty(m.Area))
            continue;
        bool known = false;
        // The primary's area is already listed, so this also keeps the loop from giving it a
        // second window.
        for (const TSaverWindow& w : windows)
            known = known || SameArea(w.Area, m.Area);
        if (!known)
            windows.push_back(TSaverWindow{m.Area, !primaryOnly});
    }
    return windows;
}
