#pragma once
#include <string>

class Tf;

// What a user may set about the screen saver. Only the screen-saver modes read these: the
// desktop animation itself has no settings.
//
// Speed is the spin per tick as a percentage of the start-up spin (18 degrees a tick at 100, so
// 1 is a slow drift of one turn in 20 seconds).
constexpr int SaverSpeedMin = 1;
constexpr int SaverSpeedMax = 100;
constexpr int SaverSpeedDefault = 100;

struct TSaverSettings {
    int Speed = SaverSpeedDefault;
    // Windows: only the primary monitor shows the figure; the others stay black.
    bool PrimaryOnly = false;
};

// A speed as a user writes it: a whole number from SaverSpeedMin to SaverSpeedMax. Throws
// EArgumentException with a one-line message for anything else.
int ParseSaverSpeed(const std::string& text);

// Gives the form, just constructed and before its first tick, the start-up spin the settings ask
// for: the same axis, the angle scaled by the speed. At the default speed the form is not touched,
// so its frames are exactly the desktop animation's.
void ApplySaverSettings(Tf& form, const TSaverSettings& settings);
