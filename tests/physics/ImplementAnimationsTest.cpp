// The implement animations.
#include "tests/physics/PhysicsTestSupport.h"
