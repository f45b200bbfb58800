/*
 * Fills the world's spawn zones near the camera with townspeople borrowed from a fixed pool of
 * bodies, and moves them between idling and walking. CreateBodies makes the pool and RegisterZones
 * turns marker objects into zone records; both have to run before anyone can be placed.
 * CreateCivilians then picks by camera distance the zones that SpawnZone fills and DespawnZone
 * empties, while Update drives each placed person through StartWalk, WalkStep and BeginIdle.
 * s_fFrameTime is only read here, so it must hold the frame's seconds before either per-frame
 * call.
 */
#include "world/Civilians.h"

#include "core/base/Log.h"
#include "core/base/Random.h"
#include "core/base/TextCase.h"
#include "core/engine/Debug.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "farm/FBMgr.h"
#include "physics/Physics.h"
#include "render/frame/Camera.h"
#include "world/MainGame.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// CreateBodies picks an entry by masking a draw with 7, so the table has to keep eight entries;
// another size needs another way to pick.
constexpr const char* CITIZEN_MODELS[CIVILIAN_MODELS] = {
    "models\\postacie\\citizens\\man\\man1.x",     "models\\postacie\\citizens\\man\\man2.x",
    "models\\postacie\\citizens\\man\\man3.x",     "models\\postacie\\citizens\\man\\man4.x",
    "models\\postacie\\citizens\\woman\\woman1.x", "models\\postacie\\citizens\\woman\\woman2.x",
    "models\\postacie\\citizens\\woman\\woman3.x", "models\\postacie\\citizens\\woman\\woman4.x",
};
constexpr char WALK_ANIMATION[] = "walk1";
constexpr uint32_t BODY_FLAGS = OBJFLAG_NO_RAYTEST;   // 128: not drawn until placed
constexpr float BODY_SPACING = 2.0f;
constexpr float PEOPLE_PER_M2 = 0.0125f;             // one townsperson per 80 m2
constexpr uint32_t MOST_PER_ZONE = 9;
constexpr float MIN_ZONE_EXTENT = 0.01f;
constexpr float PLACE_SPACING = 1.5f;
constexpr int PLACE_DRAWS = 10;
constexpr float PLACE_PROBE_RAISE = 10.0f;
constexpr float WALK_PROBE_RAISE = 2.4f;
constexpr float MIN_WALK = 2.0f;
constexpr float LEG = 1.0f;
constexpr float WALK_SPEED = 1.2f;
constexpr float FAST_SPEED = 1.6f;
constexpr float STEEP_RISE = 0.35f;
constexpr float TWO_PI = 6.2831853f;
constexpr int SPAWN_TIMER = 137;
// Both values stand for a last check made far away: the camera then counts as having moved enough,
// and the next check waits only for the timer.
constexpr float NO_CHECK_Z_STARTUP = -9999.0f;
constexpr float NO_CHECK_Z_REGISTERED = -10000.0f;

// All random choices in this file pass through here, so a scripted m_pRand fixes them; adding,
// dropping or reordering a draw shifts every later one.
int Rand() { return CCivilians::m_pRand(); }
// [0, 1) from the low 15 bits of a draw.
float RandUnit() { return static_cast<float>(Rand() & 0x7FFF) / 32768.0f; }



// SpawnZone, StartWalk and WalkStep all skip the ground probe when this is true. They have to
// agree, or one walk would mix the zone's height with the ground's.
bool Tagged(const strCivilianZone* zone)
{
    return zone->bUpgFrozen || zone->bUpgCanned || zone->bUpgSyrup || zone->bUpgJam;
}

// A random point of the zone at its height.
vm::Float3 ZonePoint(const strCivilianZone* zone)
{
    // RandUnit stays below 1, so the far edge is not reached: with fMinX 10 and fExtentX 20, a
    // draw of 0x4000 gives 0.5 and x = 20.
    vm::Float3 at{0.0f, zone->fHeight, 0.0f};
    at.x = zone->fMinX + RandUnit() * zone->fExtentX;
    at.z = zone->fMinZ + RandUnit() * zone->fExtentZ;
    return at;
}

