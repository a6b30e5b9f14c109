#include "tools/replay/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/vfs.h>
#endif
#ifndef _WIN32
#include <csignal>
#endif
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string Reason(int error) { return std::strerror(error); }

#ifndef _WIN32
// The temporary file being written, for the handler of the signals that end a program from
// outside (Ctrl-C, a closed terminal, kill): the handler may neither allocate nor lock, so the
// name waits in a fixed buffer, and the flag says it is complete. One file at a time: the tool
// writes one PNG after another.
const int EndingSignals[] = {SIGINT, SIGHUP, SIGTERM};
char PendingName[4096];
volatile sig_atomic_t Pending = 0;

void RemovePendingAndEnd(int signal)
{
    if (Pending)
        ::unlink(PendingName);
    // Ends as the signal would have: the caller sees the signal, not an exit code.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Installs the handler once, for each signal that would end the program: one that is ignored
// (nohup, a background job) or already handled stays as it was.
void HandleEndingSignals()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const int signal : EndingSignals) {
        struct sigaction now;
        if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL)
            continue;
        struct sigaction handler = {};
        handler.sa_handler = &RemovePendingAndEnd;
        sigemptyset(&handler.sa_mask);
        ::sigaction(signal, &handler, nullptr);
    }
}

// Holds the ending signals back while a temporary file is created and named for the handler,
// so that none can come between the two.
class TEndingSignalsHeld {
public:
    TEndingSignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : EndingSignals)
            sigaddset(&set, signal);
        ::sigprocmask(SIG_BLOCK, &set, &Before);
    }
    ~TEndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &Before, nullptr); }

private:
    sigset_t Before;
};

void SetPending(const std::string& name)
{
    if (name.size() >= sizeof PendingName)
        return;  // longer than any path the system takes: mkostemp has failed already
    std::memcpy(PendingName, name.c_str(), name.size() + 1);
    Pending = 1;
}
#endif

void ClearPending()
{
#ifndef _WIN32
    Pending = 0;
#endif
}

}  // namespace

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::Discard()
{
    if (File)
        std::fclose(File);
    File = nullptr;
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
    if (!Temporary.empty())
        ::unlink(Temporary.c_str());
    // Only now: a signal in between would remove a name that is gone already, which is harmless.
    ClearPending();
    Temporary.clear();
}

#ifndef _WIN32
namespace {

// Files of /proc, /sys and their kind look like regular files, but no file can be created beside
// them and their content is the kernel's to make.
bool MadeByTheKernel(const std::string& path)
{
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    struct statfs fs;
    if (::statfs(path.c_str(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0x62656570:  // configfs
    case 0xcafe4a11:  // bpf
    case 0x6165676c:  // pstore
    case 0xde5e81e4:  // efivarfs
        return true;
    default:
        return false;
    }
#else
    (void)path;
    return false;
#endif
}

}  // namespace

ssize_t TAtomicFile::WriteAll(void* self, const char* data, size_t size)
{
    auto& file = *static_cast<TAtomicFile*>(self);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::write(file.Fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            if (!file.WriteError)
                file.WriteError = errno;
            return 0;  // the stream's error mark: a cookie's write may not return less
        }
        done += size_t(put);
    }
    return ssize_t(size);
}

std::string TAtomicFile::Attach(int fd)
{
    Fd = fd;
    WriteError = 0;
    // The stream writes through WriteAll, so the reason of a failed write is never lost.
    File = ::fopencookie(this, "wb", cookie_io_functions_t{nullptr, &WriteAll, nullptr, nullptr});
    if (!File) {
        const int error = errno;
        Discard();
        return Reason(error);
    }
    return "";
}

std::string TAtomicFile::Open(const std::string& path)
{
    Discard();
    if (path.empty())
        return "the file name is empty";
    if (path.find('\0') != std::string::npos)
        return "a file name cannot hold a NUL byte";
    std::string target = path;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return Reason(errno);
        return OpenBeside(target, nullptr);
    }
    if (S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real)
            return errno == ENOENT ? "it is a symbolic link to a missing file" : Reason(errno);
        target = real;
        std::free(real);
        if (::stat(target.c_str(), &st) != 0)
            return Reason(errno);
    }
    if (S_ISREG(st.st_mode)) {
        if (MadeByTheKernel(target))
            return "it is not a regular file but one the kernel makes (in /proc, /sys or the like)";
        return OpenBeside(target, &st);
    }
    if (S_ISDIR(st.st_mode))
        return Reason(EISDIR);
    if (S_ISBLK(st.st_mode))
        return "it is a block device, and the tool writes none";
    return OpenInPlace(target);
}

