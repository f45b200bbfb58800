#include "physics/Physics.h"

EPhysics::EPhysics() = default;
EPhysics::~EPhysics() = default;

void EPhysics::SetBodyTransformFromObject(HOBJECT, const vm::Float3*, const strOrientation*) {}

void EPhysics::UpdateMachine(HOBJECT) {}

void EPhysics::RemoveObjectBody(HOBJECT) {}

bool EPhysics::IsPointInVehicleBox(const vm::Float3*, HOBJECT, bool, bool) const
{
    return false;
}

void DestroyTruck(EPhysics*, HOBJECT) {}

strVehicleDsc* FindVehicleDsc(const char*)
{
    return nullptr;
}
