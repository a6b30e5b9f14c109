// What a tick costs and what bounds it: the frame against screen size, a whole tick (frame and
// present into an in-memory screen image) against screen size, the rasterizer against a memset
// of as many pixels as it writes, a 4K memset as the yardstick, and heap allocations per tick.
// The ratios the targets name are printed at the end of the run.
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
#include "support/RasterIsaSeam.h"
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

const char* IsaName(TRasterIsa isa)
{
    switch (isa) {
    case TRasterIsa::Portable: return "portable";
    case TRasterIsa::Sse2: return "sse2";
    case TRasterIsa::Avx2: return "avx2";
    }
    return "?";
}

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

// A whole tick as the user pays for it, less the window system: the pointer off the centre (up
// and to the right, as scripts/cpu.sh puts it), the frame, and the present. The screen image is
// memory of the benchmark's own. "lent": it is the window's pixels, as on an X server with shared
// memory or a Windows DIB section, and presenting takes the changed rectangles. "copied": the
// window keeps its pixels and presenting copies those rectangles into the image.
void Tick(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const bool lent = state.range(2) != 0;
    THeadlessRun<Tf> run(f, w, h);
    TPixelBuffer& window = f->WindowPixels();
    std::vector<uint32_t> screen(size_t(w) * size_t(h));
    if (lent)
        window.Lend(screen.data());
    int64_t presented = 0, sent = 0;
    const auto tick = [&] {
        // The host's turn decides the rectangles (see TPresenter); sending them is the copy.
        Headless::Tick();
        const TPresentPlan& plan = Headless::LastPresent();
        sent += plan.Count;
        for (int i = 0; i < plan.Count; ++i) {
            const TRect& r = plan.Rects[i];
            presented += int64_t(r.Right - r.Left) * (r.Bottom - r.Top);
            if (!lent)
                for (int y = r.Top; y < r.Bottom; ++y)
                    std::memcpy(&screen[size_t(y) * size_t(w) + size_t(r.Left)],
                                window.Row(y) + r.Left,
                                size_t(r.Right - r.Left) * sizeof(uint32_t));
        }
    };
    Headless::MouseMove({}, w * 11 / 16, h / 3);
    for (int i = 0; i < 50; ++i)
        tick();
    presented = sent = 0;
    const long before = Allocations;
    for (auto _ : state)
        tick();
    state.counters["allocs_per_tick"] =
        benchmark::Counter(double(Allocations - before) / double(state.iterations()));
    state.counters["px_presented"] =
        benchmark::Counter(double(presented) / double(state.iterations()));
    state.counters["rects"] = benchmark::Counter(double(sent) / double(state.iterations()));
    if (lent)
        window.Unlend();
}
BENCHMARK(Tick)
    ->ArgNames({"w", "h", "lent"})
    ->Args({1024, 768, 1})
    ->Args({1920, 1080, 1})
    ->Args({3840, 2160, 1})
    ->Args({1024, 768, 0})
    ->Args({3840, 2160, 0})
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

// The 48 quads of a frame at 1024x768 (front and back faces alike), and how many pixel writes
// filling and outlining them takes, each primitive counted on its own.
struct TFrameQuads {
    std::vector<std::array<TPoint, 4>> Quads;
    int64_t Writes = 0;
    // The same writes as runs of a row, in drawing order: what the pixels of a frame cost when
    // each run is one memset, on the buffer the rasterizer draws on.
    struct TRun {
        int Y, X, Length;
    };
    std::vector<TRun> Runs;
};

