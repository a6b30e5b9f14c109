/*
 * Checks two command-line parsers: ParseCommandLine, which takes dashed options and an optional
 * environment value, and ParseSaverCommandLine, which takes the /s, /c and /p switches of a
 * Windows screen saver. Tables pair arguments with the expected settings or with a piece of the
 * expected error. A result carries in Host what the window code needs: which window to use, and
 * whether input is ignored or ends the program. Bad input must throw EArgumentException with a
 * one-line message, in which the offending text is quoted, escaped and cut.
 */
#include <gtest/gtest.h>

#include "app/Options.h"

namespace {

TEST(CommandLine, ModesAndTheirSettings)
{
    // 0x400007 and 4194311 are the same id, as are 0x1e00003 and 31457283, so decimal and
    // hexadecimal must agree. With --root the environment supplies the id and Root stays false; if
    // it has none, Id is 0 and Root is true. An id given by --window-id stands even when the
    // environment names another.
    const struct {
        std::vector<std::string> Args;
        const char* Env;
        THostWindow Window;
        uint64_t Id;
        // IgnoreInput goes with a foreign window or an own window, not with plain full screen.
        // Asking for help does not undo the mode given beside it.
        bool Root, IgnoreInput, Help;
    } cases[] = {
        {{}, nullptr, THostWindow::FullScreen, 0, false, false, false},
        // The environment matters only with --root.
        {{}, "0x400007", THostWindow::FullScreen, 0, false, false, false},
        {{"--root"}, "0x400007", THostWindow::Foreign, 0x400007, false, true, false},
        {{"-root"}, "4194311", THostWindow::Foreign, 4194311, false, true, false},
        {{"--root"}, nullptr, THostWindow::Foreign, 0, true, true, false},
        {{"--window-id", "0x1e00003"}, nullptr, THostWindow::Foreign, 0x1e00003, false, true, false},
        {{"--window-id", "0X1E00003"}, "0x400007", THostWindow::Foreign, 0x1e00003, false, true, false},
        {{"-window-id", "31457283"}, nullptr, THostWindow::Foreign, 31457283, false, true, false},
        {{"--window-id=0xabc"}, nullptr, THostWindow::Foreign, 0xabc, false, true, false},
        {{"--window"}, nullptr, THostWindow::OwnWindow, 0, false, true, false},
        {{"-window"}, nullptr, THostWindow::OwnWindow, 0, false, true, false},
        {{"--help"}, nullptr, THostWindow::FullScreen, 0, false, false, true},
        {{"-h"}, nullptr, THostWindow::FullScreen, 0, false, false, true},
        {{"--window", "--help"}, nullptr, THostWindow::OwnWindow, 0, false, true, true},
    };
    for (const auto& c : cases) {
        const TCommandLine cl = ParseCommandLine(c.Args, c.Env);
        const std::string what = c.Args.empty() ? "(none)" : c.Args[0];
        EXPECT_EQ(cl.Host.Window, c.Window) << what;
        EXPECT_EQ(cl.Host.WindowId, c.Id) << what;
        EXPECT_EQ(cl.Host.RootWindow, c.Root) << what;
        EXPECT_EQ(cl.Host.IgnoreInput, c.IgnoreInput) << what;
        EXPECT_EQ(cl.Help, c.Help) << what;
    }
}

TEST(CommandLine, BadArgumentsAreRefusedOnOneLine)
{
    // An id is refused when it is empty, zero, signed, followed by a blank or wider than 64 bits:
    // 18446744073709551616 is 2^64, one past the largest. A repeated --window-id is an error, so
    // the last one does not simply win. An empty environment value differs from an absent one:
    // with --root, nullptr selects the root window, while an empty string is refused as an id.
    const struct {
        std::vector<std::string> Args;
        const char* Env;
        const char* Says;
    } cases[] = {
        {{"--frobnicate"}, nullptr, "unknown option '--frobnicate'"},
        {{"-x"}, nullptr, "unknown option '-x'"},
        {{"saver"}, nullptr, "unexpected argument 'saver'"},
        {{"--window-id"}, nullptr, "--window-id needs a window id"},
        {{"--window-id", "abc"}, nullptr, "'abc' is not a window id"},
        {{"--window-id", "0x"}, nullptr, "'0x' is not a window id"},
        {{"--window-id", "0xg1"}, nullptr, "'0xg1' is not a window id"},
        {{"--window-id", "-5"}, nullptr, "'-5' is not a window id"},
        {{"--window-id", "12 "}, nullptr, "'12 ' is not a window id"},
        {{"--window-id", ""}, nullptr, "'' is not a window id"},
        {{"--window-id", "0"}, nullptr, "'0' is not a window id"},
        {{"--window-id", "18446744073709551616"}, nullptr, "is not a window id"},
        {{"--window-id", "0x10000000000000000"}, nullptr, "is not a window id"},
        {{"--window-id="}, nullptr, "'' is not a window id"},
        {{"--root"}, "", "XSCREENSAVER_WINDOW: '' is not a window id"},
        {{"--root"}, "window", "XSCREENSAVER_WINDOW: 'window' is not a window id"},
        {{"--root", "--window"}, nullptr, "exclude each other"},
        {{"--window-id", "5", "--window-id", "6"}, nullptr, "--window-id is given twice"},
        {{"--background", "--window"}, nullptr, "exclude each other"},
        {{"--saver", "--root"}, nullptr, "exclude each other"},
        {{"--saver", "--background"}, nullptr, "exclude each other"},
    };
    for (const auto& c : cases) {
        try {
            ParseCommandLine(c.Args, c.Env);
            // Reached when nothing was thrown. It records a failure without leaving the loop, so
            // the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.Args[0];
        } catch (const EArgumentException& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.Says), std::string::npos) << text;
            EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        }
    }
}