// The ground under the point raised by `raise`; false when none (the point
// is left as it was).
bool OnGround(vm::Float3* point, float raise)
{
    // Starting above the point lets ground slightly higher than the point be found, while a
    // surface above the start, such as a high roof, is not. Walking therefore uses a much smaller
    // raise than placing.
    const vm::Float3 from{point->x, point->y + raise, point->z};
    return Physics.ProbeGround(&from, point);
}

void PlayIdle(HOBJECT object, float speed)
{
    const char* idle = RandomIdleName();
    PlayObjectAnimation(object, idle, 0, speed);
}

// The cylinder follows its person only through this call, so code that moves the drawn object has
// to make it as well.
void MoveBody(strCivilianBody* body, const vm::Float3& position)
{
    if (body)
        Physics.MoveCivilianBody(body->pMotionState, body->pBody, &position);
}

} // namespace

int (*CCivilians::m_pRand)() = GameRand;

// The two low bits of the draw choose the number: 6 & 3 is 2, which gives "idle3".
const char* RandomIdleName()
{
    static char name[16];
    std::snprintf(name, sizeof(name), "idle%i", (Rand() & 3) + 1);
    return name;
}

// Only the count goes to 0. The records and the bodies they hold stay as they are, so RemoveAll
// has to run earlier, while the count still covers the filled zones.
void CCivilians::ResetZones()
{
    s_bZonesRegistered = false;
    s_dwZones = 0;
    s_fCreateInterval = CIVILIAN_CREATE_INTERVAL;
}

// ---- Bodies ----------------------------------------------------------------------

void CCivilians::CreateBodies()
{
    // The loop below overwrites every handle in the pool, so an earlier pool has to be released
    // first.
    DestroyBodies();
    const vm::Float3 one{1.0f, 1.0f, 1.0f};
    for (uint32_t i = 0; i < MAX_CIVILIAN_BODIES; ++i) {
        strCivilianBody& body = s_Bodies[i];
        const char* model = CITIZEN_MODELS[Rand() & 7];
        // Waiting bodies stand in a row along x instead of on one spot: body 19 is at x = 38.
        const vm::Float3 at{static_cast<float>(i) * BODY_SPACING, CIVILIAN_PARK_HEIGHT, 0.0f};
        body.hObject = Engine.AddObjectFromFile(OBJECT_SKINMESH, model, BODY_FLAGS, 0, &at, nullptr, nullptr);
        if (body.hObject) {
            SetObjectScale(&one, body.hObject);
            UpdateObjectMatrix(body.hObject);
            PlayObjectAnimation(body.hObject, WALK_ANIMATION, 1, 1.0f);
        }
        Physics.CreateCivilianBody(body.hObject, &at, &body.pMotionState, &body.pShape, &body.pBody);
    }
}

// Also runs on a pool not made yet, as the first step of CreateBodies. People in filled zones keep
// their own copies of these handles, so the zones have to be emptied before the pool goes.
void CCivilians::DestroyBodies()
{
    for (strCivilianBody& body : s_Bodies) {
        if (body.hObject)
            Engine.DeleteObject(body.hObject);
        body.hObject = nullptr;
        body.bInUse = 0;
        Physics.DestroyCivilianBody(&body.pMotionState, &body.pShape, &body.pBody);
    }
}

// ---- Zones -----------------------------------------------------------------------

void CCivilians::RegisterZones()
{
    // Starts the list again from slot 0 without giving back bodies. A zone still filled at this
    // point would lose its record and leave its bodies marked as in use.
    s_bZonesRegistered = true;
    s_dwZones = 0;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        strObject& object = Engine.m_hObjects[i];
        if (object.bActive && ContainsNoCase(object.szName, "spawn"))
            AddZone(&object);
    }
    s_vLastCheck = vm::Float3{0.0f, 0.0f, NO_CHECK_Z_REGISTERED};
}

