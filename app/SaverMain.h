#pragma once
#include <string>
#include <vector>

// Runs the Windows screen saver for its command line (the arguments after the program's name:
// /s, /p HWND, /c; see ParseSaverCommandLine) and returns the exit code. The screen saver
// restarts the same program for its other monitors with that command line, whichever program
// it is: tessarine.scr, or tessarine.exe --saver.
int RunScreenSaver(const std::vector<std::string>& args);
