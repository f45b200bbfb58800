// The physics world: the Bullet dynamics world of the loaded world, the
// collision bodies of its objects and of the terrain, the walking body of the
// player, six proxy bodies for the trees and tall bushes nearest the player,
// the ray test, and the per-frame step that hands the simulation back to the
// engine's objects.
//
// Bullet stays in the .cpp files under physics/: this header only names its
// types. Every Bullet body the physics makes for an engine object carries that
// object's HOBJECT as its user pointer. Main thread only.
//
// The same class holds the vehicles (descriptions, building, driving, hitches),
// the machines' behaviour and the cargo; their code lives in physics/vehicles/,
// physics/machines/ and physics/cargo/, the world's in physics/world/.
#pragma once

#include "core/base/Random.h"
#include "core/objects/Object.h"
#include "physics/vehicles/TruckHandle.h"
#include "physics/vehicles/VehicleDsc.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <cstdio>
#include <vector>

struct strOrientation;
struct strObjectPhysics;
struct strMesh;
struct strIntersectQuery;
struct strIntersectResult;

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionShape;
class btMotionState;
class btRigidBody;
class btTriangleIndexVertexArray;
class btBvhTriangleMeshShape;
class btKinematicCharacterController;
class btPairCachingGhostObject;
class btGhostPairCallback;
class btConvexShape;
class btCollisionObject;
class btTypedConstraint;
class btGeneric6DofConstraint;
class btHingeConstraint;
struct strDynamicBody;

constexpr uint32_t MAX_VEHICLES = 1024;
// The machine actions by the numbers the network carries them with.
constexpr int32_t MACHINE_CMD_LOWER_RAISE = 0;
constexpr int32_t MACHINE_CMD_PIPE = 1;
constexpr int32_t MACHINE_CMD_UNLOAD = 2;
constexpr int32_t MACHINE_CMD_ON_OFF = 3;
constexpr int32_t MACHINE_CMD_FOLD = 4;
constexpr uint32_t MAX_UNLOAD_POINTS = 32;
constexpr int TERRAIN_STRIP_BANDS = 20;
constexpr int TERRAIN_STRIPS = TERRAIN_STRIP_BANDS * TERRAIN_STRIP_BANDS;
constexpr int PHYSICS_PROXIES = 6;
// How far below its object a quest's hide puts a vehicle's body.
constexpr float TELEPORT_BELOW = 10.0f;

// One terrain collision strip: record number = row band x 20 + column band.
// All null when the strip has no body.
struct strTerrainStrip {
    btMotionState* pMotionState = nullptr;
    float* pVertices = nullptr;     // x, y, z, 0 per vertex
    int32_t* pIndices = nullptr;    // three vertex numbers per triangle
    btTriangleIndexVertexArray* pIndexVertexArray = nullptr;
    btBvhTriangleMeshShape* pShape = nullptr;
    btRigidBody* pBody = nullptr;
};

// The water's static body: a triangle mesh over the physics' own copies of
// the collision vertices (x, y, z, 0 each) and the triangles' indices. All
// null while a world has no water.
struct strWaterBody {
    std::vector<float> Vertices;
    std::vector<int32_t> Indices;
    btMotionState* pMotionState = nullptr;
    btTriangleIndexVertexArray* pIndexVertexArray = nullptr;
    btBvhTriangleMeshShape* pShape = nullptr;
    btRigidBody* pBody = nullptr;
};

// A static box that stands in for one of the trees and tall bushes nearest
// the player (hObject null: the proxy is free).
struct strPhysicsProxy {
    HOBJECT hObject = nullptr;
    btMotionState* pMotionState = nullptr;
    btCollisionShape* pShape = nullptr;
    btRigidBody* pBody = nullptr;
};

// What tests and debug views may read of a rigid body without Bullet's
// headers (GetBodyInfo).
enum class BodyShape : int32_t { Other, Box, Cylinder, Sphere, ConvexHull, TriangleMesh, Capsule };
struct strBodyInfo {
    HOBJECT hUser = nullptr;
    bool bInWorld = false;
    BodyShape Shape = BodyShape::Other;
    const void* pShape = nullptr;   // the collision shape, to tell shared ones
    vm::Float3 vAabbMin{0.0f, 0.0f, 0.0f};
    vm::Float3 vAabbMax{0.0f, 0.0f, 0.0f};
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};
    vm::Float4 qRotation{0.0f, 0.0f, 0.0f, 1.0f};
    vm::Float3 vHalfExtents{0.0f, 0.0f, 0.0f};   // box and cylinder; the radius three times for a sphere
    int32_t iHullPoints = 0;
    float fMass = 0.0f;                        // 0 for a static body
    vm::Float3 vInertia{0.0f, 0.0f, 0.0f};     // local principal moments (0 on a zero axis)
    float fLinearDamping = 0.0f;
    float fAngularDamping = 0.0f;
    float fFriction = 0.0f;
    float fDeactivationTime = 0.0f;
    int32_t iActivationState = 0;   // Bullet's: 1 active, 2 sleeping, 4 never sleeps, 5 disabled
    int32_t iCollisionFlags = 0;    // Bullet's: 1 static, 2 kinematic, 16 character
    vm::Float3 vLinearVelocity{0.0f, 0.0f, 0.0f};
    vm::Float3 vAngularVelocity{0.0f, 0.0f, 0.0f};
};

class EPhysics {
public:
    EPhysics();
    virtual ~EPhysics();
    EPhysics(const EPhysics&) = delete;
    EPhysics& operator=(const EPhysics&) = delete;

    // ---- World and step (Physics.cpp) ----
    // World entry: reads the vehicle scripts and builds the dynamics world
    // (gravity (0, -10, 0)); a world that cannot be made is logged and every
    // later operation finds none.
    void Create();
    // World leave: proxies, terrain, walking body, every remaining body and
    // shape, then the world itself ("Physics deleted OK.").
    void Delete();
    // The frame's step: at most 4 substeps of 0.01 s, the awake bodies copied
    // into their objects, the per-vehicle tasks, and the published counts.
    void Update();
    // The Bullet step of Update alone: stepSimulation(dt, 4, 0.01).
    void StepWorld(float dt);

