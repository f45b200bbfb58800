// Hired workers: hiring, the worker's vehicles beside the field, the lanes
// it drives with its implement lowered over the field, and the end of the
// job, which hands the whole field to the plant worker.
#include "farm/RuchAI.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/base/Random.h"
#include "core/base/TextCase.h"
#include "core/engine/Engine.h"
#include "core/engine/WorkerThreads.h"
#include "core/objects/FinalizeObject.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "world/GameState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t FIELD_MESH_SEARCH = 17500;   // the field mesh is looked for among these objects
constexpr uint32_t VEHICLE_FLAGS = 5;          // visible and collidable
constexpr uint32_t HIRE_SKILL = 10;
constexpr float HIRE_SKILL_AMOUNT = 1.0f;
constexpr float DIRT_LOW = 0.1f, DIRT_SPAN = 0.1f;
// The spawn point and the first target, from the field's corner.
constexpr float SPAWN_BEFORE = 6.0f, FIRST_TARGET_IN = 2.0f, FIRST_LANE_IN = 1.6f;
constexpr float HEADER_AHEAD = 5.0f, HEADER_UP = 0.6f;
constexpr float IMPLEMENT_BEHIND = 3.5f, IMPLEMENT_UP = 0.4f;
constexpr float LANE_PLOUGH = 2.0f, LANE_COMBINE = 8.0f;
// The lane plan: steps ahead, the turn point beyond an edge, the reach of a target.
constexpr float LANE_STEP = 16.0f, TURN_BEYOND = 7.0f, TARGET_REACH = 2.0f;
constexpr float START_WAIT = 5.0f;
constexpr uint32_t AWAKE_FRAMES = 60;
// Points ahead of and behind the vehicle that count for being over the field.
constexpr float OVER_AHEAD = 6.0f, OVER_BEHIND = 8.0f;
constexpr float RAIN_WASHES = 0.7f, DIRT_GROWTH = 0.0002f, DIRT_WASH = 0.005f;
constexpr float STEER_LIMIT = 1.3f, SHARP_STEER = 0.34f;
constexpr float LANE_SPEED = 2.7777778f, TURN_SPEED = 1.6666667f;   // 10 and 6 km/h
constexpr float DRIVE_FORCE = 5600.0f, DRIVE_BRAKE = 80.0f, BRAKE_FACTOR = 3.0f;
constexpr float WORK_EVERY = 0.2f;
constexpr uint8_t PAINT_COMBINE = 0, PAINT_PLOUGH = 1, PAINT_CULTIVATOR = 2, PAINT_SEEDER = 3;

bool IsCombineJob(int32_t job) { return job == FJ_HARVEST; }
bool IsPloughJob(int32_t job) { return job == FJ_PLOUGH; }
bool IsCultivatorJob(int32_t job) { return job == FJ_CULTIVATE; }
bool IsSeederJob(int32_t job) { return job >= FJ_SOW_FIRST && job <= FJ_SOW_LAST; }

strTruck* TruckOf(HOBJECT object) { return object && object->bActive ? object->hTruck : nullptr; }

void DeleteObjectAndClear(HOBJECT* object)
{
    if (*object)
        Engine.DeleteObject(*object);
    *object = nullptr;
}

// The ground under the point; the point itself when there is none.
vm::Float3 GroundUnder(const vm::Float3& point)
{
    vm::Float3 ground = point;
    Physics.ProbeGround(&point, &ground);
    return ground;
}

HOBJECT FindFieldMesh(const char* name)
{
    for (int32_t slot = 0; slot < FIELD_MESH_SEARCH; ++slot) {
        strObject& object = Engine.m_hObjects[slot];
        if (object.bActive && StrCmpNoCase(object.szName, name) == 0)
            return &object;
    }
    return nullptr;
}

