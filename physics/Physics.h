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

#include <cstdint>
#include <cstdio>

namespace vm { struct Float3; }
struct strOrientation;
struct strVehicleDsc;
struct strObjectPhysics;
struct strIntersectQuery;
struct strIntersectResult;

class EPhysics {
public:
    EPhysics();
    virtual ~EPhysics();
    EPhysics(const EPhysics&) = delete;
    EPhysics& operator=(const EPhysics&) = delete;

    // Moves the object's rigid body, when it has one, to the position and
    // rotation; called before the engine stores a new position or orientation.
    void SetBodyTransformFromObject(HOBJECT object, const vm::Float3* position, const strOrientation* orientation);
    // The physics step of a frame (nothing while no physics world exists).
    void Update();
    // The per-frame machine update of a vehicle object (its parts follow it).
    void UpdateMachine(HOBJECT object);
    // Removes and frees the object's rigid body; the caller clears the field.
    void RemoveObjectBody(HOBJECT object);
    // True when the point lies inside the box of the vehicle object (false:
    // no vehicle exists yet).
    bool IsPointInVehicleBox(const vm::Float3* point, HOBJECT vehicle, bool switch1, bool switch2) const;

    // ---- World lifetime and finishing of objects ----
    // World entry: creates the physics world; world leave: tears it down.
    void Create();
    void Delete();
    // Static collision bodies of a finished mesh with flags bit 0x4: a
    // triangle mesh from its mesh, or a box from its bounds.
    void AddTriMeshBody(HOBJECT object);
    void AddBoxBody(HOBJECT object);
    // Makes the object a vehicle when its file is a vehicle's prefab.
    void CreateTruckForObject(HOBJECT object);
    // A moving body for the object by the description's body kind (null: a
    // box of mass 8); the body lands in the object's body field.
    void AddPhysicsObject(HOBJECT object, strObjectPhysics* physics);
    // Pushes the object's body with the impulse.
    void BounceObject(const vm::Float3* impulse, HOBJECT object);

    // The physics section of a saved game with its side files (PhysicsSave.cpp).
    bool Save(FILE* file);
    bool Load(FILE* file);
    // The world's segment test: the nearest hit of the query's segment that
    // its filter and selector accept goes into the result; true when one was
    // found (the result is untouched otherwise). Stand-in: the segments
    // scripted by tests (physics/ScriptedSegments.h) are the world.
    bool IntersectSegment(const strIntersectQuery* query, strIntersectResult* result);

    // What the stand-in was asked for, for tests: the physics world exists,
    // and the static bodies requested so far with the last object.
    uint8_t m_bWorldCreated = 0;
    int32_t m_TriMeshBodiesAsked = 0;
    int32_t m_BoxBodiesAsked = 0;
    HOBJECT m_hLastStaticBodyObject = nullptr;
    // Moving bodies and pushes requested so far, with the last object.
    int32_t m_PhysicsObjectsAsked = 0;
    HOBJECT m_hLastPhysicsObject = nullptr;
    int32_t m_BouncesAsked = 0;
    HOBJECT m_hLastBouncedObject = nullptr;
};

extern EPhysics& Physics;

// Releases the object's vehicle with its bodies, sounds and attachments.
void DestroyTruck(EPhysics* physics, HOBJECT object);
// The vehicle description whose prefab model equals the file name ignoring
// case, or null.
strVehicleDsc* FindVehicleDsc(const char* meshFileName);
// Marks a vehicle as standing at the player's home.
void SetTruckAtHome(HTRUCK truck);
// The object hitched behind the vehicle, or null. Stand-in until vehicles
// exist: none.
HOBJECT GetRearHitchedObject(HTRUCK truck);
// True when the vehicle's description marks it as a plough. Stand-in until
// vehicles exist: false.
bool IsPloughTruck(HTRUCK truck);
