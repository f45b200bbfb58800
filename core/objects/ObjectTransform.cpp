// Placing, turning and scaling engine objects, and the matrices, bounds and
// constant blocks that follow from them. Moving an object keeps its attached
// effect, its sound, its physics body and its pallet surface with it.
#include "core/engine/Engine.h"

#include "audio/SoundMgr.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectBuffers.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/ObjectStamp.h"
#include "environment/FX.h"
#include "physics/Physics.h"
#include "player/Player.h"
#include "render/meshes/MeshMgr.h"

#include <atomic>
#include <cmath>

namespace {

// Per slot of the object table: how often its world matrix was set.
std::atomic<uint32_t> g_WorldStamps[MAX_OBJECTS];

// The near plane for the perspective in UpdateProjector. It has to stay above zero and below the
// projector's fRadius, which serves as the far plane.
constexpr float PROJECTOR_NEAR = 0.1f;

// The object's attached effect while the instance is still that spawn.
strFXInstance* AttachedEffect(HOBJECT object)
{
    return CFX::IsSameEffect(object->pEffect, object->dwEffectNumber) ? object->pEffect : nullptr;
}

// Moving the object under the player's feet marks him placed, and a playing
// sound of the object moves with it.
void SoundFollows(HOBJECT object)
{
    if (!object->bActive || IsLightOrProjector(object))
        return;
    if (object == Player.m_hGroundObject)
        Player.m_bPlaced = 1;
    // The sound is placed from vPosition, so callers store the new position before they come here.
    const strObjectSound* sound = object->pObjectSound;
    if (sound && sound->hSound && SoundMgr.IsSoundPlaying(sound->hSound))
        SoundMgr.SetSoundPosition(&object->vPosition, sound->hSound);
}

// The surface inside a box is itself a mesh moved through SetObjectTransform, so this runs again
// for the surface. The nesting stops there because AddObject leaves bPalletBox zero on a new
// object.
void PalletFollows(HOBJECT object)
{
    if (object->bPalletBox)
        UpdatePalletBoxContents(object);
}

// Reads mRotation, not qRotation: whoever writes a quaternion must run UpdateOrientation first, as
// UpdateTie does, or the object keeps its old turn.
vm::Matrix RotationOf(const strObject* object)
{
    return vm::LoadFloat4x4(object->Orientation.mRotation);
}

// World, transposed and inverse matrices from a world matrix.
void StoreWorld(strObject* object, const vm::Matrix& world)
{
    // The stamp is found by iSlot, which AddObject sets before it places the object.
    BumpObjectWorldStamp(object->iSlot);
    vm::StoreFloat4x4(object->mWorld, world);
    vm::StoreFloat4x4(object->mWorldT, vm::MatrixTranspose(world));
    // A scale of zero on one axis has no inverse, and ObjectWorldToLocal depends on this matrix.
    vm::StoreFloat4x4(object->mWorldInv, vm::MatrixInverse(world));
}

// World box of a mesh: its local box's corners through the world matrix. The
// matrix is affine (scale, rotation, translation), so each corner is the
// lowest corner plus the box's three world edges, each taken or not.
void UpdateMeshBounds(strObject* object, const vm::Matrix& world)
{
    const strMesh* mesh = object->pStrMesh;
    if (!mesh)
        return;
    const vm::Float3& lo = mesh->vBoxMin;
    const vm::Float3& hi = mesh->vBoxMax;
    // With w at 1 the translation is included here once; the edges below are pure directions and
    // must not carry it.
    const vm::Vector base = vm::Vector3Transform(vm::Vector{lo.x, lo.y, lo.z, 1.0f}, world);
    // Rows 0 to 2 of the world matrix are the images of the local axes. A box 2 wide in x under a
    // scale of 3 and no turn gives the edge (6, 0, 0).
    const vm::Vector edge[3] = {vm::VectorScale(world.r[0], hi.x - lo.x), vm::VectorScale(world.r[1], hi.y - lo.y),
                                vm::VectorScale(world.r[2], hi.z - lo.z)};
    float boxMin[3] = {base.x, base.y, base.z};
    float boxMax[3] = {base.x, base.y, base.z};
    // The bits of i choose the edges: bit 0 is x, bit 1 is y and bit 2 is z. Corner 0 is the box's
    // low corner, corner 5 (binary 101) adds the x and z edges, and corner 7 is the high corner.
    for (int i = 0; i < 8; ++i) {
        float p[3] = {base.x, base.y, base.z};
        for (int axis = 0; axis < 3; ++axis)
            if (i & (1 << axis)) {
                p[0] += edge[axis].x;
                p[1] += edge[axis].y;
                p[2] += edge[axis].z;
            }
        object->vWorldCorners[i] = vm::Float3{p[0], p[1], p[2]};
        for (int k = 0; k < 3; ++k) {
            boxMin[k] = p[k] < boxMin[k] ? p[k] : boxMin[k];
            boxMax[k] = p[k] > boxMax[k] ? p[k] : boxMax[k];
        }
    }
    object->vWorldMin = vm::Float3{boxMin[0], boxMin[1], boxMin[2]};
    object->vWorldMax = vm::Float3{boxMax[0], boxMax[1], boxMax[2]};
    const vm::Vector lower{boxMin[0], boxMin[1], boxMin[2], 0.0f};
    const vm::Vector upper{boxMax[0], boxMax[1], boxMax[2], 0.0f};
    vm::StoreFloat3(object->vBoundingCentre, vm::VectorScale(vm::VectorAdd(lower, upper), 0.5f));
    // Half the diagonal of the axis-aligned world box, replacing the mesh radius set at creation.
    // It changes with rotation: a cube of side 2 gives about 1.73, and about 2.24 once turned 45
    // degrees around one axis.
    object->fRadius = vm::Vector3Length(vm::VectorSubtract(upper, lower)) * 0.5f;
    object->vMeshMin = lo;
    object->vMeshMax = hi;
}

// A projector's view along its forward axis and the perspective of its cone.
void UpdateProjector(strObject* object)
{
    const strOrientation& o = object->Orientation;
    const vm::Matrix view =
        vm::MatrixLookToLH(vm::LoadFloat3(object->vPosition), vm::LoadFloat3(o.vForward), vm::LoadFloat3(o.vUp));
    // fCone is the full opening angle in radians, and the aspect of 1 makes the image square.
    const vm::Matrix projection = vm::MatrixPerspectiveFovLH(object->fCone, 1.0f, PROJECTOR_NEAR, object->fRadius);
    vm::StoreFloat4x4(object->mMotion[0], view);
    vm::StoreFloat4x4(object->mMotion[1], vm::MatrixMultiply(view, projection));
    object->vProjectorDir = o.vForward;
    // The cosine is of the half angle, from the axis to the cone's edge: an fCone of 60 degrees
    // gives cos 30, about 0.866.
    object->fConeCos = std::cos(object->fCone * 0.5f);
}

} // namespace

