#include "environment/Water.h"

void EWater::Update() {}

// Stand-ins: a world has no water yet.
void EWater::CreateBuffers() {}
void EWater::BuildSurface() {}
void EWater::CreateReflectionTarget() {}
void EWater::CreatePhysics() {}
void EWater::Release() {}
void EWater::RenderReflection() {}
void EWater::Render() {}
