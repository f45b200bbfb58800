// The camera block: where the one camera is, where it looks, its view,
// world and projection matrices, and the sound listener that follows it.
//
// The engine's camera step decides the position and orientation; the
// routines here turn them into the matrices every drawing unit reads, upload
// the frame's matrix constant buffer (the camera's and the two sky-light
// shadow maps' view x projection) and move the 3D sound listener a few times
// a second. The far distance is the console's "FarZ" value (GetFarZ/SetFarZ);
// it reaches the projection only when UpdateProjectionMatrix runs.
// Main thread only.
#pragma once

#include "core/base/Orientation.h"
#include "platform/math/VMath.h"

constexpr float CAMERA_NEAR_Z = 0.2f;
// The far distance the engine starts with.
constexpr float CAMERA_START_FAR_Z = 1024.0f;
// The listener moves every LISTENER_INTERVAL to 2 x LISTENER_INTERVAL seconds.
constexpr float LISTENER_INTERVAL = 0.125f;

struct strCameraBlock {
    vm::Float4 vEye{0.0f, 0.0f, 0.0f, 0.0f};   // the position, w = 0 (SetCameraPosition)
    vm::Float4x4 mView = vm::IDENTITY_4X4;
    vm::Float4x4 mWorld = vm::IDENTITY_4X4;
    vm::Float4x4 mProjection = vm::IDENTITY_4X4;
    float fListenerTimer = 0.0f;               // seconds until the listener moves again
    float fNearZ = CAMERA_NEAR_Z;
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};
    strOrientation Orientation;                // identity
    // The orientation's axes, copied out for readers.
    vm::Float3 vForward{0.0f, 0.0f, 1.0f};
    vm::Float3 vRight{1.0f, 0.0f, 0.0f};
    vm::Float3 vUp{0.0f, 1.0f, 0.0f};
    float fFovFactor = 1.05f;                  // vertical field of view in units of pi/4
};

extern strCameraBlock& g_Camera;

// The far clipping distance.
float GetFarZ();
void SetFarZ(float farZ);

// Position := point, eye := (point, 0), then UpdateViewMatrix. Null: nothing.
void SetCameraPosition(const vm::Float3* point);
// Copies and rebuilds the orientation, copies its axes out, then
// UpdateViewMatrix. Null: nothing.
void SetCameraTransform(const strOrientation* orientation);
// The view (looking along the forward axis, up the up axis) and the camera's
// world matrix, then UpdateProjectionMatrix.
void UpdateViewMatrix();
// Near 0.2, the field of view, the screen's aspect and the far distance.
void UpdateProjectionMatrix();
// The camera's view x projection: a point (row vector) times it is in clip space.
vm::Matrix CameraViewProj();
// Fills the frame's CBMatrices (transposed view x projection of the camera,
// the near and the far shadow map) and uploads it; nothing without a device.
void UpdateFrustumPlanes();
// Moves the 3D sound listener to the camera when its timer has run out.
void UpdateSoundListener();
// The point on the 1024x768 reference screen scaled to the window (the
// settings' UIScaleX and UIScaleY): (x, y, z, 1) x the camera's view x its
// projection, divided by the projected vector's third component. Nothing
// when a pointer is null.
void ProjectToScreen(const vm::Float3* point, float* outX, float* outY);
