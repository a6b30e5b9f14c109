#include <csignal>
#include <iostream>

#include "tools/replay/FdStream.h"
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/replay/Replay.h"

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Dumps are the same bytes on every system: no CR before each line feed.
    _setmode(1, _O_BINARY);
#endif
    ReserveStandardDescriptors();
    // Past a file size limit a write then fails with "File too large", which the tool reports
    // and cleans up after, instead of the process being killed half-way through a file.
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    TFdInBuf input(0, false);
    TFdOutBuf output(1);
    std::istream in(&input);
    std::ostream out(&output);
    return ReplayMain(argc, argv, in, out, std::cerr);
}
