// The terrain: its patches around the camera, rebuilt by the terrain worker.
//
// Stand-in until the terrain is built (environment and world effects): no
// terrain is loaded, so the worker's pass returns at once. The environment
// subsystem replaces this unit.
#pragma once

class ETerrain {
public:
    ETerrain();
    virtual ~ETerrain();
    ETerrain(const ETerrain&) = delete;
    ETerrain& operator=(const ETerrain&) = delete;

    // The terrain worker's pass, run while it holds the terrain mutex.
    void Update();
};

extern ETerrain& Terrain;
