#pragma once
#include <sys/types.h>

#include <cstdio>
#include <string>

struct stat;

// A file written so that its path holds either what it held before or the complete new content,
// never a part, and so that a failure never removes anything the writer did not create.
// - A new or regular file is written to a temporary file in the same folder, which replaces it
//   only on Commit; an existing file's permissions (and, when allowed, owner) carry over. A
//   symbolic link is followed, as the shell's '>' does, and stays a link.
// - A character device or a FIFO is written in place (there is nothing to rename over it).
// - A directory or a block device is refused.
// - A file the kernel makes (in /proc, /sys) is refused, as not a regular file.
// - The temporary file is removed when SIGINT, SIGHUP or SIGTERM ends the program while it is
//   written (unless the program ignores or handles the signal itself).
// The first failed write's reason is kept, however the writer treats the failure.
class TAtomicFile {
public:
    TAtomicFile() = default;
    ~TAtomicFile();  // discards what was not committed
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // Opens path for writing; returns "" or why it cannot be written.
    std::string Open(const std::string& path);
    // Where the content goes, once open.
    FILE* Stream() const { return File; }
    // Writes out and syncs the content and puts it in place; returns "" or why it could not.
    std::string Commit();
    // Gives the content up, for a writer that failed: returns why a write failed, if one did,
    // or else the writer's own reason.
    std::string Abandon(const std::string& why);

private:
    static ssize_t WriteAll(void* self, const char* data, size_t size);
    std::string Attach(int fd);
    std::string OpenInPlace(const std::string& target);
    std::string OpenBeside(const std::string& target, const struct stat* existing);
    void Discard();

    FILE* File = nullptr;
    int Fd = -1;
    int WriteError = 0;     // errno of the first failed write
    std::string Target;     // the path that receives the content
    std::string Temporary;  // the file written instead, when replacing; "" when in place
};
