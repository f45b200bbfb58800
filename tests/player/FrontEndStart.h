// The game started as its entry point starts it on a game folder whose
// "ar.cfg" says "StartMenu 1": the front end opens on the window at the size,
// every frame taking `frameTime`, the random numbers from `seed`; and closed
// again, the setting put back.
#pragma once

#include "tests/player/PlayTestSupport.h"

#include "core/app/App.h"
#include "core/app/Globals.h"
#include "tests/StartMenuSetting.h"
#include "world/MainGame.h"
#include "world/ProfileMgr.h"

namespace playtest {

inline void OpenFrontEnd(const char* title, int width, int height, double frameTime, uint32_t seed)
{
    testsupport::WriteStartMenu(plat::StartFolder(), true);
    ASSERT_NO_FATAL_FAILURE(frametest::CFrameDevice::Open(title, width, height));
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

} // namespace playtest
