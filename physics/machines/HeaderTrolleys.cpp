// Header trolleys: a combine's header travels on the road on a trolley, a
// trailer ("przyczepa") with "header_trolley". The player's header check
// finds the trolley and moves the header with the four operations here;
// while a trolley carries a header, the header is frozen and kept at the
// trolley's "header" socket every frame. The carried header is not saved:
// after a load PostLoadUpdate puts headers back onto the empty trolleys
// they stand on.
#include "physics/Physics.h"

#include "physics/machines/SocketRead.h"
#include "physics/vehicles/MovingVehicles.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/console/Console.h"
#include "world/MainGame.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t GRAIN_COMBINE_ID = 4;      // the combine that never uses trolleys
constexpr float NEAREST_TROLLEY_REACH = 6.0f;
constexpr float AHEAD_DISTANCE = 4.0f;       // the point ahead of the combine
constexpr float AHEAD_REACH = 5.0f;
constexpr float AHEAD_MIN_COS = 0.92f;       // the header faces the combine's way
constexpr float NO_CANDIDATE = 9999.0f;
constexpr uint32_t CARRY_FIRST_FRAME = 30;
constexpr float SOCKETLESS_RAISE = 2.0f;
constexpr float POST_LOAD_REACH = 5.0f;

strTruck* Record(HOBJECT object) { return object && object->bActive ? object->hTruck : nullptr; }

int32_t CombineId(const strTruck* t) { return t->pDsc ? t->pDsc->kombajn_id : 0; }

bool IsHeaderTrolley(const strTruck* t) { return t && t->przyczepa && t->pDsc && t->pDsc->header_trolley; }

// A combine that may use trolleys.
strTruck* TrolleyCombine(HOBJECT combine)
{
    strTruck* c = Record(combine);
    return c && c->kombajn && CombineId(c) != GRAIN_COMBINE_ID ? c : nullptr;
}


} // namespace

HOBJECT EPhysics::FindTrolleyCarrying(HOBJECT header)
{
    if (!header)
        return nullptr;
    for (uint32_t i = 0; i < m_dwTrucks && i < MAX_VEHICLES; ++i) {
        const strTruck* t = Record(m_hTrucks[i]);
        if (t && t->hCarriedHeader == header)
            return m_hTrucks[i];
    }
    return nullptr;
}

HOBJECT EPhysics::FindNearestHeaderTrolley(HOBJECT combine)
{
    const strTruck* c = TrolleyCombine(combine);
    HOBJECT header = c ? c->hFrontPartner : nullptr;
    if (!header)
        return nullptr;
    HOBJECT best = nullptr;
    float bestDistance = NO_CANDIDATE;
    for (uint32_t i = 0; i < m_dwTrucks && i < MAX_VEHICLES; ++i) {
        HOBJECT object = m_hTrucks[i];
        const strTruck* t = Record(object);
        if (!IsHeaderTrolley(t) || t->hCarriedHeader)
            continue;
        const float distance = Distance(header->vPosition, object->vPosition);
        if (distance > NEAREST_TROLLEY_REACH)
            continue;
        if (distance < bestDistance) {
            best = object;
            bestDistance = distance;
        }
    }
    return best;
}

HOBJECT EPhysics::FindHeaderTrolleyAhead(HOBJECT combine)
{
    const strTruck* c = TrolleyCombine(combine);
    if (!c || c->hFrontPartner)
        return nullptr;
    const vm::Float3& forward = combine->Orientation.vForward;
    const vm::Float3 ahead{combine->vPosition.x + AHEAD_DISTANCE * forward.x,
                           combine->vPosition.y + AHEAD_DISTANCE * forward.y,
                           combine->vPosition.z + AHEAD_DISTANCE * forward.z};
    HOBJECT best = nullptr;
    float bestDistance = NO_CANDIDATE;
    for (uint32_t i = 0; i < m_dwTrucks && i < MAX_VEHICLES; ++i) {
        HOBJECT object = m_hTrucks[i];
        const strTruck* t = Record(object);
        if (!IsHeaderTrolley(t))
            continue;
        HOBJECT header = t->hCarriedHeader;
        const strTruck* s = Record(header);
        if (!s || CombineId(s) != CombineId(c))
            continue;
        const float distance = Distance(object->vPosition, ahead);
        if (distance > AHEAD_REACH)
            continue;
        const float d = Dot(header->Orientation.vForward, forward);
        if (d < AHEAD_MIN_COS) {
            char line[64];
            std::snprintf(line, sizeof(line), "%s%f", "Kat za duzy: ", static_cast<double>(d));
            Console.Print(line);
            continue;
        }
        if (distance < bestDistance) {
            best = object;
            bestDistance = distance;
        }
    }
    return best;
}