TEST(CommandLine, TheBackgroundAndTheChoiceOfX11)
{
    // The background is a mode of its own, with the screen-saver modes' input rule; --x11 only
    // chooses the host and goes with any mode.
    const TCommandLine background = ParseCommandLine({"--background"}, nullptr);
    EXPECT_TRUE(background.Host.Background);
    EXPECT_EQ(background.Host.Window, THostWindow::FullScreen);
    EXPECT_TRUE(background.Host.IgnoreInput);
    EXPECT_FALSE(background.X11);
    // Background and plain full screen have the same Window value but differ here: the background
    // lets the display sleep, while the plain run below keeps it awake.
    EXPECT_FALSE(KeepsDisplayAwake(background.Host));
    const TCommandLine x11 = ParseCommandLine({"--x11"}, nullptr);
    EXPECT_TRUE(x11.X11);
    EXPECT_FALSE(x11.Host.Background);
    EXPECT_FALSE(x11.Host.IgnoreInput);
    EXPECT_TRUE(KeepsDisplayAwake(x11.Host));
    const TCommandLine both = ParseCommandLine({"-x11", "--root"}, "0x400007");
    EXPECT_TRUE(both.X11);
    EXPECT_EQ(both.Host.Window, THostWindow::Foreign);
    EXPECT_FALSE(ParseCommandLine({}, nullptr).X11);
    EXPECT_FALSE(ParseCommandLine({}, nullptr).Host.Background);
}

