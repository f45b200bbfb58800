// The HUD frame: its gates, its order, the hidden panels, the delay warning
// and the screen fade, read through the drawing recorder and the engine
// trace (the elements not built yet name themselves there).
#include "core/actions/ActionContext.h"
#include "core/app/App.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "multiplayer/Multi.h"
#include "player/Player.h"
#include "tests/ui/HintText.h"
#include "tests/ui/HudRecorder.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float SX = CHudRecorder::SX;
constexpr float SY = CHudRecorder::SY;

// A quiet world frame: no gate, nothing pending, no timers, the fade over.
class PanelFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Settings = g_Settings;
        g_Settings.Mucha = 0;
        g_Settings.DrawHUD = 1;
        Menu.m_bOn = 0;
        g_bPendingConnect = false;
        g_bLoadingDrawn = false;
        Player.m_bSleeping = 0;
        Player.m_bJazda = 0;
        SaveMgr.m_bSavePending = 0;
        Multi.m_bMultiOn = 0;
        Multi.m_bDelay = Multi.m_bWaitDelay = Multi.m_bReadDelay = 0;
        g_ActionContext.bWorldStarted = 0;
        Engine.m_FrameTime = 0.1f;
        Panel.m_fFrameTime = 0.1f;
        Panel.m_fFadeTime = 0.0f;
        Panel.m_fFieldWarningTime = 0.0f;
        Panel.m_bPanelsHidden = 0;
        Panel.m_bWorkNotice = 0;
        Panel.m_bLoadingOver = 0;
        ClearHint();
        m_Recorder = std::make_unique<CHudRecorder>();
        InstallEngineTrace(&m_Trace);
    }
    void TearDown() override
    {
        InstallEngineTrace(nullptr);
        m_Recorder.reset();
        const uint32_t w = g_Settings.ScreenWidth, h = g_Settings.ScreenHeight;
        g_Settings = m_Settings;
        g_Settings.ScreenWidth = w, g_Settings.ScreenHeight = h;
        Engine.m_FrameTime = 0.0f;
        Panel.m_fFrameTime = 0.0f;
        Panel.m_fFadeTime = 0.0f;
        Panel.m_fFieldWarningTime = 0.0f;
        Panel.m_bPanelsHidden = 0;
        Panel.m_bWorkNotice = 0;
        Player.m_bJazda = 0;
        SaveMgr.m_bSavePending = 0;
        Multi.m_bMultiOn = 0;
        Multi.m_bDelay = Multi.m_bWaitDelay = Multi.m_bReadDelay = 0;
        g_ActionContext.bWorldStarted = 0;
        ClearHint();
    }
    // One HUD frame from a clean record.
    void Frame()
    {
        m_Trace.clear();
        m_Recorder->Clear();
        Panel.Render();
    }
    bool Traced(const char* step) const { return std::find(m_Trace.begin(), m_Trace.end(), step) != m_Trace.end(); }

    strEngineSettings m_Settings;
    std::unique_ptr<CHudRecorder> m_Recorder;
    EngineTraceList m_Trace;
};

// Every gate stops the whole frame: nothing drawn, no element called, and
// neither the field warning, the hint nor the fade runs down.
TEST_F(PanelFrame, GatesDrawNothingAndStopTheTimers)
{
    struct Gate {
        const char* name;
        std::function<void(bool)> set;
    };
    const Gate gates[] = {
        {"Mucha", [](bool on) { g_Settings.Mucha = on ? 1 : 0; }},
        {"DrawHUD off", [](bool on) { g_Settings.DrawHUD = on ? 0 : 1; }},
        {"menu", [](bool on) { Menu.m_bOn = on ? 1 : 0; }},
        {"+connect", [](bool on) { g_bPendingConnect = on; }},
        {"sleep", [](bool on) { Player.m_bSleeping = on ? 1 : 0; }},
    };
    for (const Gate& g : gates) {
        SaveMgr.m_bSavePending = 1;
        Panel.m_fFadeTime = 0.5f;
        Panel.m_fFieldWarningTime = 2.0f;
        HintBox("A hint", true);
        g.set(true);
        Frame();
        EXPECT_TRUE(m_Trace.empty()) << g.name << ": " << m_Trace.front();
        EXPECT_TRUE(m_Recorder->Calls().empty()) << g.name;
        EXPECT_EQ(Panel.m_fFadeTime, 0.5f) << g.name;
        EXPECT_EQ(Panel.m_fFieldWarningTime, 2.0f) << g.name;
        EXPECT_EQ(Panel.m_fHintTime, 5.0f) << g.name;
        EXPECT_EQ(Panel.m_bLoadingOver, 0) << g.name;
        // Open again: the same frame draws and every timer moves.
        g.set(false);
        Frame();
        EXPECT_FALSE(m_Recorder->Calls().empty()) << g.name;
        EXPECT_FLOAT_EQ(Panel.m_fFadeTime, 0.45f) << g.name;
        EXPECT_FLOAT_EQ(Panel.m_fFieldWarningTime, 1.9f) << g.name;
        EXPECT_FLOAT_EQ(Panel.m_fHintTime, 4.9f) << g.name;
        Panel.m_bLoadingOver = 0;
    }
}

