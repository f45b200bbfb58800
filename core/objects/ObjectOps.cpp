// Object operations besides transforms, sounds and effects: flags, light
// range and cone, the physics description and pushes, the road, blinking and
// light-control blocks, skinned-mesh animation, sockets, and reading the
// position and orientation back.
#include "core/objects/ObjectOps.h"

#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/ObjectBlocks.h"
#include "physics/Physics.h"
#include "render/meshes/MeshSockets.h"
#include "render/skin/SkinMesh.h"
#include "world/MainGame.h"

#include <cstdio>
#include <cstring>

namespace {

// The physics world builds bodies only from this start-up frame on; earlier
// the world is still being read.
constexpr uint32_t PHYSICS_START_FRAME = 2;

bool IsActiveMesh(const strObject* object)
{
    return object && object->bActive && object->ObjectType == OBJECT_MESH;
}

// The instance of a skinned mesh whose model is loaded, or null.
ESkinMesh* LoadedSkinMesh(const strObject* object)
{
    if (!object || !object->bActive || object->ObjectType != OBJECT_SKINMESH)
        return nullptr;
    ESkinMesh* instance = object->pSkinMesh;
    // An instance can exist before its model does, so both are checked and callers need only one
    // null test.
    return instance && instance->m_pStr ? instance : nullptr;
}

} // namespace

void GetObjectPosition(HOBJECT object, vm::Float3* position)
{
    if (object && position)
        *position = object->vPosition;
}

void GetObjectOrientation(HOBJECT object, strOrientation* orientation)
{
    if (!object || !orientation || object->ObjectType == OBJECT_LIGHT)
        return;
    CopyOrientation(orientation, &object->Orientation);
}

void SetObjectFlags(uint32_t value, HOBJECT object, uint32_t mask)
{
    if (!object)
        return;
    const uint32_t before = object->dwFlags;
    // Only bits in the mask change: flags 0x1 with value 0x4 and mask 0x4 become 0x5, while value
    // 0 with the same mask clears 0x4 and keeps 0x1.
    object->dwFlags = (before & ~mask) | (value & mask);
    object->bVisible = (object->dwFlags & OBJFLAG_DRAWABLE) ? 1 : 0;
    // Compares the flags before and after, so setting a collision bit that was already set does
    // not rebuild the matrices.
    const bool gainsCollision = !(before & OBJFLAG_COLLISION) && (object->dwFlags & OBJFLAG_COLLISION);
    if (object->ObjectType == OBJECT_MESH && gainsCollision)
        UpdateObjectMatrix(object);
}

void SetLightRange(HOBJECT object, float range)
{
    if (!object || !IsLightOrProjector(object))
        return;
    // The range is stored in fRadius before the matrices are updated, so the update sees the new
    // value.
    object->fRadius = range;
    UpdateObjectMatrix(object);
}

void SetProjectorCone(HOBJECT object, float angle)
{
    if (!object || !IsLightOrProjector(object))
        return;
    object->fCone = angle;
    UpdateObjectMatrix(object);
}

int SetObjectPhysics(HOBJECT object, const strObjectPhysics* physics)
{
    if (!object || object->ObjectType != OBJECT_MESH)
        return 0;
    if (!physics) {
        // Only the description is freed. An existing body stays until RemoveObjectPhysics is
        // called.
        delete object->pPhysics;
        object->pPhysics = nullptr;
        return 1;
    }
    // An existing block is overwritten in place. If the object already has a body, the new
    // description is stored but the body is not made again here.
    if (!object->pPhysics)
        object->pPhysics = new strObjectPhysics();
    *object->pPhysics = *physics;
    // Objects of the world file get their body when they are finished.
    if (MainGame.m_StartupFrames >= PHYSICS_START_FRAME && !object->pBody && !object->bWorldFile)
        Physics.AddPhysicsObject(object, object->pPhysics);
    // 1 means that the description was accepted, not that a body now exists.
    return 1;
}

void RemoveObjectPhysics(HOBJECT object)
{
    if (!object || object->ObjectType != OBJECT_MESH || !object->pBody)
        return;
    // The body is removed while the object still points to it; the pointer is cleared afterwards.
    // The description in pPhysics is kept.
    Physics.RemoveObjectBody(object);
    object->pBody = nullptr;
}

void PutForceToObject(HOBJECT object, const vm::Float3* force)
{
    if (!IsActiveMesh(object))
        return;
    if (!object->pBody)
        Physics.AddPhysicsObject(object, nullptr);
    // Tested again because the attempt above may not have produced a body; the push is then
    // dropped, with a log line only in debug mode.
    if (!object->pBody) {
        if (g_Settings.Debug)
            LogStr3("PutForceToObject: ", object->szName, " nie ma fizyki!");
        return;
    }
    if (g_Settings.Debug)
        LogStr2("PutForceToObject ", object->szName);
    Physics.BounceObject(force, object);
}

