// The visibility pass of a frame: which meshes, skinned meshes, lights and
// projectors are drawn, recomputed when the 0.3-s visibility timer runs out
// (or every frame of a scripted camera), and which objects are near enough
// to cast detailed sky-light shadows.
#include "core/engine/Engine.h"

#include "core/actions/ActionContext.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/objects/FinalizeObject.h"
#include "player/Player.h"
#include "render/Renderer.h"
#include "render/frame/Camera.h"

namespace {

// In the object test this bit forces an object visible; in the light test it only lengthens the
// far distance.
constexpr uint32_t FLAGS2_ALWAYS_VISIBLE = 0x20;
// Small meshes disappear beyond this distance.
constexpr float SMALL_MESH_RADIUS = 0.8f;
constexpr float SMALL_MESH_DISTANCE = 120.0f;
constexpr float NEAR_DISTANCE = 20.0f;
constexpr float NEAR_SKINMESH_DISTANCE = 80.0f;
constexpr float MOVED_DISTANCE = 0.02f;
// Compared with the dot of the camera's forward vector and the direction from the object back to
// the camera, so -1 is dead ahead and -0.2 accepts objects up to about 78 degrees off the axis.
constexpr float IN_FRONT_DOT = -0.2f;
constexpr float LIGHT_BEHIND_LIMIT = -0.5f;
// Far distance of lights with flags2 bit 0x20 instead of the camera's.
constexpr float FAR_LIGHT_DISTANCE = 20000.0f;
// Detailed sky-light shadows: distances of meshes by radius, and of skinned meshes.
constexpr float SKY_SHADOW_MESH_DISTANCE = 100.0f;
constexpr float SKY_SHADOW_SKINMESH_DISTANCE = 30.0f;
// The skinned-mesh, light and projector slots.
constexpr int32_t SECOND_RANGE_COUNT = FIRST_SPRITE - FIRST_SKINMESH;

vm::Vector Load(const vm::Float3& v) { return vm::LoadFloat3(v); }

// The limit grows with size: radius 3 gives 35, radius 5 gives 50 and radius 20 gives 60. The
// caller also caps the distance at 100, so a radius above 60 gains nothing more.
float SkyShadowLimit(float radius)
{
    if (radius < 4.0f)
        return 35.0f;
    if (radius < 10.0f)
        return 50.0f;
    return radius + 40.0f;
}

bool HiddenNotImportant(const strObject& object)
{
    return (object.dwFlags & OBJFLAG_NOT_IMPORTANT) && !g_Settings.DrawNotImportant;
}

// The byte comes in by reference, so the object's own field is reset; a message is logged only if
// it was set.
void LogAndClear(strObject& object, uint8_t& byte, const char* text)
{
    if (byte)
        LogStr2(object.szName, text);
    byte = 0;
}

} // namespace

// Refreshes the distances and the in-front flag first, even when the camera is not being
// recalculated, then decides bVisible. With refresh set it decides afresh; without it, an object
// that has not changed keeps its earlier bVisible.
void EEngine::TestObjectVisibility(HOBJECT object, bool refresh)
{
    // Only meshes keep a separate bounding centre. For other types it is copied from the position
    // here, before the distances below read it.
    if (object->ObjectType != OBJECT_MESH)
        object->vBoundingCentre = object->vPosition;
    const vm::Float3& centre = object->vBoundingCentre;
    const float distance = Distance(centre, g_Camera.vPosition);
    object->fCameraDistance = distance;
    object->fSecondDistance = Distance(centre, Player.m_vPosition);
    const vm::Vector toCamera = vm::Vector3Normalize(vm::VectorSubtract(Load(g_Camera.vPosition), Load(centre)));
    object->bInFront = vm::Vector3Dot(Load(g_Camera.vForward), toCamera) <= IN_FRONT_DOT ? 1 : 0;

    if (!g_Settings.RecalculateCamera)
        return;
    ++m_NumVisibilityTests;
    const bool mesh = object->ObjectType == OBJECT_MESH;
    // This cut comes before the always-visible flag, so a mesh of radius 0.5 at distance 130 is
    // hidden even with that flag set.
    if (mesh && object->fRadius < SMALL_MESH_RADIUS && distance > SMALL_MESH_DISTANCE) {
        object->bVisible = 0;
        return;
    }
    const uint8_t drawable = (object->dwFlags & OBJFLAG_DRAWABLE) ? 1 : 0;
    // bDrawn and vLastUpdatePosition were stored by the object pass, so this notices a drawable
    // flag or a position that has changed since then.
    const bool changed = object->bDrawn != drawable || g_Settings.DrawPhysics ||
                         Distance(centre, object->vLastUpdatePosition) > MOVED_DISTANCE;
    if (object->dwFlags2 & FLAGS2_ALWAYS_VISIBLE) {
        object->bVisible = 1;
        return;
    }
    if (!refresh && !changed)
        return;

    // The first matching case wins, so the order matters. Nearness beats the range and direction
    // tests: a mesh of radius 30 at distance 35 is inside 30 * 1.2 = 36 and stays visible even
    // behind the camera. A light range of 0 or 1 sets no limit, and skinned meshes nearer than 80
    // skip the direction test.
    bool visible;
    if (!drawable)
        visible = false;
    else if (distance < NEAR_DISTANCE || distance < object->fRadius * 1.2f)
        visible = true;
    else if (object->iLightRange > 1 && distance - object->fRadius > static_cast<float>(object->iLightRange))
        visible = false;
    else if (mesh && distance - object->fRadius > GetFarZ())
        visible = false;
    else if (object->ObjectType == OBJECT_SKINMESH && distance < NEAR_SKINMESH_DISTANCE)
        visible = true;
    else
        visible = object->bInFront != 0;
    object->bVisible = visible ? 1 : 0;
}

