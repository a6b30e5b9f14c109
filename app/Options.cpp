/*
 * Turns argument lists into the structures that describe a run, and builds the matching texts.
 * ParseCommandLine stores each option as it comes and checks the combinations only after its loop,
 * so the order of the options does not matter. ParseSaverCommandLine reads one switch and what may
 * follow it, with ParseWindowHandle and ParseMonitor for the details. Both refuse bad input by
 * throwing EArgumentException, so a caller gets a complete result or none. SaverMonitorArguments
 * writes the form that ParseMonitor reads, and the two must change together.
 */
#include "app/Options.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <optional>

#include "app/Quote.h"

uint64_t ParseWindowId(const std::string& text)
{
    const auto refuse = [&] { return EArgumentException(Quote(text) + " is not a window id"); };
    // The prefix counts only when something follows it: a bare 0x has two characters, is read as
    // decimal and is refused at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const unsigned base = hex ? 16 : 10;
    const size_t start = hex ? 2 : 0;
    if (text.size() <= start)
        throw refuse();
    uint64_t value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            throw refuse();
        // Tests before multiplying, since unsigned arithmetic would wrap unnoticed. In base 10
        // with value 1844674407370955161, digit 5 gives the bound (UINT64_MAX - 5) / 10 =
        // 1844674407370955161 and is taken, which makes the largest id; digit 6 gives
        // 1844674407370955160 and is refused.
        if (value > (UINT64_MAX - digit) / base)
            throw refuse();
        value = value * base + digit;
    }
    if (value == 0)
        throw refuse();
    return value;
}

TCommandLine ParseCommandLine(const std::vector<std::string>& args, const char* screensaverWindow)
{
    TCommandLine result;
    int modes = 0;
    std::vector<std::string> given;
    const TSettingRow* firstSetting = nullptr;
    bool saver = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-' || arg == "--") {
            if (!arg.empty() && arg[0] == '-')
                throw EArgumentException("unknown option " + Quote(arg) + " (see --help)");
            throw EArgumentException("unexpected argument " + Quote(arg) + " (see --help)");
        }
        // xscreensaver's hacks take their options with one dash or two, and so does this
        // program; a value may follow as the next argument, or after '=' with two dashes.
        const bool twoDashes = arg[1] == '-';
        std::string name = arg.substr(twoDashes ? 2 : 1);
        std::optional<std::string> inlineValue;
        // An '=' splits the argument only after two dashes: --window-id=0x1f gives the name
        // window-id and the value 0x1f, while -window-id=0x1f keeps the whole text as its name.
        // The value is copied before resize cuts it off.
        if (const size_t eq = name.find('='); twoDashes && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.resize(eq);
        }
        // From here on -h and --help are one name, so giving both counts as a repetition below.
        if (name == "h" && !twoDashes)
            name = "help";
        const TSettingRow* setting = FindSetting(name);
        // A row that the command line does not offer is treated as no row at all, which leaves its
        // name to the fixed names below.
        if (setting && !setting->CommandLine)
            setting = nullptr;
        const bool known = setting || name == "help" || name == "version" || name == "root" ||
                           name == "window-id" || name == "window" || name == "saver" ||
                           name == "background" || name == "x11";
        if (!known)
            throw EArgumentException("unknown option " + Quote(arg) + " (see --help)");
        // Said twice, an option would leave the reader to guess which one counts.
        for (const std::string& g : given)
            if (g == name)
                throw EArgumentException("--" + name + " is given twice");
        given.push_back(name);
        const bool takesValue = name == "window-id" || (setting && setting->Kind == TSettingKind::Number);
        if (inlineValue && !takesValue)
            throw EArgumentException("--" + name + " takes no value");
        // Called only for an option that takes a value. Without an inline value it moves i on, so
        // that the loop does not read the value as an option. The next argument is taken whatever
        // it looks like: --window-id --root fails in ParseWindowId.
        const auto value = [&](const char* what) {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= args.size())
                throw EArgumentException("--" + name + " needs " + what);
            return args[++i];
        };
        if (setting) {
            firstSetting = firstSetting ? firstSetting : setting;
            // A switch has no value to read: being named sets it to 1.
            setting->Set(result.Settings, setting->Kind == TSettingKind::Number
                                              ? ParseSettingValue(*setting, value("a number"))
                                              : 1);
        } else if (name == "help") {
            result.Help = true;
        } else if (name == "version") {
            result.Version = true;
        } else if (name == "root") {
            ++modes;
            result.Host.Window = THostWindow::Foreign;
            if (screensaverWindow) {
                try {
                    result.Host.WindowId = ParseWindowId(screensaverWindow);
                } catch (const EArgumentException& e) {
                    throw EArgumentException(std::string("XSCREENSAVER_WINDOW: ") + e.what());
                }
            } else {
                result.Host.RootWindow = true;
            }
        } else if (name == "window-id") {
            ++modes;
            result.Host.Window = THostWindow::Foreign;
            result.Host.WindowId = ParseWindowId(value("a window id"));
        } else if (name == "window") {
            ++modes;
            result.Host.Window = THostWindow::OwnWindow;
        } else if (name == "saver") {
            // The screen saver an idle daemon starts: every monitor, until any input.
            ++modes;
            saver = true;
            result.Host.Window = THostWindow::FullScreen;
            result.Host.EndOnInput = true;
        } else if (name == "background") {
            ++modes;
            result.Host.Background = true;
        } else {
            result.X11 = true;
        }
    }
    // Repeated options were refused above, so a count over one means two different modes.
    if (modes > 1)
        throw EArgumentException(
            "--root, --window-id, --window, --saver and --background exclude each other");
    // The desktop animation is steered by hand and has no settings.
    if (firstSetting && modes == 0 && !result.Help && !result.Version)
        throw EArgumentException("--" + std::string(firstSetting->Name) +
                                 " is for the screen-saver modes (--root, --window-id, --window, "
                                 "--saver)");
    // This compares values, not what was typed: a SaverOnly row that still holds its default
    // passes in every mode.
    for (const TSettingRow& row : SettingsTable)
        if (row.SaverOnly && !saver && row.Get(result.Settings) != SettingDefault(row))
            throw EArgumentException("--" + std::string(row.Name) + " is for --saver");
    // A screen saver in a daemon's window gets no input: the daemon owns the keyboard and the
    // mouse, and a window to try it out in behaves the same. --saver owns them, and ends on them.
    result.Host.IgnoreInput = modes > 0 && !saver;
    // The setting is the host's: which monitors show a figure.
    result.Host.PrimaryOnly = result.Settings.PrimaryOnly;
    return result;
}

