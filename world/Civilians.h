// Townspeople: people idling and walking in the world's spawn zones.
//
// Every mesh object whose name contains "spawn" (any case) is a zone: its
// world box on the ground plane is the area, its position height the walking
// level, one townsperson per 80 m2 (1 to 9). A pool of 20 bodies (a citizen
// model and a static physics cylinder each) is made at world entry and kept
// out of sight below the world; zones within 140 m of the camera take bodies
// for their townspeople, zones beyond give them back. A zone whose name
// carries "upg_frozen", "upg_canned", "upg_syrup" or "upg_jam" is filled only
// while that fruit-processing line is owned, and its people keep to the
// zone's height instead of the ground. Main thread only (game update).
#pragma once

#include "core/base/Orientation.h"
#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>

class btMotionState;
class btCollisionShape;
class btRigidBody;

constexpr float CIVILIAN_CREATE_INTERVAL = 0.1f;   // the creation timer at world entry
constexpr uint32_t MAX_CIVILIAN_ZONES = 120;
constexpr uint32_t MAX_CIVILIAN_BODIES = 20;
constexpr uint32_t MAX_CIVILIANS = 10;               // townspeople a zone record holds
constexpr float CIVILIAN_SPAWN_RANGE = 140.0f;       // zones within it are filled, beyond it emptied
constexpr float CIVILIAN_CHECK_MOVE = 20.0f;         // camera move between creation checks
constexpr float CIVILIAN_VEHICLE_RANGE = 10.0f;
constexpr float CIVILIAN_PARK_HEIGHT = -800.0f;      // where the pool's bodies wait
constexpr uint32_t CIVILIAN_STARTUP_FRAMES = 20;     // no creation check before this start-up step
constexpr int CIVILIAN_MODELS = 8;

// One body of the pool: a citizen's skinned object and its cylinder.
struct strCivilianBody {
    uint8_t bInUse = 0;
    HOBJECT hObject = nullptr;
    btMotionState* pMotionState = nullptr;
    btCollisionShape* pShape = nullptr;
    btRigidBody* pBody = nullptr;
};

// One townsperson.
struct strCivilian {
    HOBJECT hObject = nullptr;   // the body's object while placed
    uint8_t bFast = 0;           // walks at 1.6 m/s instead of 1.2 m/s
    strCivilianBody* pBody = nullptr;
    vm::Float3 vPosition{0.0f, 0.0f, 0.0f};
    uint8_t bWalking = 0;
    strOrientation Orientation;
    uint8_t bLastLeg = 0;        // the current leg ends at the target
    vm::Float3 vTarget{0.0f, 0.0f, 0.0f};
    vm::Float3 vLegEnd{0.0f, 0.0f, 0.0f};
    vm::Float3 vLegStart{0.0f, 0.0f, 0.0f};
    float fProgress = 0.0f;      // metres walked on the current leg
    float fLegLength = 0.0f;     // 1, or less on the last leg
};

struct strCivilianZone {
    HOBJECT hObject = nullptr;   // the marker object
    float fMinX = 0.0f, fMaxX = 0.0f, fMinZ = 0.0f, fMaxZ = 0.0f;
    float fExtentX = 0.0f, fExtentZ = 0.0f;
    float fHeight = 0.0f;
    strCivilian Civilians[MAX_CIVILIANS];
    uint32_t dwCreated = 0;      // townspeople placed; 0 while empty
    uint32_t dwMaxCivilians = 0; // 1 to 9
    uint8_t bUpgFrozen = 0, bUpgCanned = 0, bUpgSyrup = 0, bUpgJam = 0;
};

class CCivilians {
public:
    // World entry: zones unregistered, no zone, creation timer 0.1 s.
    static void ResetZones();
    // World entry: the pool emptied, then 20 bodies made below the world.
    static void CreateBodies();
    // Deletes every body's object and cylinder (world leave).
    static void DestroyBodies();
    // The current world's "spawn" objects become the zones.
    static void RegisterZones();
    static void AddZone(HOBJECT object);
    // Every game frame: zones filled and emptied by the camera's distance.
    static void CreateCivilians();
    // Every game frame: the townspeople idle and walk.
    static void Update();
    // World leave: every zone emptied and cleared.
    static void RemoveAll();

    static void SpawnZone(uint32_t zone);
    static void DespawnZone(uint32_t zone);
    static void StartWalk(strCivilian* person, strCivilianZone* zone);
    static void WalkStep(strCivilianZone* zone, strCivilian* person);
    static void BeginIdle(strCivilianZone* zone, strCivilian* person);
    static bool IsVehicleNear(const strCivilian* person);
    // Every upgrade tag of the zone is owned.
    static bool ZoneAllowed(const strCivilianZone* zone);

    static inline float s_fFrameTime = 0.0f;
    static inline bool s_bZonesRegistered = false;
    static inline float s_fCreateInterval = CIVILIAN_CREATE_INTERVAL;   // the creation timer
    static inline uint32_t s_dwZones = 0;
    static inline vm::Float3 s_vLastCheck{0.0f, 0.0f, 0.0f};
    static inline strCivilianBody s_Bodies[MAX_CIVILIAN_BODIES];
    static inline strCivilianZone s_Zones[MAX_CIVILIAN_ZONES];

    // The random numbers drawn (0..0x7FFF); tests script them.
    static int (*m_pRand)();
};

// "idle1" to "idle4" at random (a buffer of its own, valid until the next call).
const char* RandomIdleName();
