#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/Options.h"
#include "support/HeadlessApp.h"

namespace {

TInputEvent Move(int x, int y) { return MouseMoveEvent({}, x, y); }
TInputEvent Press(int x, int y) { return MouseDownEvent(mbRight, {}, x, y); }
TInputEvent Key(uint16_t key) { return KeyDownEvent(key, {}); }

// Every command line that starts the screen saver that ends on input: the Windows one (/s, and
// /s on one more monitor) and the one an idle daemon starts on any host (--saver). One rule for
// all, so every case below runs for each.
struct TSaverEntry {
    const char* Name;
    THostSettings Host;
};
std::vector<TSaverEntry> SaverEntries()
{
    return {
        {"/s", ParseSaverCommandLine({"/s"}).Host},
        {"/s /monitor", ParseSaverCommandLine({"/s", "/monitor:1024,0,2048,768,77"}).Host},
        {"--saver", ParseCommandLine({"--saver"}, nullptr).Host},
        {"-saver --speed 5", ParseCommandLine({"-saver", "--speed", "5"}, nullptr).Host},
    };
}

void EndOnInput(THeadlessApp& app, const TSaverEntry& entry)
{
    app.Program().SetHostSettings(entry.Host);
}

TEST(EndOnInput, AnyKeyOrButtonOrAMoveBeyondTheThresholdEndsTheProgram)
{
    const struct {
        const char* What;
        std::vector<TInputEvent> Inputs;
        bool Ends;  // at the last input, not before
    } cases[] = {
        {"a letter", {Key(vkA)}, true},
        {"Shift alone", {Key(0x10)}, true},
        {"a key after small moves",
         {Move(10, 10), Move(12, 9), Key(vkSpace)},
         true},
        {"a press where the pointer stands",
         {Move(300, 200), Press(300, 200)},
         true},
        {"a press before any move", {Press(0, 0)}, true},
        {"a side button or the wheel", {Move(50, 50), OtherInputEvent()}, true},
        // The first position is where the pointer stood when the window appeared, however far
        // from the centre.
        {"the first position", {Move(0, 767)}, false},
        {"within 4 pixels of the first position",
         {Move(100, 100),
          Move(104, 96),
          Move(96, 104),
          Move(100, 100)},
         false},
        {"5 pixels right", {Move(100, 100), Move(105, 100)}, true},
        {"5 pixels up", {Move(100, 100), Move(100, 95)}, true},
        // Small steps that add up: the reference stays the first position.
        {"creeping away",
         {Move(100, 100), Move(103, 100), Move(106, 100)},
         true},
        {"from one end of the int range to the other",
         {Move(INT_MIN, INT_MAX), Move(INT_MAX, INT_MIN)},
         true},
    };
    for (const TSaverEntry& entry : SaverEntries())
        for (const auto& c : cases) {
            THeadlessApp app(1024, 768);
            EndOnInput(app, entry);
            for (size_t i = 0; i + 1 < c.Inputs.size(); ++i)
                Headless::Send(c.Inputs[i]);
            EXPECT_FALSE(app.Program().Terminated()) << entry.Name << ", " << c.What << ": ended early";
            Headless::Send(c.Inputs.back());
            EXPECT_EQ(app.Program().Terminated(), c.Ends) << entry.Name << ", " << c.What;
            // Ending is closing: the form released what it draws with.
            EXPECT_EQ(f->BackBrush == nullptr, c.Ends) << entry.Name << ", " << c.What;
        }
}

TEST(EndOnInput, MovesWithinTheThresholdSteerAsUsual)
{
    const std::vector<TInputEvent> moves = {Move(700, 200), Move(703, 204)};
    TMatrix4 steered;
    {
        THeadlessApp plain(1024, 768);
        for (const TInputEvent& m : moves)
            Headless::Send(m);
        steered = f->StepRotation;
        // Without the rule, a side button or the wheel does nothing at all.
        Headless::OtherInput();
        EXPECT_FALSE(plain.Program().Terminated());
    }
    for (const TSaverEntry& entry : SaverEntries()) {
        THeadlessApp saver(1024, 768);
        EndOnInput(saver, entry);
        const TMatrix4 start = f->StepRotation;
        for (const TInputEvent& m : moves)
            Headless::Send(m);
        EXPECT_FALSE(saver.Program().Terminated()) << entry.Name;
        EXPECT_EQ(std::memcmp(&f->StepRotation, &steered, sizeof steered), 0) << entry.Name;
        EXPECT_NE(std::memcmp(&f->StepRotation, &start, sizeof start), 0) << entry.Name;
    }
}

TEST(EndOnInput, ANewScreenSizeTakesTheNextPositionAsTheReference)
{
    // A monitor added while the screen saver runs: the figure is centred on the larger screen,
    // so the pointer that stands still is elsewhere in the program's pixels.
    for (const TSaverEntry& entry : SaverEntries()) {
        THeadlessApp app(1024, 768);
        EndOnInput(app, entry);
        Headless::Send(Move(100, 100));
        Headless::SetScreenSize(1920, 1080);
        Headless::ScreenChanged();
        Headless::Send(Move(548, 256));
        EXPECT_FALSE(app.Program().Terminated()) << entry.Name;
        Headless::Send(Move(551, 252));
        EXPECT_FALSE(app.Program().Terminated()) << entry.Name;
        Headless::Send(Move(553, 256));
        EXPECT_TRUE(app.Program().Terminated()) << entry.Name;
    }
    // The same size again changes nothing.
    THeadlessApp app(1024, 768);
    EndOnInput(app, SaverEntries()[0]);
    Headless::Send(Move(100, 100));
    Headless::ScreenChanged();
    Headless::Send(Move(120, 100));
    EXPECT_TRUE(app.Program().Terminated());
}

TEST(EndOnInput, ThePointerSeenOutsideTheWindowCountsForEndingAndSteersNothing)
{
    // A screen saver over several monitors: the pointer stands on another monitor when the
    // window appears, or moves over a black part of the screen the window does not reach.
    const auto Seen = PointerSeenEvent;
    const struct {
        const char* What;
        std::vector<TInputEvent> Inputs;
        bool Ends;  // at the last input, not before
    } cases[] = {
        {"seen elsewhere at the start, then over the window", {Seen(-640, 512), Move(960, 540)}, true},
        {"seen where the first move comes", {Seen(300, 200), Move(300, 200)}, false},
        {"seen, then a move within 4 pixels of it", {Seen(300, 200), Move(303, 196)}, false},
        {"seen beyond the threshold from the first move", {Move(300, 200), Seen(1500, 200)}, true},
        {"seen twice, within the threshold", {Seen(-900, 10), Seen(-896, 14)}, false},
        {"seen twice, 5 pixels apart", {Seen(-900, 10), Seen(-900, 15)}, true},
    };
    for (const TSaverEntry& entry : SaverEntries())
        for (const auto& c : cases) {
            THeadlessApp app(1024, 768);
            EndOnInput(app, entry);
            const TMatrix4 start = f->StepRotation;
            for (size_t i = 0; i + 1 < c.Inputs.size(); ++i)
                Headless::Send(c.Inputs[i]);
            EXPECT_FALSE(app.Program().Terminated()) << entry.Name << ", " << c.What << ": ended early";
            Headless::Send(c.Inputs.back());
            EXPECT_EQ(app.Program().Terminated(), c.Ends) << entry.Name << ", " << c.What;
            if (!c.Ends && c.Inputs.back().Kind == TInputKind::PointerSeen) {
                EXPECT_EQ(std::memcmp(&f->StepRotation, &start, sizeof start), 0)
                    << entry.Name << ", " << c.What << " steered";
            }
        }
    // Without the rule, and where input is ignored, it does nothing.
    for (bool ignore : {false, true}) {
        THeadlessApp app(1024, 768);
        THostSettings host;
        host.EndOnInput = ignore;
        host.IgnoreInput = ignore;
        app.Program().SetHostSettings(host);
        const TMatrix4 start = f->StepRotation;
        Headless::Send(Seen(0, 0));
        Headless::Send(Seen(5000, 5000));
        EXPECT_FALSE(app.Program().Terminated()) << ignore;
        EXPECT_EQ(std::memcmp(&f->StepRotation, &start, sizeof start), 0) << ignore;
    }
}

// The bounding box of the pixels that are not black.
TRect Inked(const TPixelBuffer& window)
{
    TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < window.Height(); ++y)
        for (int x = 0; x < window.Width(); ++x)
            if (window.Row(y)[x] != 0)
                box = TRect{std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1),
                            std::max(box.Bottom, y + 1)};
    return box;
}

