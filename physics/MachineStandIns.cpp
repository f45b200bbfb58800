// Stand-ins for the machine work that the player's keys, the machine
// actions, building and tearing down a vehicle call: pistons and lights, a
// header's bar parts and the bale sockets of a bale trailer; the plough's
// animations; and the bales on trailers and in
// front-loader grabs that the player on foot asks about. No piston moves, no
// light is made, no bar part, socket bale, loaded bale or grabbed bale exists
// (so no trailer takes a bale). The machine work of the player subsystem
// replaces them.
#include "core/engine/StandInCalls.h"
#include "physics/Physics.h"
#include "physics/Truck.h"

#include <cstdio>

void EPhysics::ToggleLights(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t)
        return;
    if (t->traktor)
        t->FrontLightLevel = (t->FrontLightLevel + 1) % 3;
    else
        t->FrontLightLevel = t->FrontLightLevel > 0 ? 0 : 1;
    t->bRearLightsOn = t->FrontLightLevel > 0 ? 1 : 0;
}

// The levels of the front lights: a tractor's go on in two steps (then its
// work lights), any other vehicle's in one.
void EPhysics::FrontLightsOn(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || t->FrontLightLevel >= (t->traktor ? 2 : 1))
        return;
    ++t->FrontLightLevel;
}

void EPhysics::RearLightsOn(HOBJECT vehicle)
{
    if (vehicle && vehicle->hTruck)
        vehicle->hTruck->bRearLightsOn = 1;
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

void EPhysics::RearLightsOff(HOBJECT vehicle)
{
    if (vehicle && vehicle->hTruck)
        vehicle->hTruck->bRearLightsOn = 0;
}

void EPhysics::CreateWorkEffectObjects(HOBJECT) {}
void EPhysics::CollectBaleSockets(HOBJECT) {}
// Letting go of the socket bales: noted only, with the trailer's name.
void EPhysics::DetachBaleSockets(HOBJECT vehicle)
{
    NoteStandInCall("EPhysics::DetachBaleSockets", vehicle ? vehicle->szName : nullptr);
}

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

// The implement animations replace these two: no plough animation plays and
// no plough turns over, so its side stays as it is.
void EPhysics::PlayPloughAnimation(HOBJECT plough, bool raise, bool, bool)
{
    char text[STANDIN_CALL_TEXT];
    std::snprintf(text, sizeof(text), "%s %s", plough ? plough->szName : "", raise ? "raise" : "lower");
    NoteStandInCall("EPhysics::PlayPloughAnimation", text);
}

void EPhysics::TurnPlough(HOBJECT plough)
{
    NoteStandInCall("EPhysics::TurnPlough", plough ? plough->szName : nullptr);
}
