// The townspeople's static cylinders: each body of the townspeople's pool
// stands in the physics world as an upright cylinder that vehicles and the
// player bump into; the townspeople move it themselves as they walk.
#include "physics/Physics.h"

#include "core/console/Console.h"

#include <btBulletDynamicsCommon.h>

namespace {

// Bullet takes half extents, so the cylinder is 1 wide and 7.6 tall, centred on the given
// position: at y = 10 it spans 6.2 to 13.8.
constexpr float CIVILIAN_HALF_WIDTH = 0.5f;
constexpr float CIVILIAN_HALF_HEIGHT = 3.8f;
constexpr float CIVILIAN_FRICTION = 0.41f;

btTransform Upright(const vm::Float3& position)
{
    btTransform transform;
    transform.setIdentity();
    transform.setOrigin(btVector3(position.x, position.y, position.z));
    return transform;
}

} // namespace

// Mass 0 makes the body static. The body only points at its shape and motion state, so the caller
// keeps all three pointers and hands them to DestroyCivilianBody together; a set still held in
// them must be destroyed first, as they are overwritten here.
void EPhysics::CreateCivilianBody(HOBJECT object, const vm::Float3* position, btMotionState** motionState,
                                  btCollisionShape** shape, btRigidBody** body)
{
    if (!position || !motionState || !shape || !body)
        return;
    *shape = new btCylinderShape(btVector3(CIVILIAN_HALF_WIDTH, CIVILIAN_HALF_HEIGHT, CIVILIAN_HALF_WIDTH));
    *motionState = new btDefaultMotionState(Upright(*position));
    *body = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(0.0f, *motionState, *shape));
    if (!*body) {
        Console.Print("!Civilian pBody");
        return;
    }
    AddToWorld(*body);   // logs and leaves the body out without a world
    (*body)->setFriction(CIVILIAN_FRICTION);
    (*body)->setUserPointer(object);
}

void EPhysics::MoveCivilianBody(btMotionState* motionState, btRigidBody* body, const vm::Float3* position)
{
    if (!position)
        return;
    const btTransform transform = Upright(*position);
    // The motion state and the body each hold their own transform, so both are written to keep
    // them in step.
    if (motionState)
        motionState->setWorldTransform(transform);
    if (body)
        body->setWorldTransform(transform);
}

void EPhysics::DestroyCivilianBody(btMotionState** motionState, btCollisionShape** shape, btRigidBody** body)
{
    if (!motionState || !shape || !body)
        return;
    // The body goes first: the world holds a plain pointer to it, and it points at the shape and
    // motion state. Nulling all three afterwards makes a second call harmless.
    if (*body) {
        if (m_dynamicsWorld && (*body)->isInWorld())
            m_dynamicsWorld->removeRigidBody(*body);
        delete *body;
    }
    delete *shape;
    delete *motionState;
    *body = nullptr;
    *shape = nullptr;
    *motionState = nullptr;
}

bool EPhysics::CivilianBodyPosition(const btRigidBody* body, vm::Float3* position) const
{
    if (!body || !position)
        return false;
    // This is the cylinder's centre, the same point that creating and moving take, not its foot.
    const btVector3& origin = body->getWorldTransform().getOrigin();
    *position = vm::Float3{origin.x(), origin.y(), origin.z()};
    return true;
}

bool EPhysics::IsCivilianBodyInWorld(const btRigidBody* body) const
{
    return body && m_dynamicsWorld && body->isInWorld();
}
