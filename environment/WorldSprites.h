// The state the scenery's blended sprite layers draw in over the lit scene
// (rain, leaves, tyre tracks, cables): position-colour-texture triangles of
// the given effect, depth tested but not written, alpha blended, both faces,
// the linear and anisotropic samplers, the scene's constants and matrices.
// The end restores back-face culling and the standard blend.
#pragma once

#include <cstdint>

namespace plat::gpu {
class Context;
} // namespace plat::gpu

void BeginWorldSprites(plat::gpu::Context* context, int32_t effect);
void EndWorldSprites(plat::gpu::Context* context);
