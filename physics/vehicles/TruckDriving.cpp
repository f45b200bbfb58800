// Driving controls and the vehicle's life: taking the controls, the per-frame
// wheel controls from the driver's inputs, waking, freezing parked chains
// into static bodies and restoring them, and owning every vehicle.
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "audio/SoundMgr.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "player/Player.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace {

// Engine force per unit of fThrottle: a throttle of 1000 gives every wheel a force of 550.
constexpr float THROTTLE_TO_FORCE = 0.55f;
constexpr float BRAKE_SCALE = 0.6f;
constexpr float IDLE_BRAKE = 10.0f;
constexpr float COMBINE4_BRAKE = 120.0f;
constexpr float STEERING_RATE = 4.0f;
constexpr float UPRIGHT = 0.7f;
constexpr float RESTORED_ATTACHMENT_MASS = 20.0f;
constexpr float RESTORED_WALL_MASS = 80.0f;
constexpr float DRAWBAR_MASS = 60.0f;
constexpr uint32_t AWAKE_AFTER_RESTORE = 30;
constexpr uint32_t KEEP_AWAKE = 15;
constexpr float MOWING_SOUND_RANGE = 60.0f;
constexpr char MOWING_SOUND[] = "sounds\\combine_mowing.wav";

// Raises the counter to at least KEEP_AWAKE but does not lower it, so the 30 that RestoreTruckMass
// sets is not cut to 15.
void RaiseAwakeCounter(HOBJECT object)
{
    if (object && object->hTruck)
        object->hTruck->dwAwakeCounter = std::max(object->hTruck->dwAwakeCounter, KEEP_AWAKE);
}

// Gives null for a null object, an object without a truck and a truck without a chassis, so
// callers need one test before they use m_carChassis.
strTruck* Driveable(HOBJECT object)
{
    strTruck* t = object ? object->hTruck : nullptr;
    return t && t->m_carChassis ? t : nullptr;
}

void SetWheels(btRaycastVehicle* vehicle, float force, float brake, float steering)
{
    for (int i = 0; i < vehicle->getNumWheels(); ++i) {
        vehicle->applyEngineForce(force, i);
        vehicle->setBrake(brake, i);
        vehicle->setSteeringValue(steering, i);
    }
}

// Bullet treats zero mass as immovable. The flags come from the chassis, so an attachment, wall or
// drawbar takes over the chassis's collision flags in place of its own.
void SetStatic(btRigidBody* body, int chassisFlags)
{
    if (!body)
        return;
    body->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
    body->setCollisionFlags(chassisFlags | btCollisionObject::CF_STATIC_OBJECT);
    body->updateInertiaTensor();
    // A frozen body keeps no motion: standing, it reports no speed, and given
    // its mass back it starts from rest.
    body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
}

// The mass and the mass behind the inertia are separate, and the inertia may come from another
// shape than the body's own. Activation is forced because the body may have gone to sleep while
// static.
void SetMass(btRigidBody* body, float mass, float inertiaMass, btCollisionShape* inertiaShape = nullptr)
{
    if (!body)
        return;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    (inertiaShape ? inertiaShape : body->getCollisionShape())->calculateLocalInertia(inertiaMass, inertia);
    body->setMassProps(mass, inertia);
    body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    body->updateInertiaTensor();
    body->activate(true);
}

} // namespace

// Zeroes the wheels before setting bDriven, so the idle brake left by the undriven branch of
// UpdateTruckDriving does not hold the vehicle. A vehicle already driven keeps its wheel settings.
void EPhysics::ReleaseTruckControls(HOBJECT object)
{
    strTruck* t = Driveable(object);
    if (!t || t->bDriven)
        return;
    if (t->m_vehicle)
        SetWheels(t->m_vehicle, 0.0f, 0.0f, 0.0f);
    t->bDriven = 1;
}