// A preview's screen holds the whole figure, centred, at every pose of the start-up spin, and
// the figure fills most of its shorter side.
TEST(SaverPreview, TheFigureFitsTheFittedScreenAtEveryPose)
{
    const TPoint previews[] = {{152, 112}, {200, 150}, {112, 152}, {1, 1}};
    for (const TPoint preview : previews) {
        const TPoint screen = FittedScreenSize(preview, SaverPreviewExtent);
        THeadlessApp app(screen.X, screen.Y);
        THostSettings settings = ParseSaverCommandLine({"/p", "77"}).Host;
        app.Program().SetHostSettings(settings);
        TRect all = EmptyRect();
        // Two full turns: the start-up spin turns a twentieth of a turn a frame.
        for (int tick = 0; tick < 40; ++tick) {
            Headless::Tick();
            const TRect box = Inked(Headless::Window());
            ASSERT_FALSE(IsEmpty(box));
            all = Union(all, box);
        }
        const int margin = 8;
        const std::string at = std::to_string(preview.X) + "x" + std::to_string(preview.Y);
        EXPECT_GE(all.Left, margin) << at;
        EXPECT_GE(all.Top, margin) << at;
        EXPECT_LE(all.Right, screen.X - margin) << at;
        EXPECT_LE(all.Bottom, screen.Y - margin) << at;
        EXPECT_LE(std::abs(all.Left + all.Right - screen.X), 2 * margin) << at;
        EXPECT_LE(std::abs(all.Top + all.Bottom - screen.Y), 2 * margin) << at;
        const int shorter = std::min(screen.X, screen.Y);
        EXPECT_GE(std::min(all.Right - all.Left, all.Bottom - all.Top), shorter * 8 / 10) << at;
    }
}

}  // namespace
