#include "render/PostProcess.h"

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
void EPostProcess::Render() {}
void EPostProcess::FinalCombine(plat::gpu::Context*) {}
