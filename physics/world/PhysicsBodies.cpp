// Collision bodies of engine objects: static triangle meshes and boxes of the
// scenery, dynamic boxes, cylinders, spheres and convex hulls of loose
// objects, and moving and removing them with their objects.
#include "physics/Physics.h"

#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "physics/world/PhysicsTransform.h"
#include "render/meshes/MeshMgr.h"
#include "world/SaveMgr.h"

#include <btBulletDynamicsCommon.h>

#include <cstdio>

namespace {

constexpr float TERRAIN_MESH_FRICTION = 2.0f;
constexpr float STATIC_MESH_FRICTION = 2.7f;
constexpr float STATIC_BOX_FRICTION = 0.21f;
constexpr float DEFAULT_MASS = 8.0f;
constexpr float ROUND_BALE_MASS = 80.0f;
constexpr float HULL_BALE_MASS = 20.0f;

constexpr int32_t KIND_BOX = 1;
constexpr int32_t KIND_CYLINDER = 2;
constexpr int32_t KIND_SPHERE = 3;
constexpr int32_t KIND_CONVEX_HULL = 4;
constexpr const char* BALE_FILE = "hay.x";
constexpr const char* BALE_HULL_FILE = "prefabs\\pojazdy\\baller01_A\\hay_physics.x";

bool IsMeshObject(const strObject* object) { return object && object->bActive && object->ObjectType == OBJECT_MESH; }

btTransform ObjectTransform(const strObject* object)
{
    btTransform transform;
    PosRotToTransform(&object->Orientation, &object->vPosition, &transform);
    return transform;
}

// Half extents of the object's local box times its scale.
btVector3 HalfExtents(const strObject* object)
{
    return btVector3(0.5f * object->vScale.x * (object->vMeshMax.x - object->vMeshMin.x),
                     0.5f * object->vScale.y * (object->vMeshMax.y - object->vMeshMin.y),
                     0.5f * object->vScale.z * (object->vMeshMax.z - object->vMeshMin.z));
}

// The old shape and motion state go; a new motion state at the object.
void ReplaceShapeAndMotionState(strObject* object, btCollisionShape* shape)
{
    delete object->pBodyShape;
    delete object->pMotionState;
    object->pBodyShape = shape;
    object->pMotionState = new btDefaultMotionState(ObjectTransform(object));
}

bool HasCollisionData(const strMesh* mesh) { return !mesh->CollisionVertices.empty() && !mesh->CollisionIndices.empty(); }

// The mesh's shared triangle array and shape, made on first use. Indices
// come from model files: a mesh with one outside its vertices gets none.
btBvhTriangleMeshShape* SharedTriangleShape(strMesh* mesh, const btVector3& worldMin, const btVector3& worldMax)
{
    if (!mesh->pCollisionArray) {
        const size_t vertices = mesh->CollisionVertices.size();
        for (uint32_t index : mesh->CollisionIndices)
            if (index >= vertices) {
                Console.Print("!indvertexArray");
                return nullptr;
            }
        mesh->pCollisionArray = new btTriangleIndexVertexArray(
            static_cast<int>(mesh->CollisionIndices.size() / 3), reinterpret_cast<int*>(mesh->CollisionIndices.data()),
            static_cast<int>(3 * sizeof(uint32_t)), static_cast<int>(vertices),
            reinterpret_cast<btScalar*>(mesh->CollisionVertices.data()), static_cast<int>(sizeof(strCollisionVertex)));
        if (!mesh->pCollisionArray) {
            Console.Print("!indvertexArray");
            return nullptr;
        }
    }
    if (!mesh->pCollisionShape) {
        mesh->pCollisionShape = new btBvhTriangleMeshShape(mesh->pCollisionArray, true, worldMin, worldMax, true);
        if (!mesh->pCollisionShape)
            Console.Print("!trimeshShape");
    }
    return mesh->pCollisionShape;
}

void LogNoMesh(const strObject* object) { LogStr3("Fatal: ", object->szName, " -> strMeshMgr=NULL!"); }

// A body that could not be made leaves nothing behind on its object.
void DropShapeAndMotionState(strObject* object)
{
    delete object->pBodyShape;
    delete object->pMotionState;
    object->pBodyShape = nullptr;
    object->pMotionState = nullptr;
}

} // namespace

void ReleaseMeshPhysics(strMesh* mesh)
{
    if (!mesh)
        return;
    delete mesh->pCollisionShape;
    delete mesh->pCollisionArray;
    mesh->pCollisionShape = nullptr;
    mesh->pCollisionArray = nullptr;
}

