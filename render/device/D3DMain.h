// The rendering device module: creates the device with its back buffer and
// shared samplers once at start-up, releases them at shut-down, draws the
// frame and routes the window's input messages. The video settings live in
// VideoConfig.h, the display modes in DisplayModes.h, the device objects in
// DeviceGlobals.h.
#pragma once

#include "core/base/Result.h"
#include "platform/gpu/GpuTypes.h"
#include "render/device/DeviceGlobals.h"

#include <cstdint>

namespace plat { struct WindowEvent; }

namespace D3DMain {

// Creates the device over the main window (after LoadVideoConfig): the back
// buffer (full screen: the stored display mode, else the largest; in a window:
// the window's client area), its views, the viewport and the samplers; sets
// ScreenWidth/ScreenHeight and the UI scale. On failure the engine's exit text
// is stored and a failure code returned; Release then cleans up.
GResult CreateDevice();
// The four shared samplers; a failed one is logged and left null.
void CreateSamplers();
// The settings each shared sampler is made with: wrap addressing, levels 0 to
// FLT_MAX, a black border; point; linear with a mip bias of -0.7;
// anisotropic (8) with the same bias; comparison (less-equal) with linear
// minification and magnification and point mips.
enum class ESharedSampler { Point, Linear, Anisotropic, Comparison };
plat::gpu::SamplerDesc SharedSamplerDesc(ESharedSampler which);
// Shut-down release; safe after a partial creation and when nothing exists.
void Release();

// A vertex buffer of byteWidth bytes without initial data. On failure
// *buffer is null and a failure code is returned.
GResult CreateVertexBuffer(uint32_t byteWidth, plat::gpu::Usage usage, plat::gpu::Buffer** buffer);
// Maps a dynamic buffer for rewriting whole; the caller unmaps. -1 without
// mapping when the context, the buffer or data is null; a failed map gives
// *data null and a failure code.
GResult MapDiscard(plat::gpu::Context* context, plat::gpu::Buffer* buffer, void** data);

// One frame, once per main-loop pass while a world is ready or the menu is
// shown: the camera and the passes into their own targets, the workers'
// results, the cleared back buffer, shadow maps, the scene or (behind the menu
// or the connection screen) the last post-processed picture, the overlay, the
// console, the loading screen, then Present. Each step is named to the engine
// trace (core/engine/EngineTrace.h) as it runs.
void Render();
// Every window message passes here first (input routing to the console and
// menu, polling of the input devices on the window timer).
void HandleMessage(const plat::WindowEvent& message);

// Tests: replaces the query of the window's GL version that CreateDevice
// checks (null restores the real one).
using GlVersionQuery = bool (*)(int* major, int* minor);
void SetGlVersionQuery(GlVersionQuery query);

} // namespace D3DMain
