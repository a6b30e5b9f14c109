// The monitors as the X server has them now, for the SDL host, on SdlX11's own connection:
// RandR's monitors (1.5 and later) or Xinerama's heads, the primary monitor's area, and the
// largest screen the display can have, else the root window's size.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <vector>

#include "platform/sdl/SdlX11.h"

namespace SdlX11 {

bool LargestScreen(TPoint& size)
{
    Display* own = SdlX11::OwnDisplay();
    if (!own)
        return false;
    const Window root = DefaultRootWindow(own);
    int minW, minH, maxW = 0, maxH = 0;
    if (SdlX11::HasRandr() && XRRGetScreenSizeRange(own, root, &minW, &minH, &maxW, &maxH) &&
        maxW > 0 && maxH > 0) {
        size = TPoint{maxW, maxH};
        return true;
    }
    Window r;
    int x, y;
    unsigned w, h, border, depth;
    if (!XGetGeometry(own, root, &r, &x, &y, &w, &h, &border, &depth))
        return false;
    size = TPoint{int(w), int(h)};
    return true;
}

std::vector<TMonitor> Monitors()
{
    std::vector<TMonitor> monitors;
    Display* own = SdlX11::OwnDisplay();
    if (!own)
        return monitors;
    const Window root = DefaultRootWindow(own);
    int major = 0, minor = 0;
    if (SdlX11::HasRandr() && XRRQueryVersion(own, &major, &minor) &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        if (XRRMonitorInfo* list = XRRGetMonitors(own, root, True, &count)) {
            for (int i = 0; i < count; ++i) {
                const XRRMonitorInfo& m = list[i];
                monitors.push_back(TMonitor{TRect{m.x, m.y, m.x + m.width, m.y + m.height},
                                            m.primary != 0});
            }
            XRRFreeMonitors(list);
        }
    }
    if (!monitors.empty())
        return monitors;
    int event = 0, error = 0, count = 0;
    if (XineramaQueryExtension(own, &event, &error) && XineramaIsActive(own)) {
        if (XineramaScreenInfo* heads = XineramaQueryScreens(own, &count)) {
            for (int i = 0; i < count; ++i) {
                const XineramaScreenInfo& h = heads[i];
                monitors.push_back(TMonitor{
                    TRect{h.x_org, h.y_org, h.x_org + h.width, h.y_org + h.height}, i == 0});
            }
            XFree(heads);
        }
    }
    return monitors;
}

bool PrimaryArea(SDL_Rect& area)
{
    Display* own = SdlX11::OwnDisplay();
    if (!own)
        return false;
    const std::vector<TMonitor> monitors = Monitors();
    const int primary = PrimaryMonitor(monitors);
    if (primary >= 0) {
        const TRect& r = monitors[size_t(primary)].Area;
        area = SDL_Rect{r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
        return true;
    }
    // Without monitors to ask about, the whole screen is the root window.
    Window r;
    int x, y;
    unsigned w, h, border, depth;
    if (!XGetGeometry(own, DefaultRootWindow(own), &r, &x, &y, &w, &h, &border, &depth))
        return false;
    area = SDL_Rect{0, 0, int(w), int(h)};
    return true;
}

}  // namespace SdlX11
