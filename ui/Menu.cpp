#include "ui/Menu.h"

#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "environment/FX.h"
#include "platform/window/KeyCodes.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "render/frame/Rect.h"
#include "world/SaveMgr.h"

#include <algorithm>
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

void EMenu::Off()
{
    if (!m_bShown)
        return;
    Console.Print("CMenu::Off()");
    // With no world loaded the effect system keeps nothing the menu drew.
    if (!Engine.m_bWorldLoaded)
        FX.Release();
    Mouse.m_State = Mouse.m_Saved;
    g_Settings.GameActive = 1;
    m_bShown = 0;
    g_Camera.Orientation = m_CameraBackup;
    Player.m_bMenuKeyLatch = 1;
    Console.Print("exiting EMenu::Off()");
}

void EMenu::Render()
{
    const float cx = static_cast<float>(g_Settings.ScreenWidth) * 0.5f;
    const float cy = static_cast<float>(g_Settings.ScreenHeight) * 0.45f;
    DrawScreenText(TextMgr.GetText(">GameName"), 0xFFFFFFFFu, cx, cy, 48.0f, true, false);
}

void EMenu::DrawBackground(ERect* picture)
{
    if (!picture || !picture->m_bCreated)
        return;
    // Covers the screen: a wider screen crops the picture's top and bottom,
    // a narrower one its sides.
    const float w = static_cast<float>(g_Settings.ScreenWidth);
    const float h = static_cast<float>(g_Settings.ScreenHeight);
    constexpr float ASPECT = 16.0f / 9.0f;
    float pw = w, ph = w / ASPECT;
    if (ph < h) {
        ph = h;
        pw = h * ASPECT;
    }
    const float left = (w - pw) * 0.5f;
    const float top = (h - ph) * 0.5f;
    picture->SetRect(left, top, left + pw, top + ph);
    picture->Draw(true);
}

void EMenu::OnKey(uint32_t key)
{
    // The menu's pages (going back, closing the tablet, text fields) come
    // with the menu system.
    if (key == plat::VK_ESCAPE && Engine.m_bWorldLoaded)
        Off();
    if (key == plat::VK_SHIFT)
        m_bShiftHeld = 1;
}

void MenuUpdate() {}

