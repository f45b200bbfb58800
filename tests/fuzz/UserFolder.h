// The per-user folder for the targets whose readers write back what they
// read (keys, profiles, saved games): made once inside the fixture's own
// per-user data folder, as the game's start makes it.
#pragma once

#include "core/app/App.h"
#include "platform/os/Os.h"
#include "tests/fuzz/FuzzTarget.h"

#include <cstdio>
#include <string>

namespace fuzz {

inline void UseUserFolder()
{
    if (g_UserFolder[0])
        return;
    const std::string data = plat::UserDataFolder();
    FUZZ_CHECK(!data.empty());
    std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s\\Tillvane2015", data.c_str());
    plat::CreateFolder(g_UserFolder);
    plat::CreateFolder((std::string(g_UserFolder) + "\\save").c_str());
}

} // namespace fuzz
