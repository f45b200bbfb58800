#include "ui/Menu.h"

#include "core/App.h"
#include "core/Console.h"
#include "core/Settings.h"
#include "core/Mouse.h"
#include "core/TextMgr.h"
#include "render/Camera.h"
#include "world/SaveMgr.h"

#include <cstdio>

EMenu::EMenu() = default;
EMenu::~EMenu() = default;

void EMenu::On(int page)
{
    Console.Print("CMenu::On()");
    m_bShown = 1;
    m_Page = page;
    g_Settings.GameActive = 0;
    // The live mouse state goes to the saved game's snapshot and to the
    // mouse's own copy; the camera orientation to the menu's.
    WriteMouseBlock(Mouse.m_State, SaveMgr.m_MouseSnapshot);
    Mouse.m_Saved = Mouse.m_State;
    m_CameraBackup = g_Camera.Orientation;
    Console.Print("exiting EMenu::On()");
}

void EMenu::Render()
{
    const float cx = static_cast<float>(g_Settings.ScreenWidth) * 0.5f;
    const float cy = static_cast<float>(g_Settings.ScreenHeight) * 0.45f;
    DrawScreenText(TextMgr.GetText(">GameName"), 0xFFFFFFFFu, cx, cy, 48.0f, true, false);
}

void EMenu::CacheTexts() {}

void MenuUpdate() {}

void CPanel::LoadTextures() {}
void CPanel::ReleaseTextures() {}
void CPanel::Render() {}

void HintBox(const char* keyOrText, bool)
{
    std::snprintf(Panel.m_szHint, sizeof(Panel.m_szHint), "%s", keyOrText ? keyOrText : "");
}

void CPanel::ClearMessages()
{
    m_Messages[0] = 0;
    m_MessageCount = 0;
}
