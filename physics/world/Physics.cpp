// The physics world's life (create at world entry, delete at world leave)
// and the per-frame step.
#include "physics/Physics.h"

#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/ObjectBuffers.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "physics/world/PhysicsTransform.h"
#include "player/Player.h"
#include "world/MainGame.h"
#include "world/SaveMgr.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

namespace {

// Builds Bullet's world, advances it each frame and takes it apart again. Create makes the parts
// the dynamics world is assembled from, and Delete removes the bodies before the world and the
// world before those parts. In between, Update steps the world, copies the poses of awake bodies
// to their engine objects, and then does the work of each vehicle. The frame time it stores in
// m_fDt drives the parking and wake timers. A null m_dynamicsWorld means that there is no world,
// and Update then returns early.
constexpr unsigned short MAX_BROADPHASE_HANDLES = 16384;
constexpr float GRAVITY = 10.0f;
constexpr int MAX_SUBSTEPS = 4;
constexpr float FIXED_SUBSTEP = 0.01f;
constexpr float WALKING_GRAVITY = 5.0f;

// Parking freeze: a parked vehicle freezes after this long standing, the
// longer time while the world is in its first frames.
constexpr uint32_t EARLY_WORLD_FRAMES = 300;
constexpr float FREEZE_AFTER_EARLY = 15.0f;
constexpr float FREEZE_AFTER = 2.0f;
constexpr uint32_t PARKED_AWAKE_LIMIT = 80;

// After a saved game was loaded: hitches wait this many frames, the header
// trolleys are filled at the other.
constexpr uint32_t HITCH_WAIT_FRAMES = 30;
constexpr uint32_t POST_LOAD_FRAME = 44;

constexpr float DIRT_BUFFER_DISTANCE = 100.0f;

btVector3 ToBt(const vm::Float3& v) { return btVector3(v.x, v.y, v.z); }

} // namespace

EPhysics::EPhysics()
{
    for (strVehicleDsc& dsc : m_VehicleDsc) {
        dsc = strVehicleDsc{};
        InitVehicleDsc(&dsc);
    }
}
EPhysics::~EPhysics() = default;

// On false the body is still the caller's to delete. On true the world holds it until
// RemoveObjectBody or DeleteWorldObjects takes it out and frees it.
bool EPhysics::AddToWorld(btRigidBody* body)
{
    if (!m_dynamicsWorld) {
        Console.Print("!m_dynamicsWorld - CRASH in 3... 2... 1...");
        return false;
    }
    m_dynamicsWorld->addRigidBody(body);
    return true;
}

void EPhysics::Create()
{
    // The bounds must be set before the broadphase is made from them below. AddTriMeshBody passes
    // the same bounds to the triangle mesh shapes.
    m_vWorldMin = m_vDefaultWorldMin;
    m_vWorldMax = m_vDefaultWorldMax;
    m_fTruckListTimer = 0.0f;
    m_fTrailerUnloadStateTimer = 0.0f;
    m_fTrailerUnloadTimer = 0.0f;
    for (HOBJECT& truck : m_hTrucks)
        truck = nullptr;
    m_dwTrucks = 0;

    ReadVehicleScripts();

    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 4096;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
    info.m_customCollisionAlgorithmMaxElementSize = 0;
    info.m_useEpaPenetrationAlgorithm = true;
    m_collisionConfiguration = new btDefaultCollisionConfiguration(info);
    if (!m_collisionConfiguration)
        Console.Print("  m_collisionConfiguration FAILED");
    m_dispatcher = new btCollisionDispatcher(m_collisionConfiguration);
    if (!m_dispatcher)
        Console.Print("  m_dispatcher FAILED");
    // The handle count caps how many collision objects the broadphase can hold. The null makes it
    // create its own pair cache, and false keeps its ray accelerator, which serves rayTest.
    m_overlappingPairCache =
        new btAxisSweep3(ToBt(m_vWorldMin), ToBt(m_vWorldMax), MAX_BROADPHASE_HANDLES, nullptr, false);
    m_constraintSolver = new btSequentialImpulseConstraintSolver();
    if (!m_constraintSolver)
        Console.Print("  m_constraintSolver FAILED");
    m_dynamicsWorld =
        new btDiscreteDynamicsWorld(m_dispatcher, m_overlappingPairCache, m_constraintSolver, m_collisionConfiguration);
    if (!m_dynamicsWorld) {
        Console.Print("FATAL: m_dynamicsWorld NOT CREATED!");
        Console.Print("");
        return;
    }
    // Pair caching ghost objects learn of their overlaps through this callback. The pair cache
    // keeps just the pointer, so Delete frees the callback after the broadphase.
    m_pGhostPairCallback = new btGhostPairCallback();
    m_overlappingPairCache->getOverlappingPairCache()->setInternalGhostPairCallback(m_pGhostPairCallback);
    m_dynamicsWorld->setGravity(btVector3(0.0f, -GRAVITY, 0.0f));
    // Makes the first Update that gets past its checks call CreateProxies for this world.
    m_bProxiesCreated = 0;
    // No wrapper of an earlier world keeps a bale without a body.
    ReleaseWrapperBales();
}

