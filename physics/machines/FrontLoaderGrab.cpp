// The front-loader grab. A tractor with a front loader (its "frontloader"
// arm and "frontloader_ext" tool, found every frame by the attachment
// motions) picks up a round bale by driving its tool into it: three
// 6-degree-of-freedom joints (left, right and a raised centre one) between
// the chassis and the bale, whose linear limits follow the tool every frame
// so that the bale rides on it. The bale is let go when the tractor backs
// away while the bale rests on something or the arm is down.
//
// Only the player's current vehicle grabs and holds; the step carries out a
// grab asked for when a vehicle was moved (hPendingGrab). The joints belong
// to the vehicle and are freed exactly once, by ReleaseGrabbedObject or by
// DestroyTruck. A bale whose body goes (picked up, caught, deleted) is let
// go first: RemoveObjectBody calls ReleaseGrabsOn.
//
// fLoaderLoweringAllowed is 1 while the held bale hangs free on the raised
// loader; the player's loader control does not lower the arm while it is 0.
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/RayTest.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float TOOL_REACH = 0.7f;            // along the vehicle's forward axis
constexpr float TOOL_LIFT = 0.3f;
constexpr float JOINT_SIDE = 0.5f;            // left -, right +
constexpr float CENTRE_LIFT = 0.5f;
constexpr float TAKE_RANGE = 0.5f;            // horizontal, at most
constexpr float TAKE_HEIGHT = 1.0f;           // height difference, at most
constexpr float TAKE_SPEED = 0.5f;            // m/s forwards, at least
constexpr int JOINT_ITERATIONS = 140;
constexpr float SLACK_SIDE = 0.02f;           // the limits' half width in x and z
constexpr float SLACK_UP = 0.12f;             // and in y
constexpr float ARM_DOWN = -0.01f;            // arm angle above this: down
constexpr float ARM_LOW = -0.8f;              // above this: probe under the vehicle
constexpr float ARM_LOWERED = -0.02f;         // above this: backing lets go
constexpr float BACKING_SPEED = -0.3f;
constexpr float PROBE_ABOVE = 0.1f;           // the bale's rest probes
constexpr float PROBE_BELOW = 0.08f;
constexpr float GROUND_ABOVE = 0.2f;          // the vehicle's ground probe
constexpr float GROUND_BELOW = 0.1f;

enum GrabJoint { LEFT = 0, RIGHT = 1, CENTRE = 2 };

vm::Float3 Times(const vm::Float3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
btVector3 Bt(const vm::Float3& v) { return {v.x, v.y, v.z}; }

// The joint's grab point: left, right, or the centre raised 0.5.
vm::Float3 JointPoint(EPhysics& physics, HOBJECT vehicle, int joint)
{
    if (joint == CENTRE) {
        vm::Float3 p = physics.GrabPoint(vehicle, 0.0f);
        p.y += CENTRE_LIFT;
        return p;
    }
    return physics.GrabPoint(vehicle, joint == LEFT ? -JOINT_SIDE : JOINT_SIDE);
}

// The limits hold the bale's grab point at the point's place in the
// chassis frame, within +-0.02 across and +-0.12 up and down.
void SetGrabLimits(btGeneric6DofConstraint* joint, const btRigidBody* chassis, const vm::Float3& point)
{
    const btVector3 local = chassis->getWorldTransform().inverse() * Bt(point);
    joint->setLinearLowerLimit(local - btVector3(SLACK_SIDE, SLACK_UP, SLACK_SIDE));
    joint->setLinearUpperLimit(local + btVector3(SLACK_SIDE, SLACK_UP, SLACK_SIDE));
}

// A solid model under the segment (the held object and the player's
// current object are left out).
bool SolidBetween(EPhysics& physics, const vm::Float3& from, const vm::Float3& to, HOBJECT excluded)
{
    strIntersectQuery query;
    InitIntersectQuery(&query);
    query.pFrom = &from;
    query.pTo = &to;
    query.pFilter = RayFilterSolidModels;
    query.pUser = excluded;
    strIntersectResult result;
    InitIntersectResult(&result);
    return physics.IntersectSegment(&query, &result);
}

// Held by a grab, or asked for by one, of a vehicle other than `except`.
bool IsGrabbed(HOBJECT object, HOBJECT except = nullptr)
{
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        const strObject& o = Engine.m_hObjects[i];
        if (&o == except || !o.bActive || !o.hTruck)
            continue;
        if (o.hTruck->GrabbedObject == object || o.hTruck->hPendingGrab == object)
            return true;
    }
    return false;
}

} // namespace

