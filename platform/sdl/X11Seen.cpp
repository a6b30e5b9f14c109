// The SDL host's window on an X server: whether any of it can be seen. See X11Seen.h.
#include "platform/sdl/X11Seen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#ifdef TESSARINE_X11_DPMS
#include <X11/extensions/dpms.h>
#endif

namespace X11Seen {

namespace {

// How often the monitor's power is asked while the program runs: a round trip a second.
constexpr uint64_t PowerPeriodMs = 1000;

struct TSeenState {
    Display* Connection;
    Window Watched;
    Atom WmState;
    Atom WmHidden;
    bool Mapped;
    bool Obscured;
    bool Hidden;
    bool PowerKnown;
    bool PowerOff;
    bool HasDpms;
    uint64_t PowerAsked;
};

// Trivially destructible, as the host's other X state.
TSeenState V{};

void ReadWmState()
{
    V.Hidden = false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(V.Connection, V.Watched, V.WmState, 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data && type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
            V.Hidden = V.Hidden || atoms[i] == V.WmHidden;
    }
    if (data)
        XFree(data);
}

bool MonitorOff()
{
#ifdef TESSARINE_X11_DPMS
    if (!V.HasDpms)
        return false;
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    if (!DPMSInfo(V.Connection, &level, &enabled))
        return false;
    // "Disabled" only means the server's own timers do not power it down: `xset dpms force off`
    // still does, and the level says so.
    return level != DPMSModeOn;
#else
    return false;
#endif
}

}  // namespace

void Watch(Display* display, unsigned long window, bool root)
{
    V = TSeenState{};
    V.Connection = display;
    V.Watched = Window(window);
    V.Mapped = true;
#ifdef TESSARINE_X11_DPMS
    int eventBase = 0, errorBase = 0;
    V.HasDpms = DPMSQueryExtension(display, &eventBase, &errorBase) && DPMSCapable(display);
#endif
    if (!display || !window || root)
        return;
    V.WmState = XInternAtom(display, "_NET_WM_STATE", False);
    V.WmHidden = XInternAtom(display, "_NET_WM_STATE_HIDDEN", False);
    // Added to what this connection selects on the window already (a foreign window's size).
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display, V.Watched, &a))
        return;
    XSelectInput(display, V.Watched,
                 a.your_event_mask | StructureNotifyMask | VisibilityChangeMask |
                     PropertyChangeMask);
    // Watched from when it is shown: the program's own window is mapped by then, a foreign one
    // is as its owner left it.
    V.Mapped = a.map_state != IsUnmapped;
    ReadWmState();
    XFlush(display);
}

void Forget() { V = TSeenState{}; }

bool Take(const XEvent& e)
{
    if (!V.Watched || e.xany.window != V.Watched)
        return false;
    switch (e.type) {
    case MapNotify:
        V.Mapped = true;
        return true;
    case UnmapNotify:
        V.Mapped = false;
        return true;
    case VisibilityNotify:
        V.Obscured = e.xvisibility.state == VisibilityFullyObscured;
        return true;
    case PropertyNotify:
        if (e.xproperty.atom == V.WmState)
            ReadWmState();
        return true;
    default:
        return false;
    }
}

bool Seen(uint64_t nowMs)
{
    if (!V.Connection)
        return true;
    if (V.HasDpms && (!V.PowerKnown || nowMs - V.PowerAsked >= PowerPeriodMs)) {
        V.PowerOff = MonitorOff();
        V.PowerKnown = true;
        V.PowerAsked = nowMs;
    }
    return V.Mapped && !V.Obscured && !V.Hidden && !V.PowerOff;
}

int RecheckMs()
{
    const bool otherwiseSeen = V.Mapped && !V.Obscured && !V.Hidden;
    return V.Connection && V.PowerOff && otherwiseSeen ? int(PowerPeriodMs) : -1;
}

}  // namespace X11Seen
