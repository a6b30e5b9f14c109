/*
 * Checks that TAtomicFile replaces a file as a whole or leaves the path as it was. Each test works
 * on real files in its own folder and compares the folder's complete list of names, so a temporary
 * file left behind there shows up. Write does open, fill and commit in one go; the tests for
 * abandoned and interrupted writes drive TAtomicFile by hand in order to stop before Commit.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "support/FileSizeLimit.h"
#include "tools/replay/AtomicFile.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so it needs a writable string and not a literal.
        std::string pattern = ::testing::TempDir() + "/atomic-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        Dir = pattern;
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string At(const std::string& name) const { return Dir + "/" + name; }

    void Put(const std::string& name, const std::string& text) const
    {
        // The unnamed stream is closed at the end of the statement, so the text is in the file
        // before the test goes on.
        std::ofstream(At(name), std::ios::binary) << text;
    }

    // A missing file reads as an empty string, the same as an empty one; Names tells the two
    // apart.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(At(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A set, because directory_iterator gives the entries in no fixed order.
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Dir))
            names.insert(entry.path().filename());
        return names;
    }

    // Returns the reason from Open or Commit, or an empty string. The result of fwrite is not
    // looked at: a failed write has to surface in Commit, which the file size test relies on.
    static std::string Write(const std::string& path, const std::string& text)
    {
        TAtomicFile file;
        if (std::string why = file.Open(path); !why.empty())
            return why;
        std::fwrite(text.data(), 1, text.size(), file.Stream());
        return file.Commit();
    }

    std::string Dir;
};

TEST_F(AtomicFile, ReplacesAFileKeepingItsPermissionsAndCreatesOneAsTheUmaskSays)
{
    Put("keep.png", "old");
    ASSERT_EQ(::chmod(At("keep.png").c_str(), 0640), 0);
    EXPECT_EQ(Write(At("keep.png"), "new content"), "");
    EXPECT_EQ(Read("keep.png"), "new content");
    EXPECT_EQ(fs::status(At("keep.png")).permissions(), fs::perms(0640));

    // A new file asks for 0666, and 0666 without the bits of 027 is 0640. The mask belongs to the
    // whole process, so it is put back before the checks.
    const mode_t mask = ::umask(027);
    EXPECT_EQ(Write(At("fresh.png"), "png"), "");
    ::umask(mask);
    EXPECT_EQ(fs::status(At("fresh.png")).permissions(), fs::perms(0640));
    EXPECT_EQ(Names(), (std::set<std::string>{"keep.png", "fresh.png"}));
}

TEST_F(AtomicFile, AFailedWriteLeavesThePathAsItWas)
{
    Put("keep.png", "the old picture");
    // A file size limit stands in for a full disk: the write fails half-way with EFBIG.
    std::string existing, fresh;
    {
        // The limit lives only in this block, so the checks below run after it has gone. Writing
        // 100,000 bytes goes far beyond 1024.
        const TFileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Active);
        existing = Write(At("keep.png"), std::string(100'000, 'x'));
        fresh = Write(At("new.png"), std::string(100'000, 'x'));
    }

    EXPECT_EQ(existing, "File too large");
    EXPECT_EQ(fresh, "File too large");
    EXPECT_EQ(Read("keep.png"), "the old picture");
    EXPECT_EQ(Names(), (std::set<std::string>{"keep.png"}));  // no temporary file left either
}

TEST_F(AtomicFile, AnAbandonedWriteLeavesThePathAsItWas)
{
    Put("keep.png", "the old picture");
    {
        // Leaving the block destroys the file object without a Commit, which must discard the
        // text.
        TAtomicFile file;
        ASSERT_EQ(file.Open(At("keep.png")), "");
        std::fputs("half a pic", file.Stream());
    }
    EXPECT_EQ(Read("keep.png"), "the old picture");
    EXPECT_EQ(Names(), (std::set<std::string>{"keep.png"}));
}

TEST_F(AtomicFile, FollowsASymbolicLinkAndKeepsIt)
{
    Put("target.png", "old");
    // The link's target is relative and resolves from the link's own folder, not from the working
    // directory.
    fs::create_symlink("target.png", At("link.png"));
    EXPECT_EQ(Write(At("link.png"), "new"), "");
    // Renaming a new file over the link's path would replace the link itself, so the target has to
    // be the one replaced.
    EXPECT_TRUE(fs::is_symlink(At("link.png")));
    EXPECT_EQ(Read("target.png"), "new");

    fs::create_symlink("missing.png", At("dangling.png"));
    EXPECT_EQ(Write(At("dangling.png"), "new"), "it is a symbolic link to a missing file");
    EXPECT_TRUE(fs::is_symlink(At("dangling.png")));
    EXPECT_EQ(Names(), (std::set<std::string>{"target.png", "link.png", "dangling.png"}));
}

TEST_F(AtomicFile, RefusesWhatCannotHoldAFile)
{
    fs::create_directory(At("folder"));
    // The NUL is joined on as a separate one-byte string, because a name built from a plain
    // literal would end there.
    const struct {
        std::string Path;
        const char* Why;
    } cases[] = {
        {At("folder"), "Is a directory"},
        {"/proc/self/status", "not a regular file"},
        {At("no-such-folder/x.png"), "No such file or directory"},
        {"", "the file name is empty"},
        {At("nul") + std::string(1, '\0') + ".png", "a file name cannot hold a NUL byte"},
    };
    // Looks for the reason within the message, so that Open may put more text around it.
    for (const auto& c : cases)
        EXPECT_NE(Write(c.Path, "png").find(c.Why), std::string::npos) << c.Path;
    EXPECT_EQ(Names(), (std::set<std::string>{"folder"}));
    EXPECT_TRUE(fs::is_empty(At("folder")));
}

// A signal that ends the program half-way through a file takes the temporary file with it; the
// path keeps what it held.
TEST_F(AtomicFile, ASignalThatEndsTheProgramMidWriteRemovesTheTemporaryFile)
{
    // In this style the child starts the test program afresh instead of continuing from a fork,
    // which suits a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Put("kept.png", "before");
    for (const int signal : {SIGINT, SIGHUP, SIGTERM}) {
        for (const std::string name : {"kept.png", "new.png"}) {
            // The write is flushed, so the signal arrives with data already in the file. Exit
            // codes 3 and 4 mark a failed Open and a raise that returned. KilledBySignal accepts
            // neither, nor a normal exit after cleaning up: the process must die of the signal
            // itself.
            EXPECT_EXIT(
                {
                    // As a program started in the foreground, where none of them is ignored.
                    std::signal(signal, SIG_DFL);
                    TAtomicFile file;
                    if (!file.Open(At(name)).empty())
                        std::_Exit(3);
                    const std::string half(1 << 20, 'x');
                    std::fwrite(half.data(), 1, half.size(), file.Stream());
                    std::fflush(file.Stream());
                    std::raise(signal);
                    std::_Exit(4);
                },
                ::testing::KilledBySignal(signal), "")
                << "signal " << signal << ", " << name;
            EXPECT_EQ(Names(), (std::set<std::string>{"kept.png"})) << "signal " << signal << ", " << name;
            EXPECT_EQ(Read("kept.png"), "before");
        }
    }
}

}  // namespace
