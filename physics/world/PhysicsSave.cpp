// The physics section of a saved game: five runs of records in the stream
// (vehicles with their loads and bale grids, hitches, round bales, small
// bales, pallet boxes), each record opened by a byte that is not 0 and each
// run closed by the byte 0, followed by the side files ".sav.drt" and
// ".sav.frt" (PhysicsSideFiles.cpp).
//
// A vehicle record: mark 1, name, mesh file, position, orientation block,
// five doubles (tank content, its share, baler fill, cargo mass, cargo
// share), fuel, gear, cargo kind, owned byte, the grid's count and capacity
// (uint32 each, at most 128), all 128 slot positions (1536 bytes), the bale
// kind, the bale length, then per used slot a box byte and 8 int32.
// A hitch record: kind (1 three-point, 2 any other), vehicle, partner.
// A round bale: kind (2 grass, else 1), mesh, position, orientation, wrap.
// A small bale: kind, mesh, position, orientation. A pallet box: mark 1,
// mesh, position, orientation, 8 int32 contents and the int32 total.
//
// Loading turns hitches into pending hitch requests the physics step carries
// out later. A damaged stream (a negative length, a string over 255, a grid
// count or capacity over 128, a read past the end) stops the load; a name
// longer than the name field is cut, the stream staying in step.
#include "physics/world/PhysicsSave.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/SaveStream.h"
#include "core/base/TextCase.h"
#include "core/engine/Engine.h"
#include "core/objects/FinalizeObject.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectBlocks.h"
#include "physics/Physics.h"
#include "physics/machines/MachineParts.h"
#include "physics/vehicles/Truck.h"
#include "render/Renderer.h"
#include "world/TrafficMgr.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t STREAM_STRING_BUFFER = SAVE_STRING_CHARS + 1;
constexpr uint8_t RECORD_MARK = 1;
constexpr uint8_t GRASS_KIND = 2;
constexpr uint8_t HITCH_THREE_POINT = 1;
constexpr uint8_t HITCH_OTHER = 2;
constexpr int32_t PENDING_HITCH_DELAY = 8;
constexpr float RESTORE_RAISE = 0.1f;
constexpr uint32_t RESTORED_VEHICLE_FLAGS = 5;
constexpr uint32_t RESTORED_GOODS_FLAGS = 1;
constexpr uint32_t GRID_OBJECT_FLAGS = 0x1000001;
constexpr int32_t BODY_BOX = 1;
constexpr int32_t BODY_CYLINDER = 2;
constexpr float ROUND_BALE_MASS = 40.0f;
constexpr float BOX_MASS = 80.0f;
constexpr uint8_t PALLET_SHOWN_NONE = 8;
constexpr char ROUND_BALE_KIND[] = "hay.x";
constexpr char GRASS_BALE_TEXTURE[] = "haygrass.tga";
constexpr char GRASS_BOX_TEXTURE[] = "haygrass_box.tga";
constexpr size_t SLOT_POSITION_BYTES = sizeof(float) * 3 * TRUCK_BALE_SLOTS;
static_assert(SLOT_POSITION_BYTES == 1536);
static_assert(TRUCK_CRATE_VALUES == PALLET_COUNTERS);

// ---- Primitives --------------------------------------------------------------


// A record's first byte; false at the run's end byte 0. A read past the end
// of the file is damage.
bool NextRecord(FILE* file, uint8_t* mark, bool* ok)
{
    if (!ReadByte(mark, file)) {
        *ok = false;
        return false;
    }
    return *mark != 0;
}

// A stored string of at most 255 characters, cut to the field (a name of 32
// keeps 31); false when damaged.
template <size_t N>
bool ReadField(FILE* file, char (&field)[N])
{
    char text[STREAM_STRING_BUFFER];
    if (!ReadString(file, text, sizeof(text)))
        return false;
    std::snprintf(field, N, "%.*s", static_cast<int>(N - 1), text);
    return true;
}

