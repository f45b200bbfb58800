#include "environment/Env.h"

EEnv::EEnv() = default;
EEnv::~EEnv() = default;

void EEnv::Update(int) {}

void EEnv::UpdateWeather() {}

// Stand-ins until the environment is built: the world-wide keywords land in
// the values above; nothing is drawn from them here.
void EEnv::SetFogColor(uint32_t colour)
{
    m_BackgroundColour = static_cast<int32_t>(colour);
}

void EEnv::SetSkyMesh(const char*) {}
