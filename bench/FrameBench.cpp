// Frame cost against screen size, the rasterizer alone, a 4K memset as the yardstick, and heap
// allocations per frame; the ratios the targets name are printed at the end of the run.
// Given the other builds, it also measures the frame with the software extended type
// (--software=BENCH, this benchmark built with TESSARINE_SOFT_EXTENDED) and under node
// (--wasm='node tessarine_frametime.js', compared with --frametime=the native tessarine_frametime).
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "platform/Raster.h"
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
            CpuTimes[r.benchmark_name()] = r.GetAdjustedCPUTime();
            if (r.counters.count("allocs_per_frame"))
                MaxAllocs = std::max(MaxAllocs, double(r.counters.at("allocs_per_frame")));
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
    std::map<std::string, double> CpuTimes;
    double MaxAllocs = 0;
};

}  // namespace

namespace {

// The number after key in the output of a command, or 0.
double Run(const std::string& command, const std::string& key)
{
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0;
    double value = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        if (text.rfind(key, 0) == 0)
            value = std::atof(text.c_str() + key.size());
    }
    pclose(pipe);
    return value;
}

struct TTimes {
    double Real = 0, Cpu = 0;
};

// Keeps the times of the one benchmark it is given and prints nothing.
class TQuietReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            Times.Real = r.GetAdjustedRealTime();
            Times.Cpu = r.GetAdjustedCPUTime();
        }
    }
    TTimes Times;
};

// The real and CPU time of one benchmark of another build of this program, from its console
// output ("NAME  TIME us  CPU us ...").
TTimes OtherBuild(const std::string& binary, const std::string& name)
{
    const std::string command =
        "'" + binary + "' --benchmark_filter='^" + name + "$' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    TTimes value;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        // The console reporter colours its lines whatever it is told: the escapes go first.
        std::string text;
        for (const char* c = line; *c; ++c) {
            if (*c == '\x1b') {
                while (*c && *c != 'm')
                    ++c;
                if (!*c)
                    break;
                continue;
            }
            text += *c;
        }
        char unit[8];
        if (text.rfind(name + " ", 0) == 0)
            std::sscanf(text.c_str() + name.size(), "%lf %7s %lf", &value.Real, unit, &value.Cpu);
    }
    pclose(pipe);
    return value;
}

// Takes --NAME=VALUE out of the arguments, so the benchmark library does not see it.
std::string Option(int& argc, char** argv, const std::string& name)
{
    const std::string prefix = "--" + name + "=";
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind(prefix, 0) == 0) {
            const std::string value = argv[i] + prefix.size();
            for (int j = i; j < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return value;
        }
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string software = Option(argc, argv, "software");
    const std::string wasm = Option(argc, argv, "wasm");
    const std::string frametime = Option(argc, argv, "frametime");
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
    if (!software.empty() && small > 0) {
        // Native and software frames measured by turns, five times each, and the fastest of
        // each compared: the machine is shared, and a frame's rasterizing alone wanders by a
        // third between runs. CPU time as well as real time.
        const char* name = "Frame/w:1024/h:768/largest:0";
        TTimes native{small, reporter.CpuTimes[name]}, soft;
        for (int turn = 0; turn < 5; ++turn) {
            if (turn > 0) {
                TQuietReporter quiet;
                benchmark::RunSpecifiedBenchmarks(&quiet, std::string("^") + name + "$");
                native.Real = std::min(native.Real, quiet.Times.Real);
                native.Cpu = std::min(native.Cpu, quiet.Times.Cpu);
            }
            const TTimes t = OtherBuild(software, name);
            if (t.Real > 0 && (soft.Real == 0 || t.Real < soft.Real))
                soft.Real = t.Real;
            if (t.Cpu > 0 && (soft.Cpu == 0 || t.Cpu < soft.Cpu))
                soft.Cpu = t.Cpu;
        }
        if (soft.Real > 0 && soft.Cpu > 0 && native.Cpu > 0)
            std::printf("ratio frame 1024x768 software extended / native: %.3f, in CPU time %.3f (target <= 1.5;"
                        " fastest of 5: %.1f / %.1f us, CPU %.1f / %.1f us)\n",
                        soft.Real / native.Real, soft.Cpu / native.Cpu, soft.Real, native.Real, soft.Cpu, native.Cpu);
    }
    if (!wasm.empty() && !frametime.empty()) {
        double native = 0, node = 0;
        for (int turn = 0; turn < 3; ++turn) {
            const double n = Run(frametime + " 1024 768 2000", "frametime_us");
            const double w = Run(wasm + " 1024 768 2000", "frametime_us");
            native = native == 0 || (n > 0 && n < native) ? n : native;
            node = node == 0 || (w > 0 && w < node) ? w : node;
        }
        if (native > 0 && node > 0)
            std::printf("frame 1024x768 as WebAssembly under node: %.1f us, native %.1f us (%.2f times;"
                        " fastest of 3, by the clock)\n",
                        node, native, node / native);
    }
    benchmark::Shutdown();
    return 0;
}
