#pragma once
#include "app/Settings.h"

// The page's settings come from its address (?speed=N), not from a command line: the page hands
// each of the address's values over before the program starts (WebSetting), and the program
// starts with them. The page's settings are the settings table's rows that the form applies (a
// host's setting, such as the primary monitor only, means nothing in a page).
const TSettings& AddressSettings();

// Reads name's value as the settings table's row for it does and keeps it: null when it was
// taken; "" when name is no setting of the page (an address may carry other values, for other
// readers); else one line that names the setting and the value, for the page to show (the
// setting keeps its default). Called by the page, before main.
extern "C" const char* WebSetting(const char* name, const char* value);