// Everything on at once: the elements in their fixed order, the save dim
// first under all others, the fade last in a batch of its own.
TEST_F(PanelFrame, TheElementsComeInTheirOrder)
{
    SaveMgr.m_bSavePending = 1;
    Player.m_bJazda = 1;
    Panel.m_fFieldWarningTime = 3.0f;
    HintBox("A hint", true);
    Panel.m_bWorkNotice = 1;
    Multi.m_bMultiOn = 1;
    g_ActionContext.bWorldStarted = 1;
    Multi.m_bDelay = 1;
    Panel.m_fFadeTime = 0.2f;
    Frame();
    const EngineTraceList want = {
        "CPanel::BuildPrompts",     "CPanel::DrawNameTags",       "box",
        "CPanel::DrawStatusPanel",  "box",                        "picture",
        "text",                     "box",                        "text",
        "text",                     "box",                        "picture",
        "text",                     "CPanel::DrawPromptPanel",    "CPanel::DrawGpsPanel",
        "box",                      "picture",                    "picture",
        "picture",
        "CPanel::DrawDashboard",    "CPanel::DrawFieldWarning",   "box",
        "text",                     "CPanel::DrawHintBox",
        "box",                      "box",                        "text",
        "text",                     "CPanel::DrawWorkNotice",     "box",
        "text",                     "box",                        "text",
        "CPanel::DrawSiloMessage",
        "CPanel::DrawStationMessage", "CPanel::DrawFieldMessage", "CPanel::DrawCargoIcon",
        "CPanel::DrawMachineWarning", "CPanel::DrawResultBox",    "CPanel::DrawInfoPoint",
        "CPanel::DrawDirectionPointer", "CPanel::DrawNewsPanel",  "text",
        "CPanel::DrawFade",         "box",
    };
    EXPECT_EQ(m_Trace, want);
    const std::vector<strHudCall>& calls = m_Recorder->Calls();
    ASSERT_FALSE(calls.empty());
    ExpectCalls({calls.front()}, {HudBox(0, 0, 1280, 720, 0xA0404040u)}, "the save dim");
    ExpectCalls({calls.back()}, {HudBox(0, 0, 1280, 720, 51u << 24)}, "the fade");

    // Quiet: no name tags outside a started multiplayer world, no dim, no
    // dashboard on foot, no timed boxes, no fade.
    SaveMgr.m_bSavePending = 0;
    Player.m_bJazda = 0;
    Panel.m_fFieldWarningTime = 0.0f;
    ClearHint();
    Panel.m_bWorkNotice = 0;
    g_ActionContext.bWorldStarted = 0;
    Multi.m_bDelay = 0;
    Panel.m_fFadeTime = 0.0f;
    Frame();
    const EngineTraceList quiet = {
        "CPanel::BuildPrompts",     "CPanel::DrawStatusPanel",    "box",
        "picture",                  "text",                       "box",
        "text",                     "text",                       "box",
        "picture",                  "text",                       "CPanel::DrawPromptPanel",
        "CPanel::DrawGpsPanel",     "box",                        "picture",
        "picture",                  "picture",
        "CPanel::DrawSiloMessage",  "CPanel::DrawStationMessage",
        "CPanel::DrawFieldMessage", "CPanel::DrawCargoIcon",      "CPanel::DrawMachineWarning",
        "CPanel::DrawResultBox",    "CPanel::DrawInfoPoint",      "CPanel::DrawDirectionPointer",
        "CPanel::DrawNewsPanel",
    };
    EXPECT_EQ(m_Trace, quiet);
    EXPECT_EQ(m_Recorder->Calls().size(), 13u) << "the status panel and the GPS panel's map page without a picture";
}

