// Driving a tablet page in a test without a device: opening it as the
// tablet key does and clicking one of its items; the scope a page test runs
// in.
#pragma once

#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "tests/ui/HudRecorder.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

// The panel's colours in the page tests: text, tab, body, header, highlight.
constexpr uint32_t TABLET_TEST_COLORS[PANEL_COLORS] = {0xCF252525u, 0xCF3C797Eu, 0x80FFFFFFu, 0xCFE0E0E0u,
                                                       0xCF3CA531u};

// While it lives: the test colours, the drawing recorder (1280 x 720), no
// world and a fixed frame time, the menu off. Afterwards the menu is off
// and the settings, the game state and the colours are as they were.
class CTabletPageScope {
public:
    CTabletPageScope() : m_Settings(g_Settings), m_GameState(g_GameState)
    {
        std::memcpy(m_Colors, PanelColors, sizeof(m_Colors));
        std::memcpy(PanelColors, TABLET_TEST_COLORS, sizeof(m_Colors));
        m_Recorder = std::make_unique<CHudRecorder>();
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
        Engine.m_FrameTime = 1.0f / 30.0f;
    }
    ~CTabletPageScope()
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        m_Recorder.reset();
        std::memcpy(PanelColors, m_Colors, sizeof(m_Colors));
        g_GameState = m_GameState;
        g_Settings = m_Settings;
    }
    CTabletPageScope(const CTabletPageScope&) = delete;
    CTabletPageScope& operator=(const CTabletPageScope&) = delete;
    CHudRecorder& Recorder() { return *m_Recorder; }

private:
    strEngineSettings m_Settings;
    strGameState m_GameState;
    uint32_t m_Colors[PANEL_COLORS] = {};
    std::unique_ptr<CHudRecorder> m_Recorder;
};

// Opens the menu on the page and builds it.
inline void OpenMenuPage(int32_t page)
{
    Menu.On(page);
    if (Menu.m_iRequestedPage != PAGE_NONE)
        MenuUpdate();
    Engine.m_bQuit = 0;   // without the renderer's file list the pictures count as missing
    ASSERT_EQ(Menu.m_iPage, page);
}

// A click on the page's item with this id.
inline void ClickMenuItem(int32_t id)
{
    Menu.m_pHovered = Menu.FindItem(id);
    ASSERT_NE(Menu.m_pHovered, nullptr) << id;
    Menu.DoAction();
}

// The page's item with this id (a failure and an empty item when none).
inline const EMenuItem& TabletItem(int32_t id)
{
    static const EMenuItem none{};
    const EMenuItem* item = Menu.FindItem(id);
    EXPECT_NE(item, nullptr) << id;
    return item ? *item : none;
}
