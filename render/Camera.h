// The camera block: where the one camera is, where it looks, and its
// projection.
//
// Stand-in until the camera matrices are built (rendering): it keeps the
// position, the orientation with its axes and the field-of-view factor, and
// builds the projection; the view matrix, the matrix constant buffer and the
// sound listener come with the rendering subsystem. The far distance is the
// console's "FarZ" (kept with the console's other targets until then).
#pragma once

#include "core/Orientation.h"
#include "platform/math/VMath.h"

constexpr float CAMERA_NEAR_Z = 0.2f;

struct strCameraBlock {
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};
    strOrientation Orientation;   // identity
    // The orientation's axes, copied out for readers.
    vm::Float3 vForward{0.0f, 0.0f, 1.0f};
    vm::Float3 vRight{1.0f, 0.0f, 0.0f};
    vm::Float3 vUp{0.0f, 1.0f, 0.0f};
    vm::Float4x4 mProjection{};
    float fNearZ = CAMERA_NEAR_Z;
    float fFovFactor = 1.05f;     // vertical field of view in units of pi/4
};

extern strCameraBlock& g_Camera;

// The far clipping distance.
float GetFarZ();
void SetFarZ(float farZ);

void SetCameraPosition(const vm::Float3* point);
// Copies and rebuilds the orientation and copies its axes out.
void SetCameraTransform(const strOrientation* orientation);
// Near 0.2, the field of view, the screen's aspect and the far distance.
void UpdateProjectionMatrix();
