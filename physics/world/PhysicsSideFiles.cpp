// The side files of the physics section: ".sav.drt" and ".sav.frt".
#include "physics/world/PhysicsSave.h"

#include "core/base/SaveStream.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "physics/machines/MachineParts.h"
#include "physics/vehicles/Truck.h"
#include "world/SaveMgr.h"

#include <cstring>

namespace {

constexpr size_t SIDE_STRING_BUFFER = SAVE_STRING_CHARS + 1;

// The player's own vehicle objects of the mesh range, in slot order.
template <typename Visit>
void ForEachOwnedVehicle(Visit visit)
{
    for (int32_t slot = FIRST_MESH; slot < Engine.m_MeshMark; ++slot) {
        strObject& o = Engine.m_hObjects[slot];
        if (o.bActive && o.ObjectType == OBJECT_MESH && o.hTruck && !o.bAIVehicle && o.hTruck->bOwned)
            visit(o);
    }
}

// A record's mark: false at the end byte 0 or when the file ends.
bool NextRecord(FILE* file)
{
    uint8_t mark = 0;
    return ReadByte(&mark, file) && mark != 0;
}

// A stored name, cut to the name field; false when the string is damaged.
bool ReadName(FILE* file, char (&name)[OBJECT_NAME])
{
    char text[SIDE_STRING_BUFFER];
    if (!ReadString(file, text, sizeof(text)))
        return false;
    std::snprintf(name, sizeof(name), "%.*s", OBJECT_NAME - 1, text);
    return true;
}

// The owned vehicle of that name among the vehicle prefabs, or null.
strTruck* OwnedVehicle(const char* name)
{
    HOBJECT object = Engine.FindObjectByName(name, false, true);
    strTruck* t = object ? object->hTruck : nullptr;
    return t && t->bOwned ? t : nullptr;
}

float ClampPriceFactor(float factor)
{
    // Not a number is out of range too.
    if (!(factor >= PHYSICS_PRICE_FACTOR_MIN))
        return PHYSICS_PRICE_FACTOR_MIN;
    return factor > PHYSICS_PRICE_FACTOR_MAX ? PHYSICS_PRICE_FACTOR_MAX : factor;
}

void WriteSideFile(const char* suffix, bool (*body)(FILE*))
{
    char path[SAVE_PATH_CHARS];
    if (!SaveMgr.GetUserSlotPath(suffix, path, sizeof(path)))
        return;
    // A side file that cannot be created is skipped (the save manager notes it).
    if (FILE* file = SaveMgr.OpenSideFile(path))
        body(file);
}

void ReadSideFile(const char* suffix, void (*body)(FILE*))
{
    char path[SAVE_PATH_CHARS];
    FILE* file = SaveMgr.OpenSlotFileForReading(suffix, path, sizeof(path));
    if (!file)
        return;
    body(file);
    std::fclose(file);
}

} // namespace

bool WriteDirtFile(FILE* file)
{
    bool ok = true;
    ForEachOwnedVehicle([&](const strObject& o) {
        ok = WriteByte(file, 1) && ok;
        ok = WriteString(file, o.szName) && ok;
        ok = WriteFloat(file, o.fDirt) && ok;
        ok = WriteFloat(file, o.fWear) && ok;
    });
    ok = WriteByte(file, 0) && ok;
    for (int i = 0; i < PHYSICS_SAVED_PRICE_FACTORS; ++i)
        ok = WriteFloat(file, PlantMgr.m_fCropPriceFactor[i]) && ok;
    return WriteByte(file, 0) && ok;
}

bool WriteCratesFile(FILE* file)
{
    bool ok = true;
    ForEachOwnedVehicle([&](const strObject& o) {
        if (!DescriptionOf(o.hTruck).truck_only)
            return;
        ok = WriteByte(file, 1) && ok;
        ok = WriteString(file, o.szName) && ok;
        ok = WriteInt32s(file, o.hTruck->FruitCrateCounts, TRUCK_FRUIT_CRATE_KINDS) && ok;
    });
    return WriteByte(file, 0) && ok;
}

void ReadDirtFile(FILE* file)
{
    bool whole = true;
    while (whole && NextRecord(file)) {
        char name[OBJECT_NAME];
        float dirt = 0.0f;
        float wear = 0.0f;
        whole = ReadName(file, name) && ReadFloat(&dirt, file) && ReadFloat(&wear, file);
        strTruck* t = whole ? OwnedVehicle(name) : nullptr;
        if (t && t->hObject) {
            t->hObject->fDirt = dirt;
            t->hObject->fWear = wear;
        }
    }
    if (!whole)
        return;
    // The factors, unless the file has ended; all eight or none.
    float factors[PHYSICS_SAVED_PRICE_FACTORS];
    for (float& factor : factors)
        if (!ReadFloat(&factor, file))
            return;
    for (int i = 0; i < PHYSICS_SAVED_PRICE_FACTORS; ++i)
        PlantMgr.m_fCropPriceFactor[i] = ClampPriceFactor(factors[i]);
}

void ReadCratesFile(FILE* file)
{
    while (NextRecord(file)) {
        char name[OBJECT_NAME];
        int32_t counts[TRUCK_FRUIT_CRATE_KINDS] = {};
        if (!ReadName(file, name) || !ReadInt32s(counts, file, TRUCK_FRUIT_CRATE_KINDS))
            return;
        if (strTruck* t = OwnedVehicle(name))
            std::memcpy(t->FruitCrateCounts, counts, sizeof(counts));
    }
}

void WritePhysicsSideFiles()
{
    WriteSideFile(PHYSICS_DIRT_SUFFIX, WriteDirtFile);
    WriteSideFile(PHYSICS_CRATES_SUFFIX, WriteCratesFile);
}

void ReadPhysicsSideFiles()
{
    ReadSideFile(PHYSICS_DIRT_SUFFIX, ReadDirtFile);
    ReadSideFile(PHYSICS_CRATES_SUFFIX, ReadCratesFile);
}
