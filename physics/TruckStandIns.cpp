// Stand-ins for the vehicles, hitches and machines that the physics world and
// its step call: no vehicle description is ever read, so no vehicle is
// built, and each operation does what its contract asks of a world without
// vehicles. The vehicles work (descriptions, building, vehicle list,
// hitches, header trolleys, machine refresh and behaviour, dirt and wear)
// replaces them.
#include "physics/Physics.h"

#include "physics/Truck.h"

void EPhysics::UpdateTrailerUnloadState() {}
void EPhysics::CarryHeaderOnTrolley(HOBJECT) {}
void EPhysics::DecayTruckCounter(HOBJECT) {}
void EPhysics::CarrySocketBales(HOBJECT) {}
void EPhysics::CarryLoadedBales(HOBJECT) {}
void EPhysics::UpdateDirtWear(HOBJECT) {}
void EPhysics::SteerTowedWheels(HOBJECT) {}
void EPhysics::Zaczep(HOBJECT, HOBJECT) {}
void EPhysics::ZaczepHeder(HOBJECT, HOBJECT) {}
void EPhysics::Zaczep3P(HOBJECT, HOBJECT) {}
void EPhysics::GrabObject(HOBJECT, HOBJECT) {}
void EPhysics::PostLoadUpdate() {}

bool EPhysics::IsPointInVehicleBox(const vm::Float3*, HOBJECT, bool, bool) const
{
    return false;
}

// The impulses of loose objects come with the vehicles work.
void EPhysics::BounceObject(const vm::Float3*, HOBJECT) {}

void SetTruckAtHome(HTRUCK) {}

HOBJECT GetRearHitchedObject(HTRUCK)
{
    return nullptr;
}

bool IsPloughTruck(HTRUCK)
{
    return false;
}
