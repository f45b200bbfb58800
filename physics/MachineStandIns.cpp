// Stand-ins for the machine work that the player's keys, the machine
// actions, building and tearing down a vehicle call: the bale sockets of a
// bale trailer, and the bales on trailers and in front-loader grabs that the
// player on foot asks about. No socket bale, loaded bale or grabbed bale
// exists (so no trailer takes a bale). The cargo and bale work replaces them.
#include "core/engine/StandInCalls.h"
#include "physics/Physics.h"
#include "physics/Truck.h"

#include <cstdio>

void EPhysics::CollectBaleSockets(HOBJECT) {}
// Letting go of the socket bales: noted only, with the trailer's name.
void EPhysics::DetachBaleSockets(HOBJECT vehicle)
{
    NoteStandInCall("EPhysics::DetachBaleSockets", vehicle ? vehicle->szName : nullptr);
}

// Bales on trailers, as the player on foot asks about them: no trailer
// carries loaded bales or takes one. Whether a grab holds a bale is the
// front-loader grab's (IsBaleHeld, FrontLoaderGrab.cpp).
bool EPhysics::HasLoadedBales(HOBJECT) { return false; }
void EPhysics::UnloadLastBale(HOBJECT) {}
int32_t EPhysics::CanLoadBale(HOBJECT, HOBJECT) { return -1; }
bool EPhysics::LoadBaleOntoTrailer(HOBJECT, HOBJECT) { return false; }
