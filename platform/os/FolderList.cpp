// Folder listing: matching entries, in the one case-insensitive order.

#include "platform/os/Os.h"
#include "platform/os/PathName.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string_view>

namespace plat {

std::vector<FolderEntry> ListFolder(const char* gamePath, const char* pattern)
{
    std::vector<FolderEntry> entries;
    if (!gamePath)
        return entries;
    const std::string_view wanted = pattern ? pattern : "*";
    DIR* dir = opendir(NativePath(gamePath).c_str());
    if (!dir)
        return entries;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || !WildcardMatch(wanted, name))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            // Some file systems leave the type out: ask without following links.
            struct stat st;
            if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : (S_ISREG(st.st_mode) ? DT_REG : DT_LNK);
        }
        // Links, devices, pipes and sockets are neither files nor folders here.
        if (type != DT_DIR && type != DT_REG)
            continue;
        entries.push_back({std::string(name), type == DT_DIR});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return CompareNames(a.name, b.name) < 0;
    });
    return entries;
}

} // namespace plat
