/*
 * Checks the speed setting from its text to its effect on the picture. The parsing tests need no
 * program: a number is read, or an EArgumentException carries the refusal. The others build a
 * THeadlessApp, apply settings to the shared form f, advance it with Headless::Tick and read f
 * only while that app is alive. TurnAbout recovers the turn from two positions of one vertex, so
 * the speed is judged by movement and not by the matrix behind it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/SaverSettings.h"
#include "support/HeadlessApp.h"

namespace {

TEST(SaverSpeed, WholeNumbersFromOneToAHundred)
{
    EXPECT_EQ(ParseSaverSpeed("1"), 1);
    EXPECT_EQ(ParseSaverSpeed("37"), 37);
    EXPECT_EQ(ParseSaverSpeed("100"), 100);
    // The last entry overflows a signed 64-bit integer, so it must end in the same refusal and not
    // in a wrapped value.
    for (const char* bad : {"", "0", "101", "-5", "+5", " 5", "5 ", "5x", "2.5", "1e2", "fast",
                            "99999999999999999999"}) {
        try {
            ParseSaverSpeed(bad);
            // ADD_FAILURE records the failure and carries on, so one accepted text does not hide
            // the ones after it.
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const EArgumentException& e) {
            EXPECT_EQ(std::strchr(e.what(), '\n'), nullptr) << bad;
            EXPECT_NE(std::string(e.what()).find("from 1 to 100"), std::string::npos) << e.what();
        }
    }
}

TEST(SaverSpeed, AnOptionOfTheScreenSaverModesOnly)
{
    const struct {
        std::vector<std::string> Args;
        int Speed;
    } accepted[] = {
        {{"--root"}, 100},
        {{"--root", "--speed", "20"}, 20},
        {{"--speed", "5", "--window"}, 5},
        {{"-speed", "100", "--window-id", "0x400007"}, 100},
        {{"--window", "--speed=1"}, 1},
        // Asking for help is never an error.
        {{"--speed", "50", "--help"}, 50},
    };
    for (const auto& c : accepted)
        EXPECT_EQ(ParseCommandLine(c.Args, nullptr).Saver.Speed, c.Speed) << c.Args[0];
    const std::vector<std::string> refused[] = {
        {"--speed", "50"},  // the desktop animation has no settings
        {"--root", "--speed"},
        {"--root", "--speed", "0"},
        {"--root", "--speed=abc"},
        {"--root", "--speed="},
    };
    for (const auto& args : refused)
        EXPECT_THROW(ParseCommandLine(args, nullptr), EArgumentException) << args.back();
    EXPECT_NE(std::string(UsageText()).find("--speed N"), std::string::npos);
}

// The angle, in degrees, that takes point p to q about the unit axis a.
double TurnAbout(const TScenePoint& a, const TScenePoint& p, const TScenePoint& q)
{
    // Takes away the part of v along the axis, which a turn about that axis leaves unchanged; only
    // the rest shows the angle.
    const auto flat = [&](const TScenePoint& v, double out[3]) {
        const double d = double(v.x) * a.x + double(v.y) * a.y + double(v.z) * a.z;
        out[0] = v.x - d * a.x;
        out[1] = v.y - d * a.y;
        out[2] = v.z - d * a.z;
    };
    double u[3], w[3];
    flat(p, u);
    flat(q, w);
    const double cross[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                             u[0] * w[1] - u[1] * w[0]};
    // Sine and cosine both carry the factor |u||w|, which cancels in atan2, so u and w need no
    // normalising.
    const double sine = cross[0] * a.x + cross[1] * a.y + cross[2] * a.z;
    const double cosine = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
    return std::atan2(sine, cosine) * 180.0 / 3.141592653589793;
}

TEST(SaverSpeed, TheFigureTurnsThatShareOfTheStartUpSpinEachTick)
{
    const TScenePoint axis(float(std::sqrt(0.5)), float(std::sqrt(0.5)), 0.0f);
    for (int speed : {1, 10, 33, 50, 99, 100}) {
        THeadlessApp app;
        ApplySaverSettings(*f, TSaverSettings{speed, false});
        for (int tick = 0; tick < 25; ++tick) {
            // A copy, because the tick moves the vertex in place.
            const TScenePoint before = f->Vertices[0];
            Headless::Tick();
            // Full speed is 18 degrees a tick, so speed 33 must give 5.94 and speed 1 only 0.18.
            // The sign is dropped: the direction of the turn is not under test.
            EXPECT_NEAR(std::fabs(TurnAbout(axis, before, f->Vertices[0])), 18.0 * speed / 100, 1e-3)
                << "speed " << speed << ", tick " << tick;
        }
    }
}

TEST(SaverSpeed, TheDefaultLeavesTheFormExactlyAsConstructed)
{
    // Each frame's vertices (screen offsets included) as bytes, and its picture.
    const auto frame = [] {
        const auto* bytes = reinterpret_cast<const unsigned char*>(f->Vertices);
        return std::make_pair(std::vector<unsigned char>(bytes, bytes + sizeof f->Vertices),
                              std::vector<uint32_t>(Headless::Window().Pixels()));
    };
    std::vector<decltype(frame())> expected;
    TMatrix4 spec;
    {
        // The inner scope ends this program before the second one is built, so f belongs to one
        // app at a time.
        THeadlessApp plain;
        spec = f->StepRotation;
        for (int tick = 0; tick < 40; ++tick) {
            Headless::Tick();
            expected.push_back(frame());
        }
    }
    THeadlessApp saver;
    ApplySaverSettings(*f, TSaverSettings{});
    // Compared as bytes, which is stricter than comparing floats: 0 and -0 would differ here.
    EXPECT_EQ(std::memcmp(&f->StepRotation, &spec, sizeof spec), 0);
    for (int tick = 0; tick < 40; ++tick) {
        Headless::Tick();
        EXPECT_TRUE(frame() == expected[size_t(tick)]) << "tick " << tick;
    }
}

}  // namespace
