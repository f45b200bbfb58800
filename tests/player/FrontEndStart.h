// The game started as its entry point starts it on a game folder whose
// "ar.cfg" says "StartMenu 1": the video settings read (or, on a first start,
// chosen for this machine's device), the front end opened on the window at
// the size, every frame taking `frameTime`, the random numbers from `seed`;
// and closed again, the setting put back.
#pragma once

#include "tests/player/PlayTestSupport.h"
#include "tests/player/MenuPointer.h"

#include "core/app/App.h"
#include "core/app/Globals.h"
#include "core/engine/Engine.h"
#include "render/device/VideoConfig.h"
#include "tests/StartMenuSetting.h"
#include "world/GameState.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

namespace playtest {

inline void OpenFrontEnd(const char* title, int width, int height, double frameTime, uint32_t seed)
{
    testsupport::WriteStartMenu(plat::StartFolder(), true);
    ASSERT_NO_FATAL_FAILURE(frametest::CFrameDevice::Open(title, width, height));
    // The video settings once the window's context tells what renders; the
    // run keeps its window's size, as a run given its size does.
    const uint32_t screenWidth = g_Settings.ScreenWidth, screenHeight = g_Settings.ScreenHeight;
    LoadVideoConfig();
    g_Settings.ScreenWidth = screenWidth;
    g_Settings.ScreenHeight = screenHeight;
    g_Automation.fixedFrameTime = frameTime;
    InitApplication();   // runs "ar.cfg" and names the per-user folder
    FixRandomSeed(seed);
    ProfileMgr.LoadAll();
    CreateDirectInput();
    Engine.Init();
    MainGame.Init();
    g_Settings.GameActive = 1;
    // The offscreen window never gets the focus by itself.
    sdltest::PushFocus(true);
    HandleMessages();
}

inline void CloseFrontEnd()
{
    frametest::CInputGame::Close();
    ReleaseFixedRandomSeed();
    testsupport::WriteStartMenu(plat::StartFolder(), false);
}

// The player's menu key pressed in the world.
inline void PressEscape()
{
    constexpr int CMD_MENU = 11;
    SetKey(sdltest::SC_ESCAPE, CMD_MENU, true);
    Frames(2);
    // The open menu reads keys as messages: the release is not a held command.
    sdltest::PushKey(sdltest::SC_ESCAPE, false);
    Frames(2);
}

// From the world: Escape, "Quit", "Yes"; the game ended and started again
// on the same game and per-user folders, its globals built afresh as a new
// process builds them, on the front end's first page.
inline void QuitAndStartAgain(const char* title, int width, int height, double frameTime, uint32_t seed)
{
    PressEscape();
    ExpectPage(PAGE_MAIN);
    ASSERT_NO_FATAL_FAILURE(Click(">MMQuit"));
    ExpectPage(PAGE_QUIT_CONFIRM);
    ASSERT_NO_FATAL_FAILURE(Click(">MYes"));
    ASSERT_EQ(Engine.m_bQuit, 1);
    CloseFrontEnd();
    DestroyGlobals();
    ConstructGlobals();
    // The profile choice and the game state are plain globals, which a new
    // process also starts afresh.
    ProfileMgr.m_bSelected = false;
    ProfileMgr.m_CurrentIndex = -1;
    g_GameState = strGameState{};
    ASSERT_NO_FATAL_FAILURE(OpenFrontEnd(title, width, height, frameTime, seed));
}

} // namespace playtest
