/*
 * Measures loading as a count of steps against an expected total and paints a picture with a
 * progress bar from it. Starting the screen resets the counters and sizes the total from the world
 * file; each later step raises the count and redraws when another eighth is reached. The counters,
 * the two rectangles and the time of the last draw live in Console, so the start must come before
 * the steps: with a total of zero a step does nothing. Drawing also depends on the start-up frame
 * counter and on a minimum interval between draws.
 */
#include "core/engine/LoadingScreen.h"

#include "core/app/App.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextMgr.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "platform/gpu/Context.h"
#include "platform/os/Os.h"
#include "render/device/DeviceGlobals.h"
#include "render/device/SwapChain.h"
#include "render/frame/Rect.h"
#include "ui/Menu.h"
#include "world/MainGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gpu = plat::gpu;

namespace {

// Loading frames are drawn by the steps only before this start-up frame.
constexpr uint32_t LOADING_FRAMES = 49;
// Before this start-up frame the bar stops short of its end.
constexpr uint32_t BAR_SHORT_FRAMES = 19;
constexpr float BAR_SHORT_FACTOR = 0.93f;
constexpr int32_t PROGRESS_PARTS = 8;
constexpr float LOADING_CLEAR[4] = {0.0f, 0.392f, 0.0f, 1.0f};
constexpr uint32_t RECT_WHITE = 0xFFFFFFFFu;
constexpr uint32_t BAR_FRAME_COLOUR = 0xFF606A60u;
constexpr uint32_t LOADING_TEXT_COLOUR = 0xFFA0A0A0u;
constexpr float LOADING_TEXT_SIZE = 18.0f;   // for a 768-pixel-high screen

const char* LoadingPicture()
{
    switch (g_Settings.WorldIndex) {
    case 1: return "hud_level_loading_land.tga";
    case 2: return "hud_level_loading_fruit.tga";
    default: return "hud_level_loading_alps.tga";
    }
}

} // namespace

// A null name changes nothing. A file that cannot be opened leaves the counters reset to the base
// total, but does not activate the loading screen or create its rectangles.
void StartLoadingScreen(const char* worldFileName)
{
    if (!worldFileName)
        return;
    EConsole& c = Console;
    c.m_LoadingStepTotal = LOADING_BASE_STEPS;
    c.m_LoadingStepCount = 0;
    c.m_DialogueWaitCount = 0;
    c.m_LastLoadingDraw = 0.0;

    FILE* file = plat::OpenFile(worldFileName, "rt");
    if (!file)
        return;
    char line[SCRIPT_LINE_CHARS + 1];
    // Each "mesh" line adds one expected step, so a world with 40 of them expects the base steps
    // plus 40.
    while (!std::feof(file) && !std::ferror(file)) {
        ReadScriptLine(line, file, SCRIPT_LINE_CHARS);
        if (IsKeyword(line, "mesh"))
            ++c.m_LoadingStepTotal;
    }
    std::fclose(file);

    c.m_bLoadingActive = 1;
    c.m_pLoadingPicture->Create(LoadingPicture(), 0.0f, 0.0f, 64.0f, 64.0f, RECT_WHITE);
    c.m_pProgressBar->Create("hud_progress_bar.tga", 0.0f, 0.0f, 64.0f, 64.0f, RECT_WHITE);
    if (MainGame.m_StartupFrames < LOADING_FRAMES)
        DrawLoadingScreen(true);
}

void StepLoadingProgress()
{
    EConsole& c = Console;
    // Also guards the divisions below against a zero total.
    if (c.m_LoadingStepTotal == 0)
        return;
    // The level dialogues wait for the loading to move on.
    ++c.m_DialogueWaitCount;
    const uint32_t total = static_cast<uint32_t>(c.m_LoadingStepTotal);
    // Integer division gives the eighth reached before and after the step. With a total of 100,
    // going from 12 to 13 changes 96 / 100 = 0 into 104 / 100 = 1 and draws; going from 13 to 14
    // does not.
    const uint32_t e0 = static_cast<uint32_t>(c.m_LoadingStepCount) * PROGRESS_PARTS / total;
    ++c.m_LoadingStepCount;
    const uint32_t e1 = static_cast<uint32_t>(c.m_LoadingStepCount) * PROGRESS_PARTS / total;
    if (e1 != e0 && c.m_bLoadingActive && MainGame.m_StartupFrames < LOADING_FRAMES)
        DrawLoadingScreen(true);
}

