// Environment variables and the per-user and runtime folders.

#include "platform/os/Os.h"

#include <cstdlib>

namespace plat {

namespace {

// A folder named by an environment variable; empty when the variable is
// unset, empty or relative (such values are ignored, as the XDG rules say).
std::string FolderFromEnv(const char* name)
{
    const char* value = GetEnv(name);
    if (!value || value[0] != '/')
        return {};
    std::string folder = value;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

const char* GetEnv(const char* name)
{
    return name ? std::getenv(name) : nullptr;
}

std::string UserDataFolder()
{
    std::string folder = FolderFromEnv("XDG_DATA_HOME");
    if (!folder.empty())
        return folder;
    folder = FolderFromEnv("HOME");
    if (folder.empty())
        return {};
    return (folder == "/" ? "" : folder) + "/.local/share";
}

std::string RuntimeFolder()
{
    std::string folder = FolderFromEnv("XDG_RUNTIME_DIR");
    return folder.empty() ? UserDataFolder() : folder;
}

} // namespace plat