// Turns the inputs gathered in fThrottle, fSteering and fBrake into wheel settings and then zeroes
// them, so they must be set again before each call. An undriven vehicle returns early, with its
// inputs untouched.
void EPhysics::UpdateTruckDriving(HOBJECT object)
{
    strTruck* t = Driveable(object);
    if (!t || !t->m_vehicle)
        return;
    const strVehicleDsc& d = *t->pDsc;
    btRaycastVehicle* vehicle = t->m_vehicle;
    if (!t->bDriven) {
        // A przyczepa vehicle keeps its wheel settings, so the force and brake an orchard tractor
        // writes to its trailer are not overwritten here.
        if (!t->przyczepa)
            SetWheels(vehicle, 0.0f, IDLE_BRAKE, 0.0f);
        if (m_dynamicsWorld)
            CleanProxyPairs(t->m_carChassis);
        for (int i = 0; i < vehicle->getNumWheels(); ++i)
            vehicle->updateWheelTransform(i, true);
        return;
    }
    const float force = t->fThrottle * THROTTLE_TO_FORCE;
    float brake = t->fBrake * BRAKE_SCALE;
    if (d.soften_suspension1)
        brake *= 0.25f;
    // The brake rules run in order and the later one wins. A brake input of 100 becomes 60, or 15
    // with soften_suspension1; standing without throttle clears it for the player's vehicle;
    // kombajn_id 4 without throttle then sets 120 regardless.
    if (std::fabs(vehicle->getCurrentSpeedKmHour()) < 1.0f && std::fabs(force) < 0.1f &&
        Player.m_hObject == object)
        brake = 0.0f;
    if (std::fabs(force) < 0.1f && t->kombajn && d.kombajn_id == 4)
        brake = COMBINE4_BRAKE;
    // Rear wheels steer against the input with tight_wheel_turn: 0.3 gives 0.3 in front and -0.3
    // behind. With reverse_wheels as well, both get -0.3.
    for (int i = 0; i < vehicle->getNumWheels(); ++i) {
        const bool front = vehicle->getWheelInfo(i).m_bIsFrontWheel;
        if (front)
            vehicle->setSteeringValue(d.reverse_wheels ? -t->fSteering : t->fSteering, i);
        else if (d.tight_wheel_turn)
            vehicle->setSteeringValue(-t->fSteering, i);
        vehicle->setBrake(brake, i);
        vehicle->applyEngineForce(force, i);
    }
    // An orchard tractor drives its trailer's wheels as well.
    if (t->traktor && d.orchard && t->hRearPartner && t->hRearPartner->hTruck &&
        t->hRearPartner->hTruck->m_vehicle) {
        // The trailer's brake is worked out from the raw input, so the softening, standstill and
        // combine rules above do not reach it.
        btRaycastVehicle* towed = t->hRearPartner->hTruck->m_vehicle;
        for (int i = 0; i < towed->getNumWheels(); ++i) {
            towed->applyEngineForce(force, i);
            towed->setBrake(t->fBrake * BRAKE_SCALE, i);
        }
    }
    // fSmoothSteering follows the input by a limited step: with a frame time of 0.02 it moves at
    // most 0.08 per call. It must read fSteering before the reset below.
    const float step = STEERING_RATE * Engine.m_FrameTime;
    t->fSmoothSteering += std::clamp(t->fSteering - t->fSmoothSteering, -step, step);
    t->fThrottle = 0.0f;
    t->fSteering = 0.0f;
    t->fBrake = 0.0f;
}

void EPhysics::WakeTruck(HOBJECT object)
{
    strTruck* t = Driveable(object);
    if (!t)
        return;
    // Set first because activate() does not replace DISABLE_DEACTIVATION in Bullet; the chassis
    // therefore stays exempt from sleeping and activate() just resets its timer.
    t->m_carChassis->forceActivationState(DISABLE_DEACTIVATION);
    t->m_carChassis->activate(true);
    t->m_carChassis->applyGravity();
    t->m_carChassis->applyCentralImpulse(btVector3(0.0f, -1.2f, 0.0f));
}

// FreezeTruck does not make these checks itself, so a caller that needs them must ask here first.
bool EPhysics::CanFreezeTruck(HOBJECT object)
{
    strTruck* t = Driveable(object);
    if (!t || !object->bActive || object->bAIVehicle || t->bFrozen)
        return false;
    const btMatrix3x3& basis = t->m_carChassis->getWorldTransform().getBasis();
    // The y part of the chassis's up axis is the cosine of its tilt, so 0.7 refuses a vehicle
    // leaning more than about 45 degrees.
    if (basis.getColumn(1).y() < UPRIGHT)
        return false;
    if (t->pDsc->sprayer && (t->FoldState == 1 || t->FoldState == 3))
        return false;
    return true;
}

// Walks forward along the front partners and recurses into each rear partner. Partners can point
// back at each other, so the walk ends at a truck already frozen.
void EPhysics::FreezeTruck(HOBJECT object)
{
    for (HOBJECT current = object; current;) {
        strTruck* t = Driveable(current);
        if (!t || t->bFrozen)
            return;
        if (t->bFreezeLog)
            LogStr2("Zamroz ", current->szName);
        const int flags = t->m_carChassis->getCollisionFlags();
        SetStatic(t->m_carChassis, flags);
        for (strTruckBody& body : t->AttachmentBodies)
            SetStatic(body.pBody, flags);
        for (strTruckBody& wall : t->Walls)
            SetStatic(wall.pBody, flags);
        SetStatic(t->btZaczep, flags);
        // Must be set before the recursion: a trailer whose front partner is this truck would
        // otherwise come back here without end.
        t->bFrozen = 1;
        if (t->hRearPartner)
            FreezeTruck(t->hRearPartner);
        current = t->hFrontPartner;
    }
}

