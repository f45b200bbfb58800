// Effect drawing: sprite buckets per texture and the two draw sweeps.
#include "environment/FX.h"

// Not yet drawn.
void CFX::RenderSprites() {}
void CFX::RenderDistortion(plat::gpu::Context*) {}
void CFX::DrawSprites(plat::gpu::Context*) {}
strDistortionNormal* CFX::GetDistortionNormal(const char*)
{
    return nullptr;
}
void CFX::CreateSparkBuffer() {}
void CFX::FillSparkBuffer() {}
void CFX::ReleaseSparkBuffers() {}
void CFX::ReleaseSpriteBuffers() {}
void CFX::ReleaseDistortionNormals() {}
