// Objects moving along the bezier paths of the world.
//
// Stand-in until the bezier paths and movers are built (engine core): no path
// is read, so no object moves. The bezier unit replaces this one.
#pragma once

// Moves every object whose mover is running by the frame time.
void UpdateBezierMovers();
