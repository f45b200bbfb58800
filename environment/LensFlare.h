// Lens flares: the flare sprites of the sun and bright lights.
//
// Stand-in until the lens flares are built (environment and world effects):
// no flare script is read, so nothing is drawn. The environment subsystem
// replaces this unit.
#pragma once

class LensFlare {
public:
    // World leave: the flare state is cleared and its resources released.
    static void Release();
    // World entry: the two direction values cleared, then the day script
    // ("scripts\lensflares\lensflare_dzien.txt") read.
    static void ClearValues();
    static void Load(const char* scriptName);
    // Once a frame before the scene: the sun's direction and visibility,
    // then the placement of the flare sprites and their vertex buffers.
    static void Update();
    static void FillSprites();
    // The flare sprites over the lit scene (stand-in: none).
    static void Render();
};