// Ignores a null object, a full table and a box thinner than 1 cm along x or z. The record keeps
// the object's pointer, and CreateCivilians reads its position through it, so the marker must
// outlive the zone.
void CCivilians::AddZone(HOBJECT object)
{
    if (!object || s_dwZones >= MAX_CIVILIAN_ZONES)
        return;
    // The swaps keep both extents positive, which the thinness test and ZonePoint rely on.
    float minX = object->vWorldMin.x, maxX = object->vWorldMax.x;
    float minZ = object->vWorldMin.z, maxZ = object->vWorldMax.z;
    if (minX > maxX)
        std::swap(minX, maxX);
    if (minZ > maxZ)
        std::swap(minZ, maxZ);
    const float extentX = maxX - minX, extentZ = maxZ - minZ;
    if (extentX < MIN_ZONE_EXTENT || extentZ < MIN_ZONE_EXTENT)
        return;

    strCivilianZone& zone = s_Zones[s_dwZones++];
    // Slots are reused, so the whole record is reset before filling; otherwise people and flags of
    // an earlier zone could remain.
    zone = strCivilianZone{};
    zone.hObject = object;
    zone.fMinX = minX;
    zone.fMaxX = maxX;
    zone.fMinZ = minZ;
    zone.fMaxZ = maxZ;
    zone.fExtentX = extentX;
    zone.fExtentZ = extentZ;
    zone.fHeight = object->vPosition.y;
    zone.bUpgFrozen = ContainsNoCase(object->szName, "upg_frozen") ? 1 : 0;
    zone.bUpgCanned = ContainsNoCase(object->szName, "upg_canned") ? 1 : 0;
    zone.bUpgSyrup = ContainsNoCase(object->szName, "upg_syrup") ? 1 : 0;
    zone.bUpgJam = ContainsNoCase(object->szName, "upg_jam") ? 1 : 0;
    // A 20 by 20 m zone gives 400 * 0.0125 = 5 people, a 5 by 5 m zone gives 0.31 and is lifted to
    // 1, and 30 by 40 m gives 15 and is held at 9. Testing for 10 before the cast keeps a huge
    // area from overflowing the integer.
    const float people = std::fabs(extentX * extentZ) * PEOPLE_PER_M2;
    uint32_t count = people >= 10.0f ? MOST_PER_ZONE : static_cast<uint32_t>(people);
    if (count < 1)
        count = 1;
    if (count > MOST_PER_ZONE)
        count = MOST_PER_ZONE;
    zone.dwMaxCivilians = count;
    zone.dwCreated = 0;
}

// Each tag the zone lacks passes by itself, so a zone tagged for both syrup and jam needs both
// levels above zero. It is asked only before filling; a filled zone is emptied by distance alone.
bool CCivilians::ZoneAllowed(const strCivilianZone* zone)
{
    const int32_t* levels = g_FBMgr.m_UpgradeLevels;
    return (!zone->bUpgFrozen || levels[FB_KIND_FROZEN_FRUIT] != 0) &&
           (!zone->bUpgCanned || levels[FB_KIND_CANNED_FRUIT] != 0) &&
           (!zone->bUpgSyrup || levels[FB_KIND_SYRUP] != 0) && (!zone->bUpgJam || levels[FB_KIND_JAM] != 0);
}

// ---- Timed creation ----------------------------------------------------------------

void CCivilians::CreateCivilians()
{
    // Rewritten on each early frame, so the first check after start-up does not depend on how far
    // the camera has moved.
    if (MainGame.m_StartupFrames < CIVILIAN_STARTUP_FRAMES) {
        s_vLastCheck = vm::Float3{0.0f, 0.0f, NO_CHECK_Z_STARTUP};
        return;
    }
    const vm::Float3 camera = g_Camera.vPosition;
    // This test comes before the countdown, so the timer stands still while the camera stays
    // within 20 m of the last check. Once it is farther away, whatever is left of the interval
    // must still run out.
    if (vm::HorizontalDistance(camera, s_vLastCheck) < CIVILIAN_CHECK_MOVE)
        return;
    s_fCreateInterval -= s_fFrameTime;
    if (s_fCreateInterval > 0.0f)
        return;
    s_vLastCheck = camera;
    // The next interval lies between 0.5 s and just under 1 s.
    s_fCreateInterval = 0.5f + RandUnit() * 0.5f;

    for (uint32_t z = 0; z < s_dwZones; ++z) {
        strCivilianZone& zone = s_Zones[z];
        if (!zone.hObject)
            continue;
        // Distance is measured to the marker's position, not to the nearest edge of its box. Zones
        // are handled in list order, so bodies given back by a later zone reach an earlier one
        // only at the next check.
        if (vm::HorizontalDistance(zone.hObject->vPosition, camera) > CIVILIAN_SPAWN_RANGE) {
            if (zone.dwCreated)
                DespawnZone(z);
        } else if (ZoneAllowed(&zone) && !zone.dwCreated) {
            EDebug::StartTimer(SPAWN_TIMER);
            SpawnZone(z);
            LogFloatB("CCivilians::CreateCivilians time ", EDebug::GetTime(SPAWN_TIMER));
        }
    }
}

