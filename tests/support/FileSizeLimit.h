#pragma once
#include <sys/resource.h>

#include <csignal>

// While it lives, files can grow to at most `bytes` (a stand-in for a full disk: a write past it
// fails with EFBIG instead of the process being killed by SIGXFSZ). The limit and the signal's
// handling come back as they were when it goes.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        Active = ::getrlimit(RLIMIT_FSIZE, &Saved) == 0;
        OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = Saved;
        small.rlim_cur = bytes;
        Active = Active && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~TFileSizeLimit()
    {
        if (Active)
            ::setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, OldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

    // Whether the limit is in force.
    bool Active = false;

private:
    rlimit Saved{};
    void (*OldHandler)(int) = SIG_DFL;
};
