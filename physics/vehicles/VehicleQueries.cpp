/*
 * Answers simple questions about a vehicle object straight from its truck record and changes
 * nothing; a null object or one without a record gives null, false or 0.
 */
#include "physics/vehicles/VehicleQueries.h"

#include "core/objects/Object.h"
#include "physics/vehicles/Truck.h"

HOBJECT GetAttachedObject(HOBJECT vehicle)
{
    const strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t)
        return nullptr;
    return t->hRearPartner ? t->hRearPartner : t->hFrontPartner;
}

bool IsCombineHarvester(HOBJECT vehicle)
{
    return vehicle && vehicle->hTruck && vehicle->hTruck->kombajn;
}

float GetGrainFill(HOBJECT vehicle)
{
    return vehicle && vehicle->hTruck ? static_cast<float>(vehicle->hTruck->CargoFill) : 0.0f;
}