std::string TAtomicFile::OpenInPlace(const std::string& target)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Reason(errno);
    Target = target;
    return Attach(fd);
}

std::string TAtomicFile::OpenBeside(const std::string& target, const struct stat* existing)
{
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string temporary = folder + ".tessarine-replay-XXXXXX";
    HandleEndingSignals();
    int fd;
    {
        const TEndingSignalsHeld held;
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd >= 0)
            SetPending(temporary);
    }
    if (fd < 0) {
        const int error = errno;
        return "cannot create a file in '" + (folder.empty() ? std::string(".") : folder) + "': " +
               Reason(error);
    }
    Temporary = temporary;
    Target = target;
    Fd = fd;
    mode_t mode;
    if (existing) {
        // Best effort: only root, or the owner itself, may give the file back its owner.
        if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid())
            (void)!::fchown(fd, existing->st_uid, existing->st_gid);
        mode = existing->st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        Discard();
        return Reason(error);
    }
    return Attach(fd);
}

std::string TAtomicFile::Commit()
{
    if (!File)
        return "the file is not open";
    int error = 0;
    if (std::fflush(File) != 0 || std::ferror(File))
        error = WriteError ? WriteError : EIO;
    std::fclose(File);  // nothing left to write: the stream was flushed
    File = nullptr;
    if (!error && !Temporary.empty() && ::fsync(Fd) != 0)
        error = errno;
    if (::close(Fd) != 0 && !error)
        error = errno;
    Fd = -1;
    if (!error && !Temporary.empty() && std::rename(Temporary.c_str(), Target.c_str()) != 0)
        error = errno;
    if (error) {
        Discard();
        return Reason(error);
    }
    ClearPending();
    Temporary.clear();
    return "";
}

#else
// Windows has no stream over a write function and no file modes to carry over: the content is
// written to a new file beside the target, through the C library's own stream over it, and
// moved over the target on Commit. Devices are not written in place there.
ssize_t TAtomicFile::WriteAll(void*, const char*, size_t) { return -1; }

std::string TAtomicFile::Attach(int) { return Reason(ENOSYS); }

std::string TAtomicFile::OpenInPlace(const std::string&) { return Reason(ENOSYS); }

std::string TAtomicFile::OpenBeside(const std::string& target, const struct stat*)
{
    const size_t slash = target.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string temporary = folder + ".tessarine-replay-" +
                                      std::to_string(GetCurrentProcessId()) + "-" +
                                      std::to_string(attempt);
        const int fd = ::_open(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                               _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return "cannot create a file in '" + (folder.empty() ? std::string(".") : folder) +
                   "': " + Reason(errno);
        Temporary = temporary;
        File = ::_fdopen(fd, "wb");
        if (!File) {
            const int error = errno;
            ::_close(fd);
            Discard();
            return Reason(error);
        }
        WriteError = 0;
        return "";
    }
    return Reason(EEXIST);
}

std::string TAtomicFile::Open(const std::string& path)
{
    Discard();
    if (path.empty())
        return "the file name is empty";
    if (path.find('\0') != std::string::npos)
        return "a file name cannot hold a NUL byte";
    struct _stat64 st;
    if (::_stat64(path.c_str(), &st) == 0 && (st.st_mode & _S_IFDIR))
        return Reason(EISDIR);
    Target = path;
    return OpenBeside(path, nullptr);
}

std::string TAtomicFile::Commit()
{
    if (!File)
        return "the file is not open";
    int error = 0;
    if (std::fflush(File) != 0 || std::ferror(File))
        error = errno ? errno : EIO;
    if (std::fclose(File) != 0 && !error)
        error = errno ? errno : EIO;
    File = nullptr;
    if (!error && !MoveFileExA(Temporary.c_str(), Target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = EACCES;
    if (error) {
        Discard();
        return Reason(error);
    }
    Temporary.clear();
    return "";
}

#endif

std::string TAtomicFile::Abandon(const std::string& why)
{
    if (File)
        std::fflush(File);  // a failure still held in the buffer shows its reason
    const int error = WriteError;
    Discard();
    return error ? Reason(error) : why;
}
