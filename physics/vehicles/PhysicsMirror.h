// The rear-view mirrors and the back camera of the driven vehicle, drawn into
// one texture of their own.
//
// Stand-in until the cab's mirrors are built: no resource is made, so
// nothing is drawn. The mirror views replace this unit.
#pragma once

#include "core/objects/ObjectHandle.h"

#include <cstdint>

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