// Uses fCameraDistance as it stands instead of measuring it, so the distance must have been set
// earlier in the frame, as the object pass does. The light starts as visible and the later tests
// can only take that away.
void EEngine::TestLightVisibility(HOBJECT object)
{
    if (!g_Settings.RecalculateCamera)
        return;
    const float distance = object->fCameraDistance;
    if (object->iLightRange > 1 && distance > static_cast<float>(object->iLightRange)) {
        object->bVisible = 0;
        return;
    }
    ++m_NumVisibilityTests;
    object->bVisible = 1;
    if (!(object->dwFlags & OBJFLAG_DRAWABLE)) {
        object->bVisible = 0;
        return;
    }
    // A camera within twice the radius keeps the light on whatever the view direction: radius 10
    // covers distances below 20.
    if (object->fRadius * 2.0f > distance)
        return;
    const vm::Vector camera = Load(g_Camera.vPosition);
    const vm::Vector position = Load(object->vPosition);
    const vm::Vector toCamera = vm::Vector3Normalize(vm::VectorSubtract(camera, position));
    const float d = vm::Vector3Dot(Load(g_Camera.vForward), toCamera);
    const vm::Vector edge = vm::VectorAdd(position, vm::VectorScale(Load(g_Camera.vRight), object->fRadius));
    const float e = vm::Vector3Dot(toCamera, vm::VectorSubtract(edge, camera));
    // The radius is taken off the distance before the comparison with this limit, so a light is
    // not cut by distance while its near edge is still within it.
    const float farZ = (object->dwFlags2 & FLAGS2_ALWAYS_VISIBLE) ? FAR_LIGHT_DISTANCE : GetFarZ();
    if (d - (e < 0.0f ? -e : e) > LIGHT_BEHIND_LIMIT || distance - object->fRadius > farZ)
        object->bVisible = 0;
}

