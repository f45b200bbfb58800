// The attachment motions, on fixture vehicles built from box meshes, GL-free.
#include "tests/physics/PhysicsTestSupport.h"
