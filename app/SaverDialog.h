#pragma once
#include <windows.h>

#include "app/Settings.h"

// The Windows screen saver's settings, kept per user in the registry: the key
// "Software\Tessarine\Screen Saver" of HKEY_CURRENT_USER, one DWORD value a setting, named by the
// settings table.
TSettings LoadSaverSettings();
// False when the store could not be written.
bool StoreSaverSettings(const TSettings& settings);

// The settings dialog of tessarine.scr /c: a small window owned by `owner` (none when null),
// modal to it, with a row for each setting of the table that has a dialog label, showing the
// stored settings; OK stores them, Cancel, Esc or closing leaves them. Its rows are laid out
// from the text they hold, in the system's message font at the display's DPI, so no label is cut
// at any scale.
void ShowSaverSettingsDialog(HWND owner);
