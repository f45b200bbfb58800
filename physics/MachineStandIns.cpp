// Stand-ins for the machine work that building and tearing down a vehicle
// call: machine actions (fold), pistons and lights, a header's bar parts and
// the bale sockets of a bale trailer; and the bales on trailers and in
// front-loader grabs that the player on foot asks about. Each does the
// least: no machine folds, no piston moves, no light is on, no bar part,
// socket bale, loaded bale or grabbed bale exists, so no trailer takes a
// bale. The machine work of the player subsystem replaces them.
#include "physics/Physics.h"

void EPhysics::MachineCmdFold(HOBJECT, bool) {}
void EPhysics::UpdatePistons(HOBJECT) {}
void EPhysics::FrontLightsOff(HOBJECT) {}
void EPhysics::RearLightsOff(HOBJECT) {}
void EPhysics::ReverseLightsOff(HOBJECT) {}
void EPhysics::CreateWorkEffectObjects(HOBJECT) {}
void EPhysics::CollectBaleSockets(HOBJECT) {}
void EPhysics::DetachBaleSockets(HOBJECT) {}
bool EPhysics::HasLoadedBales(HOBJECT) { return false; }
void EPhysics::UnloadLastBale(HOBJECT) {}
int32_t EPhysics::CanLoadBale(HOBJECT, HOBJECT) { return -1; }
bool EPhysics::LoadBaleOntoTrailer(HOBJECT, HOBJECT) { return false; }
bool EPhysics::IsBaleHeld(HOBJECT) { return false; }
