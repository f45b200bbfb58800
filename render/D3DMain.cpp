#include "render/D3DMain.h"

#include "core/App.h"
#include "core/Automation.h"
#include "core/Console.h"
#include "core/Settings.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/window/Window.h"
#include "ui/Menu.h"

namespace D3DMain {

namespace {
bool s_DeviceReady = false;
}

// Stand-in for the video configuration: "video.cfg" is read by the device
// subsystem; until then the settings keep their defaults.
GResult LoadVideoConfig()
{
    return G_OK;
}

// Stand-in for the device: the back buffer of the window's size with the 2D
// scale factors; display modes, swap-chain options and the shared device
// objects come with the device subsystem.
GResult CreateDevice()
{
    int w = 0, h = 0;
    plat::GetWindowSize(&w, &h);
    if (w <= 0 || h <= 0 || !plat::gpu::CreateBackBuffer(w, h)) {
        Console.Print("Failed to create the back buffer");
        return G_FAIL;
    }
    g_Settings.ScreenWidth = static_cast<uint32_t>(w);
    g_Settings.ScreenHeight = static_cast<uint32_t>(h);
    g_Settings.UIScaleX = static_cast<float>(w) / 1024.0f;
    g_Settings.UIScaleY = static_cast<float>(h) / 768.0f;
    s_DeviceReady = true;
    return G_OK;
}

void Release()
{
    if (s_DeviceReady)
        plat::gpu::ReleaseBackBuffer();
    s_DeviceReady = false;
}

// Stand-in for the frame render: clears to the frame's colour, lets the menu
// draw, and presents. The scene passes come with the renderer.
void Render()
{
    if (!s_DeviceReady)
        return;
    plat::gpu::BindBackBuffer();
    plat::gpu::ClearBackBuffer(0.22f, 0.32f, 0.18f, 1.0f);
    plat::gpu::ClearDepthStencil(1.0f, 0);
    if (Menu.m_bShown)
        Menu.Render();
    plat::gpu::Present();
}

// Stand-in: the console and menu key routing and the input-device polling
// arrive with those subsystems.
void HandleMessage(const plat::WindowEvent&) {}

} // namespace D3DMain
