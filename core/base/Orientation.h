// The orientation block of every engine object, bezier mover, vehicle part
// and effect: a quaternion (the master value) from which a rotation matrix and
// unit axes are derived and cached, so readers never derive them themselves.
//
// Invariant after UpdateOrientation: every field follows from qRotation; the
// matrix rows are right, up, forward, (0, 0, 0, 1) (row-vector convention),
// and the axes are those rows normalised.
#pragma once

#include "platform/math/VMath.h"

#include <type_traits>

struct alignas(16) strOrientation {
    vm::Float4 qRotation{0.0f, 0.0f, 0.0f, 1.0f};      // master value (x, y, z, w)
    vm::Float4 qLastRotation{0.0f, 0.0f, 0.0f, 1.0f};  // qRotation at the last rebuild
    vm::Float4 vForward4{0.0f, 0.0f, 1.0f, 0.0f};      // axes with w = 0
    vm::Float4 vRight4{1.0f, 0.0f, 0.0f, 0.0f};
    vm::Float4 vUp4{0.0f, 1.0f, 0.0f, 0.0f};
    vm::Float4x4 mRotation = vm::IDENTITY_4X4;
    vm::Float4x4 mRotationCopy = vm::IDENTITY_4X4;
    vm::Float3 vForward{0.0f, 0.0f, 1.0f};
    vm::Float3 vRight{1.0f, 0.0f, 0.0f};
    vm::Float3 vUp{0.0f, 1.0f, 0.0f};
    // A new block is the identity, exactly what InitOrientation makes.
};

static_assert(sizeof(strOrientation) == 256, "orientation block layout");
static_assert(alignof(strOrientation) == 16, "orientation block alignment");
static_assert(std::is_trivially_copyable_v<strOrientation>, "orientation block is a plain value");

// A null orientation (or other required pointer) makes each routine do nothing.
// Angles are in radians.

// Identity quaternion, then UpdateOrientation.
void InitOrientation(strOrientation* o);
// Rebuilds the matrices, the axes and qLastRotation from qRotation.
void UpdateOrientation(strOrientation* o);
void CopyOrientation(strOrientation* destination, const strOrientation* source);
// Roll about z, then pitch about x, then yaw about y.
void SetOrientationEuler(strOrientation* o, float yaw, float pitch, float roll);
// Forward axis along the direction, with world up (0, 1, 0).
void SetOrientationDirection(const vm::Float3* direction, strOrientation* o);
// Forward axis along `forward`, with the given up vector.
void SetOrientationLookTo(const vm::Float3* forward, const vm::Float3* up, strOrientation* o);
// Copies the 3-vector axes into the 4-component axes (w = 0) and the matrix
// copy into the rotation matrix.
void OrientationAxesToMatrix(strOrientation* o);
// The current rotation followed by `rotation` (a quaternion).
void RotateOrientation(const vm::Float4* rotation, strOrientation* o);
// The current rotation followed by a turn of `angle` about `axis`.
void RotateOrientationAxis(const vm::Float3* axis, strOrientation* o, float angle);
// Spherical interpolation of the quaternion towards `target` by t (0..1).
void SlerpOrientation(const vm::Float4* target, strOrientation* o, float t);
// Each output receives the whole rotation angle 2 acos(w), in radians; nothing
// unless all three outputs are given.
void GetOrientationAngle(const strOrientation* o, float* angle1, float* angle2, float* angle3);
