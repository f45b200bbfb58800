#include "render/PostProcess.h"

EPostProcess::EPostProcess() = default;
EPostProcess::~EPostProcess() = default;

void EPostProcess::UpdateSunScreenPosition() {}