TEST(CommandLine, TheSaverOwnsItsInputAndEndsOnIt)
{
    // The idle daemon's saver is /s's mode: full screen, ending on input, never keeping the
    // display awake, with the speed of the other screen-saver modes.
    for (const char* spelling : {"--saver", "-saver"}) {
        // The environment names a window, yet --saver must not adopt it: WindowId stays 0 below.
        const TCommandLine saver = ParseCommandLine({spelling, "--speed", "40"}, "0x400007");
        EXPECT_EQ(saver.Host.Window, THostWindow::FullScreen) << spelling;
        // The saver has to receive input in order to end on it, so IgnoreInput must be off
        // whenever this is on.
        EXPECT_TRUE(saver.Host.EndOnInput) << spelling;
        EXPECT_FALSE(saver.Host.IgnoreInput) << spelling;
        EXPECT_FALSE(saver.Host.Background) << spelling;
        EXPECT_EQ(saver.Host.WindowId, 0u) << spelling;
        EXPECT_EQ(saver.Settings.Speed, 40) << spelling;
        EXPECT_FALSE(KeepsDisplayAwake(saver.Host)) << spelling;
    }
    EXPECT_TRUE(ParseCommandLine({"--saver", "--x11"}, nullptr).X11);
    EXPECT_FALSE(ParseCommandLine({"--saver"}, nullptr).Host.PrimaryOnly);
    EXPECT_TRUE(ParseCommandLine({"--saver", "--primary-only"}, nullptr).Host.PrimaryOnly);
    EXPECT_TRUE(ParseCommandLine({"-primary-only", "-saver"}, nullptr).Host.PrimaryOnly);
}

