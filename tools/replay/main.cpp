#include <csignal>
#include <iostream>

#include "tools/replay/FdStream.h"
#include "tools/replay/Replay.h"

int main(int argc, char** argv)
{
    ReserveStandardDescriptors();
    // Past a file size limit a write then fails with "File too large", which the tool reports
    // and cleans up after, instead of the process being killed half-way through a file.
    std::signal(SIGXFSZ, SIG_IGN);
    TFdInBuf input(0, false);
    TFdOutBuf output(1);
    std::istream in(&input);
    std::ostream out(&output);
    return ReplayMain(argc, argv, in, out, std::cerr);
}
