// Particles that carry goods: where they land, the goods go.
//
// A grain particle (m_bTraceDrop) carries FX_DROP_GRAIN units of the goods
// kind m_dwDropCrop, a manure particle (m_bAddsDung) FX_DROP_DUNG units of
// dung. Once, on its first test, a ray straight down finds where it will
// land and the goods are handed over at once; the particle then falls on
// until it is below the landing height, and is reported landed.
#include "environment/FX.h"

#include "core/base/Log.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/RayTest.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantMgr.h"
#include "farm/SiloMgr.h"
#include "physics/Physics.h"
#include "physics/cargo/CapacityShare.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "ui/Menu.h"
#include "world/GameState.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float DROP_TRACE_DEPTH = 80.0f;      // how far below the particle the ground is looked for
constexpr float DROP_LAND_ABOVE = 0.75f;       // a particle lands this high above the hit
constexpr double DROP_TAKE_KIND_FILL = 0.02;   // a trailer filled at most this much takes any kind
constexpr float UNLOAD_POINT_RANGE = 10.0f;    // horizontal, strictly less
constexpr float SILAGE_PLACE_RANGE = 16.0f;    // horizontal, strictly less
constexpr uint32_t SILAGE_KIND = 10;
constexpr float WARNING_SECONDS = 5.0f;

// Machine warnings of the HUD.
constexpr uint32_t WARNING_TRAILER_FULL = 13;
constexpr uint32_t WARNING_GOODS_LOST = 15;
constexpr uint32_t WARNING_OTHER_KIND = 16;
constexpr uint32_t WARNING_DUNG_LOST = 24;
constexpr uint32_t WARNING_DUNG_TRAILER_FULL = 25;

void ShowWarning(uint32_t warning)
{
    Panel.m_dwWarning = warning;
    Panel.m_fWarningTime = WARNING_SECONDS;
}

// A vehicle that takes loose goods: a grain trailer or a seeder.
strTruck* LooseGoodsVehicle(HOBJECT object)
{
    strTruck* truck = object ? object->hTruck : nullptr;
    return truck && (truck->grain || truck->siewnik) ? truck : nullptr;
}

double GoodsCapacity(const strTruck* truck)
{
    return truck->pDsc ? truck->pDsc->grain_capacity : 0.0;
}

// Once per particle: where it will land. Without ground within the trace
// depth it lands after falling that far, and the result is null. The ray
// passes the player's own object.
HOBJECT FindLanding(strFXInstance* instance, strIntersectResult* result)
{
    const vm::Float3 from = instance->m_vPos;
    const vm::Float3 to{from.x, from.y - DROP_TRACE_DEPTH, from.z};
    instance->m_fDropStopHeight = from.y - DROP_TRACE_DEPTH;
    const HOBJECT hit = IntersectSegmentTo(from, to, RayFilterSolidNoPlayer, nullptr, result);
    if (hit)
        instance->m_fDropStopHeight = result->vPoint.y + DROP_LAND_ABOVE;
    return hit;
}

uint8_t HasLanded(const strFXInstance* instance)
{
    return instance->m_fDropStopHeight > instance->m_vPos.y ? 1 : 0;
}

void LoadGrainTrailer(HOBJECT object, strTruck* truck, uint32_t kind)
{
    if (truck->CargoFill <= DROP_TAKE_KIND_FILL) {
        truck->iCargoKind = static_cast<int32_t>(kind);
        truck->CargoMass += FX_DROP_GRAIN;
    } else if (truck->iCargoKind == static_cast<int32_t>(kind)) {
        truck->CargoMass += FX_DROP_GRAIN;
    } else {
        ShowWarning(WARNING_OTHER_KIND);
    }
    const double capacity = GoodsCapacity(truck);
    if (truck->CargoMass > capacity) {
        ShowWarning(WARNING_TRAILER_FULL);
        truck->CargoMass = capacity;
    }
    truck->CargoFill = CapacityShare(truck->CargoMass, capacity);
    Physics.PlaceAttachments(object);
}