// Hidden panels: no status, prompt or GPS panel and no dashboard; hints,
// warnings, notices, the cargo icon, the pointer and the news still come.
TEST_F(PanelFrame, HiddenPanelsKeepTheNotices)
{
    Panel.m_bPanelsHidden = 1;
    Player.m_bJazda = 1;
    Panel.m_fFieldWarningTime = 3.0f;
    HintBox("A hint", true);
    Panel.m_bWorkNotice = 1;
    Frame();
    for (const char* gone : {"CPanel::DrawStatusPanel", "CPanel::DrawPromptPanel", "CPanel::DrawGpsPanel",
                             "CPanel::DrawDashboard"})
        EXPECT_FALSE(Traced(gone)) << gone;
    for (const char* kept : {"CPanel::BuildPrompts", "CPanel::DrawFieldWarning", "CPanel::DrawHintBox",
                             "CPanel::DrawWorkNotice", "CPanel::DrawCargoIcon", "CPanel::DrawMachineWarning",
                             "CPanel::DrawResultBox", "CPanel::DrawDirectionPointer", "CPanel::DrawNewsPanel"})
        EXPECT_TRUE(Traced(kept)) << kept;
}

// The delay warning and its second line: the waiting line wins over the
// reading line; no flag, no line; the detail flags alone show nothing.
TEST_F(PanelFrame, DelayLines)
{
    const std::string main = "Multiplayer code registers update delays - check your networking hardware/software "
                             "or the multiplayer game may become sloppy.";
    const std::string wait = "Delays specifically detected in the online layer PacketAvailable() function.";
    const std::string read = "Delays specifically detected in the online layer ReadPacket() function.";
    const uint32_t colour = 0xFFBBE8F2u;
    const strHudCall first = HudText(main, 512 * SX, 736 * SY, colour, 10.0f, 1);
    struct Case {
        uint8_t delay, waitDelay, readDelay;
        std::vector<strHudCall> calls;
    };
    Panel.m_bPanelsHidden = 1;   // the delay lines alone
    const Case cases[] = {
        {0, 1, 1, {}},
        {1, 0, 0, {first}},
        {1, 1, 0, {first, HudText(wait, 512 * SX, 752 * SY, colour, 10.0f, 1)}},
        {1, 0, 1, {first, HudText(read, 512 * SX, 752 * SY, colour, 10.0f, 1)}},
        {1, 1, 1, {first, HudText(wait, 512 * SX, 752 * SY, colour, 10.0f, 1)}},
    };
    for (const Case& c : cases) {
        Multi.m_bDelay = c.delay;
        Multi.m_bWaitDelay = c.waitDelay;
        Multi.m_bReadDelay = c.readDelay;
        Frame();
        const std::string what = std::to_string(c.delay) + std::to_string(c.waitDelay) + std::to_string(c.readDelay);
        ExpectCalls(m_Recorder->Calls(), c.calls, what.c_str());
    }
}

