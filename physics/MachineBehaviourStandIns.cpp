// Stand-ins for the machine behaviours that the per-frame machine update runs
// but that are not built yet: each does nothing to the machine. They are
// replaced by the work that builds the orchard machines.
//
// While m_bNoteMachineBehaviours is set, each notes its call with the
// vehicle's name in the stand-in journal, so that tests can see the order the
// update runs them in; otherwise they note nothing, since the update runs
// them for every vehicle every frame.
#include "physics/Physics.h"

void EPhysics::UpdateTreePlanter(HOBJECT vehicle) { NoteMachineBehaviour("EPhysics::UpdateTreePlanter", vehicle); }
void EPhysics::UpdateTreePlatform(HOBJECT vehicle) { NoteMachineBehaviour("EPhysics::UpdateTreePlatform", vehicle); }
void EPhysics::UpdateBushHarvester(HOBJECT vehicle) { NoteMachineBehaviour("EPhysics::UpdateBushHarvester", vehicle); }

