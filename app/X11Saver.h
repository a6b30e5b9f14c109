#pragma once
#include "app/Options.h"

// tessarine --saver on X11: the screen saver over every monitor, as the Windows screen saver
// covers them. This process covers the primary monitor and takes the keyboard and the pointer;
// each other monitor with a figure gets a process of its own (a copy of this one, made before
// any connection to the X server exists), which ignores input; the monitors without a figure
// ("primary monitor only") are covered in black by this process. When this process ends, the
// others end with it. Returns the exit code.
int RunX11Saver(TCommandLine& options);