// Must run while the world exists, since RemoveObjectBody takes each body out of it. Bodies
// removed here are gone from the world's array, so DeleteWorldObjects does not free them a second
// time.
void EPhysics::RemoveBodiesOfObjects()
{
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        strObject& object = Engine.m_hObjects[i];
        if (object.bActive && object.pBody)
            RemoveObjectBody(&object);
        // A vehicle still standing gives back what it made with the world.
        if (object.bActive && object.hTruck)
            DestroyTruck(this, &object);
    }
}

void EPhysics::DeleteWalkingBody()
{
    if (!m_pCharacter && !m_pGhostObject)
        return;
    // The world holds bare pointers to the ghost and the controller, so each is taken out of it
    // before being freed. The shape is reached through the ghost and therefore goes first.
    if (m_pGhostObject) {
        m_dynamicsWorld->removeCollisionObject(m_pGhostObject);
        delete m_pGhostObject->getCollisionShape();
    }
    if (m_pCharacter)
        m_dynamicsWorld->removeAction(m_pCharacter);
    delete m_pGhostObject;
    delete m_pCharacter;
    m_pGhostObject = nullptr;
    m_pCharacter = nullptr;
}

void EPhysics::DeleteWorldObjects()
{
    btCollisionObjectArray& objects = m_dynamicsWorld->getCollisionObjectArray();
    // Going from the end keeps the remaining indices valid while removal shrinks the array: with
    // three objects the order is 2, 1, 0. Shapes are not freed here, as several bodies may share
    // one.
    for (int i = m_dynamicsWorld->getNumCollisionObjects() - 1; i >= 0; --i) {
        btCollisionObject* object = objects[i];
        if (btRigidBody* body = btRigidBody::upcast(object))
            delete body->getMotionState();
        m_dynamicsWorld->removeCollisionObject(object);
        delete object;
    }
}

void EPhysics::Delete()
{
    DeleteProxies();
    SetVehicleDscCount(0);
    // A bale held by a wrapper gets its body back first, so that it goes
    // with the others and no wrapper's bale outlives the world.
    ReleaseWrapperBales();
    if (!m_dynamicsWorld)
        return;

    DeleteTerrainPhysics();
    DeleteWaterBody();
    DeleteWalkingBody();
    // Objects that still have bodies give them back whole (body, motion
    // states and own shapes), so nothing they own outlives the world.
    RemoveBodiesOfObjects();
    DeleteWorldObjects();

    // Shapes go after the bodies, which merely point at them.
    for (btCollisionShape* shape : m_collisionShapes)
        delete shape;
    m_collisionShapes.clear();
    // The world does not own its solver, dispatcher, configuration or broadphase but still uses
    // them while being destroyed, so it goes before them. The dispatcher draws on the
    // configuration's pools and goes before it.
    delete m_dynamicsWorld;
    m_dynamicsWorld = nullptr;
    delete m_constraintSolver;
    m_constraintSolver = nullptr;
    Console.Print("  m_constraintSolver clear");
    Console.Print("  m_overlappingPairCache clear");
    delete m_dispatcher;
    m_dispatcher = nullptr;
    Console.Print("  m_dispatcher clear");
    delete m_collisionConfiguration;
    m_collisionConfiguration = nullptr;
    Console.Print("  m_collisionConfiguration clear");

    // DeleteWorldObjects frees bodies without touching their engine objects, so any pointer left
    // on an active object is cleared here.
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
        if (Engine.m_hObjects[i].bActive)
            Engine.m_hObjects[i].pBody = nullptr;

    delete m_overlappingPairCache;
    m_overlappingPairCache = nullptr;
    delete m_pGhostPairCallback;
    m_pGhostPairCallback = nullptr;
    Console.Print("Physics deleted OK.");
}

