// Frame time by the clock alone, for targets without Google Benchmark (the WebAssembly build
// under node): prints the median microseconds a frame of the running program costs.
//
//   tessarine_frametime [W H [FRAMES]]      (1024 768 2000 by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/Unit1.h"
#include "platform/headless/HeadlessRun.h"

int main(int argc, char** argv)
{
    const int width = argc > 2 ? std::atoi(argv[1]) : 1024;
    const int height = argc > 2 ? std::atoi(argv[2]) : 768;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 2000;
    if (width < 2 || height < 2 || frames < 10) {
        std::fprintf(stderr, "usage: tessarine_frametime [W H [FRAMES]]\n");
        return 2;
    }
    Headless::SetEcho(false);
    THeadlessRun<Tf> run(f, width, height);
    for (int i = 0; i < 50; ++i)
        Headless::Tick();
    // Ten batches; the median batch stands for the frame time, as the runs share the machine.
    std::vector<double> perFrame;
    for (int batch = 0; batch < 10; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames / 10; ++i)
            Headless::Tick();
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        perFrame.push_back(took.count() / (frames / 10));
    }
    std::sort(perFrame.begin(), perFrame.end());
    std::printf("frametime_us %.2f\n", (perFrame[4] + perFrame[5]) / 2);
    return 0;
}
