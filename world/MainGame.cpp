#include "world/MainGame.h"

#include "core/App.h"
#include "core/Console.h"
#include "core/Engine.h"
#include "core/Settings.h"
#include "ui/Menu.h"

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
// menu's update runs.
void CMainGame::Update()
{
    if (Menu.m_bShown)
        MenuUpdate();
}
