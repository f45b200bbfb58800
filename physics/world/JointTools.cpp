// Joints and vehicle speeds set up from outside the physics without Bullet's
// headers: tests and debug tools that need a joint of their own or a vehicle
// moving at a known speed.
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"

#include <btBulletDynamicsCommon.h>

btGeneric6DofConstraint* AddChassisJoint(EPhysics& physics, HOBJECT a, HOBJECT b)
{
    btRigidBody* bodyA = a && a->hTruck ? a->hTruck->m_carChassis : nullptr;
    btRigidBody* bodyB = b && b->hTruck ? b->hTruck->m_carChassis : nullptr;
    if (!bodyA || !bodyB || !physics.m_dynamicsWorld)
        return nullptr;
    btTransform frame;
    frame.setIdentity();
    auto* joint = new btGeneric6DofConstraint(*bodyA, *bodyB, frame, frame, false);
    physics.m_dynamicsWorld->addConstraint(joint, true);
    return joint;
}

void RemoveJoint(EPhysics& physics, btGeneric6DofConstraint* joint)
{
    if (!joint)
        return;
    if (physics.m_dynamicsWorld)
        physics.m_dynamicsWorld->removeConstraint(joint);
    delete joint;
}

void SetTruckVelocity(HOBJECT vehicle, const vm::Float3& velocity)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->m_carChassis)
        return;
    t->m_carChassis->setLinearVelocity(btVector3(velocity.x, velocity.y, velocity.z));
    // An update of no time measures the speed; wheels in the air push nothing.
    if (t->m_vehicle)
        t->m_vehicle->updateVehicle(0.0f);
}