const TFrameQuads& FrameQuads()
{
    static const TFrameQuads quads = [] {
        TFrameQuads q;
        THeadlessRun<Tf> run(f, 1024, 768);
        for (int i = 0; i < 7; ++i)
            Headless::Tick();
        for (TFace& face : f->Faces) {
            f->DrawFace(&face);
            q.Quads.push_back({f->PolygonPoints[0], f->PolygonPoints[1], f->PolygonPoints[2],
                               f->PolygonPoints[3]});
        }
        TPixelBuffer scratch;
        scratch.Resize(1024, 768);
        const auto count = [&] {
            int64_t n = 0;
            for (int y = 0; y < scratch.Height(); ++y) {
                const uint32_t* row = scratch.Row(y);
                for (int x = 0; x < scratch.Width();) {
                    if (!row[x]) {
                        ++x;
                        continue;
                    }
                    const int start = x;
                    while (x < scratch.Width() && row[x])
                        ++x;
                    q.Runs.push_back({y, start, x - start});
                    n += x - start;
                }
            }
            return n;
        };
        for (const auto& quad : q.Quads) {
            RasterFillRect(scratch, scratch.Bounds(), 0);
            RasterFillPolygon(scratch, quad.data(), 4, 1);
            q.Writes += count();
            for (int i = 0; i < 4; ++i) {
                RasterFillRect(scratch, scratch.Bounds(), 0);
                RasterLine(scratch, quad[size_t(i)], quad[size_t((i + 1) % 4)], 1);
                q.Writes += count();
            }
        }
        return q;
    }();
    return quads;
}

// The rasterizer alone on a frame's quads, telling the damage what it wrote as the canvas does,
// once per instruction set the processor has.
void Rasterizer(benchmark::State& state)
{
    const TRasterIsa isa = TRasterIsa(state.range(0));
    if (!RasterIsaAvailable(isa)) {
        state.SkipWithError("the processor lacks this instruction set");
        return;
    }
    const TRasterIsa saved = RasterIsa();
    SetRasterIsa(isa);
    const TFrameQuads& q = FrameQuads();
    TPixelBuffer target;
    target.Resize(1024, 768);
    TDamage& ink = target.Damage();
    for (auto _ : state)
        for (const auto& quad : q.Quads) {
            RasterFillPolygon(target, quad.data(), 4, 0x7F7F7F, &ink);
            for (int i = 0; i < 4; ++i)
                RasterLine(target, quad[size_t(i)], quad[size_t((i + 1) % 4)], 0xFFFFFF, &ink);
        }
    SetRasterIsa(saved);
    state.SetLabel(IsaName(isa));
    state.counters["quads"] = double(q.Quads.size());
    state.counters["px_written"] = double(q.Writes);
}
BENCHMARK(Rasterizer)
    ->ArgName("isa")
    ->Arg(int(TRasterIsa::Portable))
    ->Arg(int(TRasterIsa::Sse2))
    ->Arg(int(TRasterIsa::Avx2))
    ->Unit(benchmark::kMicrosecond);

// The per-pixel floor: one memset of as many pixels as the rasterizer writes for those quads.
void MemsetFramePixels(benchmark::State& state)
{
    const TFrameQuads& q = FrameQuads();
    std::vector<uint32_t> pixels(size_t(q.Writes));
    uint32_t value = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), int(value++ & 1), pixels.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["px"] = double(q.Writes);
}
BENCHMARK(MemsetFramePixels)->Unit(benchmark::kMicrosecond);

