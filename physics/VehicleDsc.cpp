/*
 * Holds one fixed table of strVehicleDsc entries and a separate count, which the setter caps at
 * MAX_VEHICLE_DSCS.
 */
#include "physics/VehicleDsc.h"

namespace {

strVehicleDsc s_VehicleDscs[MAX_VEHICLE_DSCS];
uint32_t s_VehicleDscCount = 0;

} // namespace

strVehicleDsc* VehicleDscTable() { return s_VehicleDscs; }
uint32_t VehicleDscCount() { return s_VehicleDscCount; }

void SetVehicleDscCount(uint32_t count)
{
    s_VehicleDscCount = count < MAX_VEHICLE_DSCS ? count : MAX_VEHICLE_DSCS;
}
