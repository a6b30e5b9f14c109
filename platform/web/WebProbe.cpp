// The probe behind the page's test hook (window.tessarine), linked only into the page the tests
// drive: what the program received and did, kept in rings and read through exported functions.
// It only reads: the program runs the same with it as without.
#include <emscripten.h>

#include <cstdint>

#include "platform/Forms.h"
#include "platform/web/WebWatch.h"

namespace {

constexpr uint64_t TimeSlots = 4096;
constexpr uint64_t InputSlots = 1024;

// An input as the program received it, after Tick ticks.
struct TInputRecord {
    uint64_t Tick;
    TInputEvent Event;
};

struct TProbe {
    uint64_t PresentedTicks = 0;
    double TickTimes[TimeSlots] = {};
    uint64_t TickTimesTaken = 0;
    double PresentTimes[TimeSlots] = {};
    uint64_t PresentTimesTaken = 0;
    int PresentRects[TimeSlots] = {};
    TInputRecord Inputs[InputSlots] = {};
    uint64_t InputsTaken = 0;
};

TProbe& Probe()
{
    static TProbe* p = new TProbe;
    return *p;
}

// The watch is set before main runs, so no input, turn or present goes unseen.
[[maybe_unused]] const bool Watching = [] {
    TWebWatch& w = WebWatch();
    w.Input = [](const TInputEvent& e) {
        TProbe& p = Probe();
        p.Inputs[p.InputsTaken++ % InputSlots] = TInputRecord{Application->TimerTicks(), e};
    };
    w.Turn = [](double ms) {
        TProbe& p = Probe();
        p.TickTimes[p.TickTimesTaken++ % TimeSlots] = ms;
    };
    w.Presented = [](double ms, int rects) {
        TProbe& p = Probe();
        p.PresentedTicks = Application->TimerTicks();
        p.PresentRects[p.PresentTimesTaken % TimeSlots] = rects;
        p.PresentTimes[p.PresentTimesTaken++ % TimeSlots] = ms;
    };
    return true;
}();

// The recent entries of a ring, oldest first.
int RecentCount(uint64_t taken, uint64_t slots) { return int(taken < slots ? taken : slots); }
uint64_t RecentSlot(uint64_t taken, uint64_t slots, int i)
{
    return (taken - uint64_t(RecentCount(taken, slots)) + uint64_t(i)) % slots;
}
// The i-th recent entry of a ring of TimeSlots, -1 when there is none.
template <typename T>
double RecentEntry(const T* ring, uint64_t taken, int i)
{
    if (i < 0 || i >= RecentCount(taken, TimeSlots))
        return -1;
    return double(ring[RecentSlot(taken, TimeSlots, i)]);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE double WebProbeTicks() { return double(Application->TimerTicks()); }
extern "C" EMSCRIPTEN_KEEPALIVE double WebProbePresentedTicks() { return double(Probe().PresentedTicks); }
extern "C" EMSCRIPTEN_KEEPALIVE int WebProbeWidth() { return WebScreenSize().X; }
extern "C" EMSCRIPTEN_KEEPALIVE int WebProbeHeight() { return WebScreenSize().Y; }
extern "C" EMSCRIPTEN_KEEPALIVE int WebProbeHidden() { return WebPageHidden() ? 1 : 0; }
extern "C" EMSCRIPTEN_KEEPALIVE double WebProbePresents() { return double(Probe().PresentTimesTaken); }

// The durations in milliseconds of the recent turns that ran a tick and of the recent presents
// (the copy to the canvas), oldest first, and how many rectangles each present sent.
extern "C" EMSCRIPTEN_KEEPALIVE int WebProbeTickTimeCount()
{
    return RecentCount(Probe().TickTimesTaken, TimeSlots);
}
extern "C" EMSCRIPTEN_KEEPALIVE double WebProbeTickTime(int i)
{
    return RecentEntry(Probe().TickTimes, Probe().TickTimesTaken, i);
}
extern "C" EMSCRIPTEN_KEEPALIVE int WebProbePresentTimeCount()
{
    return RecentCount(Probe().PresentTimesTaken, TimeSlots);
}
extern "C" EMSCRIPTEN_KEEPALIVE double WebProbePresentTime(int i)
{
    return RecentEntry(Probe().PresentTimes, Probe().PresentTimesTaken, i);
}
extern "C" EMSCRIPTEN_KEEPALIVE double WebProbePresentRects(int i)
{
    return RecentEntry(Probe().PresentRects, Probe().PresentTimesTaken, i);
}

// The recent input, oldest first. Fields: 0 the ticks before it, 1 the kind (0 move, 1 press,
// 2 key, 3 other), 2 x, 3 y, 4 the shift state (1 Shift, 2 Ctrl, 4 Alt, 8 left, 16 right,
// 32 middle), 5 the key code, 6 the button (0 left, 1 right, 2 middle).
extern "C" EMSCRIPTEN_KEEPALIVE int WebProbeInputCount()
{
    return RecentCount(Probe().InputsTaken, InputSlots);
}
extern "C" EMSCRIPTEN_KEEPALIVE double WebProbeInput(int i, int field)
{
    const TProbe& p = Probe();
    if (i < 0 || i >= WebProbeInputCount())
        return -1;
    const TInputRecord& r = p.Inputs[RecentSlot(p.InputsTaken, InputSlots, i)];
    const TShiftFlag flags[] = {ssShift, ssCtrl, ssAlt, ssLeft, ssRight, ssMiddle};
    int shift = 0;
    for (int b = 0; b < 6; ++b)
        if (r.Event.Shift.Contains(flags[b]))
            shift |= 1 << b;
    int kind = 3;
    switch (r.Event.Kind) {
    case TInputKind::MouseMove: kind = 0; break;
    case TInputKind::MouseDown: kind = 1; break;
    case TInputKind::KeyDown: kind = 2; break;
    default: break;
    }
    switch (field) {
    case 0: return double(r.Tick);
    case 1: return kind;
    case 2: return r.Event.X;
    case 3: return r.Event.Y;
    case 4: return shift;
    case 5: return r.Event.Key;
    case 6: return r.Event.Button;
    default: return -1;
    }
}
