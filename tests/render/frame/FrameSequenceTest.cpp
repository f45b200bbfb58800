// The frame's render sequence on the headless device: the order of every
// step of one frame, which steps run under the menu, a pending "+connect",
// shadows off, the console and the loading screen, the frame's clear colour,
// the overlay text, the light debug overlay's two callers, and a busy worker
// skipped without stalling the frame.
#include "tests/render/frame/FrameTestSupport.h"

#include "core/app/App.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/WorkerThreads.h"
#include "environment/Terrain.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "platform/gpu/BackBuffer.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/PassTimes.h"
#include "render/frame/SkyProjector.h"
#include "render/post/PostProcess.h"
#include "world/ObjectMgr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int WIDTH = 320;
constexpr int HEIGHT = 200;

bool Has(const EngineTraceList& trace, const std::string& step)
{
    return std::find(trace.begin(), trace.end(), step) != trace.end();
}

class FrameSequence : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(frametest::CFrameDevice::Open("Tillvane frame test", WIDTH, HEIGHT));
        // Post-processing's targets and effects, as a world start makes them.
        EffectMgr.SetDevice(g_pDevice);
        EffectMgr.Init();
        PostProcess.CreateResources();
        // The worker mutexes exist from the first engine update of a world; no thread runs here.
        StartUpdateThreads();
    }

    static void TearDownTestSuite()
    {
        CloseUpdateThreads();
        PostProcess.Release();
        EffectMgr.Release();
        EffectMgr.SetDevice(nullptr);
        frametest::CFrameDevice::Close();
    }

    // A loaded world with every worker's results and the billboards
    // flagged, the shadows on and post-processing ready.
    void SetUp() override
    {
        ASSERT_NE(g_pDevice, nullptr);
        m_World.Enter();
        PostProcess.m_bResourcesCreated = 1;
        g_Settings.DrawShadows = 1;
        ESkyProjector::s_bRenderFarMap = 1;
        PlantMgr.m_bFieldDataReady = true;
        Terrain.m_bRebuilt = true;
        PlantGrassMgr.m_bTablesBuilt = true;
        g_ObjectMgr.m_bRebuildVB = 1;
    }

    void TearDown() override
    {
        InstallEngineTrace(nullptr);
        m_World.Leave();
        PostProcess.m_bResourcesCreated = 0;
        PlantMgr.m_bFieldDataReady = false;
        Terrain.m_bRebuilt = false;
        PlantGrassMgr.m_bTablesBuilt = false;
        g_ObjectMgr.m_bRebuildVB = 0;
    }

    EngineTraceList RenderFrame()
    {
        EngineTraceList trace;
        InstallEngineTrace(&trace);
        D3DMain::Render();
        InstallEngineTrace(nullptr);
        return trace;
    }

    frametest::CLoadedWorld m_World;
};