void EPhysics::StepWorld(float dt)
{
    // Bullet runs whole substeps of 0.01 s and carries the rest over: 0.025 s gives two substeps
    // and leaves 0.005 s. Beyond four substeps the time is dropped, so a frame of 0.1 s moves the
    // world by 0.04 s.
    if (m_dynamicsWorld)
        m_dynamicsWorld->stepSimulation(dt, MAX_SUBSTEPS, FIXED_SUBSTEP);
}

void EPhysics::ParkingFreeze(HOBJECT object)
{
    strTruck* truck = object->hTruck;
    if (!truck->bParked)
        return;
    truck->fParkedTime += m_fDt;
    // The parked time also counts during the early frames. A vehicle parked for 6 s by then stays
    // unfrozen below frame 300 and can freeze once that frame is reached, as 6 is over 2.
    const float freezeAfter = MainGame.m_StartupFrames < EARLY_WORLD_FRAMES ? FREEZE_AFTER_EARLY : FREEZE_AFTER;
    if (truck->fParkedTime > freezeAfter && !truck->bFrozen && truck->dwAwakeCounter == 0 && CanFreezeTruck(object))
        FreezeTruck(object);
    // The counter falls by one per frame and holds off freezing until it is 0. A value of 200 is
    // cut to 80 and leaves this call as 79.
    if (truck->dwAwakeCounter > PARKED_AWAKE_LIMIT)
        truck->dwAwakeCounter = PARKED_AWAKE_LIMIT;
    if (truck->dwAwakeCounter > 0)
        --truck->dwAwakeCounter;
}

// Adds to both counters without clearing them, so the caller must start them at 0.
void EPhysics::SyncBodiesAndVehicles(uint32_t* physicsObjects, uint32_t* activeObjects)
{
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        strObject& object = Engine.m_hObjects[i];
        if (!object.bActive)
            continue;
        if (object.pBody && !object.bStaticBody) {
            ++*physicsObjects;
            const int state = object.pBody->getActivationState();
            // A sleeping or disabled body is not moved by the step, so its object keeps its
            // transform and is not counted as active.
            if (state != ISLAND_SLEEPING && state != DISABLE_SIMULATION) {
                strOrientation orientation;
                vm::Float3 position{0.0f, 0.0f, 0.0f};
                BodyToPosRot(object.pBody, &orientation, &position);
                Engine.SetObjectTransform(&object, &position, &orientation, false, false);
                ++*activeObjects;
            }
        }
        if (object.hTruck && !object.bAIVehicle) {
            RefreshMachine(&object);
            if (object.hTruck && object.hTruck->hCarriedHeader)
                CarryHeaderOnTrolley(&object);
            DecayTruckCounter(&object);
        }
        // Runs after the object has taken its pose from the body, so the carry calls see where
        // this step left the carrier.
        if (object.hTruck) {
            CarrySocketBales(&object);
            CarryLoadedBales(&object);
        }
        if (object.hTruck)
            ParkingFreeze(&object);
    }
}

void EPhysics::UpdateDirtWornBuffer(HOBJECT object)
{
    if (object->hTruck->bFrozen || object->fCameraDistance >= DIRT_BUFFER_DISTANCE)
        return;
    // The buffer is made at the first dirt or wear. Once it exists it is written even at zero, so
    // a vehicle that was washed does not keep showing old dirt.
    if ((object->fDirt > 0.0f || object->fWear > 0.0f) && !object->pMachineBuffer)
        CreateMachineBuffer(object);
    if (object->pMachineBuffer)
        WriteMachineBuffer(object, object->fDirt, object->fWear);
}