    // ---- The water's body (PhysicsWater.cpp) ----
    // A static body (mass 0, friction 2.0, the marker as its user pointer)
    // over `triangles` triangles of the index array (three 32-bit vertex
    // numbers each) and the vertex array (x, y, z, 0 per vertex), both copied.
    // An earlier water body is deleted first. Failures are logged ("FAILED to
    // create Water Physics ..."); false when no body was made.
    bool CreateWaterBody(const float* vertices, uint32_t vertexCount, const uint32_t* indices, uint32_t triangles,
                         HOBJECT marker);
    // Removes the water's body from the world and deletes it; nothing when
    // there is none.
    void DeleteWaterBody();
    bool HasWaterBody() const { return m_Water.pBody != nullptr; }

    // ---- Proxy bodies (PhysicsProxies.cpp) ----
    void CreateProxies();
    void DeleteProxies();
    // Every 0.3..0.6 s the six proxies move to the nearest tall bushes.
    void UpdateProxies();

    // ---- Collision bodies of objects (PhysicsBodies.cpp) ----
    // Static bodies of a finished collidable object: a triangle mesh shared
    // by every object of its mesh, or a box of its scaled mesh bounds.
    void AddTriMeshBody(HOBJECT object);
    void AddBoxBody(HOBJECT object);
    // A dynamic body by the description's kind (null: a box of mass 8); an
    // object whose file contains "hay.x" is a convex-hull bale whatever the
    // kind.
    void AddPhysicsObject(HOBJECT object, strObjectPhysics* physics);
    void AddBoxObject(HOBJECT object, strObjectPhysics* physics);
    void AddCylinderObject(HOBJECT object, strObjectPhysics* physics);
    void AddSphereObject(HOBJECT object, strObjectPhysics* physics);
    void AddConvexHullObject(HOBJECT object, strObjectPhysics* physics);
    // Moves the object's body with the object; a static body moved after
    // loading turns kinematic, once.
    void SetBodyTransformFromObject(HOBJECT object, const vm::Float3* position, const strOrientation* orientation);
    // Removes and frees the object's body, motion states and shapes.
    void RemoveObjectBody(HOBJECT object);
    // Quest commands: a vehicle's body to its object, or 10 below it. A
    // vehicle object carries no body of its own: its chassis stands for it
    // (VehicleHide.cpp).
    void TeleportBodyToObject(HOBJECT object);
    void TeleportBodyBelowObject(HOBJECT object);

    // ---- Terrain (PhysicsTerrain.cpp) ----
    // 400 static strips over the terrain's height grid; the terrain marker
    // object is their user pointer.
    void CreateTerrainPhysics();
    void DeleteTerrainPhysics();

    // ---- Saved games (PhysicsSave.cpp) ----
    // The physics section of a saved game with its side files.
    bool Save(FILE* file);
    bool Load(FILE* file);

    // ---- Ray tests (IntersectSegment.cpp) ----
    // The world's segment test: the nearest hit of the query's segment that
    // its filter and flag test accept goes into the result; true when one
    // was found (the result is untouched otherwise). False without a query,
    // a result or a world.
    bool IntersectSegment(const strIntersectQuery* query, strIntersectResult* result);
    // The ground under the point (from 50 above to 500 below, through
    // RayFilterGround); false when none, the output then unchanged.
    bool ProbeGround(const vm::Float3* point, vm::Float3* ground);
    // The ground hit on the vertical segment from `above` over the point to
    // `below` under it (RayFilterGround); false when none.
    bool GroundHitAt(const vm::Float3* point, float above, float below, strIntersectResult* result);

    // ---- Walking body of the player (PhysicsPlayer.cpp) ----
    // Does nothing while a body exists or without a world; never warps.
    void CreatePlayerController(const vm::Float3* position);
    void SetPlayerWalkDirection(const vm::Float3* direction);
    void PlayerJump();
    bool IsPlayerOnGround() const;
    void HidePlayerBody();
    // Hidden: 99 below the position.
    void WarpPlayer(const vm::Float3* position);
    void GetPlayerPosition(vm::Float3* position) const;

    // ---- Vehicle descriptions (VehicleScripts.cpp) ----
    // Empties the description table and reads every "scripts\vehicles\*.txt"
    // in name order.
    void ReadVehicleScripts();
    // Reads one script into the table; its lines before its first "Vehicle"
    // go to the description last begun. A file that cannot be opened is
    // skipped.
    void ReadVehicleScript(const char* path, const char* sourceName);
    // The defaults of a description (every other field stays as it is).
    static void InitVehicleDsc(strVehicleDsc* dsc);

    // ---- Building vehicles (TruckBuild.cpp) ----
    // Makes the object a vehicle when its file is a vehicle's prefab (the
    // first description in table order); nothing for a vehicle already.
    void CreateTruckForObject(HOBJECT object);
    // The defaults of a new vehicle record.
    static void InitTruck(strTruck* truck);
    // The body and joint of one "physics" attachment (kept by the vehicle).
    void AddAttachmentPhysics(const strVehicleDsc* dsc, strTruck* truck, EPhysics* physics, int32_t index);
    // The two walls of a bale trailer at its "phys0" and "phys1" sockets.
    void AddVerticalLimits(EPhysics* physics, HOBJECT object);
    // Park (high damping and friction) or activate the vehicle.
    void SetTruckActive(HOBJECT object, EPhysics* physics, bool park);
    // The seated driver figure of the vehicle (number modulo 3 chooses one of
    // three) at its "kierowca" socket, driving; and its removal.
    void AddDriverFigure(int32_t number, HOBJECT object);
    void RemoveDriverFigure(HOBJECT object);
    // The vehicle's dirt and wear copied to a part, shown through the part's
    // own buffer once it is near and dirty or worn.
    void CreateDirtyWornBuffer(HOBJECT vehicle, HOBJECT part);