TEST_F(FrameSequence, OneFrameOfALoadedWorldRunsEveryStepInOrder)
{
    const EngineTraceList expected = {
        "EEngine::UpdateCamera", "CFX::RenderSprites", "EEngine::UpdateMotionMatrices",
        "ESkyProjector::UpdateMatrices", "CPAutoMap::Render", "UpdateFrustumPlanes",
        "EPostProcess::UpdateLightVolumes", "EPlantMgr::RepaintCoverings", "LensFlare::Update",
        "LensFlare::FillSprites", "ERenderer::PrepareDrawLists", "EPhysicsPanel::Render", "EPhysicsMirror::Update",
        "EPlantMgr::CheckIfRebuild", "ETerrain::Rebuild", "EPlantGrassMgr::CheckIfRebuild", "ObjectMgr::RebuildVB",
        "ClearBackBuffer", "ESkyProjector::RenderShadowMap(0)", "ESkyProjector::RenderShadowMap(1)",
        "EWater::RenderReflection", "EPostProcess::BeginScene", "EEngine::Render", "ERenderer::Render",
        "EPostProcess::Render", "EEnv::RenderSky", "COpady::Render", "ERenderer::RenderTransparentSubsets",
        "CSlady::Render", "CFX::RenderDistortion", "SlupMgr::Render", "LensFlare::Render", "CMainGame::Render",
        "EConsole::RenderRecentLines", "Present",
    };
    g_Settings.Debug = 1;
    Engine.m_FrameNumber = 7;
    EXPECT_EQ(RenderFrame(), expected);
    EXPECT_EQ(ESkyProjector::s_bRenderFarMap, 0);   // the far map was drawn: its flag is cleared

    // The debug log brackets the frame with its number.
    std::vector<std::string> log;
    for (int i = 0; i < CONSOLE_RING_LINES; ++i)
        log.emplace_back(Console.RingLine(i));
    const auto first = std::find(log.begin(), log.end(), "*** D3DMain::Render klatka 7");
    ASSERT_NE(first, log.end());
    const std::vector<std::string> lines = {"D3DMain::Render inside", "Before main render block",
                                            "After main render block", "Before MainGame.Render()",
                                            "After MainGame.Render()", "After Console.Render()",
                                            "*** Before   g_pSwapChain->Present( 0, 0 );",
                                            "*** After   g_pSwapChain->Present( 0, 0 );",
                                            "*** exit D3DMain::Render klatka 7"};
    auto at = first;
    for (const std::string& line : lines) {
        at = std::find(at, log.end(), line);
        ASSERT_NE(at, log.end()) << line;
    }

    // Nothing of this frame's world draws: post-processing composes the
    // empty scene, one colour (the fog's) over the whole back buffer.
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::gpu::ReadBackBuffer(&rgba, &w, &h));
    ASSERT_EQ(w, WIDTH);
    for (size_t pixel : {size_t{0}, static_cast<size_t>(w * h / 2 + w / 2), static_cast<size_t>(w * h - 1)}) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgba[pixel * 4 + c], rgba[c], 2) << pixel;
        EXPECT_EQ(rgba[pixel * 4 + 3], 255) << pixel;
    }
}

// Conditions of a frame and the steps that must and must not run under them.
struct Case {
    const char* name;
    bool menu = false;
    bool connect = false;
    bool worldLoaded = true;
    bool initialised = true;
    bool dialogue = false;
    bool resources = true;
    uint8_t drawShadows = 1;
    bool farFlag = true;
    bool consoleOpen = false;
    uint32_t startupFrames = 50;
    std::vector<std::string> present = {};
    std::vector<std::string> absent = {};
    bool farFlagAfter = false;
};

const std::vector<std::string> kScene = {"EWater::RenderReflection", "EPostProcess::BeginScene", "EEngine::Render",
                                         "EPostProcess::Render"};

// The pass timing: off, a frame issues no timer query; asked for, the frame's
// passes report their GPU time; asked no more, it is off again.
TEST_F(FrameSequence, TimedFramesReportPassTimesAndUntimedOnesIssueNoQuery)
{
    g_Settings.DebugPerformance = 0;
    ERenderPassTimes::Request(false);
    const uint64_t before = ERenderPassTimes::QueriesIssued();
    RenderFrame();
    EXPECT_FALSE(ERenderPassTimes::Enabled());
    EXPECT_EQ(ERenderPassTimes::QueriesIssued(), before);

    ERenderPassTimes::Request(true);
    RenderFrame();
    EXPECT_TRUE(ERenderPassTimes::Enabled());
    EXPECT_GT(ERenderPassTimes::QueriesIssued(), before);
    EXPECT_GT(ERenderPassTimes::LastMs(ERenderPass::Frame), 0.0);
    EXPECT_GT(ERenderPassTimes::LastMs(ERenderPass::ShadowNear), 0.0);
    EXPECT_GT(ERenderPassTimes::LastMs(ERenderPass::FinalCombine), 0.0);
    EXPECT_LE(ERenderPassTimes::LastMs(ERenderPass::FinalCombine), ERenderPassTimes::LastMs(ERenderPass::Frame));
    ERenderPassTimes::Request(false);
    const uint64_t afterTimed = ERenderPassTimes::QueriesIssued();
    RenderFrame();
    EXPECT_FALSE(ERenderPassTimes::Enabled());
    EXPECT_EQ(ERenderPassTimes::QueriesIssued(), afterTimed);
    EXPECT_EQ(ERenderPassTimes::LastMs(ERenderPass::Frame), 0.0);
}

