// The working effects of the machines.
//
// Stand-in until they are built: a vehicle gets no working-effect objects.
#include "physics/Physics.h"

void EPhysics::CreateWorkEffectObjects(HOBJECT) {}
