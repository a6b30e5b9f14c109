/*
 * Drives a program without a display from a text script and prints its state on request.
 * ReplayMain parses the arguments, opens the script and reads it line by line; each line is cut
 * into words for TReplay::Command, which finds the command in a table, checks that it may run now
 * and has the right number of arguments, and calls the member the table points to. 'screen' has to
 * come first because it creates the run that the other commands act on. Mistakes in the script
 * travel as TScriptError and end the run with status 2, while printed output goes through one
 * stream that throws when a write fails.
 */
#include "tools/replay/Replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifndef O_CLOEXEC
#define O_CLOEXEC 0  // Windows: descriptors are not inherited by programs it starts anyway
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/Quote.h"
#include "app/Settings.h"
#include "app/Unit1.h"
#include "app/Version.h"
#include "gfx/SysUtils.h"
#include "platform/headless/HeadlessRun.h"
#include "tools/replay/Dump.h"
#include "tools/replay/FdStream.h"
#include "tools/replay/Png.h"

namespace {

constexpr long MaxScreen = 16384;
// A million frames take the tool a minute or two and the program 2.8 hours of its clock; a
// longer run is several lines, so a slip of the keyboard cannot start a two-day one.
constexpr long MaxTicks = 1000000;
// An animation keeps every frame in memory until it is written.
constexpr long MaxAnimationFrames = 1000;
// Far longer than any command (a PNG path included); a file without line breaks, such as
// /dev/zero, ends the run here instead of filling the memory.
constexpr size_t MaxLine = 10000;

// A mistake in the script. Message holds neither the script's name nor the line number, since
// ReplayMain puts both in front. It does not derive from std::exception, so it needs a catch
// clause of its own.
struct TScriptError {
    std::string Message;
};

using TWords = std::vector<std::string>;

class TReplay;

// One script command. The parser and --help both read the table below.
struct TCommand {
    const char* Name;
    const char* Arguments;  // as --help shows them
    // The command's own name is not counted: 'tick 5' has one argument.
    size_t MinArguments, MaxArguments;
    bool NeedsProgram;  // every command but 'screen' needs the program started and running
    std::string Help;
    // Gets the whole line, so words[0] is the command's name and the first argument is words[1].
    void (TReplay::*Run)(const TWords& words);
};

// Declared ahead because TReplay::Command searches the table, while the table needs the complete
// TReplay to take the addresses of its members.
const std::vector<TCommand>& Commands();

enum class TOptionKind { DumpEvery, Help, Version };

struct TOption {
    const char* Name;
    const char* Alias;
    TOptionKind Kind;
    const char* Help;
};

const TOption Options[] = {
    {"--dump-every", nullptr, TOptionKind::DumpEvery, "also dump after every tick"},
    {"--help", "-h", TOptionKind::Help, "print this text"},
    {"--version", nullptr, TOptionKind::Version, "print the version"},
};

// True only when the whole text is a number within lo..hi, both included. from_chars skips no
// spaces and takes no '+', and "12x" fails because parsing stops before the end. After a false
// return value may still have been changed, by a number out of range for instance.
bool ParseInt(const std::string& text, long lo, long hi, long& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= lo && value <= hi;
}

// Reads words[i] as a number or throws an error that names the argument by what; words[0] must
// exist, as the first message uses it.
long Number(const TWords& words, size_t i, long lo, long hi, const char* what)
{
    long v = 0;
    if (i >= words.size())
        throw TScriptError{"'" + words[0] + "' needs " + what};
    if (!ParseInt(words[i], lo, hi, v))
        throw TScriptError{std::string(what) + " must be a whole number from " + std::to_string(lo) +
                           " to " + std::to_string(hi) + ", not " + Quote(words[i])};
    return v;
}

// Words the error from the table's limits: 2 and 2 give "'move' takes 2 arguments", 1 and 4 give
// "'key' takes 1 to 4 arguments".
std::string Arity(const TCommand& c)
{
    const std::string name = std::string("'") + c.Name + "' takes ";
    if (c.MaxArguments == 0)
        return name + "no arguments";
    if (c.MinArguments == c.MaxArguments)
        return name + std::to_string(c.MinArguments) +
               (c.MinArguments == 1 ? " argument" : " arguments");
    return name + std::to_string(c.MinArguments) + " to " + std::to_string(c.MaxArguments) +
           " arguments";
}

std::string Size(const TPixelBuffer& pixels)
{
    return std::to_string(pixels.Width()) + " x " + std::to_string(pixels.Height());
}

class TReplay {
public:
    // The stream is kept by reference and must outlive this object. The settings are only stored
    // here; Screen applies them.
    TReplay(std::ostream& out, bool dumpEvery, const TSettings& settings)
        : Out(out), DumpEvery(dumpEvery), Settings(settings)
    {
    }