// The first unloading point within range of the particle takes the goods
// and pays for them. A goods kind past the crop price tables pays nothing
// (the kind comes from the pouring machine, thus from saves, the console
// and the network).
bool SellAtUnloadPoint(const vm::Float3& position, uint32_t kind)
{
    const uint32_t points = Physics.m_dwUnloadPoints < MAX_UNLOAD_POINTS ? Physics.m_dwUnloadPoints
                                                                        : MAX_UNLOAD_POINTS;
    for (uint32_t i = 0; i < points; ++i) {
        const HOBJECT point = Physics.m_hUnloadPoints[i];
        if (!point || !(HorizontalDistance(point->vPosition, position) < UNLOAD_POINT_RANGE))
            continue;
        if (kind < static_cast<uint32_t>(CROP_TABLE_SIZE)) {
            g_GameState.Money += static_cast<int32_t>(PlantMgr.m_fCropBasePrice[kind] *
                                                      PlantMgr.m_fCropPriceFactor[kind] * FX_DROP_GRAIN * 0.001);
        }
        return true;
    }
    return false;
}

void DropGrainOnGround(const strFXInstance* instance, const vm::Float3& hitPoint)
{
    const uint32_t kind = instance->m_dwDropCrop;
    bool taken = SiloMgr::PourAt(hitPoint, static_cast<int32_t>(kind));
    if (!taken)
        taken = SellAtUnloadPoint(instance->m_vPos, kind);
    const CAnimalMgr::strServicePlace& silage = CAnimalMgr::m_SilagePlace;
    if (kind == SILAGE_KIND && silage.bExists &&
        HorizontalDistance(silage.vPosition, instance->m_vPos) < SILAGE_PLACE_RANGE) {
        CAnimalMgr::m_fSilage += FX_DROP_GRAIN;
        if (CAnimalMgr::m_fSilage > CAnimalMgr::m_fSilageCapacity)
            CAnimalMgr::m_fSilage = CAnimalMgr::m_fSilageCapacity;
    } else if (!taken) {
        ShowWarning(WARNING_GOODS_LOST);
    }
}

void LoadDungTrailer(HOBJECT object, strTruck* truck)
{
    const double capacity = GoodsCapacity(truck);
    truck->dTankContent += FX_DROP_DUNG;
    // Kept as the game logs it: the goods load, not the dung load.
    char line[160];
    std::snprintf(line, sizeof(line), "Klatka %i, dodaje dung %.2f, na przyczepie mam %.2f z %.2f",
                  static_cast<int>(Engine.m_FrameNumber), static_cast<double>(FX_DROP_DUNG), truck->CargoMass,
                  capacity);
    LogLine(line);
    if (truck->dTankContent > capacity) {
        ShowWarning(WARNING_DUNG_TRAILER_FULL);
        truck->dTankContent = capacity;
    }
    truck->dFillFactor = CapacityShare(truck->dTankContent, capacity);
    Physics.PlaceAttachments(object);
}

} // namespace

uint8_t CFX::TraceParticleDrop(strFXInstance* instance)
{
    if (!instance)
        return 0;
    if (!instance->m_bDropDone) {
        strIntersectResult result;
        const HOBJECT hit = FindLanding(instance, &result);
        if (hit) {
            if (strTruck* truck = LooseGoodsVehicle(hit))
                LoadGrainTrailer(hit, truck, instance->m_dwDropCrop);
            else
                DropGrainOnGround(instance, result.vPoint);
        }
        instance->m_bDropDone = 1;
    }
    return HasLanded(instance);
}

uint8_t CFX::ParticleAddsDung(strFXInstance* instance)
{
    if (!instance)
        return 0;
    if (!instance->m_bDropDone) {
        strIntersectResult result;
        const HOBJECT hit = FindLanding(instance, &result);
        if (hit) {
            strTruck* truck = LooseGoodsVehicle(hit);
            if (truck && truck->pDsc && truck->pDsc->dung) {
                LoadDungTrailer(hit, truck);
            } else {
                const HOBJECT heap = CAnimalMgr::DungHeap();
                if (heap && Physics.IsPointInVehicleBox(&result.vPoint, heap, true, true))
                    CAnimalMgr::m_fDung += FX_DROP_DUNG;
                else
                    ShowWarning(WARNING_DUNG_LOST);
            }
        }
        instance->m_bDropDone = 1;
    }
    return HasLanded(instance);
}
