// Stand-ins for the hitches, header trolleys, bales on trailers and machine
// queries that the physics world, its step and the vehicles call: each does
// what its contract asks of vehicles that never hitch or carry anything. The
// hitching, header-trolley and bale work replaces them.
#include "physics/Physics.h"

#include "physics/Truck.h"

void EPhysics::UpdateTrailerUnloadState() {}
void EPhysics::CarryHeaderOnTrolley(HOBJECT) {}
void EPhysics::CarrySocketBales(HOBJECT) {}
void EPhysics::CarryLoadedBales(HOBJECT) {}
void EPhysics::SteerTowedWheels(HOBJECT) {}
void EPhysics::Zaczep(HOBJECT, HOBJECT) {}
void EPhysics::ZaczepHeder(HOBJECT, HOBJECT) {}
void EPhysics::Zaczep3P(HOBJECT, HOBJECT) {}
void EPhysics::GrabObject(HOBJECT, HOBJECT) {}
// Hitching and unhitching: no drawbar body is made and no hitch is broken.
void EPhysics::CreateZaczep(strVehicleDsc*, HOBJECT) {}
void EPhysics::Odczep(HOBJECT, bool) {}
void EPhysics::OdczepP(HOBJECT) {}
void EPhysics::PostLoadUpdate() {}
void EPhysics::AttachBaleSockets(HOBJECT) {}

bool EPhysics::IsPointInVehicleBox(const vm::Float3* point, HOBJECT vehicle, bool switch1, bool switch2) const
{
    return m_pPointInVehicleBox && m_pPointInVehicleBox(point, vehicle, switch1, switch2);
}

void SetTruckAtHome(HTRUCK) {}

HOBJECT GetRearHitchedObject(HTRUCK)
{
    return nullptr;
}

bool IsPloughTruck(HTRUCK)
{
    return false;
}
