// The silos' loading spout: finding the silo that serves the player or his
// trailer, and filling the trailer from a bin through falling-goods effects.
#include "farm/SiloMgr.h"

#include "core/base/Log.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/FX.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float SPOUT_ON_FOOT_RANGE = 3.0f;      // horizontal, strictly less
constexpr int32_t TRAILER_AT_REST = 1;           // the tipping state of a trailer not tipping
constexpr float LOADING_EVERY = 0.05f;           // seconds between two pours
constexpr int LOADING_EFFECTS = 6;               // falling-goods effects a pour
constexpr float LOADING_UNIT = 30.0f;            // what a pour takes from the bin
constexpr int32_t LAST_GOODS_KIND = SILO_GOODS - 1;
constexpr float NO_SILO_DISTANCE = 99999.0f;

// The vehicle hitched behind the object, when it has one.
HOBJECT RearVehicle(HOBJECT object)
{
    // The partner counts only when it has vehicle data of its own, so callers may read hTruck of a
    // non-null result unchecked.
    const strTruck* truck = object ? object->hTruck : nullptr;
    const HOBJECT rear = truck ? truck->hRearPartner : nullptr;
    return rear && rear->hTruck ? rear : nullptr;
}

const char* LoadingEffect(int32_t kind)
{
    if (kind == 8)
        return "wysyp_potatoes";
    if (kind == 9)
        return "wysyp_beets";
    return "wysyp";
}

} // namespace

// Takes the first silo in table order that serves the player, not the nearest. On foot the player
// must stand by the spout; in a vehicle the spout must lie inside the trailer's box, or the driven
// vehicle's own box when no grain trailer is hitched. The index is written only on success and may
// be null.
bool SiloMgr::FindLoadingSilo(uint32_t* index)
{
    const HOBJECT current = Player.m_hObject;
    if (!current)
        return false;
    const bool driving = Player.m_bJazda != 0;
    HOBJECT trailer = driving ? RearVehicle(current) : nullptr;
    // A trailer without the grain flag is dropped here, so the test below falls back to the driven
    // vehicle.
    if (trailer && !trailer->hTruck->grain)
        trailer = nullptr;
    for (uint32_t i = 0; i < m_dwSilo && i < static_cast<uint32_t>(MAX_SILO); ++i) {
        const HOBJECT silo = m_Silos[i].hSilo;
        vm::Float3 spout;
        if (!silo || !GetObjectSocket(silo, "wsyp", &spout, nullptr))
            continue;
        bool found = false;
        if (!driving) {
            const float dx = Player.m_vPosition.x - spout.x;
            const float dz = Player.m_vPosition.z - spout.z;
            // Height is left out, since the spout may hang well above the player.
            found = std::sqrt(dx * dx + dz * dz) < SPOUT_ON_FOOT_RANGE;
        } else if (trailer) {
            found = trailer->hTruck->iTrolleyState == TRAILER_AT_REST &&
                    Physics.IsPointInVehicleBox(&spout, trailer, true, true);
        } else {
            found = Physics.IsPointInVehicleBox(&spout, current, true, true);
        }
        if (found) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

// Only arms the loading; the goods flow from Update, a pour at a time.
void SiloMgr::StartLoading(int32_t kind)
{
    m_bLoading = 1;
    m_iLoadingKind = kind;
}

// Fills the hitched trailer from the current silo, the nearest one found by the previous Update. A
// missing or full trailer, an empty bin or a trailer driven off ends the loading; a missing player
// or silo object only pauses it.
void SiloMgr::UpdateUnloading()
{
    // The kind comes from the silo page; a negative one would index before
    // the contents table, so it is held at 0 as well as at most 9.
    m_iLoadingKind = std::clamp(m_iLoadingKind, 0, LAST_GOODS_KIND);
    const int32_t kind = m_iLoadingKind;
    const HOBJECT current = Player.m_hObject;
    if (!current)
        return;
    const HOBJECT trailer = Player.m_bJazda ? RearVehicle(current) : nullptr;
    strSilo& silo = m_Silos[m_dwCurrentSilo < static_cast<uint32_t>(MAX_SILO) ? m_dwCurrentSilo : 0];
    if (!trailer || !(trailer->hTruck->grain || trailer->hTruck->siewnik) || trailer->hTruck->CargoFill >= 1.0 ||
        silo.fContents[kind] <= 0.0f) {
        m_bLoading = 0;
        return;
    }
    if (!silo.hSilo)
        return;
    // The timer restarts at the full interval, so a call pours at most once however long the frame
    // was. With 0.02 s frames it runs 0.05, 0.03, 0.01, -0.01 and pours every third frame.
    m_fLoadingTimer -= Engine.m_FrameTime;
    if (m_fLoadingTimer > 0.0f)
        return;
    m_fLoadingTimer = LOADING_EVERY;

    vm::Float3 spout = silo.hSilo->vPosition;
    if (!GetObjectSocket(silo.hSilo, "wsyp", &spout, nullptr))
        LogStr2("Cannot find socket \"wsyp\" for silo ", silo.hSilo->szName);
    if (!Physics.IsPointInVehicleBox(&spout, trailer, true, true)) {
        LogLine("Przyczepa odjechala");
        m_bLoading = 0;
        return;
    }
    for (int i = 0; i < LOADING_EFFECTS; ++i)
        if (strFXInstance* grain = FX.CreateEffect(LoadingEffect(kind), &spout)) {
            // The trailer's cargo is not changed here; each effect carries the kind of goods it
            // drops.
            grain->m_bTraceDrop = 1;
            grain->m_dwDropCrop = static_cast<uint32_t>(kind);
        }
    silo.fContents[kind] -= LOADING_UNIT;
    // With 20 left, a pour gives -10, held at 0, and loading ends. With exactly 30 left it gives
    // 0, and the contents check of the next call ends it.
    if (silo.fContents[kind] < 0.0f) {
        silo.fContents[kind] = 0.0f;
        m_bLoading = 0;
    }
}

// Loading runs before the search because the search resets the current silo to 0 and then picks
// the nearest by full 3D distance. With no silo in reach the index stays 0, so users must still
// check hSilo.
void SiloMgr::Update()
{
    if (m_bLoading)
        UpdateUnloading();
    const vm::Float3& at = Player.m_vPosition;
    float nearest = NO_SILO_DISTANCE;
    m_dwCurrentSilo = 0;
    for (uint32_t i = 0; i < m_dwSilo && i < static_cast<uint32_t>(MAX_SILO); ++i) {
        const HOBJECT silo = m_Silos[i].hSilo;
        if (!silo)
            continue;
        const float dx = silo->vPosition.x - at.x, dy = silo->vPosition.y - at.y, dz = silo->vPosition.z - at.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (distance < nearest) {
            nearest = distance;
            m_dwCurrentSilo = i;
        }
    }
}

void SiloMgr::ClearUnloading()
{
    m_bLoading = 0;
    m_iLoadingKind = 0;
    // A zero timer lets the next loading pour on its first update.
    m_fLoadingTimer = 0.0f;
}