// A floor nearer the rasterizer's work: one memset a run of those pixels, where they lie in a
// 1024x768 buffer. Spans a few dozen pixels long, scattered over rows 4 KB apart, cost several
// times what one memset of all of them costs.
void MemsetFrameRuns(benchmark::State& state)
{
    const TFrameQuads& q = FrameQuads();
    std::vector<uint32_t> pixels(size_t(1024) * 768);
    uint32_t value = 0;
    for (auto _ : state) {
        const int v = int(value++ & 1);
        for (const TFrameQuads::TRun& r : q.Runs)
            std::memset(pixels.data() + size_t(r.Y) * 1024 + size_t(r.X), v,
                        size_t(r.Length) * sizeof(uint32_t));
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.counters["runs"] = double(q.Runs.size());
}
BENCHMARK(MemsetFrameRuns)->Unit(benchmark::kMicrosecond);

// Collects the results so the ratios can be printed once every benchmark has run.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            Times[r.benchmark_name()] = r.GetAdjustedCPUTime();
            for (const char* counter : {"allocs_per_frame", "allocs_per_tick"})
                if (r.counters.count(counter))
                    MaxAllocs[counter] =
                        std::max(MaxAllocs[counter], double(r.counters.at(counter)));
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times;
    std::map<std::string, double> MaxAllocs;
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

// Keeps the CPU time of the benchmark it is given and prints nothing.
class TQuietReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            Cpu = r.GetAdjustedCPUTime();
    }
    double Cpu = 0;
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
    // CPU time, not wall time: the machine these run on is shared, and a tick waits for nothing.
    auto time = [&](const std::string& name) {
        auto it = reporter.Times.find(name);
        return it == reporter.Times.end() ? 0.0 : it->second;
    };
    auto ratio = [&](const char* what, double a, double b, const char* target) {
        if (a > 0 && b > 0)
            std::printf("%-52s %7.3f  %s\n", what, a / b, target);
    };
    std::printf("\nRatios (CPU time, this run):\n");
    const double memsetPixels = time("MemsetFramePixels");
    const std::string best = "Rasterizer/isa:" + std::to_string(int(RasterIsa()));
    ratio(("rasterizer (" + std::string(IsaName(RasterIsa())) + ") / memset of as many pixels")
              .c_str(),
          time(best), memsetPixels, "(target <= 4)");
    ratio("  against one memset a run of those pixels", time(best), time("MemsetFrameRuns"), "");
    for (TRasterIsa isa : {TRasterIsa::Portable, TRasterIsa::Sse2, TRasterIsa::Avx2})
        if (isa != RasterIsa())
            ratio(("  with " + std::string(IsaName(isa)) + " spans").c_str(),
                  time("Rasterizer/isa:" + std::to_string(int(isa))), memsetPixels, "");
    ratio("tick 3840x2160 / tick 1024x768", time("Tick/w:3840/h:2160/lent:1"),
          time("Tick/w:1024/h:768/lent:1"), "(target <= 1.2)");
    ratio("  presenting by copy", time("Tick/w:3840/h:2160/lent:0"),
          time("Tick/w:1024/h:768/lent:0"), "");
    ratio("frame 3840x2160 / frame 1024x768", time("Frame/w:3840/h:2160/largest:0"),
          time("Frame/w:1024/h:768/largest:0"), "(target <= 1.2)");
    ratio("  at the largest figure", time("Frame/w:3840/h:2160/largest:1"),
          time("Frame/w:1024/h:768/largest:1"), "");
    ratio("frame 3840x2160 / 4K memset", time("Frame/w:3840/h:2160/largest:0"), time("Memset4K"),
          "(target <= 0.5)");
    ratio("  at the largest figure", time("Frame/w:3840/h:2160/largest:1"), time("Memset4K"), "");
    if (reporter.MaxAllocs.count("allocs_per_tick"))
        std::printf("%-52s %7.3f  (target 0)\n", "heap allocations per tick (most of any run)",
                    reporter.MaxAllocs["allocs_per_tick"]);
    if (reporter.MaxAllocs.count("allocs_per_frame"))
        std::printf("%-52s %7.3f  (target 0)\n", "heap allocations per frame (most of any run)",
                    reporter.MaxAllocs["allocs_per_frame"]);
    const char* frameName = "Frame/w:1024/h:768/largest:0";
    double nativeFrame = time(frameName);
    if (!software.empty() && nativeFrame > 0) {
        // Native and software frames measured by turns, five times each, and the fastest of each
        // compared: the machine is shared, and a frame's rasterizing alone wanders by a third
        // between runs. CPU time: the real time also counts waiting for a core.
        double soft = 0;
        for (int turn = 0; turn < 5; ++turn) {
            if (turn > 0) {
                TQuietReporter quiet;
                benchmark::RunSpecifiedBenchmarks(&quiet, std::string("^") + frameName + "$");
                if (quiet.Cpu > 0)
                    nativeFrame = std::min(nativeFrame, quiet.Cpu);
            }
            const TTimes t = OtherBuild(software, frameName);
            if (t.Cpu > 0 && (soft == 0 || t.Cpu < soft))
                soft = t.Cpu;
        }
        if (soft > 0)
            std::printf("%-52s %7.3f  (target <= 1.5; fastest of 5: %.1f / %.1f us)\n",
                        "frame 1024x768 software extended / native", soft / nativeFrame, soft,
                        nativeFrame);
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