    // Runs one line, which must hold at least one word. The checks go from the general to the
    // particular, so 'move 1' before any 'screen' is told that 'screen' is missing, not that an
    // argument is.
    void Command(const TWords& w)
    {
        const TCommand* command = nullptr;
        for (const TCommand& c : Commands())
            if (w[0] == c.Name)
                command = &c;
        if (!command)
            throw TScriptError{"unknown command " + Quote(w[0]) + " (--help lists them)"};
        if (command->NeedsProgram) {
            if (!Run)
                throw TScriptError{"the first command must be 'screen W H'"};
            // Covers 'dump' and 'png' too: the state after the program's end can be seen only
            // through --dump-every or the frames of an 'apng' under way.
            if (Run->Program().Terminated())
                throw TScriptError{"the program has ended (Esc or a close); nothing may follow"};
        }
        // The subtraction cannot wrap, because w[0] is there.
        if (w.size() - 1 < command->MinArguments || w.size() - 1 > command->MaxArguments)
            throw TScriptError{Arity(*command)};
        (this->*command->Run)(w);
    }

    void Screen(const TWords& w)
    {
        // Run stays null when its construction throws, and it is never reset once set.
        if (Run)
            throw TScriptError{"'screen' may come only once"};
        const long width = Number(w, 1, 2, MaxScreen, "W");
        const long height = Number(w, 2, 2, MaxScreen, "H");
        const std::string size = std::to_string(width) + " x " + std::to_string(height);
        try {
            // The settings go in as soon as the run exists and before any 'tick' can follow, so
            // every counted frame is made under them.
            Run = std::make_unique<THeadlessRun<Tf>>(f, int(width), int(height));
            ApplySettings(*f, Settings);
        } catch (const std::bad_alloc&) {
            throw TScriptError{"not enough memory for a " + size + " screen"};
        } catch (const EOutOfMemory&) {
            throw TScriptError{"not enough memory for a " + size + " screen"};
        } catch (const EOutOfResources& e) {
            throw TScriptError{"cannot start the program on a " + size + " screen: " + e.Message()};
        }
    }

    void Tick(const TWords& w)
    {
        // 'tick 0' is allowed and does nothing.
        const long n = w.size() > 1 ? Number(w, 1, 0, MaxTicks, "N") : 1;
        // A program that ends during a tick stops the loop early. The ticks left over are dropped
        // without an error, but the tick that ended it is still counted and dumped.
        for (long i = 0; i < n && !Run->Program().Terminated(); ++i) {
            Headless::Tick();
            ++Frames;
            if (DumpEvery)
                DumpState(Out, *f, Frames);
        }
    }

    // No button state is kept between commands: each one passes the state that belongs to it, so
    // 'drag' works without a 'down' before it, and 'move' after a 'down' reports no button held.
    void Move(const TWords& w) { Headless::MouseMove({}, X(w), Y(w)); }
    void Drag(const TWords& w) { Headless::MouseMove(TShiftState{ssLeft}, X(w), Y(w)); }
    void Down(const TWords& w) { Headless::MouseDown(mbLeft, TShiftState{ssLeft}, X(w), Y(w)); }

    void Key(const TWords& w)
    {
        // The range is that of uint16_t, so the cast loses nothing.
        const uint16_t code = uint16_t(Number(w, 1, 0, 65535, "CODE"));
        TShiftState shift;
        // Modifiers may come in any order but must be in lower case. The key is sent only after
        // all of them have been recognised, so a misspelt one leaves the program untouched.
        for (size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "shift")
                shift << ssShift;
            else if (w[i] == "ctrl")
                shift << ssCtrl;
            else if (w[i] == "alt")
                shift << ssAlt;
            else
                throw TScriptError{"unknown modifier " + Quote(w[i]) + " (shift, ctrl or alt)"};
        }
        Headless::KeyDown(code, shift);
    }

