// Feeds arbitrary event streams to the real form on the headless backend: a screen size, then
// ticks, pointer moves, drags and presses with any 32-bit coordinates, key presses and close
// requests and changes of the screen's size, in any order. Any crash, sanitizer report, write outside a bitmap or broken frame
// invariant is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/HeadlessApp.h"
#include "support/Invariants.h"

namespace {

struct TReader {
    const uint8_t* Data;
    size_t Size;
    size_t At = 0;

    bool More() const { return At < Size; }
    uint8_t Byte() { return At < Size ? Data[At++] : 0; }
    int32_t Int()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | Byte();
        return int32_t(v);
    }
    // A coordinate: mostly on or near the screen, sometimes anywhere in 32 bits.
    int32_t Coordinate(int size)
    {
        const uint8_t kind = Byte();
        if (kind < 200)
            return int32_t(Byte() | Byte() << 8) % (size + 64) - 32;
        return Int();
    }
    TShiftState Shift()
    {
        const uint8_t bits = Byte();
        TShiftState s;
        for (TShiftFlag flag : {ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle})
            if (bits & (1u << flag))
                s << flag;
        return s;
    }
};

void Check(const Tf& form)
{
    const std::string broken = CheckFrameInvariants(form);
    if (!broken.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", broken.c_str());
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TReader in{data, size};
    // Mostly small screens, which keep the executions fast; now and then up to 2048 x 1536.
    const auto screenSize = [&in](int& width, int& height) {
        const bool large = in.Byte() >= 224;
        width = 2 + (in.Byte() | in.Byte() << 8) % (large ? 2047 : 256);
        height = 2 + (in.Byte() | in.Byte() << 8) % (large ? 1535 : 192);
    };
    int width, height;
    screenSize(width, height);
    Headless::SetEcho(false);
    THeadlessApp app(width, height);
    for (int events = 0; in.More() && events < 400; ++events) {
        switch (in.Byte() % 7) {
        case 0: {
            const int ticks = 1 + in.Byte() % 8;
            for (int i = 0; i < ticks; ++i) {
                Headless::Tick();
                if (f && !app.Program().Terminated())
                    Check(*f);
            }
            break;
        }
        case 1: {
            const TShiftState shift = in.Shift();
            const int32_t x = in.Coordinate(width), y = in.Coordinate(height);
            Headless::Send(MouseMoveEvent(shift, x, y));
            break;
        }
        case 2: {
            const TMouseButton button = TMouseButton(in.Byte() % 3);
            const TShiftState shift = in.Shift();
            const int32_t x = in.Coordinate(width), y = in.Coordinate(height);
            Headless::Send(MouseDownEvent(button, shift, x, y));
            break;
        }
        case 3: {
            const uint16_t key = in.Byte() < 128 ? 27 : uint16_t(in.Byte() | in.Byte() << 8);
            Headless::Send(KeyDownEvent(key, in.Shift()));
            break;
        }
        case 4:
            Headless::Send(CloseEvent());
            break;
        case 5:
            // A close that reaches the form again after the application has ended.
            if (f)
                f->Close();
            break;
        case 6:
            // The display changes resolution while the program runs.
            screenSize(width, height);
            Headless::SetScreenSize(width, height);
            Headless::ScreenChanged();
            break;
        }
    }
    Headless::ClearMessages();
    return 0;
}