bool WritePose(FILE* file, const strObject& o)
{
    const bool ok = WriteFloat(file, o.vPosition.x) && WriteFloat(file, o.vPosition.y) && WriteFloat(file, o.vPosition.z);
    return WriteOrientation(file, &o.Orientation) && ok;
}

bool ReadPose(FILE* file, vm::Float3* position, strOrientation* orientation)
{
    InitOrientation(orientation);
    return ReadFloat(&position->x, file) && ReadFloat(&position->y, file) && ReadFloat(&position->z, file) &&
           ReadOrientation(file, orientation);
}

template <typename Visit>
void ForEachMeshObject(Visit visit)
{
    for (int32_t slot = FIRST_MESH; slot < Engine.m_MeshMark; ++slot) {
        strObject& o = Engine.m_hObjects[slot];
        if (o.bActive && o.ObjectType == OBJECT_MESH)
            visit(o);
    }
}

HOBJECT AddGoods(const char* mesh, uint32_t flags, const vm::Float3* position, const strOrientation* orientation)
{
    return Engine.AddObjectFromFile(OBJECT_MESH, mesh, flags, 0, position, nullptr, orientation);
}

void GiveBody(HOBJECT object, int32_t kind, float mass)
{
    strObjectPhysics body;
    body.iBodyKind = kind;
    body.fMass = mass;
    Physics.AddPhysicsObject(object, &body);
}

// ---- Section 1: vehicles -------------------------------------------------------

struct strSavedVehicle {
    char name[OBJECT_NAME] = {};
    char mesh[OBJECT_FILE_NAME] = {};
    vm::Float3 position{0.0f, 0.0f, 0.0f};
    strOrientation orientation;
    double tankContent = 0.0, fillFactor = 0.0, balerFill = 0.0, cargoMass = 0.0, cargoFill = 0.0;
    float fuel = 0.0f;
    int32_t gear = 0;
    int32_t cargoKind = 0;
    uint8_t owned = 0;
    uint32_t loaded = 0;
    uint32_t capacity = 0;
    float slots[TRUCK_BALE_SLOTS][3] = {};
    char baleKind[TRUCK_BALE_KIND_NAME] = {};
    float quarter = 0.0f;
    uint8_t crateFlags[TRUCK_BALE_SLOTS] = {};
    int32_t crateData[TRUCK_BALE_SLOTS][TRUCK_CRATE_VALUES] = {};
};

bool WriteVehicle(FILE* file, const strObject& o)
{
    const strTruck& t = *o.hTruck;
    const uint32_t loaded = t.LoadedBales < TRUCK_BALE_SLOTS ? t.LoadedBales : TRUCK_BALE_SLOTS;
    bool ok = WriteByte(file, RECORD_MARK);
    ok = WriteString(file, o.szName) && ok;
    ok = WriteString(file, o.szFileName) && ok;
    ok = WritePose(file, o) && ok;
    for (double value : {t.dTankContent, t.dFillFactor, t.BalerFill, t.CargoMass, t.CargoFill})
        ok = WriteDouble(file, value) && ok;
    ok = WriteFloat(file, t.fFuel) && ok;
    ok = WriteInt32(file, static_cast<int32_t>(t.dwGear)) && ok;
    ok = WriteInt32(file, t.iCargoKind) && ok;
    ok = WriteByte(file, t.bOwned ? 1 : 0) && ok;
    ok = WriteInt32(file, static_cast<int32_t>(loaded)) && ok;
    ok = WriteInt32(file, static_cast<int32_t>(t.dwMaxKostek)) && ok;
    ok = WriteBytes(file, t.BaleSlots, SLOT_POSITION_BYTES) && ok;
    ok = WriteString(file, t.BaleKindName) && ok;
    ok = WriteFloat(file, t.BaleGridQuarter) && ok;
    for (uint32_t s = 0; s < loaded; ++s) {
        ok = WriteByte(file, t.LoadedCrateFlags[s] ? 1 : 0) && ok;
        ok = WriteInt32s(file, t.LoadedCrateData[s], TRUCK_CRATE_VALUES) && ok;
    }
    return ok;
}

