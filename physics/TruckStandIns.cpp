// Stand-ins for the bales on trailers and machine queries that the physics
// world, its step and the vehicles call: each does what its contract asks of
// vehicles that never carry anything. The bale and machine work replaces
// them.
#include "physics/Physics.h"

#include "physics/MovingVehicles.h"
#include "physics/Truck.h"


NearestRoadPointFn g_pNearestRoadPoint = nullptr;

bool ZnajdzNajblizszegoBeziera(const vm::Float3* point, strBezierNode** path, double* distance, vm::Float3* position)
{
    return g_pNearestRoadPoint && g_pNearestRoadPoint(point, path, distance, position);
}
