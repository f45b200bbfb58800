// Start folder and the translation of game paths into native ones.

#include "platform/os/Os.h"
#include "platform/os/PathName.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace plat {

namespace {

std::string CurrentFolder()
{
    std::string buffer(256, '\0');
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()))
            return std::string(buffer.c_str());
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
}

std::string& StartFolderStorage()
{
    // Until SetStartFolder runs, the start folder is the folder the process
    // started in (it never changes its working folder).
    static std::string folder = CurrentFolder();
    return folder;
}

bool EntryExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring case; when several
// do, the first in name order. Empty when none does or the folder cannot be read.
std::string FindEntryIgnoringCase(const std::string& folder, std::string_view name)
{
    DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir)
        return {};
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (entryName == "." || entryName == "..")
            continue;
        if (!NamesEqualIgnoringCase(entryName, name))
            continue;
        if (best.empty() || CompareNames(entryName, best) < 0)
            best.assign(entryName);
    }
    closedir(dir);
    return best;
}

} // namespace

void SetStartFolder(const char* nativeDir)
{
    std::string folder = nativeDir ? nativeDir : "";
    if (folder.empty() || folder[0] != '/') {
        const std::string cwd = CurrentFolder();
        if (folder.empty() || folder == ".")
            folder = cwd;
        else
            folder = (cwd == "/" ? "" : cwd) + "/" + folder;
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    StartFolderStorage() = folder;
}

const std::string& StartFolder()
{
    return StartFolderStorage();
}

std::string NativePath(const char* gamePath)
{
    std::string path = gamePath ? gamePath : "";
    for (char& c : path)
        if (c == '\\')
            c = '/';

    std::string result;
    if (path.empty() || path[0] != '/') {
        result = StartFolder();
        if (result == "/")
            result.clear();
    }

    // Fast path: the exact spelling exists.
    {
        const std::string exact = path.empty() ? result : result + (path[0] == '/' ? "" : "/") + path;
        if (exact.empty())
            return "/";
        if (EntryExists(exact)) {
            std::string tidy;
            tidy.reserve(exact.size());
            for (const char c : exact)
                if (c != '/' || tidy.empty() || tidy.back() != '/')
                    tidy.push_back(c);
            while (tidy.size() > 1 && tidy.back() == '/')
                tidy.pop_back();
            return tidy;
        }
    }

    // Component by component: keep an existing spelling, else take the
    // first case-insensitive match; once a component is missing, the rest
    // cannot exist and keep the spelling given.
    bool parentExists = true;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view component(path.data() + pos, end - pos);
        pos = end + 1;
        if (component.empty())
            continue;

        std::string candidate = result + "/";
        candidate.append(component);
        if (parentExists && component != "." && component != ".." && !EntryExists(candidate)) {
            const std::string found = FindEntryIgnoringCase(result, component);
            if (found.empty())
                parentExists = false;
            else
                candidate = result + "/" + found;
        }
        result = std::move(candidate);
    }
    return result.empty() ? "/" : result;
}

FILE* OpenFile(const char* gamePath, const char* mode)
{
    if (!gamePath || !mode)
        return nullptr;
    std::string nativeMode;
    for (const char* m = mode; *m; ++m)
        if (*m != 't')
            nativeMode.push_back(*m);
    FILE* file = std::fopen(NativePath(gamePath).c_str(), nativeMode.c_str());
    // fopen opens a folder for reading; every read of it then fails without
    // ever reaching end-of-file. A folder is no file.
    struct stat info;
    if (file && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

} // namespace plat