// ---- Placing and removing ------------------------------------------------------------

void CCivilians::SpawnZone(uint32_t index)
{
    // Does nothing for an unknown index or a zone that already has people, so a repeated call
    // cannot take a second set of bodies.
    if (index >= s_dwZones)
        return;
    strCivilianZone& zone = s_Zones[index];
    if (zone.dwCreated)
        return;
    if (zone.dwMaxCivilians > MAX_CIVILIANS) {
        LogLine("s->dwMaxCivilians>MAX_CIVILIANS");
        zone.dwMaxCivilians = MAX_CIVILIANS;
    }
    const bool tagged = Tagged(&zone);
    for (uint32_t p = 0; p < zone.dwMaxCivilians; ++p) {
        strCivilian& person = zone.Civilians[p];
        vm::Float3 at{};
        // Draws points until one lies at least 1.5 m from everybody placed so far in this zone.
        // The first two people take their first point untested, and the tenth draw is accepted
        // even when crowded, which ends the loop in a tiny zone.
        for (int draw = 1;; ++draw) {
            at = ZonePoint(&zone);
            if (p < 2 || draw == PLACE_DRAWS)
                break;
            bool crowded = false;
            for (uint32_t q = 0; q < p && !crowded; ++q)
                crowded = vm::HorizontalDistance(zone.Civilians[q].vPosition, at) < PLACE_SPACING;
            if (!crowded)
                break;
        }
        // The result may be ignored: without ground below, the point keeps the zone's height.
        if (!tagged)
            OnGround(&at, PLACE_PROBE_RAISE);
        person.vPosition = at;

        // The differences of two draws give a direction with either sign, scaled to length 1:
        // (0.75 - 0.25, 0.5 - 0.5) becomes (1, 0). When both are zero, the divisor 1 avoids
        // dividing by zero and the initial orientation stays.
        const float r1 = RandUnit(), r2 = RandUnit(), r3 = RandUnit(), r4 = RandUnit();
        vm::Float3 facing{r1 - r2, 0.0f, r3 - r4};
        float length = Length(facing);
        if (length == 0.0f)
            length = 1.0f;
        facing = vm::Float3{facing.x / length, 0.0f, facing.z / length};
        InitOrientation(&person.Orientation);
        if (facing.x != 0.0f || facing.z != 0.0f)
            SetOrientationDirection(&facing, &person.Orientation);
        person.bFast = static_cast<uint8_t>(Rand() & 1);

        strCivilianBody* body = nullptr;
        for (strCivilianBody& b : s_Bodies)
            if (!b.bInUse) {
                body = &b;
                break;
            }
        // The pool is empty, so the zone keeps the p people already placed. With p above 0 it
        // counts as filled and is not topped up until it has been emptied; with p at 0 a later
        // check tries again.
        if (!body) {
            zone.dwCreated = p;
            return;
        }
        person.pBody = body;
        person.hObject = body->hObject;
        body->bInUse = 1;
        SetObjectFlags(OBJFLAG_DRAWABLE, person.hObject, OBJFLAG_DRAWABLE);

        SetObjectPosition(&person.vPosition, person.hObject, false);
        SetObjectOrientation(person.hObject, &person.Orientation);
        const float scale = 1.05f + RandUnit() * 0.1f;
        const vm::Float3 scales{scale, scale, scale};
        SetObjectScale(&scales, person.hObject);
        person.bWalking = 0;
        // The name is drawn in its own statement because C++ leaves the order of argument
        // evaluation open, and the speed below draws too.
        const char* idle = RandomIdleName();
        PlayObjectAnimation(person.hObject, idle, 0, 0.9f + RandUnit() * 0.2f);
        MoveBody(body, person.vPosition);
    }
    zone.dwCreated = zone.dwMaxCivilians;
}

