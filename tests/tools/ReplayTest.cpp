#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "render/Projection.h"
#include "support/HeadlessApp.h"
#include "tools/replay/Png.h"
#include "tools/replay/Replay.h"

namespace {

struct TOutcome {
    int Code;
    std::string Out, Err;
};

TOutcome Replay(const std::string& script, std::vector<const char*> args = {})
{
    args.insert(args.begin(), "tessarine-replay");
    std::istringstream in(script);
    std::ostringstream out, err;
    const int code = ReplayMain(int(args.size()), args.data(), in, out, err);
    return {code, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

float Hex(const std::string& word) { return float(std::strtod(word.c_str(), nullptr)); }

std::vector<std::string> Split(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

const char* const Steering = "screen 800 600  # a comment\n"
                             "tick 2\n"
                             "move 650 120\n"
                             "tick 3\n"
                             "down 10 590\n"
                             "drag 400 20\n"
                             "\n"
                             "tick\n"
                             "dump\n";

TEST(Replay, DumpHoldsExactlyTheProgramsState)
{
    const TOutcome r = Replay(Steering);
    ASSERT_EQ(r.Code, 0) << r.Err;
    const std::vector<std::string> lines = Lines(r.Out);

    THeadlessApp app(800, 600);
    Headless::Tick();
    Headless::Tick();
    Headless::MouseMove({}, 650, 120);
    for (int i = 0; i < 3; ++i)
        Headless::Tick();
    Headless::MouseDown(mbLeft, TShiftState{ssLeft}, 10, 590);
    Headless::MouseMove(TShiftState{ssLeft}, 400, 20);
    Headless::Tick();

    ASSERT_GE(lines.size(), 77u);
    EXPECT_EQ(lines[0], "frame 6");
    EXPECT_EQ(lines[1], "center 400 300");
    EXPECT_EQ(lines[2], "focal 0x1.4p+4");
    EXPECT_EQ(lines[5], "light 0x1.279a74p-1 0x1.279a74p-1 0x1.279a74p-1");
    const std::vector<std::string> p = Split(lines[6]);
    EXPECT_EQ(Hex(p[1]), f->PerspectiveX);
    EXPECT_EQ(Hex(p[2]), f->PerspectiveY);
    for (int i = 0; i < 4; ++i) {
        const std::vector<std::string> w = Split(lines[size_t(7 + i)]);
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(Hex(w[size_t(2 + j)]), f->StepRotation.m[i][j]);
    }
    for (int n = 0; n < 64; ++n) {
        const std::vector<std::string> w = Split(lines[size_t(11 + n)]);
        ASSERT_EQ(w.size(), 7u);
        const TScenePoint& v = f->Vertices[n];
        EXPECT_EQ(Hex(w[2]), v.x);
        EXPECT_EQ(Hex(w[3]), v.y);
        EXPECT_EQ(Hex(w[4]), v.z);
        EXPECT_EQ(Hex(w[5]), v.sx);
        EXPECT_EQ(Hex(w[6]), v.sy);
    }
    const std::vector<std::string> count = Split(lines[75]);
    size_t at = 76;
    for (TFace* face = f->DrawList; face; face = face->Next, ++at) {
        const std::vector<std::string> w = Split(lines[at]);
        ASSERT_EQ(w.size(), 12u);
        EXPECT_EQ(std::stol(w[1]), face - f->Faces);
        EXPECT_EQ(std::stol(w[2]), face->Shade);
        EXPECT_EQ(Hex(w[3]), face->Depth);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(std::stol(w[size_t(4 + 2 * c)]), ScreenX(f->CenterX, face->Corners[c]->sx));
            EXPECT_EQ(std::stol(w[size_t(5 + 2 * c)]), ScreenY(f->CenterY, face->Corners[c]->sy));
        }
    }
    EXPECT_EQ(std::stoul(count[1]), at - 76);
    EXPECT_EQ(lines[at], "end");
    EXPECT_EQ(lines.size(), at + 1);
}

TEST(Replay, DumpEveryFollowsEachTick)
{
    const TOutcome r = Replay("screen 64 48\ntick 3\nkey 27 ctrl\n", {"--dump-every"});
    ASSERT_EQ(r.Code, 0) << r.Err;
    std::vector<std::string> frames;
    for (const std::string& line : Lines(r.Out))
        if (line.rfind("frame ", 0) == 0)
            frames.push_back(line);
    EXPECT_EQ(frames, (std::vector<std::string>{"frame 1", "frame 2", "frame 3"}));
}

TEST(Replay, PngIsTheWindowAsItStands)
{
    const std::string path = ::testing::TempDir() + "/replay_frame.png";
    const TOutcome r = Replay("screen 320 200\ntick 4\npng " + path + "\n");
    ASSERT_EQ(r.Code, 0) << r.Err;
    TPixelBuffer read;
    ASSERT_EQ(ReadPng(path, read), "");
    THeadlessApp app(320, 200);
    for (int i = 0; i < 4; ++i)
        Headless::Tick();
    EXPECT_EQ(read.Width(), 320);
    EXPECT_EQ(read.Height(), 200);
    EXPECT_EQ(read.Pixels(), Headless::Window().Pixels());
    std::remove(path.c_str());
}

TEST(Replay, ErrorsNameTheLineAndExitTwo)
{
    const struct {
        const char* Script;
        const char* Says;
    } cases[] = {
        {"tick\n", "line 1: the first command must be 'screen W H'"},
        {"screen 1 768\n", "line 1: W must be a whole number from 2 to 16384, not '1'"},
        {"screen 100 70000\n", "line 1: H must be"},
        {"screen 100\n", "line 1: 'screen' takes 2 arguments"},
        {"screen 100 100\nscreen 100 100\n", "line 2: 'screen' may come only once"},
        {"# start\nscreen 100 100\nmove 1 x\n", "line 3: Y must be"},
        {"screen 100 100\nmove 1 99999999999\n", "line 2: Y must be"},
        {"screen 100 100\ntick -1\n", "line 2: N must be"},
        {"screen 100 100\nkey 27 super\n", "line 2: unknown modifier 'super'"},
        {"screen 100 100\njump 1 2\n", "line 2: unknown command 'jump'"},
        {"screen 100 100\nkey 27\ndump\n", "line 3: the program has ended"},
        {"screen 100 100\npng /nonexistent-dir/x.png\n", "line 2: cannot write '/nonexistent-dir/x.png'"},
    };
    for (const auto& c : cases) {
        const TOutcome r = Replay(c.Script);
        EXPECT_EQ(r.Code, 2) << c.Script;
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    }
}

TEST(Replay, CommandLine)
{
    const TOutcome help = Replay("", {"--help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_NE(help.Out.find("usage: tessarine-replay [--dump-every] [SCRIPT]"), std::string::npos);
    EXPECT_EQ(Replay("", {"--frobnicate"}).Code, 2);
    EXPECT_EQ(Replay("", {"/nonexistent/script"}).Code, 2);
    EXPECT_EQ(Replay("", {"a", "b"}).Code, 2);
    const TOutcome empty = Replay("# nothing to do\n");
    EXPECT_EQ(empty.Code, 0);
    EXPECT_EQ(empty.Out, "");
}

}  // namespace