// The fade's black box at alpha = time x 255 (at most 255), the time then
// down by the frame time but at most 0.05 s a frame; the first drawn fade
// ends the loading screen; none while the loading screen draws.
TEST_F(PanelFrame, TheFadeRunsDownByAtMostFiveHundredthsAFrame)
{
    // The alphas of the frames the box shows up in, until it no longer does.
    Panel.m_bPanelsHidden = 1;   // the fade's box alone
    auto alphas = [&](float fade, float frameTime) {
        Panel.m_fFadeTime = fade;
        Engine.m_FrameTime = frameTime;
        std::vector<uint32_t> seen;
        for (int i = 0; i < 100; ++i) {
            Frame();
            if (m_Recorder->Calls().empty())
                break;
            EXPECT_EQ(m_Recorder->Calls().size(), 1u);
            const strHudCall& box = m_Recorder->Calls().back();
            EXPECT_TRUE(box.kind == EHudCall::Box && box.left == 0 && box.top == 0 && box.right == 1280 &&
                        box.bottom == 720 && (box.colour & 0xFFFFFFu) == 0)
                << box;
            seen.push_back(box.colour >> 24);
        }
        return seen;
    };
    // 0.2 at 0.1-s frames: 0.05 a frame; four visible frames (a fifth
    // holds the float remainder of 0.2 - 4 x 0.05 and draws alpha 0).
    EXPECT_EQ(alphas(0.2f, 0.1f), (std::vector<uint32_t>{51, 38, 25, 12, 0}));
    EXPECT_EQ(Panel.m_fFadeTime, 0.0f);
    EXPECT_EQ(Panel.m_bLoadingOver, 1);

    // 1.2 at 1-s frames: 24 visible frames, the first five at full black
    // (1.2 to 1.0 x 255 is 255 or more).
    const std::vector<uint32_t> long1 = alphas(1.2f, 1.0f);
    const size_t visible = static_cast<size_t>(std::count_if(long1.begin(), long1.end(), [](uint32_t a) { return a > 0; }));
    EXPECT_EQ(visible, 24u);
    ASSERT_GE(long1.size(), 24u);
    EXPECT_EQ(std::vector<uint32_t>(long1.begin(), long1.begin() + 6),
              (std::vector<uint32_t>{255, 255, 255, 255, 255, 242}));   // 0.95 x 255 = 242.25
    EXPECT_EQ(long1[23], 12u);

    // 0.5 at 0.02-s frames: the whole frame time counts (0.48 x 255 = 122.4).
    EXPECT_EQ(alphas(0.5f, 0.02f).at(1), 122u);

    // While the loading screen draws: no fade and no time off.
    Panel.m_bLoadingOver = 0;
    g_bLoadingDrawn = true;
    Panel.m_fFadeTime = 0.5f;
    Frame();
    g_bLoadingDrawn = false;
    EXPECT_TRUE(m_Recorder->Calls().empty());
    EXPECT_EQ(Panel.m_fFadeTime, 0.5f);
    EXPECT_EQ(Panel.m_bLoadingOver, 0);
}

// World entry: the GPS page, the hidden switch, the warning, field-warning
// and hint times and the whole prompt list are cleared.
TEST_F(PanelFrame, WorldEntryClearsThePanel)
{
    m_Recorder.reset();   // the pictures as the world entry finds them
    Panel.m_dwGpsPage = 2;
    Panel.m_bPanelsHidden = 1;
    Panel.m_fWarningTime = 3.0f;
    Panel.m_fFieldWarningTime = 4.0f;
    HintBox("A hint", true);
    std::memset(Panel.m_Prompts, 'x', sizeof(Panel.m_Prompts));
    Panel.m_dwPrompts = 8;
    Panel.m_bWorkNotice = 1;
    Panel.LoadTextures();
    EXPECT_EQ(Panel.m_dwGpsPage, 0u);
    EXPECT_EQ(Panel.m_bPanelsHidden, 0);
    EXPECT_EQ(Panel.m_fWarningTime, 0.0f);
    EXPECT_EQ(Panel.m_fFieldWarningTime, 0.0f);
    EXPECT_EQ(Panel.m_fHintTime, 0.0f);
    EXPECT_EQ(Panel.m_dwPrompts, 0u);
    const char* bytes = &Panel.m_Prompts[0][0];
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(Panel.m_Prompts), [](char b) { return b == 0; }));
    EXPECT_EQ(Panel.m_bWorkNotice, 1) << "the work notice is not the world entry's";
    Panel.m_bWorkNotice = 0;
    Panel.ReleaseTextures();
}

// The game update's clearing: all eight prompt lines, the count and all
// six lamps.
TEST_F(PanelFrame, TheGameUpdateClearsThePromptsAndLamps)
{
    std::fill(Panel.m_bLcdLamps, Panel.m_bLcdLamps + PANEL_LCD_LAMPS, uint8_t{1});
    Panel.m_dwPrompts = 3;
    std::strcpy(Panel.m_Prompts[0], "x");
    std::strcpy(Panel.m_Prompts[7], "y");
    Panel.ClearMessages();
    for (int i = 0; i < PANEL_LCD_LAMPS; ++i)
        EXPECT_EQ(Panel.m_bLcdLamps[i], 0) << i;
    EXPECT_EQ(Panel.m_dwPrompts, 0u);
    const char* bytes = &Panel.m_Prompts[0][0];
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(Panel.m_Prompts), [](char b) { return b == 0; }));
}

} // namespace