    // ---- Driving and the vehicle's life (TruckDriving.cpp) ----
    // A driver takes the vehicle: brakes released, the driven byte set.
    void ReleaseTruckControls(HOBJECT object);
    // The frame's wheel controls from the driver's throttle, steering and
    // brake, which are cleared after use; an undriven vehicle brakes.
    void UpdateTruckDriving(HOBJECT object);
    // The chassis never sleeps again and gets a small push down.
    void WakeTruck(HOBJECT object);
    // The parked vehicle and its hitched chain become static bodies, and
    // come back with their masses.
    bool CanFreezeTruck(HOBJECT object);
    void FreezeTruck(HOBJECT object);
    void RestoreTruckMass(HOBJECT object);
    // Every vehicle of the world becomes the player's.
    void UnlockAllTractors();
    // ---- A vehicle hidden by a quest (VehicleHide.cpp) ----
    // The chassis with its attachment and wall bodies is held 10 below the
    // object, out of the simulation, so that it neither falls nor carries
    // the object along; put back, it stands at the object again and the
    // next step places the parts.
    void HoldChassisBelow(HOBJECT object);
    void PutChassisBack(HOBJECT object);
    // The vehicle and its partners stay awake at least 15 more frames; a
    // frozen one gets its masses back and stands parked.
    void KeepMachineAwake(HOBJECT object);
    // The combine's looping mowing sound at the object (range 60), and its end.
    void PlayCombineMowingSound(HOBJECT object);
    void StopCombineMowingSound(HOBJECT object);
    // The list of vehicle objects, rebuilt every 0.5..1.0 s (at once when
    // the timer is 0).
    void RebuildTruckList();
    // The object follows its chassis (a seeder's or planter's drawbar limits
    // and a combine's header hinge limits brought up to date), then its
    // machine update, a trailer's unloading, its attachments, pistons and
    // lamp projectors; false when nothing was done (no chassis, or asleep
    // without a pending refresh outside a menu).
    bool RefreshMachine(HOBJECT object);
    // A traffic car's object follows its chassis (TrafficVehicles.cpp) when
    // the chassis is awake, a menu is shown or the vehicle was just placed:
    // the placed mark cleared, the wheel transforms refreshed, the object at
    // the chassis's pose, its pistons and attachments placed and its machine
    // updated. False when nothing was done.
    bool SyncTrafficVehicle(HOBJECT object);
    // ---- The per-frame machine update (MachineUpdate.cpp) ----
    // Brings a vehicle object's looks and machine work up to date, once a
    // frame and whenever it is moved: the wheel meshes on the ground under
    // their sockets (smoothed, spun by the distance driven), the hitch
    // points, the steering wheel and the driver figure, then each machine
    // kind's behaviour in a fixed order. Nothing for a null object, one
    // without a vehicle record or a record without its object.
    void UpdateMachine(HOBJECT object);
    // The steering wheel at its socket, turned with the steering; the
    // driver figure at "kierowca", leaning into the turns (TruckDriverFigure.cpp).
    void UpdateSteeringWheel(HOBJECT vehicle);
    void UpdateDriverFigure(HOBJECT vehicle);
    // The ground height under a wheel: a ray from 4 above to 4 below the
    // point (RayFilterGround); without a hit the point's height + 3.5. The
    // water byte (may be null) gets the hit object's water-surface byte, 0
    // without a hit.
    float ProbeWheelGround(const vm::Float3* point, uint8_t* water);
    // Whether the point lies in the object's own bounding box: flat false,
    // on all three axes; flat and full, in x and z only; flat alone, in x
    // and z of the box shrunk to 0.8 across (x) and 0.7 along (z). Only
    // active meshes have a box: any other object gives false.
    bool IsPointInVehicleBox(const vm::Float3* point, HOBJECT object, bool flat, bool full) const;
    // Whether the point lies in the flat box of any active mesh of the
    // vehicle list; false for a null point.
    bool IsPointInAnyVehicle(const vm::Float3* point) const;
    // A hired worker's controls: the engine input and the steering (nothing
    // without a vehicle record); the driving update consumes them.
    void SetControlInputs(HOBJECT vehicle, float engine, float steering);
    // In a multiplayer game: when the fuel, tank level or fill, baler fill,
    // cargo mass or fill, dirt or wear moved by 0.01 or more from what was
    // last sent, or the cargo kind changed, the vehicle's SyncedState is
    // refreshed and sent. Only for an active object with a vehicle record.
    void SendMachineStateIfChanged(HOBJECT vehicle);

