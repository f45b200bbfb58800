/*
 * Keeps the shared g_Camera block up to date. The position and orientation setters leave the
 * projection alone, so UpdateProjectionMatrix has to run again after a change to the screen size,
 * fFovFactor or the far distance. That distance is held by the console, not by the block.
 */
#include "render/Camera.h"

#include "core/ConsoleTargets.h"
#include "core/Settings.h"

float GetFarZ() { return ConsoleGetTarget(EConsoleTarget::FarZ); }

void SetFarZ(float farZ) { ConsoleSetTarget(EConsoleTarget::FarZ, farZ); }

void SetCameraPosition(const vm::Float3* point)
{
    if (point)
        g_Camera.vPosition = *point;
}

void SetCameraTransform(const strOrientation* orientation)
{
    if (!orientation)
        return;
    CopyOrientation(&g_Camera.Orientation, orientation);
    UpdateOrientation(&g_Camera.Orientation);
    g_Camera.vForward = g_Camera.Orientation.vForward;
    g_Camera.vRight = g_Camera.Orientation.vRight;
    g_Camera.vUp = g_Camera.Orientation.vUp;
}

void UpdateProjectionMatrix()
{
    g_Camera.fNearZ = CAMERA_NEAR_Z;
    // A zero height counts as 1, which keeps the aspect division finite.
    const float height = g_Settings.ScreenHeight ? static_cast<float>(g_Settings.ScreenHeight) : 1.0f;
    const float aspect = static_cast<float>(g_Settings.ScreenWidth) / height;
    // The default factor 1.05 gives 47.25 degrees.
    const float fovY = g_Camera.fFovFactor * (vm::PI / 4.0f);
    vm::StoreFloat4x4(g_Camera.mProjection, vm::MatrixPerspectiveFovLH(fovY, aspect, g_Camera.fNearZ, GetFarZ()));
}