TEST(CommandLine, WindowIdsAtTheEdgesOfTheirRange)
{
    // 1 is the smallest id, because 0 is refused. The largest is 2^64 - 1, accepted in both
    // notations, and hexadecimal digits may be of either case.
    EXPECT_EQ(ParseWindowId("1"), 1u);
    EXPECT_EQ(ParseWindowId("0xffffffff"), 0xffffffffu);
    EXPECT_EQ(ParseWindowId("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(ParseWindowId("0xFFFFFFFFFFFFFFFF"), UINT64_MAX);
}

TEST(CommandLine, HelpNamesEveryMode)
{
    const std::string help = UsageText();
    for (const char* option : {"--root", "--window-id", "--window", "--saver", "--background", "--x11",
                               "TESSARINE_HOST=x11", "--help", "--version", "XSCREENSAVER_WINDOW"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
}

// --version asks for the version alone: beside a mode and its settings it is no error, and
// nothing else turns it on.
TEST(CommandLine, Version)
{
    // The first element spells out its type because the nested braces after it give the compiler
    // nothing to deduce one from.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"-version"}, {"--window", "--version"},
          {"--version", "--speed", "5"}})
        EXPECT_TRUE(ParseCommandLine(args, nullptr).Version) << args[0];
    EXPECT_FALSE(ParseCommandLine({}, nullptr).Version);
    EXPECT_FALSE(ParseCommandLine({"--help"}, nullptr).Version);
    EXPECT_THROW(ParseCommandLine({"--versions"}, nullptr), EArgumentException);
}

}  // namespace

namespace {

TEST(SaverCommandLine, ModesAndTheirSettings)
{
    // Letters match in either case, after a slash or a dash, and a handle may follow a colon or
    // stand as the next argument. 0x4d2 is 1234, so hexadecimal is accepted here too. An empty
    // command line means the same as /c.
    const struct {
        std::vector<std::string> Args;
        TSaverMode Mode;
        uint64_t Window;
    } cases[] = {
        {{}, TSaverMode::Settings, 0},
        {{"/c"}, TSaverMode::Settings, 0},
        {{"-C"}, TSaverMode::Settings, 0},
        {{"/c:1234"}, TSaverMode::Settings, 1234},
        {{"/C", "1234"}, TSaverMode::Settings, 1234},
        {{"/s"}, TSaverMode::ScreenSaver, 0},
        {{"/S"}, TSaverMode::ScreenSaver, 0},
        {{"-s"}, TSaverMode::ScreenSaver, 0},
        {{"-S"}, TSaverMode::ScreenSaver, 0},
        {{"/p", "1234"}, TSaverMode::Preview, 1234},
        {{"/p:1234"}, TSaverMode::Preview, 1234},
        {{"-P:0x4d2"}, TSaverMode::Preview, 1234},
        {{"/P", "4294967295"}, TSaverMode::Preview, 4294967295u},
        {{"/p", "1"}, TSaverMode::Preview, 1},
    };
    for (const auto& c : cases) {
        const TSaverCommandLine cl = ParseSaverCommandLine(c.Args);
        const std::string what = c.Args.empty() ? "(none)" : c.Args[0];
        EXPECT_EQ(cl.Mode, c.Mode) << what;
        // Window keeps the handle for /c and /p alike, while Host.WindowId below is filled for the
        // preview alone: /c:1234 gives Window 1234 and WindowId 0.
        EXPECT_EQ(cl.Window, c.Window) << what;
        const bool preview = c.Mode == TSaverMode::Preview;
        // Full screen: the program as it is, ended by the user's input. The preview: inside
        // the given window, the figure scaled to fit, no input.
        EXPECT_EQ(cl.Host.Window, preview ? THostWindow::Foreign : THostWindow::FullScreen) << what;
        EXPECT_EQ(cl.Host.WindowId, preview ? c.Window : 0) << what;
        EXPECT_FALSE(cl.Host.RootWindow) << what;
        EXPECT_EQ(cl.Host.IgnoreInput, preview) << what;
        EXPECT_EQ(cl.Host.FitExtent, preview ? SaverPreviewExtent : 0) << what;
        // Settings mode sets neither EndOnInput nor IgnoreInput, although its Host says full
        // screen.
        EXPECT_EQ(cl.Host.EndOnInput, c.Mode == TSaverMode::ScreenSaver) << what;
    }
}

TEST(SaverCommandLine, BadArgumentsAreRefusedOnOneLine)
{
    // Handles run from 1 to 4294967295, so 4294967296 (2^32) is refused here although
    // ParseWindowId has room for it. /p alone lacks a handle, whereas /p: has an empty one, hence
    // the two different messages. A number glued to the letter, as in /p1234, makes an unknown
    // switch. The message about a leftover argument repeats the switch as written, so /p:5 keeps
    // its colon.
    const struct {
        std::vector<std::string> Args;
        const char* Says;
    } cases[] = {
        {{"/x"}, "unknown argument '/x'"},
        {{"/a"}, "unknown argument '/a'"},
        {{"s"}, "unknown argument 's'"},
        {{"/"}, "unknown argument '/'"},
        {{"--s"}, "unknown argument '--s'"},
        {{"/save"}, "unknown argument '/save'"},
        {{"/p1234"}, "unknown argument '/p1234'"},
        {{""}, "unknown argument ''"},
        {{"/p"}, "/p needs the handle of the window to draw in"},
        {{"/p:"}, "'' is not a window handle"},
        {{"/p", "abc"}, "'abc' is not a window handle"},
        {{"/p", "12x"}, "'12x' is not a window handle"},
        {{"/p", "-5"}, "'-5' is not a window handle"},
        {{"/p", " 5"}, "' 5' is not a window handle"},
        {{"/p", "0"}, "'0' is not a window handle"},
        {{"/p", "4294967296"}, "'4294967296' is not a window handle"},
        {{"/p", "18446744073709551616"}, "is not a window handle"},
        {{"/c:x"}, "'x' is not a window handle"},
        {{"/c:0"}, "'0' is not a window handle"},
        {{"/s:5"}, "'/s:5' takes no window handle"},
        {{"/s", "5"}, "unexpected argument '5' after '/s'"},
        {{"/p", "5", "6"}, "unexpected argument '6' after '/p'"},
        {{"/p:5", "6"}, "unexpected argument '6' after '/p:5'"},
        {{"/c", "5", "/s"}, "unexpected argument '/s' after '/c'"},
    };
    for (const auto& c : cases) {
        try {
            ParseSaverCommandLine(c.Args);
            ADD_FAILURE() << "accepted: " << c.Args[0];
        } catch (const EArgumentException& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.Says), std::string::npos) << text;
            EXPECT_EQ(text.find('\n'), std::string::npos) << text;
        }
    }
}

