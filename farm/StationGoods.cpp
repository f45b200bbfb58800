// The goods at the stations: valuing what lies at a sale point, taking it
// after the sale, and the fruit crates at the fruit factory and the train
// station.
//
// Goods are what the physics' goods test (IsGoodsObject) accepts: loose
// round bales, small bales and pallet boxes (crates) that the world file did
// not place; vehicles, their parts, drawbars and boxes riding an orchard
// machine never count, so a sale neither pays for nor deletes them.
#include "farm/Stations.h"

#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectSlots.h"
#include "core/base/TextCase.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float GOODS_REACH = 20.0f;            // beyond a station's radius
constexpr float TRAILER_REACH = 1.1f;           // bale trailers: within 1.1 x (radius + 20)
constexpr int32_t SMALL_BALE_VALUE = 150;
constexpr int32_t ROUND_BALE_VALUE = 200;
constexpr int32_t WRAP_BONUS = 100;
// A crate's fruit amounts are worth amount x these tenths (each term rounded
// toward zero).
constexpr int32_t CRATE_TENTHS[STATION_FRUIT_KINDS] = {12, 13, 14, 16, 15};

int32_t GoodsValue(const strObject& o, uint8_t* crates)
{
    if (o.bSmallBale)
        return SMALL_BALE_VALUE;
    if (o.bPalletBox) {
        *crates = 1;
        int32_t value = 0;
        for (int k = 0; k < STATION_FRUIT_KINDS; ++k)
            value += o.iPalletContents[k] * CRATE_TENTHS[k] / 10;
        return value;
    }
    return o.fShaderValue > BALE_WRAPPED_ABOVE ? ROUND_BALE_VALUE + WRAP_BONUS : ROUND_BALE_VALUE;
}

// A goods object goes: the player lets go of it first when he carries it.
void TakeObject(strObject& o)
{
    if (Player.m_hCarriedObject == &o)
        Player.ThrowCarriedObject();
    o.bDeleteMe = 1;
}

// The first active object among slots 0-17499 with the name (ignoring case).
HOBJECT FindStationObject(const char* name)
{
    HOBJECT found = nullptr;
    WalkLiveSlots(Engine, true, [&](strObject& o) {
        if (o.bActive && StrCmpNoCase(o.szName, name) == 0) {
            found = &o;
            return false;
        }
        return true;
    });
    return found;
}

HOBJECT CountTrailerCrates(const char* station, int32_t* counts)
{
    int32_t sums[STATION_CRATE_KINDS] = {};
    HOBJECT chosen = nullptr;
    const HOBJECT at = FindStationObject(station);
    if (at) {
        const float reach = static_cast<float>(at->iLightRange) + GOODS_REACH;
        const strTruck* driven = Player.m_hObject ? Player.m_hObject->hTruck : nullptr;
        const HOBJECT hitched = driven ? driven->hRearPartner : nullptr;
        bool hitchedCounted = false;
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
            strObject& o = Engine.m_hObjects[i];
            const strTruck* t = o.bActive ? o.hTruck : nullptr;
            if (!t || !t->bOwned || !t->przyczepa || !t->pDsc || !t->pDsc->truck_only)
                continue;
            if (HorizontalDistance(o.vPosition, at->vPosition) > reach)
                continue;
            for (int k = 0; k < STATION_CRATE_KINDS; ++k)
                sums[k] += t->FruitCrateCounts[k];
            hitchedCounted = hitchedCounted || &o == hitched;
            chosen = &o;
        }
        if (hitchedCounted)
            chosen = hitched;
    }
    if (counts)
        std::copy(std::begin(sums), std::end(sums), counts);
    return chosen;
}

// The crates the fruit page pays for: goods with the crate flag lying
// nearer than the factory's range + 20 (3D).
template <typename Visit>
void ForEachFactoryCrate(Visit visit)
{
    const HOBJECT factory = FindStationObject("shop_fruits");
    if (!factory)
        return;
    const float reach = static_cast<float>(factory->iLightRange) + GOODS_REACH;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        strObject& o = Engine.m_hObjects[i];
        if (!IsGoodsObject(&o) || !o.bPalletBox || !(Distance(o.vPosition, factory->vPosition) < reach))
            continue;
        visit(o);
    }
}

} // namespace

int32_t CStations::ValueOfDeliveredGoods(int32_t station)
{
    m_iDeliveredValue = 0;
    if (station < 0 || station >= MAX_STATIONS || !m_Stations[station].hObject)
        return 0;
    m_bCratesDelivered = 0;
    const strStation& s = m_Stations[station];
    const float reach = s.fRadius + GOODS_REACH;
    int32_t count = 0;
    int32_t value = 0;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        const strObject& o = Engine.m_hObjects[i];
        if (!IsGoodsObject(&o) || !(Distance(o.vPosition, s.vPosition) < reach))
            continue;
        ++count;
        value += GoodsValue(o, &m_bCratesDelivered);
    }
    m_iDeliveredValue = value;
    // The count's bonus takes the dealer bonus's whole part.
    const float b = DealerDiscountOf(std::trunc(Player.DealerBonus()));
    return static_cast<int32_t>(static_cast<float>(count) * (1.0f + 0.5f * b));
}

void CStations::TakeDeliveredGoods()
{
    if (m_iCurrentStation < 0 || m_iCurrentStation >= MAX_STATIONS || !m_Stations[m_iCurrentStation].hObject)
        return;
    const strStation& s = m_Stations[m_iCurrentStation];
    const float reach = s.fRadius + GOODS_REACH;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        strObject& o = Engine.m_hObjects[i];
        if (!o.bActive)
            continue;
        const float distance = Distance(o.vPosition, s.vPosition);
        const strTruck* t = o.hTruck;
        if (t && t->przyczepa && t->pDsc && t->pDsc->bale && distance < TRAILER_REACH * reach) {
            Physics.DetachBaleSockets(&o);
            Physics.DeleteLoadedBales(&o);
        }
        if (IsGoodsObject(&o) && distance < reach)
            TakeObject(o);
    }
}

void CStations::TakeDeliveredGoodsAtCurrent()
{
    ForEachFactoryCrate([](strObject& o) { TakeObject(o); });
}

HOBJECT CStations::CountFruitShopTrailerCrates(int32_t* counts) { return CountTrailerCrates("shop_fruits", counts); }

HOBJECT CStations::CountTrainStationTrailerCrates(int32_t* counts)
{
    return CountTrailerCrates("train_station", counts);
}

bool CStations::CountFruitShopCrates(int32_t* amounts)
{
    if (!amounts)
        return false;
    for (int k = 0; k < STATION_FRUIT_KINDS; ++k)
        amounts[k] = 0;
    bool found = false;
    ForEachFactoryCrate([&](const strObject& o) {
        found = true;
        for (int k = 0; k < STATION_FRUIT_KINDS; ++k)
            amounts[k] += o.iPalletContents[k];
    });
    return found;
}
