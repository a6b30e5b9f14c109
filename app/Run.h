#pragma once
#include "app/Settings.h"
#include "platform/Backend.h"
#include "platform/Host.h"

// The program's run once its command line has been read, on the host the entry point chose:
// the application initialised in the window the settings name, the form created (and given the
// screen saver's settings, which the desktop animation leaves at their defaults) and the loop
// run until it ends. Returns the exit code: 0 after a normal end, 2 when the window the
// arguments named is not there (reported through reportArgumentError, as each entry point
// reports its usage errors), 1 for a failure (shown to the user).
int RunProgram(const TBackend& backend, const THostSettings& host, const TSettings& settings,
               void (*reportArgumentError)(const EArgumentException&));