    void Png(const TWords& w)
    {
        const TPixelBuffer& window = Headless::Window();
        // Checked before anything is written, so a bad area never touches the file.
        const TRect area = Area(w, 2, "png");
        std::string why;
        try {
            why = WritePng(w[1], window, area);
        } catch (const std::bad_alloc&) {
            // Caught here rather than in ReplayMain so that the message can name the file and the
            // size.
            why = "not enough memory for a " + Size(window) + " PNG";
        }
        if (!why.empty())
            throw TScriptError{"cannot write " + Quote(w[1], 1024) + ": " + why};
    }

    // N ticks, the window (or the area X Y W H of it) after each one a frame of an animated PNG,
    // shown for MS milliseconds.
    void Apng(const TWords& w)
    {
        // At least one tick, and Command has made sure the program is still running, so the
        // animation has at least one frame even if the program ends on the first tick.
        const long ticks = Number(w, 2, 1, MaxAnimationFrames, "N");
        // 65535 is the most that a frame's 16-bit delay field can hold.
        const long delay = Number(w, 3, 1, 65535, "MS");
        // The area is settled once, before the first tick, which gives all frames the same size.
        TApngWriter animation(Area(w, 4, "apng"), int(delay));
        std::string why;
        try {
            for (long i = 0; i < ticks && !Run->Program().Terminated(); ++i) {
                // Goes through Tick, without an N and so for one tick, to keep the frame count and
                // --dump-every working as they do for 'tick'.
                Tick({"tick"});
                animation.Add(Headless::Window());
            }
            // Also writes what there is when the program ended early, with fewer frames than were
            // asked for.
            why = animation.Write(w[1]);
        } catch (const std::bad_alloc&) {
            why = "not enough memory for " + std::to_string(ticks) + " frames";
        }
        if (!why.empty())
            throw TScriptError{"cannot write " + Quote(w[1], 1024) + ": " + why};
    }

    void Dump(const TWords&) { DumpState(Out, *f, Frames); }

private:
    // The window, or the area X Y W H of it the words from `first` on name.
    static TRect Area(const TWords& w, size_t first, const char* command)
    {
        const TPixelBuffer& window = Headless::Window();
        if (w.size() <= first)
            return window.Bounds();
        // The table can only limit the total: 'png FILE 1 2' passes its limit of 1 to 5 arguments,
        // but has 4 words where 2 + 4 are needed.
        if (w.size() != first + 4)
            throw TScriptError{std::string("'") + command + "' takes the area as X Y W H, all four"};
        const long x = Number(w, first, 0, window.Width() - 1, "X");
        const long y = Number(w, first + 1, 0, window.Height() - 1, "Y");
        // The limit depends on x: in a window 800 wide, X 700 leaves W from 1 to 100. As x is at
        // most the width less 1, the range is never empty.
        const long width = Number(w, first + 2, 1, window.Width() - x, "W");
        const long height = Number(w, first + 3, 1, window.Height() - y, "H");
        // Right and Bottom lie one past the area, so Right - Left is the width.
        return TRect{int(x), int(y), int(x + width), int(y + height)};
    }

    // The full int range, so a script can put the pointer outside the window, at negative
    // positions too.
    static int X(const TWords& w) { return int(Number(w, 1, INT32_MIN, INT32_MAX, "X")); }
    static int Y(const TWords& w) { return int(Number(w, 2, INT32_MIN, INT32_MAX, "Y")); }

    std::ostream& Out;
    bool DumpEvery;
    TSettings Settings;
    // Ticks run since 'screen', those of 'apng' included; each dump is given this number.
    long Frames = 0;
    // Null until 'screen' has succeeded, which is how Command knows whether the program was
    // started.
    std::unique_ptr<THeadlessRun<Tf>> Run;
};

