// The game's start of the online layer: "online.cfg" from the user folder,
// the persona defaulting to the current profile's name.
#include "multiplayer/OnlineClient.h"
#include "tests/TestUserFolder.h"
#include "world/ProfileMgr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void WriteText(const std::string& path, const char* text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs(text, f);
    std::fclose(f);
}

} // namespace

TEST(OnlineInit, PersonaFromOnlineCfgElseTheProfilesName)
{
    testsupport::CTestUserFolder user("online_init");
    char saved[PROFILE_NAME];
    std::memcpy(saved, ProfileMgr.m_pCurrentProfile->szName, sizeof(saved));
    std::snprintf(ProfileMgr.m_pCurrentProfile->szName, PROFILE_NAME, "%s", "Farmer Jan");

    ASSERT_TRUE(OnlineInit());
    ASSERT_NE(OnlineLayer(), nullptr);
    EXPECT_EQ(OnlineLayer()->PersonaName(), "Farmer Jan");
    EXPECT_NE(OnlineLayer()->Identity(), 0u);
    OnlineShutdown();
    EXPECT_EQ(OnlineLayer(), nullptr);

    WriteText(user.Path() + "/online.cfg", "persona Anna\r\ngame_port 30000\r\n");
    ASSERT_TRUE(OnlineInit());
    EXPECT_EQ(OnlineLayer()->PersonaName(), "Anna");
    EXPECT_EQ(OnlineOptions().settings.gamePort, 30000);
    OnlineShutdown();
    std::memcpy(ProfileMgr.m_pCurrentProfile->szName, saved, sizeof(saved));
}