void EPhysics::PutHeaderOnTrolley(HOBJECT combine, HOBJECT trolley)
{
    const strTruck* c = TrolleyCombine(combine);
    HOBJECT header = c ? c->hFrontPartner : nullptr;
    strTruck* t = Record(trolley);
    if (!header || !IsHeaderTrolley(t) || t->hCarriedHeader)
        return;
    OdczepP(combine);
    t->hCarriedHeader = header;
    CarryHeaderOnTrolley(trolley);
    FreezeTruck(header);
}

void EPhysics::TakeHeaderFromTrolley(HOBJECT trolley, HOBJECT combine)
{
    const strTruck* c = TrolleyCombine(combine);
    strTruck* t = Record(trolley);
    if (!c || c->hFrontPartner || !IsHeaderTrolley(t) || !t->hCarriedHeader)
        return;
    HOBJECT header = t->hCarriedHeader;
    t->hCarriedHeader = nullptr;
    ZaczepHeder(combine, header);
    KeepMachineAwake(trolley);
}

void EPhysics::CarryHeaderOnTrolley(HOBJECT trolley)
{
    const strTruck* t = Record(trolley);
    if (!IsHeaderTrolley(t) || !t->hCarriedHeader || MainGame.m_StartupFrames < CARRY_FIRST_FRAME)
        return;
    HOBJECT header = t->hCarriedHeader;
    vm::Float3 position{0.0f, 0.0f, 0.0f};
    strOrientation orientation;
    if (!ReadSocketOrOrigin(trolley, "header", &position, &orientation)) {
        LogStr2("failed to read socket \"header\" from ", trolley->szName);
        position = trolley->vPosition;
        position.y += SOCKETLESS_RAISE;
    }
    const vm::Float3 up = orientation.vUp;
    RotateOrientationAxis(&up, &orientation, vm::PI * 0.5f);
    TeleportTruck(this, header, &position, &orientation);
    // The teleport gave the header its mass back: it rides frozen.
    FreezeTruck(header);
}

void EPhysics::PostLoadUpdate()
{
    char line[OBJECT_NAME * 2 + 64];
    std::snprintf(line, sizeof(line), "%s%u", "PostLoadUpdate, m_dwTrucks == ", m_dwTrucks);
    Console.Print(line);
    m_fTruckListTimer = 0.0f;
    RebuildTruckList();
    for (uint32_t i = 0; i < m_dwTrucks && i < MAX_VEHICLES; ++i) {
        HOBJECT trolley = m_hTrucks[i];
        strTruck* t = Record(trolley);
        if (!IsHeaderTrolley(t) || t->hCarriedHeader)
            continue;
        for (uint32_t j = 0; j < m_dwTrucks && j < MAX_VEHICLES; ++j) {
            HOBJECT header = m_hTrucks[j];
            const strTruck* h = Record(header);
            if (j == i || !h || !h->heder)
                continue;
            // A header hitched to its combine or already on a trolley stays
            // where it is: carrying it would move it against the combine's
            // hinge, or between two trolleys, every frame.
            if (h->hFrontPartner || FindTrolleyCarrying(header))
                continue;
            if (Distance(header->vPosition, trolley->vPosition) > POST_LOAD_REACH)
                continue;
            t->hCarriedHeader = header;
            std::snprintf(line, sizeof(line), "PostLoadUpdate: przyczepiam %s do %s", header->szName, trolley->szName);
            Console.Print(line);
            UpdateAttachments(trolley);
            break;
        }
    }
}

void EPhysics::ReleaseCarriedHeader(HOBJECT header)
{
    for (HOBJECT trolley = FindTrolleyCarrying(header); trolley; trolley = FindTrolleyCarrying(header))
        trolley->hTruck->hCarriedHeader = nullptr;
}
