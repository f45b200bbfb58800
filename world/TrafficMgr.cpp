/*
 * Keeps civilian cars driving along bezier paths near the player. InitCar fills a slot and builds
 * its physics vehicle; the first Update pass to reach the car sets it on the ground, and later
 * passes drive it. Driving samples the path at intervals, turns the cached points into steering,
 * weighs speed against a target and hands the result to the truck. Cars that overturn, stand too
 * long out of view or end up far away go through Respawn, which uses the same path search as
 * Start. Update stores the frame time first, because driving and placing read it from the manager.
 */
#include "world/TrafficMgr.h"

#include "audio/SoundMgr.h"
#include "core/base/Random.h"
#include "core/base/TextCase.h"
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/input/Controllers.h"
#include "core/objects/FinalizeObject.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "core/objects/RayTest.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "physics/Physics.h"
#include "physics/vehicles/MovingVehicles.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"
#include "world/MainGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const char* const TRAFFIC_PATH_NAMES[TRAFFIC_PATHS] = {"ruch001", "ruch002", "ruch003", "ruch004", "ruch005"};
const char* const TRAFFIC_CAR_MODEL_FILES[TRAFFIC_CAR_MODELS] = {
    "prefabs\\pojazdy\\cars\\pickup01\\pickup01_nocenter.x",
    "prefabs\\pojazdy\\cars\\pickup02\\pickup02_nocenter.x",
    "prefabs\\pojazdy\\tractor01_b\\tractor01_b_nocenter.x",
    "prefabs\\pojazdy\\cars\\hatchback001\\hatchback001_nocenter.x",
};
const char TRAFFIC_ENGINE_SOUND[] = "sounds\\engine_idle03.wav";

namespace {

constexpr uint32_t CAR_FLAGS = 0x1000081;
// A path shorter than this is passed over by the search, and Start refuses to put a car on it.
constexpr double MIN_PATH_LENGTH = 1.0;
// The entry point.
constexpr float NO_POINT_Z = 9999999.0f;
constexpr float ENTRY_MAX_FROM_ORIGIN = 4000.0f;
// Closest point at 500 along the path: the entry is at 160. Closest point at 200: the entry is
// held at 0, not wrapped to the path's end.
constexpr double ENTRY_BEHIND = 340.0;
constexpr double ENTRY_SPACING = 20.0;
constexpr double ENTRY_STEP_BACK = 180.0;
constexpr double START_BEHIND = 120.0;
// Placing.
constexpr float SPAWN_RAISE = 0.5f;
constexpr float RESPAWN_RAY = 64.0f;
constexpr float PLACE_RAY = 164.0f;
constexpr float PLACE_RAISE = 1.0f;
// Share of the way a first placement moves the object while the player drives: from 10 towards 20
// it lands at 18.
constexpr float DRIVING_PLACE_SHARE = 0.8f;
constexpr float PLACE_TURN_RATE = 2.6f;
// The frame's watch.
constexpr uint32_t UPDATE_FROM_FRAME = 30;
constexpr float RECYCLE_DISTANCE = 600.0f;
// Compared with fAge, which InitCar starts between -10 and -30, so a new car has 15 to 35 seconds
// of driving before distance alone can recycle it.
constexpr float RECYCLE_AGE = 5.0f;
constexpr float UPSIDE_DOWN_LIMIT = 6.0f;
constexpr double STANDING_SPEED = 0.15;
constexpr float NIGHT_BEFORE = 5.0f;
constexpr float NIGHT_AFTER = 20.0f;
// Driving.
constexpr float MIN_SAMPLE_MOVE = 1.0f;
constexpr double LOOK_AHEAD = 4.0;
constexpr float STEER_LIMIT = 0.5f;
constexpr float TARGET_STEER_SHARE = 0.3f;
// For this long after placing, the car aims at the path itself; after that it aims dLaneOffset to
// the right of it.
constexpr float LANE_AFTER_PLACED = 8.0f;
constexpr float TARGET_TIMER = 6.0f;
constexpr double TARGET_BASE = 10.0;
constexpr double TARGET_RANGE = 3.0;
constexpr double NEW_TARGET_BELOW = 0.25;
constexpr double CURVE_SPEED = 6.0;
// Restarted in each driven frame that has the curve flag set, so the low target speed outlasts the
// curve by about this long.
constexpr float CURVE_TIMER = 2.0f;
constexpr double CURVE_BEHIND = 2.0;
constexpr double CURVE_BEYOND = 20.0;
constexpr double CURVE_STEP = 1.0;
constexpr int CURVE_MAX_STEPS = 100;
// Cosine of about 45 degrees: a path direction turned further than this from the first sample
// counts as a curve.
constexpr float CURVE_DOT = 0.7f;
constexpr double SLOW_SPEED = 3.0;
constexpr double SLOW_DRIVE_BOOST = 1.6;
constexpr float PLAYER_STOP = 8.0f;
constexpr float PLAYER_STOP_DRIVING = 20.0f;
// Cosine of about 23 degrees to either side of the car's forward axis; the vehicle test below uses
// a wider cone of about 37 degrees.
constexpr float PLAYER_STOP_DOT = 0.92f;
constexpr float VEHICLE_STOP = 18.0f;
constexpr float VEHICLE_STOP_DOT = 0.8f;
constexpr double ENGINE_FORCE = 480.0;
constexpr double STOP_BRAKE = 200.0;
constexpr double BRAKE_SCALE = 20.0 * 3.0;
constexpr float STANDING_LIMIT = 5.0f;
constexpr float CAMERA_NEAR = 120.0f;
constexpr float CAMERA_CLOSE = 60.0f;
constexpr float VISIBLE_FAR = 1200.0f;
constexpr float TINT_RANGE = 0.9f;
// Sound and smoke.
constexpr float SOUND_RANGE = 100.0f;
constexpr float SMOKE_NEAR = 60.0f;
constexpr float SMOKE_INTERVAL = 0.02f;

// 0..1 from the game's random numbers.
float Random01() { return static_cast<float>(GameRand()) / static_cast<float>(GAME_RAND_MAX + 1); }



// Made horizontal, then normalised.
vm::Float3 Horizontal(vm::Float3 a) { return vm::Normalised({a.x, 0.0f, a.z}); }

// The distance wrapped into 0..length (a length of 0 leaves it).
double Wrapped(double distance, double length)
{
    if (length <= 0.0)
        return distance;
    // fmod keeps the sign of its first argument, so a negative distance needs the length added: -2
    // on a path of 100 gives 98.
    distance = std::fmod(distance, length);
    return distance < 0.0 ? distance + length : distance;
}

// The destination must hold BEZIER_NODE_NAME characters. A longer name is cut but still
// terminated, and a null name becomes an empty string.
void CopyPathName(char* destination, const char* name)
{
    std::snprintf(destination, BEZIER_NODE_NAME, "%s", name ? name : "");
}

} // namespace

