// Hired workers and crop-dusting planes: the jobs the player hands out.
//
// CRuchAI keeps four worker slots and sixty-four planes. A worker gets its
// own tractor with a plough, cultivator or seeder, or a combine with a
// header, placed beside the field; it drives the field in parallel lanes,
// lowers its implement over the field and raises it off it, and queues tool
// work like a player's machine. When the last lane is done its vehicles
// vanish and the job is posted to the plant manager's field-job table, so
// the plant worker applies it once more to the whole field. A plane flies a
// straight line across its field at 80 m and queues the whole field's
// spraying the first time it passes over it. Leaving the world, saving,
// skipping days and the tablet's workers page end every job. Main thread
// only; nothing here is saved.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "platform/math/VMath.h"

#include <cstdint>

struct strSound;

constexpr int MAX_HIRED_JOBS = 4;
constexpr int MAX_AI_SAMOLOT = 64;

// Vehicle models of the hired machines and the plane.
constexpr char RUCHAI_TRACTOR_MESH[] = "prefabs\\pojazdy\\tractor05_d\\tractor05_d_nocenter.x";
constexpr char RUCHAI_COMBINE_MESH[] = "prefabs\\pojazdy\\combine01_a\\combine01_a_nocenter.x";
constexpr char RUCHAI_HEADER_MESH[] = "prefabs\\pojazdy\\headers\\combine01_V1_76\\V1_76_nocenter.x";
constexpr char RUCHAI_PLOUGH_MESH[] = "prefabs\\pojazdy\\plough05_A\\plough05_A_nocenter.x";
constexpr char RUCHAI_CULTIVATOR_MESH[] = "prefabs\\pojazdy\\cultivator01_b\\cult01_b_nocenter.x";
constexpr char RUCHAI_SEEDER_MESH[] = "prefabs\\pojazdy\\seeder01_A\\seeder01_A_nocenter.x";
constexpr char RUCHAI_PLANE_MESH[] = "prefabs\\pojazdy\\plane01_A\\plane01_A_nocenter.x";
constexpr char RUCHAI_ROTOR_MESH[] = "prefabs\\pojazdy\\plane01_A\\rotor_nocenter.x";
constexpr char RUCHAI_ROTOR_ECHO_MESH[] = "prefabs\\pojazdy\\plane01_A\\rotor_echo_nocenter.x";
constexpr char RUCHAI_PLANE_SOUND[] = "sounds\\plane.wav";

// One worker slot.
struct strRuchAIJob {
    uint8_t bActive = 0;
    HOBJECT hVehicle = nullptr;     // the worker's tractor or combine
    HOBJECT hImplement = nullptr;   // its implement or header
    int32_t iJob = 0;               // FieldJob code
    int32_t iField = 0;
    int32_t iSlot = 0;
    // The field-defining mesh's world bounds, ordered.
    float fMinX = 0.0f;
    float fMinZ = 0.0f;
    float fMaxX = 0.0f;
    float fMaxZ = 0.0f;
    vm::Float3 vGround{0.0f, 0.0f, 0.0f};   // the ground under the field mesh object
    float fStartTimer = 0.0f;               // seconds since the vehicles appeared
    uint8_t bLowered = 0;
    uint8_t bFinished = 0;                  // the last lane is done
    float fSpareTimer = 0.0f;               // counted down each frame, no other use
    float fWorkTimer = 0.0f;                // time to the next tool-work item
    vm::Float3 vTarget{0.0f, 0.0f, 0.0f};   // the point the worker drives to
    uint8_t bTurning = 0;                   // driving the turn beyond a field edge
    float fDirection = 1.0f;                // +1 lanes towards +x, -1 towards -x
    float fLaneWidth = 3.0f;                // 2 with a plough, 8 with a combine
};

// One crop-dusting plane.
struct strRuchAIPlane {
    uint8_t bUsed = 0;
    HOBJECT hPlane = nullptr;
    HOBJECT hRotor = nullptr;
    HOBJECT hRotorEcho = nullptr;
    strSound* hSound = nullptr;            // the engine sound
    vm::Float3 vPos{0.0f, 0.0f, 0.0f};
    vm::Float3 vDir{0.0f, 0.0f, 0.0f};     // the unit flight direction
    vm::Float3 vLastSpray{0.0f, 0.0f, 0.0f};
    int32_t iClimb = 0;                    // -1 descend, 0 level, +1 climb
    HOBJECT hFieldMesh = nullptr;
    int32_t iField = 0;
    float fRotorAngle = 0.0f;
    float fEchoAngle = 0.0f;
    uint8_t bSprayed = 0;                  // the whole-field spraying was queued
};

class CRuchAI {
public:
    // Hires a worker for a whole-field job (FieldJob code) on the field at
    // the price; job 12 sends a plane instead.
    static void Zlecam(int32_t field, int32_t job, float price);
    static void SpawnWorker(int slot);
    static void UpdateWorker(int slot);
    // Ends the job of the slot: the vehicles leave and the whole-field job
    // is posted to the plant worker.
    static void KonczRobote(int slot);
    static bool IsJobInUse(int slot);

    // One step of the lane plan once the worker has reached its target:
    // the next target, the turn beyond an edge, the next lane, the end.
    static void NextLaneTarget(strRuchAIJob& job);

    static void SpawnPlane(int32_t field);
    static void UpdatePlane(int plane);
    static void DeletePlane(int plane);
    static void DeleteAllPlanes();

    // Each frame of the game update: every active worker, then every plane.
    static void Update();
    // Every job ends at once (before a save, a day skip, from the tablet):
    // the workers leave and every flying plane's spraying is applied.
    static void FinishAllJobs();

    // The machine is driven by a hired worker: the object's AI byte with
    // the vehicle's freeze-log byte, both set by SpawnWorker.
    static bool IsHiredMachine(HOBJECT machine);

    static inline strRuchAIJob m_Jobs[MAX_HIRED_JOBS] = {};
    static inline strRuchAIPlane m_Planes[MAX_AI_SAMOLOT] = {};

    // Ends a used plane's flight at once: its whole-field spraying is queued
    // (at its position, along its flight), whether or not it sprayed, and
    // the plane is deleted. A free entry is left alone.
    static void FinishPlane(int plane);

    // Set while the world is being left (CMainGame::OnLeaveWorld, after the
    // fields were released): KonczRobote then only deletes the vehicles and
    // frees the slot, posting no job and rebuilding no covering.
    static inline uint8_t m_bLeavingWorld = 0;
};