    // ---- Machine behaviours run by the update ----
    // While m_bNoteMachineBehaviours is set (tests of their order) each
    // notes its call with the vehicle's name in the call journal
    // (core/engine/StandInCalls.h). The front-loader grab (FrontLoaderGrab.cpp, below).
    void UpdateFrontLoaderGrab(HOBJECT vehicle);
    // ---- The bale wrapper (RakeWrapper.cpp) ----
    // For a "bale_wrapper": while it holds no bale, the elevator and table
    // return to rest and, behind the player's vehicle, the candidate bale
    // is searched every 0.2..0.4 s (FindWrapperBale); while it holds one,
    // the bale goes through lifting, passing, wrapping (8.45 s, 10 s on a
    // side wrapper), tipping and rolling off (UpdateWrapper), placed at the
    // parts' "catch_bale" sockets each frame (PlaceWrapperBale).
    // WrapperCatchBale takes the bale (the HUD's key); ReleaseWrapperBale
    // gives it a cylinder body of 80 kg, pushed 80 backwards (sideways on a
    // side wrapper) when asked; ReleaseWrapperBales lets every wrapper's
    // bale go without a push and clears the candidate (world entry and
    // leave). Each still notes its call while m_bNoteMachineBehaviours is
    // set.
    void UpdateWrapper(HOBJECT vehicle);
    void FindWrapperBale(HOBJECT vehicle);
    void PlaceWrapperBale(HOBJECT vehicle);
    void WrapperCatchBale(HOBJECT wrapper, HOBJECT bale);
    void ReleaseWrapperBale(HOBJECT wrapper, bool push);
    void ReleaseWrapperBales();
    // An active mesh with the bale byte, a body and a wrap level of at most
    // 0.1, neither in the hero's hands nor held (IsBaleHeld).
    bool IsWrappableBale(HOBJECT bale);
    // The wheels' dust and tracks (WheelEffects.cpp), built: for an active,
    // unfrozen vehicle with a chassis, raycast wheels and a wheel, within 60
    // of the camera. Dust puffs every 0.2..0.3 s at 2 km/h or more; prints
    // in the fields' coverings every 0.6 m and track strips elsewhere on
    // terrain; the tracks also write the wheels' WheelCover values. Both
    // still note their call while m_bNoteMachineBehaviours is set.
    void UpdateWheelDust(HOBJECT vehicle);
    void UpdateWheelTracks(HOBJECT vehicle);
    // Each roller line's roller at its attachment's socket, turned
    // with the steering (ImplementAnimations.cpp); a header's bar parts
    // along its bar while its combine works (HeaderBarSprayers.cpp).
    void UpdateRollers(HOBJECT vehicle);
    void UpdateHeaderBar(HOBJECT vehicle);
    // The rake (RakeWrapper.cpp): while working, its rotors turn and gather
    // the lying-grass decals within 1.8 of a rotor to the rotor's grass
    // target.
    void UpdateRake(HOBJECT vehicle);
    // A baler whose bale-ejection phase is not -1; a square baler's chamber.
    // The balers (Balers.cpp). UpdateBaler runs while a bale is being
    // ejected (iBaleEjectPhase not -1): a round baler opens its door, rolls
    // the bale out and closes the door; a square baler pushes its bale out.
    // At progress 2.8 the bale becomes a body, the quests' bale counter grows
    // and a quest waiting for a bale goes on. UpdateBalerOutput slides a
    // square baler's chamber bale with its fill and ejects a bale as the fill
    // passes 0.98.
    void UpdateBaler(HOBJECT vehicle);
    void UpdateBalerOutput(HOBJECT vehicle);
    // One square bale of the description's prefab out of the chamber at the
    // pose: a box body of 80 kg pushed out backwards.
    void EjectSquareBale(HOBJECT baler, const vm::Float3* position, const strOrientation* orientation);
    // Starts dropping a round baler's bale (the on/off command): only for an
    // idle round baler; logs "FATAL - nie moge wyrzucic beli!" when the bale
    // cannot be made.
    void DropBale(HOBJECT baler);
    // Trailer tipping (TrailerTipping.cpp): a tipping trailer's box state, the poses
    // of its box, hook, gate and pistons, and the cargo poured into the
    // silage store, a silo, or sold. Nothing for a null object, one
    // without a vehicle record or without a tipping box.
    void UpdateTrailerUnloading(HOBJECT trailer);
    // A plough's side moves on once its animation ended; a switched-on
    // spreader spins and spreads while hitched (ImplementAnimations.cpp); a
    // switched-on sprayer sprays every 0.05 s (HeaderBarSprayers.cpp).
    void UpdatePloughSide(HOBJECT vehicle);
    void UpdateSpreader(HOBJECT vehicle);
    void UpdateBoomlessSprayer(HOBJECT vehicle);
    void UpdateSprayerBars(HOBJECT vehicle);
    void UpdateTrackScroll(HOBJECT vehicle);
    void UpdateOperateScroll(HOBJECT vehicle);
    void UpdateUnloadScroll(HOBJECT vehicle);
    // ---- The orchard machines (OrchardMachines.cpp) ----
    // Each step works only on an active vehicle with a record whose
    // description has "orchard" and the machine's own keyword, and still
    // notes its call while m_bNoteMachineBehaviours is set.
    // The tree planter ("sadzi_drzewka"): while hitched, a seated worker at
    // "w1" and one sapling per unit of load at "plant1" / "plant2"; on an
    // orchard with a load of at least 0.9 it marks the empty slots ahead
    // (20 m) every 0.5 s and, while the tractor's rear lift is lowered,
    // plants the nearest slot within 8 m once it is nearer than 0.75 m.
    // PlaceSaplingInHand puts sapling 0 into the worker's "Reka" / "RekaL".
    void UpdateTreePlanter(HOBJECT vehicle);
    void PlaceSaplingInHand(HOBJECT vehicle);
    // The picking platform ("tree_platform"): while hitched, a standing
    // worker at each "w1".."w8" and a loaded box at each "palletbox1".."8";
    // each worker whose clip ended picks up to 10 fruit of a grown tree
    // within 3.2 of the point 1.5 in front of him into a random box.
    // Unhitched, the workers go and the boxes too (those above 10 set down
    // first).
    void UpdateTreePlatform(HOBJECT vehicle);
    // The bush harvester ("bush_harvester"): while it is the player's
    // vehicle, boxes at its box sockets; while lowered, every fruit of a
    // grown bush within 1.2 of "fx0" is stripped, one unit in six going into
    // a random box. Otherwise its boxes go as the platform's do.
    void UpdateBushHarvester(HOBJECT vehicle);
    // Box `index` of the machine sets its fruit down as a new box with a
    // body, 6 behind the machine (2 to its right for a bush harvester), when
    // ground is found there and no pallet box lies within 2; the carried box
    // is then empty.
    void DropPalletBox(HOBJECT vehicle, uint32_t index);
    // An object being deleted leaves every machine's worker, sapling and
    // box handles (only objects with the machine-work byte are looked for).
    void ForgetMachineObject(HOBJECT object);
    // The orchard machines' random numbers (0..32767): the game's generator;
    // tests script it.
    int (*m_pOrchardRand)() = GameRand;
    // The planters' slot-marker timer, one for all planters (seconds).
    float TreePlantEffectTimer = 0.0f;
    uint8_t m_bNoteMachineBehaviours = 0;
    // While m_bNoteMachineBehaviours is set: the behaviour's call noted in
    // the call journal with the vehicle's name (MachineUpdate.cpp).
    void NoteMachineBehaviour(const char* name, HOBJECT vehicle) const;
    // ---- Three-point linkage (ThreePointLinkage.cpp) ----
    // A tractor with a rear three-point hitch, once a frame: the rear and
    // front lift states finish their moves (`LiftState` 2 raising to 3, 4
    // lowering to 1), the hitch joints that exist get their limits, and the
    // nine linkage parts are posed (hidden beyond 100 from the camera).
    // Anything else is left untouched.
    void UpdateThreePointLinkage(HOBJECT tractor);
    // ---- The thill (Thill.cpp) ----
    // A trailer with a drawbar body, once a frame: the drawbar object moves
    // with the body, its tractor end is read into vDrawbarHook, and the
    // thill sits at its socket, turned towards the towing vehicle. A trailer
    // without a drawbar body only reads its own hook into vDrawbarHook;
    // other vehicles are left alone.
    void UpdateThill(HOBJECT vehicle);
    // The vehicle's signed speed in metres per second (its raycast vehicle's
    // km/h x 0.2777778); 0 without one.
    float GetSpeedMs(HOBJECT object) const;
    // The world contact point of a raycast wheel; false without the wheel.
    bool GetWheelContactPoint(HOBJECT object, int wheel, vm::Float3* point) const;

