#pragma once
#include "app/SaverSettings.h"

// The page's settings come from its address (?speed=N), not from a command line: the page hands
// each one over before the program starts (WebSetting), and the program starts with them.
const TSaverSettings& AddressSettings();

// Reads the setting name's value as the settings table's row for it does; null when it was
// taken, else one line that names the setting and the value, for the page to show (the setting
// keeps its default). Called by the page, before main.
extern "C" const char* WebSetting(const char* name, const char* value);
