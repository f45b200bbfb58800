// The wheels' dust and tracks, once a frame for every vehicle with raycast
// wheels near the camera (the machine update's fifth and sixth behaviours).
//
// Dust: while the vehicle moves at 2 km/h or more, every 0.2 to 0.3 s each
// visible wheel over a terrain mesh throws a puff, the field kind on a field
// that is no orchard. Tracks: every 0.6 m a wheel on a field stamps a print
// into the field's covering; elsewhere on terrain every 0.1 to 0.2 s the
// wheel's strip is extended by a quad once it has run on more than 0.8 m.
// On the way the covering under each wheel is probed every 0.4 m
// (WheelCover): above 0.4 the wheel sinks into it and leaves no track.
#include "physics/Physics.h"
#include "physics/machines/MachineParts.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "core/base/Random.h"
#include "core/objects/Object.h"
#include "core/objects/RayTest.h"
#include "environment/FX.h"
#include "environment/Slady.h"
#include "farm/PlantMgr.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float EFFECTS_RANGE = 60.0f;        // from the camera
constexpr float DUST_BELOW_KMH = 2.0f;        // slower, either way, throws no dust
constexpr float DUST_EVERY = 0.2f;            // seconds, plus up to DUST_EVERY_RAND
constexpr float DUST_EVERY_RAND = 0.1f;
constexpr float DUST_PROBE_ABOVE = 1.0f;
constexpr float DUST_PROBE_BELOW = 3.0f;
constexpr float TRACK_AHEAD = 0.1f;           // along the vehicle's forward axis
constexpr float TRACK_RAISE = 1.0f;
constexpr float COVER_PROBE_EVERY = 0.4f;     // metres, across the ground
constexpr float COVER_PROBE_AHEAD = 0.2f;
constexpr float COVER_NO_TRACKS = 0.4f;       // higher covering takes no track
constexpr float TRACK_EVERY = 0.6f;           // metres, across the ground
constexpr float STRIP_PROBE_BELOW = 4.0f;
constexpr float STRIP_LIFT = 0.02f;           // along the ground's normal
constexpr float STRIP_PIECE = 0.8f;           // metres, in three dimensions
constexpr float STRIP_HALF_WIDTH = 0.45f;     // of the wheel mesh's width
constexpr float STRIP_TEX_PER_METRE = 1.8f;   // times the half width
constexpr float STRIP_STRENGTH = 0.67f;
constexpr float STRIP_EVERY = 0.1f;           // seconds, plus up to STRIP_EVERY_RAND
constexpr float STRIP_EVERY_RAND = 0.1f;
// The covering's repaint kinds of a wheel print: small tyres, tractor tyres,
// orchard tractor tyres.
constexpr uint8_t PRINT_SMALL = 3;
constexpr uint8_t PRINT_TRACTOR = 4;
constexpr uint8_t PRINT_ORCHARD = 5;

// The vehicle leaves traces: an active object with its record, not frozen,
// with a chassis, raycast wheels and at least one wheel.
strTruck* TracingTruck(HOBJECT vehicle)
{
    if (!vehicle || !vehicle->bActive || !vehicle->hTruck)
        return nullptr;
    strTruck* t = vehicle->hTruck;
    if (t->bFrozen || !t->m_carChassis || !t->m_vehicle || t->dwWheels == 0)
        return nullptr;
    return t;
}

// The wheel lines of the vehicle (a line whose mesh failed keeps its index).
uint32_t WheelLines(const strTruck* t)
{
    const uint32_t lines = t->pDsc ? t->pDsc->dwWheels : t->dwWheels;
    return std::min(lines, static_cast<uint32_t>(TRUCK_WHEELS));
}

// 0 up to (not including) `range`, from the game's generator.
float RandomBelow(float range) { return static_cast<float>(GameRand()) / (GAME_RAND_MAX + 1.0f) * range; }

float FlatDistance(const vm::Float3& a, const vm::Float3& b)
{
    const float x = a.x - b.x, z = a.z - b.z;
    return std::sqrt(x * x + z * z);
}

// The vector turned a quarter about the world's up axis, backwards (-pi/2):
// x' = -z, z' = x.
vm::Float3 QuarterTurnBack(const vm::Float3& v) { return vm::Float3{-v.z, v.y, v.x}; }

bool OnField(const vm::Float3& point, int32_t* field) { return PlantMgr.FindFieldAt(point, field); }

uint8_t PrintKind(const strTruck* t, uint32_t wheel)
{
    uint8_t kind = t->traktor || t->kombajn ? PRINT_TRACTOR : PRINT_SMALL;
    if (t->traktor && t->pDsc && t->pDsc->orchard)
        kind = PRINT_ORCHARD;
    if (t->traktor && t->bFront[wheel])
        kind = PRINT_SMALL;
    return kind;
}

} // namespace

