#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/Options.h"
#include "support/HeadlessApp.h"

namespace {

// One input as a window delivers it.
struct TInput {
    // Seen: the pointer's position learnt without a move over the window (on another monitor).
    enum { Move, Press, Key, Other, Seen } Kind;
    int X, Y;
};

void Deliver(const TInput& in)
{
    switch (in.Kind) {
    case TInput::Move:
        Headless::MouseMove({}, in.X, in.Y);
        break;
    case TInput::Press:
        Headless::MouseDown(mbRight, {}, in.X, in.Y);
        break;
    case TInput::Key:
        Headless::KeyDown(uint16_t(in.X), {});
        break;
    case TInput::Other:
        Headless::OtherInput();
        break;
    case TInput::Seen:
        f->DispatchPointerSeen(in.X, in.Y);
        break;
    }
}

void EndOnInput(THeadlessApp& app)
{
    THostSettings saver;
    saver.EndOnInput = true;
    app.Program().SetHostSettings(saver);
}

TEST(EndOnInput, AnyKeyOrButtonOrAMoveBeyondTheThresholdEndsTheProgram)
{
    const struct {
        const char* What;
        std::vector<TInput> Inputs;
        bool Ends;  // at the last input, not before
    } cases[] = {
        {"a letter", {{TInput::Key, vkA, 0}}, true},
        {"Shift alone", {{TInput::Key, 0x10, 0}}, true},
        {"a key after small moves",
         {{TInput::Move, 10, 10}, {TInput::Move, 12, 9}, {TInput::Key, vkSpace, 0}},
         true},
        {"a press where the pointer stands",
         {{TInput::Move, 300, 200}, {TInput::Press, 300, 200}},
         true},
        {"a press before any move", {{TInput::Press, 0, 0}}, true},
        {"a side button or the wheel", {{TInput::Move, 50, 50}, {TInput::Other, 0, 0}}, true},
        // The first position is where the pointer stood when the window appeared, however far
        // from the centre.
        {"the first position", {{TInput::Move, 0, 767}}, false},
        {"within 4 pixels of the first position",
         {{TInput::Move, 100, 100},
          {TInput::Move, 104, 96},
          {TInput::Move, 96, 104},
          {TInput::Move, 100, 100}},
         false},
        {"5 pixels right", {{TInput::Move, 100, 100}, {TInput::Move, 105, 100}}, true},
        {"5 pixels up", {{TInput::Move, 100, 100}, {TInput::Move, 100, 95}}, true},
        // Small steps that add up: the reference stays the first position.
        {"creeping away",
         {{TInput::Move, 100, 100}, {TInput::Move, 103, 100}, {TInput::Move, 106, 100}},
         true},
        {"from one end of the int range to the other",
         {{TInput::Move, INT_MIN, INT_MAX}, {TInput::Move, INT_MAX, INT_MIN}},
         true},
    };
    for (const auto& c : cases) {
        THeadlessApp app(1024, 768);
        EndOnInput(app);
        for (size_t i = 0; i + 1 < c.Inputs.size(); ++i)
            Deliver(c.Inputs[i]);
        EXPECT_FALSE(app.Program().Terminated()) << c.What << ": ended early";
        Deliver(c.Inputs.back());
        EXPECT_EQ(app.Program().Terminated(), c.Ends) << c.What;
        // Ending is closing: the form released what it draws with.
        EXPECT_EQ(f->BackBrush == nullptr, c.Ends) << c.What;
    }
}

TEST(EndOnInput, MovesWithinTheThresholdSteerAsUsual)
{
    const std::vector<TInput> moves = {{TInput::Move, 700, 200}, {TInput::Move, 703, 204}};
    TMatrix4 steered;
    {
        THeadlessApp plain(1024, 768);
        for (const TInput& m : moves)
            Deliver(m);
        steered = f->StepRotation;
        // Without the rule, a side button or the wheel does nothing at all.
        Headless::OtherInput();
        EXPECT_FALSE(plain.Program().Terminated());
    }
    THeadlessApp saver(1024, 768);
    EndOnInput(saver);
    const TMatrix4 start = f->StepRotation;
    for (const TInput& m : moves)
        Deliver(m);
    EXPECT_FALSE(saver.Program().Terminated());
    EXPECT_EQ(std::memcmp(&f->StepRotation, &steered, sizeof steered), 0);
    EXPECT_NE(std::memcmp(&f->StepRotation, &start, sizeof start), 0);
}

TEST(EndOnInput, ThePointerSeenOutsideTheWindowCountsForEndingAndSteersNothing)
{
    // A screen saver over several monitors: the pointer stands on another monitor when the
    // window appears, or moves over a black part of the screen the window does not reach.
    const struct {
        const char* What;
        std::vector<TInput> Inputs;
        bool Ends;  // at the last input, not before
    } cases[] = {
        {"seen elsewhere at the start, then over the window",
         {{TInput::Seen, -640, 512}, {TInput::Move, 960, 540}},
         true},
        {"seen where the first move comes", {{TInput::Seen, 300, 200}, {TInput::Move, 300, 200}}, false},
        {"seen, then a move within 4 pixels of it",
         {{TInput::Seen, 300, 200}, {TInput::Move, 303, 196}},
         false},
        {"seen beyond the threshold from the first move",
         {{TInput::Move, 300, 200}, {TInput::Seen, 1500, 200}},
         true},
        {"seen twice, within the threshold", {{TInput::Seen, -900, 10}, {TInput::Seen, -896, 14}}, false},
        {"seen twice, 5 pixels apart", {{TInput::Seen, -900, 10}, {TInput::Seen, -900, 15}}, true},
    };
    for (const auto& c : cases) {
        THeadlessApp app(1024, 768);
        EndOnInput(app);
        const TMatrix4 start = f->StepRotation;
        for (size_t i = 0; i + 1 < c.Inputs.size(); ++i)
            Deliver(c.Inputs[i]);
        EXPECT_FALSE(app.Program().Terminated()) << c.What << ": ended early";
        Deliver(c.Inputs.back());
        EXPECT_EQ(app.Program().Terminated(), c.Ends) << c.What;
        if (!c.Ends && c.Inputs.back().Kind == TInput::Seen) {
            EXPECT_EQ(std::memcmp(&f->StepRotation, &start, sizeof start), 0) << c.What << " steered";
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
        f->DispatchPointerSeen(0, 0);
        f->DispatchPointerSeen(5000, 5000);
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