void BuildCBWorld(const strObject* object, strCBWorld* block)
{
    // Copies the matrix StoreWorld has already transposed, so StoreWorld has to run first.
    block->mWorldT = object->mWorldT;
}

void BuildCBLightWorld(const strObject* object, strCBLightWorld* block)
{
    // The direction and cone cosine come from UpdateProjector, and a plain light gets zeros for
    // both.
    const bool projector = object->ObjectType == OBJECT_PROJECTOR;
    const float intensity = object->fLightIntensity[0];
    *block = strCBLightWorld{};
    block->mWorldT = object->mWorldT;
    block->vPosition = object->vPosition;
    block->vForward = projector ? object->vProjectorDir : vm::Float3{0.0f, 0.0f, 0.0f};
    // The colour is already multiplied by the intensity, which is also passed on its own below.
    // Colour (1, 0.5, 0) at intensity 2 is stored as (2, 1, 0).
    block->vColour = vm::Float3{object->vColour.x * intensity, object->vColour.y * intensity,
                                object->vColour.z * intensity};
    block->fRange = object->fRadius;
    block->fIntensity = intensity;
    block->fCone = object->fCone;
    block->fConeCos = projector ? object->fConeCos : 0.0f;
}

// Rebuilds what follows from position, orientation and scale, then fills the object's buffer.
// Kinds other than the four below are left alone.
void UpdateObjectMatrix(HOBJECT object)
{
    if (!object)
        return;
    switch (object->ObjectType) {
    case OBJECT_MESH:
    case OBJECT_SKINMESH: {
        const vm::Float3& s = object->vScale;
        // Vectors are rows, so the leftmost matrix acts first: scale along the object's own axes,
        // then turn, then move. Scaling last would also stretch the position.
        const vm::Matrix world = vm::MatrixMultiply(
            vm::MatrixMultiply(vm::MatrixScaling(s.x, s.y, s.z), RotationOf(object)),
            vm::MatrixTranslation(object->vPosition.x, object->vPosition.y, object->vPosition.z));
        StoreWorld(object, world);
        strCBWorld block;
        BuildCBWorld(object, &block);
        WriteObjectBuffer(object, &block, sizeof(block));
        // A skinned mesh keeps the fRadius it was given at creation, so scaling it does not change
        // that radius.
        if (object->ObjectType == OBJECT_MESH)
            UpdateMeshBounds(object, world);
        else
            object->vBoundingCentre = object->vPosition;
        break;
    }
    case OBJECT_LIGHT:
    case OBJECT_PROJECTOR: {
        // Lights and projectors leave vScale out of their world matrix.
        const vm::Matrix world = vm::MatrixMultiply(
            RotationOf(object), vm::MatrixTranslation(object->vPosition.x, object->vPosition.y, object->vPosition.z));
        StoreWorld(object, world);
        object->vBoundingCentre = object->vPosition;
        if (object->ObjectType == OBJECT_PROJECTOR)
            UpdateProjector(object);
        // Built after UpdateProjector, because the block copies vProjectorDir and fConeCos; the
        // other way round it would carry the previous direction.
        strCBLightWorld block;
        BuildCBLightWorld(object, &block);
        WriteObjectBuffer(object, &block, sizeof(block));
        break;
    }
    default:
        break;
    }
}