vm::Float3 EPhysics::GrabPoint(HOBJECT vehicle, float side)
{
    const strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->FrontLoaderTool)
        return m_vLastGrabPoint;
    const strOrientation& o = vehicle->Orientation;
    vm::Float3 p = vm::Add(t->FrontLoaderTool->vPosition, Times(o.vForward, TOOL_REACH));
    p.y += TOOL_LIFT;
    m_vLastGrabPoint = vm::Add(p, Times(o.vRight, side));
    return m_vLastGrabPoint;
}

vm::Float3 EPhysics::WorldToLocal(const vm::Float3& point, HOBJECT object)
{
    if (object && object->bActive && object->ObjectType == OBJECT_MESH)
        ObjectWorldToLocal(&point, &m_vLastWorldToLocal, object);
    return m_vLastWorldToLocal;
}

HOBJECT EPhysics::FindNearestBale(const vm::Float3& point)
{
    HOBJECT nearest = nullptr;
    float best = 0.0f;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        HOBJECT o = &Engine.m_hObjects[i];
        if (!o->bActive || !o->bBale)
            continue;
        // A carried or held bale is no candidate.
        if (o == Player.m_hCarriedObject || IsBaleHeld(o))
            continue;
        const float dx = o->vPosition.x - point.x, dy = o->vPosition.y - point.y, dz = o->vPosition.z - point.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (!nearest || d <= best) {
            nearest = o;
            best = d;
        }
    }
    return nearest;
}

bool EPhysics::IsBaleHeld(HOBJECT bale)
{
    // A bale on a trailer's socket or in its grid is the trailer's.
    return bale && (IsGrabbed(bale) || bale->bOnTrailer || bale->bOnLoader);
}

void EPhysics::UpdateFrontLoaderGrab(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateFrontLoaderGrab", vehicle);
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->FrontLoaderArm || !t->FrontLoaderTool || Player.m_hObject != vehicle)
        return;
    CreateDirtyWornBuffer(vehicle, t->FrontLoaderArm);
    CreateDirtyWornBuffer(vehicle, t->FrontLoaderTool);
    if (t->GrabbedObject) {
        HoldGrabbedObject(vehicle);
    } else {
        TryFrontLoaderGrab(vehicle);
        t->fLoaderLoweringAllowed = 1.0f;
    }
}

void EPhysics::TryFrontLoaderGrab(HOBJECT vehicle)
{
    const vm::Float3 g = GrabPoint(vehicle, 0.0f);
    HOBJECT bale = FindNearestBale(g);
    if (!bale)
        return;
    const float dx = bale->vPosition.x - g.x, dz = bale->vPosition.z - g.z;
    if (std::sqrt(dx * dx + dz * dz) <= TAKE_RANGE && std::fabs(bale->vPosition.y - g.y) <= TAKE_HEIGHT &&
        Player.m_fSpeed >= TAKE_SPEED)
        GrabObject(vehicle, bale);
}

void EPhysics::GrabObject(HOBJECT vehicle, HOBJECT bale)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !bale || !bale->bActive || t->GrabbedObject || t->GrabJoints[LEFT] || t->GrabJoints[RIGHT])
        return;
    if (!bale->pBody || !t->m_carChassis || !m_dynamicsWorld || bale->hTruck || bale == vehicle)
        return;
    // A carried bale (bodiless, above) or one another vehicle holds is not
    // taken.
    if (IsGrabbed(bale, vehicle))
        return;
    btRigidBody* chassis = t->m_carChassis;
    btRigidBody* body = bale->pBody;
    for (int k = LEFT; k <= CENTRE; ++k) {
        if (t->GrabJoints[k])
            continue;
        const vm::Float3 p = JointPoint(*this, vehicle, k);
        btTransform frameA;
        frameA.setIdentity();
        btTransform frameB;
        frameB.setIdentity();
        frameB.setOrigin(body->getWorldTransform().inverse() * Bt(p));
        auto* joint = new btGeneric6DofConstraint(*chassis, *body, frameA, frameB, false);
        joint->setOverrideNumSolverIterations(JOINT_ITERATIONS);
        SetGrabLimits(joint, chassis, p);
        m_dynamicsWorld->addConstraint(joint, true);
        t->GrabJoints[k] = joint;
    }
    t->GrabbedObject = bale;
}

