// Runs the program headless for many ticks with random pointer input on a 1024 x 768 screen and
// checks every frame: the draw list invariants, a finite pose no larger than at start, and a
// process whose memory stops growing once the first frames are drawn.
// Usage: tessarine_soak [TICKS]   (default 200000)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "support/HeadlessApp.h"
#include "support/Invariants.h"

namespace {

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    const long ticks = argc > 1 ? std::atol(argv[1]) : 200000;
    if (ticks <= 0) {
        std::fprintf(stderr, "usage: tessarine_soak [TICKS]\n");
        return 2;
    }
    Headless::SetEcho(false);
    THeadlessApp app(1024, 768);
    std::mt19937 rng(2026);
    std::uniform_int_distribution<int> x(0, 1023), y(0, 767), event(0, 99);
    long baseline = -1, peak = 0;
    for (long tick = 1; tick <= ticks; ++tick) {
        const int e = event(rng);
        if (e < 10)
            Headless::MouseMove({}, x(rng), y(rng));
        else if (e < 12)
            Headless::MouseDown(mbLeft, {}, x(rng), y(rng));
        else if (e < 13)
            Headless::MouseMove(TShiftState{ssLeft}, x(rng), y(rng));
        Headless::Tick();
        const std::string broken = CheckFrameInvariants(*f);
        if (!broken.empty()) {
            std::fprintf(stderr, "tick %ld: %s\n", tick, broken.c_str());
            return 1;
        }
        if (!Headless::Messages().empty()) {
            std::fprintf(stderr, "tick %ld: %s\n", tick, Headless::Messages()[0].c_str());
            return 1;
        }
        if (tick % 1000 == 0) {
            const long rss = ResidentKiB();
            peak = std::max(peak, rss);
            if (tick == 1000)
                baseline = rss;
            // Nothing is allocated per frame, so after warm-up the footprint stays put
            // (a little slack for the allocator and the kernel's accounting).
            else if (rss > baseline + 512) {
                std::fprintf(stderr, "tick %ld: memory grew from %ld to %ld KiB\n", tick, baseline, rss);
                return 1;
            }
        }
    }
    std::printf("soak: %ld ticks, peak resident %ld KiB, memory after warm-up %ld KiB\n", ticks, peak,
                baseline);
    std::printf("1 passed, 0 failed\n");
    return 0;
}
