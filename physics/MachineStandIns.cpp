// Stand-ins for the machine work that building and tearing down a vehicle
// call: machine actions (fold), pistons and lights, a header's bar parts and
// the bale sockets of a bale trailer. Each does nothing: no machine folds,
// no piston moves, no light is on, no bar part or socket bale exists. The
// machine work of the player subsystem replaces them.
#include "physics/Physics.h"

void EPhysics::MachineCmdFold(HOBJECT, bool) {}
void EPhysics::UpdatePistons(HOBJECT) {}
void EPhysics::FrontLightsOff(HOBJECT) {}
void EPhysics::RearLightsOff(HOBJECT) {}
void EPhysics::ReverseLightsOff(HOBJECT) {}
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
