// A vehicle hidden by a quest: its chassis (the body that stands for the
// vehicle's, since a vehicle object carries none of its own) with the bodies
// jointed to it (attachments, walls, a trailer's drawbar) is held 10 below
// the object and out of the simulation, and put back at the object when the
// quest shows the vehicle again; and the walk over the part objects a
// vehicle owns, which the quest hides and shows with it.
#include "physics/Physics.h"

#include "physics/vehicles/Truck.h"
#include "physics/world/PhysicsTransform.h"

#include <btBulletDynamicsCommon.h>

namespace {

// The body moved by `dy` and stopped; out of the simulation or back in it.
void Shift(btRigidBody* body, float dy, bool hold)
{
    if (!body)
        return;
    btTransform transform = body->getWorldTransform();
    transform.getOrigin().setY(transform.getOrigin().y() + dy);
    body->setWorldTransform(transform);
    body->setInterpolationWorldTransform(transform);
    body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->forceActivationState(hold ? DISABLE_SIMULATION : ACTIVE_TAG);
}

void Place(btRigidBody* body, const btTransform& transform, int state)
{
    body->setWorldTransform(transform);
    body->setInterpolationWorldTransform(transform);
    if (body->getMotionState())
        body->getMotionState()->setWorldTransform(transform);
    body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->forceActivationState(state);
}

} // namespace

// Mended: moving the chassis 10 below and leaving it in the simulation let
// it fall, and the step carried the (hidden) object down with it, so that
// showing the vehicle again put it back far below the yard. Held out of the
// simulation, the chassis stays 10 below its object, which stays where it
// stood.
void EPhysics::HoldChassisBelow(HOBJECT object)
{
    strTruck* t = object ? object->hTruck : nullptr;
    if (!t || !t->m_carChassis || t->iStateBeforeHide != 0)
        return;
    btRigidBody* chassis = t->m_carChassis;
    t->iStateBeforeHide = chassis->getActivationState();
    vm::Float3 below = object->vPosition;
    below.y -= TELEPORT_BELOW;
    btTransform transform;
    PosRotToTransform(&object->Orientation, &below, &transform);
    Place(chassis, transform, DISABLE_SIMULATION);
    for (strTruckBody& body : t->AttachmentBodies)
        Shift(body.pBody, -TELEPORT_BELOW, true);
    for (strTruckBody& wall : t->Walls)
        Shift(wall.pBody, -TELEPORT_BELOW, true);
    Shift(t->btZaczep, -TELEPORT_BELOW, true);
    CleanProxyPairs(chassis);
}

void EPhysics::PutChassisBack(HOBJECT object)
{
    strTruck* t = object ? object->hTruck : nullptr;
    if (!t || !t->m_carChassis || t->iStateBeforeHide == 0)
        return;
    btRigidBody* chassis = t->m_carChassis;
    btTransform transform;
    PosRotToTransform(&object->Orientation, &object->vPosition, &transform);
    Place(chassis, transform, t->iStateBeforeHide == DISABLE_SIMULATION ? ACTIVE_TAG : t->iStateBeforeHide);
    t->iStateBeforeHide = 0;
    for (strTruckBody& body : t->AttachmentBodies)
        Shift(body.pBody, TELEPORT_BELOW, false);
    for (strTruckBody& wall : t->Walls)
        Shift(wall.pBody, TELEPORT_BELOW, false);
    Shift(t->btZaczep, TELEPORT_BELOW, false);
    CleanProxyPairs(chassis);
    // The next step places the wheels and the other parts at the chassis.
    t->bRefreshPending = 1;
}

void ForEachVehiclePart(HOBJECT vehicle, void (*visit)(HOBJECT part))
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !visit)
        return;
    const auto each = [visit](HOBJECT part) {
        if (part)
            visit(part);
    };
    for (HOBJECT part : t->hWheels)
        each(part);
    for (HOBJECT part : t->hPistons)
        each(part);
    for (HOBJECT part : t->hAttachments)
        each(part);
    for (HOBJECT part : t->hWheelAttachments)
        each(part);
    for (HOBJECT part : t->hRollers)
        each(part);
    for (HOBJECT part : t->hSkinAttachments)
        each(part);
    for (HOBJECT part : t->hZ3P)
        each(part);
    for (HOBJECT part : t->hShafts)
        each(part);
    for (HOBJECT part : t->hLinkagePistons)
        each(part);
    for (HOBJECT part : {t->hSteeringWheel, t->hManureFork, t->hSmallBale, t->hDriver, t->hLiftHydraulics,
                         t->hTrolleyGate, t->hTrolleyHook, t->hTrolleyGatePiston, t->hTrolleyHookPiston,
                         t->m_hZaczep, t->m_hThill})
        each(part);
    for (HOBJECT part : t->hTrolleyPistons)
        each(part);
    for (HOBJECT part : t->LampProjector)
        each(part);
    for (HOBJECT part : t->OrchardWorkers)
        each(part);
    for (HOBJECT part : t->Saplings)
        each(part);
    for (HOBJECT part : t->BarParts)
        each(part);
}
