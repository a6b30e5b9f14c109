// The monitors as the X server has them now, for the SDL host, on SdlX11's own connection:
// the primary monitor's area and the largest screen the display can have, from XRandR where
// the server has it, else from the root window.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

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

bool PrimaryArea(SDL_Rect& area)
{
    Display* own = SdlX11::OwnDisplay();
    if (!own)
        return false;
    const Window root = DefaultRootWindow(own);
    bool found = false;
    if (SdlX11::HasRandr()) {
        if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(own, root)) {
            const RROutput primary = XRRGetOutputPrimary(own, root);
            // The primary output first, as SDL numbers the displays; else the first one lit.
            for (int pass = 0; pass < 2 && !found; ++pass) {
                for (int i = 0; i < res->noutput && !found; ++i) {
                    if (pass == 0 && res->outputs[i] != primary)
                        continue;
                    XRROutputInfo* out = XRRGetOutputInfo(own, res, res->outputs[i]);
                    if (out && out->connection == RR_Connected && out->crtc) {
                        if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(own, res, out->crtc)) {
                            if (crtc->width > 0 && crtc->height > 0) {
                                area = SDL_Rect{crtc->x, crtc->y, int(crtc->width), int(crtc->height)};
                                found = true;
                            }
                            XRRFreeCrtcInfo(crtc);
                        }
                    }
                    if (out)
                        XRRFreeOutputInfo(out);
                }
            }
            XRRFreeScreenResources(res);
        }
    }
    if (!found) {
        // Without monitors to ask about, the whole screen is the root window.
        Window r;
        int x, y;
        unsigned w, h, border, depth;
        if (!XGetGeometry(own, root, &r, &x, &y, &w, &h, &border, &depth))
            return false;
        area = SDL_Rect{0, 0, int(w), int(h)};
    }
    return true;
}

}  // namespace SdlX11
