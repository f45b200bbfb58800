// The drawbar object and the thill of a trailer follow its drawbar body.
#include "physics/Physics.h"

void EPhysics::UpdateThill(HOBJECT) {}
