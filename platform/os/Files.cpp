// Files and folders under game paths: existence, removal, copy, rename,
// folder creation and write times.

#include "platform/os/Os.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

namespace {

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies every byte of `from` into `to`; false on any read or write error.
bool CopyBytes(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof(buffer));
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (!WriteAll(to, buffer, static_cast<size_t>(got)))
            return false;
    }
}

} // namespace

bool FileExists(const char* gamePath)
{
    if (!gamePath)
        return false;
    const std::string path = NativePath(gamePath);
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

bool FolderExists(const char* gamePath)
{
    if (!gamePath)
        return false;
    struct stat st;
    return stat(NativePath(gamePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const char* gamePath)
{
    return gamePath && unlink(NativePath(gamePath).c_str()) == 0;
}

bool CopyFile(const char* fromGamePath, const char* toGamePath)
{
    if (!fromGamePath || !toGamePath)
        return false;
    const int from = open(NativePath(fromGamePath).c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    struct stat st;
    if (fstat(from, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(from);
        return false;
    }

    // The copy is written beside the target and renamed over it, so the old
    // target stays whole until the new one is complete.
    const std::string target = NativePath(toGamePath);
    std::string temporary = target + ".XXXXXX";
    const int to = mkostemp(temporary.data(), O_CLOEXEC);
    if (to < 0) {
        close(from);
        return false;
    }
    bool ok = CopyBytes(from, to);
    // The copy keeps the source's permissions and last-write time, as a file
    // copy does on every platform the game knows.
    ok = ok && fchmod(to, st.st_mode & 07777) == 0;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ok = ok && futimens(to, times) == 0;
    ok = (close(to) == 0) && ok;
    close(from);
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

bool RenameFile(const char* fromGamePath, const char* toGamePath)
{
    if (!fromGamePath || !toGamePath)
        return false;
    return rename(NativePath(fromGamePath).c_str(), NativePath(toGamePath).c_str()) == 0;
}

FolderResult CreateFolder(const char* gamePath)
{
    if (!gamePath)
        return FolderResult::Failed;
    const std::string path = NativePath(gamePath);
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? FolderResult::AlreadyExists : FolderResult::Failed;
    if (mkdir(path.c_str(), 0777) == 0)
        return FolderResult::Created;
    if (errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return FolderResult::AlreadyExists;
    return FolderResult::Failed;
}

bool GetFileWriteTime(const char* gamePath, int64_t* nanoseconds)
{
    struct stat st;
    if (!gamePath || stat(NativePath(gamePath).c_str(), &st) != 0)
        return false;
    if (nanoseconds)
        *nanoseconds = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

} // namespace plat
