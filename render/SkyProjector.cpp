/*
 * Holds the sky shadow state in statics; updating and drawing leave it unchanged.
 */
#include "render/SkyProjector.h"

namespace {
constexpr vm::Float4x4 IDENTITY{{{1.0f, 0.0f, 0.0f, 0.0f},
                                 {0.0f, 1.0f, 0.0f, 0.0f},
                                 {0.0f, 0.0f, 1.0f, 0.0f},
                                 {0.0f, 0.0f, 0.0f, 1.0f}}};
}

vm::Float4x4 ESkyProjector::s_mNearViewProj = IDENTITY;
vm::Float4x4 ESkyProjector::s_mFarViewProj = IDENTITY;
uint8_t ESkyProjector::s_bRenderFarMap = 0;

// Flags the far map, so the next D3DMain shadow pass with shadows on requests it once and clears
// the flag.
void ESkyProjector::Create() { s_bRenderFarMap = 1; }

void ESkyProjector::Update() {}

void ESkyProjector::UpdateMatrices() {}

void ESkyProjector::RenderShadowMap(int) {}

plat::gpu::ShaderResourceView* ESkyProjector::ShadowView(int) { return nullptr; }

void ESkyProjector::Release() {}
