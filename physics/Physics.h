// The physics world: collision bodies of engine objects, vehicles and their
// descriptions.
//
// Stand-in until the physics and vehicles subsystem is built: no physics
// world exists, so no object has a body and no description or vehicle is ever
// loaded; each operation does what its contract asks of that empty world. The
// physics subsystem replaces this unit (Bullet stays in its .cpp files).
#pragma once

#include "core/ObjectHandle.h"
#include "physics/TruckHandle.h"

namespace vm { struct Float3; }
struct strOrientation;
struct strVehicleDsc;

class EPhysics {
public:
    EPhysics();
    virtual ~EPhysics();
    EPhysics(const EPhysics&) = delete;
    EPhysics& operator=(const EPhysics&) = delete;

    // Moves the object's rigid body, when it has one, to the position and
    // rotation; called before the engine stores a new position or orientation.
    void SetBodyTransformFromObject(HOBJECT object, const vm::Float3* position, const strOrientation* orientation);
    // The per-frame machine update of a vehicle object (its parts follow it).
    void UpdateMachine(HOBJECT object);
    // Removes and frees the object's rigid body; the caller clears the field.
    void RemoveObjectBody(HOBJECT object);
    // True when the point lies inside the box of the vehicle object (false:
    // no vehicle exists yet).
    bool IsPointInVehicleBox(const vm::Float3* point, HOBJECT vehicle, bool switch1, bool switch2) const;
};

extern EPhysics& Physics;

// Releases the object's vehicle with its bodies, sounds and attachments.
void DestroyTruck(EPhysics* physics, HOBJECT object);
// The vehicle description whose prefab model equals the file name ignoring
// case, or null.
strVehicleDsc* FindVehicleDsc(const char* meshFileName);
