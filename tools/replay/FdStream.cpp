#include "tools/replay/FdStream.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <cerrno>
#include <system_error>

TFdInBuf::TFdInBuf(int fd, bool owned) : Fd(fd), Owned(owned) {}

TFdInBuf::~TFdInBuf()
{
    if (Owned)
        ::close(Fd);
}

TFdInBuf::int_type TFdInBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    ssize_t got;
    do
        got = ::read(Fd, Buffer, sizeof Buffer);
    while (got < 0 && errno == EINTR);
    if (got < 0)
        throw std::system_error(errno, std::generic_category());
    if (got == 0)
        return traits_type::eof();
    setg(Buffer, Buffer, Buffer + got);
    return traits_type::to_int_type(*gptr());
}

TFdOutBuf::TFdOutBuf(int fd) : Fd(fd) { setp(Buffer, Buffer + sizeof Buffer); }

TFdOutBuf::~TFdOutBuf()
{
    try {
        Drain();
    } catch (const std::system_error&) {
        // Nowhere left to report it; whoever needed the output checked it with a flush.
    }
}

void TFdOutBuf::Drain()
{
    const char* at = pbase();
    const char* const end = pptr();
    setp(Buffer, Buffer + sizeof Buffer);
    while (at < end) {
        const ssize_t put = ::write(Fd, at, size_t(end - at));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            throw std::system_error(errno, std::generic_category());
        at += put;
    }
}

TFdOutBuf::int_type TFdOutBuf::overflow(int_type c)
{
    Drain();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
}

int TFdOutBuf::sync()
{
    Drain();
    return 0;
}

void ReserveStandardDescriptors()
{
#ifdef _WIN32
    // Windows hands out the lowest free descriptor number only within the C library, and a
    // process started without standard handles gets no descriptors 0 to 2 to take: nothing to do.
    return;
#else
    const int unusable[3] = {O_WRONLY, O_RDONLY, O_RDONLY};
    for (int fd = 0; fd < 3; ++fd)
        if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF)
            ::open("/dev/null", unusable[fd]);  // the lowest free number: fd itself
#endif
}
