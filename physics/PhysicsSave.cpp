// The physics section of a saved game (vehicles, trailers, implements and
// bales) and its side files ".sav.drt" and ".sav.frt".
//
// Stand-in until the physics save is built (physics and vehicles): no bytes
// are moved; the vehicles work adds the section and its round trip.
#include "physics/Physics.h"

bool EPhysics::Save(FILE*) { return true; }
bool EPhysics::Load(FILE*) { return true; }
