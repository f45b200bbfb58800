#include "render/D3DMain.h"

#include "core/Console.h"
#include "core/Engine.h"
#include "core/Settings.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/window/Window.h"
#include "render/DisplayModes.h"
#include "ui/Menu.h"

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

// Stand-in: the ambient-occlusion kit and its context arrive with deferred
// lighting; until then there is nothing to release.
void ReleaseAOKitContext() {}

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
    ReleaseAOKitContext();
    plat::gpu::SafeRelease(g_pPointSampler);
    plat::gpu::SafeRelease(g_pLinearSampler);
    plat::gpu::SafeRelease(g_pAnisotropicSampler);
    plat::gpu::SafeRelease(g_pComparisonSampler);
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

// Stand-in for the frame render: clears to the frame's colour, lets the menu
// draw, and presents. The scene passes come with the renderer.
void Render()
{
    if (!g_pDevice || !g_pSwapChain)
        return;
    // Screen text draws into the GL framebuffer that is bound, so the back
    // buffer is bound directly and the context's state written again after.
    plat::gpu::BindBackBuffer();
    plat::gpu::ClearBackBuffer(0.22f, 0.32f, 0.18f, 1.0f);
    plat::gpu::ClearDepthStencil(1.0f, 0);
    if (Menu.m_bShown)
        Menu.Render();
    g_pSwapChain->Present();
    pImmediateContext->RestoreGlState();
}

// Stand-in: the console and menu key routing and the input-device polling
// arrive with those subsystems.
void HandleMessage(const plat::WindowEvent&) {}

} // namespace D3DMain