const std::vector<TCommand>& Commands()
{
    // Built on the first call. The upper limits count every optional word: 'key' takes a code and
    // three modifiers, 'apng' three arguments and the four numbers of an area.
    static const std::vector<TCommand> commands = {
        {"screen", "W H", 2, 2, false,
         "the screen size (W, H from 2 to " + std::to_string(MaxScreen) + "); first, and once",
         &TReplay::Screen},
        {"tick", "[N]", 0, 1, true,
         "N timer ticks (default 1, at most " + std::to_string(MaxTicks) + " a line)", &TReplay::Tick},
        {"move", "X Y", 2, 2, true, "pointer move without the left button", &TReplay::Move},
        {"drag", "X Y", 2, 2, true, "pointer move with the left button held", &TReplay::Drag},
        {"down", "X Y", 2, 2, true, "a button press", &TReplay::Down},
        {"key", "CODE [shift|ctrl|alt ...]", 1, 4, true,
         "a key press (27 is Esc, which closes the program)", &TReplay::Key},
        {"png", "FILE [X Y W H]", 1, 5, true,
         "write the window as it stands (or its area X Y W H) as a PNG", &TReplay::Png},
        {"apng", "FILE N MS [X Y W H]", 3, 7, true,
         "N ticks (at most " + std::to_string(MaxAnimationFrames) +
             "), the window or its area X Y W H after each one a frame of an animated PNG "
             "shown MS milliseconds",
         &TReplay::Apng},
        {"dump", "", 0, 0, true, "print the program's state", &TReplay::Dump},
    };
    return commands;
}

void HelpLine(std::string& text, const std::string& left, const std::string& help)
{
    text += "  " + left;
    // Help texts start in one column where they can: "tick [N]" has 8 characters and gets 10
    // spaces. A left part of 18 or more gets three spaces and pushes its text to the right.
    text += left.size() < 18 ? std::string(18 - left.size(), ' ') : std::string(3, ' ');
    text += help + '\n';
}

// The settings that change the frames: the replay takes them as the program does.
bool ReplaySetting(const TSettingRow& row)
{
    // ReplayMain answers a row that fails this test as an unknown option, even though FindSetting
    // knows its name.
    return row.CommandLine && row.Apply;
}

std::string SettingOption(const TSettingRow& row)
{
    return std::string("--") + row.Name + (row.Kind == TSettingKind::Number ? std::string(" ") + row.ValueName : "");
}

// The setting an argument names: "--name" or "--name=VALUE"; null for any other.
const TSettingRow* SettingOf(const std::string& arg)
{
    // Searching backwards from position 0 can match only there, so this tests for the prefix.
    if (arg.rfind("--", 0) != 0)
        return nullptr;
    // For "--name=5" the '=' is at 6, and substr(2, 4) gives "name". With two dashes in front the
    // '=' is never before position 2, so the subtraction cannot go below zero.
    return FindSetting(arg.substr(2, arg.find('=') == std::string::npos ? std::string::npos
                                                                           : arg.find('=') - 2));
}

std::string Usage()
{
    std::string text = "usage: tessarine-replay";
    // Left out of the usage line only; the list of options further down has them all.
    for (const TOption& o : Options)
        if (o.Kind != TOptionKind::Help && o.Kind != TOptionKind::Version)
            text += std::string(" [") + o.Name + "]";
    for (const TSettingRow& row : SettingsTable)
        if (ReplaySetting(row))
            text += std::string(" [") + SettingOption(row) + "]";
    text += " [SCRIPT]\n"
            "Runs Tessarine without a display against a script of input (standard input when no\n"
            "SCRIPT is named), one command a line, '#' starting a comment:\n";
    for (const TCommand& c : Commands())
        HelpLine(text, *c.Arguments ? std::string(c.Name) + ' ' + c.Arguments : c.Name, c.Help);
    text += "Options:\n";
    for (const TOption& o : Options)
        HelpLine(text, o.Alias ? std::string(o.Name) + ", " + o.Alias : o.Name, o.Help);
    for (const TSettingRow& row : SettingsTable)
        if (ReplaySetting(row))
            HelpLine(text, SettingOption(row),
                     std::string("the screen saver's ") + row.Name + " setting, as tessarine --" +
                         row.Name + " takes it (default " + std::to_string(SettingDefault(row)) + ")");
    text += "A line holds at most " + std::to_string(MaxLine) +
            " bytes. 'png' replaces FILE only once the image is complete;\n"
            "a failed one leaves FILE as it was. Only 'dump' and --dump-every print: a script\n"
            "without them (an empty or comment-only one too) prints nothing and exits with 0,\n"
            "as intended.\n"
            "Exit status: 0 when the whole script ran; 2 on a usage or script error, or when the\n"
            "script cannot be read, the output or a PNG cannot be written, or memory runs out,\n"
            "each said on standard error.\n";
    return text;
}