void EPhysics::UpdateWheelDust(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateWheelDust", vehicle);
    strTruck* t = TracingTruck(vehicle);
    if (!t)
        return;
    if (vehicle->fCameraDistance > EFFECTS_RANGE)
        return;
    const float kmh = t->m_vehicle->getCurrentSpeedKmHour();
    if (kmh > -DUST_BELOW_KMH && kmh < DUST_BELOW_KMH)
        return;
    t->WheelDustTimer -= m_fDt;
    if (t->WheelDustTimer > 0.0f)
        return;
    t->WheelDustTimer = DUST_EVERY + RandomBelow(DUST_EVERY_RAND);

    const uint32_t lines = WheelLines(t);
    for (uint32_t i = 0; i < lines; ++i) {
        const HOBJECT wheel = t->hWheels[i];
        // A line whose mesh failed is never placed: it has no centre to
        // throw dust from (rather than the world's origin).
        if (t->bInvisible[i] || !wheel)
            continue;
        const vm::Float3 at = wheel->vPrevPosition;
        strIntersectResult hit;
        if (!GroundHitAt(&at, DUST_PROBE_ABOVE, DUST_PROBE_BELOW, &hit) || !hit.hObject || !hit.hObject->bTerrain)
            continue;
        int32_t field = -1;
        const bool onField = OnField(hit.vPoint, &field) && field >= 0 && field < MAX_GRASS &&
                             !PlantMgr.m_Orchards[field].bIsOrchard;
        const char* name = t->bFront[i] ? (onField ? "afx_wheel_front_field" : "afx_wheel_front")
                                        : (onField ? "afx_wheel_rear_field" : "afx_wheel_rear");
        strFXInstance* puff = FX.CreateEffect(name, &at);
        if (puff && puff->m_bUsed) {
            puff->m_hParent = vehicle;
            puff->m_bFollow = 1;
        }
    }
}

void EPhysics::UpdateWheelTracks(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateWheelTracks", vehicle);
    strTruck* t = TracingTruck(vehicle);
    if (!t)
        return;
    const uint32_t lines = WheelLines(t);
    if (vehicle->fCameraDistance > EFFECTS_RANGE) {
        std::fill(std::begin(t->TrackStarted), std::end(t->TrackStarted), 0);
        return;
    }
    t->WheelTrackTimer -= m_fDt;
    const bool stripCheck = t->WheelTrackTimer <= 0.0f;
    const vm::Float3 forward = vehicle->Orientation.vForward;
    // Tractor tyres for tractors and combines, small tyres for the others.
    const uint8_t smallTyres = t->traktor || t->kombajn ? 0 : 1;

    for (uint32_t i = 0; i < lines; ++i) {
        const HOBJECT wheel = t->hWheels[i];
        if (t->bInvisible[i] || !wheel)
            continue;
        vm::Float3 P = Along(wheel->vPrevPosition, forward, TRACK_AHEAD);
        P.y += TRACK_RAISE;

        if (FlatDistance(P, t->CoverProbePoint[i]) > COVER_PROBE_EVERY) {
            t->WheelCover[i] = PlantMgr.ProbeFieldCovering(Along(P, forward, COVER_PROBE_AHEAD));
            t->CoverProbePoint[i] = P;
        }
        if (t->WheelCover[i] > COVER_NO_TRACKS) {
            t->TrackStarted[i] = 0;
            continue;
        }
        if (FlatDistance(P, t->TrackPoint[i]) < TRACK_EVERY)
            continue;

        int32_t field = -1;
        if (OnField(P, &field) && field >= 0) {
            PlantMgr.QueueCoveringRepaint(static_cast<uint32_t>(field), PrintKind(t, i), P,
                                          QuarterTurnBack(wheel->Orientation.vRight));
            t->TrackPoint[i] = P;
            t->TrackStarted[i] = 0;
            continue;
        }
        if (!stripCheck)
            continue;

        strIntersectResult hit;
        if (!GroundHitAt(&P, 0.0f, STRIP_PROBE_BELOW, &hit) || !hit.hObject || !hit.hObject->bTerrain) {
            t->TrackStarted[i] = 0;
            continue;
        }
        const vm::Float3 H = Along(hit.vPoint, hit.vNormal, STRIP_LIFT);
        const vm::Float3 X = wheel->Orientation.vRight;
        if (!t->TrackStarted[i]) {
            t->TrackStarted[i] = 1;
            t->TrackPoint[i] = H;
            t->TrackDirection[i] = X;
            t->TrackTexCoord[i] = 0.0f;
            continue;
        }
        const float run = Distance(H, t->TrackPoint[i]);
        if (run <= STRIP_PIECE)
            continue;
        // Corners A and B (texture v at the start) across the old end, C and
        // D (at the end) across the new one; A and D on the same side.
        const float h = STRIP_HALF_WIDTH * (wheel->vMeshMax.x - wheel->vMeshMin.x);
        const vm::Float3 A = Along(t->TrackPoint[i], t->TrackDirection[i], -h);
        const vm::Float3 B = Along(t->TrackPoint[i], t->TrackDirection[i], h);
        const vm::Float3 C = Along(H, X, h);
        const vm::Float3 D = Along(H, X, -h);
        const float vEnd = t->TrackTexCoord[i] + h * run * STRIP_TEX_PER_METRE;
        Slady.AddTrack(D, C, smallTyres, A, B, t->TrackTexCoord[i], vEnd, STRIP_STRENGTH);
        t->TrackPoint[i] = H;
        t->TrackDirection[i] = X;
        t->TrackTexCoord[i] = vEnd;
    }

    if (stripCheck)
        t->WheelTrackTimer = STRIP_EVERY + RandomBelow(STRIP_EVERY_RAND);
}