// The record after its mark; false when damaged.
bool ReadVehicle(FILE* file, strSavedVehicle* v)
{
    if (!ReadField(file, v->name) || !ReadField(file, v->mesh) || !ReadPose(file, &v->position, &v->orientation))
        return false;
    for (double* value : {&v->tankContent, &v->fillFactor, &v->balerFill, &v->cargoMass, &v->cargoFill})
        if (!ReadDouble(value, file))
            return false;
    int32_t loaded = 0;
    int32_t capacity = 0;
    if (!ReadFloat(&v->fuel, file) || !ReadInt32(&v->gear, file) || !ReadInt32(&v->cargoKind, file) ||
        !ReadByte(&v->owned, file) || !ReadInt32(&loaded, file) || !ReadInt32(&capacity, file))
        return false;
    // The counts are unsigned: a stored count above 128 (or "negative") is damage.
    v->loaded = static_cast<uint32_t>(loaded);
    v->capacity = static_cast<uint32_t>(capacity);
    if (v->loaded > TRUCK_BALE_SLOTS || v->capacity > TRUCK_BALE_SLOTS) {
        LogLine("Damaged vehicle record in save stream: bale grid over 128");
        return false;
    }
    if (!ReadBytes(v->slots, file, SLOT_POSITION_BYTES) || !ReadField(file, v->baleKind) ||
        !ReadFloat(&v->quarter, file))
        return false;
    for (uint32_t s = 0; s < v->loaded; ++s)
        if (!ReadByte(&v->crateFlags[s], file) || !ReadInt32s(v->crateData[s], file, TRUCK_CRATE_VALUES))
            return false;
    return true;
}

// Steps b-g of a read vehicle record.
void RestoreVehicle(const strSavedVehicle& v)
{
    HOBJECT object = Engine.FindObjectByName(v.name, false, true);
    if (!object)
        object = Engine.AddObjectFromFile(OBJECT_MESH, v.mesh, RESTORED_VEHICLE_FLAGS, 0, &v.position, nullptr,
                                          &v.orientation);
    vm::Float3 raised = v.position;
    raised.y += RESTORE_RAISE;
    if (object && object->hTruck) {
        // The chassis moves with it (a bale trailer's walls with it).
        Physics.PlaceTruck(&raised, object, &v.orientation);
    } else
        Engine.SetObjectTransform(object, &raised, &v.orientation, false, true);
    if (!object) {
        LogStr2("FATAL! no truck ", v.mesh);
        return;
    }
    object->bRestored = 1;
    std::memcpy(object->szName, v.name, sizeof(object->szName));
    if (std::strlen(object->szName) < 2)
        Engine.MakeObjectName(object, object->iSlot);
    if (!object->hTruck)
        FinalizeObject(object);
    strTruck* t = object->hTruck;
    if (!t) {
        LogStr2("Brak HTRUCK dla ", v.mesh);
        return;
    }
    t->dTankContent = v.tankContent;
    t->dFillFactor = v.fillFactor;
    t->BalerFill = v.balerFill;
    t->CargoMass = v.cargoMass;
    t->CargoFill = v.cargoFill;
    t->fFuel = v.fuel;
    t->dwGear = static_cast<uint32_t>(v.gear);
    t->iCargoKind = v.cargoKind;   // kinds out of range are refused where they are used
    t->bOwned = v.owned;
    t->LoadedBales = v.loaded;
    t->dwMaxKostek = v.capacity;
    std::memcpy(t->BaleSlots, v.slots, sizeof(t->BaleSlots));
    std::memcpy(t->BaleKindName, v.baleKind, sizeof(t->BaleKindName));
    t->BaleGridQuarter = v.quarter;
    for (uint32_t s = 0; s < TRUCK_BALE_SLOTS; ++s) {
        t->LoadedBaleObjects[s] = nullptr;
        t->LoadedCrateFlags[s] = s < v.loaded ? v.crateFlags[s] : 0;
        for (int32_t k = 0; k < TRUCK_CRATE_VALUES; ++k)
            t->LoadedCrateData[s][k] = s < v.loaded ? v.crateData[s][k] : 0;
    }
}

