// Shared states made with the others of RenderStates.cpp and declared apart
// from the effect manager's list.
#pragma once

namespace plat::gpu {
struct BlendState;
} // namespace plat::gpu

// The covering stamps: colour laid over by the source's alpha, the target's
// alpha kept.
extern plat::gpu::BlendState* g_pBlendStamp;
