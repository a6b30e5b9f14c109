#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/Host.h"
#include "platform/Monitors.h"

namespace {

// WxH+X+Y, as xrandr and X geometry strings write an area.
TRect Area(int w, int h, int x, int y) { return TRect{x, y, x + w, y + h}; }

std::string Text(const TRect& r)
{
    return std::to_string(r.Right - r.Left) + "x" + std::to_string(r.Bottom - r.Top) + "+" +
           std::to_string(r.Left) + "+" + std::to_string(r.Top);
}

TEST(Monitors, ThePrimaryIsTheOneMarkedElseTheFirstWithAnArea)
{
    const struct {
        const char* What;
        std::vector<TMonitor> Monitors;
        int Primary;
    } cases[] = {
        {"none", {}, -1},
        {"one unmarked", {{Area(1024, 768, 0, 0)}}, 0},
        {"the second marked", {{Area(1280, 1024, 0, 0)}, {Area(1920, 1080, 1280, 0), true}}, 1},
        {"none marked", {{Area(1280, 1024, 0, 0)}, {Area(1920, 1080, 1280, 0)}}, 0},
        {"two marked", {{Area(800, 600, 0, 0)}, {Area(800, 600, 800, 0), true},
                        {Area(800, 600, 1600, 0), true}}, 1},
        {"the first empty", {{Area(0, 0, 0, 0)}, {Area(800, 600, 0, 0)}}, 1},
        {"the marked one empty", {{Area(800, 600, 0, 0)}, {Area(0, 600, 800, 0), true}}, 0},
        {"all empty", {{Area(0, 0, 0, 0), true}}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrimaryMonitor(c.Monitors), c.Primary) << c.What;
}

TEST(Monitors, AWindowOverSeveralMonitorsShowsThePictureOnThePrimaryOne)
{
    const struct {
        const char* What;
        std::vector<TMonitor> Monitors;
        TRect Window;
        const char* Picture;  // in the window's coordinates
    } cases[] = {
        // The root window of two monitors side by side: the figure centred on the left one, not
        // on the seam, whichever of the two the system lists first.
        {"primary left", {{Area(1280, 1024, 0, 0), true}, {Area(1920, 1080, 1280, 0)}},
         Area(3200, 1080, 0, 0), "1280x1024+0+0"},
        {"primary right", {{Area(1280, 1024, 0, 0)}, {Area(1920, 1080, 1280, 0), true}},
         Area(3200, 1080, 0, 0), "1920x1080+1280+0"},
        // Desktop coordinates with the primary at the origin and another monitor left of it or
        // above it: the window starts at that monitor's corner.
        {"a monitor left of the primary",
         {{Area(1920, 1080, 0, 0), true}, {Area(1280, 1024, -1280, 56)}},
         Area(3200, 1080, -1280, 0), "1920x1080+1280+0"},
        {"a monitor above the primary",
         {{Area(1024, 768, 0, 0), true}, {Area(1600, 900, -288, -900)}},
         Area(1600, 1668, -288, -900), "1024x768+288+900"},
        // A window over part of the primary: that part.
        {"partly", {{Area(1000, 800, 0, 0), true}, {Area(1000, 800, 1000, 0)}},
         Area(1200, 800, 500, 0), "500x800+0+0"},
        // Nothing of the primary inside, or nothing known: the whole window.
        {"beside the primary", {{Area(1000, 800, 0, 0), true}, {Area(1000, 800, 1000, 0)}},
         Area(1000, 800, 1000, 0), "1000x800+0+0"},
        {"no monitors", {}, Area(640, 480, 0, 0), "640x480+0+0"},
        {"one monitor", {{Area(1024, 768, 0, 0), true}}, Area(1024, 768, 0, 0), "1024x768+0+0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(PictureInWindow(c.Monitors, c.Window)), c.Picture) << c.What;
}

TEST(Monitors, TheScreenSaverCoversEveryMonitorWithAFigureOnEachOrThePrimaryOnly)
{
    const std::vector<TMonitor> mixed = {
        {Area(1280, 1024, 0, 0)},
        {Area(1920, 1080, 1280, 0), true},
        {Area(768, 1366, -768, -200)},
        // The primary mirrored: one window for it.
        {Area(1920, 1080, 1280, 0)},
        {Area(0, 0, 5000, 0)},
    };
    for (bool primaryOnly : {false, true}) {
        const std::vector<TSaverWindow> w = SaverWindows(mixed, primaryOnly);
        ASSERT_EQ(w.size(), 3u);
        EXPECT_EQ(Text(w[0].Area), "1920x1080+1280+0");
        EXPECT_EQ(Text(w[1].Area), "1280x1024+0+0");
        EXPECT_EQ(Text(w[2].Area), "768x1366+-768+-200");
        EXPECT_TRUE(w[0].Figure);
        EXPECT_EQ(w[1].Figure, !primaryOnly);
        EXPECT_EQ(w[2].Figure, !primaryOnly);
        // Each figure is centred on its own monitor: the program's screen is the window.
        EXPECT_EQ((w[2].Area.Right - w[2].Area.Left) / 2 + w[2].Area.Left, -384);
    }
    EXPECT_TRUE(SaverWindows({}, false).empty());
}

TEST(DisplaySleep, OnlyTheDesktopAnimationKeepsTheDisplayAwake)
{
    const struct {
        const char* What;
        THostSettings Settings;
        bool Awake;
    } cases[] = {
        {"no arguments", ParseCommandLine({}, nullptr).Host, true},
        {"--root", ParseCommandLine({"--root"}, nullptr).Host, false},
        {"--root in a daemon's window", ParseCommandLine({"--root"}, "0x400007").Host, false},
        {"--window-id", ParseCommandLine({"--window-id", "0x400007"}, nullptr).Host, false},
        {"--window", ParseCommandLine({"--window"}, nullptr).Host, false},
        {"/s", ParseSaverCommandLine({"/s"}).Host, false},
        {"/p", ParseSaverCommandLine({"/p", "1234"}).Host, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeepsDisplayAwake(c.Settings), c.Awake) << c.What;
}

}  // namespace
