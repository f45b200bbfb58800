// One vehicle instance, hung off its engine object's `hTruck` and made with
// `new` when the object becomes a vehicle.
//
// Only the members the physics step reads stand here yet; the vehicles work
// adds the rest (description, build-time members, driving controls, hitch
// links and joints, machine state).
#pragma once

#include "core/ObjectHandle.h"

#include <cstdint>

class btRigidBody;

struct strTruck {
    btRigidBody* m_carChassis = nullptr;

    // Parking: a parked vehicle counts its parked time and, once it has
    // stood long enough, is frozen into static bodies.
    uint8_t bParked = 0;
    float fParkedTime = 0.0f;
    uint8_t bFrozen = 0;
    uint32_t dwAwakeCounter = 0;    // while above 0 the vehicle is not frozen
    float fWakeTimer = 0.0f;        // when it runs out the chassis is active again

    // Hitches asked for after a saved game was loaded, carried out by the
    // step once the delay counter is 0 (null: none).
    HOBJECT hPendingRearPartner = nullptr;
    HOBJECT hPendingHeader = nullptr;
    HOBJECT hPending3PPartner = nullptr;
    HOBJECT hPendingGrab = nullptr;
    int32_t iHitchDelay = 0;

    // A header trolley's header (null when empty).
    HOBJECT hCarriedHeader = nullptr;
};