    // ---- Impulses, contact test, dirt and wear (PhysicsImpulses.cpp) ----
    // The impulse at the chassis's centre of mass.
    void PushVehicle(HOBJECT object, const vm::Float3* impulse);
    // The impulse at a world point of the vehicle's chassis.
    void PushVehicleAtPoint(HOBJECT object, const vm::Float3* point, const vm::Float3* impulse);
    // Wakes the object's body and pushes it slightly off centre with the
    // impulse, or (0, -0.1, 0) without one.
    void BounceObject(const vm::Float3* impulse, HOBJECT object);
    // The impulse at a world point of a body that is not static.
    void PushObjectAtPoint(const vm::Float3* point, HOBJECT object, const vm::Float3* impulse);
    // True (and the point halfway between them) when the two bodies' objects
    // stand closer than 0.7 x the sum of their radii (each at least 1).
    bool TestObjectsTouch(HOBJECT a, HOBJECT b, vm::Float3* point);
    // The engine cools down while the player is elsewhere.
    void DecayTruckCounter(HOBJECT object);
    // Driven vehicles get dirty (rain washes them), the player's wear.
    void UpdateDirtWear(HOBJECT object);

    // The unload state (TrailerUnloadState.cpp): on a tick every 0.2-0.45 s the unload
    // points are found again and every trailer's MayUnload worked out.
    void UpdateTrailerUnloadState();
    // ---- Bales carried on bale trailers (BaleSockets.cpp, BaleGrids.cpp) ----
    void CarrySocketBales(HOBJECT object);
    void CarryLoadedBales(HOBJECT object);
    // The towed wheels (ImplementAnimations.cpp): the wheels a trailer's drawbar object
    // has sockets for stand there, rolled by their sockets' moves; the
    // machine update's wheel pass places the others.
    void SteerTowedWheels(HOBJECT object);
    void GrabObject(HOBJECT vehicle, HOBJECT target);
    // The front-loader grab (FrontLoaderGrab.cpp; GrabObject and
    // UpdateFrontLoaderGrab there too): a bale at the tool is taken, held by
    // three joints whose limits follow the tool, and let go when backing
    // away with it resting or the arm down. The joints belong to the
    // vehicle: ReleaseGrabbedObject or DestroyTruck frees them.
    void TryFrontLoaderGrab(HOBJECT vehicle);
    void HoldGrabbedObject(HOBJECT vehicle);
    void ReleaseGrabbedObject(HOBJECT vehicle);
    // The bale nearest the point (the later one on a tie) that is neither
    // carried by the player nor held; null when none.
    HOBJECT FindNearestBale(const vm::Float3& point);
    // The tool's point + 0.7 forward + 0.3 up + side x right; without the
    // vehicle or its tool the last point worked out.
    vm::Float3 GrabPoint(HOBJECT vehicle, float side);
    // The point in a mesh object's own frame; for a missing or non-mesh
    // object the last result.
    vm::Float3 WorldToLocal(const vm::Float3& point, HOBJECT object);
    // Lets go of every grab holding the object and drops every grab asked
    // for on it: its body is about to go (RemoveObjectBody).
    void ReleaseGrabsOn(HOBJECT object);
    // Bales lying on a bale trailer are fixed to its sockets.
    void AttachBaleSockets(HOBJECT vehicle);

    // ---- Moving vehicles (MovingVehicles.cpp; TeleportTruck in MovingVehicles.h) ----
    // The towing service: the vehicle with its hitched chain onto the
    // nearest stretch of road with no vehicle within 20 (30 further along
    // at a time, at most 100 tries), facing along it; without a road
    // network onto the ground under the origin.
    void TowToRoad(HOBJECT object);
    // Places one vehicle (and its attachment bodies) without touching its
    // hitches; nothing without the position, object or orientation.
    void PlaceTruck(const vm::Float3* position, HOBJECT object, const strOrientation* orientation);

    // ---- Hitching and unhitching (Hitching.cpp) ----
    // Vehicles are joined by joints between their chassis bodies; a drawbar
    // trailer carries its own drawbar body, jointed to it all the time, to
    // whose free end a tractor hitches. Refusals (wrong kinds, missing
    // records or hitch keywords) return silently; missing sockets are
    // logged and the socket's object pose (or its origin) is used.
    // The drawbar of a trailer (body, joint to the trailer, drawbar and
    // thill objects), and its removal.
    void CreateZaczep(strVehicleDsc* dsc, HOBJECT trailer);
    void DeleteZaczep(HOBJECT trailer);
    // The general hitch: a header, a front implement, a drawbar trailer or
    // a trailer without drawbar, by the kinds of the two.
    void Zaczep(HOBJECT tractor, HOBJECT towed);
    void ZaczepPrzyczepeBezZaczepu(HOBJECT tractor, HOBJECT trailer);
    // The header hinge's pivots of both vehicles from the lift's sockets.
    void ReadHederLiftSockets(HOBJECT combine, HOBJECT header);
    void ZaczepHeder(HOBJECT combine, HOBJECT header);
    // A front implement; a three-point implement (never chosen by Zaczep).
    void ZaczepP(HOBJECT tractor, HOBJECT implement);
    void Zaczep3P(HOBJECT tractor, HOBJECT implement);
    // Breaks the rear hitch when the vehicle has a rear partner, else the
    // front one.
    void DetachHitched(HOBJECT vehicle, bool releaseBales);
    // Breaks a front-implement or header hitch; the implement keeps its
    // rolling state.
    void OdczepP(HOBJECT vehicle);
    // Breaks a drawbar, no-drawbar or three-point hitch from either vehicle
    // of it; the towed vehicle is braked and parked.
    void Odczep(HOBJECT vehicle, bool releaseBales);

    // ---- Header trolleys (HeaderTrolleys.cpp) ----
    // A trolley is a trailer with "header_trolley"; its carried header
    // (hCarriedHeader) rides frozen at its "header" socket. Combines with
    // "kombajn_id" 4 never use trolleys.
    // The empty trolley nearest (within 6.0) to the combine's header; null
    // without a header.
    HOBJECT FindNearestHeaderTrolley(HOBJECT combine);
    // For a combine without header: the loaded trolley nearest (within 5.0)
    // to the point 4 ahead of it whose header has the combine's
    // "kombajn_id" and faces its way (cosine at least 0.92, else logged
    // "Kat za duzy: ").
    HOBJECT FindHeaderTrolleyAhead(HOBJECT combine);
    // The combine's header unhitched onto the empty trolley, and back.
    void PutHeaderOnTrolley(HOBJECT combine, HOBJECT trolley);
    void TakeHeaderFromTrolley(HOBJECT trolley, HOBJECT combine);
    // From frame 30 of a world, the trolley's header teleported to its
    // "header" socket (2 above the trolley without one), turned a quarter
    // turn about the socket's up axis, and frozen again.
    void CarryHeaderOnTrolley(HOBJECT trolley);
    // Once, 44 frames after a load: each empty trolley takes the first
    // header within 5.0 of it that hangs on no combine and rides on no
    // trolley.
    void PostLoadUpdate();
    // The trolley of the vehicle list that carries the header, or null.
    HOBJECT FindTrolleyCarrying(HOBJECT header);
    // Every trolley carrying the header lets go of it (the header is being
    // deleted).
    void ReleaseCarriedHeader(HOBJECT header);

