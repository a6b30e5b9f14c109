#pragma once
#include <windows.h>

#include "app/SaverSettings.h"

// The Windows screen saver's settings, kept per user in the registry: the key
// "Software\Tessarine\Screen Saver" of HKEY_CURRENT_USER, DWORD values Speed and PrimaryOnly.
TSaverSettings LoadSaverSettings();
// False when the store could not be written.
bool StoreSaverSettings(const TSaverSettings& settings);

// The settings dialog of tessarine.scr /c: a small window owned by `owner` (none when null),
// modal to it, showing the stored settings; OK stores them, Cancel, Esc or closing leaves them.
void ShowSaverSettingsDialog(HWND owner);
