// Frame cost against screen size, the rasterizer alone, a 4K memset as the yardstick, and heap
// allocations per frame; the ratios the targets name are printed at the end of the run.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "gfx/Raster.h"
#include "platform/headless/HeadlessRun.h"

namespace {
std::atomic<long> Allocations{0};
}

// Every heap allocation of the process is counted.
void* operator new(std::size_t size)
{
    ++Allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Starts the program at the given size; "largest" puts the perspective at -0.1 (a press on the
// top row), where the figure is drawn biggest.
void Frame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    THeadlessRun<Tf> run(f, w, h);
    if (state.range(2))
        Headless::MouseDown(mbLeft, {}, w / 2, 0);
    for (int i = 0; i < 50; ++i)
        Headless::Tick();
    const long before = Allocations;
    for (auto _ : state)
        Headless::Tick();
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(Allocations - before) / double(state.iterations()));
}
BENCHMARK(Frame)
    ->ArgNames({"w", "h", "largest"})
    ->Args({1024, 768, 0})
    ->Args({1920, 1080, 0})
    ->Args({3840, 2160, 0})
    ->Args({1024, 768, 1})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 1})
    ->Unit(benchmark::kMicrosecond);

void Memset4K(benchmark::State& state)
{
    std::vector<uint32_t> pixels(size_t(3840) * 2160);
    uint32_t value = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), int(value++ & 1), pixels.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Memset4K)->Unit(benchmark::kMicrosecond);

// The 48 quads of one frame (front and back faces alike), filled and outlined.
void Rasterizer(benchmark::State& state)
{
    THeadlessRun<Tf> run(f, 1024, 768);
    for (int i = 0; i < 7; ++i)
        Headless::Tick();
    std::vector<std::array<TPoint, 4>> quads;
    for (TFace& face : f->Faces) {
        f->DrawFace(&face);
        quads.push_back({f->PolygonPoints[0], f->PolygonPoints[1], f->PolygonPoints[2], f->PolygonPoints[3]});
    }
    TPixelBuffer& target = f->BackBuffer->Pixels();
    for (auto _ : state)
        for (const auto& q : quads) {
            RasterFillPolygon(target, q.data(), 4, 0x7F7F7F);
            for (int i = 0; i < 4; ++i)
                RasterLine(target, q[size_t(i)], q[size_t((i + 1) % 4)], 0xFFFFFF);
        }
    state.counters["quads"] = double(quads.size());
}
BENCHMARK(Rasterizer)->Unit(benchmark::kMicrosecond);

// Collects the results so the ratios can be printed once every benchmark has run.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            Times[r.benchmark_name()] = r.GetAdjustedRealTime();
            if (r.counters.count("allocs_per_frame"))
                MaxAllocs = std::max(MaxAllocs, double(r.counters.at("allocs_per_frame")));
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
    double MaxAllocs = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Headless::SetEcho(false);
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto time = [&](const char* name) {
        auto it = reporter.Times.find(name);
        return it == reporter.Times.end() ? 0.0 : it->second;
    };
    const double small = time("Frame/w:1024/h:768/largest:0");
    const double big = time("Frame/w:3840/h:2160/largest:0");
    const double bigLargest = time("Frame/w:3840/h:2160/largest:1");
    const double smallLargest = time("Frame/w:1024/h:768/largest:1");
    const double memset4k = time("Memset4K");
    if (small > 0 && big > 0 && memset4k > 0) {
        std::printf("\nratio frame 3840x2160 / frame 1024x768:  %.3f (target <= 1.2)\n", big / small);
        if (smallLargest > 0 && bigLargest > 0)
            std::printf("  at the largest figure:                 %.3f\n", bigLargest / smallLargest);
        std::printf("ratio frame 3840x2160 / 4K memset:       %.3f (target <= 0.5)\n", big / memset4k);
        if (bigLargest > 0)
            std::printf("  at the largest figure:                 %.3f\n", bigLargest / memset4k);
        std::printf("allocations per frame (most of any run): %.3f (target 0)\n", reporter.MaxAllocs);
    }
    benchmark::Shutdown();
    return 0;
}
