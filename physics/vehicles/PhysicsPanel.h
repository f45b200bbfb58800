// The dashboard panel of the driven vehicle and the rear-view mirrors, each
// drawn into a texture of its own.
//
// Stand-in until the cab's instrument panel and mirrors are built (the cab
// displays of the vehicles, drawn with the HUD's glyphs): no resource is
// made, so nothing is drawn. Those displays replace this unit.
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

class EPhysicsMirror {
public:
    // World entry: the white rectangle the mirrors draw with ("bialy.tga",
    // 64 x 64 at 0, 0), then the mirror target and views; the mirror value
    // starts at 1.0.
    static void CreateWhiteRect();
    static void CreateResources();
    // World leave: the mirror state cleared, the mirrors released and the
    // mirrors' own device object released.
    static void ClearState();
    static void Release();
    static void ReleaseDeviceObject();
    // Once a frame before the scene: the mirrors and the back camera into the
    // mirror target while a vehicle with mirrors is driven.
    static void Update();
    // Binds the mirrors to the vehicle (stand-in: remembered only).
    static void Enable(HOBJECT vehicle);

    static float s_fMirrorValue;
    static inline HOBJECT s_hVehicle = nullptr;   // the vehicle the mirrors show
    static inline uint8_t s_bEnabled = 0;
};