TWords Words(const std::string& line)
{
    // Without a '#' find gives npos and the whole line is kept. A '#' also cuts inside a word, and
    // there is no quoting, so a file name can hold neither '#' nor white space. The '\r' of a
    // Windows line end counts as white space and drops out.
    std::istringstream text(line.substr(0, line.find('#')));
    TWords words;
    for (std::string word; text >> word;)
        words.push_back(word);
    return words;
}

enum class TLine { Read, End, TooLong };

// Reads up to the next '\n' (a last line may lack it), stopping after MaxLine bytes.
TLine ReadLine(std::streambuf& in, std::string& line)
{
    using Traits = std::streambuf::traits_type;
    line.clear();
    for (;;) {
        // Read from the buffer itself: an istream would catch what the buffer throws and keep only
        // an error flag, losing the errno that Why reports.
        const Traits::int_type c = in.sbumpc();
        // A last line without '\n' is returned as read, and the next call then finds nothing and
        // gives End.
        if (Traits::eq_int_type(c, Traits::eof()))
            return line.empty() ? TLine::End : TLine::Read;
        if (Traits::to_char_type(c) == '\n')
            return TLine::Read;
        // Tested before the byte is added, so a line of exactly MaxLine bytes passes and the '\n'
        // does not count towards the limit.
        if (line.size() == MaxLine)
            return TLine::TooLong;
        line += Traits::to_char_type(c);
    }
}

// Why a stream failed, from the errno its buffer reported when there is one.
std::string Why(const std::exception& e)
{
    // Other categories are passed over: a stream's own failure is a system_error too, but its text
    // gives no reason from the system.
    if (const auto* s = dynamic_cast<const std::system_error*>(&e))
        if (const std::error_category& c = s->code().category();
            c == std::generic_category() || c == std::system_category())
            return ": " + s->code().message();
    return "";
}

}  // namespace

