#include <csignal>
#include <cstddef>
#include <iostream>
#include <new>

#include "tools/replay/FdStream.h"
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/replay/Replay.h"

namespace {

// Under an address-space limit (ulimit -v) an allocation that fails late in a run must still be
// reported, and reporting it throws. The first throw resolves the unwinder's symbols and walks
// deeper than anything before it; once the heap has taken the address space left, the stack
// cannot grow for it and the process would die of a segmentation fault instead. So both happen
// here, while there is room: one throw, and stack pages touched well past what unwinding needs.
[[gnu::noinline]] void PrepareForFailures()
{
    volatile char stack[256 * 1024];
    for (size_t i = 0; i < sizeof stack; i += 4096)
        stack[i] = 0;
    try {
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareForFailures();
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
