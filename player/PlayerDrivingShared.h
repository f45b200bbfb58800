// Small helpers shared by the driving keys, the gearbox models, the driving
// update and its effects (player/ only).
#pragma once

#include "core/objects/Object.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "platform/math/VMath.h"
#include "player/PlayerVectors.h"
#include "world/GameState.h"

namespace playerdriving {

// Frames of a world before the player's input and driving steps act.
constexpr uint32_t INPUT_START_FRAMES = 15;
constexpr float KMH_TO_MS = 0.2777778f;
constexpr float TWO_PI = 6.2831855f;
// Fuel below this counts as an empty tank.
constexpr float MIN_FUEL = 0.01f;

// The vehicle record of an object and its description (null when none).
inline strTruck* TruckOf(HOBJECT object) { return object ? object->hTruck : nullptr; }
inline const strVehicleDsc* DscOf(const strTruck* truck) { return truck ? truck->pDsc : nullptr; }

// The rear partner's vehicle record, or null.
inline strTruck* RearTruck(const strTruck* truck)
{
    return truck && truck->hRearPartner ? truck->hRearPartner->hTruck : nullptr;
}

} // namespace playerdriving
