// The dashboard panel of the driven vehicle, drawn into a texture of its own.
//
// Stand-in until the cab's instrument panel is built (drawn with the HUD's
// glyphs): no resource is made, so nothing is drawn. The live panel replaces
// this unit.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdint>

class EPhysicsPanel {
public:
    // World entry: the panel textures; world leave: their release.
    static void LoadTextures();
    static void Release();
    // Once a frame before the scene: the driven vehicle's panel into its
    // texture (its own target and viewport stay bound).
    static void Render();
    // Binds the panel to the driven vehicle (stand-in: remembered only).
    static void Enable(HOBJECT vehicle);
    // Frees the panel's render target and its views (stand-in: none exist).
    static void ReleaseRenderTexture();

    static inline HOBJECT s_hVehicle = nullptr;   // the vehicle the panel shows
    static inline uint8_t s_bEnabled = 0;
};