// A vehicle object of the file at the place, made a vehicle by the engine's
// finishing; null when the object could not be added.
HOBJECT AddVehicle(const char* file, const vm::Float3& at, const strOrientation& o, float dirt, bool hiredWorker)
{
    HOBJECT object = Engine.AddObjectFromFile(OBJECT_MESH, file, VEHICLE_FLAGS, 0, &at, nullptr, &o);
    if (!object)
        return nullptr;
    object->fDirt = dirt;
    // The AI byte before the vehicle is built: the build seats a driver
    // figure (1 or 2 at random) and leaves the vehicle unparked.
    object->bAIVehicle = hiredWorker ? 1 : 0;
    return object;
}

vm::Float3 Along(const vm::Float3& p, const vm::Float3& axis, float distance)
{
    return vm::Float3{p.x + axis.x * distance, p.y + axis.y * distance, p.z + axis.z * distance};
}

bool ReadPair(HOBJECT on, const char* first, const char* second, vm::Float3* a, vm::Float3* b)
{
    const char* names[2] = {first, second};
    vm::Float3* points[2] = {a, b};
    for (int i = 0; i < 2; ++i)
        if (!ReadSocketOrOrigin(on, names[i], points[i], nullptr)) {
            char line[96];
            std::snprintf(line, sizeof(line), "Can't read socket \"%s\" from ", names[i]);
            LogStr2(line, on->szName);
            return false;
        }
    return true;
}

// The implement's working effects, each in its own field-cells message.
void SpawnEffects(const strRuchAIJob& s, HOBJECT implement)
{
    const strTruck* t = TruckOf(implement);
    if (!t || !t->pDsc)
        return;
    const strVehicleDsc& d = *t->pDsc;
    uint8_t paint = PAINT_COMBINE;
    if (IsPloughJob(s.iJob))
        paint = PAINT_PLOUGH;
    else if (IsCultivatorJob(s.iJob))
        paint = PAINT_CULTIVATOR;
    else if (IsSeederJob(s.iJob))
        paint = PAINT_SEEDER;
    bool sided = true;   // the entries whose side byte is set
    uint8_t reverse = 0;
    if (IsPloughJob(s.iJob)) {
        if (std::abs(t->PloughSide) != 1)
            return;
        sided = t->PloughSide > 0;
        reverse = sided ? 1 : 0;
    } else {
        sided = false;
    }
    const uint32_t field = static_cast<uint32_t>(s.iField);
    const uint32_t effects = std::min<uint32_t>(d.dwWorkingFX, DSC_WORKING_FX);
    for (uint32_t n = 0; n < effects; ++n) {
        if ((d.working_FX[n].flag != 0) != sided)
            continue;
        Multi.BeginFieldCells(implement, field);
        PlantMgr.SpawnWorkingFX(field, implement, n, paint, reverse, 1);
        Multi.SendFieldCells();
    }
}

// One tool item of the implement between its sockets.
void QueueWork(const strRuchAIJob& s, HOBJECT vehicle, HOBJECT implement)
{
    strTruck* t = TruckOf(implement);
    if (!t || IsCombineJob(s.iJob))
        return;
    vm::Float3 a{}, b{};
    uint8_t kind = 0, crop = 0;
    if (IsPloughJob(s.iJob)) {
        if (!ReadPair(t->hFurrowAttachment ? t->hFurrowAttachment : implement, "plow0", "plow1", &a, &b))
            return;
        kind = WK_PLOUGH;
    } else if (IsCultivatorJob(s.iJob) || IsSeederJob(s.iJob)) {
        if (!ReadPair(implement, "s0", "s1", &a, &b))
            return;
        kind = IsCultivatorJob(s.iJob) ? WK_CULTIVATE : WK_SOW;
        crop = IsSeederJob(s.iJob) ? static_cast<uint8_t>(s.iJob - FJ_SOW_FIRST) : 0;
    } else {
        return;
    }
    const vm::Float3 forward = vehicle->Orientation.vForward;
    PlantMgr.QueueToolWork(kind, static_cast<uint8_t>(s.iField), &a, &b, &forward, crop, 0);
}

} // namespace

