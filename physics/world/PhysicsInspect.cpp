// Reading the physics world's state without Bullet's headers (tests and
// debug views).
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <btBulletDynamicsCommon.h>

// Takes snapshots of live Bullet objects into plain structs, and answers whether a solid body lies
// at a point. The body, player and joint readers check their arguments first and only then reset
// the struct, so a false return leaves the caller's data untouched and fields that do not apply
// keep their defaults. User pointers are cast back to HOBJECT, which holds only while bodies carry
// an HOBJECT there. The numbers are copies, but the shape and body pointers still refer to live
// Bullet objects and end with them. SolidBodyAt instead runs a temporary probe through the world
// and lets strSolidContact filter and judge the contacts.
int EPhysics::NumCollisionObjects() const
{
    return m_dynamicsWorld ? m_dynamicsWorld->getNumCollisionObjects() : 0;
}

int EPhysics::NumConstraints() const
{
    return m_dynamicsWorld ? m_dynamicsWorld->getNumConstraints() : 0;
}

int TruckWheelCount(const strTruck* truck)
{
    // The value -1 tells a missing truck or vehicle from a vehicle that has 0 wheels.
    return truck && truck->m_vehicle ? truck->m_vehicle->getNumWheels() : -1;
}

bool GetTruckWheelInfo(const strTruck* truck, int wheel, strTruckWheelInfo* info)
{
    // Without a vehicle the count is -1, so even wheel 0 is refused and m_vehicle is not
    // dereferenced below.
    if (!info || wheel < 0 || wheel >= TruckWheelCount(truck))
        return false;
    const btWheelInfo& w = truck->m_vehicle->getWheelInfo(wheel);
    info->fStiffness = w.m_suspensionStiffness;
    info->fCompression = w.m_wheelsDampingCompression;
    info->fRelaxation = w.m_wheelsDampingRelaxation;
    info->fTravelCm = w.m_maxSuspensionTravelCm;
    info->fFrictionSlip = w.m_frictionSlip;
    info->fRadius = w.m_wheelsRadius;
    info->fBrake = w.m_brake;
    info->fSteering = w.m_steering;
    info->fEngineForce = w.m_engineForce;
    info->bFront = w.m_bIsFrontWheel;
    info->vConnection = vm::Float3{w.m_chassisConnectionPointCS.x(), w.m_chassisConnectionPointCS.y(),
                                   w.m_chassisConnectionPointCS.z()};
    info->fSuspensionForce = w.m_wheelsSuspensionForce;
    info->fMaxSuspensionForce = w.m_maxSuspensionForce;
    return true;
}