    // ---- Machine actions (MachineActions.cpp) ----
    // The five implement commands, whatever gives them (keys, hired workers,
    // hitching, getting in and out, the HUD, traffic, the network). Each
    // does nothing for a null vehicle; otherwise it first repeats itself to
    // the other players when `send` is set (a command received from them
    // comes with send false), then keeps the machine awake, then acts by the
    // kinds of the vehicle and of its partners. Lower/raise and the pipe do
    // nothing at all for an object without a vehicle record.
    void MachineCmdLowerRaise(HOBJECT vehicle, bool send);
    void MachineCmdPipe(HOBJECT vehicle, bool send);
    void MachineCmdUnload(HOBJECT vehicle, bool send);
    void MachineCmdOnOff(HOBJECT vehicle, bool send);
    void MachineCmdFold(HOBJECT vehicle, bool send);
    // A combine's or potato harvester's unloading on or off ("CmdCtrl2On set
    // to true"); other vehicles are left alone.
    void SetCmdCtrl2On(HOBJECT vehicle, bool on);

    // ---- Machine work: the plough's animations, console fill and seed ----
    // A plough's raising or lowering animation (hitching, unhitching: which
    // occasion), and turning a raised reversible plough over
    // (ImplementAnimations.cpp). The animation is chosen by the side the
    // plough is turned to and played on its first animated attachment; the
    // side becomes raising (2), lowering (3) or turning over (5), with its
    // sign. Nothing for an object that is not a plough.
    void PlayPloughAnimation(HOBJECT plough, bool raise, bool hitching, bool unhitching);
    void TurnPlough(HOBJECT plough);
    // The developer console's "fill" and "seed" on the vehicle of the
    // player's current object (ConsoleFill.cpp): the load of a combine, a
    // potato harvester, a sprayer or what is hitched behind, and the cargo
    // kind. A number that is not one counts as 0.
    void ConsoleFill(float x);
    void ConsoleSeed(float x);
    // ---- Lights (MachineLights.cpp) and pistons (Pistons.cpp) ----
    // The light key: a tractor cycles 0 -> front and rear lights (its own and
    // its rear partner's) -> its work lights -> all off; any other vehicle
    // switches between off and front and rear lights on.
    void ToggleLights(HOBJECT vehicle);
    // Front lights: a glow per "swiatlo_przod" line and a lamp projector per
    // line with the projector flag; a tractor lights its forward lights at
    // level 0 and its backward work lights at level 1, other vehicles light
    // all of them once. Rear ("swiatlo_tyl") and reversing
    // ("swiatlo_cofania") lights: a glow per line. Off removes the glows and
    // deletes the projectors.
    void FrontLightsOn(HOBJECT vehicle);
    void RearLightsOn(HOBJECT vehicle);
    void ReverseLightsOn(HOBJECT vehicle);
    void FrontLightsOff(HOBJECT vehicle);
    void RearLightsOff(HOBJECT vehicle);
    void ReverseLightsOff(HOBJECT vehicle);
    // Every lamp projector at its light's socket, pitched 0.1 down, a work
    // light's turned round.
    void PlaceLampProjectors(HOBJECT vehicle);
    // The pistons placed between their two sockets.
    void UpdatePistons(HOBJECT vehicle);
    // The object's visible bit becomes the model's.
    static void CopyVisibility(HOBJECT object, HOBJECT model);
    // ---- Machine work: header bar parts, bales on trailers, the grab ----
    // A header's bar parts: 2 of the "heder_V2" mesh, 16 of the "heder_V3"
    // one (WorkingEffects.cpp).
    void CreateWorkEffectObjects(HOBJECT header);
    // The bale sockets of a bale trailer, and letting go of the bales on them
    // (BaleSockets.cpp).
    void CollectBaleSockets(HOBJECT vehicle);
    void DetachBaleSockets(HOBJECT vehicle);
    // Bales loaded onto a bale trailer by hand: whether it carries any, the
    // last one taken off into the player's hands, what loading one would do
    // (0 may load, 1 full, 2 not now, -1 no bale trailer) and the load
    // (BaleGrids.cpp).
    bool HasLoadedBales(HOBJECT trailer);
    void UnloadLastBale(HOBJECT trailer);
    int32_t CanLoadBale(HOBJECT trailer, HOBJECT bale);
    bool LoadBaleOntoTrailer(HOBJECT bale, HOBJECT trailer);
    // A front-loader grab holds the bale or has asked to, or it rides on a
    // trailer's socket or in its grid (FrontLoaderGrab.cpp).
    bool IsBaleHeld(HOBJECT bale);
    // The grid of a bale trailer (BaleGrids.cpp) made from the
    // extent of its sockets and the bale's height; the loaded objects
    // deleted (a sale), the grid dropped.
    void DeleteLoadedBales(HOBJECT trailer);
    // A bale on a trailer's socket or in its grid slot that is being
    // deleted leaves it: the socket is freed, later grid slots move down.
    void ForgetTrailerBale(HOBJECT bale);
    // The cargo heaps of a trailer or potato harvester placed after its load
    // changed (Attachments.cpp).
    void PlaceAttachments(HOBJECT vehicle);
    // The attachments (Attachments.cpp): every part at its parent's socket,
    // parents before their children, the work line and the visibility rules;
    // an alarm-lamp attachment j.
    void UpdateAttachments(HOBJECT vehicle);
    void UpdateAlarmLamp(HOBJECT vehicle, int32_t attachment);
    // The attachment motions (AttachmentMotions.cpp), in the order
    // UpdateAttachments runs them: before its loops the wheel attachments'
    // roll and a "special1" header's fold; for attachment j the motion
    // applied to its socket pose, with the base orientation ("static_rotation"
    // parts take it); the turn of wheel attachment w at its socket; after the
    // loops the end of a fold once every folding part arrived.
    void SpinWheelAttachments(HOBJECT vehicle);
    void UpdateHeaderFold(HOBJECT vehicle);
    void MoveAttachment(HOBJECT vehicle, int32_t attachment, const strOrientation* base, vm::Float3* position,
                        strOrientation* orientation);
    void TurnWheelAttachment(HOBJECT vehicle, int32_t wheelAttachment, strOrientation* orientation);
    void CompleteFold(HOBJECT vehicle);

