/*
 * Checks the stream buffers over file descriptors against a pipe, a directory and /dev/full.
 * ErrorOf turns a thrown std::system_error into its errno, with 0 when nothing was thrown.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <system_error>

#include "tools/replay/FdStream.h"

namespace {

int ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::system_error& e) {
        return e.code().value();
    }
    return 0;
}

TEST(FdStream, ReadsWhatThePipeHoldsAndFailsOnADirectory)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "screen 4 4\n", 11), 11);
    ::close(ends[1]);
    // The write end is closed by now, so asking for 64 bytes returns the 11 present instead of
    // waiting for more.
    TFdInBuf pipe(ends[0], true);
    std::string text(64, '\0');
    text.resize(size_t(pipe.sgetn(text.data(), std::streamsize(text.size()))));
    EXPECT_EQ(text, "screen 4 4\n");

    const int dir = ::open(::testing::TempDir().c_str(), O_RDONLY);
    ASSERT_GE(dir, 0);
    TFdInBuf folder(dir, true);
    EXPECT_EQ(ErrorOf([&] { folder.sgetc(); }), EISDIR);
}

TEST(FdStream, AFailedWriteIsReportedOnceAndDropped)
{
    const int full = ::open("/dev/full", O_WRONLY);
    if (full < 0)
        GTEST_SKIP() << "no /dev/full here";
    {
        TFdOutBuf buffer(full);
        std::ostream out(&buffer);
        // Without this the ostream would swallow the buffer's exception and just set badbit.
        out.exceptions(std::ios::badbit);
        out << "dump\n";  // held in the buffer: nothing is written yet
        EXPECT_EQ(ErrorOf([&] { out.flush(); }), ENOSPC);
        // With badbit still set, the next flush would not reach the buffer and would prove
        // nothing.
        out.clear();
        EXPECT_EQ(ErrorOf([&] { out.flush(); }), 0);  // the lost text is not tried again
        // A buffer's worth at once is written through, and fails at once.
        EXPECT_EQ(ErrorOf([&] { out << std::string(100'000, 'x'); }), ENOSPC);
    }
    ::close(full);
}

}  // namespace
