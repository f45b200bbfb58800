#include "world/MainGame.h"

#include "core/App.h"
#include "core/Console.h"
#include "core/Engine.h"
#include "core/Settings.h"
#include "player/Player.h"
#include "ui/Menu.h"

namespace {
// The player looks around from this start-up frame on.
constexpr uint32_t PLAYER_LOOK_FRAME = 15;
}

CMainGame::CMainGame() = default;
CMainGame::~CMainGame() = default;

// Stand-in for the game initialisation: key names, windmills, world scripts,
// the listener, the music list and the multiplayer client come with their
// subsystems. What stands here is the last step: the front-end menu when
// "StartMenu" is set, else the world named by "runworld".
void CMainGame::Init()
{
    if (g_Settings.StartMenu && !g_bPendingConnect)
        Menu.On(0);
    else
        Engine.SetWorldToStart(g_Settings.runworld);
}

// Stand-in for the per-frame game update: while the menu is shown only the
// menu's update runs. Every frame counts as a start-up frame.
void CMainGame::Update()
{
    ++m_StartupFrames;
    if (Menu.m_bShown)
        MenuUpdate();
}

// The look runs only outside transitions, while the game is active, from the
// 15th start-up frame on, and while no world start is requested; the test of
// a failed game joins them once the game state exists.
void CMainGame::UpdatePlayerLook()
{
    Player.m_fLookDeltaX = 0.0f;
    Player.m_fLookDeltaY = 0.0f;
    if (Player.m_bTransition || !g_Settings.GameActive || m_StartupFrames < PLAYER_LOOK_FRAME ||
        Engine.m_WorldToStart[0] || Player.m_bGettingIn)
        return;
    Player.UpdateFootCamera();
}

// Stand-ins until the game object is built.
void CMainGame::OnEnterWorld() { m_StartupFrames = 0; }
void CMainGame::OnLeaveWorld() { m_StartupFrames = 0; }
void CMainGame::Render() {}
void CMainGame::SetWorldToStart(const char* worldName)
{
    if (worldName && worldName[0])
        Engine.SetWorldToStart(worldName);
}
