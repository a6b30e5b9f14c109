#pragma once
#include <string>
#include <vector>

// The program's arguments (without its name), each in UTF-8. On Windows they are read from the
// command line as the system keeps it, in UTF-16, not from the C library's argv, whose text is
// in the ANSI code page: there a character outside it (full-width digits, another script)
// would arrive as '?' before the program could check it or say what it was.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
