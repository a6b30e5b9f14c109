/*
 * Runs the replay tool's ReplayMain in this process, with scripts from memory, and checks its
 * dumps, pictures, messages and exit codes. Two Replay helpers do the running: one takes stream
 * buffers, the other wraps a string and collects the output. The buffer classes below play a
 * broken disk, an endless input, a full output and a terminal, so that input and output errors and
 * the time of flushing can be tested. Where the result is a program state or a window, the test
 * repeats the script's steps by hand in a THeadlessApp and compares.
 */
#include <gtest/gtest.h>


#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/Version.h"
#include "render/Projection.h"
#include "support/FileSizeLimit.h"
#include "support/HeadlessApp.h"
#include "support/PngReader.h"
#include "tools/replay/Png.h"
#include "tools/replay/Replay.h"

namespace {

using namespace std::string_literals;

struct TOutcome {
    int Code;
    std::string Out, Err;
};

// Out stays empty here, because a bare streambuf cannot be asked for its text; the caller looks
// into its own buffer. Errors are collected in either case.
TOutcome Replay(std::streambuf* input, std::streambuf* output, std::vector<const char*> args = {})
{
    args.insert(args.begin(), "tessarine-replay");
    std::istream in(input);
    std::ostream out(output);
    std::ostringstream err;
    const int code = ReplayMain(int(args.size()), args.data(), in, out, err);
    return {code, "", err.str()};
}

TOutcome Replay(const std::string& script, std::vector<const char*> args = {})
{
    std::stringbuf in(script), out;
    TOutcome r = Replay(&in, &out, std::move(args));
    r.Out = out.str();
    return r;
}

// Gives the text, then fails as a read from a broken disk would.
class TFailingInput : public std::streambuf {
public:
    explicit TFailingInput(std::string text) : Text(std::move(text)) {}

protected:
    // The first call hands over the whole text and the second throws, so the failure comes after
    // the script's lines were delivered. The text must not be empty, as its first byte is
    // returned.
    int_type underflow() override
    {
        if (Given)
            throw std::system_error(EIO, std::generic_category());
        Given = true;
        setg(Text.data(), Text.data(), Text.data() + Text.size());
        // to_int_type keeps a byte of 0xFF distinct from the end-of-file value.
        return traits_type::to_int_type(Text[0]);
    }

private:
    std::string Text;
    bool Given = false;
};

// Endless zero bytes, as /dev/zero gives; counts what was taken.
class TEndlessZeros : public std::streambuf {
public:
    size_t Given = 0;

protected:
    // Offers the same block again on each call and adds its 4096 bytes to Given, so the count
    // moves in whole blocks. The returned 0 is a zero byte, not the end of the input.
    int_type underflow() override
    {
        setg(Block, Block, Block + sizeof Block);
        Given += sizeof Block;
        return 0;
    }

private:
    char Block[4096] = {};
};

// Takes Room bytes, then fails as a full disk or a closed pipe does: by throwing the system's
// reason (as the tool's own output buffer does) or quietly (as a standard one does). Counts the
// writes tried after the first failure.
class TFullOutput : public std::streambuf {
public:
    TFullOutput(size_t room, bool throws) : Room(room), Throws(throws) {}
    std::string Taken;
    size_t TriedAfterFull = 0;

protected:
    // No put area is set up, so each byte written arrives here and Room is exact to the byte.
    int_type overflow(int_type c) override
    {
        // An end-of-file argument carries no byte to store; not_eof reports success without using
        // up room.
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        if (Taken.size() < Room) {
            Taken += traits_type::to_char_type(c);
            return c;
        }
        // Tested before Full is set, so the first failure is not counted, just the attempts after
        // it.
        if (Full)
            ++TriedAfterFull;
        Full = true;
        if (Throws)
            throw std::system_error(ENOSPC, std::generic_category());
        return traits_type::eof();
    }

private:
    size_t Room;
    bool Throws;
    bool Full = false;
};

// An output that shows only what was flushed, as a buffered terminal does.
class THeldOutput : public std::stringbuf {
public:
    std::string Shown;

protected:
    // A flush ends up here. Shown receives the complete text so far and not just the new part, so
    // later snapshots begin with earlier ones.
    int sync() override
    {
        Shown = str();
        return 0;
    }
};

// Gives one line per read, as a terminal does, and notes what the output showed before each.
class TTypedLines : public std::streambuf {
public:
    // The output is held by reference and must outlive this object.
    TTypedLines(std::vector<std::string> lines, const THeldOutput& output)
        : Lines(std::move(lines)), Output(output)
    {
    }
    std::vector<std::string> Seen;

protected:
    int_type underflow() override
    {
        // Noted before the check for the end, so the read that finds no more lines is recorded
        // too: four lines give five entries.
        Seen.push_back(Output.Shown);
        if (Next == Lines.size())
            return traits_type::eof();
        // A reference into Lines, because the get area points at these characters after the call
        // returns. A line must not be empty.
        std::string& line = Lines[Next++];
        setg(line.data(), line.data(), line.data() + line.size());
        return traits_type::to_int_type(line[0]);
    }

private:
    std::vector<std::string> Lines;
    size_t Next = 0;
    const THeldOutput& Output;
};

// Holds everything, then fails when asked to write it out, as a full disk does at the last
// flush of a small output.
class TFailingFlush : public std::stringbuf {
protected:
    // A failing sync makes flush set badbit, while the writes before it have succeeded.
    int sync() override { return -1; }
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The hexadecimal form of a float reads back exactly, so the tests can compare with EXPECT_EQ and
// need no tolerance.
float Hex(const std::string& word) { return float(std::strtod(word.c_str(), nullptr)); }

std::vector<std::string> Split(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// Six ticks in all (2 + 3 + 1), with a comment and an empty line among the commands, and a single
// dump at the end.
const char* const Steering = "screen 800 600  # a comment\n"
                             "tick 2\n"
                             "move 650 120\n"
                             "tick 3\n"
                             "down 10 590\n"
                             "drag 400 20\n"
                             "\n"
                             "tick\n"
                             "dump\n";

// Runs the Steering script through the tool, then makes the same calls on a headless program and
// compares the dump with its live state, value for value. A change to the script needs the same
// change in the calls below.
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
    // The script's drag is a mouse move with the left button held.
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
    // Walks the draw list and the dumped lines in step, so the order of the faces is checked as
    // well as their values.
    for (TFace* face = f->DrawList; face; face = face->Next, ++at) {
        const std::vector<std::string> w = Split(lines[at]);
        ASSERT_EQ(w.size(), 12u);
        EXPECT_EQ(std::stol(w[1]), face - f->Faces);
        EXPECT_EQ(std::stol(w[2]), face->Shade);
        EXPECT_EQ(Hex(w[3]), face->Depth);
        for (int c = 0; c < 4; ++c) {
            // Corner c takes words 4 + 2c and 5 + 2c. The last corner ends at word 11, which makes
            // the 12 words asserted above.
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
    // The script has no dump command, so the three frames come from the option alone, and the key
    // after them must add none.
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
    // The same four ticks by hand; the picture must match this window pixel for pixel.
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
    // Script is a std::string because one case holds a NUL byte, kept by the s suffix on its
    // literal. The area limits depend on the screen and the corner: at X 50 on a screen 100 wide,
    // W may be at most 50.
    const struct {
        std::string Script;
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
        {"screen 100 100\ntick 1000001\n",
         "line 2: N must be a whole number from 0 to 1000000, not '1000001'"},
        {"screen 100 100\ntick 2147483647\n", "line 2: N must be"},
        {"screen 100 100\ndump now\n", "line 2: 'dump' takes no arguments"},
        {"screen 100 100\nkey\n", "line 2: 'key' takes 1 to 4 arguments"},
        {"screen 100 100\npng\n", "line 2: 'png' takes 1 to 5 arguments"},
        {"screen 100 100\npng x.png 1 2 3\n", "line 2: 'png' takes the area as X Y W H, all four"},
        {"screen 100 100\npng x.png 0 0 101 1\n", "line 2: W must be a whole number from 1 to 100, not '101'"},
        {"screen 100 100\npng x.png 99 100 1 1\n", "line 2: Y must be a whole number from 0 to 99"},
        {"screen 100 100\napng x.png 0 10\n", "line 2: N must be a whole number from 1 to 1000, not '0'"},
        {"screen 100 100\napng x.png 1 65536\n", "line 2: MS must be a whole number from 1 to 65535"},
        {"screen 100 100\napng x.png 2 10 50 50 51 1\n", "line 2: W must be a whole number from 1 to 50"},
        {"screen 100 100\napng /nonexistent-dir/x.png 2 10\n", "line 2: cannot write '/nonexistent-dir/x.png'"},
        {"screen 100 100\n" + std::string(10001, '#') + "\n",
         "line 2: too long (the limit is 10000 bytes)"},
        {"screen 100 100\n\x1b]0;owned\x07\n", "line 2: unknown command '\\x1b]0;owned\\x07'"},
        {"screen 100 100\nmove 1 \x1b[2J\n",
         "line 2: Y must be a whole number from -2147483648 to 2147483647, not '\\x1b[2J'"},
        {"screen 100 100\npng a\0b.png\n"s,
         "line 2: cannot write 'a\\x00b.png': a file name cannot hold a NUL byte"},
    };
    for (const auto& c : cases) {
        const TOutcome r = Replay(c.Script);
        EXPECT_EQ(r.Code, 2) << c.Script;
        // Looks for the text inside the message, which also begins with the tool's name and the
        // source of the script.
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    }
}

TEST(Replay, CommandLine)
{
    const TOutcome help = Replay("", {"--help"});
    EXPECT_EQ(help.Code, 0);
    EXPECT_NE(help.Out.find("usage: tessarine-replay [--dump-every] [--speed N] [SCRIPT]"),
              std::string::npos);
    // The script would dump a frame, yet the output must be the version line alone, so the option
    // ends the run before the script is read.
    const TOutcome version = Replay("screen 10 10\ndump\n", {"--version"});
    EXPECT_EQ(version.Code, 0);
    EXPECT_EQ(version.Out, "tessarine-replay " TESSARINE_VERSION "\n");
    EXPECT_EQ(Replay("", {"--frobnicate"}).Code, 2);
    EXPECT_EQ(Replay("", {"/nonexistent/script"}).Code, 2);
    EXPECT_EQ(Replay("", {"a", "b"}).Code, 2);
    // Scripts that ask for no output must succeed in silence: empty, comments, blank lines, or
    // ticks without a dump.
    for (const char* quiet : {"", "# nothing to do\n", "\n  \n", "screen 10 10\ntick 5\n"}) {
        const TOutcome r = Replay(quiet);
        EXPECT_EQ(r.Code, 0) << quiet;
        EXPECT_EQ(r.Out, "") << quiet;
        EXPECT_EQ(r.Err, "") << quiet;
    }
    // That silence is intended, and the help says so.
    EXPECT_NE(help.Out.find("an empty or comment-only one too) prints nothing and exits with 0"),
              std::string::npos);
}

TEST(Replay, EachDumpIsShownBeforeTheNextLineIsAwaited)
{
    THeldOutput out;
    TTypedLines typed({"screen 10 10\n", "dump\n", "tick\n", "dump\n"}, out);
    const TOutcome r = Replay(&typed, &out);
    ASSERT_EQ(r.Code, 0) << r.Err;
    // One entry before each of the four lines and one before the end of the input.
    ASSERT_EQ(typed.Seen.size(), 5u);
    const auto ends = [](const std::string& text) {
        return text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0;
    };
    // Seen[1] follows the screen command, which prints nothing; Seen[2] follows the first dump.
    EXPECT_EQ(typed.Seen[1], "");
    EXPECT_EQ(typed.Seen[2].substr(0, 8), "frame 0\n");
    // The beginning alone would also pass with half a dump flushed, so the end is checked as well.
    EXPECT_TRUE(ends(typed.Seen[2]));
    EXPECT_EQ(typed.Seen[3], typed.Seen[2]);
    EXPECT_EQ(typed.Seen[4].substr(0, typed.Seen[2].size()), typed.Seen[2]);
    // The min keeps substr within the text: if the last snapshot is too short, the comparison
    // fails instead of throwing.
    EXPECT_EQ(typed.Seen[4].substr(std::min(typed.Seen[2].size(), typed.Seen[4].size()), 8),
              "frame 1\n");
    EXPECT_TRUE(ends(typed.Seen[4]));
}

TEST(Replay, HelpAndParserShareOneListOfCommands)
{
    const TOutcome help = Replay("", {"--help"});
    std::vector<std::string> listed;
    // A line of the help names a command when it has exactly two spaces and then a lower-case
    // letter. The cast is needed because islower is undefined for negative char values.
    for (const std::string& line : Lines(help.Out))
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 &&
            std::islower(static_cast<unsigned char>(line[2])))
            listed.push_back(Split(line)[0]);
    EXPECT_EQ(listed, (std::vector<std::string>{"screen", "tick", "move", "drag", "down", "key", "png",
                                                "apng", "dump"}));
    // Each listed command is known to the parser, which holds it to its arguments.
    for (const std::string& name : listed) {
        // Eight arguments are more than these commands accept. An unknown name would give "unknown
        // command" before the quoted word, so the expected text proves that the parser knows it.
        const TOutcome r = Replay("screen 10 10\n" + name + " 1 2 3 4 5 6 7 8\n");
        EXPECT_EQ(r.Code, 2);
        EXPECT_NE(r.Err.find("line 2: '" + name + "' "), std::string::npos) << r.Err;
    }
}

TEST(Replay, ALineUpToTheLimitIsAcceptedAndEndlessInputIsNotGathered)
{
    // "screen 10 10" has 12 characters, so 9988 spaces make exactly 10000. The second line is '#'
    // and 9999 more, and it ends without a newline.
    const TOutcome atLimit =
        Replay("screen 10 10" + std::string(9988, ' ') + "\n#" + std::string(9999, 'x'));
    EXPECT_EQ(atLimit.Code, 0) << atLimit.Err;

    TEndlessZeros zeros;
    std::stringbuf out;
    const TOutcome r = Replay(&zeros, &out);
    EXPECT_EQ(r.Code, 2);
    EXPECT_EQ(r.Err, "tessarine-replay: standard input: line 1: too long (the limit is 10000 bytes)\n");
    // That is four blocks of 4096. Three are needed to pass 10000 bytes, so the reader may take
    // one more, but it must not go on looking for the end of the line.
    EXPECT_LE(zeros.Given, 16384u);
}

TEST(Replay, EchoedWordsAreShortAndHoldNoControlBytes)
{
    std::string noise;
    // 37 is odd, so multiplying by it runs through all 256 byte values. The newline is replaced to
    // keep the noise on one line.
    for (int i = 0; i < 20000; ++i)
        noise += char(i * 37 % 256 == '\n' ? 'x' : i * 37 % 256);
    // 9000 bytes stay under the line limit of 10000, so the word itself is refused and echoed, not
    // the line's length.
    for (const std::string& word : {noise.substr(0, 9000), std::string(9000, 'a')}) {
        const TOutcome r = Replay("screen 10 10\n" + word + "\n");
        EXPECT_EQ(r.Code, 2);
        EXPECT_LT(r.Err.size(), 400u) << r.Err;
        // Stops one byte early, to leave out the newline that ends the message.
        for (size_t i = 0; i + 1 < r.Err.size(); ++i) {
            const auto c = static_cast<unsigned char>(r.Err[i]);
            EXPECT_TRUE(c >= 0x20 && c != 0x7f) << "byte " << int(c) << " at " << i;
        }
    }
}

TEST(Replay, AReadErrorEndsTheRunWithItsReason)
{
    TFailingInput broken("screen 10 10\ndump\n");
    std::stringbuf out;
    const TOutcome r = Replay(&broken, &out);
    EXPECT_EQ(r.Code, 2);
    EXPECT_EQ(r.Err, "tessarine-replay: cannot read standard input: Input/output error\n");
    EXPECT_NE(out.str().find("frame 0\n"), std::string::npos);  // what was read before did run

    const std::string dir = ::testing::TempDir();
    // These scripts are named on the command line. The first two fail while being read and the
    // last cannot be opened, and the message has the same form for all three.
    const struct {
        std::string Path;
        std::string Says;
    } cases[] = {
        {dir, "tessarine-replay: cannot read '" + dir + "': Is a directory\n"},
        {"/proc/self/mem", "tessarine-replay: cannot read '/proc/self/mem': Input/output error\n"},
        {"/nonexistent/script",
         "tessarine-replay: cannot read '/nonexistent/script': No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const TOutcome f = Replay("", {c.Path.c_str()});
        EXPECT_EQ(f.Code, 2);
        EXPECT_EQ(f.Err, c.Says);
    }
}

TEST(Replay, AnOutputErrorEndsTheRunWithItsReason)
{
    // A million ticks with a dump after each: a tool that went on after the failed write would
    // show up in TriedAfterFull.
    const char* const longRun = "screen 64 48\ntick 1000000\n";
    for (const bool throws : {true, false}) {
        TFullOutput full(100, throws);
        std::stringbuf in(longRun);
        const TOutcome r = Replay(&in, &full, {"--dump-every"});
        EXPECT_EQ(r.Code, 2);
        // The system's reason appears when the buffer throws it; a buffer that fails quietly
        // leaves no reason to print.
        EXPECT_EQ(r.Err, std::string("tessarine-replay: cannot write standard output") +
                             (throws ? ": No space left on device\n" : "\n"));
        EXPECT_EQ(full.Taken.substr(0, 8), "frame 1\n");
        EXPECT_EQ(full.TriedAfterFull, 0u);  // the run stopped at the first failed write
    }
    // Here the writes succeed and the failure first appears in the flush, so the tool must check
    // that too, for --help as well as for a script.
    for (const std::vector<const char*>& args : {std::vector<const char*>{}, {"--help"}}) {
        TFailingFlush late;
        std::stringbuf in("screen 10 10\ndump\n");
        const TOutcome r = Replay(&in, &late, args);
        EXPECT_EQ(r.Code, 2);
        EXPECT_EQ(r.Err, "tessarine-replay: cannot write standard output\n");
    }
}

TEST(Replay, APngThatFailsHalfWayLeavesItsFile)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "replay-png";
    // Clears what an earlier run may have left, since the number of files in the folder is checked
    // at the end.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string keep = (dir / "keep.png").string();
    ASSERT_EQ(Replay("screen 32 24\ntick\npng " + keep + "\n").Code, 0);
    const auto size = fs::file_size(keep);

    // A file size limit stands in for a full disk: the bigger picture fails half-way.
    TOutcome r{};
    {
        const TFileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Active);
        // Declared outside the block, r outlives the limit, so the checks run without it.
        r = Replay("screen 640 480\ntick 3\npng " + keep + "\n");
    }

    EXPECT_EQ(r.Code, 2);
    EXPECT_NE(r.Err.find("line 3: cannot write '" + keep + "': File too large"), std::string::npos)
        << r.Err;
    EXPECT_EQ(fs::file_size(keep), size);
    // One entry means that no temporary file was left beside the kept picture.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

}  // namespace