// ---- Section 2: hitches --------------------------------------------------------

bool WriteHitch(FILE* file, uint8_t kind, const strObject& vehicle, const strObject& partner)
{
    const bool ok = WriteByte(file, kind);
    return WriteString(file, vehicle.szName) && WriteString(file, partner.szName) && ok;
}

HOBJECT FindNamed(const char* name) { return Engine.FindObjectByName(name, false, false); }

void RestoreHitch(uint8_t kind, const char* vehicleName, const char* partnerName)
{
    HOBJECT vehicle = FindNamed(vehicleName);
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t)
        return;
    HOBJECT partner = FindNamed(partnerName);
    if (kind == HITCH_THREE_POINT)
        t->hPending3PPartner = partner;
    else if (partner && partner->hTruck && DescriptionOf(partner->hTruck).heder)
        t->hPendingHeader = partner;
    else
        t->hPendingRearPartner = partner;
    t->iHitchDelay = PENDING_HITCH_DELAY;
}

// ---- Sections 3-5: goods -------------------------------------------------------

bool WrittenRoundBale(const strObject& o) { return o.bBale && !o.bWorldFile && !o.bOnLoader; }
bool WrittenSmallBale(const strObject& o) { return o.bSmallBale && !o.bWorldFile && !o.bOnLoader; }
bool WrittenPalletBox(const strObject& o) { return o.bPalletBox && !o.bLoaded && !o.bWorldFile && !o.bOnLoader; }

bool WriteGoodsHead(FILE* file, uint8_t kind, const strObject& o)
{
    bool ok = WriteByte(file, kind);
    ok = WriteString(file, o.szFileName) && ok;
    return WritePose(file, o) && ok;
}

struct strSavedGoods {
    char mesh[OBJECT_FILE_NAME] = {};
    vm::Float3 position{0.0f, 0.0f, 0.0f};
    strOrientation orientation;
};

bool ReadGoodsHead(FILE* file, strSavedGoods* g)
{
    return ReadField(file, g->mesh) && ReadPose(file, &g->position, &g->orientation);
}

void Place(HOBJECT object, const strSavedGoods& g)
{
    Engine.SetObjectTransform(object, &g.position, &g.orientation, false, true);
}

void RestoreRoundBale(uint8_t kind, const strSavedGoods& g, float wrap)
{
    HOBJECT bale = AddGoods(g.mesh, RESTORED_GOODS_FLAGS, &g.position, &g.orientation);
    if (!bale)
        return;
    Place(bale, g);
    GiveBody(bale, BODY_CYLINDER, ROUND_BALE_MASS);
    // Every mesh read back here is a round bale, whatever body it got.
    bale->bBale = 1;
    bale->fShaderValue = wrap > BALE_WRAPPED_ABOVE ? 1.0f : wrap;
    if (kind == GRASS_KIND) {
        bale->bGrass = 1;
        UseTexture(bale, GRASS_BALE_TEXTURE);
    }
}

void RestoreSmallBale(uint8_t kind, const strSavedGoods& g)
{
    HOBJECT bale = AddGoods(g.mesh, RESTORED_GOODS_FLAGS, &g.position, &g.orientation);
    if (!bale)
        return;
    bale->bSmallBale = 1;
    Place(bale, g);
    if (kind == GRASS_KIND) {
        bale->bGrass = 1;
        UseTexture(bale, GRASS_BOX_TEXTURE);
    }
    GiveBody(bale, BODY_BOX, BOX_MASS);
}