bool GetBodyInfo(const btRigidBody* body, strBodyInfo* info)
{
    if (!body || !info)
        return false;
    *info = strBodyInfo{};
    info->hUser = static_cast<HOBJECT>(body->getUserPointer());
    info->bInWorld = body->isInWorld();
    const btTransform& transform = body->getWorldTransform();
    info->vPosition = vm::Float3{transform.getOrigin().x(), transform.getOrigin().y(), transform.getOrigin().z()};
    const btQuaternion q = transform.getRotation();
    info->qRotation = vm::Float4{q.x(), q.y(), q.z(), q.w()};

    const btCollisionShape* shape = body->getCollisionShape();
    info->pShape = shape;
    btVector3 aabbMin;
    btVector3 aabbMax;
    body->getAabb(aabbMin, aabbMax);
    info->vAabbMin = vm::Float3{aabbMin.x(), aabbMin.y(), aabbMin.z()};
    info->vAabbMax = vm::Float3{aabbMax.x(), aabbMax.y(), aabbMax.z()};
    // The type tag decides which static_cast is valid. Triangle meshes and capsules report only
    // their kind, and a type without a case keeps the default Shape.
    switch (shape ? shape->getShapeType() : INVALID_SHAPE_PROXYTYPE) {
    case BOX_SHAPE_PROXYTYPE: {
        info->Shape = BodyShape::Box;
        // Bullet keeps a box's dimensions shrunk by the collision margin; this getter adds the
        // margin back. A box built with half extents (1, 8, 1), as CreateProxies does, therefore
        // reads as (1, 8, 1).
        const btVector3 e = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        info->vHalfExtents = vm::Float3{e.x(), e.y(), e.z()};
        break;
    }
    case CYLINDER_SHAPE_PROXYTYPE: {
        info->Shape = BodyShape::Cylinder;
        const btVector3 e = static_cast<const btCylinderShape*>(shape)->getHalfExtentsWithMargin();
        info->vHalfExtents = vm::Float3{e.x(), e.y(), e.z()};
        break;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        info->Shape = BodyShape::Sphere;
        const float r = static_cast<const btSphereShape*>(shape)->getRadius();
        info->vHalfExtents = vm::Float3{r, r, r};
        break;
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE:
        info->Shape = BodyShape::ConvexHull;
        info->iHullPoints = static_cast<const btConvexHullShape*>(shape)->getNumPoints();
        break;
    case TRIANGLE_MESH_SHAPE_PROXYTYPE: info->Shape = BodyShape::TriangleMesh; break;
    case CAPSULE_SHAPE_PROXYTYPE: info->Shape = BodyShape::Capsule; break;
    default: break;
    }

    const float inverseMass = body->getInvMass();
    // Bullet stores the inverse mass, with 0 for a body that forces cannot move. Such a body
    // reports mass 0, and an inverse of 0.025 gives 40.
    info->fMass = inverseMass > 0.0f ? 1.0f / inverseMass : 0.0f;
    const btVector3 inverseInertia = body->getInvInertiaDiagLocal();
    // Each axis is tested alone, because an inverse inertia of 0 means no turning about that axis
    // and must not be divided by.
    const auto moment = [](float inverse) { return inverse > 0.0f ? 1.0f / inverse : 0.0f; };
    info->vInertia = vm::Float3{moment(inverseInertia.x()), moment(inverseInertia.y()), moment(inverseInertia.z())};
    info->fLinearDamping = body->getLinearDamping();
    info->fAngularDamping = body->getAngularDamping();
    info->fFriction = body->getFriction();
    info->fDeactivationTime = body->getDeactivationTime();
    info->iActivationState = body->getActivationState();
    info->iCollisionFlags = body->getCollisionFlags();
    const btVector3& linear = body->getLinearVelocity();
    const btVector3& angular = body->getAngularVelocity();
    info->vLinearVelocity = vm::Float3{linear.x(), linear.y(), linear.z()};
    info->vAngularVelocity = vm::Float3{angular.x(), angular.y(), angular.z()};
    return true;
}

bool GetPlayerBodyInfo(const EPhysics& physics, strPlayerBodyInfo* info)
{
    btKinematicCharacterController* controller = physics.m_pCharacter;
    const btPairCachingGhostObject* ghost = physics.m_pGhostObject;
    // The controller moves the ghost, and the values below come from both, so one without the
    // other counts as no player body.
    if (!info || !controller || !ghost)
        return false;
    *info = strPlayerBodyInfo{};
    const btCollisionShape* shape = ghost->getCollisionShape();
    // The half height is that of the cylinder alone, without the round caps. The capsule from
    // CreatePlayerController, radius 0.5 and height 0.9, reads 0.5 and 0.45, and stands 2 * (0.45
    // + 0.5) = 1.9 tall.
    if (shape && shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const btCapsuleShape* capsule = static_cast<const btCapsuleShape*>(shape);
        info->fCapsuleRadius = capsule->getRadius();
        info->fCapsuleHalfHeight = capsule->getHalfHeight();
    }
    info->iCollisionFlags = ghost->getCollisionFlags();
    info->fFriction = ghost->getFriction();
    // A collision object has a broadphase proxy only while it is in a world; otherwise group and
    // mask keep their defaults.
    if (const btBroadphaseProxy* proxy = ghost->getBroadphaseHandle()) {
        info->iGroup = proxy->m_collisionFilterGroup;
        info->iMask = proxy->m_collisionFilterMask;
    }
    info->hUser = static_cast<HOBJECT>(ghost->getUserPointer());
    info->fStepHeight = controller->getStepHeight();
    const btVector3& up = controller->getUp();
    info->vUp = vm::Float3{up.x(), up.y(), up.z()};
    // The controller keeps gravity as a magnitude and rebuilds the vector against its up axis: 5
    // with up (0, 1, 0) gives (0, -5, 0).
    const btVector3 gravity = controller->getGravity();
    info->vGravity = vm::Float3{gravity.x(), gravity.y(), gravity.z()};
    info->fJumpSpeed = controller->getJumpSpeed();
    return true;
}

bool GetJointInfo(const btTypedConstraint* joint, strJointInfo* info)
{
    if (!joint || !info)
        return false;
    const int type = joint->getConstraintType();
    // The casts below rely on this tag, so other constraint types, including the spring variant of
    // the six-axis joint, are refused before the struct is reset.
    if (type != D6_CONSTRAINT_TYPE && type != HINGE_CONSTRAINT_TYPE)
        return false;
    *info = strJointInfo{};
    const auto put = [](const btVector3& v) { return vm::Float3{v.x(), v.y(), v.z()}; };
    if (type == D6_CONSTRAINT_TYPE) {
        const auto* d6 = static_cast<const btGeneric6DofConstraint*>(joint);
        btVector3 v;
        // Limits are passed on as Bullet holds them: on an axis, equal lower and upper values lock
        // it, and a lower value above the upper leaves it free. Angles are in radians.
        d6->getLinearLowerLimit(v);
        info->vLinearLower = put(v);
        d6->getLinearUpperLimit(v);
        info->vLinearUpper = put(v);
        d6->getAngularLowerLimit(v);
        info->vAngularLower = put(v);
        d6->getAngularUpperLimit(v);
        info->vAngularUpper = put(v);
        // Both origins are the joint's pivot, each in its own body's space, so they normally
        // differ even when the joint is perfectly aligned.
        info->vFrameA = put(d6->getFrameOffsetA().getOrigin());
        info->vFrameB = put(d6->getFrameOffsetB().getOrigin());
        info->bLinearFrameA = d6->getUseLinearReferenceFrameA();
    } else {
        const auto* hinge = static_cast<const btHingeConstraint*>(joint);
        info->bHinge = true;
        info->vFrameA = put(hinge->getAFrame().getOrigin());
        info->vFrameB = put(hinge->getBFrame().getOrigin());
        // A Bullet hinge turns about the z axis of its frame, which is column 2 of the basis; the
        // result is in body A's space.
        info->vHingeAxisA = put(hinge->getAFrame().getBasis().getColumn(2));
        info->fHingeLow = hinge->getLowerLimit();
        info->fHingeHigh = hinge->getUpperLimit();
        info->fHingeSoftness = hinge->getLimitSoftness();
        info->fHingeBias = hinge->getLimitBiasFactor();
        info->fHingeRelaxation = hinge->getLimitRelaxationFactor();
    }
    // A value of -1 means the joint has no count of its own and uses the solver's.
    info->iSolverIterations = joint->getOverrideNumSolverIterations();
    // A joint added with collisions off is among body A's constraint refs.
    btRigidBody& a = const_cast<btRigidBody&>(joint->getRigidBodyA());   // its ref list has no const access
    for (int i = 0; i < a.getNumConstraintRefs(); ++i)
        info->bNoCollision = info->bNoCollision || a.getConstraintRef(i) == joint;
    info->hUserA = static_cast<HOBJECT>(a.getUserPointer());
    info->hUserB = static_cast<HOBJECT>(joint->getRigidBodyB().getUserPointer());
    info->pBodyA = &joint->getRigidBodyA();
    info->pBodyB = &joint->getRigidBodyB();
    return true;
}

bool GetJointInfo(const btGeneric6DofConstraint* joint, strJointInfo* info)
{
    // The cast selects the base-class overload; without it this call would match its own signature
    // and recurse forever. Taking the derived pointer also serves callers that have only a forward
    // declaration and so cannot convert it themselves.
    return GetJointInfo(static_cast<const btTypedConstraint*>(joint), info);
}

bool GetJointInfo(const btHingeConstraint* joint, strJointInfo* info)
{
    return GetJointInfo(static_cast<const btTypedConstraint*>(joint), info);
}

namespace {

// Keeps the first body the probe's centre lies in (its contact at least the
// probe's radius deep), leaving out the terrain's strips,
// the water and the player's ghost.
struct strSolidContact : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* pProbe = nullptr;
    const btCollisionObject* pGhost = nullptr;
    const btCollisionObject* pWater = nullptr;
    // Matched by user pointer rather than by body, since the terrain consists of several bodies
    // that share it.
    HOBJECT hTerrain = nullptr;
    float fRadius = 0.0f;
    const btCollisionObject* pHit = nullptr;

    // This replaces the base class test, so collision groups and masks play no part in the query.
    // Once pHit is set, further bodies are turned away: the result is the first body found, not
    // the nearest or deepest.
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (pHit || other == pProbe || other == pGhost || other == pWater)
            return false;
        // With a null marker the comparison is skipped; otherwise every body without a user
        // pointer would be taken for terrain.
        if (hTerrain && other->getUserPointer() == hTerrain)
            return false;
        return other->hasContactResponse();
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override
    {
        // Distance is negative when shapes overlap. With radius 0.1, a centre 0.04 inside a flat
        // face gives -0.14 and counts, while a centre 0.04 outside gives -0.06 and does not.
        if (point.getDistance() > -fRadius)
            return 0.0f;
        // Bullet may pass the probe as either object of the pair, so the hit is whichever one is
        // not the probe.
        pHit = a->getCollisionObject() == pProbe ? b->getCollisionObject() : a->getCollisionObject();
        return 0.0f;
    }
};

} // namespace

bool EPhysics::SolidBodyAt(const vm::Float3* point, float radius, HOBJECT* object) const
{
    // Cleared before any early return, so false comes with a null object.
    if (object)
        *object = nullptr;
    if (!m_dynamicsWorld || !point)
        return false;
    // Shape and probe can live on the stack because contactTest finishes before returning and does
    // not add the probe to the world.
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(point->x, point->y, point->z)));
    strSolidContact contact;
    contact.pProbe = &probe;
    contact.pGhost = m_pGhostObject;
    contact.pWater = m_Water.pBody;
    contact.hTerrain = m_hTerrainMarker;
    contact.fRadius = radius;
    m_dynamicsWorld->contactTest(&probe, contact);
    if (!contact.pHit)
        return false;
    // The object may be null even on success, when the body hit has no user pointer; callers
    // should go by the return value.
    if (object)
        *object = static_cast<HOBJECT>(contact.pHit->getUserPointer());
    return true;
}