// The pitch grows with the square of the speed: standing gives 10000, 10 m/s gives 40000, and the
// upper limit is reached a little above 25 m/s.
uint32_t TrafficEngineFrequency(double speed)
{
    const double x = 0.1 * speed;
    const double hz = std::clamp(10000.0 + 30000.0 * x * x, 100.0, 200000.0);
    return static_cast<uint32_t>(hz);
}

// With a target of 12, a speed of 2 gives 10 x 1.6 = 16, while a speed of 3 gives a plain 9. The
// boost helps a car pull away; a negative drive is not scaled, so braking is unaffected.
double TrafficDrive(double targetSpeed, double speed)
{
    double drive = targetSpeed - speed;
    if (speed < SLOW_SPEED && drive > 0.0)
        drive *= SLOW_DRIVE_BOOST;
    return drive;
}

// The force does not depend on the frame time, the brake does. A drive of 2 gives a force of 960;
// a drive of -2 at 0.02 s gives a brake of 2.4; a stopped car at 0.02 s gets 240. Force and brake
// are not both above zero in one call.
void TrafficControls(double drive, bool stopped, float frameTime, float* engineForce, float* brake)
{
    if (stopped) {
        *engineForce = 0.0f;
        *brake = static_cast<float>(STOP_BRAKE * BRAKE_SCALE * frameTime);
        return;
    }
    *engineForce = drive > 0.0 ? static_cast<float>(ENGINE_FORCE * drive) : 0.0f;
    *brake = drive < 0.0 ? static_cast<float>(-drive * BRAKE_SCALE * frameTime) : 0.0f;
}

