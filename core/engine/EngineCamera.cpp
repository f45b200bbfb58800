// The engine's camera step of a frame: the forced look from one object at
// another, the skinned meshes' animation and the ties that run in the same
// step, and the frame's camera-relative matrices of the meshes.
//
// The step never places the camera itself: the player's camera (or a test)
// does, and a forced look overrides it while it lasts.
#include "core/engine/Engine.h"

#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/objects/Object.h"
#include "core/engine/Settings.h"
#include "core/objects/ObjectOps.h"
#include "render/frame/Camera.h"
#include "render/skin/SkinMesh.h"
#include "world/MainGame.h"
#include "ui/Panel.h"

#include <cstdio>

namespace {

// The flags of an object the camera sits in: hidden, left out of ray tests.
constexpr uint32_t FORCED_LOOK_FLAGS = 0x80;

void UseConfiguredFov()
{
    g_Settings.CurrentFOV = g_Settings.FOV;
    g_Camera.fFovFactor = g_Settings.CurrentFOV;
    UpdateProjectionMatrix();
}

} // namespace

void EEngine::ForceCameraToLook(HOBJECT from, HOBJECT at)
{
    if (g_Settings.Debug > 2) {
        Console.Print("EEngine::ForceCameraToLook");
        if (from)
            Console.Print("Jest from");
        if (at)
            Console.Print("Jest at");
    }
    // Setting every flag bit restores the saved word whole; the visible byte
    // follows bit 0 and a mesh regaining bit 0x4 gets its matrices rebuilt.
    if (m_hForcedLookFrom)
        SetObjectFlags(m_dwForcedLookSavedFlags, m_hForcedLookFrom, 0xFFFFFFFFu);
    m_hForcedLookAt = at;
    m_hForcedLookFrom = from;
    if (!from)
        return;

    m_dwForcedLookSavedFlags = from->dwFlags;
    from->dwFlags = FORCED_LOOK_FLAGS;
    from->bVisible = 0;
    UseConfiguredFov();
    vm::Float3 position;
    GetObjectPosition(from, &position);
    SetCameraPosition(&position);
}

void UpdateSkinnedMeshes()
{
    for (int32_t slot = FIRST_SKINMESH; slot < Engine.m_SkinMeshMark; ++slot) {
        strObject& object = Engine.m_hObjects[slot];
        if (object.bActive && object.bVisible && !(object.dwFlags & OBJFLAG_NO_ANIMATION) && object.pSkinMesh)
            object.pSkinMesh->Update();
    }
}

void EEngine::UpdateCamera()
{
    m_bScriptedCamera = 0;
    Panel.m_bWideScreen = 0;
    UpdateSkinnedMeshes();
    if (g_Settings.UpdateObjectsLinked)
        UpdateTies();

    if (m_hForcedLookFrom && m_hForcedLookAt) {
        vm::Float3 from, at;
        GetObjectPosition(m_hForcedLookFrom, &from);
        GetObjectPosition(m_hForcedLookAt, &at);
        SetCameraPosition(&from);
        const vm::Float3 direction{at.x - from.x, at.y - from.y, at.z - from.z};
        strOrientation orientation;
        InitOrientation(&orientation);
        SetOrientationDirection(&direction, &orientation);
        SetCameraTransform(&orientation);
        m_bScriptedCamera = 1;
        // The screen shows the wide-screen bars while the camera is forced.
        Panel.m_bWideScreen = 1;
        if (g_Settings.Debug >= 3) {
            char line[2 * OBJECT_NAME + 32];
            std::snprintf(line, sizeof(line), "%s->%s: %f", m_hForcedLookFrom->szName, m_hForcedLookAt->szName,
                          static_cast<double>(m_hForcedLookAt->fCameraLogTimer));
            Console.Print(line);
        }
    }
    if (MainGame.m_bCameraMoveActive)
        m_bScriptedCamera = 1;

    UpdateViewMatrix();
    UpdateSoundListener();
}

void EEngine::UpdateMotionMatrices()
{
    const vm::Matrix view = vm::LoadFloat4x4(g_Camera.mView);
    const vm::Matrix projection = vm::LoadFloat4x4(g_Camera.mProjection);
    m_mFrameView = g_Camera.mView;
    m_mFrameProjection = g_Camera.mProjection;
    vm::StoreFloat4x4(m_mFrameInvView, vm::MatrixInverse(view));
    m_vFrameCamera = g_Camera.vPosition;

    const vm::Matrix viewProjection = vm::MatrixMultiply(view, projection);
    for (int32_t slot = FIRST_MESH; slot < m_MeshMark; ++slot) {
        strObject& object = m_hObjects[slot];
        if (!object.bActive || !object.bVisible || object.bIgnore)
            continue;
        const vm::Matrix world = vm::LoadFloat4x4(object.mWorld);
        const vm::Matrix worldViewProjection = vm::MatrixMultiply(world, viewProjection);
        vm::StoreFloat4x4(object.mMotion[0], worldViewProjection);
        vm::StoreFloat4x4(object.mMotion[1], vm::MatrixTranspose(worldViewProjection));
        vm::StoreFloat4x4(object.mMotion[2], vm::MatrixMultiply(world, view));
        vm::Float3 local;
        ObjectWorldToLocal(&m_vFrameCamera, &local, &object);
        object.vLocalCamera = {local.x, local.y, local.z, 0.0f};
    }
}