void EPhysics::HoldGrabbedObject(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->FrontLoaderArm || !t->FrontLoaderTool || !t->GrabJoints[LEFT] || !t->GrabJoints[RIGHT] ||
        !t->GrabJoints[CENTRE])
        return;
    HOBJECT held = t->GrabbedObject;
    if (!held) {
        ReleaseGrabbedObject(vehicle);
        return;
    }
    for (int k = LEFT; k <= CENTRE; ++k)
        SetGrabLimits(t->GrabJoints[k], t->m_carChassis, JointPoint(*this, vehicle, k));

    const float arm = t->fLoaderArmAngle;
    t->fLoaderLoweringAllowed = 1.0f;
    if (arm > ARM_DOWN)
        t->fLoaderLoweringAllowed = 0.0f;

    // Resting on something: the box's bottom at its centre, then its four
    // corners.
    const vm::Float3 lo = held->vWorldMin, hi = held->vWorldMax;
    const float y = std::min(lo.y, hi.y);
    const float minX = std::min(lo.x, hi.x), maxX = std::max(lo.x, hi.x);
    const float minZ = std::min(lo.z, hi.z), maxZ = std::max(lo.z, hi.z);
    const float probes[5][2] = {{(minX + maxX) * 0.5f, (minZ + maxZ) * 0.5f},
                                {minX, minZ}, {maxX, minZ}, {minX, maxZ}, {maxX, maxZ}};
    for (int i = 0; i < 5; ++i) {
        if (i > 0 && t->fLoaderLoweringAllowed != 1.0f)
            break;
        const vm::Float3 from{probes[i][0], y + PROBE_ABOVE, probes[i][1]};
        const vm::Float3 to{probes[i][0], y - PROBE_BELOW, probes[i][1]};
        if (SolidBetween(*this, from, to, held))
            t->fLoaderLoweringAllowed = 0.0f;
    }
    // The tractor's front off the ground.
    if (arm > ARM_LOW) {
        const vm::Float3 p = vehicle->vPosition;
        if (!SolidBetween(*this, {p.x, p.y + GROUND_ABOVE, p.z}, {p.x, p.y - GROUND_BELOW, p.z}, held))
            t->fLoaderLoweringAllowed = 0.0f;
    }
    if (Player.m_fSpeed < BACKING_SPEED && (t->fLoaderLoweringAllowed == 0.0f || arm > ARM_LOWERED))
        ReleaseGrabbedObject(vehicle);
}

void EPhysics::ReleaseGrabbedObject(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t)
        return;
    for (btGeneric6DofConstraint*& joint : t->GrabJoints) {
        if (!joint)
            continue;
        if (m_dynamicsWorld)
            m_dynamicsWorld->removeConstraint(joint);
        delete joint;
        joint = nullptr;
    }
    // The released bale starts its rest count afresh and awake: a bale let go
    // while it hung still would otherwise sleep at once in the air.
    if (HOBJECT held = t->GrabbedObject; held && held->pBody) {
        held->pBody->setDeactivationTime(0.0f);
        held->pBody->activate(true);
    }
    t->GrabbedObject = nullptr;
}

void EPhysics::ReleaseGrabsOn(HOBJECT object)
{
    if (!object)
        return;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        HOBJECT o = &Engine.m_hObjects[i];
        strTruck* t = o->bActive ? o->hTruck : nullptr;
        if (!t)
            continue;
        if (t->GrabbedObject == object)
            ReleaseGrabbedObject(o);
        if (t->hPendingGrab == object)
            t->hPendingGrab = nullptr;
    }
}