void EPhysics::AddTriMeshBody(HOBJECT object)
{
    if (!IsMeshObject(object) || FindVehicleDsc(object->szFileName))
        return;
    strMesh* mesh = object->pStrMesh;
    if (!mesh) {
        LogNoMesh(object);
        return;
    }
    if (!HasCollisionData(mesh))
        return;
    // A second body would leave the first in the world with a freed motion state.
    RemoveObjectBody(object);
    delete object->pMotionState;
    object->pMotionState = new btDefaultMotionState(ObjectTransform(object));

    btBvhTriangleMeshShape* shape = SharedTriangleShape(
        mesh, btVector3(m_vWorldMin.x, m_vWorldMin.y, m_vWorldMin.z), btVector3(m_vWorldMax.x, m_vWorldMax.y, m_vWorldMax.z));
    if (!shape) {
        DropShapeAndMotionState(object);
        return;
    }
    // The shared shape never goes into the object's shape pointer, so
    // removing the body never frees it. The object's scale is not applied.
    btRigidBody* body = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(0.0f, object->pMotionState, shape));
    if (!body) {
        Console.Print("!mRigidBody");
        DropShapeAndMotionState(object);
        return;
    }
    if (!AddToWorld(body)) {
        delete body;
        DropShapeAndMotionState(object);
        return;
    }
    body->setFriction(object->bTerrain ? TERRAIN_MESH_FRICTION : STATIC_MESH_FRICTION);
    body->setUserPointer(object);
    object->pBody = body;
    object->bStaticBody = 1;
}

void EPhysics::AddBoxBody(HOBJECT object)
{
    if (!IsMeshObject(object))
        return;
    RemoveObjectBody(object);
    // Centred on the object's origin, not on its box's centre.
    ReplaceShapeAndMotionState(object, new btBoxShape(HalfExtents(object)));
    btRigidBody* body =
        new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(0.0f, object->pMotionState, object->pBodyShape));
    if (!body) {
        Console.Print("!mRigidBody");
        DropShapeAndMotionState(object);
        return;
    }
    if (!AddToWorld(body)) {
        delete body;
        DropShapeAndMotionState(object);
        return;
    }
    body->setFriction(STATIC_BOX_FRICTION);
    body->setUserPointer(object);
    object->pBody = body;
    object->bStaticBody = 1;
}

void EPhysics::AddPhysicsObject(HOBJECT object, strObjectPhysics* physics)
{
    if (!object)
        return;
    strObjectPhysics defaults;
    defaults.iBodyKind = KIND_BOX;
    defaults.fMass = DEFAULT_MASS;
    strObjectPhysics* desc = physics ? physics : &defaults;
    if (object->pBody)
        RemoveObjectBody(object);
    if (ContainsNoCase(object->szFileName, BALE_FILE)) {
        object->bBale = 1;
        object->bBaleWrap = 1;   // the bale-wrap pass draws its wrap
        desc->iBodyKind = KIND_CONVEX_HULL;
        std::snprintf(desc->szPrefab, sizeof(desc->szPrefab), "%s", BALE_HULL_FILE);
        AddConvexHullObject(object, desc);
        return;
    }
    switch (desc->iBodyKind) {
    case KIND_BOX: AddBoxObject(object, desc); break;
    case KIND_CYLINDER: AddCylinderObject(object, desc); break;
    case KIND_SPHERE: AddSphereObject(object, desc); break;
    case KIND_CONVEX_HULL: AddConvexHullObject(object, desc); break;
    default: break;
    }
}

// The steps the four dynamic kinds share; takes the shape.
//
// Bullet's deactivation time is the time a body has been resting so far:
// setting it to 5 (or 15 for a hay bale) made a body created at rest in the
// air fall asleep after its first substep and hang there. New bodies start
// with it at 0, so each sleeps once it has rested Bullet's 2 s.
struct strDynamicBody {
    float mass;
    float inertiaMass;   // the mass the inertia is computed for
    bool damping;
    float linearDamping, angularDamping;
    float friction;      // 0: Bullet's default
};

void EPhysics::AddDynamicBody(HOBJECT object, btCollisionShape* shape, const strDynamicBody& kind)
{
    ReplaceShapeAndMotionState(object, shape);
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    shape->calculateLocalInertia(kind.inertiaMass, inertia);
    btRigidBody* body =
        new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(kind.mass, object->pMotionState, shape, inertia));
    if (!body) {
        Console.Print("!mRigidBody");
        DropShapeAndMotionState(object);
        return;
    }
    if (kind.damping)
        body->setDamping(kind.linearDamping, kind.angularDamping);
    if (kind.friction > 0.0f)
        body->setFriction(kind.friction);
    if (!AddToWorld(body)) {
        delete body;
        DropShapeAndMotionState(object);
        return;
    }
    body->setUserPointer(object);
    object->pBody = body;
    // A dynamic body no longer counts as static ground.
    SetObjectFlags(OBJFLAG_SKY_DYNAMIC, object, OBJFLAG_SKY_DYNAMIC | OBJFLAG_COLLISION);
}

void EPhysics::AddBoxObject(HOBJECT object, strObjectPhysics* physics)
{
    if (!IsMeshObject(object) || !physics)
        return;
    const float mass = physics->fMass;
    AddDynamicBody(object, new btBoxShape(HalfExtents(object)), {mass, mass, false, 0.0f, 0.0f, 0.0f});
}

