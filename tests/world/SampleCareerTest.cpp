// The sample farm yard as a career game, in this process on the game's own
// device: the level dialogue phase of its start, the world script's actions,
// the quest script waiting at its first command, the console's report and
// "NextQuest", a warzone that holds the player, and a save requested by a
// direct call, written after its countdown and loaded back.
#include "tests/world/SampleGameTest.h"

#include "core/app/App.h"
#include "core/app/Automation.h"
#include "core/app/WinMain.h"
#include "core/base/LittleEndian.h"
#include "core/console/ConsoleTargets.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "world/Dialogs.h"
#include "world/GameAI.h"
#include "world/GameState.h"
#include "world/ProfileMgr.h"
#include "world/QuestSystem.h"
#include "world/SaveMgr.h"

#include <filesystem>
#include <string>

namespace {

class SampleCareer : public CSampleGameTest {
protected:
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(OpenGame("Tillvane sample career test", "career")); }
    static void TearDownTestSuite() { CloseGame(); }
};

TEST_F(SampleCareer, TheYardRunsItsScriptsQuestAndASave)
{
    g_GameState = strGameState{};   // career
    ProfileMgr.m_CurrentIndex = 0;
    plat::RemoveFile("!console.txt");
    MainGame.SetWorldToStart(LAND);
    RunFrame();
    ASSERT_EQ(Engine.m_bWorldLoaded, 1);
    ASSERT_STREQ(Engine.m_CurrentWorld, LAND);
    ASSERT_NE(GameAI::SelectedLevel(), nullptr);
    ASSERT_NE(g_QuestSystem.pHead, nullptr);

    // The dialogue phase of the start ends at frame 19 without a sequence.
    EXPECT_TRUE(g_DialogState.bPhaseActive);
    while (MainGame.m_StartupFrames < 18)
        RunFrame();
    EXPECT_TRUE(g_DialogState.bPhaseActive);
    RunFrame();
    EXPECT_FALSE(g_DialogState.bPhaseActive);
    EXPECT_EQ(g_DialogState.Sequence[0], nullptr);

    // The world script opens the yard; the quest waits at its first command.
    RunFrames(10);
    EXPECT_TRUE(GameAI::IsSet("yard_open"));
    EXPECT_TRUE(Logged("The farm yard is open."));
    plat::RemoveFile("!console.txt");
    ConsoleQuestReport();
    EXPECT_TRUE(Logged("Active QS: goto home"));
    ConsoleNextQuest();
    EXPECT_TRUE(GameAI::IsSet("yard_career_started"));
    EXPECT_TRUE(QuestSystem::AnyWarzoneActive());
    ASSERT_NE(g_QuestSystem.pCurrent, nullptr);
    EXPECT_EQ(g_QuestSystem.pCurrent->command, QC_WAIT);
    // Two seconds later the award is paid; the warzone holds the player.
    const int32_t money = g_GameState.Money;
    RunFrames(25);
    EXPECT_EQ(g_GameState.Money, money + 500);
    EXPECT_EQ(g_QuestSystem.pCurrent->command, QC_WAIT_FOR_NEXT_YEAR);
    EXPECT_EQ(g_GameState.GameFailed, 0);
    EXPECT_EQ(g_QuestSystem.fOutsideTimer, 0.0f);

    // A save asked for by a direct call is written after its countdown.
    const std::string slot = s_User + "/save/save00.sav";
    SaveMgr.RequestSave();
    ASSERT_EQ(SaveMgr.m_bSavePending, 1);
    RunFrames(45);
    EXPECT_FALSE(std::filesystem::exists(slot));
    RunFrames(10);
    EXPECT_EQ(SaveMgr.m_bSavePending, 0);
    ASSERT_TRUE(std::filesystem::exists(slot));
    const std::string stream = testsupport::ReadWholeFile(slot);
    ASSERT_GE(stream.size(), 4u);
    EXPECT_EQ(GetI32(reinterpret_cast<const uint8_t*>(stream.data())), 38);
    EXPECT_EQ(SaveMgr.PeekSave(), 0);

    // And it loads back into the same world.
    plat::RemoveFile("!console.txt");
    g_GameState.Money = 1;
    SaveMgr.Load();
    EXPECT_TRUE(Logged("Saved game loaded."));
    EXPECT_EQ(g_GameState.Money, money + 500);
    EXPECT_EQ(g_QuestSystem.pCurrent->command, QC_WAIT_FOR_NEXT_YEAR);
    RunFrames(5);
    EXPECT_EQ(Engine.m_bWorldLoaded, 1);
}

} // namespace
