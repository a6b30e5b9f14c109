#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/Backend.h"
#include "platform/Forms.h"
#include "platform/Host.h"
#include "platform/Input.h"
#include "platform/Keys.h"

namespace {

TEST(FittedScreenSize, ScalesTheWindowUpUntilItsShorterSideHoldsTheExtent)
{
    const struct {
        TPoint Window;
        int Extent;
        TPoint Screen;
    } cases[] = {
        {{200, 150}, 360, {480, 360}},
        {{150, 200}, 360, {360, 480}},
        // Rounded up: 152 * 360 / 112 = 488.57.
        {{152, 112}, 360, {489, 360}},
        {{100, 100}, 360, {360, 360}},
        // Large enough already: pixel for pixel.
        {{360, 360}, 360, {360, 360}},
        {{1920, 1080}, 360, {1920, 1080}},
        // An empty window still gets a screen.
        {{0, 0}, 360, {360, 360}},
        {{-5, 100}, 360, {164, MaxFittedSide}},
        // Absurd proportions are capped on the longer side, in proportion; a window longer
        // than the cap is left as it is.
        {{10000, 1}, 360, {MaxFittedSide, 2}},
        {{1, 100000}, 360, {1, 100000}},
        {{2, 5000}, 360, {7, MaxFittedSide}},
        {{100, 100}, 1 << 30, {MaxFittedSide, MaxFittedSide}},
    };
    for (const auto& c : cases) {
        const TPoint s = FittedScreenSize(c.Window, c.Extent);
        EXPECT_EQ(s.X, c.Screen.X) << c.Window.X << "x" << c.Window.Y;
        EXPECT_EQ(s.Y, c.Screen.Y) << c.Window.X << "x" << c.Window.Y;
    }
}

// Every window mode the command lines name, on a host like X11 (a root window to draw in, a
// daemon that grabs the input of the window it hands over) and on one like Windows.
TEST(ResolveHostSettings, EachModeBecomesPlainBehaviour)
{
    const THostFeatures x11{.OwnWindow = true, .ForeignWindow = true, .DrawsInRootWindow = true,
                            .ForeignOwnerGrabsInput = true, .MessageBoxes = true};
    const THostFeatures windows{.OwnWindow = true, .ForeignWindow = true, .MessageBoxes = true};
    using P = THostPlacement;
    const auto settings = [](THostWindow window, uint64_t id, bool root, bool ignore, bool end,
                             int fit) {
        THostSettings s;
        s.Window = window;
        s.WindowId = id;
        s.RootWindow = root;
        s.IgnoreInput = ignore;
        s.EndOnInput = end;
        s.FitExtent = fit;
        return s;
    };
    const struct {
        const char* What;
        THostSettings Settings;
        THostFeatures Features;
        P Placement;
        uint64_t Foreign;
        bool Topmost, PointerHidden, PointerCaptured, MessageBoxes;
        int FitExtent;
        bool PictureOnPrimaryMonitor;
    } cases[] = {
        {"the desktop animation", settings(THostWindow::FullScreen, 0, false, false, false, 0), x11,
         P::CoverMonitor, 0, false, false, true, true, 0, false},
        {"--window", settings(THostWindow::OwnWindow, 0, false, true, false, 0), x11,
         P::OwnWindow, 0, false, false, false, true, 0, false},
        {"--window-id", settings(THostWindow::Foreign, 0x1234, false, true, false, 0), x11,
         P::ForeignWindow, 0x1234, false, false, false, false, 0, false},
        {"--root on X11", settings(THostWindow::Foreign, 0, true, true, false, 0), x11,
         P::RootWindow, 0, false, false, false, false, 0, true},
        {"--root without a root window",
         settings(THostWindow::Foreign, 0, true, true, false, 0), windows, P::CoverMonitor, 0,
         false, false, false, true, 0, false},
        {"/s", settings(THostWindow::FullScreen, 0, false, false, true, 0), windows,
         P::CoverMonitor, 0, true, true, true, true, 0, false},
        {"/p", settings(THostWindow::Foreign, 0x42, false, true, false, 360), windows,
         P::ForeignWindow, 0x42, false, false, false, true, 360, false},
        // A fit extent means nothing for a window the program covers pixel for pixel.
        {"a fit extent on the full screen",
         settings(THostWindow::FullScreen, 0, false, false, false, 360), windows,
         P::CoverMonitor, 0, false, false, true, true, 0, false},
    };
    for (const auto& c : cases) {
        const THostBehaviour b = ResolveHostSettings(c.Settings, c.Features);
        EXPECT_EQ(b.Placement, c.Placement) << c.What;
        EXPECT_EQ(b.ForeignWindow, c.Foreign) << c.What;
        EXPECT_EQ(b.Topmost, c.Topmost) << c.What;
        EXPECT_EQ(b.PointerHidden, c.PointerHidden) << c.What;
        EXPECT_EQ(b.PointerCaptured, c.PointerCaptured) << c.What;
        EXPECT_EQ(b.MessageBoxes, c.MessageBoxes) << c.What;
        EXPECT_EQ(b.FitExtent, c.FitExtent) << c.What;
        EXPECT_EQ(b.PictureOnPrimaryMonitor, c.PictureOnPrimaryMonitor) << c.What;
    }
}

TEST(ResolveHostSettings, AScreenSaverOnOneMonitorOfSeveralAndItsBlackAreas)
{
    const THostFeatures windows{.OwnWindow = true, .ForeignWindow = true, .MessageBoxes = true};
    THostSettings s;
    s.EndOnInput = true;
    s.Area = TRect{1280, 0, 3200, 1080};
    s.BlackAreas = {TRect{-768, -200, 0, 1166}, TRect{0, 0, 0, 0}, TRect{0, 1080, 1280, 2104}};
    const THostBehaviour b = ResolveHostSettings(s, windows);
    EXPECT_EQ(b.Placement, THostPlacement::CoverMonitor);
    EXPECT_EQ(b.MonitorArea.Left, 1280);
    EXPECT_EQ(b.MonitorArea.Right, 3200);
    // An empty area covers nothing.
    ASSERT_EQ(b.BlackAreaCount, 2);
    EXPECT_EQ(b.BlackAreas[0].Left, -768);
    EXPECT_EQ(b.BlackAreas[1].Bottom, 2104);
    // More areas than the behaviour holds: the first ones.
    s.BlackAreas.assign(THostBehaviour::MaxBlackAreas + 3, TRect{0, 0, 10, 10});
    EXPECT_EQ(ResolveHostSettings(s, windows).BlackAreaCount, THostBehaviour::MaxBlackAreas);
    // Only a window the program places itself covers a monitor of its choice.
    for (THostWindow w : {THostWindow::OwnWindow, THostWindow::Foreign}) {
        s.Window = w;
        s.WindowId = 0x42;
        const THostBehaviour other = ResolveHostSettings(s, windows);
        EXPECT_TRUE(IsEmpty(other.MonitorArea));
        EXPECT_EQ(other.BlackAreaCount, 0);
    }
}

std::pair<int, int> Pair(TPoint p) { return {p.X, p.Y}; }

TEST(HostBehaviour, SizesTheOwnWindowAndThePreviewsScreen)
{
    THostBehaviour own;
    // 800 x 600, or what the display has room for.
    EXPECT_EQ(Pair(own.OwnWindowSize({1920, 1080})), Pair({800, 600}));
    EXPECT_EQ(Pair(own.OwnWindowSize({640, 1080})), Pair({640, 600}));
    EXPECT_EQ(Pair(own.OwnWindowSize({0, 0})), Pair({1, 1}));
    // Pixel for pixel without a fit extent, never empty.
    EXPECT_EQ(Pair(own.ScreenFor({300, 200})), Pair({300, 200}));
    EXPECT_EQ(Pair(own.ScreenFor({0, -3})), Pair({1, 1}));
    EXPECT_FALSE(own.Scaled({300, 200}));
    THostBehaviour preview;
    preview.FitExtent = 360;
    EXPECT_EQ(Pair(preview.ScreenFor({152, 112})), Pair(FittedScreenSize({152, 112}, 360)));
    EXPECT_TRUE(preview.Scaled({152, 112}));
    EXPECT_FALSE(preview.Scaled({400, 360}));
}

TEST(InputHelpers, MapBitsAndCharacters)
{
    EXPECT_EQ(ShiftState(0, 0), TShiftState{});
    EXPECT_EQ(ShiftState(modShift | modCtrl | modAlt, 0), (TShiftState{ssShift, ssCtrl, ssAlt}));
    EXPECT_EQ(ShiftState(modAlt, btnLeft | btnMiddle), (TShiftState{ssAlt, ssLeft, ssMiddle}));
    EXPECT_EQ(ShiftState(0, btnRight | 8), TShiftState{ssRight});
    const struct {
        uint32_t Character;
        uint16_t Key;
    } keys[] = {{'a', vkA}, {'z', vkZ}, {'A', vkA}, {'Q', vkQ}, {'0', vk0}, {'9', vk9},
                {'@', 0},   {'[', 0},   {'`', 0},   {'{', 0},   {'/', 0},   {':', 0},
                {' ', 0},   {0xE9, 0},  {0x10041, 0}};
    for (const auto& k : keys)
        EXPECT_EQ(LetterOrDigitKey(k.Character), k.Key) << k.Character;
}

TEST(ReportError, WritesOneLineOnStandardError)
{
    testing::internal::CaptureStderr();
    ReportError("the window went away");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tessarine: the window went away\n");
}

// A mode the host does not have is refused, in one wording, before the host is touched; a host
// that cannot show a box never gets one.
TEST(ResolveHostSettings, AModeTheHostLacksIsRefused)
{
    THostSettings own, given, root, background;
    own.Window = THostWindow::OwnWindow;
    given.Window = THostWindow::Foreign;
    given.WindowId = 0x42;
    root.Window = THostWindow::Foreign;
    root.RootWindow = true;
    background.Background = true;
    const THostFeatures wayland{.OwnWindow = true, .Background = true};
    const THostFeatures page{.MessageBoxes = true};
    const struct {
        const char* What;
        THostSettings Settings;
        THostFeatures Features;
        const char* Says;  // null: accepted
    } cases[] = {
        {"--window-id on Wayland", given, wayland, "drawing in a given window needs an X11 display or Windows"},
        {"--window in the page", own, page, "a window of its own (--window) needs a desktop: X11, Wayland or Windows"},
        {"--background on X11", background, THostFeatures{.OwnWindow = true, .ForeignWindow = true},
         "--background needs a Wayland compositor with the layer shell (zwlr_layer_shell_v1)"},
        {"--background on Wayland", background, wayland, nullptr},
        {"--window on Wayland", own, wayland, nullptr},
        // Without a root window to draw in, --root covers the monitor.
        {"--root on Wayland", root, wayland, nullptr},
    };
    for (const auto& c : cases) {
        if (!c.Says) {
            EXPECT_NO_THROW(ResolveHostSettings(c.Settings, c.Features)) << c.What;
            continue;
        }
        try {
            ResolveHostSettings(c.Settings, c.Features);
            ADD_FAILURE() << c.What << " accepted";
        } catch (const EArgumentException& e) {
            EXPECT_STREQ(e.what(), c.Says) << c.What;
        }
    }
    EXPECT_FALSE(ResolveHostSettings(THostSettings{}, wayland).MessageBoxes);
    EXPECT_TRUE(ResolveHostSettings(THostSettings{}, page).MessageBoxes);
}

// An application that was given no host does not start on one of its own choosing.
TEST(Application, RefusesToStartWithoutAHost)
{
    TApplication app;
    EXPECT_THROW(app.Initialize(), Exception);
}

}  // namespace
