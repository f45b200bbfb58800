// The rendering device: video settings, device and back buffer, the frame
// render and the window-message hook.
#pragma once

#include "core/Result.h"

#include <cstdint>

namespace plat { struct WindowEvent; }

namespace D3DMain {

GResult LoadVideoConfig();
GResult CreateDevice();
void Release();
void Render();
// Every window message passes here first (input routing to the console and
// menu, polling of the input devices on the window timer).
void HandleMessage(const plat::WindowEvent& message);

} // namespace D3DMain