int ReplayMain(int argc, const char* const* argv, std::istream& in, std::ostream& out,
               std::ostream& err)
{
    if (!out.rdbuf()) {
        err << "tessarine-replay: cannot write standard output: it is not open\n";
        return 2;
    }
    // The caller's buffer through a stream of our own that throws on a failed write, so a lost
    // dump ends the run at once, with the system's reason.
    std::ostream sink(out.rdbuf());
    // When the buffer throws during output, the stream sets badbit and rethrows that same
    // exception, so its errno is still there for Why.
    sink.exceptions(std::ios::badbit);
    const auto writeFailed = [&](const std::exception& e) {
        err << "tessarine-replay: cannot write standard output" << Why(e) << '\n';
        return 2;
    };
    // Flushes before the status is returned, because a full disk or closed pipe may show only now;
    // such a failure turns even a 0 into 2.
    const auto finish = [&](int code) {
        try {
            sink.flush();
        } catch (const std::exception& e) {
            return writeFailed(e);
        }
        return code;
    };

    bool dumpEvery = false;
    TSettings settings;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const TOption* option = nullptr;
        for (const TOption& o : Options)
            if (arg == std::string(o.Name).substr(0, std::string(o.Name).find(' ')) ||
                (o.Alias && arg == o.Alias))
                option = &o;
        // Acts at once, so arguments after --help or --version are not looked at, while a mistake
        // before them has already ended the run.
        if (option && (option->Kind == TOptionKind::Help || option->Kind == TOptionKind::Version)) {
            try {
                if (option->Kind == TOptionKind::Help)
                    sink << Usage();
                else
                    sink << "tessarine-replay " TESSARINE_VERSION "\n";
            } catch (const std::exception& e) {
                return writeFailed(e);
            }
            return finish(0);
        }
        if (option && option->Kind == TOptionKind::DumpEvery) {
            dumpEvery = true;
        } else if (const TSettingRow* row = SettingOf(arg); row && ReplaySetting(*row)) {
            // A missing, unwanted or unreadable value ends up in the one handler below, which
            // prints the usage as well.
            try {
                const size_t eq = arg.find('=');
                if (row->Kind == TSettingKind::Switch) {
                    if (eq != std::string::npos)
                        throw EArgumentException("--" + std::string(row->Name) + " takes no value");
                    row->Set(settings, 1);
                } else if (eq != std::string::npos) {
                    row->Set(settings, ParseSettingValue(*row, arg.substr(eq + 1)));
                } else if (i + 1 < argc) {
                    // Takes the next argument whatever it looks like, so a value may begin with
                    // '-'; an option standing there is read as the number.
                    row->Set(settings, ParseSettingValue(*row, argv[++i]));
                } else {
                    throw EArgumentException("--" + std::string(row->Name) + " needs a number");
                }
            } catch (const EArgumentException& e) {
                err << "tessarine-replay: " << e.what() << '\n' << Usage();
                return 2;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            err << "tessarine-replay: unknown option " << Quote(arg) << '\n' << Usage();
            return 2;
        } else if (path) {
            err << "tessarine-replay: only one SCRIPT may be named\n" << Usage();
            return 2;
        } else {
            // A lone "-" also arrives here and is opened as a file of that name, not taken as
            // standard input.
            path = argv[i];
        }
    }
    const std::string quoted = path ? Quote(path, 1024) : "";
    // Named plainly before a line number unless showing it safely takes escapes.
    const std::string source = !path                                       ? "standard input"
                               : quoted.size() == std::strlen(path) + 2 ? path
                                                                        : quoted;
    std::unique_ptr<TFdInBuf> file;
    if (path) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_BINARY);
        if (fd < 0) {
            // Saved first, since the stat below may overwrite errno.
            int error = errno;
            // Windows refuses to open a folder as a file with "Permission denied"; the true
            // reason is that it is a folder.
            struct stat st;
            if (error == EACCES && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode))
                error = EISDIR;
            err << "tessarine-replay: cannot read " << quoted << ": "
                << std::generic_category().message(error) << '\n';
            return 2;
        }
        // The buffer owns the descriptor and closes it on every return from here on. Where the
        // system lets a folder be opened for reading, the error comes from the first read instead.
        file = std::make_unique<TFdInBuf>(fd, true);
    }
    // Not owned: file is declared outside the block above so that the buffer lives as long as the
    // loop.
    std::streambuf* script = path ? file.get() : in.rdbuf();
    if (!script) {
        err << "tessarine-replay: cannot read standard input: it is not open\n";
        return 2;
    }

    // One object for the whole script, as the run, the frame count and the settings carry over
    // from line to line.
    TReplay replay(sink, dumpEvery, settings);
    std::string line;
    // Blank and comment lines count too, so the number agrees with a text editor's.
    for (long number = 1;; ++number) {
        // Still flushes through finish, so dumps from earlier lines are not lost when a later line
        // is wrong.
        const auto stop = [&](const std::string& message) {
            err << "tessarine-replay: " << source << ": line " << number << ": " << message << '\n';
            return finish(2);
        };
        // True only while ReadLine runs. The last handler needs it to tell a script that cannot be
        // read from output that cannot be written, as both may arrive as std::system_error.
        bool reading = false;
        try {
            // Before waiting for more script, show what the lines so far printed: someone typing
            // at a terminal sees each dump when it is asked for.
            if (script->in_avail() <= 0)
                sink.flush();
            reading = true;
            const TLine got = ReadLine(*script, line);
            reading = false;
            if (got == TLine::End)
                break;
            if (got == TLine::TooLong)
                throw TScriptError{"too long (the limit is " + std::to_string(MaxLine) + " bytes)"};
            const TWords words = Words(line);
            // Command reads the first word, so lines left empty by Words must not reach it.
            if (!words.empty())
                replay.Command(words);
        } catch (const TScriptError& e) {
            return stop(e.Message);
        } catch (const std::bad_alloc&) {
            // Has to stand before the std::exception handler, which would catch it too.
            return stop("not enough memory");
        } catch (const std::exception& e) {
            if (reading) {
                err << "tessarine-replay: cannot read " << (path ? quoted : source) << Why(e) << '\n';
                return finish(2);
            }
            // badbit marks a failed write; any other exception came from running the command and
            // is reported with its line.
            if (sink.bad())
                return writeFailed(e);
            return stop(e.what());
        }
    }
    return finish(0);
}