// Moves without turning. With keepPrevious false the previous position is set to the new one too,
// so the two show no movement.
void SetObjectPosition(const vm::Float3* position, HOBJECT object, bool keepPrevious)
{
    if (!object || !position)
        return;
    object->vPosition = *position;
    if (!keepPrevious)
        object->vPrevPosition = *position;
    if (strFXInstance* effect = AttachedEffect(object)) {
        effect->m_vPos = *position;
        effect->m_vWorldPos = *position;
    }
    switch (object->ObjectType) {
    case OBJECT_LIGHT:
    case OBJECT_PROJECTOR:
    case OBJECT_SKINMESH:
        UpdateObjectMatrix(object);
        break;
    case OBJECT_MESH:
        SoundFollows(object);
        // The body is moved on each call here, whereas SetObjectTransform lets its caller decline
        // with movePhysics.
        Physics.SetBodyTransformFromObject(object, &object->vPosition, &object->Orientation);
        UpdateObjectMatrix(object);
        // Comes after the rebuild, since the surface is laid at a socket of the box in its new
        // place.
        PalletFollows(object);
        break;
    default:
        break;
    }
}

// Sets position and orientation together with a single matrix rebuild. AddObject's makers use it
// as their last step, when scale, radius and buffer are already set. With movePhysics false,
// neither the body nor a machine is touched.
void EEngine::SetObjectTransform(HOBJECT object, const vm::Float3* position, const strOrientation* orientation,
                                 bool keepPrevious, bool movePhysics)
{
    if (!object || !position || !orientation)
        return;
    const bool mesh = object->ObjectType == OBJECT_MESH;
    // Takes the arguments rather than the object's fields, which still hold the old placement at
    // this point.
    if (mesh && movePhysics)
        Physics.SetBodyTransformFromObject(object, position, orientation);
    object->vPosition = *position;
    CopyOrientation(&object->Orientation, orientation);
    if (!keepPrevious)
        object->vPrevPosition = *position;
    if (strFXInstance* effect = AttachedEffect(object)) {
        effect->m_vPos = *position;
        effect->m_vWorldPos = *position;
        CopyOrientation(&effect->m_Orientation, orientation);
    }
    if (mesh) {
        SoundFollows(object);
        UpdateObjectMatrix(object);
        if (movePhysics && object->hTruck)
            Physics.UpdateMachine(object);
        PalletFollows(object);
    } else if (IsLightOrProjector(object) || object->ObjectType == OBJECT_SKINMESH) {
        UpdateObjectMatrix(object);
    }
}

