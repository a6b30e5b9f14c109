#include "app/Options.h"

#include <charconv>
#include <climits>
#include <cstring>

#include "app/Quote.h"

namespace {

// xscreensaver's hacks take their options with one dash or two; so does this program.
bool Is(const std::string& arg, const char* name)
{
    return arg == std::string("--") + name || arg == std::string("-") + name;
}

}  // namespace

uint64_t ParseWindowId(const std::string& text)
{
    const auto refuse = [&] { return EArgumentException(Quote(text) + " is not a window id"); };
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
    bool speedGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (Is(arg, "help") || arg == "-h") {
            result.Help = true;
        } else if (Is(arg, "version")) {
            result.Version = true;
        } else if (Is(arg, "root")) {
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
        } else if (Is(arg, "window-id") || arg.rfind("--window-id=", 0) == 0) {
            ++modes;
            std::string value;
            if (arg[1] == '-' && arg.size() > 11 && arg[11] == '=') {
                value = arg.substr(12);
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                throw EArgumentException(arg + " needs a window id");
            }
            result.Host.Window = THostWindow::Foreign;
            result.Host.WindowId = ParseWindowId(value);
        } else if (Is(arg, "window")) {
            ++modes;
            result.Host.Window = THostWindow::OwnWindow;
        } else if (Is(arg, "background")) {
            ++modes;
            result.Host.Background = true;
        } else if (Is(arg, "x11")) {
            result.X11 = true;
        } else if (Is(arg, "speed") || arg.rfind("--speed=", 0) == 0) {
            speedGiven = true;
            if (arg[1] == '-' && arg.size() > 7 && arg[7] == '=')
                result.Saver.Speed = ParseSaverSpeed(arg.substr(8));
            else if (i + 1 < args.size())
                result.Saver.Speed = ParseSaverSpeed(args[++i]);
            else
                throw EArgumentException(arg + " needs a number");
        } else if (!arg.empty() && arg[0] == '-') {
            throw EArgumentException("unknown option " + Quote(arg) + " (see --help)");
        } else {
            throw EArgumentException("unexpected argument " + Quote(arg) + " (see --help)");
        }
    }
    if (modes > 1)
        throw EArgumentException("--root, --window-id, --window and --background exclude each other");
    // The desktop animation is steered by hand and has no settings.
    if (speedGiven && modes == 0 && !result.Help && !result.Version)
        throw EArgumentException("--speed is for the screen-saver modes (--root, --window-id, --window)");
    // A screen saver gets no input: the daemon owns the keyboard and the mouse, and a window to
    // try it out in behaves the same.
    result.Host.IgnoreInput = modes > 0;
    return result;
}

namespace {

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
    int64_t n[5] = {};
    size_t at = std::strlen("/monitor:");
    for (int i = 0; i < 5; ++i) {
        const size_t end = i < 4 ? arg.find(',', at) : arg.size();
        if (end == std::string::npos)
            throw refuse();
        const std::string word = arg.substr(at, end - at);
        const char* last = word.data() + word.size();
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
    const char letter = isSwitch ? char(sw[1] | 0x20) : 0;
    if (letter != 's' && letter != 'p' && letter != 'c')
        throw EArgumentException("unknown argument " + Quote(sw) + " (use /s, /p HWND or /c)");
    // The handle: after the colon, or the next argument.
    std::string handle;
    bool hasHandle = false;
    size_t used = 1;
    if (sw.size() > 2) {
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

const char* UsageText()
{
    return "Usage: tessarine [--root | --window-id ID | --window | --background] [--speed N]\n"
           "                 [--x11] | --help | --version\n"
           "\n"
           "Without options: a ring of cubes spinning full screen; the mouse steers it, Esc quits.\n"
           "\n"
           "Screen-saver modes (as an xscreensaver hack: keys and the mouse do nothing, SIGTERM\n"
           "or the window going away ends it):\n"
           "  --root          draw in the window XSCREENSAVER_WINDOW names, or on the root window\n"
           "  --window-id ID  draw in the window ID (decimal, or hexadecimal after 0x)\n"
           "  --window        draw in a window of its own, to try it out\n"
           "  --speed N       the spin a tick, in percent of the full 18 degrees: 1 (a slow\n"
           "                  drift, a turn in 20 seconds) to 100 (the default, five turns a\n"
           "                  second)\n"
           "  --background    on Wayland, the desktop's animated background on every output,\n"
           "                  beneath every window (needs the compositor's layer shell)\n"
           "  --x11           use X11 even on a Wayland desktop (as TESSARINE_HOST=x11 does)\n"
           "  --help          print this help and exit\n"
           "  --version       print the version and exit\n"
           "\n"
           "Exit status: 0 when it was closed, 1 when it failed, 2 for bad arguments.\n";
}
