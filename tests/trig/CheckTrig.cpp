// Every finite float through the project's sine and cosine, against MPFR's correctly rounded
// values and against glibc's x87 sinl/cosl rounded to float; any difference is printed and
// makes the exit code 1. Also lists the angles whose results needed the double-double
// evaluation, and the one nearest a multiple of pi/2.
//
//   tessarine_check_trig [THREADS [FROM TO]]     (FROM, TO: bit patterns of non-negative floats)
//
// The negative floats are checked through symmetry: the routine's own results for -x are
// compared bit for bit with those for x (sin odd, cos even), and so are glibc's; MPFR's
// correctly rounded values are symmetric by definition.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "geometry/BitsAs.h"
#include "geometry/Trig.h"
#include "support/TrigReference.h"

namespace {

uint32_t Bits(float v) { return BitsAs<uint32_t>(v); }

float FromBits(uint32_t b) { return BitsAs<float>(b); }

uint32_t End = 0x7F800000;  // the non-negative finite floats are 0 .. End - 1
constexpr uint32_t Block = 1 << 16;

struct TShared {
    std::atomic<uint32_t> Next{0};
    std::atomic<uint64_t> Done{0};
    std::atomic<uint64_t> Differences{0};
    std::atomic<uint64_t> GlibcDifferences{0};
    std::atomic<uint64_t> Slow{0};
    // For comparison only: how often other ways of getting a float sine or cosine miss.
    std::atomic<uint64_t> ViaDoubleMisses{0};
    std::atomic<uint64_t> SinfMisses{0};
    std::mutex Lock;
    std::vector<float> SlowAngles;
};

void Report(TShared& s, const char* what, float x, TSinCos got, TSinCos want)
{
    std::lock_guard<std::mutex> guard(s.Lock);
    std::printf("DIFFERENCE %s at x = %a: sin %a cos %a, expected %a %a\n", what, double(x), double(got.Sin),
                double(got.Cos), double(want.Sin), double(want.Cos));
    std::fflush(stdout);
}

bool Same(TSinCos a, TSinCos b) { return Bits(a.Sin) == Bits(b.Sin) && Bits(a.Cos) == Bits(b.Cos); }

void Work(TShared& s)
{
    for (;;) {
        const uint32_t start = s.Next.fetch_add(Block);
        if (start >= End)
            return;
        const uint32_t stop = End - start < Block ? End : start + Block;
        uint64_t slow = 0, viaDouble = 0, sinf = 0;
        for (uint32_t b = start; b < stop; ++b) {
            const float x = FromBits(b);
            TrigDetail::TPath path;
            const TSinCos ours = TrigDetail::SinCos(x, path);
            if (path != TrigDetail::TPath::Fast) {
                ++slow;
                std::lock_guard<std::mutex> guard(s.Lock);
                s.SlowAngles.push_back(x);
                // At once, so that a run cut short still leaves its findings.
                std::printf("check-trig: double-double at %a\n", double(x));
                std::fflush(stdout);
            }
            const TSinCos mpfr = MpfrSinCos(x);
            if (!Same(ours, mpfr) || path == TrigDetail::TPath::Undecided) {
                s.Differences++;
                Report(s, path == TrigDetail::TPath::Undecided ? "mpfr (undecided)" : "mpfr", x, ours, mpfr);
            }
            viaDouble += !Same({float(std::sin(double(x))), float(std::cos(double(x)))}, mpfr);
            sinf += !Same({std::sin(x), std::cos(x)}, mpfr);
            const TSinCos glibc{float(sinl(x)), float(cosl(x))};
            if (!Same(ours, glibc)) {
                s.GlibcDifferences++;
                Report(s, "glibc", x, ours, glibc);
            }
            const TSinCos mine = SinCos(-x);
            const TSinCos glibcNegative{float(sinl(-x)), float(cosl(-x))};
            const TSinCos mirrored{FromBits(Bits(ours.Sin) ^ 0x80000000u), ours.Cos};
            if (!Same(mine, mirrored)) {
                s.Differences++;
                Report(s, "symmetry", -x, mine, mirrored);
            }
            if (!Same(glibcNegative, mirrored)) {
                s.GlibcDifferences++;
                Report(s, "glibc", -x, glibcNegative, mirrored);
            }
        }
        s.Slow += slow;
        s.ViaDoubleMisses += viaDouble;
        s.SinfMisses += sinf;
        s.Done += stop - start;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const unsigned threads = argc > 1 ? unsigned(std::atoi(argv[1])) : std::max(1u, std::thread::hardware_concurrency());
    const auto start = std::chrono::steady_clock::now();
    TShared shared;
    uint32_t from = 0;
    if (argc > 3) {
        from = uint32_t(std::strtoul(argv[2], nullptr, 0));
        End = std::min(uint32_t(std::strtoul(argv[3], nullptr, 0)), End);
    }
    shared.Next = from;
    const uint64_t count = End - from;
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back(Work, std::ref(shared));
    // Progress about once a minute.
    std::thread progress([&] {
        for (;;) {
            for (int i = 0; i < 600 && shared.Done < count; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const uint64_t done = shared.Done;
            if (done >= count)
                return;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("check-trig: %5.1f%% after %.0f s\n", 100.0 * double(done) / double(count), seconds);
            std::fflush(stdout);
        }
    });
    for (std::thread& t : pool)
        t.join();
    progress.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("check-trig: needed the double-double evaluation (%zu):", shared.SlowAngles.size());
    std::sort(shared.SlowAngles.begin(), shared.SlowAngles.end());
    for (const float x : shared.SlowAngles)
        std::printf(" %a", double(x));
    std::printf("\n");
    std::printf("check-trig: %llu finite floats (x and -x) in %.0f s on %u threads: "
                "%llu differences from MPFR or symmetry, %llu from glibc's sinl/cosl\n",
                static_cast<unsigned long long>(2 * count), seconds, threads,
                static_cast<unsigned long long>(shared.Differences.load()),
                static_cast<unsigned long long>(shared.GlibcDifferences.load()));
    std::printf("check-trig: for comparison, non-negative floats where float(sin/cos(double)) misses: %llu, "
                "where sinf/cosf miss: %llu\n",
                static_cast<unsigned long long>(shared.ViaDoubleMisses.load()),
                static_cast<unsigned long long>(shared.SinfMisses.load()));
    return shared.Differences == 0 && shared.GlibcDifferences == 0 ? 0 : 1;
}
