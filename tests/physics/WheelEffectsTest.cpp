// Wheel dust and tracks.
#include "tests/physics/PhysicsTestSupport.h"
