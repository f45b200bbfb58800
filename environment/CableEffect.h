// The "Cable" effect serves two users that state their mode in the effect's
// per-object constant buffer (register b4 of the vertex and pixel stages):
// the tyre tracks, whose vertex colour is a tint and whose vertex alpha is
// their fade, and the power-line cables, whose vertex colour is sway data
// (weight in blue, phase in green and red, red 255 on the upper ribbon
// vertices, alpha 0): the cables take the texture's own colour and alpha and
// sway with the renderer's wind.
#pragma once

#include <cstdint>

namespace plat::gpu {
class Context;
struct Buffer;
} // namespace plat::gpu

constexpr float CABLE_MODE_TRACKS = 0.0f;
constexpr float CABLE_MODE_WIRES = 1.0f;
// The per-object register the mode is bound at (the slot of the world block).
constexpr uint32_t CABLE_MODE_REGISTER = 4;

// The block as the shader reads it ("CBCable" in "shaders\Sprite.hlsl").
struct CBCable {
    float fCableMode;
    float fPad0;
    float fPad1;
    float fPad2;
};
static_assert(sizeof(CBCable) == 16, "CBCable size");

// A constant buffer holding the mode; null without a device or when refused.
plat::gpu::Buffer* CreateCableModeBuffer(float mode);
// Binds the block to the vertex and the pixel stage.
void BindCableMode(plat::gpu::Context* context, plat::gpu::Buffer* block);
