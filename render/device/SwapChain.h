// The window's swap chain: the back buffer every frame is drawn into and its
// presentation in the window. The back buffer keeps its size for the life of
// the process; a new resolution takes effect at the next start.
#pragma once

#include <cstdint>

class CSwapChain {
public:
    // Creates the back buffer at width x height for the main window. Null,
    // logged by the platform layer, when it cannot be made.
    static CSwapChain* Create(uint32_t width, uint32_t height, bool windowed);
    // Frees the back buffer and the object (null is ignored).
    static void Release(CSwapChain* swapChain);

    // Shows the finished frame; never waits for the display's refresh.
    void Present();
    // Full screen at the chosen display mode, or back to the window.
    void SetFullscreenState(bool fullscreen);

    uint32_t Width() const { return m_Width; }
    uint32_t Height() const { return m_Height; }
    bool Windowed() const { return m_bWindowed; }

private:
    CSwapChain(uint32_t width, uint32_t height, bool windowed)
        : m_Width(width), m_Height(height), m_bWindowed(windowed) {}
    uint32_t m_Width;
    uint32_t m_Height;
    bool m_bWindowed;
};
