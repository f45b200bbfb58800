// Civilian traffic: the cars driving the roads of the world.
//
// Stand-in until the traffic is built (world, scripting and game flow): no
// car is ever created, so the start-up step is asked again each frame. The
// traffic unit replaces this one.
#pragma once

class CTrafficMgr {
public:
    // One start-up step; creates the cars.
    static void Start();
    static bool AreCarsCreated();
};
