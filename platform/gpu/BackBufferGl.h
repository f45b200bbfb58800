// The back buffer's GL textures, for the device that wraps them in views.
// Only platform .cpp files include this.
#pragma once

#include <cstdint>

namespace plat::gpu {

// GL texture names of the back buffer's colour and depth-stencil textures; 0
// without a back buffer.
uint32_t BackBufferColourTextureName();
uint32_t BackBufferDepthTextureName();

} // namespace plat::gpu