void DrawLoadingScreen(bool present)
{
    if (Menu.m_bOn || Panel.m_bLoadingOver)
        return;
    g_bLoadingDrawn = true;
    const double now = plat::Seconds();
    // A draw that comes too soon is dropped, not postponed, though g_bLoadingDrawn is already set
    // by then.
    if (now - Console.m_LastLoadingDraw < LOADING_DRAW_INTERVAL)
        return;
    Console.m_LastLoadingDraw = now;
    if (!g_pDevice || !pImmediateContext)
        return;

    gpu::Context* ctx = pImmediateContext;
    ctx->SetRenderTargets(1, &g_pRenderTargetView, g_pDepthStencilView);
    ctx->ClearRenderTarget(g_pRenderTargetView, LOADING_CLEAR);
    ctx->ClearDepthStencil(g_pDepthStencilView, gpu::CLEAR_DEPTH, 1.0f, 0);
    gpu::Viewport viewport;
    viewport.width = static_cast<float>(g_Settings.ScreenWidth);
    viewport.height = static_cast<float>(g_Settings.ScreenHeight);
    ctx->SetViewport(viewport);
    ctx->SetTopology(gpu::Topology::TriangleList);

    // The background goes first so that the bar and its text lie on top of it.
    ERect::BeginDraw();
    EMenu::DrawBackground(Console.m_pLoadingPicture.get());
    ERect::EndDraw();
    DrawLoadingBar();

    // With present false the finished picture stays in the render target and showing it is left to
    // the caller.
    if (present && g_pSwapChain) {
        g_pSwapChain->Present();
        ctx->RestoreGlState();
    }
}

void DrawLoadingBar()
{
    EConsole& c = Console;
    const float sx = g_Settings.UIScaleX;
    const float sy = g_Settings.UIScaleY;
    // Before scaling the bar runs from 412 to 612, centred on 512.
    const float left = 412.0f * sx;
    const float width = 200.0f * sx;
    const float top = 722.0f * sy;
    const float bottom = 748.0f * sy;

    // More steps may arrive than were counted, so the stored count itself is pulled back to the
    // total.
    if (c.m_LoadingStepCount > c.m_LoadingStepTotal)
        c.m_LoadingStepCount = c.m_LoadingStepTotal;
    float p = c.m_LoadingStepTotal > 0
                  ? static_cast<float>(c.m_LoadingStepCount) / static_cast<float>(c.m_LoadingStepTotal)
                  : 0.0f;
    p = std::clamp(p, 0.0f, 1.0f);
    // The fourth power makes the bar start slowly and speed up: half the steps fill 0.0625 of the
    // width, 12.5 of 200 units. In the early start-up frames even a full count reaches only 186.
    float fill = p * p * p * p * width;
    if (MainGame.m_StartupFrames < BAR_SHORT_FRAMES)
        fill *= BAR_SHORT_FACTOR;

    if (pImmediateContext) {
        ERect::BeginDraw();
        gpu::Sampler* sampler = g_pLinearSampler;
        pImmediateContext->SetSamplers(gpu::Stage::Pixel, 0, 1, &sampler);
        pImmediateContext->SetSamplers(gpu::Stage::Pixel, 1, 1, &sampler);
        ERect& bar = *c.m_pProgressBar;
        // The frame is one pixel larger on each side and is drawn first, so the fill covers all
        // but its border and the part not yet loaded.
        bar.SetRect(left - 1.0f, top - 1.0f, left + width + 1.0f, bottom + 1.0f);
        bar.SetColor(BAR_FRAME_COLOUR);
        bar.Draw(true);
        bar.SetRect(left, top, left + fill, bottom);
        bar.SetColor(RECT_WHITE);
        bar.Draw(true);
        ERect::EndDraw();
    }

    DrawScreenText(TextMgr.GetText(">Loading"), LOADING_TEXT_COLOUR, left + 6.0f * sx, top + 2.0f * sy,
                   LOADING_TEXT_SIZE, false, false);

    if (pImmediateContext) {
        // The renderer's default states and the scene's two samplers again.
        pImmediateContext->SetSamplers(gpu::Stage::Pixel, 0, 1, &g_pLinearSampler);
        pImmediateContext->SetSamplers(gpu::Stage::Pixel, 1, 1, &g_pAnisotropicSampler);
    }
}

void ReleaseLoadingScreen()
{
    // Fresh rectangles replace the old ones instead of null, because the start and draw functions
    // use these pointers without a check.
    Console.m_pLoadingPicture = std::make_unique<ERect>();
    Console.m_pProgressBar = std::make_unique<ERect>();
    Console.m_bLoadingActive = 0;
}
