// What the HUD's panels read of the vehicle the player drives: its record,
// the machine hitched behind it and a description's flags.
#pragma once

#include "core/objects/Object.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"

namespace panel {

// The driven vehicle's record, null when the player does not drive or the
// vehicle has none.
inline const strTruck* DrivenTruck()
{
    if (!Player.m_bJazda || !Player.m_hObject)
        return nullptr;
    return Player.m_hObject->hTruck;
}

// The record of the machine hitched behind the vehicle (null: none, or no
// vehicle).
inline const strTruck* HitchedTruck(const strTruck* vehicle)
{
    return vehicle && vehicle->hRearPartner ? vehicle->hRearPartner->hTruck : nullptr;
}

// The description's flags, all clear without a description.
inline const strVehicleDsc& Dsc(const strTruck& t)
{
    static const strVehicleDsc s_None{};
    return t.pDsc ? *t.pDsc : s_None;
}

} // namespace panel
