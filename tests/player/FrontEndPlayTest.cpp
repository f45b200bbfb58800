// The front end played through the game's own window, input and device on
// the sample folder with "StartMenu 1": the mouse moves the cursor onto each
// item and clicks it, the keys type the profile's name. The first run makes
// the profile "ANNA", starts a free game on "worlds\land.w", saves it from
// the in-game main menu and quits; a second run (the globals built afresh, as
// a new start of the game builds them) on the same per-user folder continues
// that save.
#include "tests/player/PlayTestSupport.h"
#include "tests/player/FrontEndStart.h"
#include "tests/player/MenuPointer.h"

#include "core/app/App.h"
#include "core/app/Globals.h"
#include "core/base/TextMgr.h"
#include "tests/StartMenuSetting.h"
#include "tests/TestSupport.h"
#include "tests/ui/HintText.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace playtest {

void Frames(int count) { DrawFrames(count); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr uint32_t SEED = 7;

std::string UserFile(const char* name) { return plat::NativePath((std::string(g_UserFolder) + "\\" + name).c_str()); }

TEST(FrontEndPlay, ANewProfilePlaysSavesAndQuitsThenASecondStartContinuesTheSave)
{
    ASSERT_NO_FATAL_FAILURE(OpenFrontEnd("Front end", WIDTH, HEIGHT, FRAME_TIME, SEED));
    // No profile yet: the main menu sends the player to the profile page.
    ExpectPage(PAGE_PROFILES);
    EXPECT_TRUE(testsupport::Logged("Przekierunkowuje main na Profile"));
    ASSERT_NO_FATAL_FAILURE(Click(">M08"));
    sdltest::PushText("anna");
    Frames(2);
    EXPECT_STREQ(Menu.m_szNewProfile, "ANNA");
    sdltest::PushKeyPress(sdltest::SC_RETURN);
    Frames(2);
    EXPECT_TRUE(plat::FileExists(UserFile("save\\0.prf").c_str()));
    ASSERT_NO_FATAL_FAILURE(Click("ANNA"));
    ASSERT_NO_FATAL_FAILURE(Click(">M07"));
    ExpectPage(PAGE_MAIN);

    // No saved free game: the world choice.
    ASSERT_NO_FATAL_FAILURE(Click(">MMFree"));
    ExpectPage(PAGE_WORLD_CHOICE);
    ASSERT_NO_FATAL_FAILURE(Click(">MEurope"));
    EXPECT_GE(FramesUntil(60, [] { return Engine.m_bWorldLoaded != 0; }), 0);
    EXPECT_STREQ(Engine.m_CurrentWorld, "worlds\\land.w");
    EXPECT_EQ(g_GameState.Money, 20000);
    EXPECT_EQ(Menu.m_bOn, 0);
    EXPECT_GE(FramesUntil(60, [] { return MainGame.m_StartupFrames > 21; }), 0);

    // In the game: Escape opens the main menu, which saves after its countdown.
    PressEscape();
    ExpectPage(PAGE_MAIN);
    g_GameState.Money = 12345;
    ASSERT_NO_FATAL_FAILURE(Click(">NT42"));
    ExpectPage(PAGE_SAVE_CONFIRM);
    ASSERT_NO_FATAL_FAILURE(Click(">MYes", 1));
    // "%s: %s." of the save button's text (no full stop) and ">MOK", on the
    // frame of the click: the countdown's own hint follows.
    EXPECT_EQ(HintText(), WithoutFullStop(TextMgr.GetText(">NT42")) + ": " + TextMgr.GetText(">MOK") + ".");
    const std::string save = UserFile("save\\save01.sav");
    EXPECT_FALSE(plat::FileExists(save.c_str()));
    const int countdown = static_cast<int>(SAVE_COUNTDOWN / FRAME_TIME);
    EXPECT_GE(FramesUntil(countdown + 30, [&] { return plat::FileExists(save.c_str()); }), countdown - 30);
    EXPECT_EQ(SaveMgr.m_bSavePending, 0);

    // A new start of the game on the same per-user folder.
    ASSERT_NO_FATAL_FAILURE(QuitAndStartAgain("Front end", WIDTH, HEIGHT, FRAME_TIME, SEED));
    ASSERT_EQ(g_GameState.Money, 20000);
    ExpectPage(PAGE_PROFILES);
    ASSERT_NO_FATAL_FAILURE(Click("ANNA"));
    ASSERT_NO_FATAL_FAILURE(Click(">M07"));
    ExpectPage(PAGE_MAIN);
    ASSERT_NO_FATAL_FAILURE(Click(">MMFree"));
    ExpectPage(PAGE_FREE_START);
    testsupport::CFileMark log("!console.txt");
    ASSERT_NO_FATAL_FAILURE(Click(">M05"));
    EXPECT_GE(FramesUntil(90, [] { return Engine.m_bWorldLoaded && !SaveMgr.m_bLoading; }), 0);
    EXPECT_TRUE(testsupport::HasLine(log.Since(), "Saved game loaded."));
    EXPECT_EQ(g_GameState.Money, 12345);
    CloseFrontEnd();
}

} // namespace
