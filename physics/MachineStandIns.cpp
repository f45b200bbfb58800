// Stand-ins for the machine work that the player's keys, building and tearing
// down a vehicle call: the five machine actions, pistons and lights, a
// header's bar parts and the bale sockets of a bale trailer; and the bales on
// trailers and in front-loader grabs that the player on foot asks about. The
// actions only keep the machine awake (so a parked machine is woken by its
// keys); no implement moves, no piston moves, no light is made, no bar part,
// socket bale, loaded bale or grabbed bale exists (so no trailer takes a
// bale), nothing is sent to other players. The machine work of the player
// subsystem replaces them.
#include "core/engine/StandInCalls.h"
#include "physics/Physics.h"
#include "physics/Truck.h"

void EPhysics::MachineCmdLowerRaise(HOBJECT vehicle, bool)
{
    if (vehicle && vehicle->hTruck)
        KeepMachineAwake(vehicle);
}

void EPhysics::MachineCmdPipe(HOBJECT vehicle, bool)
{
    if (vehicle && vehicle->hTruck)
        KeepMachineAwake(vehicle);
}

void EPhysics::MachineCmdUnload(HOBJECT vehicle, bool) { KeepMachineAwake(vehicle); }
void EPhysics::MachineCmdOnOff(HOBJECT vehicle, bool) { KeepMachineAwake(vehicle); }
void EPhysics::MachineCmdFold(HOBJECT vehicle, bool) { KeepMachineAwake(vehicle); }

void EPhysics::ToggleLights(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t)
        return;
    if (t->traktor)
        t->FrontLightLevel = (t->FrontLightLevel + 1) % 3;
    else
        t->FrontLightLevel = t->FrontLightLevel > 0 ? 0 : 1;
}

void EPhysics::ReverseLightsOn(HOBJECT vehicle)
{
    if (vehicle && vehicle->hTruck)
        vehicle->hTruck->bReverseLightsOn = 1;
}

void EPhysics::ReverseLightsOff(HOBJECT vehicle)
{
    if (vehicle && vehicle->hTruck)
        vehicle->hTruck->bReverseLightsOn = 0;
}

void EPhysics::UpdatePistons(HOBJECT) {}
void EPhysics::FrontLightsOff(HOBJECT vehicle)
{
    if (vehicle && vehicle->hTruck)
        vehicle->hTruck->FrontLightLevel = 0;
}

void EPhysics::RearLightsOff(HOBJECT) {}
void EPhysics::CreateWorkEffectObjects(HOBJECT) {}
void EPhysics::CollectBaleSockets(HOBJECT) {}
void EPhysics::DetachBaleSockets(HOBJECT) {}

// Bales on trailers and in front-loader grabs, as the player on foot asks
// about them: no trailer carries loaded bales or takes one, and no bale is
// held by a grab or a bale socket.
bool EPhysics::HasLoadedBales(HOBJECT) { return false; }
void EPhysics::UnloadLastBale(HOBJECT) {}
int32_t EPhysics::CanLoadBale(HOBJECT, HOBJECT) { return -1; }
bool EPhysics::LoadBaleOntoTrailer(HOBJECT, HOBJECT) { return false; }
bool EPhysics::IsBaleHeld(HOBJECT) { return false; }

// The cargo heaps: noted only, with the vehicle's name.
void EPhysics::PlaceAttachments(HOBJECT vehicle)
{
    NoteStandInCall("EPhysics::PlaceAttachments", vehicle ? vehicle->szName : nullptr);
}
