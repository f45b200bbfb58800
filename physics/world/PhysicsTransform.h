// Conversions between Bullet transforms and the engine's position and
// orientation blocks. Each does nothing when a pointer it needs is null.
#pragma once

#include "platform/math/VMath.h"

struct strOrientation;
class btRigidBody;
class btTransform;

// The body's world transform into the position and orientation.
void BodyToPosRot(const btRigidBody* body, strOrientation* orientation, vm::Float3* position);
// The transform's origin into the position, its rotation into the
// orientation's quaternion, then the orientation rebuilt.
void TransformToPosRot(const btTransform* transform, vm::Float3* position, strOrientation* orientation);
// The orientation's quaternion (normalised on the way) and the position into
// the transform; returns it (null when a pointer is null).
btTransform* PosRotToTransform(const strOrientation* orientation, const vm::Float3* position, btTransform* transform);
