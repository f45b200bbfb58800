#include "physics/vehicles/PhysicsMirror.h"

float EPhysicsMirror::s_fMirrorValue = 0.0f;

// Stand-ins: no mirror resources exist yet.
void EPhysicsMirror::CreateWhiteRect() {}
void EPhysicsMirror::CreateResources() {}
void EPhysicsMirror::ClearState()
{
    s_hVehicle = nullptr;
    s_bEnabled = 0;
}
void EPhysicsMirror::Release() {}
void EPhysicsMirror::ReleaseDeviceObject() {}
void EPhysicsMirror::Update() {}
void EPhysicsMirror::Enable(HOBJECT vehicle)
{
    s_hVehicle = vehicle;
    s_bEnabled = vehicle != nullptr;
}
