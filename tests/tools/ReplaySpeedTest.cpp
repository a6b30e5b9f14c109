/*
 * Checks the replay tool's --speed option by running ReplayMain in this process on a script held
 * in memory. Vertex picks the position of one vertex out of each dumped frame, and Turn measures
 * the angle between two such positions about the spin's axis. The other tests compare whole
 * outputs or the exit code and error text.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/replay/Replay.h"

namespace {

struct TOutcome {
    int Code;
    std::string Out, Err;
};

TOutcome Replay(const std::string& script, std::vector<const char*> args)
{
    // ReplayMain takes its arguments as main does, with the program's name first.
    args.insert(args.begin(), "tessarine-replay");
    std::istringstream in(script);
    std::ostringstream out, err;
    const int code = ReplayMain(int(args.size()), args.data(), in, out, err);
    return {code, out.str(), err.str()};
}

// Vertex n's x, y, z in each dump of the text, in order.
std::vector<std::array<double, 3>> Vertex(const std::string& dumps, int n)
{
    std::vector<std::array<double, 3>> points;
    std::istringstream lines(dumps);
    // The space after the number keeps vertex 6 from also matching the lines of vertex 63.
    const std::string prefix = "v " + std::to_string(n) + ' ';
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::istringstream fields(line.substr(prefix.size()));
        std::array<double, 3> p{};
        for (double& c : p) {
            std::string hex;
            fields >> hex;
            // The dump writes hexadecimal floats; strtod reads those, while stream extraction into
            // a double is not reliable for them.
            c = std::strtod(hex.c_str(), nullptr);
        }
        points.push_back(p);
    }
    return points;
}

// The turn from p to q about the start-up spin's axis, (1, 1, 0) / sqrt 2, in degrees.
double Turn(const std::array<double, 3>& p, const std::array<double, 3>& q)
{
    const double a = std::sqrt(0.5);
    const double dp = (p[0] + p[1]) * a, dq = (q[0] + q[1]) * a;
    // Taking away the part along the axis leaves the part that turns. For p = (1, 1, 0), dp * a is
    // 1 and nothing is left, so a point on the axis has no measurable turn.
    const double u[3] = {p[0] - dp * a, p[1] - dp * a, p[2]};
    const double w[3] = {q[0] - dq * a, q[1] - dq * a, q[2]};
    // The cross product's component along the axis, and the dot product.
    const double sine = ((u[1] * w[2] - u[2] * w[1]) + (u[2] * w[0] - u[0] * w[2])) * a;
    const double cosine = u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
    // Sine and cosine carry the same factor, the product of both lengths, so atan2 needs no
    // normalized vectors.
    return std::atan2(sine, cosine) * 180.0 / 3.141592653589793;
}

TEST(ReplaySpeed, FramesTurnByTheAngleTheSettingAsks)
{
    for (const char* speed : {"1", "25", "60", "100"}) {
        const TOutcome r = Replay("screen 320 240\ntick 10\n", {"--dump-every", "--speed", speed});
        ASSERT_EQ(r.Code, 0) << r.Err;
        const auto points = Vertex(r.Out, 63);
        ASSERT_EQ(points.size(), 10u);
        // Ten dumps give nine turns. The expected step is 0.18 degrees per unit of speed, so 25
        // gives 4.5 and 100 gives 18. The sign is dropped, as the direction is not under test.
        for (size_t i = 1; i < points.size(); ++i)
            EXPECT_NEAR(std::fabs(Turn(points[i - 1], points[i])), 0.18 * std::atoi(speed), 1e-3)
                << "speed " << speed << ", frame " << i;
    }
}

TEST(ReplaySpeed, TheDefaultIsTheProgramByteForByte)
{
    const std::string script = "screen 640 480\ntick 37\nmove 100 50\ntick 5\ndown 3 400\ntick\n";
    const TOutcome plain = Replay(script, {"--dump-every"});
    const TOutcome named = Replay(script, {"--dump-every", "--speed", "100"});
    ASSERT_EQ(plain.Code, 0) << plain.Err;
    ASSERT_EQ(named.Code, 0) << named.Err;
    // Two empty outputs would be equal as well, so this comes first.
    EXPECT_FALSE(plain.Out.empty());
    // Not EXPECT_EQ, which would print both long dumps on a failure.
    EXPECT_TRUE(plain.Out == named.Out);
    // Another speed changes the frames, until the pointer steers the spin instead.
    EXPECT_NE(Replay(script, {"--dump-every", "--speed", "99"}).Out, plain.Out);
}

TEST(ReplaySpeed, BadValuesAreRefused)
{
    // A missing value, one below the range, one above it and one that is no number.
    for (std::vector<const char*> args : {std::vector<const char*>{"--speed"},
                                          {"--speed", "0"},
                                          {"--speed", "101"},
                                          {"--speed", "x"}}) {
        const TOutcome r = Replay("screen 64 48\n", args);
        EXPECT_EQ(r.Code, 2) << args.back();
        // Finding the prefix at position 0 means that the message starts with the tool's name.
        EXPECT_EQ(r.Err.rfind("tessarine-replay: ", 0), 0u) << r.Err;
        EXPECT_TRUE(r.Out.empty());
    }
}

}  // namespace