// ---- Hiring ----------------------------------------------------------------------

void CRuchAI::Zlecam(int32_t field, int32_t job, float price)
{
    if (field < 0 || static_cast<uint32_t>(field) >= PlantMgr.m_dwGrass.load())
        return;
    if (job == FJ_DUSTING) {
        SpawnPlane(field);
        return;
    }
    int slot = -1;
    for (int i = 0; i < MAX_HIRED_JOBS; ++i) {
        if (m_Jobs[i].bActive && m_Jobs[i].iField == field) {
            HintBox("MP114", false);
            return;
        }
        if (slot < 0 && !m_Jobs[i].bActive)
            slot = i;
    }
    if (slot < 0) {
        HintBox("MP115", false);
        return;
    }
    LogInt("CRuchAI::Zlecam pole ", field);
    // The price is the ordering skill's: at skill 0 the job costs its whole
    // price (the skill then becomes 1), at 100 half of it.
    const float skill = std::clamp(Player.m_fStatistics[HIRE_SKILL] * 0.01f, 0.0f, 1.0f);
    const auto cost = static_cast<int32_t>(std::floor((1.0f - skill * 0.5f) * price));
    Player.GrowSkillAtOrder(HIRE_SKILL, HIRE_SKILL_AMOUNT);

    strRuchAIJob& s = m_Jobs[slot];
    s = strRuchAIJob{};
    s.iSlot = slot;
    s.bActive = 1;
    s.iJob = job;
    s.iField = field;
    SpawnWorker(slot);
    // Paid only for a worker that set out: a field without its mesh stops
    // the worker at once and costs nothing (a failed vehicle leaves the slot
    // active, and its job still ends in the whole-field work).
    if (s.bActive)
        g_GameState.Money -= cost;
}

// ---- The worker's start ---------------------------------------------------------------