namespace {

// Narrows ParseWindowId to the range of handles. A text that does not parse becomes 0, which the
// range test refuses, so each bad text gets the same message: 0xFFFFFFFF passes, 4294967296 does
// not.
uint64_t ParseWindowHandle(const std::string& text)
{
    uint64_t value = 0;
    try {
        value = ParseWindowId(text);
    } catch (const EArgumentException&) {
        value = 0;
    }
    // Window handles have 32 significant bits on every Windows, so that 32-bit and 64-bit
    // programs can pass them to each other.
    if (value == 0 || value > UINT32_MAX)
        throw EArgumentException(Quote(text) + " is not a window handle");
    return value;
}

// The value of /monitor: five whole numbers separated by commas, the last a handle.
void ParseMonitor(const std::string& arg, TSaverCommandLine& result)
{
    const auto refuse = [&] {
        return EArgumentException(Quote(arg) + " is not /monitor:LEFT,TOP,RIGHT,BOTTOM,HANDLE");
    };
    // Wider than the int of a TRect, so that a coordinate out of range is refused below instead of
    // being cut to a wrong one; the handle may also exceed INT32_MAX.
    int64_t n[5] = {};
    size_t at = std::strlen("/monitor:");
    for (int i = 0; i < 5; ++i) {
        // The last field runs to the end of the text, so a sixth number leaves a comma in word and
        // the test of ptr below refuses it. A missing comma gives npos and is refused at once.
        const size_t end = i < 4 ? arg.find(',', at) : arg.size();
        if (end == std::string::npos)
            throw refuse();
        const std::string word = arg.substr(at, end - at);
        const char* last = word.data() + word.size();
        // from_chars takes a minus sign, which monitors left of or above the primary one need, but
        // no leading space or plus sign. A ptr short of last means that something other than
        // digits followed.
        const auto [ptr, ec] = std::from_chars(word.data(), last, n[i]);
        if (word.empty() || ec != std::errc() || ptr != last)
            throw refuse();
        at = end + 1;
    }
    for (int i = 0; i < 4; ++i)
        if (n[i] < INT32_MIN || n[i] > INT32_MAX)
            throw refuse();
    const TRect area{int(n[0]), int(n[1]), int(n[2]), int(n[3])};
    // Handles, like window handles, have 32 significant bits.
    if (IsEmpty(area) || n[4] <= 0 || n[4] > int64_t(UINT32_MAX))
        throw refuse();
    result.Host.Area = area;
    result.Companion = uint64_t(n[4]);
}

}  // namespace