TEST_F(FrameSequence, StepsFollowTheFrameConditions)
{
    std::vector<Case> cases = {
        {.name = "menu over a loaded world: the last picture only", .menu = true,
         .present = {"EPostProcess::FinalCombine", "EMenu::Render", "EConsole::RenderRecentLines"},
         .absent = {"CMainGame::Render", "EConsole::Render"}},
        {.name = "menu before post-processing exists: no scene at all", .menu = true, .resources = false,
         .present = {"EMenu::Render"}, .absent = {"EPostProcess::FinalCombine"}},
        {.name = "menu without a world", .menu = true, .worldLoaded = false,
         .present = {"EMenu::Render"}, .absent = {"EPostProcess::FinalCombine"}},
        {.name = "+connect pending: no scene", .connect = true,
         .present = {"EPostProcess::FinalCombine", "CMainGame::Render"}, .absent = {"EMenu::Render"}},
        {.name = "shadows off: no map, the far flag stays", .drawShadows = 0,
         .absent = {"ESkyProjector::RenderShadowMap(0)", "ESkyProjector::RenderShadowMap(1)"},
         .farFlagAfter = true},
        {.name = "far map not flagged: the near map only", .farFlag = false,
         .present = {"ESkyProjector::RenderShadowMap(0)"}, .absent = {"ESkyProjector::RenderShadowMap(1)"}},
        {.name = "console open: the full console", .consoleOpen = true,
         .present = {"CMainGame::Render", "EConsole::Render"}, .absent = {"EConsole::RenderRecentLines"}},
        {.name = "console open behind the menu: the recent lines", .menu = true, .consoleOpen = true,
         .present = {"EConsole::RenderRecentLines"}, .absent = {"EConsole::Render"}},
        {.name = "first start-up frame: no console, the loading screen", .consoleOpen = true, .startupFrames = 0,
         .present = {"DrawLoadingScreen"}, .absent = {"EConsole::Render", "EConsole::RenderRecentLines"}},
        {.name = "start-up frame 38: the loading screen", .startupFrames = 38,
         .present = {"EConsole::RenderRecentLines", "DrawLoadingScreen"}},
        {.name = "start-up frame 39: no loading screen", .startupFrames = 39, .absent = {"DrawLoadingScreen"}},
        {.name = "dialogue phase: the engine draws no world", .dialogue = true,
         .present = {"EEngine::Render"}, .absent = {"ERenderer::Render"}},
        {.name = "engine not initialised: no world", .initialised = false,
         .present = {"EEngine::Render"}, .absent = {"ERenderer::Render"}},
        {.name = "no world loaded: no world", .worldLoaded = false,
         .present = {"EEngine::Render"}, .absent = {"ERenderer::Render", "EPostProcess::FinalCombine"}},
    };
    // Under the menu and a pending connection the scene passes never run.
    for (Case& c : cases)
        if (c.menu || c.connect)
            c.absent.insert(c.absent.end(), kScene.begin(), kScene.end());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu.m_bOn = c.menu;
        g_bPendingConnect = c.connect;
        Engine.m_bWorldLoaded = c.worldLoaded;
        Engine.m_bInitialised = c.initialised;
        g_DialogState.bPhaseActive = c.dialogue;
        PostProcess.m_bResourcesCreated = c.resources;
        g_Settings.DrawShadows = c.drawShadows;
        ESkyProjector::s_bRenderFarMap = c.farFlag;
        Console.m_bOpen = c.consoleOpen;
        MainGame.m_StartupFrames = c.startupFrames;

        const EngineTraceList trace = RenderFrame();
        for (const std::string& step : c.present)
            EXPECT_TRUE(Has(trace, step)) << step;
        for (const std::string& step : c.absent)
            EXPECT_FALSE(Has(trace, step)) << step;
        EXPECT_EQ(ESkyProjector::s_bRenderFarMap, c.farFlagAfter ? 1 : 0);
        // Every frame ends with Present, the loading screen (when drawn) just before it.
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.back(), "Present");
        if (Has(trace, "DrawLoadingScreen")) {
            EXPECT_EQ(trace[trace.size() - 2], "DrawLoadingScreen");
        }
    }
}

