/*
 * Wraps the platform's back buffer calls, which take no handle, so the object carries only the
 * size and the windowed flag of its creation; SetFullscreenState leaves that flag alone.
 */
#include "render/device/SwapChain.h"

#include "platform/gpu/BackBuffer.h"
#include "platform/window/Window.h"

CSwapChain* CSwapChain::Create(uint32_t width, uint32_t height, bool windowed)
{
    if (!plat::gpu::CreateBackBuffer(static_cast<int>(width), static_cast<int>(height)))
        return nullptr;
    // Made only after the buffer exists; the caller owns it and ends both through Release.
    return new CSwapChain(width, height, windowed);
}

void CSwapChain::Release(CSwapChain* swapChain)
{
    if (!swapChain)
        return;
    plat::gpu::ReleaseBackBuffer();
    delete swapChain;
}

void CSwapChain::Present()
{
    plat::gpu::Present();
}

void CSwapChain::SetFullscreenState(bool fullscreen)
{
    plat::SetWindowFullscreen(fullscreen);
}
