// Small services on bodies and vehicles: impulses, the cheap touch test of
// two objects, and the slow per-frame changes of a vehicle's engine
// temperature, dirt and wear.
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"

#include "core/base/Random.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/objects/ObjectBuffers.h"
#include "player/Player.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace {

// Pushes Bullet bodies, compares two objects' positions and ages vehicles by the frame time m_fDt.
// Pushes act on a truck's chassis or on an object's own pBody, and do nothing when the handle or
// body they need is missing. UpdateDirtWear advances fDirt and fWear on the objects themselves;
// CreateDirtyWornBuffer copies a vehicle's values to a part and into that part's buffer, so the
// part shows what its vehicle had at that call.
constexpr float DIRT_BUFFER_DISTANCE = 100.0f;
constexpr float BOUNCE_DEFAULT_Y = -0.1f;
constexpr float BOUNCE_SPREAD = 0.06f;
constexpr float TOUCH_MIN_RADIUS = 1.0f;
constexpr float TOUCH_FACTOR = 0.7f;
constexpr float COOLING_SECONDS = 120.0f;
constexpr float WASHING_RAIN = 0.7f;
constexpr float DIRT_PER_SECOND = 7.9365076e-05f;   // fully dirty in 3.5 hours
constexpr float WASH_PER_SECOND = 0.033333335f;     // heavy rain washes it in 30 s
constexpr float WEAR_HIGH = 0.6f;
constexpr float WEAR_MID = 0.4f;
constexpr float WEAR_HIGH_PER_SECOND = 1.0416667e-05f;
constexpr float WEAR_MID_PER_SECOND = 1.7857143e-05f;
constexpr float WEAR_LOW_PER_SECOND = 3.8461538e-05f;

btVector3 ToBt(const vm::Float3& v) { return btVector3(v.x, v.y, v.z); }

// A uniform value 0 <= r < 0.06 from the game's generator.
float BounceSpread() { return static_cast<float>(GameRand()) / 32768.0f * BOUNCE_SPREAD; }

void AddDirt(HOBJECT object, float dt, float rain)
{
    if (!object)
        return;
    // Rain of exactly 0.7 already washes. With dt 0.5 a dry step adds about 0.00004 and a washing
    // step takes off about 0.0167; the clamp holds the result between 0 and 1.
    const float dirt = rain < WASHING_RAIN ? object->fDirt + dt * DIRT_PER_SECOND : object->fDirt - dt * WASH_PER_SECOND;
    object->fDirt = std::clamp(dirt, 0.0f, 1.0f);
}

} // namespace

void EPhysics::PushVehicle(HOBJECT object, const vm::Float3* impulse)
{
    if (!object || !impulse || !object->hTruck || !object->hTruck->m_carChassis)
        return;
    // A central impulse changes only the linear velocity, so it gives the chassis no spin.
    object->hTruck->m_carChassis->applyCentralImpulse(ToBt(*impulse));
}

void EPhysics::PushVehicleAtPoint(HOBJECT object, const vm::Float3* point, const vm::Float3* impulse)
{
    if (!object || !point || !impulse || !object->hTruck || !object->hTruck->m_carChassis)
        return;
    btRigidBody* chassis = object->hTruck->m_carChassis;
    chassis->activate(true);
    // Bullet wants the offset from the centre of mass along world axes, hence the subtraction from
    // the world point.
    chassis->applyImpulse(ToBt(*impulse), ToBt(*point) - chassis->getCenterOfMassPosition());
}

void EPhysics::BounceObject(const vm::Float3* impulse, HOBJECT object)
{
    if (!object || !object->pBody)
        return;
    // Separate statements fix the order of the random draws; as arguments of one call their order
    // would be up to the compiler.
    const float r1 = BounceSpread();
    const float r2 = BounceSpread();
    const float r3 = BounceSpread();
    const btVector3 push = impulse ? ToBt(*impulse) : btVector3(0.0f, BOUNCE_DEFAULT_Y, 0.0f);
    object->pBody->activate(false);
    // The offset from the centre adds a slight spin. The default push (0, -0.1, 0) gives the
    // torque (0.1 * r1, 0, -0.1 * r3), so r2 has no effect there.
    object->pBody->applyImpulse(push, btVector3(r3, r2, r1));
}

