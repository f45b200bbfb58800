// The traffic cars' vehicles follow their chassis: the physics step leaves
// vehicles with the AI byte alone, and the traffic calls this once a frame
// for each of its cars.
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/world/PhysicsTransform.h"

#include "core/engine/Engine.h"
#include "ui/Menu.h"

#include <btBulletDynamicsCommon.h>

bool EPhysics::SyncTrafficVehicle(HOBJECT object)
{
    strTruck* t = object ? object->hTruck : nullptr;
    if (!t || !t->m_carChassis)
        return false;
    const int state = t->m_carChassis->getActivationState();
    const bool awake = state != ISLAND_SLEEPING && state != DISABLE_SIMULATION;
    if (!awake && !Menu.m_bOn && !t->bRefreshPending)
        return false;
    t->bRefreshPending = 0;
    if (t->m_vehicle)
        for (int i = 0; i < t->m_vehicle->getNumWheels(); ++i)
            t->m_vehicle->updateWheelTransform(i, true);
    strOrientation orientation;
    vm::Float3 position{0.0f, 0.0f, 0.0f};
    BodyToPosRot(t->m_carChassis, &orientation, &position);
    Engine.SetObjectTransform(object, &position, &orientation, false, false);
    UpdatePistons(object);
    PlaceAttachments(object);
    UpdateMachine(object);
    return true;
}