void RestorePalletBox(const strSavedGoods& g, const int32_t (&contents)[PALLET_COUNTERS], int32_t total)
{
    HOBJECT box = AddGoods(g.mesh, RESTORED_GOODS_FLAGS, &g.position, &g.orientation);
    if (!box)
        return;
    box->bPalletBox = 1;
    std::memcpy(box->iPalletContents, contents, sizeof(box->iPalletContents));
    box->iPalletTotal = total;
    box->bPalletKind = PALLET_SHOWN_NONE;   // its contents mesh is rebuilt
    Place(box, g);
    GiveBody(box, BODY_BOX, BOX_MASS);
}

// ---- Load steps ----------------------------------------------------------------

// A load into the running world starts from no goods: the loose ones and
// the grids' objects go through the engine's delete path, which frees
// sockets, grids and grabs.
void DeleteLiveGoods()
{
    ForEachMeshObject([](strObject& o) {
        if (o.hTruck)
            Physics.DeleteLoadedBales(&o);
    });
    ForEachMeshObject([](strObject& o) {
        if (IsGoodsObject(&o))
            Engine.DeleteObject(&o);
    });
}

void RemoveUnknownVehicles()
{
    ForEachMeshObject([](strObject& o) {
        // The traffic's cars are not the save's (it writes none of them);
        // deleted here they would leave the traffic holding freed objects.
        if (!FindVehicleDsc(o.szFileName) || g_TrafficMgr.OwnsObject(&o))
            return;
        if (!o.hTruck || !o.bRestored) {
            o.bDeleteMe = 1;
            o.bRestored = 0;
        }
    });
    // No hitch waits for an object that is about to be deleted.
    ForEachMeshObject([](strObject& o) {
        strTruck* t = o.hTruck;
        if (!t)
            return;
        for (HOBJECT* pending : {&t->hPendingRearPartner, &t->hPendingHeader, &t->hPending3PPartner})
            if (*pending && (*pending)->bDeleteMe)
                *pending = nullptr;
    });
}

void BaleTrailersTakeTheirLoads()
{
    ForEachMeshObject([](strObject& o) {
        const strTruck* t = o.hTruck;
        if (t && t->przyczepa && DescriptionOf(t).bale && t->BaleSocketCount > 0 && t->hRearPartner)
            Physics.AttachBaleSockets(&o);
    });
    ForEachMeshObject([](strObject& o) {
        strTruck* t = o.hTruck;
        if (!t || !t->przyczepa || !DescriptionOf(t).bale || t->LoadedBales == 0)
            return;
        const uint32_t loaded = t->LoadedBales < TRUCK_BALE_SLOTS ? t->LoadedBales : TRUCK_BALE_SLOTS;
        const bool roundBales = ContainsNoCase(t->BaleKindName, ROUND_BALE_KIND);
        for (uint32_t s = 0; s < loaded; ++s) {
            HOBJECT item = AddGoods(t->BaleKindName, GRID_OBJECT_FLAGS, nullptr, nullptr);
            t->LoadedBaleObjects[s] = item;
            if (!item)
                continue;
            item->bOnLoader = 1;
            if (t->LoadedCrateFlags[s]) {
                item->bPalletBox = 1;
                item->bLoaded = 1;
                // Saved counters may be anything: the sum stays within int32.
                int64_t total = 0;
                for (int32_t k = 0; k < TRUCK_CRATE_VALUES; ++k) {
                    item->iPalletContents[k] = t->LoadedCrateData[s][k];
                    total += t->LoadedCrateData[s][k];
                }
                item->iPalletTotal = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
            } else if (roundBales) {
                item->bBale = 1;
            } else {
                item->bSmallBale = 1;
            }
        }
    });
}

} // namespace