void EPhysics::PushObjectAtPoint(const vm::Float3* point, HOBJECT object, const vm::Float3* impulse)
{
    if (!point || !impulse || !object || !object->pBody || object->bStaticBody)
        return;
    // Meshes take the point into their own space; other objects keep it.
    vm::Float3 local = *point;
    ObjectWorldToLocal(point, &local, object);
    object->pBody->activate(false);
    object->pBody->applyImpulse(ToBt(*impulse), ToBt(local));
}

bool EPhysics::TestObjectsTouch(HOBJECT a, HOBJECT b, vm::Float3* point)
{
    // A vehicle's rigid body is its chassis.
    const auto hasBody = [](HOBJECT o) { return o->pBody || (o->hTruck && o->hTruck->m_carChassis); };
    if (!point || !a || !b || !hasBody(a) || !hasBody(b))
        return false;
    // Small radii count as 1: radii 0.5 and 3 give 0.7 * (1 + 3) = 2.8, and centres exactly 2.8
    // apart do not touch.
    const float reach = TOUCH_FACTOR * (std::max(a->fRadius, TOUCH_MIN_RADIUS) + std::max(b->fRadius, TOUCH_MIN_RADIUS));
    const vm::Float3 d{b->vPosition.x - a->vPosition.x, b->vPosition.y - a->vPosition.y,
                       b->vPosition.z - a->vPosition.z};
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) >= reach)
        return false;
    *point = vm::Float3{a->vPosition.x + 0.5f * d.x, a->vPosition.y + 0.5f * d.y, a->vPosition.z + 0.5f * d.z};
    return true;
}

void EPhysics::DecayTruckCounter(HOBJECT object)
{
    if (!object || !object->hTruck || object == Player.m_hObject)
        return;
    strTruck* t = object->hTruck;
    // A temperature of 1 falls to 0 in 120 seconds.
    t->fEngineTemperature = std::max(0.0f, t->fEngineTemperature - m_fDt / COOLING_SECONDS);
}

void EPhysics::UpdateDirtWear(HOBJECT object)
{
    if (!object || !object->hTruck)
        return;
    const strTruck* t = object->hTruck;
    HOBJECT current = Player.m_hObject;
    if (object->bAIVehicle || object == current) {
        const float rain = ConsoleGetTarget(EConsoleTarget::Rain);
        AddDirt(object, m_fDt, rain);
        // AddDirt accepts a null partner, so no test is needed here.
        AddDirt(t->hRearPartner, m_fDt, rain);
    }
    // The machine hitched behind the player's vehicle wears too.
    if (object == current || (current && t->hRearPartner == current)) {
        // Wear from 0 to 0.4 takes about 10400 seconds and on to 0.6 about 11200 more. Above 0.6
        // both additions below apply.
        float wear = object->fWear;
        if (wear > WEAR_HIGH)
            wear += m_fDt * WEAR_HIGH_PER_SECOND;
        wear += m_fDt * (wear > WEAR_MID ? WEAR_MID_PER_SECOND : WEAR_LOW_PER_SECOND);
        object->fWear = std::min(wear, 1.0f);
    }
}

void EPhysics::CreateDirtyWornBuffer(HOBJECT vehicle, HOBJECT part)
{
    if (!vehicle || !part)
        return;
    part->fDirt = vehicle->fDirt;
    part->fWear = vehicle->fWear;
    if (part->fCameraDistance < DIRT_BUFFER_DISTANCE && (part->fDirt > 0.0f || part->fWear > 0.0f) &&
        !part->pMachineBuffer)
        CreateMachineBuffer(part);
    // An existing buffer is rewritten at any distance and also for zero values, so a washed part
    // loses its old dirt.
    if (part->pMachineBuffer)
        WriteMachineBuffer(part, part->fDirt, part->fWear);
}
