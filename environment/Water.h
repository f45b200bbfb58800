// Water surfaces of the world.
//
// Stand-in until the water is built (environment and world effects): a world
// has no water yet. The environment subsystem replaces this unit.
#pragma once

class EWater {
public:
    // Once a frame from the engine update.
    static void Update();
    // World entry: buffers, surface, reflection target and physics of the
    // world's water; world leave: all of it released.
    static void CreateBuffers();
    static void BuildSurface();
    static void CreateReflectionTarget();
    static void CreatePhysics();
    static void Release();
    // Once a frame before the scene passes: the sky into the reflection target.
    static void RenderReflection();
    // The water surface into the resolved picture (stand-in: none until the
    // environment draws its water).
    static void Render();
};
