#include "physics/world/PhysicsTransform.h"

#include "core/base/Orientation.h"

#include <btBulletDynamicsCommon.h>

void BodyToPosRot(const btRigidBody* body, strOrientation* orientation, vm::Float3* position)
{
    if (!body || !orientation || !position)
        return;
    const btTransform transform = body->getWorldTransform();
    TransformToPosRot(&transform, position, orientation);
}

void TransformToPosRot(const btTransform* transform, vm::Float3* position, strOrientation* orientation)
{
    if (!transform || !position || !orientation)
        return;
    const btVector3& origin = transform->getOrigin();
    *position = vm::Float3{origin.x(), origin.y(), origin.z()};
    const btQuaternion q = transform->getRotation();
    orientation->qRotation = vm::Float4{q.x(), q.y(), q.z(), q.w()};
    UpdateOrientation(orientation);
}

btTransform* PosRotToTransform(const strOrientation* orientation, const vm::Float3* position, btTransform* transform)
{
    if (!orientation || !position || !transform)
        return nullptr;
    const vm::Float4& q = orientation->qRotation;
    // setRotation scales by 2 / |q|^2, so an unnormalised quaternion is
    // normalised on the way; a zero one (no rotation at all) stays identity
    // instead of filling the basis with infinities.
    const btQuaternion rotation(q.x, q.y, q.z, q.w);
    if (rotation.length2() > 0.0f)
        transform->setRotation(rotation);
    else
        transform->setBasis(btMatrix3x3::getIdentity());
    transform->setOrigin(btVector3(position->x, position->y, position->z));
    return transform;
}
