#include "physics/vehicles/PhysicsPanel.h"

// Stand-ins: no panel resources exist yet.
void EPhysicsPanel::LoadTextures() {}
void EPhysicsPanel::Release()
{
    s_hVehicle = nullptr;
    s_bEnabled = 0;
}
void EPhysicsPanel::Render() {}
void EPhysicsPanel::Enable(HOBJECT vehicle)
{
    s_hVehicle = vehicle;
    s_bEnabled = vehicle != nullptr;
}
void EPhysicsPanel::ReleaseRenderTexture() {}
