// Civilian traffic: cars that drive the world's traffic paths ("ruch001" ..
// "ruch005") near the player. Each car is a real physics vehicle made from a
// vehicle description's prefab; a small driving model follows its bezier
// path, slows for curves, stops for the player and for vehicles ahead,
// switches its lights on at night, hums and smokes. A car that wandered far
// away or got stuck is taken back to the path point nearest the player.
//
// The game object starts one car (slot 0) once the world has started outside
// a multiplayer game; the player's frame syncs and drives the cars; leaving
// the world removes them.
#pragma once

#include "audio/SoundMgr.h"
#include "core/actions/BezierMovers.h"
#include "core/base/Orientation.h"
#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>

constexpr int MAX_TRAFFIC_CARS = 20;
constexpr int TRAFFIC_PATHS = 5;
constexpr int TRAFFIC_CAR_MODELS = 4;

// The traffic paths, by the names of their start nodes.
extern const char* const TRAFFIC_PATH_NAMES[TRAFFIC_PATHS];
// The car models, chosen by the slot index modulo TRAFFIC_CAR_MODELS.
extern const char* const TRAFFIC_CAR_MODEL_FILES[TRAFFIC_CAR_MODELS];
// The sound a car plays when its vehicle's own engine sound cannot be started.
extern const char TRAFFIC_ENGINE_SOUND[];

struct strTrafficCar {
    uint8_t bUsed = 0;
    int32_t iSlot = 0;
    float fAge = 0.0f;                  // seconds; starts at -(10 + random 0..20)
    float fUpsideDownTime = 0.0f;       // seconds the up axis has pointed down
    uint8_t bStop = 0;                  // the player or a vehicle blocks the way
    float fObstacleTimer = 0.0f;
    uint8_t bLightsOn = 0;
    float fPathSampleTimer = 0.0f;
    vm::Float3 vLastSample{0.0f, 0.0f, 0.0f};    // car position at the last path sample
    vm::Float3 vClosest{0.0f, 0.0f, 0.0f};       // closest path point and its direction
    vm::Float3 vClosestDir{0.0f, 0.0f, 1.0f};
    vm::Float3 vAhead{0.0f, 0.0f, 0.0f};         // look-ahead point and its direction
    vm::Float3 vAheadDir{0.0f, 0.0f, 1.0f};
    float fClosestHeight = 0.0f;                 // height of the last closest point
    uint8_t bRecycle = 0;               // marked for recycling
    float fSteering = 0.0f;             // -0.5..0.5
    float fStandingTime = 0.0f;         // seconds slower than 0.15 m/s
    char szPath[BEZIER_NODE_NAME] = {};
    double dPathLength = 0.0;
    float fPlayerDistance = 0.0f;
    HOBJECT hObject = nullptr;          // "CivilianCar<slot>"
    strOrientation Orientation;         // this frame's orientation of the car
    HSOUND hSound[2] = {nullptr, nullptr};   // [1] is the engine sound
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};
    vm::Float3 vHeading{0.0f, 0.0f, 1.0f};
    double dDistance = 0.0;             // along the path
    double dDistanceCopy = 0.0;
    double dForwardOffset = 2.0;
    double dLaneOffset = 2.0;
    double dSpeed = 0.0;                // m/s
    double dTargetSpeed = 0.0;          // m/s
    uint8_t bPlaced = 0;                // put on the ground once
    float fPlacedTime = 0.0f;           // seconds since placed
    strOrientation Orientation2;
    float fTargetTimer = 0.0f;          // seconds until a new target speed
    float fSmokeTimer = 0.0f;

    // Working fields of the driving step.
    float fPathSampleInterval = 0.0f;   // 0.6..0.8 s, drawn at each sample
    float fObstacleInterval = 0.0f;     // 0.3..0.6 s, drawn at each scan
    float fCurveTimer = 0.0f;
    float fCurveInterval = 0.0f;        // 0.6..1.2 s, drawn at each check
    uint8_t bCurveAhead = 0;
    float fEngineForce = 0.0f;          // this frame's controls, as handed to the vehicle
    float fBrake = 0.0f;
    uint32_t dwEngineHz = 0;            // the engine sound's last frequency
    uint8_t bTouchingPlayer = 0;        // touched the player's vehicle last frame
};

class CTrafficMgr {
public:
    // The 20 slots, cleared (both orientations the identity).
    CTrafficMgr();

    // Once the world has started (the game object, outside a multiplayer
    // game): marks the traffic started and puts a car on the traffic path
    // nearest the player, 120 behind the entry point.
    void Start();
    bool AreCarsCreated() const { return m_bStarted != 0; }
    // A fresh car in the slot on the path at the distance, its object made.
    void InitCar(int slot, const char* pathName, double distance);
    // The car's object (a vehicle) made anew on its path at its distance.
    void SpawnCarObject(strTrafficCar* car);
    // The car put back into the traffic at the entry point nearest the player.
    void Respawn(strTrafficCar* car);
    // The car stood upright on the ground under the point, facing along the
    // orientation's forward axis.
    void PlaceOnGround(strTrafficCar* car, vm::Float3 point, const strOrientation* pathOrientation);
    // The player's frame: every car placed, driven, watched and lit.
    void Update();
    // One driving step of a placed car (with its engine sound).
    void DriveCar(strTrafficCar* car);
    // The player's frame: every awake car's object follows its chassis.
    void SyncVehicles();
    // World exit: every car's object and sounds deleted, the slots freed.
    void RemoveAll();
    // World entry: the traffic may start again.
    void ResetSpawnCursors() { m_bStarted = 0; }
    // Whether the object is one of the cars.
    bool OwnsObject(HOBJECT object) const
    {
        for (const strTrafficCar& car : m_Cars)
            if (car.bUsed && object && car.hObject == object)
                return true;
        return false;
    }

    float m_fFrameTime = 0.0f;
    strTrafficCar m_Cars[MAX_TRAFFIC_CARS];
    uint8_t m_bStarted = 0;

private:
    void UpdateEngineSound(strTrafficCar* car);
    void PuffSmoke(strTrafficCar* car);
    void SamplePath(strTrafficCar* car);
    bool CurveAhead(strTrafficCar* car);
};

extern CTrafficMgr& g_TrafficMgr;

// Where a car should enter the traffic: the closest point of the nearest
// traffic path to the player (outPoint), the distance along that path 340
// behind it, moved back 180 more when a car of that path is within 20 of it
// (outDistance), and the path's name (outName, BEZIER_NODE_NAME characters).
// False when no traffic path exists or the point lies over 4000 from the
// world's origin. The towing service uses it too.
bool ZnajdzNajblizszegoBeziera(CTrafficMgr* manager, vm::Float3* outPoint, double* outDistance, char* outName);

// The engine sound's frequency at a speed (m/s): 10000 + 30000 (0.1 speed)^2,
// within 100..200,000 Hz.
uint32_t TrafficEngineFrequency(double speed);
// The engine force and brake of a frame: stopped, 0 and 200 x 20 x 3 x dt;
// otherwise 480 x drive when the drive is positive, -drive x 20 x 3 x dt
// when it is negative.
void TrafficControls(double drive, bool stopped, float frameTime, float* engineForce, float* brake);
// The drive (m/s) towards the target speed: target - speed, x 1.6 when the
// car is slower than 3 m/s and the drive is positive.
double TrafficDrive(double targetSpeed, double speed);