void CRuchAI::SpawnWorker(int slot)
{
    if (slot < 0 || slot >= MAX_HIRED_JOBS)
        return;
    strRuchAIJob& s = m_Jobs[slot];
    DeleteObjectAndClear(&s.hVehicle);
    DeleteObjectAndClear(&s.hImplement);
    const float dirt = DIRT_LOW + DIRT_SPAN * static_cast<float>(GameRand()) / 32767.0f;

    // 2. The field-defining mesh.
    if (s.iField < 0 || s.iField >= MAX_GRASS) {
        s.bActive = 0;
        return;
    }
    const char* name = PlantMgr.m_Grass[s.iField].szMeshes[0];
    const HOBJECT mesh = FindFieldMesh(name);
    if (!mesh) {
        char hint[160];
        std::snprintf(hint, sizeof(hint), "Cannot find field defining mesh %s", name);
        HintBox(hint, true);
        s.bActive = 0;
        return;
    }
    LogStr2("Znaleziono marker pola ", name);

    // 3. The field's bounds, the spawn point and the first target.
    s.fMinX = std::min(mesh->vWorldMin.x, mesh->vWorldMax.x);
    s.fMaxX = std::max(mesh->vWorldMin.x, mesh->vWorldMax.x);
    s.fMinZ = std::min(mesh->vWorldMin.z, mesh->vWorldMax.z);
    s.fMaxZ = std::max(mesh->vWorldMin.z, mesh->vWorldMax.z);
    s.vGround = GroundUnder(mesh->vPosition);
    const vm::Float3 spawn = GroundUnder(vm::Float3{s.fMinX - SPAWN_BEFORE, s.vGround.y, s.fMinZ + FIRST_LANE_IN});
    s.vTarget = vm::Float3{s.fMinX + FIRST_TARGET_IN, s.vGround.y, s.fMinZ + FIRST_LANE_IN};
    strOrientation o;
    const vm::Float3 east{1.0f, 0.0f, 0.0f};
    SetOrientationDirection(&east, &o);

    // 4. The combine or the tractor.
    const bool combine = IsCombineJob(s.iJob);
    s.hVehicle = AddVehicle(combine ? RUCHAI_COMBINE_MESH : RUCHAI_TRACTOR_MESH, spawn, o, dirt, true);
    if (!s.hVehicle) {
        LogUnsigned("RuchAI AddObject FAILED for ", static_cast<uint32_t>(slot));
        return;
    }
    HOBJECT vehicle = s.hVehicle;
    std::snprintf(vehicle->szName, sizeof(vehicle->szName), "worker0%u", static_cast<unsigned>(slot));
    FinalizeObject(vehicle);
    Physics.ReleaseTruckControls(vehicle);
    Physics.WakeTruck(vehicle);
    if (!vehicle->hTruck) {
        LogUnsigned("NO hTruck for AI car ", static_cast<uint32_t>(slot));
        return;
    }
    vehicle->hTruck->bFreezeLog = 1;

    // 5. The implement or header.
    const vm::Float3 forward = vehicle->Orientation.vForward;
    const char* file = nullptr;
    const char* noTruck = nullptr;
    const char* failed = nullptr;
    vm::Float3 at{};
    if (combine) {
        file = RUCHAI_HEADER_MESH;
        at = Along(spawn, forward, HEADER_AHEAD);
        at.y += HEADER_UP;
        noTruck = "NO hTruck for AI header ";
        failed = "FAILED to create header for AI combine ";
        s.fLaneWidth = LANE_COMBINE;
    } else if (IsPloughJob(s.iJob) || IsCultivatorJob(s.iJob) || IsSeederJob(s.iJob)) {
        at = Along(spawn, forward, -IMPLEMENT_BEHIND);
        at.y += IMPLEMENT_UP;
        if (IsPloughJob(s.iJob)) {
            file = RUCHAI_PLOUGH_MESH;
            noTruck = "NO hTruck for AI plough ";
            failed = "FAILED to create plough for AI tractor ";
            s.fLaneWidth = LANE_PLOUGH;
        } else if (IsCultivatorJob(s.iJob)) {
            file = RUCHAI_CULTIVATOR_MESH;
            noTruck = "NO hTruck for AI cultivator ";
            failed = "FAILED to create seeder for AI cultivator ";
        } else {
            file = RUCHAI_SEEDER_MESH;
            noTruck = "NO hTruck for AI seeder ";
            failed = "FAILED to create seeder for AI tractor ";
        }
    }
    if (!file)
        return;
    s.hImplement = AddVehicle(file, at, o, dirt, false);
    if (!s.hImplement) {
        LogUnsigned(failed, static_cast<uint32_t>(slot));
        return;
    }
    FinalizeObject(s.hImplement);
    if (!s.hImplement->hTruck) {
        LogUnsigned(noTruck, static_cast<uint32_t>(slot));
        return;
    }
    if (combine) {
        Physics.Zaczep(vehicle, s.hImplement);
        Physics.MachineCmdOnOff(vehicle, false);
    } else {
        Physics.Zaczep3P(vehicle, s.hImplement);
    }
}

// ---- The lanes ----------------------------------------------------------------------

void CRuchAI::NextLaneTarget(strRuchAIJob& s)
{
    bool laneStep = false;
    if (s.fDirection > 0.0f) {
        if (s.bTurning) {
            s.vTarget.x = s.fMaxX;
            s.fDirection = -1.0f;
            laneStep = true;
        } else {
            s.vTarget.x += LANE_STEP;
            if (s.vTarget.x > s.fMaxX) {
                s.vTarget.x = s.fMaxX + TURN_BEYOND;
                s.bTurning = 1;
            }
        }
    } else {
        if (s.bTurning) {
            s.vTarget.x = s.fMinX;
            s.fDirection = 1.0f;
            laneStep = true;
        } else {
            s.vTarget.x -= LANE_STEP;
            if (s.vTarget.x < s.fMinX) {
                s.vTarget.x = s.fMinX - TURN_BEYOND;
                s.bTurning = 1;
            }
        }
    }
    if (laneStep) {
        s.vTarget.z += s.fLaneWidth;
        s.bTurning = 0;
        if (s.vTarget.z > s.fMaxZ + s.fLaneWidth)
            s.bFinished = 1;
    }
}