// Hides each person's object and frees the body for other zones. dwCreated goes to 0 last because
// it bounds the loop and marks the zone as fillable again.
void CCivilians::DespawnZone(uint32_t index)
{
    if (index >= MAX_CIVILIAN_ZONES)
        return;
    strCivilianZone& zone = s_Zones[index];
    for (uint32_t p = 0; p < zone.dwCreated && p < MAX_CIVILIANS; ++p) {
        strCivilian& person = zone.Civilians[p];
        if (person.hObject)
            SetObjectFlags(0, person.hObject, OBJFLAG_DRAWABLE);
        person.hObject = nullptr;
        if (person.pBody)
            person.pBody->bInUse = 0;
    }
    zone.dwCreated = 0;
}

void CCivilians::RemoveAll()
{
    // Bodies have to be given back before the records are cleared, since the records are the only
    // link from a zone to its bodies.
    for (uint32_t z = 0; z < s_dwZones; ++z)
        DespawnZone(z);
    for (strCivilianZone& zone : s_Zones)
        zone = strCivilianZone{};
    s_dwZones = 0;
}

// ---- Idling and walking -------------------------------------------------------------

void CCivilians::Update()
{
    // A walking person advances every frame, while an idling one waits for its animation to finish
    // before a new choice is made.
    for (uint32_t z = 0; z < s_dwZones; ++z) {
        strCivilianZone& zone = s_Zones[z];
        for (uint32_t p = 0; p < zone.dwCreated && p < MAX_CIVILIANS; ++p) {
            strCivilian& person = zone.Civilians[p];
            if (!person.hObject)
                continue;
            if (person.bWalking) {
                WalkStep(&zone, &person);
                continue;
            }
            if (!IsObjectAnimationDone(person.hObject))
                continue;
            // An odd draw means another idle. The vehicle search runs only on an even draw, and a
            // vehicle nearby also keeps the person idling.
            if ((Rand() & 1) || IsVehicleNear(&person))
                PlayIdle(person.hObject, 1.0f);
            else
                StartWalk(&person, &zone);
        }
    }
}

// Also ends a walk: clearing bWalking makes Update wait for the idle to finish and then choose
// again. Each refused or finished walk comes through here.
void CCivilians::BeginIdle(strCivilianZone* /*zone*/, strCivilian* person)
{
    if (!person)
        return;
    if (person->hObject)
        PlayIdle(person->hObject, 1.0f);
    person->bWalking = 0;
}

bool CCivilians::IsVehicleNear(const strCivilian* person)
{
    // The count is capped so that the loop cannot read past the vehicle array; empty slots are
    // skipped.
    const uint32_t count = Physics.m_dwTrucks < MAX_VEHICLES ? Physics.m_dwTrucks : MAX_VEHICLES;
    for (uint32_t i = 0; i < count; ++i) {
        const HOBJECT vehicle = Physics.m_hTrucks[i];
        if (vehicle && vm::HorizontalDistance(vehicle->vPosition, person->vPosition) < CIVILIAN_VEHICLE_RANGE)
            return true;
    }
    return false;
}

// Chooses a target in the zone and prepares the first leg of 1 m. All checks come before the walk
// fields are written, so a refused walk changes nothing but the idle state.
void CCivilians::StartWalk(strCivilian* person, strCivilianZone* zone)
{
    const bool tagged = Tagged(zone);
    vm::Float3 target = ZonePoint(zone);
    if (!tagged && !OnGround(&target, WALK_PROBE_RAISE)) {
        BeginIdle(zone, person);
        return;
    }
    // Besides dropping pointless short walks, this keeps the distance below at 2 m or more, so the
    // division cannot be by zero and the first leg is never the last.
    if (vm::HorizontalDistance(target, person->vPosition) < MIN_WALK) {
        BeginIdle(zone, person);
        return;
    }
    const vm::Float3 to{target.x - person->vPosition.x, target.y - person->vPosition.y,
                        target.z - person->vPosition.z};
    const float distance = Length(to);
    // For a target 4 m away the fraction is 1 / 4, which puts the leg's end 1 m along the line.
    vm::Float3 legEnd = Lerp(person->vPosition, target, LEG / distance);
    if (!tagged && !OnGround(&legEnd, WALK_PROBE_RAISE)) {
        BeginIdle(zone, person);
        return;
    }
    person->vTarget = target;
    person->vLegEnd = legEnd;
    person->vLegStart = person->vPosition;
    person->fProgress = 0.0f;
    person->fLegLength = LEG;
    person->bWalking = 1;
    person->bLastLeg = 0;
    PlayObjectAnimation(person->hObject, WALK_ANIMATION, 1, 1.0f);
}

