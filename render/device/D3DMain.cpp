#include "render/device/D3DMain.h"

#include "core/app/App.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/LoadingScreen.h"
#include "core/engine/Settings.h"
#include "core/engine/WorkerThreads.h"
#include "core/input/CommandMgr.h"
#include "core/input/Controllers.h"
#include "core/input/Mouse.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "environment/LensFlare.h"
#include "environment/Terrain.h"
#include "environment/Water.h"
#include "farm/PlantGrassMgr.h"
#include "farm/PlantMgr.h"
#include "physics/vehicles/PhysicsMirror.h"
#include "physics/vehicles/PhysicsPanel.h"
#include "platform/gpu/AmbientOcclusion.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/window/KeyCodes.h"
#include "platform/window/Window.h"
#include "render/Renderer.h"
#include "render/device/DisplayModes.h"
#include "render/frame/Camera.h"
#include "render/frame/PassTimes.h"
#include "render/frame/SkyProjector.h"
#include "render/skin/SkinModel.h"
#include "render/post/PostProcess.h"
#include "ui/AutoMap.h"
#include "ui/Menu.h"
#include "world/MainGame.h"
#include "world/ObjectMgr.h"

#include <cstdio>

namespace D3DMain {

namespace {

// The device needs the window's OpenGL 4.5 core context.
constexpr int REQUIRED_GL_MAJOR = 4;
constexpr int REQUIRED_GL_MINOR = 5;

constexpr float UI_LAYOUT_WIDTH = 1024.0f;
constexpr float UI_LAYOUT_HEIGHT = 768.0f;

const char* const DEVICE_FAILED =
    "Failed to create DirectX11 device!\n Make sure you have proper video hardware, Windows 7/8 or better\n and "
    "latest drivers and DirectX installed!";
const char* const BACK_BUFFER_FAILED =
    "Failed to create DirectX11 device back buffer!\n Make sure you have proper video hardware, Windows 7/8 or "
    "better\n and latest drivers and DirectX installed!";
const char* const TARGET_VIEW_FAILED =
    "Failed to create DirectX11 render target view!\n Make sure you have proper video hardware, Windows 7/8 or "
    "better\n and latest drivers and DirectX installed!";
const char* const DEPTH_STENCIL_FAILED =
    "Failed to create DirectX11 Depth Stencil!\n Make sure you have proper video hardware, Windows 7/8 or "
    "better\n and latest drivers and DirectX installed!";
const char* const DEPTH_VIEW_FAILED =
    "Failed to create DirectX11 Depth Stencil view!\n Make sure you have proper video hardware, Windows 7/8 or "
    "better\n and latest drivers and DirectX installed!";

GlVersionQuery s_GlVersionQuery = nullptr;

// A fatal step: the exit text goes into the engine's quit record.
GResult Fail(const char* exitText)
{
    Engine.Quit(exitText);
    return G_FAIL;
}

bool HasRequiredGl()
{
    int major = 0, minor = 0;
    const GlVersionQuery query = s_GlVersionQuery ? s_GlVersionQuery : &plat::GetGlVersion;
    if (!query(&major, &minor))
        return false;
    return major > REQUIRED_GL_MAJOR || (major == REQUIRED_GL_MAJOR && minor >= REQUIRED_GL_MINOR);
}

// The ambient-occlusion kit's shaders and buffers go before the device.
void ReleaseAOKitContext()
{
    plat::gpu::ReleaseAOContext();
}

// The back-buffer size: full screen, the stored display mode or the largest;
// in a window, the window's client area.
void ChooseBackBufferSize(uint32_t* width, uint32_t* height)
{
    int clientWidth = 0, clientHeight = 0;
    plat::GetWindowSize(&clientWidth, &clientHeight);
    if (!g_Settings.Windowed) {
        char line[96];
        std::snprintf(line, sizeof(line), "Przed GetDisplayModes rozdzielczosc systemowa to %ux%u",
                      g_Settings.ScreenWidth, g_Settings.ScreenHeight);
        Console.Print(line);
        GetDisplayModes(width, height);
        VideoModeWidth = *width;
        VideoModeHeight = *height;
    } else {
        // A window keeps the stored resolution for the file, unused here.
        VideoModeWidth = g_Settings.ScreenWidth;
        VideoModeHeight = g_Settings.ScreenHeight;
        *width = static_cast<uint32_t>(clientWidth > 0 ? clientWidth : 0);
        *height = static_cast<uint32_t>(clientHeight > 0 ? clientHeight : 0);
    }
}

} // namespace

void SetGlVersionQuery(GlVersionQuery query)
{
    s_GlVersionQuery = query;
}

GResult CreateDevice()
{
    uint32_t width = 0, height = 0;
    ChooseBackBufferSize(&width, &height);
    g_Settings.ScreenWidth = width;
    g_Settings.ScreenHeight = height;
    g_Settings.UIScaleX = static_cast<float>(width) * (1.0f / UI_LAYOUT_WIDTH);
    g_Settings.UIScaleY = static_cast<float>(height) * (1.0f / UI_LAYOUT_HEIGHT);

    if (!HasRequiredGl())
        return Fail(DEVICE_FAILED);
    if (!g_Settings.Windowed)
        plat::SetWindowDisplayMode(static_cast<int>(width), static_cast<int>(height));
    // The swap chain and the device come together, as one step.
    g_pSwapChain = CSwapChain::Create(width, height, g_Settings.Windowed != 0);
    if (!g_pSwapChain)
        return Fail(DEVICE_FAILED);
    g_pDevice = plat::gpu::CreateDevice();
    if (!g_pDevice)
        return Fail(DEVICE_FAILED);
    pImmediateContext = g_pDevice->ImmediateContext();

    if (!g_pDevice->BackBufferTexture())
        return Fail(BACK_BUFFER_FAILED);
    g_pRenderTargetView = g_pDevice->BackBufferTarget();
    if (!g_pRenderTargetView)
        return Fail(TARGET_VIEW_FAILED);
    g_pDepthStencil = g_pDevice->BackBufferDepthTexture();
    if (!g_pDepthStencil)
        return Fail(DEPTH_STENCIL_FAILED);
    g_pDepthStencilView = g_pDevice->BackBufferDepth();
    if (!g_pDepthStencilView)
        return Fail(DEPTH_VIEW_FAILED);
    g_pSRView = g_pDevice->BackBufferDepthResource();
    if (!g_pSRView) {
        Console.Print("Failed to create D3DMain g_pSRView!");
        return G_FAIL;
    }
    plat::gpu::TargetViewDesc readOnly;
    readOnly.readOnly = true;
    g_pDepthReadOnlyView = g_pDevice->CreateDepthStencilView(g_pDepthStencil, &readOnly);
    if (!g_pDepthReadOnlyView)
        Console.Print("Failed to create the read-only depth view: light volumes are drawn untested");

    pImmediateContext->SetRenderTargets(1, &g_pRenderTargetView, g_pDepthStencilView);
    plat::gpu::Viewport viewport;
    viewport.width = static_cast<float>(width);
    viewport.height = static_cast<float>(height);
    pImmediateContext->SetViewport(viewport);
    pImmediateContext->SetTopology(plat::gpu::Topology::TriangleList);
    CreateSamplers();
    return G_OK;
}

void Release()
{
    // The loading screen's rectangles hold buffers of this device.
    ReleaseLoadingScreen();
    // So do the sky's two constant buffers, made at each world entry, and
    // the meshes of the skinned models, kept for the program's whole run.
    Env.ReleaseSkyBuffers();
    ReleaseSkinModelBuffers();
    ReleaseAOKitContext();
    ERenderPassTimes::Enable(false);
    plat::gpu::SafeRelease(g_pPointSampler);
    plat::gpu::SafeRelease(g_pLinearSampler);
    plat::gpu::SafeRelease(g_pAnisotropicSampler);
    plat::gpu::SafeRelease(g_pComparisonSampler);
    plat::gpu::SafeRelease(g_pDepthReadOnlyView);
    if (pImmediateContext)
        pImmediateContext->ClearState();
    // The back buffer's views belong to the device; forgetting them is their release.
    g_pSRView = nullptr;
    g_pDepthStencilView = nullptr;
    g_pDepthStencil = nullptr;
    g_pRenderTargetView = nullptr;
    CSwapChain::Release(g_pSwapChain);
    g_pSwapChain = nullptr;
    pImmediateContext = nullptr;
    if (g_pDevice) {
        plat::gpu::ReleaseDevice(g_pDevice);
        g_pDevice = nullptr;
    }
}

namespace {

// The frame's clear colour (25, 25, 112).
constexpr float CLEAR_COLOUR[4] = {25.0f / 255.0f, 25.0f / 255.0f, 112.0f / 255.0f, 1.0f};
// The loading screen covers the frame until the world's start-up frame
// counter reaches this.
constexpr uint32_t LOADING_SCREEN_FRAMES = 39;
constexpr int NEAR_SHADOW_MAP = 0;
constexpr int FAR_SHADOW_MAP = 1;

void SetFullScreenViewport()
{
    plat::gpu::Viewport viewport;
    viewport.width = static_cast<float>(g_Settings.ScreenWidth);
    viewport.height = static_cast<float>(g_Settings.ScreenHeight);
    pImmediateContext->SetViewport(viewport);
    pImmediateContext->SetTopology(plat::gpu::Topology::TriangleList);
}

// Takes over a worker's results when it has flagged them and its mutex can be
// had within the render wait. A busy worker keeps its results for the next
// frame; the frame never waits longer than the render wait for it.
void CollectFromWorker(bool flagged, EWorker worker, const char* step, void (*collect)())
{
    if (!flagged || !TryLockWorker(worker, RENDER_COLLECT_WAIT))
        return;
    TraceEngineStep(step);
    collect();
    UnlockWorker(worker);
}

// The passes that draw into their own targets before the scene, and the
// matrices of the frame.
void PrepareFrame()
{
    TraceEngineStep("EEngine::UpdateCamera");
    Engine.UpdateCamera();
    TraceEngineStep("CFX::RenderSprites");
    FX.RenderSprites();
    TraceEngineStep("EEngine::UpdateMotionMatrices");
    Engine.UpdateMotionMatrices();
    TraceEngineStep("ESkyProjector::UpdateMatrices");
    ESkyProjector::UpdateMatrices();
    TraceEngineStep("CPAutoMap::Render");
    CPAutoMap::Render();
    TraceEngineStep("UpdateFrustumPlanes");
    UpdateFrustumPlanes();
    TraceEngineStep("EPostProcess::UpdateLightVolumes");
    PostProcess.UpdateLightVolumes();
    TraceEngineStep("EPlantMgr::RepaintCoverings");
    PlantMgr.RepaintCoverings();
    TraceEngineStep("LensFlare::Update");
    LensFlare::Update();
    TraceEngineStep("LensFlare::FillSprites");
    LensFlare::FillSprites();
    TraceEngineStep("ERenderer::PrepareDrawLists");
    Renderer.PrepareDrawLists();
    TraceEngineStep("EPhysicsPanel::Render");
    PhysicsPanel.Render();
    TraceEngineStep("EPhysicsMirror::Update");
    EPhysicsMirror::Update();

    // Each worker independently, never two mutexes held together.
    CollectFromWorker(PlantMgr.m_bFieldDataReady.load(), EWorker::Plants, "EPlantMgr::CheckIfRebuild",
                      [] { PlantMgr.CheckIfRebuild(); });
    CollectFromWorker(Terrain.m_bRebuilt.load(), EWorker::Terrain, "ETerrain::Rebuild", [] { Terrain.Rebuild(); });
    CollectFromWorker(PlantGrassMgr.m_bTablesBuilt.load(), EWorker::Grass, "EPlantGrassMgr::CheckIfRebuild",
                      [] { PlantGrassMgr.CheckIfRebuild(); });

    if (g_ObjectMgr.m_bRebuildVB) {
        TraceEngineStep("ObjectMgr::RebuildVB");
        g_ObjectMgr.RebuildVB(pImmediateContext);
    }
}

// The back buffer with its depth becomes the target, cleared.
void ClearBackBuffer()
{
    TraceEngineStep("ClearBackBuffer");
    pImmediateContext->SetRenderTargets(1, &g_pRenderTargetView, g_pDepthStencilView);
    pImmediateContext->ClearRenderTarget(g_pRenderTargetView, CLEAR_COLOUR);
    pImmediateContext->ClearDepthStencil(g_pDepthStencilView, plat::gpu::CLEAR_DEPTH, 1.0f, 0);
    SetFullScreenViewport();
}

// The near map every frame; the far map only when flagged, which then clears
// the flag. With shadows off the flag stays set until they are on again.
void RenderShadowMaps()
{
    if (!g_Settings.DrawShadows)
        return;
    TraceEngineStep("ESkyProjector::RenderShadowMap(0)");
    {
        CTimedPass timed(ERenderPass::ShadowNear);
        ESkyProjector::RenderShadowMap(NEAR_SHADOW_MAP);
    }
    if (ESkyProjector::s_bRenderFarMap) {
        TraceEngineStep("ESkyProjector::RenderShadowMap(1)");
        {
            CTimedPass timed(ERenderPass::ShadowFar);
            ESkyProjector::RenderShadowMap(FAR_SHADOW_MAP);
        }
        ESkyProjector::s_bRenderFarMap = 0;
    }
}

// The 3D scene; behind the menu or the connection screen only the last
// post-processed picture again.
void RenderScene()
{
    if (!Menu.m_bOn && !g_bPendingConnect) {
        TraceEngineStep("EWater::RenderReflection");
        {
            CTimedPass timed(ERenderPass::WaterReflection);
            EWater::RenderReflection();
        }
        TraceEngineStep("EPostProcess::BeginScene");
        {
            CTimedPass timed(ERenderPass::BeginScene);
            PostProcess.BeginScene();
        }
        TraceEngineStep("EEngine::Render");
        Engine.Render();
        TraceEngineStep("EPostProcess::Render");
        PostProcess.Render();
    } else if (PostProcess.m_bResourcesCreated && Engine.m_bWorldLoaded) {
        TraceEngineStep("EPostProcess::FinalCombine");
        CTimedPass timed(ERenderPass::FinalCombine);
        PostProcess.FinalCombine(pImmediateContext);
    }
}

// The menu or the game overlay, the console and the loading screen.
void RenderOverlay(bool debug)
{
    // Screen text draws into the GL framebuffer that is bound: the back buffer
    // is bound directly, and the context's state written again after Present.
    plat::gpu::BindBackBuffer();
    ERenderPassTimes::Begin(ERenderPass::Hud);
    if (Menu.m_bOn) {
        TraceEngineStep("EMenu::Render");
        Menu.Render();
    } else {
        if (debug)
            Console.Print("Before MainGame.Render()");
        TraceEngineStep("CMainGame::Render");
        MainGame.Render();
        if (debug)
            Console.Print("After MainGame.Render()");
    }
    ERenderPassTimes::End(ERenderPass::Hud);
    ERenderPassTimes::Begin(ERenderPass::Console);

    if (Menu.m_bOn) {
        TraceEngineStep("EConsole::RenderRecentLines");
        Console.RenderRecentLines();
    } else if (MainGame.m_StartupFrames != 0) {
        if (Console.m_bOpen) {
            TraceEngineStep("EConsole::Render");
            Console.Render();
        } else {
            TraceEngineStep("EConsole::RenderRecentLines");
            Console.RenderRecentLines();
        }
    }
    ERenderPassTimes::End(ERenderPass::Console);
    if (debug)
        Console.Print("After Console.Render()");

    if (MainGame.m_StartupFrames < LOADING_SCREEN_FRAMES) {
        TraceEngineStep("DrawLoadingScreen");
        CTimedPass timed(ERenderPass::LoadingScreen);
        DrawLoadingScreen(false);
    }
}

} // namespace

void Render()
{
    if (!g_pDevice || !g_pSwapChain)
        return;
    const bool debug = g_Settings.Debug != 0;
    if (debug)
        LogUnsigned("*** D3DMain::Render klatka ", Engine.m_FrameNumber);

    ERenderPassTimes::ApplyRequest(g_Settings.DebugPerformance != 0);
    PrepareFrame();
    if (debug)
        Console.Print("D3DMain::Render inside");

    ERenderPassTimes::Begin(ERenderPass::Frame);
    ClearBackBuffer();
    if (debug)
        Console.Print("Before main render block");
    RenderShadowMaps();
    RenderScene();
    if (debug)
        Console.Print("After main render block");
    SetFullScreenViewport();

    RenderOverlay(debug);
    ERenderPassTimes::End(ERenderPass::Frame);

    if (debug)
        Console.Print("*** Before   g_pSwapChain->Present( 0, 0 );");
    // Never tied to the display's refresh; nothing to report on failure.
    TraceEngineStep("Present");
    g_pSwapChain->Present();
    pImmediateContext->RestoreGlState();
    ERenderPassTimes::EndFrame();
    if (debug)
        Console.Print("*** After   g_pSwapChain->Present( 0, 0 );");
    if (debug)
        LogUnsigned("*** exit D3DMain::Render klatka ", Engine.m_FrameNumber);
}

void HandleMessage(const plat::WindowEvent& message)
{
    switch (message.kind) {
    case plat::WindowEventKind::KeyDown:
        if (Console.m_bOpen)
            Console.OnKey(message.vkey);
        else if (Menu.m_bOn)
            Menu.OnKey(message.vkey);
        break;
    case plat::WindowEventKind::KeyUp:
        if (!Console.m_bOpen && Menu.m_bOn && message.vkey == plat::VK_SHIFT)
            Menu.m_bShift = 0;
        break;
    case plat::WindowEventKind::Timer:
        // The input devices in their order: mouse, keyboard, controller.
        Mouse.Poll();
        CommandMgr.PollKeyboard();
        PollJoystick();
        break;
    default:
        break;
    }
}

} // namespace D3DMain