// ---- The worker's frame ------------------------------------------------------------------

void CRuchAI::UpdateWorker(int slot)
{
    if (slot < 0 || slot >= MAX_HIRED_JOBS)
        return;
    strRuchAIJob& s = m_Jobs[slot];
    const HOBJECT vehicle = s.hVehicle;
    strTruck* t = TruckOf(vehicle);
    if (!t) {
        LogInt("NO s->h->hTruck for RuchAI ", slot);
        return;
    }
    strTruck* implement = TruckOf(s.hImplement);
    // 1. Awake until the end; a field turned orchard ends the job.
    if (!s.bFinished) {
        t->dwAwakeCounter = AWAKE_FRAMES;
        if (implement)
            implement->dwAwakeCounter = AWAKE_FRAMES;
    }
    if (s.iField >= 0 && s.iField < MAX_GRASS && PlantMgr.m_Orchards[s.iField].bIsOrchard) {
        KonczRobote(slot);
        return;
    }

    // 2. The first seconds the vehicles settle.
    const float dt = Engine.m_FrameTime;
    s.fSpareTimer -= dt;
    s.fStartTimer += dt;
    if (s.fStartTimer < START_WAIT)
        return;

    // 3. Lowering over the field, raising off it.
    const bool combine = IsCombineJob(s.iJob);
    const bool plough = IsPloughJob(s.iJob);
    const bool soil = IsCultivatorJob(s.iJob) || IsSeederJob(s.iJob);
    const vm::Float3 p = vehicle->vPosition;
    const vm::Float3 forward = vehicle->Orientation.vForward;
    const auto field = static_cast<uint32_t>(s.iField);
    const bool over = PlantMgr.IsPointOnField(field, Along(p, forward, OVER_AHEAD)) ||
                      PlantMgr.IsPointOnField(field, Along(p, forward, -OVER_BEHIND)) ||
                      PlantMgr.IsPointOnField(field, p);
    if (over) {
        if (!s.bLowered) {
            // A combine's header is down while its lift byte is clear.
            if (combine && t->CmdLowerOn)
                Physics.MachineCmdLowerRaise(vehicle, false);
            else if (plough && t->LiftState[0] == LIFT_RAISED)
                Physics.MachineCmdLowerRaise(vehicle, false);
            s.bLowered = 1;
        }
        if (soil && t->LiftState[0] == LIFT_RAISED)
            Physics.MachineCmdLowerRaise(vehicle, false);
    } else if (!combine) {
        if (t->LiftState[0] == LIFT_LOWERED)
            Physics.MachineCmdLowerRaise(vehicle, false);
        s.bLowered = 0;
    }

    // 4. Dirt: dry weather soils the machines, rain washes them.
    float dirt = vehicle->fDirt + (Env.m_fRain < RAIN_WASHES ? DIRT_GROWTH * dt : -DIRT_WASH * dt);
    dirt = std::clamp(dirt, 0.0f, 1.0f);
    vehicle->fDirt = dirt;
    if (s.hImplement)
        s.hImplement->fDirt = dirt;

    // 5. The next target once this one is reached.
    if (HorizontalDistance(p, s.vTarget) < TARGET_REACH)
        NextLaneTarget(s);

    // 6. Steering towards the target.
    vm::Float3 d{s.vTarget.x - p.x, 0.0f, s.vTarget.z - p.z};
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    if (length > 0.0f) {
        d.x /= length;
        d.z /= length;
    }
    vm::Float3 r = vehicle->Orientation.vRight;
    const float rightLength = std::sqrt(r.x * r.x + r.z * r.z);
    r = rightLength > 0.0f ? vm::Float3{r.x / rightLength, 0.0f, r.z / rightLength} : vm::Float3{1.0f, 0.0f, 0.0f};
    const float x = std::clamp(d.x * r.x + d.z * r.z, -STEER_LIMIT, STEER_LIMIT);
    const float steer = x < 0.0f ? -std::sqrt(-x) : std::sqrt(x);
    const float target = std::fabs(steer) > SHARP_STEER ? TURN_SPEED : LANE_SPEED;
    float force = 0.0f, brake = DRIVE_BRAKE;
    if (!s.bFinished && Physics.GetSpeedMs(vehicle) < target) {
        force = DRIVE_FORCE;
        brake = 0.0f;
    }
    t->fBrake = brake * BRAKE_FACTOR;
    Physics.SetControlInputs(vehicle, force, steer);
    Physics.UpdateTruckDriving(vehicle);
    Physics.KeepMachineAwake(vehicle);

    // 7. Tool work and working effects.
    if (s.bLowered) {
        s.fWorkTimer -= dt;
        if (s.fWorkTimer <= 0.0f) {
            s.fWorkTimer = WORK_EVERY;
            QueueWork(s, vehicle, s.hImplement);
            if (combine || t->LiftState[0] == LIFT_LOWERED)
                SpawnEffects(s, s.hImplement);
        }
    }

    // 8. The end, else the vehicle's refresh.
    if (s.bFinished) {
        KonczRobote(slot);
        return;
    }
    Physics.RefreshMachine(vehicle);
}

