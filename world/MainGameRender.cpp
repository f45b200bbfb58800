// The game object's overlay over the scene: the world-start fade, the
// start-up work of the render (fields, "self_delete" objects), the credits,
// the multiplayer status, the HUD, the quest overlay and the debug texts.
#include "world/MainGame.h"

#include "core/app/App.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Debug.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/LoadingScreen.h"
#include "core/engine/Settings.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "render/frame/Camera.h"
#include "render/frame/Rect.h"
#include "ui/Menu.h"
#include "world/GameAI.h"
#include "world/QuestSystem.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t DEBUG_TEXT_COLOUR = 0xFFFFFF00u;
constexpr uint32_t VERSION_TEXT_COLOUR = 0xA0606060u;
constexpr float DEBUG_TEXT_SIZE = 16.0f;

// The fade rectangle (made at the first request, released when the world is
// left, while the device and its texture still exist) and the screen size it
// was laid out for.
ERect* s_pFadeRect = nullptr;
uint32_t s_FadeWidth = 0;
uint32_t s_FadeHeight = 0;

// A point of the 1024 x 768 reference frame on the screen.
float RefX(float x) { return x * g_Settings.UIScaleX; }
float RefY(float y) { return y * g_Settings.UIScaleY; }

void DrawDebugTexts()
{
    char text[128];
    if (g_Settings.DrawFPS) {
        std::snprintf(text, sizeof(text), "FPS: %i", static_cast<int>(Engine.m_AverageRate));
        DrawScreenText(text, DEBUG_TEXT_COLOUR, RefX(960.0f), RefY(4.0f), DEBUG_TEXT_SIZE, false, false);
    }
    if (g_Settings.ReservedVideoFlag)
        DrawScreenText(TextMgr.GetText(">MV24"), VERSION_TEXT_COLOUR, RefX(1004.0f), RefY(738.0f), DEBUG_TEXT_SIZE,
                       false, true);
    if (g_Settings.DrawCameraCoordinates) {
        const vm::Float3& p = g_Camera.vPosition;
        std::snprintf(text, sizeof(text), "Camera at (%.0f, %.0f, %.0f), FarZ == %.0f", p.x, p.y, p.z, GetFarZ());
        DrawScreenText(text, DEBUG_TEXT_COLOUR, RefX(12.0f), RefY(726.0f), DEBUG_TEXT_SIZE, false, false);
    }
}

} // namespace

void CMainGame::DrawWorldStartFade()
{
    const uint32_t w = g_Settings.ScreenWidth;
    const uint32_t h = g_Settings.ScreenHeight;
    if (!s_pFadeRect)
        s_pFadeRect = new ERect;
    ERect& rect = *s_pFadeRect;
    if (!rect.m_bCreated)
        rect.Create("bialy.tga", 0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h), 0xFF000000u);
    else if (w != s_FadeWidth || h != s_FadeHeight)
        rect.SetRect(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    s_FadeWidth = w;
    s_FadeHeight = h;
    if (!rect.m_bCreated)
        return;
    const float fade = std::clamp(m_fFade, 0.0f, 1.0f);
    rect.SetColor(static_cast<uint32_t>(fade * 255.0f) << 24);
    ERect::BeginDraw();
    rect.Draw(true);
    ERect::EndDraw();
}

ERect* CMainGame::OverlayRect()
{
    return s_pFadeRect;
}

void CMainGame::ReleaseWorldStartFade()
{
    delete s_pFadeRect;
    s_pFadeRect = nullptr;
}

void CMainGame::DeleteSelfDeleteObjects()
{
    // Deleting may move nothing else, but each find starts again from slot 0
    // so that every such object goes however many there are.
    while (const HOBJECT object = Engine.FindObjectByName("self_delete", false, false))
        Engine.DeleteObject(object);
}

void CMainGame::Render()
{
    if (!m_bInitialised || !g_Settings.DrawMainGame)
        return;
    if (m_bWorldStartRequested) {
        TraceEngineStep("CMainGame::DrawWorldStartFade");
        DrawWorldStartFade();
        return;
    }
    if (m_StartupFrames < STARTUP_DIALOGUE_STOP) {
        TraceEngineStep("StepLoadingProgress");
        StepLoadingProgress();
    }
    if (m_StartupFrames == STARTUP_WORLD_READY) {
        Console.Print("MainGame.Render 21");
        TraceEngineStep("EPlantMgr::CreateAll");
        PlantMgr.CreateAll();
        TraceEngineStep("CMainGame::DeleteSelfDeleteObjects");
        DeleteSelfDeleteObjects();
        Console.Print("po MainGame.Render 21");
    }
    if (GameAI::IsVariableSet("credits")) {
        TraceEngineStep("UpdateCredits");
        UpdateCredits();
    }
    TraceEngineStep("CMulti::DrawStatus");
    Multi.DrawStatus();
    TraceEngineStep("CPanel::Render");
    Panel.Render();
    TraceEngineStep("QuestSystem::DrawWarzones");
    QuestSystem::DrawWarzones();
    TraceEngineStep("QuestSystem::DrawOverlay");
    QuestSystem::DrawOverlay();

    DrawDebugTexts();
    if (g_Settings.PrintPolygonCount)
        EDebug::DrawRenderStats();
    if (g_Settings.DebugPerformance)
        EDebug::PrintPerformance();
    if (g_Settings.SystemDebug)
        EDebug::DrawAllocationCounters();
    if (g_Settings.DebugLights)
        EDebug::DrawLightDebug();
}