    // ---- Townspeople's bodies (CivilianBodies.cpp) ----
    // A static upright cylinder (half extents 0.5, 3.8, 0.5, mass 0,
    // friction 0.41, the object as its user pointer) at the position, added
    // to the world ("!m_dynamicsWorld - CRASH in 3... 2... 1..." and left
    // out without one); its motion state, shape and body go to the outputs.
    void CreateCivilianBody(HOBJECT object, const vm::Float3* position, btMotionState** motionState,
                            btCollisionShape** shape, btRigidBody** body);
    // The motion state's and the body's transform: the position, no rotation.
    void MoveCivilianBody(btMotionState* motionState, btRigidBody* body, const vm::Float3* position);
    // Takes the body out of the world and frees the three; the pointers are nulled.
    void DestroyCivilianBody(btMotionState** motionState, btCollisionShape** shape, btRigidBody** body);
    // The body's position; false without a body.
    bool CivilianBodyPosition(const btRigidBody* body, vm::Float3* position) const;
    bool IsCivilianBodyInWorld(const btRigidBody* body) const;

    // ---- Inspection (PhysicsInspect.cpp) ----
    // Collision objects in the world (0 without one).
    int NumCollisionObjects() const;
    // Constraints in the world (0 without one).
    int NumConstraints() const;
    bool HasWorld() const { return m_dynamicsWorld != nullptr; }
    // The first solid body (not the terrain, the water or the player's own
    // body) that the point lies in, as a sphere of the radius about it
    // reaches in at least its radius deep; its object (null for a body
    // without one) goes to `object`. False when the point is in no body.
    bool SolidBodyAt(const vm::Float3* point, float radius, HOBJECT* object) const;

    // ---- State ----
    // The vehicle descriptions, filled from index 0 in reading order.
    strVehicleDsc m_VehicleDsc[MAX_VEHICLE_DSCS];
    uint32_t m_dwVehicleDsc = 0;
    HOBJECT m_hTrucks[MAX_VEHICLES] = {};
    uint32_t m_dwTrucks = 0;
    float m_fTruckListTimer = 0.0f;
    strTerrainStrip m_TerrainStrips[TERRAIN_STRIPS];
    strWaterBody m_Water;
    HOBJECT m_hTerrainMarker = nullptr;   // user pointer of every strip
    strPesel m_TerrainMarkerPesel{};
    // Shapes owned by the world, deleted with it (vehicles keep their own).
    std::vector<btCollisionShape*> m_collisionShapes;

    btDefaultCollisionConfiguration* m_collisionConfiguration = nullptr;
    btCollisionDispatcher* m_dispatcher = nullptr;
    btBroadphaseInterface* m_overlappingPairCache = nullptr;
    btSequentialImpulseConstraintSolver* m_constraintSolver = nullptr;
    btDiscreteDynamicsWorld* m_dynamicsWorld = nullptr;
    btGhostPairCallback* m_pGhostPairCallback = nullptr;

    float m_fDt = 0.0f;   // frame time of the current step

    btKinematicCharacterController* m_pCharacter = nullptr;
    btPairCachingGhostObject* m_pGhostObject = nullptr;
    uint8_t m_bPlayerHidden = 0;

    uint8_t m_bProxiesCreated = 0;
    float m_fProxyTimer = 0.0f;
    strPhysicsProxy m_Proxies[PHYSICS_PROXIES];

    vm::Float3 m_vDefaultWorldMin{-2200.0f, -1000.0f, -2200.0f};
    vm::Float3 m_vDefaultWorldMax{2200.0f, 1000.0f, 2200.0f};
    vm::Float3 m_vWorldMin{-2200.0f, -1000.0f, -2200.0f};
    vm::Float3 m_vWorldMax{2200.0f, 1000.0f, 2200.0f};

    float m_fTrailerUnloadStateTimer = 0.0f;
    float m_fTrailerUnloadTimer = 0.0f;
    // The unloading points: objects named with "wysyp", where trailers tip
    // and landed goods are sold, found again on each unload-state tick.
    // Readers take at most MAX_UNLOAD_POINTS whatever the count says.
    HOBJECT m_hUnloadPoints[MAX_UNLOAD_POINTS] = {};
    uint32_t m_dwUnloadPoints = 0;
    // The last results of GrabPoint and WorldToLocal.
    vm::Float3 m_vLastGrabPoint{0.0f, 0.0f, 0.0f};
    vm::Float3 m_vLastWorldToLocal{0.0f, 0.0f, 0.0f};
    // The bale the player's wrapper could take now (the HUD offers its key)
    // and the time to the next search for one (RakeWrapper.cpp).
    HOBJECT WrapperCandidateBale = nullptr;
    float WrapperSearchTimer = 0.0f;

private:
    void RemoveBodiesOfObjects();
    void DeleteWorldObjects();
    void DeleteWalkingBody();
    void SyncBodiesAndVehicles(uint32_t* physicsObjects, uint32_t* activeObjects);
    void ParkingFreeze(HOBJECT object);
    void UpdateVehicle(HOBJECT object);
    void UpdateDirtWornBuffer(HOBJECT object);
    // Adds a body to the world with the default group and mask; false (and
    // logged) without a world.
    bool AddToWorld(btRigidBody* body);
    void AddDynamicBody(HOBJECT object, btCollisionShape* shape, const strDynamicBody& kind);
    void TeleportBody(HOBJECT object, const vm::Float3& position);
public:
    // Drops the broadphase pairs of a moved object.
    void CleanProxyPairs(btCollisionObject* object);
};

extern EPhysics& Physics;