// Runs after the object pass and relies on its results: bTooFar, bIgnore, bDynamic and the camera
// distances. Both loops rebuild the renderer's two visibility flags from zero every frame, while
// bVisible itself is mostly carried over between refreshes.
void EEngine::VisibilityPass()
{
    strActionContext& context = g_ActionContext;
    context.fVisibilityTimer -= m_FrameTime;
    // The timer is set back to the full period, not increased by it, so any overshoot of a long
    // frame is dropped and one long frame causes one refresh.
    if (context.fVisibilityTimer < 0.0f) {
        context.fVisibilityTimer = VISIBILITY_TIMER_PERIOD;
        context.bVisibilityRefresh = 1;
    }
    const bool refresh = context.bVisibilityRefresh != 0;
    const bool skyShadows = g_Settings.DrawShadows != 0;
    m_NumVisibilityTests = 0;
    Renderer.m_bMeshesVisible = 0;
    Renderer.m_bSkinMeshesVisible = 0;

    uint32_t detailedMeshes = 0;
    for (int32_t i = FIRST_MESH; i < m_MeshMark; ++i) {
        strObject& object = m_hObjects[i];
        if (!object.bActive)
            continue;
        // Cleared before the skip tests below, so an object that never reaches its visibility test
        // on a refresh frame ends up hidden.
        if (refresh)
            object.bVisible = 0;
        // The hiding bytes are cleared before finalising, so they do not make the skip test below
        // drop the object in this same frame. Always-visible objects also gain the drawable bit,
        // which that test requires.
        if (!object.bFinished) {
            if (object.bAlwaysVisible)
                object.dwFlags |= OBJFLAG_DRAWABLE;
            LogAndClear(object, object.bSectorHidden, " bSectorDisabled!");
            LogAndClear(object, object.bIgnore, " bIgnore!");
            LogAndClear(object, object.bQuestDisabled, " bQSDisabled!");
            FinalizeObject(&object);
        }
        // Skipping leaves bVisible as it is, unlike the second loop, which clears it for hidden
        // objects.
        if (object.bSectorHidden || object.bIgnore || object.bQuestDisabled || !(object.dwFlags & OBJFLAG_DRAWABLE) ||
            (object.dwFlags & OBJFLAG_NO_UPDATE) || object.bTooFar)
            continue;
        // Between refreshes the stored bVisible is used again, and only the bookkeeping below
        // runs.
        if (refresh)
            TestObjectVisibility(&object, refresh);
        if (!object.bVisible)
            continue;
        if (object.ObjectType == OBJECT_MESH)
            Renderer.m_bMeshesVisible = 1;
        else
            Renderer.m_bSkinMeshesVisible = 1;
        object.bDrawnThisFrame = 1;
        // Only dynamic objects that are visible this frame get this far, and both distance limits
        // must hold.
        if (skyShadows && (object.ObjectType == OBJECT_MESH || object.ObjectType == OBJECT_SKINMESH) &&
            !(object.dwFlags2 & FLAGS2_NO_SKY_SHADOW) && object.bDynamic &&
            object.fCameraDistance < SKY_SHADOW_MESH_DISTANCE && object.fCameraDistance < SkyShadowLimit(object.fRadius)) {
            object.bDetailedSkyShadow = 1;
            ++detailedMeshes;
        }
    }
    Console.SetValue("NumDetailedSkyShadowMeshes", static_cast<float>(detailedMeshes), 0);

    uint32_t detailedSkinMeshes = 0;
    for (int32_t i = FIRST_SKINMESH; i < FIRST_SKINMESH + SECOND_RANGE_COUNT; ++i) {
        strObject& object = m_hObjects[i];
        if (!object.bActive)
            continue;
        // Hidden slots are cleared at once, without waiting for a refresh, and are not finalised
        // while they stay in this state.
        if (object.bSectorHidden || object.bIgnore || object.bQuestDisabled || !(object.dwFlags & OBJFLAG_DRAWABLE)) {
            object.bVisible = 0;
            continue;
        }
        if (object.dwFlags & OBJFLAG_NO_UPDATE)
            continue;
        if (IsLightOrProjector(&object)) {
            if (HiddenNotImportant(object))
                object.bVisible = 0;
            else if (refresh)
                TestLightVisibility(&object);
        } else {
            // Without a refresh the distance is still measured, because the shadow test below
            // reads it every frame and the camera may have moved.
            if (HiddenNotImportant(object))
                object.bVisible = 0;
            else if (refresh)
                TestObjectVisibility(&object, refresh);
            else
                object.fCameraDistance = Distance(object.vPosition, g_Camera.vPosition);
            object.bDrawnThisFrame = 0;
            if (object.bVisible) {
                Renderer.m_bSkinMeshesVisible = 1;
                object.bDrawnThisFrame = 1;
                // Assigned both ways, so a skinned mesh loses its detailed shadow as soon as it
                // moves beyond the limit; the 0 or 1 also feeds the count.
                object.bDetailedSkyShadow = skyShadows && !(object.dwFlags2 & FLAGS2_NO_SKY_SHADOW) && object.bDynamic &&
                                                    object.fCameraDistance < SKY_SHADOW_SKINMESH_DISTANCE
                                                ? 1
                                                : 0;
                detailedSkinMeshes += object.bDetailedSkyShadow;
            }
        }
        // Finalising comes after the visibility test here, while the mesh loop does it before. A
        // slot skipped above stays unfinished until a later frame lets it through.
        if (!object.bFinished)
            FinalizeObject(&object);
    }
    Console.SetValue("NumDetailedSkyShadowSkinmeshes", static_cast<float>(detailedSkinMeshes), 0);

    // The refresh is served: the next one comes with the timer (or a scripted
    // camera), so a static world costs one comparison per object per frame.
    context.bVisibilityRefresh = 0;
}