// The two results describe different places: outPoint is the path point closest to the player,
// outDistance the entry further back. Any output may be null, and on false none of them is
// written.
bool ZnajdzNajblizszegoBeziera(CTrafficMgr* manager, vm::Float3* outPoint, double* outDistance, char* outName)
{
    // 1. The traffic path whose closest point lies nearest to the player.
    const vm::Float3 player = Player.m_vPosition;
    // A point far outside the world gives the first real path a distance it can beat, and it would
    // fail the origin test below if no path did.
    vm::Float3 best{0.0f, 0.0f, NO_POINT_Z};
    float bestDistance = Length(Sub(best, player));
    double bestAlong = 0.0;
    const char* bestName = nullptr;
    for (const char* name : TRAFFIC_PATH_NAMES) {
        if (GetBezierPathLength(name) < MIN_PATH_LENGTH)
            continue;
        vm::Float3 point = player;
        double along = 0.0;
        FindClosestBezierPoint(name, &player, &point, &along);
        const float distance = Length(Sub(point, player));
        // The strict comparison keeps the earlier path in the table when two are equally near.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = point;
            bestAlong = along;
            bestName = name;
        }
    }
    // 2.
    if (!bestName || Length(best) > ENTRY_MAX_FROM_ORIGIN)
        return false;
    // 3.
    double entry = bestAlong - ENTRY_BEHIND;
    if (!(entry > 0.0))
        entry = 0.0;
    // 4. Never within 20 of a car of the same path.
    if (manager) {
        const double length = GetBezierPathLength(bestName);
        // Without a manager this step is skipped. Example on a path of 1000: the entry is 160 and
        // a car is at 150, so the entry goes back 180 to -20 and wraps to 980. The loop runs once,
        // in slot order, and later cars are compared with the moved entry.
        for (const strTrafficCar& car : manager->m_Cars) {
            if (!car.bUsed || StrCmpNoCase(car.szPath, bestName) != 0)
                continue;
            if (std::fabs(car.dDistance - entry) < ENTRY_SPACING) {
                entry -= ENTRY_STEP_BACK;
                if (entry < 0.0)
                    entry += length;
            }
        }
    }
    // 5.
    if (outPoint)
        *outPoint = best;
    if (outDistance)
        *outDistance = entry;
    if (outName)
        CopyPathName(outName, bestName);
    return true;
}

CTrafficMgr::CTrafficMgr()
{
    for (strTrafficCar& car : m_Cars) {
        car = strTrafficCar{};
        InitOrientation(&car.Orientation);
        InitOrientation(&car.Orientation2);
    }
}

// The started mark is set before the search, so AreCarsCreated reports true even when no path was
// found and no car was made. ResetSpawnCursors clears it.
void CTrafficMgr::Start()
{
    m_bStarted = 1;
    vm::Float3 point{0.0f, 0.0f, 0.0f};
    double distance = 0.0;
    char name[BEZIER_NODE_NAME] = {};
    if (!ZnajdzNajblizszegoBeziera(this, &point, &distance, name))
        return;
    const double length = GetBezierPathLength(name);
    if (length < MIN_PATH_LENGTH)
        return;
    // This step back wraps round, unlike the one in the search: an entry of 160 starts at 40, and
    // an entry of 0 on a path of 1000 starts at 880.
    double start = distance - START_BEHIND;
    if (start < 0.0)
        start += length;
    InitCar(0, name, start);
}

void CTrafficMgr::InitCar(int slot, const char* pathName, double distance)
{
    if (slot < 0 || slot >= MAX_TRAFFIC_CARS)
        return;
    strTrafficCar& car = m_Cars[slot];
    // The whole record is overwritten, including its object and sound handles, so the slot must no
    // longer own any when it is filled.
    car = strTrafficCar{};
    car.bUsed = 1;
    car.iSlot = slot;
    car.fAge = -(10.0f + 20.0f * Random01());
    car.dSpeed = 4.0;
    car.dTargetSpeed = 15.0;
    car.dForwardOffset = 2.0;
    car.dLaneOffset = 2.0;
    car.dDistance = distance;
    // The path name, distance and slot index must be in place before SpawnCarObject, which reads
    // the three of them to pick the position, model and object name.
    CopyPathName(car.szPath, pathName);
    SpawnCarObject(&car);
    car.dPathLength = GetBezierPathLength(car.szPath);
    Physics.ReleaseTruckControls(car.hObject);
    Physics.WakeTruck(car.hObject);
}