TEST(SaverCommandLine, OneMonitorOfSeveral)
{
    // The last area spans the whole int32 range. Its width, 2^32 - 1, does not fit in a signed
    // 32-bit integer, so plain subtraction of its sides would overflow.
    const struct {
        TRect Area;
        uint64_t Companion;
    } cases[] = {
        {{1280, 0, 3200, 1080}, 84},
        // Left of and above the primary monitor: negative desktop coordinates.
        {{-768, -200, 0, 1166}, 4294967295u},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 1},
    };
    for (const auto& c : cases) {
        // A round trip: the line is written, cut in two at its first space as a command line would
        // be, and parsed, and must give back the same rectangle and handle.
        const std::string line = SaverMonitorArguments(c.Area, c.Companion);
        const size_t space = line.find(' ');
        // Without this stop, npos + 1 would wrap to 0 and the whole line would be passed on as the
        // second argument.
        ASSERT_NE(space, std::string::npos) << line;
        const TSaverCommandLine cl = ParseSaverCommandLine({line.substr(0, space), line.substr(space + 1)});
        EXPECT_EQ(cl.Mode, TSaverMode::ScreenSaver) << line;
        EXPECT_EQ(cl.Companion, c.Companion) << line;
        EXPECT_EQ(cl.Host.Area.Left, c.Area.Left) << line;
        EXPECT_EQ(cl.Host.Area.Top, c.Area.Top) << line;
        EXPECT_EQ(cl.Host.Area.Right, c.Area.Right) << line;
        EXPECT_EQ(cl.Host.Area.Bottom, c.Area.Bottom) << line;
        EXPECT_EQ(cl.Host.Window, THostWindow::FullScreen) << line;
        EXPECT_TRUE(cl.Host.EndOnInput) << line;
        EXPECT_FALSE(cl.Host.IgnoreInput) << line;
    }
    // The screen saver the system starts covers the primary monitor and starts the others.
    const TSaverCommandLine plain = ParseSaverCommandLine({"/s"});
    // Zero stands for no companion, which fits with /monitor refusing a handle of 0 below.
    EXPECT_EQ(plain.Companion, 0u);
    EXPECT_TRUE(IsEmpty(plain.Host.Area));
    EXPECT_TRUE(plain.Host.BlackAreas.empty());

    // In order: no numbers, too few, too many, a trailing comma, a trailing blank, a plus sign, a
    // letter, a zero width, a right side left of the left one, a zero handle, a negative handle, a
    // handle of 2^32, a coordinate of 2^31, and a handle too large even for 64 bits. They share
    // one message, which shows the expected form.
    for (const char* bad : {"/monitor:", "/monitor:0,0,10,10", "/monitor:0,0,10,10,5,6",
                            "/monitor:0,0,10,10,", "/monitor:0,0,10,10,5 ", "/monitor:+1,0,10,10,5",
                            "/monitor:a,0,10,10,5", "/monitor:0,0,0,10,5", "/monitor:10,0,0,10,5",
                            "/monitor:0,0,10,10,0", "/monitor:0,0,10,10,-3",
                            "/monitor:0,0,10,10,4294967296", "/monitor:0,0,2147483648,10,5",
                            "/monitor:0,0,10,10,99999999999999999999"}) {
        try {
            ParseSaverCommandLine({"/s", bad});
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const EArgumentException& e) {
            EXPECT_NE(std::string(e.what()).find("is not /monitor:LEFT,TOP,RIGHT,BOTTOM,HANDLE"),
                      std::string::npos)
                << e.what();
        }
    }
    // /monitor is refused when it is given twice, when the mode is /p, and when /s carries a
    // handle of its own.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/s", "/monitor:0,0,10,10,5", "/monitor:0,0,10,10,5"},
          {"/p", "/monitor:0,0,10,10,5"}, {"/s:3", "/monitor:0,0,10,10,5"}}) {
        EXPECT_THROW(ParseSaverCommandLine(args), EArgumentException) << args[0];
    }
}

}  // namespace

