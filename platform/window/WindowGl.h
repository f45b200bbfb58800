// What the GPU part of the platform layer needs from the window. Only
// platform .cpp files include this.
#pragma once

namespace plat {

// Size of the window's default framebuffer in pixels (differs from the window
// size on high-density displays); 0 x 0 without a window.
void GetMainDrawableSize(int* w, int* h);
// Shows the finished default framebuffer.
void SwapMainWindow();

} // namespace plat