TEST_F(FrameSequence, ABusyWorkerIsSkippedWithoutStallingTheFrame)
{
    // Another thread holds the plant mutex until the frames are done, or far
    // longer than any frame may take (a frame that waited for it would take
    // that long), whatever the machine's load.
    constexpr auto HOLD = 30s;
    enum { WAITING, HELD, FAILED };
    std::atomic<int> state{WAITING};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        if (!TryLockWorker(EWorker::Plants, 1000ms)) {
            state = FAILED;
            return;
        }
        state = HELD;
        const auto until = std::chrono::steady_clock::now() + HOLD;
        while (!release && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(1ms);
        UnlockWorker(EWorker::Plants);
    });
    while (state == WAITING)
        std::this_thread::sleep_for(1ms);
    if (state == FAILED) {
        holder.join();
        FAIL() << "the plant mutex could not be taken";
    }

    for (int frame = 0; frame < 3; ++frame) {
        // The terrain's and the grass's uploads take their results: new ones every frame.
        Terrain.m_bRebuilt = true;
        PlantGrassMgr.m_bTablesBuilt = true;
        const auto start = std::chrono::steady_clock::now();
        const EngineTraceList trace = RenderFrame();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, HOLD / 3) << "frame " << frame;
        EXPECT_FALSE(Has(trace, "EPlantMgr::CheckIfRebuild")) << "frame " << frame;
        // The other workers are collected as usual.
        EXPECT_TRUE(Has(trace, "ETerrain::Rebuild")) << "frame " << frame;
        EXPECT_TRUE(Has(trace, "EPlantGrassMgr::CheckIfRebuild")) << "frame " << frame;
    }
    release = true;
    holder.join();

    // Released, the results kept by the worker are collected by the next frame.
    EXPECT_TRUE(Has(RenderFrame(), "EPlantMgr::CheckIfRebuild"));
    // Without flagged results no mutex is taken and nothing is collected.
    PlantMgr.m_bFieldDataReady = false;
    Terrain.m_bRebuilt = false;
    PlantGrassMgr.m_bTablesBuilt = false;
    const EngineTraceList idle = RenderFrame();
    for (const char* step : {"EPlantMgr::CheckIfRebuild", "ETerrain::Rebuild", "EPlantGrassMgr::CheckIfRebuild"})
        EXPECT_FALSE(Has(idle, step)) << step;
}

TEST_F(FrameSequence, TheMenuTextIsDrawnOverTheClearedFrame)
{
    ASSERT_TRUE(CreateScreenFont());
    Engine.m_bWorldLoaded = 0;
    Menu.m_bOn = 1;
    Menu.m_bBigStyle = 0;   // no fade-in: the texts opaque at once
    Menu.AddItem(MENU_LABEL, "Tillvane", static_cast<float>(g_Settings.ScreenWidth) * 0.5f,
                 static_cast<float>(g_Settings.ScreenHeight) * 0.45f, 4.0f, true, -1, false, false, 1.0f, 0xFFFFFFFFu, 0);
    RenderFrame();
    Menu.ClearItems();
    Menu.m_bOn = 0;
    ReleaseScreenFont();

    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(plat::gpu::ReadBackBuffer(&rgba, &w, &h));
    int bright = 0;
    for (size_t i = 0; i < rgba.size(); i += 4)
        bright += rgba[i] > 200 && rgba[i + 1] > 200 && rgba[i + 2] > 200;
    EXPECT_GT(bright, 50);
    EXPECT_EQ(rgba[0], 25);   // the corner is background
    EXPECT_EQ(rgba[2], 112);
}

// "DebugLights" draws the light overlay twice a frame: at the end of the
// scene passes and again in the game's own render.
TEST_F(FrameSequence, TheLightOverlayIsDrawnByTheSceneAndByTheGame)
{
    SetScreenTextHook([](const char* text, uint32_t, float, float, float, bool, bool) {
        if (std::string(text).rfind("Total FX rendered:", 0) == 0)
            TraceEngineStep("Total FX rendered");
    });
    MainGame.m_bInitialised = 1;
    MainGame.m_StartupFrames = 50;
    g_Settings.DebugLights = 1;
    const EngineTraceList trace = RenderFrame();
    g_Settings.DebugLights = 0;
    const EngineTraceList without = RenderFrame();
    SetScreenTextHook(nullptr);
    MainGame.m_bInitialised = 0;

    std::vector<std::string> steps;
    for (const std::string& step : trace)
        if (step == "ERenderer::Render" || step == "EPostProcess::Render" || step == "CMainGame::Render" ||
            step == "Total FX rendered")
            steps.push_back(step);
    const std::vector<std::string> expected = {"ERenderer::Render", "Total FX rendered", "EPostProcess::Render",
                                               "CMainGame::Render", "Total FX rendered"};
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(Has(without, "Total FX rendered"));
}

} // namespace
