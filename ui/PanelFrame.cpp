// The HUD frame: whether a HUD is drawn at all, the prompts of the frame,
// every HUD element in a fixed order, the online layer's delay warning and
// the screen fade.
#include "ui/Panel.h"

#include "core/actions/ActionContext.h"
#include "core/app/App.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "multiplayer/Multi.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "ui/TaskNews.h"
#include "world/SaveMgr.h"

#include <algorithm>

namespace {

constexpr uint32_t SAVE_DIM_COLOUR = 0xA0404040u;
constexpr float FADE_STEP_LIMIT = 0.05f;   // the fade runs down by at most this a frame

// The delay warning, on the 1024 x 768 screen.
constexpr float DELAY_X = 512.0f;
constexpr float DELAY_Y = 736.0f;
constexpr float DELAY_DETAIL_Y = 752.0f;
constexpr float DELAY_TEXT_SIZE = 10.0f;
constexpr uint32_t DELAY_COLOUR = 0xFFBBE8F2u;
constexpr const char* DELAY_TEXT = "Multiplayer code registers update delays - check your networking "
                                   "hardware/software or the multiplayer game may become sloppy.";
constexpr const char* WAIT_DELAY_TEXT = "Delays specifically detected in the online layer PacketAvailable() function.";
constexpr const char* READ_DELAY_TEXT = "Delays specifically detected in the online layer ReadPacket() function.";

float ScreenWidth() { return static_cast<float>(g_Settings.ScreenWidth); }
float ScreenHeight() { return static_cast<float>(g_Settings.ScreenHeight); }

// Nothing of the HUD is drawn (and none of its timers runs) while the fly
// camera is on, the HUD is switched off, the menu is shown, a "+connect"
// join from the command line is under way or the player sleeps.
bool HudGated()
{
    return g_Settings.Mucha || !g_Settings.DrawHUD || Menu.m_bOn || g_bPendingConnect || Player.m_bSleeping;
}

} // namespace

void CPanel::Render()
{
    // 1.
    if (HudGated())
        return;
    // 2.
    m_fFieldWarningTime -= Engine.m_FrameTime;
    // 3. The prompts of this frame (the list was emptied by the game update).
    BuildPrompts();
    // 4.
    if (Multi.m_bMultiOn && g_ActionContext.bWorldStarted)
        DrawNameTags();

    // 5.-19. One 2D batch, in this order.
    ERect::BeginDraw();
    if (SaveMgr.m_bSavePending)
        DrawBox(0.0f, 0.0f, ScreenWidth(), ScreenHeight(), SAVE_DIM_COLOUR);
    if (!m_bPanelsHidden) {
        DrawStatusPanel();
        DrawPromptPanel();
        DrawGpsPanel();
    }
    if (Player.m_bJazda && !m_bPanelsHidden)
        DrawDashboard();
    if (m_fFieldWarningTime > 0.0f)
        DrawFieldWarning();
    if (m_fHintTime > 0.0f)
        DrawHintBox();
    if (m_bWorkNotice)
        DrawWorkNotice();
    DrawSiloMessage();
    DrawStationMessage();
    DrawFieldMessage();
    DrawCargoIcon();
    DrawMachineWarning();
    DrawResultBox();
    DrawInfoPoint();
    DrawDirectionPointer();
    DrawNewsPanel();
    DrawDelayWarning();
    ERect::EndDraw();

    // 20.
    if (!g_bLoadingDrawn && m_fFadeTime > 0.0f)
        DrawFade();
}

void CPanel::DrawDelayWarning()
{
    const float sy = g_Settings.UIScaleY;
    DrawDelayLines(DELAY_Y * sy, DELAY_DETAIL_Y * sy, DELAY_TEXT_SIZE);
}

void DrawDelayLines(float y, float detailY, float size)
{
    if (!Multi.m_bDelay)
        return;
    const float x = DELAY_X * g_Settings.UIScaleX;
    DrawScreenText(DELAY_TEXT, DELAY_COLOUR, x, y, size, true, false);
    const char* detail = Multi.m_bWaitDelay ? WAIT_DELAY_TEXT : Multi.m_bReadDelay ? READ_DELAY_TEXT : nullptr;
    if (detail)
        DrawScreenText(detail, DELAY_COLOUR, x, detailY, size, true, false);
}

void CPanel::DrawFade()
{
    TraceEngineStep("CPanel::DrawFade");
    ERect::BeginDraw();
    const float alpha = std::min(m_fFadeTime * 255.0f, 255.0f);
    DrawBox(0.0f, 0.0f, ScreenWidth(), ScreenHeight(), static_cast<uint32_t>(alpha) << 24);
    // Back to the opaque blend and the default depth test with stencil
    // reference 1 for the drawing that follows.
    ERect::EndDraw();
    // A game frame has been drawn since the world start: the loading screen
    // is over.
    m_bLoadingOver = 1;
    m_fFadeTime = std::max(0.0f, m_fFadeTime - std::min(Engine.m_FrameTime, FADE_STEP_LIMIT));
}

// ---- The frame's prompts and the news panel (the other elements have
// files of their own: PanelStatus, PanelPrompts, PanelNotices,
// PanelPointer). Each element names itself to the engine trace first, so
// that the frame's order and gates can be checked. ----

// The news prompt, then the get-in, bale-loading, use-object, trailer,
// header, machine, combine and unloading-vehicle prompts, each when the
// player's state calls for it (the machine builders test the driven vehicle
// themselves). The machine prompts act as well (a rotary mower switched
// off, a wrapper's catch): only in frames the HUD draws.
void CPanel::BuildPrompts()
{
    char line[PANEL_PROMPT_CHARS];
    if (TaskNews::BuildPrompt(line, sizeof(line)))
        AddPrompt(line);
    TraceEngineStep("CPanel::BuildPrompts");
    if (Player.m_hVehicleToGetInto)
        BuildGetInPrompt();
    BuildBalePrompts();
    if (!Player.m_bJazda && Player.m_hUsableObject)
        BuildUsePrompt();
    if (Player.m_hTrailerCandidate)
        BuildTrailerPrompt(Player.m_hTrailerCandidate);
    if (HOBJECT hint = Player.GetHintState())
        BuildTrailerPrompt(hint);
    if (Player.m_hHeaderCandidate)
        BuildHeaderPrompt();
    BuildMachinePrompts();
    BuildCombinePrompts();
    BuildUnloadingVehiclePrompts();
}
// The newest task line.
void CPanel::DrawNewsPanel()
{
    TraceEngineStep("CPanel::DrawNewsPanel");
    TaskNews::Draw(*this);
}
