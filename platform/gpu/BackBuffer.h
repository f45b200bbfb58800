// The back buffer: the platform layer's own framebuffer (RGBA8 colour and a
// sampleable 24-bit depth / 8-bit stencil texture) that every frame is drawn
// into. Its memory row 0 is the top of the picture (the context draws with
// upper-left clip origin, zero-to-one depth and clockwise front faces), so
// game code and shaders never flip anything; Present makes the one vertical
// flip when it copies the picture to the window.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::gpu {

// (Re)creates the back buffer at w x h pixels for the window's context and
// sets the context's clip and winding conventions. False, logged, on failure.
bool CreateBackBuffer(int w, int h);
void ReleaseBackBuffer();
// Makes the back buffer the render target, with a viewport covering it all.
void BindBackBuffer();
// Fill the whole back buffer, whatever the scissor and write masks are.
void ClearBackBuffer(float r, float g, float b, float a);
void ClearDepthStencil(float depth, uint8_t stencil);
// Copies the back buffer to the window (stretched to the window's size) and
// shows it.
void Present();
// The back buffer's pixels, RGBA8, rows top first (row 0 is the top of the
// picture as the window shows it). False when there is no back buffer.
bool ReadBackBuffer(std::vector<uint8_t>* rgba, int* w, int* h);
// 0 without a back buffer.
int BackBufferWidth();
int BackBufferHeight();

} // namespace plat::gpu
