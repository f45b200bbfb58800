/*
 * Keeps the matrices in g_Camera in step with the camera's position and orientation, and passes
 * the result to the GPU and the sound system. Setting a position or an orientation rebuilds the
 * view and world matrices, which in turn rebuilds the projection. The upload, the listener and the
 * screen projection read that shared state as it stands, so they belong after the frame's camera
 * changes.
 */
#include "render/frame/Camera.h"

#include "audio/SoundMgr.h"
#include "core/base/MathUtil.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/FrameConstants.h"
#include "render/frame/SkyProjector.h"

float GetFarZ() { return ConsoleGetTarget(EConsoleTarget::FarZ); }

void SetFarZ(float farZ) { ConsoleSetTarget(EConsoleTarget::FarZ, farZ); }

void SetCameraPosition(const vm::Float3* point)
{
    if (!point)
        return;
    g_Camera.vPosition = *point;
    g_Camera.vEye = {point->x, point->y, point->z, 0.0f};
    UpdateViewMatrix();
}

void SetCameraTransform(const strOrientation* orientation)
{
    if (!orientation)
        return;
    // The order matters: the axes are copied out after the rebuild, or readers would get old ones.
    // The view is built from Orientation itself, so writing to g_Camera.vForward alone does not
    // turn it.
    CopyOrientation(&g_Camera.Orientation, orientation);
    UpdateOrientation(&g_Camera.Orientation);
    g_Camera.vForward = g_Camera.Orientation.vForward;
    g_Camera.vRight = g_Camera.Orientation.vRight;
    g_Camera.vUp = g_Camera.Orientation.vUp;
    UpdateViewMatrix();
}

void UpdateViewMatrix()
{
    const strOrientation& o = g_Camera.Orientation;
    const vm::Vector eye = vm::LoadFloat3(g_Camera.vPosition);
    // The direction as (position + forward) - position, so the view follows
    // the same rounding as the camera's focus point would.
    const vm::Vector focus = vm::VectorAdd(eye, vm::LoadFloat3(o.vForward));
    // Near x = 1000 floats lie about 0.00006 apart, so the direction moves in steps of that size
    // far from the origin.
    const vm::Vector direction = vm::VectorSubtract(focus, eye);
    vm::StoreFloat4x4(g_Camera.mView, vm::MatrixLookToLH(eye, direction, vm::LoadFloat3(o.vUp)));

    // Scale 1, the orientation's rotation about the origin, then the position.
    const vm::Matrix rotation = vm::MatrixRotationQuaternion(vm::LoadFloat4(o.qRotation));
    const vm::Matrix translation = vm::MatrixTranslation(g_Camera.vPosition.x, g_Camera.vPosition.y,
                                                         g_Camera.vPosition.z);
    // With row vectors the left matrix applies first. Swapping the two would swing the position
    // around the origin.
    vm::StoreFloat4x4(g_Camera.mWorld, vm::MatrixMultiply(rotation, translation));

    UpdateProjectionMatrix();
}

void UpdateProjectionMatrix()
{
    g_Camera.fNearZ = CAMERA_NEAR_Z;
    // A height of 0 becomes 1 to avoid dividing by zero. The float conversions keep the fraction:
    // 1920 by 1080 gives 1.78, not 1.
    const float height = g_Settings.ScreenHeight ? static_cast<float>(g_Settings.ScreenHeight) : 1.0f;
    const float aspect = static_cast<float>(g_Settings.ScreenWidth) / height;
    // The starting factor of 1.05 gives 47.25 degrees.
    const float fovY = g_Camera.fFovFactor * (vm::PI / 4.0f);
    vm::StoreFloat4x4(g_Camera.mProjection, vm::MatrixPerspectiveFovLH(fovY, aspect, g_Camera.fNearZ, GetFarZ()));
}

vm::Matrix CameraViewProj()
{
    return vm::MatrixMultiply(vm::LoadFloat4x4(g_Camera.mView), vm::LoadFloat4x4(g_Camera.mProjection));
}

void UpdateFrustumPlanes()
{
    if (!pImmediateContext || !g_pCBMatrices)
        return;
    // transpose(view x projection) = transpose(projection) x transpose(view).
    CBMatrices m;
    const vm::Matrix view = vm::MatrixTranspose(vm::LoadFloat4x4(g_Camera.mView));
    const vm::Matrix projection = vm::MatrixTranspose(vm::LoadFloat4x4(g_Camera.mProjection));
    vm::StoreFloat4x4(m.mViewProj, vm::MatrixMultiply(projection, view));
    // These already hold view x projection, so a single transpose is enough. They are copied as
    // they are now; a later shadow update is not in this upload.
    vm::StoreFloat4x4(m.mShadowNearProj, vm::MatrixTranspose(vm::LoadFloat4x4(ESkyProjector::s_mNearViewProj)));
    vm::StoreFloat4x4(m.mShadowFarProj, vm::MatrixTranspose(vm::LoadFloat4x4(ESkyProjector::s_mFarViewProj)));
    pImmediateContext->UpdateSubresource(g_pCBMatrices, &m);
}

void UpdateSoundListener()
{
    if (!g_Settings.sound)
        return;
    g_Camera.fListenerTimer -= Engine.m_FrameTime;
    if (g_Camera.fListenerTimer > 0.0f)
        return;
    g_Camera.fListenerTimer = LISTENER_INTERVAL + RandomFloat(LISTENER_INTERVAL);

    // World up, not the camera's own up axis, so rolling the camera does not tilt the listener.
    const vm::Float3 top{0.0f, 1.0f, 0.0f};
    SoundMgr.SetListenerPosition(&g_Camera.vPosition);
    SoundMgr.SetListenerOrientation(&g_Camera.vForward, &top);
    SoundMgr.CommitListener();
}

void ProjectToScreen(const vm::Float3* point, float* outX, float* outY)
{
    if (!point || !outX || !outY)
        return;
    const vm::Matrix viewProj = CameraViewProj();
    const vm::Vector v = vm::Vector4Transform(vm::VectorSet(point->x, point->y, point->z, 1.0f), viewProj);
    // With both scales at 1, ratios of 0.5 give x = 512 + 256 = 768 and y = 384 - 192 = 192. The y
    // term is subtracted because screen y grows downwards.
    const float fx = g_Settings.UIScaleX;
    const float fy = g_Settings.UIScaleY;
    *outX = fx * 512.0f + fx * 512.0f * v.x / v.z;
    *outY = fy * 384.0f - fy * 384.0f * v.y / v.z;
}
