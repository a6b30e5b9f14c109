#include "tools/replay/Replay.h"

#include <charconv>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/headless/HeadlessRun.h"
#include "tools/replay/Dump.h"
#include "tools/replay/Png.h"

namespace {

const char* const Usage =
    "usage: tessarine-replay [--dump-every] [SCRIPT]\n"
    "Runs Tessarine without a display against a script of input (standard input when no\n"
    "SCRIPT is named), one command a line, '#' starting a comment:\n"
    "  screen W H        the screen size (W, H from 2 to 16384); first, and once\n"
    "  tick [N]          N timer ticks (default 1)\n"
    "  move X Y          pointer move without the left button\n"
    "  drag X Y          pointer move with the left button held\n"
    "  down X Y          a button press\n"
    "  key CODE [shift|ctrl|alt ...]   a key press (27 is Esc, which closes the program)\n"
    "  png FILE          write the window as it stands as a PNG\n"
    "  dump              print the program's state\n"
    "  --dump-every      also dump after every tick\n";

constexpr long MaxScreen = 16384;

struct TScriptError {
    std::string Message;
};

bool ParseInt(const std::string& text, long lo, long hi, long& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= lo && value <= hi;
}

long Number(const std::vector<std::string>& words, size_t i, long lo, long hi, const char* what)
{
    long v = 0;
    if (i >= words.size())
        throw TScriptError{std::string("'") + words[0] + "' needs " + what};
    if (!ParseInt(words[i], lo, hi, v))
        throw TScriptError{std::string(what) + " must be a whole number from " + std::to_string(lo) +
                           " to " + std::to_string(hi) + ", not '" + words[i] + "'"};
    return v;
}

void ExpectWords(const std::vector<std::string>& words, size_t lo, size_t hi)
{
    if (words.size() < lo || words.size() > hi)
        throw TScriptError{"'" + words[0] + "' takes " +
                           (lo == hi ? std::to_string(lo - 1) : std::to_string(lo - 1) + " to " + std::to_string(hi - 1)) +
                           " argument" + (hi == 2 ? "" : "s")};
}

class TReplay {
public:
    TReplay(std::ostream& out, bool dumpEvery) : Out(out), DumpEvery(dumpEvery) {}

    void Command(const std::vector<std::string>& w)
    {
        const std::string& name = w[0];
        if (name == "screen") {
            if (Run)
                throw TScriptError{"'screen' may come only once"};
            ExpectWords(w, 3, 3);
            const long width = Number(w, 1, 2, MaxScreen, "W");
            const long height = Number(w, 2, 2, MaxScreen, "H");
            Run = std::make_unique<THeadlessRun<Tf>>(f, int(width), int(height));
            return;
        }
        if (!Run)
            throw TScriptError{"the first command must be 'screen W H'"};
        if (Run->Program().Terminated())
            throw TScriptError{"the program has ended (Esc or a close); nothing may follow"};
        if (name == "tick") {
            ExpectWords(w, 1, 2);
            const long n = w.size() > 1 ? Number(w, 1, 0, 2147483647, "N") : 1;
            for (long i = 0; i < n && !Run->Program().Terminated(); ++i) {
                Headless::Tick();
                ++Frames;
                if (DumpEvery)
                    DumpState(Out, *f, Frames);
            }
        } else if (name == "move" || name == "drag" || name == "down") {
            ExpectWords(w, 3, 3);
            const int x = int(Number(w, 1, INT32_MIN, INT32_MAX, "X"));
            const int y = int(Number(w, 2, INT32_MIN, INT32_MAX, "Y"));
            if (name == "move")
                Headless::MouseMove({}, x, y);
            else if (name == "drag")
                Headless::MouseMove(TShiftState{ssLeft}, x, y);
            else
                Headless::MouseDown(mbLeft, TShiftState{ssLeft}, x, y);
        } else if (name == "key") {
            ExpectWords(w, 2, 5);
            const uint16_t code = uint16_t(Number(w, 1, 0, 65535, "CODE"));
            TShiftState shift;
            for (size_t i = 2; i < w.size(); ++i) {
                if (w[i] == "shift")
                    shift << ssShift;
                else if (w[i] == "ctrl")
                    shift << ssCtrl;
                else if (w[i] == "alt")
                    shift << ssAlt;
                else
                    throw TScriptError{"unknown modifier '" + w[i] + "' (shift, ctrl or alt)"};
            }
            Headless::KeyDown(code, shift);
        } else if (name == "png") {
            ExpectWords(w, 2, 2);
            const std::string why = WritePng(w[1], Headless::Window());
            if (!why.empty())
                throw TScriptError{"cannot write '" + w[1] + "': " + why};
        } else if (name == "dump") {
            ExpectWords(w, 1, 1);
            DumpState(Out, *f, Frames);
        } else {
            throw TScriptError{"unknown command '" + name + "'"};
        }
    }

private:
    std::ostream& Out;
    bool DumpEvery;
    long Frames = 0;
    std::unique_ptr<THeadlessRun<Tf>> Run;
};

std::vector<std::string> Words(const std::string& line)
{
    std::istringstream text(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string word; text >> word;)
        words.push_back(word);
    return words;
}

}  // namespace

int ReplayMain(int argc, const char* const* argv, std::istream& in, std::ostream& out,
               std::ostream& err)
{
    bool dumpEvery = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            out << Usage;
            return 0;
        }
        if (arg == "--dump-every") {
            dumpEvery = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            err << "tessarine-replay: unknown option '" << arg << "'\n" << Usage;
            return 2;
        } else if (path) {
            err << "tessarine-replay: only one SCRIPT may be named\n" << Usage;
            return 2;
        } else {
            path = argv[i];
        }
    }
    std::ifstream file;
    if (path) {
        file.open(path);
        if (!file) {
            err << "tessarine-replay: cannot read '" << path << "'\n";
            return 2;
        }
    }
    std::istream& script = path ? file : in;
    const std::string source = path ? path : "standard input";
    TReplay replay(out, dumpEvery);
    std::string line;
    for (long number = 1; std::getline(script, line); ++number) {
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        try {
            replay.Command(words);
        } catch (const TScriptError& e) {
            err << "tessarine-replay: " << source << ": line " << number << ": " << e.Message << '\n';
            return 2;
        }
    }
    out.flush();
    return 0;
}
