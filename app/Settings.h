#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

class Tf;

// What a user may set, in one place. TSettings holds the values, its defaults are the only ones
// there are, and SettingsTable has one row per setting that every reader goes by: the command
// line and its --help, the Windows screen saver's dialog and the registry it stores in, the
// xscreensaver description (data/xscreensaver/tessarine.xml, checked against the table by the
// tests), the page's address and the replay tool. Adding a setting is a field here, a row in
// Settings.cpp, and the line that applies it.
//
// The desktop animation itself has no settings: every one is for the screen-saver modes, and a
// setting at its default leaves the form exactly as it is built.
struct TSettings {
    // The spin per tick as a percentage of the start-up spin (18 degrees a tick at 100, so 1 is
    // a slow drift of one turn in 20 seconds).
    int Speed = 100;
    // Only the primary monitor shows the figure; the others stay black.
    bool PrimaryOnly = false;
};

enum class TSettingKind {
    // A whole number from Min to Max: "--name N" or "--name=N" on the command line, a number box
    // in the dialog, a slider in xscreensaver's.
    Number,
    // On or off: "--name" on the command line, a check box in the dialog.
    Switch,
};

struct TSettingRow {
    // The setting's name: "--speed" on the command line, "?speed=" in the page's address, the
    // id in xscreensaver's description; "speed" in the words of an error.
    const char* Name;
    TSettingKind Kind;
    int Min, Max;
    // The value as TSettings{} has it, and access to it (a switch reads as 0 or 1).
    int (*Get)(const TSettings&);
    void (*Set)(TSettings&, int);
    // The command line: whether the option exists there, what --help says of it (its value's
    // name, then lines of at most 56 characters separated by '\n').
    bool CommandLine;
    const char* ValueName;
    const char* Help;
    // Means something under --saver alone (a setting of the monitors it covers), and is refused
    // with the other modes rather than silently doing nothing.
    bool SaverOnly;
    // The Windows registry value (a DWORD) under the screen saver's key.
    const wchar_t* RegistryValue;
    // The Windows settings dialog: the control's label, and a second line under it (or null).
    const wchar_t* DialogLabel;
    const wchar_t* DialogHint;
    // xscreensaver's settings: the slider's label and its ends (null: not in xscreensaver's
    // dialog, which runs one hack on each monitor itself and has no use for the setting).
    const char* XmlLabel;
    const char* XmlLowLabel;
    const char* XmlHighLabel;
    // Gives the form, just constructed and before its first tick, what the setting asks (null:
    // the setting is the host's, not the form's). At the default it leaves the form untouched.
    void (*Apply)(Tf& form, const TSettings& settings);
};

// Every row, in the order the dialog and --help show them.
extern const std::span<const TSettingRow> SettingsTable;
extern const int SettingsCount;

// The row of the setting with this name, or null.
const TSettingRow* FindSetting(const std::string& name);

// The row's default, as TSettings{} has it.
int SettingDefault(const TSettingRow& row);

// A value as a user writes it (the command line, the dialog, the page's address): a whole number
// in the row's range. Throws EArgumentException with one line naming the setting and the value,
// quoted safely.
int ParseSettingValue(const TSettingRow& row, const std::string& text);

// The settings as a per-user store holds them (the Windows registry's numbers; a value that is
// not there is nullopt). A value missing or out of range (a store edited by hand) reads as its
// default, so the screen saver always starts.
TSettings SettingsFromStore(const std::function<std::optional<uint32_t>(const TSettingRow&)>& read);

// Gives the form every setting that is the form's, through the rows' Apply.
void ApplySettings(Tf& form, const TSettings& settings);

// The settings part of --help: each command-line row, its option and its help.
std::string SettingsUsage();
