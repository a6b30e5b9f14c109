#pragma once
#include <streambuf>

// Stream buffers over POSIX file descriptors that report failures instead of taking them for an
// end of file: a read or write the system refuses throws std::system_error with its errno, so
// "Is a directory", "No space left on device" or "Broken pipe" reach the user. (The standard
// streams over stdio report such failures, at most, as a bare error flag.)

// Reads from fd; throws std::system_error when a read fails.
class TFdInBuf : public std::streambuf {
public:
    // Closes fd on destruction when owned.
    TFdInBuf(int fd, bool owned);
    ~TFdInBuf() override;
    TFdInBuf(const TFdInBuf&) = delete;
    TFdInBuf& operator=(const TFdInBuf&) = delete;

protected:
    int_type underflow() override;

private:
    int Fd;
    bool Owned;
    char Buffer[65536];
};

// Writes to fd; throws std::system_error when a write fails. What could not be written is
// dropped, so a failed output is reported once and not retried at destruction.
class TFdOutBuf : public std::streambuf {
public:
    explicit TFdOutBuf(int fd);
    ~TFdOutBuf() override;  // writes what is left, ignoring failures
    TFdOutBuf(const TFdOutBuf&) = delete;
    TFdOutBuf& operator=(const TFdOutBuf&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    void Drain();
    int Fd;
    char Buffer[65536];
};

// Makes sure descriptors 0, 1 and 2 are open, so that no file the process opens later takes one
// of their numbers: a closed one is filled with /dev/null opened in the direction it is not used
// for (standard input write-only, the outputs read-only), so using it still fails with EBADF as
// the closed descriptor would have.
void ReserveStandardDescriptors();