// Moves along the current leg and, past its end, sets up the next one toward the target. A walk
// can stop at the target, for missing ground, for a vehicle or for a steep rise.
void CCivilians::WalkStep(strCivilianZone* zone, strCivilian* person)
{
    person->fProgress += s_fFrameTime * (person->bFast ? FAST_SPEED : WALK_SPEED);
    if (person->fProgress > person->fLegLength) {
        if (person->bLastLeg) {
            // The progress in metres taken as the fraction of the leg: a
            // last leg shorter than 1 m ends short of the target.
            person->fProgress = person->fLegLength;
            person->vPosition = Lerp(person->vLegStart, person->vLegEnd, person->fProgress);
            BeginIdle(zone, person);
            return;
        }
        // The overshoot carries over, so speed does not depend on where frames fall: 1.03 m on a 1
        // m leg starts the next one at 0.03.
        person->fProgress -= person->fLegLength;
        person->vLegStart = person->vLegEnd;
        const vm::Float3 to{person->vTarget.x - person->vLegStart.x, person->vTarget.y - person->vLegStart.y,
                            person->vTarget.z - person->vLegStart.z};
        const float remaining = Length(to);
        // The remaining length is divided by only when it is at least 1, so reaching the target
        // exactly cannot divide by zero.
        if (remaining < LEG) {
            person->vLegEnd = person->vTarget;
            person->bLastLeg = 1;
            person->fLegLength = remaining;
        } else {
            person->vLegEnd = Lerp(person->vLegStart, person->vTarget, LEG / remaining);
            person->fLegLength = LEG;
        }
        if (!Tagged(zone) && !OnGround(&person->vLegEnd, WALK_PROBE_RAISE)) {
            BeginIdle(zone, person);
            return;
        }
        // Vehicles are looked for once per leg, so a walker may finish the current leg before
        // stopping.
        if (IsVehicleNear(person)) {
            BeginIdle(zone, person);
            return;
        }
    }
    person->vPosition = Lerp(person->vLegStart, person->vLegEnd, person->fProgress);

    const vm::Float3 leg{person->vLegEnd.x - person->vLegStart.x, person->vLegEnd.y - person->vLegStart.y,
                         person->vLegEnd.z - person->vLegStart.z};
    const float length = Length(leg);
    // Compares rise with the slanted length: 0.5 m up over 1 m flat gives 0.5 / 1.118 = 0.45 and
    // is refused, 0.3 m gives 0.29 and passes. Downward legs are negative and always pass. The
    // Polish log text reports a civilian caught stepping onto a roof.
    if (length > 0.0f && leg.y / length > STEEP_RISE) {
        LogLine("Wychwycono wejscie cywila na dach.");
        // The townsperson stays where the leg starts, on the ground, rather
        // than idling (and later walking on) part way up the refused rise.
        person->vPosition = person->vLegStart;
        BeginIdle(zone, person);
        return;
    }
    // A leg of no length on the ground plane (the target reached) keeps the facing.
    if (leg.x != 0.0f || leg.z != 0.0f) {
        const vm::Float3 flat{leg.x, 0.0f, leg.z};
        strOrientation toward;
        SetOrientationDirection(&flat, &toward);
        // The turn is gradual: a frame of 0.02 s passes about 0.126 as the blend amount.
        SlerpOrientation(&toward.qRotation, &person->Orientation, s_fFrameTime * TWO_PI);
    }
    SetObjectPosition(&person->vPosition, person->hObject, false);
    SetObjectOrientation(person->hObject, &person->Orientation);
    MoveBody(person->pBody, person->vPosition);
}
