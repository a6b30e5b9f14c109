#include <gtest/gtest.h>

#include "platform/Host.h"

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

}  // namespace
