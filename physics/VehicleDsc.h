// The vehicle descriptions of "scripts\vehicles\*.txt": one record per kind
// of vehicle, trailer, implement, header or car.
//
// Stand-in until the vehicle descriptions are built (physics and vehicles):
// only the fields the player profiles read exist, and the table is filled by
// nothing but tests (no script is read yet). The vehicles work replaces this
// unit with the full record and its reader.
#pragma once

#include <cstdint>

constexpr uint32_t MAX_VEHICLE_DSCS = 194;

struct strVehicleDsc {
    int32_t klasa = 0;             // category 0..3
    uint8_t player_can_drive = 0;  // the player can drive it
};

// The description table and the count of filled records.
strVehicleDsc* VehicleDscTable();
uint32_t VehicleDscCount();
// Tests fill the stand-in table and set its count (at most MAX_VEHICLE_DSCS).
void SetVehicleDscCount(uint32_t count);