void EPhysics::AddCylinderObject(HOBJECT object, strObjectPhysics* physics)
{
    if (!IsMeshObject(object) || !physics)
        return;
    const bool bale = object->bBale != 0;
    const float mass = bale ? ROUND_BALE_MASS : physics->fMass;
    AddDynamicBody(object, new btCylinderShape(HalfExtents(object)),
                   {mass, 12.0f * mass, true, 0.04f, 0.75f, bale ? 290.0f : 2.0f});
}

void EPhysics::AddSphereObject(HOBJECT object, strObjectPhysics* physics)
{
    if (!IsMeshObject(object) || !physics)
        return;
    const float mass = physics->fMass;
    AddDynamicBody(object, new btSphereShape(HalfExtents(object).length()),
                   {mass, mass, true, 0.5f, 0.5f, 0.0f});
    if (object->pBody)
        object->pBody->setActivationState(DISABLE_DEACTIVATION);
}

void EPhysics::AddConvexHullObject(HOBJECT object, strObjectPhysics* physics)
{
    if (!IsMeshObject(object) || !physics)
        return;
    HOBJECT hullObject = Engine.FindOrAddMeshByFile(physics->szPrefab);
    if (!hullObject) {
        LogStr2("FATAL - cannot create physics object ", physics->szPrefab);
        return;
    }
    const strMesh* mesh = hullObject->pStrMesh;
    if (!mesh) {
        LogNoMesh(hullObject);
        return;
    }
    if (mesh->CollisionVertices.empty())
        return;
    // The hull is not scaled by the object's scale.
    btConvexHullShape* hull =
        new btConvexHullShape(reinterpret_cast<const btScalar*>(mesh->CollisionVertices.data()),
                              static_cast<int>(mesh->CollisionVertices.size()), sizeof(strCollisionVertex));
    if (!hull) {
        LogStr3("FATAL - no btConvexHullShape for ", hullObject->szName, " - CRASH in 3... 2... 1...");
        return;
    }
    const bool bale = object->bBale != 0;
    const float mass = bale ? HULL_BALE_MASS : physics->fMass;
    AddDynamicBody(object, hull,
                   {mass, 8.0f * mass, true, 0.06f, 0.65f, bale ? 590.0f : 2.0f});
}

void EPhysics::SetBodyTransformFromObject(HOBJECT object, const vm::Float3* position, const strOrientation* orientation)
{
    if (!object || !position || !orientation || !object->pBody)
        return;
    btRigidBody* body = object->pBody;
    if (object->bStaticBody && !object->bKinematic && !SaveMgr.m_bLoading) {
        object->bKinematic = 1;
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
    }
    btTransform transform;
    PosRotToTransform(orientation, position, &transform);
    if (object->bStaticBody && object->pMotionState)
        object->pMotionState->setWorldTransform(transform);
    body->setWorldTransform(transform);
}

void EPhysics::RemoveObjectBody(HOBJECT object)
{
    if (!object || !object->pBody)
        return;
    // No grab joint may outlive the body it holds.
    ReleaseGrabsOn(object);
    if (m_dynamicsWorld)
        m_dynamicsWorld->removeRigidBody(object->pBody);
    delete object->pBody;
    delete object->pMotionState;
    delete object->pBodyShape;
    delete object->pMotionState2;
    delete object->pBodyShape2;
    object->pBody = nullptr;
    object->pMotionState = nullptr;
    object->pBodyShape = nullptr;
    object->pMotionState2 = nullptr;
    object->pBodyShape2 = nullptr;
    // The kind of the body goes with it: a body made later (a static object
    // picked up and thrown gets a dynamic one) is followed by the step.
    object->bStaticBody = 0;
    object->bKinematic = 0;
}

void EPhysics::TeleportBodyToObject(HOBJECT object)
{
    if (!object || !object->hTruck)
        return;
    if (!object->pBody) {
        PutChassisBack(object);
        return;
    }
    TeleportBody(object, object->vPosition);
}

void EPhysics::TeleportBodyBelowObject(HOBJECT object)
{
    if (!object || !object->hTruck)
        return;
    if (!object->pBody) {
        HoldChassisBelow(object);
        return;
    }
    vm::Float3 below = object->vPosition;
    below.y -= TELEPORT_BELOW;
    TeleportBody(object, below);
}

void EPhysics::TeleportBody(HOBJECT object, const vm::Float3& position)
{
    btTransform transform;
    PosRotToTransform(&object->Orientation, &position, &transform);
    object->pBody->setWorldTransform(transform);
    CleanProxyPairs(object->pBody);
}

void EPhysics::CleanProxyPairs(btCollisionObject* object)
{
    if (m_dynamicsWorld && object->getBroadphaseHandle())
        m_overlappingPairCache->getOverlappingPairCache()->cleanProxyFromPairs(object->getBroadphaseHandle(),
                                                                              m_dispatcher);
}
