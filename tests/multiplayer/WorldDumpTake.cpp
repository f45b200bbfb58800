// The running game's farm dump (with the game's globals).
#include "tests/multiplayer/WorldDump.h"

#include "core/engine/Engine.h"
#include "farm/PlantMgr.h"
#include "physics/vehicles/Truck.h"
#include "world/GameState.h"
#include "world/TrafficMgr.h"

#include <cstdio>

namespace multitest {

namespace {

std::string PeselText(HOBJECT object)
{
    // A missing partner still needs a token, or the dump's row would lose a column.
    if (!object)
        return "-";
    char text[48];
    // Joined by colons, not blanks, so the three numbers stay one token. At ten digits each they
    // need 33 characters with the terminator, within the 48.
    std::snprintf(text, sizeof(text), "%u:%u:%u", object->Pesel.dwTime, object->Pesel.dwRand, object->Pesel.dwSlot);
    return text;
}

// FNV-1a, 64 bits.
void Mix(uint64_t* hash, const void* data, size_t size)
{
    // The hash is carried on from call to call, so a run of calls hashes as one byte sequence and
    // the order of the calls counts.
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        *hash ^= bytes[i];
        *hash *= 1099511628211ull;
    }
}

// Names and files go as one token: blanks become '|'.
std::string Token(const char* text)
{
    // Null and empty text both become "-", which keeps the column filled.
    std::string t = text && text[0] ? text : "-";
    for (char& c : t)
        if (c == ' ' || c == '\t')
            c = '|';
    return t;
}

} // namespace

uint64_t FieldCellsHash(uint32_t i)
{
    uint64_t hash = 14695981039346656037ull;
    // An index outside the fields in use gives the bare start value, the same as a field with
    // nothing to hash.
    if (i >= PlantMgr.m_dwGrass.load() || i >= MAX_GRASS)
        return hash;
    const strField& field = PlantMgr.m_Grass[i];
    // An orchard without its tree array falls through to the plants branch.
    if (PlantMgr.m_Orchards[i].bIsOrchard && PlantMgr.m_pOrchardTrees[i]) {
        for (uint32_t t = 0; t < PlantMgr.m_Orchards[i].dwTrees; ++t) {
            const strDrzewko& tree = PlantMgr.m_pOrchardTrees[i][t];
            // Kind and fruit go in singly, so the tree's other members and any padding cannot make
            // equal orchards differ.
            Mix(&hash, &tree.byKind, 1);
            Mix(&hash, &tree.byFruit, 1);
        }
    } else if (field.pPlants) {
        for (uint32_t c = 0; c < field.dwPlants; ++c) {
            // Only the value from PlantFlagsOf is hashed, not the whole plant, so other
            // differences in a cell do not show.
            const uint32_t flags = PlantFlagsOf(field.pPlants[c]);
            Mix(&hash, &flags, sizeof(flags));
        }
    }
    return hash;
}

WorldDump TakeWorldDump()
{
    WorldDump dump;
    for (const strObject& object : Engine.m_hObjects) {
        // Inactive slots count as having no truck, so their remaining data is not read.
        const HTRUCK truck = object.bActive ? object.hTruck : nullptr;
        if (!truck || !truck->bOwned)
            continue;
        DumpVehicle v;
        // The cast only fits the parameter's type; PeselText just reads the object.
        v.pesel = PeselText(const_cast<HOBJECT>(&object));
        v.model = Token(object.szFileName);
        v.name = Token(object.szName);
        v.rear = PeselText(truck->hRearPartner);
        v.front = PeselText(truck->hFrontPartner);
        v.lift[0] = truck->LiftState[0];
        v.lift[1] = truck->LiftState[1];
        // The order of these four is the order of the dump's work columns, and the index is what a
        // "work byte" fault names.
        v.work[0] = truck->CmdLowerOn;
        v.work[1] = truck->CmdPipeOn;
        v.work[2] = truck->CmdCtrl2On;
        v.work[3] = truck->CmdWorkOn;
        v.tipping = truck->iTrolleyState;
        v.fuel = truck->fFuel;
        v.cargo = truck->CargoMass;
        v.position = object.vPosition;
        v.rotation = object.Orientation.qRotation;
        dump.vehicles.push_back(v);
    }
    const uint32_t fields = PlantMgr.m_dwGrass.load();
    // The same two bounds as in FieldCellsHash, so each field listed passes its range check.
    for (uint32_t i = 0; i < fields && i < MAX_GRASS; ++i) {
        const strField& field = PlantMgr.m_Grass[i];
        DumpField f;
        f.index = i;
        f.bought = field.bBought;
        f.orchard = PlantMgr.m_Orchards[i].bIsOrchard;
        f.cells = FieldCellsHash(i);
        dump.fields.push_back(f);
    }
    dump.money = g_GameState.Money;
    // Counts the slots in use, as the array also holds unused ones.
    for (const strTrafficCar& car : g_TrafficMgr.m_Cars)
        dump.trafficCars += car.bUsed ? 1 : 0;
    return dump;
}

} // namespace multitest