void InitRoadParams(strRoadParams* road)
{
    if (!road)
        return;
    // Clears everything first, so the fences and the road start switched off with empty part
    // names; only the non-zero defaults follow.
    std::memset(static_cast<void*>(road), 0, sizeof(*road));
    road->bLeftFlag = 1;
    road->bRightFlag = 1;
    road->fFence[0] = 5.0f;
    road->fFence[1] = 5.0f;
    std::snprintf(road->szRoadTexture, sizeof(road->szRoadTexture), "%s", "ter_road001.tga");
    road->fRoad[0] = 8.0f;
    road->fRoad[1] = 6.0f;
    road->fRoad[2] = 4.0f;
    road->fRoad[3] = 8.0f;
}

void SetObjectRoad(const strRoadParams* road, HOBJECT object)
{
    // A null road is ignored and does not remove the block, unlike null blinking or light control.
    if (!object || !object->bActive || !road)
        return;
    if (!object->pRoadParams) {
        object->pRoadParams = new strRoadParams;
        InitRoadParams(object->pRoadParams);
    }
    *object->pRoadParams = *road;
}

void SetObjectBlinking(const strBlinking* blinking, HOBJECT object)
{
    if (!object || !object->bActive)
        return;
    // Every call replaces the block, so a pointer kept to the earlier pBlinking is invalid
    // afterwards.
    delete object->pBlinking;
    object->pBlinking = blinking ? new strBlinking(*blinking) : nullptr;
}

void SetObjectLightControl(const strLightControl* control, HOBJECT object)
{
    if (!object || IsLightOrProjector(object))
        return;
    // A block whose first switch is off counts as null: its second switch and light names are not
    // stored, and GetObjectLightControl then returns a zeroed block.
    if (!control || !control->bForceLightControl) {
        delete object->pLightControl;
        object->pLightControl = nullptr;
        return;
    }
    if (!object->pLightControl)
        object->pLightControl = new strLightControl();
    *object->pLightControl = *control;
}

void GetObjectLightControl(strLightControl* control, HOBJECT object)
{
    if (!control || !object)
        return;
    *control = object->pLightControl ? *object->pLightControl : strLightControl{};
}

void SetObjectAnimTime(HOBJECT object, float time)
{
    // Without a loaded model the time is dropped, not kept for later.
    if (ESkinMesh* instance = LoadedSkinMesh(object)) {
        // Setting a time also ends a hold.
        instance->m_bHold = 0;
        instance->m_fTime = time;
    }
}

bool PlayObjectAnimation(HOBJECT object, const char* animation, int mode, float speed)
{
    if (!object || !animation || object->ObjectType != OBJECT_SKINMESH)
        return false;
    ESkinMesh* instance = object->pSkinMesh;
    // The log line covers both a skinned mesh without an instance and an instance that lacks the
    // animation.
    if (!instance || !instance->HasAnimation(animation))
        LogStr3(object->szName, " - NO ANIMATION ", animation);
    // Needs a loaded model. A name reported as absent above is still passed on, so the instance
    // decides what to do with it.
    if (instance && instance->m_pStr)
        instance->SetAnimation(animation, mode != 0, speed);
    return false;
}

bool IsObjectAnimationDone(HOBJECT object)
{
    if (!object)
        return false;
    // Other kinds have nothing to play and count as done, so code waiting for the end does not
    // wait forever on them. A skinned mesh without an instance reports false instead.
    if (object->ObjectType != OBJECT_SKINMESH)
        return true;
    return object->pSkinMesh ? object->pSkinMesh->IsAnimationFinished() : false;
}

bool GetObjectSocket(HOBJECT object, const char* socket, vm::Float3* position, strOrientation* orientation)
{
    if (!object || !socket || !position)
        return false;
    switch (object->ObjectType) {
    case OBJECT_MESH:
        // Returning here leaves the caller's orientation untouched when the mesh has no such
        // socket.
        if (!MeshSocketsMgr::GetSocketPosition(object, socket, position))
            return false;
        if (orientation)
            CopyOrientation(orientation, &object->Orientation);
        return true;
    case OBJECT_SKINMESH:
        // The instance fills both outputs itself, and orientation may arrive there as null.
        return object->pSkinMesh && object->pSkinMesh->GetSocket(socket, position, orientation);
    default:
        return false;
    }
}