// Leaves vPosition and vPrevPosition as they are. The orientation passed in needs its matrix and
// axes up to date, because the rebuild reads them directly.
void SetObjectOrientation(HOBJECT object, const strOrientation* orientation)
{
    if (!object || !orientation)
        return;
    CopyOrientation(&object->Orientation, orientation);
    if (strFXInstance* effect = AttachedEffect(object))
        CopyOrientation(&effect->m_Orientation, orientation);
    if (object->ObjectType == OBJECT_MESH) {
        SoundFollows(object);
        Physics.SetBodyTransformFromObject(object, &object->vPosition, &object->Orientation);
        UpdateObjectMatrix(object);
        PalletFollows(object);
    } else if (IsLightOrProjector(object) || object->ObjectType == OBJECT_SKINMESH) {
        UpdateObjectMatrix(object);
    }
}

// Rebuilds matrices, and a mesh's bounds, but does not tell the physics body or lay a pallet
// surface again.
void SetObjectScale(const vm::Float3* scale, HOBJECT object)
{
    if (!object || !scale)
        return;
    object->vScale = *scale;
    UpdateObjectMatrix(object);
}

// Compare stamps for equality, not order, since the counter wraps round. The acquire load pairs
// with the release half of the increment in BumpObjectWorldStamp.
uint32_t ObjectWorldStamp(int32_t slot)
{
    return slot >= 0 && slot < MAX_OBJECTS ? g_WorldStamps[slot].load(std::memory_order_acquire) : 0u;
}

// A new object raises its slot's count in AddObject and again when its matrix is stored.
// ClearObjectTable does not reset the counts.
void BumpObjectWorldStamp(int32_t slot)
{
    if (slot >= 0 && slot < MAX_OBJECTS)
        g_WorldStamps[slot].fetch_add(1, std::memory_order_acq_rel);
}

// On a failed check out is left untouched, so callers should give it a value beforehand. For an
// unturned mesh at (10, 0, 0) with scale 2, local (2, 0, 0) becomes (14, 0, 0).
void ObjectLocalToWorld(const vm::Float3* point, vm::Float3* out, HOBJECT object)
{
    if (!object || !point || !out || !object->bActive || object->ObjectType != OBJECT_MESH)
        return;
    vm::StoreFloat3(*out, vm::Vector3TransformCoord(vm::LoadFloat3(*point), vm::LoadFloat4x4(object->mWorld)));
}

// The reverse trip through mWorldInv, with the same checks: (14, 0, 0) in that example comes back
// as (2, 0, 0).
void ObjectWorldToLocal(const vm::Float3* point, vm::Float3* out, HOBJECT object)
{
    if (!object || !point || !out || !object->bActive || object->ObjectType != OBJECT_MESH)
        return;
    vm::StoreFloat3(*out, vm::Vector3TransformCoord(vm::LoadFloat3(*point), vm::LoadFloat4x4(object->mWorldInv)));
}
