#include "ui/Menu.h"

#include "core/App.h"
#include "core/Console.h"
#include "core/Settings.h"
#include "core/TextMgr.h"

EMenu::EMenu() = default;
EMenu::~EMenu() = default;

void EMenu::On(int page)
{
    Console.Print("CMenu::On()");
    m_bShown = 1;
    m_Page = page;
    g_Settings.GameActive = 0;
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

void CPanel::ClearMessages()
{
    m_Messages[0] = 0;
    m_MessageCount = 0;
}