// Undoes FreezeTruck for the whole chain. Attachments, walls and the drawbar get fixed masses, not
// the ones they had before freezing.
void EPhysics::RestoreTruckMass(HOBJECT object)
{
    strTruck* t = Driveable(object);
    if (!t || !t->bFrozen)
        return;
    const float mass = t->pDsc->Mass;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // The inertia is that of one and a half times the mass, so a chassis of 800 resists turning
    // like one of 1200 while weighing 800.
    t->m_carChassis->getCollisionShape()->calculateLocalInertia(1.5f * mass, inertia);
    t->m_carChassis->setMassProps(mass, inertia);
    t->m_carChassis->setCollisionFlags(t->m_carChassis->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    t->m_carChassis->updateInertiaTensor();
    t->m_carChassis->activate(true);
    for (strTruckBody& body : t->AttachmentBodies)
        SetMass(body.pBody, RESTORED_ATTACHMENT_MASS, RESTORED_ATTACHMENT_MASS);
    for (strTruckBody& wall : t->Walls)
        SetMass(wall.pBody, RESTORED_WALL_MASS, RESTORED_WALL_MASS);
    // The drawbar's inertia is its box's (the object's second shape).
    SetMass(t->btZaczep, DRAWBAR_MASS, DRAWBAR_MASS, object->pBodyShape2);
    // Cleared before visiting the partners, so a partner's call back to this truck returns at
    // once.
    t->bFrozen = 0;
    t->dwAwakeCounter = AWAKE_AFTER_RESTORE;
    RestoreTruckMass(t->hRearPartner);
    RestoreTruckMass(t->hFrontPartner);
}

void EPhysics::UnlockAllTractors()
{
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        strObject& object = Engine.m_hObjects[i];
        if (object.bActive && object.hTruck)
            object.hTruck->bOwned = 1;
    }
}

// Raises the counters of the machine and its direct partners; a frozen machine also gets its
// chain's masses back before it is made active.
void EPhysics::KeepMachineAwake(HOBJECT object)
{
    if (!object || !object->hTruck)
        return;
    strTruck* t = object->hTruck;
    RaiseAwakeCounter(object);
    RaiseAwakeCounter(t->hRearPartner);
    RaiseAwakeCounter(t->hFrontPartner);
    if (t->bFrozen) {
        RestoreTruckMass(object);
        SetTruckActive(object, this, true);
    }
}

void EPhysics::PlayCombineMowingSound(HOBJECT object)
{
    if (!object || !object->hTruck)
        return;
    // Stopping first keeps one sound per truck; otherwise the old handle would be overwritten and
    // could no longer be stopped.
    StopCombineMowingSound(object);
    object->hTruck->hMowingSound = SoundMgr.StartSound3D(&object->vPosition, MOWING_SOUND, MOWING_SOUND_RANGE, 1, 0);
}

void EPhysics::StopCombineMowingSound(HOBJECT object)
{
    if (!object || !object->hTruck || !object->hTruck->hMowingSound)
        return;
    HSOUND sound = object->hTruck->hMowingSound;
    object->hTruck->hMowingSound = nullptr;
    SoundMgr.StopSound(sound);
    SoundMgr.DeleteSound(sound);
}

float EPhysics::GetSpeedMs(HOBJECT object) const
{
    const strTruck* t = object ? object->hTruck : nullptr;
    if (!t || !t->m_vehicle)
        return 0.0f;
    // The factor is 1/3.6, so 36 km/h gives 10 m/s. The sign is kept, and reversing gives a
    // negative speed.
    return t->m_vehicle->getCurrentSpeedKmHour() * 0.2777778f;
}

// Writes the point only when it returns true. It is the wheel's ray-cast point from the vehicle's
// last update.
bool EPhysics::GetWheelContactPoint(HOBJECT object, int wheel, vm::Float3* point) const
{
    const strTruck* t = object ? object->hTruck : nullptr;
    if (!point || !t || !t->m_vehicle || wheel < 0 || wheel >= t->m_vehicle->getNumWheels())
        return false;
    const btVector3& p = t->m_vehicle->getWheelInfo(wheel).m_raycastInfo.m_contactPointWS;
    *point = vm::Float3{p.x(), p.y(), p.z()};
    return true;
}

void SetTruckAtHome(HTRUCK truck)
{
    if (truck)
        truck->bAtHome = 1;
}
