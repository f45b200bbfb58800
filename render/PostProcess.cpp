#include "render/PostProcess.h"

#include "core/Engine.h"
#include "render/DeviceGlobals.h"

EPostProcess::EPostProcess() = default;
EPostProcess::~EPostProcess() = default;

void EPostProcess::UpdateSunScreenPosition() {}

void EPostProcess::UpdateFocus() {}

void EPostProcess::ComputeAO(plat::gpu::Context*) {}

// Stand-ins: no post-processing resource exists yet.
void EPostProcess::CreateResources() {}
void EPostProcess::Release() {}

// Stand-ins: no light volume, scene target or post-processed picture exists yet.
void EPostProcess::UpdateLightVolumes() {}
void EPostProcess::BeginScene() {}
void EPostProcess::Render()
{
    // The scene is already in the back buffer: the world effects go over it.
    Engine.RenderWorldEffects(pImmediateContext);
}
void EPostProcess::FinalCombine(plat::gpu::Context*) {}