bool EPhysics::Save(FILE* file)
{
    if (!file)
        return false;
    bool ok = true;
    // 1. Vehicles.
    ForEachMeshObject([&](strObject& o) {
        if (o.hTruck && !o.bAIVehicle)
            ok = WriteVehicle(file, o) && ok;
    });
    ok = WriteByte(file, 0) && ok;
    // 2. Hitches of the drivable vehicles: the rear one, then the front one.
    ForEachMeshObject([&](strObject& o) {
        const strTruck* t = o.hTruck;
        if (!t || o.bAIVehicle || !DescriptionOf(t).player_can_drive)
            return;
        if (t->hRearPartner && t->hRearPartner->hTruck)
            ok = WriteHitch(file, t->m_p3PJoint ? HITCH_THREE_POINT : HITCH_OTHER, o, *t->hRearPartner) && ok;
        if (t->hFrontPartner)
            ok = WriteHitch(file, HITCH_OTHER, o, *t->hFrontPartner) && ok;
    });
    ok = WriteByte(file, 0) && ok;
    // 3. Round bales.
    ForEachMeshObject([&](strObject& o) {
        if (!WrittenRoundBale(o))
            return;
        ok = WriteGoodsHead(file, o.bGrass ? GRASS_KIND : RECORD_MARK, o) && ok;
        ok = WriteFloat(file, o.fShaderValue) && ok;
    });
    ok = WriteByte(file, 0) && ok;
    // 4. Small bales.
    ForEachMeshObject([&](strObject& o) {
        if (WrittenSmallBale(o))
            ok = WriteGoodsHead(file, o.bGrass ? GRASS_KIND : RECORD_MARK, o) && ok;
    });
    ok = WriteByte(file, 0) && ok;
    // 5. Pallet boxes.
    ForEachMeshObject([&](strObject& o) {
        if (!WrittenPalletBox(o))
            return;
        ok = WriteGoodsHead(file, RECORD_MARK, o) && ok;
        ok = WriteInt32s(file, o.iPalletContents, PALLET_COUNTERS) && ok;
        ok = WriteInt32(file, o.iPalletTotal) && ok;
    });
    ok = WriteByte(file, 0) && ok;
    WritePhysicsSideFiles();
    return ok;
}

bool EPhysics::Load(FILE* file)
{
    if (!file)
        return true;
    LogLine("Physics load");
    ForEachMeshObject([](strObject& o) { o.bRestored = 0; });
    DeleteLiveGoods();

    bool ok = true;
    uint8_t mark = 0;
    // 1. Vehicles.
    while (NextRecord(file, &mark, &ok)) {
        static strSavedVehicle v;   // 6 kB: kept off the stack
        v = strSavedVehicle{};
        if (!ReadVehicle(file, &v))
            return false;
        RestoreVehicle(v);
    }
    // 2. Hitches.
    while (ok && NextRecord(file, &mark, &ok)) {
        char vehicle[OBJECT_NAME];
        char partner[OBJECT_NAME];
        if (!ReadField(file, vehicle) || !ReadField(file, partner))
            return false;
        if (mark == HITCH_THREE_POINT || mark == HITCH_OTHER)
            RestoreHitch(mark, vehicle, partner);
    }
    if (!ok)
        return false;
    // 4. The vehicles the save does not know go.
    RemoveUnknownVehicles();
    // 5. Round bales.
    while (NextRecord(file, &mark, &ok)) {
        strSavedGoods g;
        float wrap = 0.0f;
        if (!ReadGoodsHead(file, &g) || !ReadFloat(&wrap, file))
            return false;
        RestoreRoundBale(mark, g, wrap);
    }
    // 6. Small bales.
    while (ok && NextRecord(file, &mark, &ok)) {
        strSavedGoods g;
        if (!ReadGoodsHead(file, &g))
            return false;
        RestoreSmallBale(mark, g);
    }
    // 7. Pallet boxes.
    while (ok && NextRecord(file, &mark, &ok)) {
        strSavedGoods g;
        int32_t contents[PALLET_COUNTERS] = {};
        int32_t total = 0;
        if (!ReadGoodsHead(file, &g) || !ReadInt32s(contents, file, PALLET_COUNTERS) || !ReadInt32(&total, file))
            return false;
        RestorePalletBox(g, contents, total);
    }
    if (!ok)
        return false;
    // 8, 9. Bales on the bale trailers.
    BaleTrailersTakeTheirLoads();
    // 10, 11. The side files.
    ReadPhysicsSideFiles();
    LogLine("exiting Physics.Load");
    return true;
}
