// Water surfaces of the world.
//
// Stand-in until the water is built (environment and world effects): a world
// has no water yet. The environment subsystem replaces this unit.
#pragma once

class EWater {
public:
    // Once a frame from the engine update.
    static void Update();
};