// Leaves hObject null when the model cannot be added; Update then passes over the car, and a later
// Respawn would try again.
void CTrafficMgr::SpawnCarObject(strTrafficCar* car)
{
    if (!car)
        return;
    if (car->hObject) {
        Engine.DeleteObject(car->hObject);
        car->hObject = nullptr;
    }
    vm::Float3 point{0.0f, 0.0f, 0.0f};
    vm::Float3 direction{0.0f, 0.0f, 1.0f};
    GetBezierPoint(FindBezierNode(car->szPath), &point, &direction, car->dDistance);
    vm::Float3 at = point;
    Physics.ProbeGround(&point, &at);
    at.y += SPAWN_RAISE;
    // The slope is dropped, so the new object stands level even where the path climbs.
    direction = Horizontal(direction);
    // Slot 5 gives 5 % 4 = 1, the second model in the table.
    const char* model = TRAFFIC_CAR_MODEL_FILES[car->iSlot % TRAFFIC_CAR_MODELS];
    HOBJECT object = Engine.AddObjectFromFile(OBJECT_MESH, model, CAR_FLAGS, 0, &at, nullptr, nullptr);
    if (!object)
        return;
    // The physics step leaves the car to SyncVehicles; finished now, the
    // object becomes a vehicle (the model is a description's prefab) with
    // a driver.
    object->bAIVehicle = 1;
    FinalizeObject(object);
    std::snprintf(object->szName, sizeof(object->szName), "CivilianCar%i", car->iSlot);
    strOrientation orientation;
    // A path pointing straight up or down has no horizontal part to face along, so the orientation
    // keeps its initial value.
    if (direction.x != 0.0f || direction.z != 0.0f)
        SetOrientationDirection(&direction, &orientation);
    SetObjectOrientation(object, &orientation);
    Physics.SetTruckActive(object, &Physics, false);
    car->hObject = object;
}

// Reuses the car's object when it has one, so its model stays the same while its path, distance
// and position change. The age is left alone: the grace period of a new car is not granted again.
void CTrafficMgr::Respawn(strTrafficCar* car)
{
    if (!car)
        return;
    // 1.
    if (!car->hObject)
        SpawnCarObject(car);
    // 2.
    vm::Float3 point{0.0f, 0.0f, 0.0f};
    double distance = 0.0;
    char name[BEZIER_NODE_NAME] = {};
    if (!ZnajdzNajblizszegoBeziera(this, &point, &distance, name)) {
        Console.Print("ZnajdzNajblizszegoBeziera false");
        // Leaving here keeps the old path, position and recycling mark.
        return;
    }
    // 3. A car marked for recycling drives again once it is back (left
    // marked it would stand there with no engine force for good).
    car->bRecycle = 0;
    car->fUpsideDownTime = 0.0f;
    CopyPathName(car->szPath, name);
    car->vPosition = point;
    car->dDistance = distance;
    car->dPathLength = GetBezierPathLength(name);
    // 4.
    vm::Float3 direction{0.0f, 0.0f, 1.0f};
    // Only the direction is wanted here, hence the null point. It is taken at the entry distance
    // and, unlike in SpawnCarObject, keeps its slope.
    GetBezierPoint(FindBezierNode(name), nullptr, &direction, distance);
    direction = Normalised(direction);
    strIntersectResult hit;
    // When the ray finds no ground, the path point itself is used.
    vm::Float3 at = Physics.GroundHitAt(&point, 0.0f, RESPAWN_RAY, &hit) ? hit.vPoint : point;
    at.y += SPAWN_RAISE;
    // 5.
    HOBJECT object = car->hObject;
    // Still null if the attempt above to make the object failed. The path fields are already
    // updated by then.
    if (!object)
        return;
    SetObjectPosition(&at, object, false);
    if (GameRand() % 10 == 0)
        object->fLightIntensity[0] = 0.0f;
    strOrientation orientation;
    SetOrientationDirection(&direction, &orientation);
    SetObjectOrientation(object, &orientation);
    CopyOrientation(&car->Orientation, &orientation);
    CopyOrientation(&car->Orientation2, &orientation);
    // The physics body gets the same position and orientation as the object; moving the object
    // alone would leave the two apart, and SyncVehicles makes the object follow its chassis.
    TeleportTruck(&Physics, object, &at, &orientation);
    Physics.WakeTruck(object);
    // 6.
    PlaceOnGround(car, at, &orientation);
}

