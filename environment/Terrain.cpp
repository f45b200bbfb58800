#include "environment/Terrain.h"

ETerrain::ETerrain() = default;
ETerrain::~ETerrain() = default;

void ETerrain::Update() {}

// Stand-ins: no terrain is read, so there is no grid to build.
void ETerrain::Load() {}
void ETerrain::CreateBuffers() {}
void ETerrain::Rebuild() {}
void ETerrain::RenderTessellated(plat::gpu::Context*) {}
void ETerrain::Render(plat::gpu::Context*) {}
void ETerrain::RenderShadow(plat::gpu::Context*, int) {}
