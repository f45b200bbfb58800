// The single-instance lock: an advisory lock on a file named after the
// window title, held by an open descriptor for the life of the process.

#include "platform/os/Os.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

namespace {

int g_lockFd = -1;
pid_t g_lockOwner = 0;   // the process that took the lock (a forked child inherits the descriptor, not the lock's ownership)

std::string LockFileName(const char* title)
{
    std::string name = title ? title : "";
    for (char& c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/' || u < 0x20 || u == 0x7f)
            c = '_';
    }
    return name + ".lock";
}

// Creates the missing folders of an absolute native path, private to the user.
void CreateFolders(const std::string& folder)
{
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos == folder.size() || folder[pos] == '/')
            mkdir(folder.substr(0, pos).c_str(), 0700);
    }
}

} // namespace

bool AcquireInstanceLock(const char* title)
{
    if (g_lockFd >= 0) {
        if (g_lockOwner == getpid())
            return true;
        // A forked child's copy of the parent's descriptor: closing it leaves
        // the parent's lock in place and lets the child ask for its own.
        close(g_lockFd);
        g_lockFd = -1;
    }

    const std::string folder = RuntimeFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "No runtime or per-user folder; running without the single-instance lock.\n");
        return true;
    }
    CreateFolders(folder);
    const std::string path = folder + "/" + LockFileName(title);
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "Cannot open the lock file %s (%s); running without the single-instance lock.\n",
                     path.c_str(), std::strerror(errno));
        return true;
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return false;
        std::fprintf(stderr, "Cannot lock %s (%s); running without the single-instance lock.\n",
                     path.c_str(), std::strerror(error));
        return true;
    }
    g_lockFd = fd;
    g_lockOwner = getpid();
    return true;
}

void ReleaseInstanceLock()
{
    if (g_lockFd < 0)
        return;
    if (g_lockOwner == getpid())
        flock(g_lockFd, LOCK_UN);
    close(g_lockFd);
    g_lockFd = -1;
}

} // namespace plat