// ---- The end ----------------------------------------------------------------------

void CRuchAI::KonczRobote(int slot)
{
    if (slot < 0 || slot >= MAX_HIRED_JOBS)
        return;
    strRuchAIJob& s = m_Jobs[slot];
    if (!s.bActive)
        return;
    LogInt("CRuchAI::KonczRobote ", slot);
    if (TruckOf(s.hVehicle))
        Physics.DetachHitched(s.hVehicle, false);
    DeleteObjectAndClear(&s.hVehicle);
    DeleteObjectAndClear(&s.hImplement);
    // Leaving the world the fields are already released: nothing is posted
    // for them and no covering is rebuilt from their freed cells.
    if (!m_bLeavingWorld) {
        PlantMgr.SetFieldJob(slot, s.iField, s.iJob);
        if (s.iField >= 0 && static_cast<uint32_t>(s.iField) < PlantMgr.m_dwGrass.load()) {
            WorkerLock plants(EWorker::Plants);
            PlantMgr.TworzPokryciePola(static_cast<uint32_t>(s.iField));
        }
    }
    s.bActive = 0;
    LogInt("exit CRuchAI::KonczRobote ", slot);
}

bool CRuchAI::IsJobInUse(int slot) { return slot >= 0 && slot < MAX_HIRED_JOBS && m_Jobs[slot].bActive; }

// ---- Every frame and every job ------------------------------------------------------------

void CRuchAI::Update()
{
    for (int slot = 0; slot < MAX_HIRED_JOBS; ++slot)
        if (m_Jobs[slot].bActive)
            UpdateWorker(slot);
    for (int plane = 0; plane < MAX_AI_SAMOLOT; ++plane)
        if (m_Planes[plane].bUsed)
            UpdatePlane(plane);
}

void CRuchAI::FinishAllJobs()
{
    for (int slot = 0; slot < MAX_HIRED_JOBS; ++slot)
        if (m_Jobs[slot].bActive)
            KonczRobote(slot);
    // Every flying plane's spraying, whether or not it has sprayed already.
    for (int plane = 0; plane < MAX_AI_SAMOLOT; ++plane)
        FinishPlane(plane);
}

bool CRuchAI::IsHiredMachine(HOBJECT machine)
{
    return machine && machine->bAIVehicle && machine->hTruck && machine->hTruck->bFreezeLog;
}