// Sets the object and the physics body together. If the ray finds no ground, the point is used as
// given with a vertical normal, so the car ends up level at that height.
void CTrafficMgr::PlaceOnGround(strTrafficCar* car, vm::Float3 point, const strOrientation* pathOrientation)
{
    HOBJECT object = car ? car->hObject : nullptr;
    if (!object || !pathOrientation)
        return;
    // 1.
    vm::Float3 normal{0.0f, 1.0f, 0.0f};
    strIntersectResult hit;
    if (Physics.GroundHitAt(&point, 0.0f, PLACE_RAY, &hit)) {
        point = hit.vPoint;
        normal = Normalised(hit.vNormal);
    }
    // Applies to a first placement only, since Update sets bPlaced after calling here; a respawned
    // car that was already placed goes the full way.
    if (Player.m_bJazda && !car->bPlaced)
        point = Add(object->vPosition, Scale(Sub(point, object->vPosition), DRIVING_PLACE_SHARE));
    // 2.
    car->vPosition = point;
    SetObjectPosition(&point, object, false);
    // 3. Upright on the ground normal, facing along the path.
    strOrientation upright;
    // The look-to call points the forward axis along the ground normal with the path direction as
    // its up. The half turn about forward flips that up axis, and the quarter turn about right
    // then brings forward onto the path and up onto the normal. The order matters: the right axis
    // is read after the half turn. Each axis is copied first because the rotation changes the
    // orientation it comes from.
    SetOrientationLookTo(&normal, &pathOrientation->vForward, &upright);
    const vm::Float3 forward = upright.vForward;
    RotateOrientationAxis(&forward, &upright, vm::PI);
    const vm::Float3 right = upright.vRight;
    RotateOrientationAxis(&right, &upright, vm::PI_DIV2);
    // 4.
    strOrientation result;
    if (Player.m_bJazda) {
        CopyOrientation(&result, &object->Orientation);
        // The share of the turn follows the frame time: 0.02 s gives 0.052, while 0.005 s gives
        // 0.013, which is raised to 0.02. On foot the full orientation is taken at once.
        SlerpOrientation(&upright.qRotation, &result, std::clamp(PLACE_TURN_RATE * m_fFrameTime, 0.02f, 0.9f));
    } else {
        CopyOrientation(&result, &upright);
    }
    SetObjectOrientation(object, &result);
    CopyOrientation(&car->Orientation, &result);
    TeleportTruck(&Physics, object, &point, &result);
}

void CTrafficMgr::Update()
{
    // 1.
    if (MainGame.m_StartupFrames < UPDATE_FROM_FRAME)
        return;
    // 2.
    m_fFrameTime = Engine.m_FrameTime;
    const float dt = m_fFrameTime;
    // 3.
    for (strTrafficCar& car : m_Cars) {
        if (!car.bUsed || !car.hObject)
            continue;
        HOBJECT object = car.hObject;
        // A car takes one branch per frame, so a newly placed car is first driven in the next
        // frame.
        if (car.bPlaced) {
            // 3.1
            if (car.bRecycle) {
                // DriveCar has not run yet in this frame, so position and distance are fetched
                // afresh for the test.
                GetObjectPosition(object, &car.vPosition);
                car.fPlayerDistance = Length(Sub(car.vPosition, Player.m_vPosition));
                if (car.fPlayerDistance > RECYCLE_DISTANCE && car.fAge > RECYCLE_AGE) {
                    Respawn(&car);
                    // The remaining slots wait for the next frame, so this branch respawns at most
                    // one car per Update.
                    return;
                }
            }
            DriveCar(&car);
            car.fSmokeTimer -= dt;
            if (car.fSmokeTimer <= 0.0f)
                PuffSmoke(&car);
            // A touch of the player's vehicle is felt once, as it begins.
            bool touching = false;
            // The handle comparison leaves out the case where the player is driving this very car.
            if (Player.m_bJazda && Player.m_hObject && Player.m_hObject != object) {
                vm::Float3 contact{0.0f, 0.0f, 0.0f};
                touching = Physics.TestObjectsTouch(object, Player.m_hObject, &contact);
                if (touching && !car.bTouchingPlayer)
                    PlayForceFeedbackHit(true);
            }
            car.bTouchingPlayer = touching ? 1 : 0;
        } else {
            // 3.2
            car.fPlayerDistance = Length(Sub(object->vPosition, Player.m_vPosition));
            vm::Float3 point{0.0f, 0.0f, 0.0f};
            vm::Float3 direction{0.0f, 0.0f, 1.0f};
            GetBezierPoint(FindBezierNode(car.szPath), &point, &direction, car.dDistance);
            point = Add(point, Scale(direction, static_cast<float>(car.dForwardOffset)));
            // Raised before the ground ray is cast; if the ray misses, the car stays this much
            // above the path.
            point.y += PLACE_RAISE;
            strOrientation along;
            SetOrientationDirection(&direction, &along);
            PlaceOnGround(&car, point, &along);
            // Set after PlaceOnGround, which reads the flag to recognise a first placement.
            car.bPlaced = 1;
            car.fPlacedTime = 0.0f;
            car.fSmokeTimer -= dt;
            if (car.fSmokeTimer <= 0.0f)
                PuffSmoke(&car);
        }
        // 3.3
        if (!car.bRecycle) {
            const vm::Float3 up{0.0f, 1.0f, 0.0f};
            // A negative dot product means the car has tipped more than 90 degrees. One frame back
            // upright resets the count, so the limit needs an unbroken stretch.
            if (Dot(car.Orientation.vUp, up) < 0.0f) {
                car.fUpsideDownTime += dt;
                if (car.fUpsideDownTime > UPSIDE_DOWN_LIMIT) {
                    car.fUpsideDownTime = 0.0f;
                    car.bRecycle = 1;
                }
            } else {
                car.fUpsideDownTime = 0.0f;
            }
            // dSpeed was measured in DriveCar. Cars marked for recycling are left out, since
            // driving no longer refreshes their speed.
            if (car.dSpeed < STANDING_SPEED)
                car.fStandingTime += dt;
            else
                car.fStandingTime = 0.0f;
        }
        // 3.4
        const bool night = Env.m_fPora < NIGHT_BEFORE || Env.m_fPora > NIGHT_AFTER;
        // bLightsOn remembers the last state, so the physics is called on a change and not in each
        // frame. Exactly 5 and exactly 20 count as day.
        if (night && !car.bLightsOn) {
            Physics.FrontLightsOn(car.hObject);
            Physics.RearLightsOn(car.hObject);
            car.bLightsOn = 1;
        } else if (!night && car.bLightsOn) {
            Physics.FrontLightsOff(car.hObject);
            Physics.RearLightsOff(car.hObject);
            car.bLightsOn = 0;
        }
    }
}

