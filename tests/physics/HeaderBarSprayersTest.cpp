// Header bar parts and sprayers.
#include "tests/physics/PhysicsTestSupport.h"
