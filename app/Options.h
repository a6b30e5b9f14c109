#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Host.h"

// What the command line asks of the program. Without arguments it is the full-screen desktop
// animation; the screen-saver modes follow the conventions of xscreensaver's hacks.
struct TCommandLine {
    bool Help = false;
    THostSettings Host;
};

// Reads the arguments after the program's name. screensaverWindow is the value of
// XSCREENSAVER_WINDOW (null when it is not set): the window a screen-saver daemon hands over with
// --root. Throws EArgumentException with a one-line message for anything it cannot use.
TCommandLine ParseCommandLine(const std::vector<std::string>& args, const char* screensaverWindow);

// A window id as the window system prints it: decimal, or hexadecimal after 0x. Throws
// EArgumentException for anything else, zero included (no window has it).
uint64_t ParseWindowId(const std::string& text);

// What --help prints.
const char* UsageText();