// The numbers go out in the order ParseMonitor reads them, and the space separates two arguments,
// the switch and the monitor. The area -1920,0,0,1080 with companion 264 gives /s
// /monitor:-1920,0,0,1080,264.
std::string SaverMonitorArguments(const TRect& area, uint64_t companion)
{
    return "/s /monitor:" + std::to_string(area.Left) + "," + std::to_string(area.Top) + "," +
           std::to_string(area.Right) + "," + std::to_string(area.Bottom) + "," +
           std::to_string(companion);
}

TSaverCommandLine ParseSaverCommandLine(const std::vector<std::string>& args)
{
    TSaverCommandLine result;
    if (args.empty())
        return result;
    const std::string& sw = args[0];
    const bool isSwitch = sw.size() >= 2 && (sw[0] == '/' || sw[0] == '-') &&
                          (sw.size() == 2 || sw[2] == ':');
    // Setting bit 0x20 turns an upper-case ASCII letter into its lower-case one: S is 0x53 and
    // becomes 0x73, s. The 0 for anything but a switch fails the test below.
    const char letter = isSwitch ? char(sw[1] | 0x20) : 0;
    if (letter != 's' && letter != 'p' && letter != 'c')
        throw EArgumentException("unknown argument " + Quote(sw) + " (use /s, /p HWND or /c)");
    // The handle: after the colon, or the next argument.
    std::string handle;
    bool hasHandle = false;
    size_t used = 1;
    if (sw.size() > 2) {
        // Skips the sign, the letter and the colon. A bare /c: yields an empty handle that still
        // counts as given, so ParseWindowHandle refuses it below.
        handle = sw.substr(3);
        hasHandle = true;
    } else if (args.size() > 1 && letter != 's') {
        handle = args[1];
        hasHandle = true;
        used = 2;
    } else if (args.size() > 1 && args[1].rfind("/monitor:", 0) == 0) {
        ParseMonitor(args[1], result);
        used = 2;
    }
    // used counts the arguments read so far. With /s 1234 it is still 1, since only a /monitor:
    // argument may follow s, and 1234 is refused here.
    if (used < args.size())
        throw EArgumentException("unexpected argument " + Quote(args[used]) + " after " + Quote(sw));
    switch (letter) {
    case 's':
        if (hasHandle)
            throw EArgumentException(Quote(sw) + " takes no window handle");
        result.Mode = TSaverMode::ScreenSaver;
        result.Host.EndOnInput = true;
        break;
    case 'p':
        if (!hasHandle)
            throw EArgumentException(sw + " needs the handle of the window to draw in");
        result.Mode = TSaverMode::Preview;
        result.Window = ParseWindowHandle(handle);
        result.Host.Window = THostWindow::Foreign;
        result.Host.WindowId = result.Window;
        // The preview is a picture in the settings dialog: the dialog owns keys and mouse.
        result.Host.IgnoreInput = true;
        result.Host.FitExtent = SaverPreviewExtent;
        break;
    default:
        result.Mode = TSaverMode::Settings;
        if (hasHandle)
            result.Window = ParseWindowHandle(handle);
        break;
    }
    return result;
}

// The exit codes listed here are the ones RunProgram returns, so a change there needs one here.
std::string UsageText()
{
    return "Usage: tessarine [--root | --window-id ID | --window | --saver | --background]\n"
           "                 [SETTINGS] [--x11] | --help | --version\n"
           "\n"
           "Without options: a ring of cubes spinning full screen; the mouse steers it, Esc quits.\n"
           "\n"
           "Screen-saver modes (as an xscreensaver hack: keys and the mouse do nothing, SIGTERM\n"
           "or the window going away ends it):\n"
           "  --root          draw in the window XSCREENSAVER_WINDOW names, or on the root window\n"
           "  --window-id ID  draw in the window ID (decimal, or hexadecimal after 0x)\n"
           "  --window        draw in a window of its own, to try it out\n"
           "  --saver         the screen saver an idle daemon starts (swayidle, xautolock): every\n"
           "                  monitor covered, until any key, button or move of the pointer\n"
           "  --background    on Wayland, the desktop's animated background on every output,\n"
           "                  beneath every window (needs the compositor's layer shell)\n"
           "\n"
           "Settings of the screen-saver modes:\n" +
           SettingsUsage() +
           "\n"
           "  --x11           use X11 even on a Wayland desktop (as TESSARINE_HOST=x11 does)\n"
           "  --help          print this help and exit\n"
           "  --version       print the version and exit\n"
           "\n"
           "Exit status: 0 when it was closed, 1 when it failed, 2 for bad arguments.\n";
}
