// Stand-ins for the machine work that the player's keys, the machine
// actions, building and tearing down a vehicle call: whether a front-loader
// grab holds a bale, and its letting go. No grabbed bale exists. The
// front-loader grab replaces them.
#include "core/engine/StandInCalls.h"
#include "physics/Physics.h"
#include "physics/Truck.h"

#include <cstdio>

// No bale is held by a front-loader grab.
bool EPhysics::IsBaleHeld(HOBJECT) { return false; }
// The front loader lets go: no grab joints exist yet, so only the held
// object is forgotten. The front-loader grab replaces it.
void EPhysics::ReleaseGrabbedObject(HOBJECT vehicle)
{
    if (vehicle && vehicle->hTruck)
        vehicle->hTruck->GrabbedObject = nullptr;
}
