// What one game's farm holds, written per process by the multi-process
// tests and compared between them: every owned vehicle by its Pesel (model,
// name, partners, lift states, work bytes, tipping state, fuel, cargo, pose),
// each field's flags and a hash of its cells, the money and the traffic.
#pragma once

#include "platform/math/VMath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace multitest {

struct DumpVehicle {
    std::string pesel;    // "time rand slot"
    std::string model, name;
    std::string rear, front;   // the partners' Pesels, "-" for none
    int32_t lift[2] = {};
    int32_t work[4] = {};   // lowered, pipe out, unloading, on/off
    int32_t tipping = 0;
    float fuel = 0.0f;
    double cargo = 0.0;
    vm::Float3 position{};
    vm::Float4 rotation{0.0f, 0.0f, 0.0f, 1.0f};
};

struct DumpField {
    uint32_t index = 0;
    int32_t bought = 0, orchard = 0;
    uint64_t cells = 0;   // a hash of the cells' flags (or the trees' kinds and fruit)
};

struct WorldDump {
    std::vector<DumpVehicle> vehicles;
    std::vector<DumpField> fields;
    int32_t money = 0;
    int32_t trafficCars = 0;
};

// The running world's dump.
WorldDump TakeWorldDump();
// The hash of one field's cells as the dump keeps it (the trees' kinds and
// fruit for an orchard).
uint64_t FieldCellsHash(uint32_t field);
// One line per item, readable back.
std::string WriteWorldDump(const WorldDump& dump);
bool ReadWorldDump(const std::string& text, WorldDump* dump);
// What differs between two games' dumps (empty when they agree): every
// vehicle once in each, equal partners, lift, work and tipping states, poses
// within 0.5 m and 5 degrees, equal field flags and cell hashes, no traffic
// car in either. Money is each player's own and not compared.
std::vector<std::string> CompareWorldDumps(const WorldDump& a, const WorldDump& b);

} // namespace multitest