// Refreshes the cached path points that steering uses between samples. The timer and last position
// are reset before the node lookup, so a missing path is retried at the next sample, not in the
// next frame.
void CTrafficMgr::SamplePath(strTrafficCar* car)
{
    car->fPathSampleTimer = 0.0f;
    car->fPathSampleInterval = 0.6f + 0.2f * Random01();
    car->vLastSample = car->vPosition;
    strBezierNode* node = FindBezierNode(car->szPath);
    if (!node)
        return;
    vm::Float3 query = car->vPosition;
    // The search uses the height of the last closest point, not the car's own, so a bouncing car
    // does not shift the result. The first sample uses the field's initial 0.
    query.y = car->fClosestHeight;
    vm::Float3 closest = query;
    double along = car->dDistance;
    FindClosestBezierPoint(car->szPath, &query, &closest, &along);
    car->dDistance = along;
    car->dDistanceCopy = along;
    GetBezierPoint(node, &car->vClosest, &car->vClosestDir, along);
    car->fClosestHeight = car->vClosest.y;
    GetBezierPoint(node, &car->vAhead, &car->vAheadDir, along + LOOK_AHEAD);
}

// Compares directions from 2 behind the car to 20 ahead of it. At distance 100 the reference is
// taken at 98 and the samples run from 99 to 120. Heights are dropped, so a hill alone is no
// curve, and wrapping lets the check run across the end of the path.
bool CTrafficMgr::CurveAhead(strTrafficCar* car)
{
    const strBezierNode* node = FindBezierNode(car->szPath);
    if (!node)
        return false;
    const double from = Wrapped(car->dDistance - CURVE_BEHIND, car->dPathLength);
    vm::Float3 first{0.0f, 0.0f, 1.0f};
    GetBezierPoint(node, nullptr, &first, from);
    first = Horizontal(first);
    for (int step = 1; step <= CURVE_MAX_STEPS && step * CURVE_STEP <= CURVE_BEHIND + CURVE_BEYOND; ++step) {
        vm::Float3 direction{0.0f, 0.0f, 1.0f};
        GetBezierPoint(node, nullptr, &direction, Wrapped(from + step * CURVE_STEP, car->dPathLength));
        if (Dot(Horizontal(direction), first) < CURVE_DOT)
            return true;
    }
    return false;
}