// Whatever the arguments hold, the line that refuses them is safe on a terminal and short:
// control bytes come back escaped, and a long argument is cut.
// The arguments are refused with a message that says `says`, is short, and holds no control
// byte that could reach the terminal.
template <class F>
void ExpectRefusedOnOneSafeLine(F parse, const std::string& says)
{
    try {
        parse();
        ADD_FAILURE() << "accepted: " << says;
    } catch (const EArgumentException& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(says), std::string::npos) << text.substr(0, 200);
        EXPECT_LT(text.size(), 200u) << says;
        // The cast matters where char is signed: the byte 0xC3 would be -61, compare below 0x20
        // and be reported as a control byte. Line feed is 0x0A, so this loop also proves that the
        // message is a single line.
        for (const char ch : text)
            EXPECT_FALSE((unsigned char)ch < 0x20 || ch == 0x7f) << text;
    }
}

TEST(CommandLine, ArgumentsAreEchoedQuotedAndCut)
{
    // Two dashes and 100000 letters make 100002 bytes, the length the message must report. 64
    // bytes are kept, so the echo holds the dashes and 62 letters.
    const std::string huge = "--" + std::string(100000, 'x');
    const std::string title = "\\x1b]0;owned\\x07";
    // One literal is split after \x9b because a hexadecimal escape takes in every hex digit that
    // follows, and the 2 would become part of it. A lone 0x9b is not valid UTF-8, so it is escaped
    // although it lies above the ASCII control range.
    const struct {
        std::vector<std::string> Args;
        const char* Env;
        std::string Says;
    } cases[] = {
        {{"--x\x1b[31m"}, nullptr, "unknown option '--x\\x1b[31m'"},
        {{"\x1b]0;owned\x07"}, nullptr, "unexpected argument '" + title + "'"},
        {{"--window-id", "1\x9b" "2"}, nullptr, "'1\\x9b2' is not a window id"},
        {{"--window-id=\r5"}, nullptr, "'\\x0d5' is not a window id"},
        {{"--root"}, "\x1b[2J", "XSCREENSAVER_WINDOW: '\\x1b[2J' is not a window id"},
        {{huge}, nullptr, "unknown option '--" + std::string(62, 'x') + "'... (100002 bytes)"},
        // A setting's value is echoed the same way.
        {{"--window", "--speed", "\x1b]0;owned\x07"}, nullptr,
         "the speed must be a whole number from 1 to 100, not '" + title + "'"},
        {{"--window", "--speed=" + std::string(300, '9')}, nullptr,
         "the speed must be a whole number from 1 to 100, not '" + std::string(64, '9') + "'... (300 bytes)"},
    };
    for (const auto& c : cases) {
        ExpectRefusedOnOneSafeLine([&] { ParseCommandLine(c.Args, c.Env); }, c.Says);
    }
}

TEST(SaverCommandLine, ArgumentsAreEchoedQuotedAndCut)
{
    // Some messages go on after the echoed word, and the cut must not lose that ending: 100000
    // letters shrink to 64 and a byte count, and "after '/c'" still follows.
    const struct {
        std::vector<std::string> Args;
        std::string Says;
    } cases[] = {
        {{"/x\x1b[31m"}, "unknown argument '/x\\x1b[31m'"},
        {{"/p", "\x1b[2J"}, "'\\x1b[2J' is not a window handle"},
        {{"/s:\x07"}, "'/s:\\x07' takes no window handle"},
        {{"/c", "5", std::string(100000, 'y')}, "unexpected argument '" + std::string(64, 'y') + "'... (100000 bytes) after '/c'"},
    };
    for (const auto& c : cases) {
        ExpectRefusedOnOneSafeLine([&] { ParseSaverCommandLine(c.Args); }, c.Says);
    }
}
