// Whether each trailer may start tipping where it stands (MayUnload), worked
// out on a tick every 0.2-0.45 s: an empty trailer always may; a laden one
// at an unload point (an object named "w..." with "wysyp"), with silage at
// the animals' silage place, or at a silo's parking point (the potato and
// beet store's for potatoes and beets). The unload points are found again
// on every tick. Every step, a trailer whose front axle follows its drawbar
// turns its wheels after it.
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "farm/AnimalMgr.h"
#include "farm/SiloMgr.h"
#include "physics/Physics.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double EMPTY_FILL = 0.01;             // below this a trailer is empty
constexpr float UNLOAD_POINT_RANGE = 4.0f;      // horizontal, strictly less
constexpr float SILAGE_PLACE_RANGE = 15.0f;     // horizontal, strictly less
constexpr int32_t SILAGE_KIND = 10;
constexpr int32_t POTATOES_KIND = 8;
constexpr int32_t BEETS_KIND = 9;
constexpr float TICK_BASE = 0.2f;
constexpr float TICK_SPREAD = 0.25f;
constexpr float DRAWBAR_COS_MIN = 0.6f;         // the steering turn stays within acos(0.6)

bool IsUnloadPointName(const char* name)
{
    return (name[0] == 'w' || name[0] == 'W') && std::strstr(name, "wysyp") != nullptr;
}

bool MayUnloadAt(const EPhysics& physics, HOBJECT trailer, const strTruck* t)
{
    if (t->CargoFill < EMPTY_FILL)
        return true;
    vm::Float3 P{0.0f, 0.0f, 0.0f};
    ReadSocketOrOrigin(trailer, "trailer", &P, nullptr);
    if (t->hTrolleyAttachment) {
        P.x = t->hTrolleyAttachment->vPosition.x;
        P.z = t->hTrolleyAttachment->vPosition.z;
    }
    const uint32_t points =
        physics.m_dwUnloadPoints < MAX_UNLOAD_POINTS ? physics.m_dwUnloadPoints : MAX_UNLOAD_POINTS;
    for (uint32_t i = 0; i < points; ++i) {
        const HOBJECT point = physics.m_hUnloadPoints[i];
        if (point && HorizontalDistance(point->vPosition, P) < UNLOAD_POINT_RANGE)
            return true;
    }
    const CAnimalMgr::strServicePlace& silage = CAnimalMgr::m_SilagePlace;
    if (t->grain && t->iCargoKind == SILAGE_KIND && silage.bExists &&
        HorizontalDistance(silage.vPosition, P) < SILAGE_PLACE_RANGE)
        return true;
    return SiloMgr::IsNearParking(P, t->iCargoKind == POTATOES_KIND || t->iCargoKind == BEETS_KIND);
}

// The horizontal (x, z) part of the axis, normalised; a zero length counts
// as 1.
vm::Float3 Flat(const vm::Float3& axis)
{
    float length = std::sqrt(axis.x * axis.x + axis.z * axis.z);
    if (length == 0.0f)
        length = 1.0f;
    return vm::Float3{axis.x / length, 0.0f, axis.z / length};
}

// A trailer whose front axle follows its drawbar: the angle between the
// trailer's and the drawbar's forward axes, at most acos(0.6), negative
// when the drawbar points to the trailer's left; front wheels turn by it,
// rear wheels by its negative.
void SteerAlongDrawbar(HOBJECT trailer, strTruck* t)
{
    const vm::Float3 f = Flat(trailer->Orientation.vForward);
    const vm::Float3 r = Flat(trailer->Orientation.vRight);
    const vm::Float3 g = Flat(t->m_hZaczep->Orientation.vForward);
    const float c = std::clamp(f.x * g.x + f.z * g.z, DRAWBAR_COS_MIN, 1.0f);
    float a = std::acos(c);
    if (r.x * g.x + r.z * g.z < 0.0f)
        a = -a;
    t->fSteering = a;
    btRaycastVehicle* vehicle = t->m_vehicle;
    for (int i = 0; i < vehicle->getNumWheels(); ++i)
        vehicle->setSteeringValue(vehicle->getWheelInfo(i).m_bIsFrontWheel ? a : -a, i);
}

} // namespace

void EPhysics::UpdateTrailerUnloadState()
{
    m_fTrailerUnloadStateTimer -= m_fDt;
    const bool tick = m_fTrailerUnloadStateTimer <= 0.0f;
    if (tick) {
        m_dwUnloadPoints = 0;
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark && m_dwUnloadPoints < MAX_UNLOAD_POINTS; ++i) {
            strObject& object = Engine.m_hObjects[i];
            if (object.bActive && IsUnloadPointName(object.szName))
                m_hUnloadPoints[m_dwUnloadPoints++] = &object;
        }
    }
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        strObject& object = Engine.m_hObjects[i];
        strTruck* t = object.hTruck;
        if (!object.bActive || !t || !t->m_vehicle || !t->przyczepa)
            continue;
        if (tick)
            t->MayUnload = MayUnloadAt(*this, &object, t) ? 1 : 0;
        // Only a hitched trailer follows its drawbar: a loose drawbar on
        // the ground would steer a standing trailer into rolling away.
        if (t->m_hZaczep && t->hRearPartner)
            SteerAlongDrawbar(&object, t);
    }
    if (tick)
        m_fTrailerUnloadStateTimer =
            TICK_BASE + TICK_SPREAD * static_cast<float>(GameRand() & GAME_RAND_MAX) / 32768.0f;
}
