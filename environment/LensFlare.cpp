#include "environment/LensFlare.h"

// Stand-ins: no flare exists until the lens flares are built.
void LensFlare::Release() {}
void LensFlare::ClearValues() {}
void LensFlare::Load(const char*) {}
void LensFlare::Update() {}
void LensFlare::FillSprites() {}
void LensFlare::Render() {}
