// Moving vehicles outside the simulation: the towing service puts a stuck
// vehicle back on the road network, hired workers, the traffic and the
// header trolley move theirs with what hangs on them, and a multiplayer
// guest places the vehicles other players drive (EPhysics::TowToRoad,
// EPhysics::PlaceTruck in Physics.h).
#pragma once

#include "core/objects/ObjectHandle.h"

class EPhysics;
struct strOrientation;
namespace vm { struct Float3; }

// Moves the vehicle (0.1 above the position) with its hitched chain: the
// hitches are broken, the vehicle, its header and its trailer or
// three-point implement moved, the header hitched again at once and the
// rear partner asked to hitch again 4 frames later; a bale the front loader
// holds is moved to the new grab point and grabbed again. A null physics,
// object, position or orientation, or an object without a vehicle, ends
// the call at once.
void TeleportTruck(EPhysics* physics, HOBJECT object, const vm::Float3* position, const strOrientation* orientation);

// Moves a trailer's drawbar body (its second rigid body) to the position,
// keeping its rotation; false when the vehicle has none or a pointer is null.
bool PlaceDrawbarBody(HOBJECT object, const vm::Float3* position);