// What tests may read of a 6-degree-of-freedom joint (GetJointInfo).
struct strJointInfo {
    vm::Float3 vLinearLower{0.0f, 0.0f, 0.0f}, vLinearUpper{0.0f, 0.0f, 0.0f};
    vm::Float3 vAngularLower{0.0f, 0.0f, 0.0f}, vAngularUpper{0.0f, 0.0f, 0.0f};
    vm::Float3 vFrameA{0.0f, 0.0f, 0.0f};   // origin of the frame in body A
    vm::Float3 vFrameB{0.0f, 0.0f, 0.0f};
    int32_t iSolverIterations = -1;         // -1: the world's own count
    bool bNoCollision = false;               // collisions between the two bodies off
    HOBJECT hUserA = nullptr, hUserB = nullptr;
    const void* pBodyA = nullptr;            // the two bodies, to tell which ones
    const void* pBodyB = nullptr;
    bool bLinearFrameA = false;              // 6-DOF: linear limits in frame A
    // A hinge: its axis in body A, its limit and the limit's softness, bias
    // and relaxation (the 6-DOF limits stay 0).
    bool bHinge = false;
    vm::Float3 vHingeAxisA{0.0f, 0.0f, 0.0f};
    float fHingeLow = 0.0f, fHingeHigh = 0.0f;
    float fHingeSoftness = 0.0f, fHingeBias = 0.0f, fHingeRelaxation = 0.0f;
};
// False unless the joint is a 6-degree-of-freedom one or a hinge.
bool GetJointInfo(const btTypedConstraint* joint, strJointInfo* info);
// The same for the hitch joints, whose type callers without Bullet's
// headers cannot convert.
bool GetJointInfo(const btGeneric6DofConstraint* joint, strJointInfo* info);
bool GetJointInfo(const btHingeConstraint* joint, strJointInfo* info);
// A 6-degree-of-freedom joint between the two vehicles' chassis, frames at
// their origins, added to the world with collisions between them off; null
// without both chassis or a world. The caller frees it with RemoveJoint
// (JointTools.cpp, for tests and debug tools).
btGeneric6DofConstraint* AddChassisJoint(EPhysics& physics, HOBJECT a, HOBJECT b);
void RemoveJoint(EPhysics& physics, btGeneric6DofConstraint* joint);
// The chassis moves at the velocity and its raycast vehicle measures it at
// once (GetSpeedMs answers it) through a vehicle update of no time; meant for
// a vehicle whose wheels touch nothing, since wheels on the ground would
// also push the chassis sideways.
void SetTruckVelocity(HOBJECT vehicle, const vm::Float3& velocity);

// What tests may read of the walking body (GetPlayerBodyInfo).
struct strPlayerBodyInfo {
    float fCapsuleRadius = 0.0f;
    float fCapsuleHalfHeight = 0.0f;   // of the cylinder part
    int32_t iCollisionFlags = 0;       // of the ghost object
    float fFriction = 0.0f;
    int32_t iGroup = 0;                // broadphase collision group and mask
    int32_t iMask = 0;
    HOBJECT hUser = nullptr;
    float fStepHeight = 0.0f;
    vm::Float3 vUp{0.0f, 0.0f, 0.0f};
    vm::Float3 vGravity{0.0f, 0.0f, 0.0f};
    float fJumpSpeed = 0.0f;
};
// False when there is no walking body.
bool GetPlayerBodyInfo(const EPhysics& physics, strPlayerBodyInfo* info);

// What tests may read of a raycast vehicle's wheel.
struct strTruckWheelInfo {
    float fStiffness = 0.0f;
    float fCompression = 0.0f;
    float fRelaxation = 0.0f;
    float fTravelCm = 0.0f;
    float fFrictionSlip = 0.0f;
    float fRadius = 0.0f;
    float fBrake = 0.0f;
    float fSteering = 0.0f;
    float fEngineForce = 0.0f;
    bool bFront = false;
    vm::Float3 vConnection{0.0f, 0.0f, 0.0f};
    float fSuspensionForce = 0.0f;      // the spring and damper's push of the last step
    float fMaxSuspensionForce = 0.0f;   // what the step applies of it at most
};
// The raycast vehicle's wheels; -1 when the vehicle has none.
int TruckWheelCount(const strTruck* truck);
bool GetTruckWheelInfo(const strTruck* truck, int wheel, strTruckWheelInfo* info);

// The body's state; false for a null body.
bool GetBodyInfo(const btRigidBody* body, strBodyInfo* info);

// Frees the physics shapes cached on a mesh (the mesh manager calls it when
// it releases the mesh).
void ReleaseMeshPhysics(strMesh* mesh);

// A round bale whose wrap level (fShaderValue, 0-1) is above this counts as
// wrapped: worth more at a sale, restored whole from a save, no longer taken
// by a wrapper.
constexpr float BALE_WRAPPED_ABOVE = 0.1f;

// Goods: an active object of the mesh range, not made by the world and not
// a vehicle, that is a round bale, a small bale or a pallet box (not one
// riding an orchard machine).
bool IsGoodsObject(const strObject* object);
// A bale trailer's socket name: "b01".."b09", then "b10".."b32".
void FormatBaleSocketName(int32_t number, char* name, size_t size);
// Builds the grid of the bale trailer from its sockets, its box and the
// bale's height, logging each step ("TworzDaneKostek", "Wyszlo sokecikow ").
void TworzDaneKostek(HOBJECT bale, HOBJECT trailer);

// Builds the vehicle of the object from the description.
void AddTruck(EPhysics* physics, strVehicleDsc* dsc, HOBJECT object);
// Releases the object's vehicle with its bodies, joints and part objects
// ("DestroyTruck EMPTY" when it has none).
void DestroyTruck(EPhysics* physics, HOBJECT object);
// Calls `visit` with every part object the vehicle owns (wheels, pistons,
// attachments, linkage, shafts, steering wheel, driver figure, trolley
// parts, a trailer's drawbar and thill, lamps, work objects), each once;
// nothing for a non-vehicle.
void ForEachVehiclePart(HOBJECT vehicle, void (*visit)(HOBJECT part));
// Removes and frees the two walls of a bale trailer.
void DeleteVerticalLimits(HOBJECT object, EPhysics* physics);
// The vehicle description whose prefab model equals the file name ignoring
// case, or null.
strVehicleDsc* FindVehicleDsc(const char* meshFileName);
// Marks a vehicle as standing at the player's home (its bAtHome byte, set
// when the world is finished for a vehicle within 200 of the home).
void SetTruckAtHome(HTRUCK truck);
// The vehicle's rear hitch partner (the implement or trailer behind a
// tractor), or null.
HOBJECT GetRearHitchedObject(HTRUCK truck);
// True when the vehicle is a plough ("plug").
bool IsPloughTruck(HTRUCK truck);
