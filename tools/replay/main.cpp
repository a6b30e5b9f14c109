#include <iostream>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/replay/Replay.h"

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Dumps are the same bytes on every system: no CR before each line feed.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    return ReplayMain(argc, argv, std::cin, std::cout, std::cerr);
}