void EPhysics::UpdateVehicle(HOBJECT object)
{
    UpdateDirtWear(object);
    SteerTowedWheels(object);
    strTruck* truck = object->hTruck;
    if (!truck)
        return;

    // Wakes the chassis once, when the timer runs out. With 0.03 s left and frames of 0.02 s, the
    // second frame takes it below zero, and later frames skip this block.
    if (truck->fWakeTimer > 0.0f) {
        truck->fWakeTimer -= m_fDt;
        // setActivationState leaves a body that never sleeps or is disabled as it is.
        if (truck->fWakeTimer <= 0.0f && truck->m_carChassis)
            truck->m_carChassis->setActivationState(ACTIVE_TAG);
    }

    // In a world from a save, pending joins stay queued up to frame 30 and are handled from frame
    // 31 on.
    if (!SaveMgr.m_bWorldFromSave || SaveMgr.m_FramesSinceLoad > HITCH_WAIT_FRAMES) {
        if (HOBJECT partner = truck->hPendingRearPartner) {
            // A delay of 2 falls to 1, then to 0, and the join is made in the third frame. The
            // hPending3PPartner block below uses the same counter.
            if (truck->iHitchDelay == 0) {
                Zaczep(object, partner);
                truck->hPendingRearPartner = nullptr;
            }
            if (truck->iHitchDelay > 0)
                --truck->iHitchDelay;
        }
        if (HOBJECT header = truck->hPendingHeader) {
            ZaczepHeder(object, header);
            truck->hPendingHeader = nullptr;
        }
        if (HOBJECT implement = truck->hPending3PPartner) {
            if (truck->iHitchDelay == 0) {
                Zaczep3P(object, implement);
                truck->hPending3PPartner = nullptr;
            }
            if (truck->iHitchDelay > 0)
                --truck->iHitchDelay;
        }
        if (HOBJECT target = truck->hPendingGrab) {
            GrabObject(object, target);
            truck->hPendingGrab = nullptr;
        }
    }

    UpdateDirtWornBuffer(object);
}

void EPhysics::Update()
{
    if (!m_dynamicsWorld) {
        Console.Print("!m_dynamicsWorld");
        return;
    }
    if (!g_Settings.UpdatePhysics)
        return;
    m_fDt = Engine.m_FrameTime;
    if (!m_bProxiesCreated) {
        CreateProxies();
        m_bProxiesCreated = 1;
    }
    // Hitches can be made from frame 31 on, so this comes 13 frames after the first of them could
    // be.
    if (SaveMgr.m_bWorldFromSave && SaveMgr.m_FramesSinceLoad == POST_LOAD_FRAME)
        PostLoadUpdate();
    RebuildTruckList();
    UpdateTrailerUnloadState();
    UpdateProxies();

    StepWorld(m_fDt);

    uint32_t physicsObjects = 0;
    uint32_t activeObjects = 0;
    SyncBodiesAndVehicles(&physicsObjects, &activeObjects);

    if (m_pCharacter && !m_bPlayerHidden) {
        // Set after the step, so the new gravity acts from the next step on. Standing on an object
        // turns it off.
        const float gravity = Player.m_hGroundObject ? 0.0f : WALKING_GRAVITY;
        m_pCharacter->setGravity(btVector3(0.0f, -gravity, 0.0f));
    }

    // A separate pass, because UpdateVehicle can join two vehicles: by now both have taken their
    // poses from this step, whichever comes first in the array.
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        strObject& object = Engine.m_hObjects[i];
        if (object.bActive && object.hTruck)
            UpdateVehicle(&object);
    }

    Console.SetValue("NumPhysicsObjects", static_cast<float>(physicsObjects), 0);
    Console.SetValue("NumActivePhysicsObjects", static_cast<float>(activeObjects), 0);
}