// Expects Update to have set the frame time. The speed measured here feeds the standing check in
// Update, and the cached curve flag and path points carry over between frames.
void CTrafficMgr::DriveCar(strTrafficCar* car)
{
    HOBJECT object = car ? car->hObject : nullptr;
    if (!object)
        return;
    const float dt = m_fFrameTime;
    // 1.
    car->fPlacedTime += dt;
    car->fAge += dt;
    car->fPathSampleTimer += dt;
    car->fObstacleTimer += dt;
    car->fCurveTimer += dt;
    GetObjectPosition(object, &car->vPosition);
    GetObjectOrientation(object, &car->Orientation);
    // 2.
    if (car->fPathSampleTimer >= car->fPathSampleInterval &&
        Length(Sub(car->vPosition, car->vLastSample)) >= MIN_SAMPLE_MOVE)
        SamplePath(car);
    // May be null; the driving values are then worked out but handed to nothing.
    strTruck* t = object->hTruck;
    if (car->bRecycle) {
        // 3. The brake stays as it was.
        car->fEngineForce = 0.0f;
        car->fSteering = 0.0f;
    } else {
        // 6. (cached between checks; steps 4 and 5 read it)
        if (car->fCurveTimer >= car->fCurveInterval) {
            // The interval starts at 0, so the first driven frame checks at once. The random
            // length keeps cars from checking in step with each other.
            car->fCurveTimer = 0.0f;
            car->fCurveInterval = 0.6f + 0.6f * Random01();
            car->bCurveAhead = CurveAhead(car) ? 1 : 0;
        }
        // 4.
        const vm::Float3 right = Horizontal(car->Orientation.vRight);
        // Both vectors are horizontal and of unit length, so the dot product is the sine of the
        // angle between car and path. It is positive when the path leads to the right, and the
        // limit of 0.5 is reached at 30 degrees.
        const float a = std::clamp(Dot(right, Horizontal(Sub(car->vAhead, car->vClosest))), -STEER_LIMIT, STEER_LIMIT);
        // The path direction turned a quarter to the right: (0, 0, 1) becomes (1, 0, 0).
        const vm::Float3 pathRight = Horizontal({car->vAheadDir.z, 0.0f, -car->vAheadDir.x});
        const bool keepLane = car->fPlacedTime >= LANE_AFTER_PLACED && !car->bCurveAhead;
        const float lane = keepLane ? static_cast<float>(car->dLaneOffset) : 0.0f;
        const vm::Float3 target = Add(car->vAhead, Scale(pathRight, lane));
        const float b = std::clamp(Dot(right, Horizontal(Sub(target, car->vPosition))), -STEER_LIMIT, STEER_LIMIT);
        // Following the path's direction outweighs closing in on the target point: a = 0.1 and b =
        // 0.5 give 0.3 x 0.5 + 0.1 = 0.25.
        car->fSteering = std::clamp(TARGET_STEER_SHARE * b + a, -STEER_LIMIT, STEER_LIMIT);
        // 5.
        car->fTargetTimer -= dt;
        // dSpeed is still last frame's value here. A car that has nearly stopped draws a new
        // target between 10 and 13 in each frame until it moves.
        if (car->fTargetTimer < 0.0f || car->dSpeed < NEW_TARGET_BELOW) {
            car->fTargetTimer = TARGET_TIMER;
            car->dTargetSpeed = TARGET_BASE + TARGET_RANGE * Random01();
        }
        if (car->bCurveAhead) {
            // Taking the minimum means a curve can lower the target but not raise it: 12 becomes
            // 6.
            car->dTargetSpeed = std::min(car->dTargetSpeed, CURVE_SPEED);
            car->fTargetTimer = CURVE_TIMER;
        }
        // 7.
        car->dSpeed = Physics.GetSpeedMs(object);
        const double drive = TrafficDrive(car->dTargetSpeed, car->dSpeed);
        // 8. The vehicles ahead every 0.3-0.6 s (the scan clears the flag
        // first), then the player in every frame.
        const vm::Float3 forward = car->Orientation.vForward;
        if (car->fObstacleTimer >= car->fObstacleInterval) {
            car->fObstacleTimer = 0.0f;
            car->fObstacleInterval = 0.3f + 0.3f * Random01();
            // The flag holds until the next scan, including when the player set it, so a car may
            // wait up to 0.6 s after the way is clear.
            car->bStop = 0;
            for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
                const strObject& other = Engine.m_hObjects[i];
                if (&other == object || !other.bActive || !other.hTruck)
                    continue;
                const vm::Float3 to = Sub(other.vPosition, car->vPosition);
                // Both tests must pass: a truck 10 away but beside the car is ignored, and so is
                // one straight ahead at 18 or more.
                if (Length(to) < VEHICLE_STOP && Dot(Normalised(to), forward) > VEHICLE_STOP_DOT)
                    car->bStop = 1;
            }
        }
        const vm::Float3 toPlayer = Sub(Player.m_vPosition, car->vPosition);
        const float playerLimit = Player.m_bJazda ? PLAYER_STOP_DRIVING : PLAYER_STOP;
        if (Length(toPlayer) < playerLimit && Dot(Horizontal(toPlayer), forward) > PLAYER_STOP_DOT)
            car->bStop = 1;
        // 9.
        TrafficControls(drive, car->bStop != 0, dt, &car->fEngineForce, &car->fBrake);
    }
    if (t) {
        // Written after both branches, so a car marked for recycling gets zero force and steering
        // along with its last brake value.
        t->fThrottle = car->fEngineForce;
        t->fBrake = car->fBrake;
        t->fSteering = car->fSteering;
        t->fSmoothSteering = car->fSteering;
        Physics.UpdateTruckDriving(object);
    }
    // 10. Recycling.
    car->fPlayerDistance = Length(Sub(car->vPosition, Player.m_vPosition));
    const bool visible = object->bVisible != 0;
    const float camera = object->fCameraDistance;
    // Standing over 5 s counts as stuck only where the camera is unlikely to catch the jump:
    // beyond 120, or beyond 60 when not visible. At 80 a visible car stays and a hidden one is
    // taken away.
    const bool notStuck = car->fStandingTime <= STANDING_LIMIT || (camera <= CAMERA_NEAR && (visible || camera <= CAMERA_CLOSE));
    const bool notLost = !(car->bRecycle && !visible);
    // At a distance of 900, a car past its first seconds stays while visible and is moved once it
    // is not; from 1200 on, being visible no longer keeps it.
    const bool near = car->fPlayerDistance < RECYCLE_DISTANCE || car->fAge < RECYCLE_AGE ||
                      (visible && car->fPlayerDistance < VISIBLE_FAR);
    if (!(notStuck && notLost && near)) {
        Respawn(car);
        // Respawn can leave the car without an object. These values replace whatever Respawn set
        // for the first intensity.
        if (car->hObject) {
            car->hObject->fLightIntensity[0] = TINT_RANGE * Random01();
            car->hObject->fLightIntensity[1] = TINT_RANGE * Random01();
        }
        car->bPlaced = 1;
        // Without this reset, a car still far from the camera would count as stuck again in the
        // next frame.
        car->fStandingTime = 0.0f;
    }
    UpdateEngineSound(car);
}

