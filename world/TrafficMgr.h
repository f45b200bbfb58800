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
    // The player's frame: the cars follow their bodies, then drive on.
    static void SyncVehicles();
    static void Update();
    // World exit: every car removed.
    static void RemoveAll();
    // World entry: spawn cursors -1, counters 0.
    static void ResetSpawnCursors();
};