void CTrafficMgr::UpdateEngineSound(strTrafficCar* car)
{
    HOBJECT object = car->hObject;
    if (!object)
        return;
    // The handle is kept once a sound has started; while both attempts fail, they are repeated in
    // each call. The vehicle's own sound is tried before the shared one.
    if (!car->hSound[1]) {
        const char* own = object->hTruck ? object->hTruck->szEngineSound : "";
        car->hSound[1] = SoundMgr.StartSound3D(&car->vPosition, own, SOUND_RANGE, 1, 1);
        if (!car->hSound[1])
            car->hSound[1] = SoundMgr.StartSound3D(&car->vPosition, TRAFFIC_ENGINE_SOUND, SOUND_RANGE, 1, 1);
    }
    HSOUND sound = car->hSound[1];
    if (!sound)
        return;
    // The position is passed on even while the sound is not playing; the frequency is changed only
    // during playback.
    SoundMgr.SetSoundPosition(&car->vPosition, sound);
    if (SoundMgr.IsSoundPlaying(sound)) {
        car->dwEngineHz = TrafficEngineFrequency(car->dSpeed);
        SoundMgr.SetSoundFrequency(sound, car->dwEngineHz);
    }
}

void CTrafficMgr::PuffSmoke(strTrafficCar* car)
{
    // Leaving before the timer is set keeps it expired, so a car coming within range smokes in the
    // very next check.
    if (!car->hObject || car->fPlayerDistance > SMOKE_NEAR)
        return;
    // Restarted even when the model has no such socket. Update calls here once per frame at most,
    // so a frame longer than the interval still gives a single puff.
    car->fSmokeTimer = SMOKE_INTERVAL;
    vm::Float3 socket{0.0f, 0.0f, 0.0f};
    if (GetObjectSocket(car->hObject, "rura", &socket, nullptr))
        FX.CreateEffect("dymek_rura", &socket);
}

// Covers cars that are not yet placed too; only an empty slot or a missing object is passed over.
void CTrafficMgr::SyncVehicles()
{
    for (strTrafficCar& car : m_Cars)
        if (car.bUsed && car.hObject)
            Physics.SyncTrafficVehicle(car.hObject);
}

// Does not clear m_bStarted; that is left to ResetSpawnCursors.
void CTrafficMgr::RemoveAll()
{
    for (strTrafficCar& car : m_Cars) {
        if (!car.bUsed)
            continue;
        if (car.hObject)
            Engine.DeleteObject(car.hObject);
        // Clearing the handles along with bUsed keeps later calls from reaching a deleted object.
        car.hObject = nullptr;
        for (HSOUND& sound : car.hSound) {
            // A sound without a buffer is neither stopped nor deleted here; its handle is just
            // dropped. Otherwise it is stopped before being deleted.
            if (sound && sound->pBuffer) {
                SoundMgr.StopSound(sound);
                SoundMgr.DeleteSound(sound);
            }
            sound = nullptr;
        }
        car.bUsed = 0;
    }
}
