// The three orchard machines and their pallet boxes: the tree planter, whose
// seated worker plants saplings of the machine's load into the empty slots of
// the orchard the player stands on; the picking platform, whose standing
// workers pick the grown trees within reach into the boxes riding on it; and
// the bush harvester, which strips the bushes it passes into its boxes. A box
// filled above 300 sets its fruit down behind the machine as a box with a
// body of its own.
//
// The figures, saplings and riding boxes are the machine's objects (the
// vehicle record's OrchardWorkers, Saplings and PalletBoxes), marked with the
// machine-work byte so that a deletion by anyone else clears the handle
// (ForgetMachineObject), and deleted with the machine (DestroyTruck).
#include "physics/Physics.h"
#include "physics/cargo/CapacityShare.h"
#include "physics/machines/MachineParts.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include "core/base/Log.h"
#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectBlocks.h"
#include "core/objects/ObjectOps.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "farm/TreeDefs.h"
#include "player/Player.h"
#include "render/skin/SkinMesh.h"
#include "ui/Menu.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float HALF_PI = 0.5f * PI;

constexpr char PLANTER_WORKER[] = "models\\postacie\\workers\\worker2\\worker2.x";
constexpr char PLATFORM_WORKER_1[] = "models\\postacie\\workers\\worker1\\worker1.x";
constexpr char PALLET_BOX_FILE[] = "prefabs\\pojazdy\\palletbox\\palletbox.x";
constexpr uint32_t WORKER_FLAGS = 0x8081;
constexpr uint32_t SAPLING_FLAGS = 0x81;
constexpr uint32_t SAPLING_FLAGS2 = 0x10000000;
constexpr uint32_t RIDING_BOX_FLAGS = 0x81;
constexpr uint32_t SET_DOWN_BOX_FLAGS = 1;

// The planter.
constexpr int SAPLINGS = TRUCK_SAPLING_OFFSETS;   // 20; sockets "plant1" for 0..10, "plant2" after
constexpr int FIRST_PLANT2_SAPLING = 11;
constexpr double LEAST_PLANTING_LOAD = 0.9;
constexpr float MARKER_REACH = 20.0f;
constexpr float CANDIDATE_REACH = 8.0f;
constexpr float LEAST_AHEAD_COSINE = 0.2f;
constexpr float MARKER_PERIOD = 0.5f;
constexpr float NO_CANDIDATE = 9999.0f;
constexpr float PLANTING_SPEED = 2.7f;
constexpr float PLANTING_STARTS = 0.7f;
constexpr float PLANTING_WAITS = 3.1f;
constexpr float PLANTING_HELD = 3.1001f;
constexpr float PLANTING_DISTANCE = 0.75f;
constexpr float SAPLING_TILT = 0.2f;
constexpr float HAND_OFFSET = 0.5f;
constexpr uint32_t WARNING_UNTREATED_PLANTING = 29;
constexpr float WARNING_TIME = 5.0f;
constexpr int32_t PLANTER_IDLE = 0, PLANTER_REACHING = 1, PLANTER_PLANTING = 2, PLANTER_FINISHING = 3;

// The platform and the bush harvester.
constexpr float WORKER_REACH_AHEAD = 1.5f;
constexpr float WORKER_REACH = 3.2f;
constexpr int32_t MOST_PICKED = 10;
constexpr float PICK_SPEED = 1.6f, PICK_SPEED_SPREAD = 0.4f;
constexpr float IDLE_SPEED = 1.0f, IDLE_SPEED_SPREAD = 0.4f;
constexpr float BUSH_REACH = 1.2f;
constexpr int32_t BUSH_UNIT = 6;
constexpr uint32_t AWAKE_WHILE_WORKING = 10;
constexpr uint8_t GROWN_STAGE = 2;

// The boxes.
constexpr int32_t BOX_SET_DOWN_ABOVE = 300;
constexpr int32_t BOX_KEPT_ABOVE = 10;
constexpr float SET_DOWN_BEHIND = 6.0f;
constexpr float SET_DOWN_RIGHT = 2.0f;
constexpr float SET_DOWN_FREE_RADIUS = 2.0f;
constexpr float SET_DOWN_ABOVE_GROUND = 1.0f;
constexpr int32_t SET_DOWN_BODY_KIND = 1;
constexpr float SET_DOWN_MASS = 400.0f;

int Rand() { return Physics.m_pOrchardRand ? Physics.m_pOrchardRand() : GameRand(); }
float RandomFraction() { return static_cast<float>(Rand() & 0x7FFF) / 32768.0f; }

float FlatDistance(const vm::Float3& a, const vm::Float3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The vehicle record of an active orchard machine whose description has the
// machine's keyword (a member of the description), or null.
strTruck* OrchardMachine(HOBJECT vehicle, uint8_t strVehicleDsc::*keyword)
{
    strTruck* t = vehicle && vehicle->bActive ? vehicle->hTruck : nullptr;
    if (!t || !t->pDsc || !t->pDsc->orchard || !(t->pDsc->*keyword))
        return nullptr;
    return t;
}

// The trees of the orchard the player stands on, their count and the field;
// null when the current field is none or no orchard with a tree array.
strDrzewko* CurrentOrchard(uint32_t* count, uint32_t* fieldOut = nullptr)
{
    *count = 0;
    const uint32_t field = PlantMgr.m_dwCurrentField.load();
    if (fieldOut)
        *fieldOut = field;
    if (field >= PlantMgr.m_dwGrass.load() || field >= static_cast<uint32_t>(MAX_GRASS))
        return nullptr;
    const strOrchard& orchard = PlantMgr.m_Orchards[field];
    strDrzewko* trees = PlantMgr.m_pOrchardTrees[field];
    if (!orchard.bIsOrchard || !trees)
        return nullptr;
    *count = orchard.dwTrees;
    return trees;
}

bool ValidKind(uint8_t kind) { return kind < TreeDefs::dwDefs; }

// A tree with a valid kind, bush or not as asked, grown and bearing fruit.
bool Pickable(const strDrzewko& tree, bool bush)
{
    return ValidKind(tree.byKind) && (TreeDefs::Defs[tree.byKind].bBush != 0) == bush &&
           (tree.byModel & 0x0F) >= GROWN_STAGE && tree.byFruit > 0;
}

HOBJECT MakeWorker(const char* file, HOBJECT vehicle)
{
    const vm::Float3 unit{1.0f, 1.0f, 1.0f};
    HOBJECT worker = Engine.AddObjectFromFile(OBJECT_SKINMESH, file, WORKER_FLAGS, 0, &vehicle->vPosition, &unit,
                                              &vehicle->Orientation);
    if (worker)
        worker->bMachineWork = 1;
    return worker;
}

void DeleteWork(HOBJECT* object)
{
    if (*object) {
        HOBJECT gone = *object;
        *object = nullptr;
        gone->bMachineWork = 0;   // its one handle is cleared already
        Engine.DeleteObject(gone);
    }
}

// A skinned figure's animation advanced (only with skinned-mesh content).
void AdvanceFigure(HOBJECT figure)
{
    if (figure && figure->pSkinMesh && figure->pSkinMesh->m_pStr)
        figure->pSkinMesh->Update();
}

} // namespace

// ---- The tree planter ------------------------------------------------------------------

void EPhysics::UpdateTreePlanter(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateTreePlanter", vehicle);
    strTruck* t = OrchardMachine(vehicle, &strVehicleDsc::sadzi_drzewka);
    if (!t)
        return;
    // 1. Unhitched: the worker and the saplings go.
    if (!t->hRearPartner) {
        for (HOBJECT& worker : t->OrchardWorkers)
            DeleteWork(&worker);
        for (HOBJECT& sapling : t->Saplings)
            DeleteWork(&sapling);
        return;
    }
    // 2. The seated worker.
    HOBJECT& worker = t->OrchardWorkers[0];
    if (!worker) {
        worker = MakeWorker(PLANTER_WORKER, vehicle);
        PlayObjectAnimation(worker, "W_idle_siedzi", 1, 1.0f);
        t->PlanterState = PLANTER_IDLE;
        if (worker)
            LogLine("Worker stworzony");
    }
    if (!worker) {
        LogLine("MISSING hWorker[0]!");
        return;
    }
    // 3. At "w1".
    worker->bAlwaysVisible = 1;
    vm::Float3 W;
    strOrientation O;
    if (!ReadSocketOrOrigin(vehicle, "w1", &W, &O))
        LogStr2("FAILED to read socket \"w1\" from ", vehicle->szFileName);
    Engine.SetObjectTransform(worker, &W, &O, false, true);
    if (!worker->pSkinMesh || !worker->pSkinMesh->m_pStr) {
        LogLine("MISSING hWorker[0] ESkinMesh content!");
        return;
    }
    worker->pSkinMesh->Update();

    // 4. One sapling per whole unit of load, at most 20. A kind outside the
    // definitions (below 0 too) becomes 0.
    if (t->iCargoKind < 0 || t->iCargoKind >= static_cast<int32_t>(TreeDefs::dwDefs))
        t->iCargoKind = 0;
    const int32_t kind = t->iCargoKind;
    const strTreeDef& def = TreeDefs::Defs[kind];
    const double load = t->CargoMass;
    const int32_t shown = load >= SAPLINGS ? SAPLINGS : (load > 0.0 ? static_cast<int32_t>(load) : 0);
    const uint32_t seedlings = def.dwSeedlings < TREE_DEF_MODELS ? def.dwSeedlings : TREE_DEF_MODELS;
    for (int32_t i = 0; i < shown; ++i) {
        HOBJECT& sapling = t->Saplings[i];
        if (!sapling && seedlings > 0) {
            const char* model = def.szSeedlings[static_cast<uint32_t>(Rand()) % seedlings];
            sapling = Engine.AddObjectFromFile(OBJECT_MESH, model, SAPLING_FLAGS, SAPLING_FLAGS2, &vehicle->vPosition,
                                               nullptr, &vehicle->Orientation);
            if (sapling)
                sapling->bMachineWork = 1;
        }
        const char* socket = i < FIRST_PLANT2_SAPLING ? "plant1" : "plant2";
        vm::Float3 at;
        strOrientation turned;
        if (!ReadSocketOrOrigin(vehicle, socket, &at, &turned)) {
            char line[sizeof(vehicle->szFileName) + 64];
            std::snprintf(line, sizeof(line), "FAILED to read socket \"%s\" from %s", socket, vehicle->szFileName);
            LogLine(line);
        }
        if (!sapling)
            continue;
        const vm::Float3& v = t->vSaplingOffsets[i];
        const vm::Float3 right = turned.vRight;
        RotateOrientationAxis(&right, &turned, v.x * SAPLING_TILT + HALF_PI);
        const vm::Float3 forward = turned.vForward;
        RotateOrientationAxis(&forward, &turned, v.y);
        const vm::Float3 place{at.x + v.x, at.y + v.y, at.z + v.z};
        Engine.SetObjectTransform(sapling, &place, &turned, false, true);
    }
    for (int32_t i = shown; i < SAPLINGS; ++i)
        DeleteWork(&t->Saplings[i]);

    // 5. Planting: on an orchard, with a sapling's worth of load.
    uint32_t trees = 0, fieldIndex = 0;
    strDrzewko* orchard = CurrentOrchard(&trees, &fieldIndex);
    if (!orchard || !(t->CargoMass >= LEAST_PLANTING_LOAD))
        return;

    // 6. The empty slots ahead: marked every 0.5 s, the nearest within 8 m
    // the candidate.
    TreePlantEffectTimer -= m_fDt;
    const bool mark = TreePlantEffectTimer < 0.0f;
    float best = NO_CANDIDATE;
    strDrzewko* candidate = nullptr;
    for (uint32_t i = 0; i < trees; ++i) {
        strDrzewko& slot = orchard[i];
        if (!slot.bTreeSlot && !def.bBush)
            continue;
        if (ValidKind(slot.byKind))
            continue;
        const float dx = slot.vPosition.x - W.x, dz = slot.vPosition.z - W.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d > MARKER_REACH)
            continue;
        const float length = d > 0.0f ? d : 1.0f;
        if ((dx / length) * O.vForward.x + (dz / length) * O.vForward.z < LEAST_AHEAD_COSINE)
            continue;
        if (d < CANDIDATE_REACH) {
            if (mark)
                FX.CreateEffect("afx_treeplant_near", &slot.vPosition);
            if (d < best) {
                best = d;
                candidate = &slot;
            }
        } else if (mark) {
            FX.CreateEffect("afx_treeplant_far", &slot.vPosition);
        }
    }
    if (TreePlantEffectTimer < 0.0f)
        TreePlantEffectTimer = MARKER_PERIOD;

    // 7. The worker's states.
    ESkinMesh* skin = worker->pSkinMesh;
    if (t->PlanterState == PLANTER_FINISHING) {
        if (IsObjectAnimationDone(worker)) {
            PlayObjectAnimation(worker, "W_idle_siedzi", 1, 1.0f);
            t->PlanterState = PLANTER_IDLE;
        }
        return;
    }
    const strTruck* tractor = t->hRearPartner->hTruck;
    if ((tractor && tractor->LiftState[0] != LIFT_LOWERED) || !candidate) {
        if (t->PlanterState != PLANTER_IDLE) {
            PlayObjectAnimation(worker, "W_idle_siedzi", 1, 1.0f);
            t->PlanterState = PLANTER_IDLE;
        }
        return;
    }
    switch (t->PlanterState) {
    case PLANTER_IDLE:
        t->PlanterRightHand = (Rand() & 1) ? 1 : 0;
        PlayObjectAnimation(worker, t->PlanterRightHand ? "W_sadzi_drzewo_prawo" : "W_sadzi_drzewo_lewo", 0,
                            PLANTING_SPEED);
        t->PlanterState = PLANTER_REACHING;
        break;
    case PLANTER_REACHING:
        if (skin->m_fTime >= PLANTING_STARTS)
            t->PlanterState = PLANTER_PLANTING;
        break;
    case PLANTER_PLANTING: {
        if (skin->m_fTime >= PLANTING_WAITS) {
            skin->m_fTime = PLANTING_HELD;
            skin->m_bHold = 1;
        }
        if (!(best < PLANTING_DISTANCE))
            break;
        t->PlanterState = PLANTER_FINISHING;
        skin->m_bHold = 0;
        // Planting into ground neither fertilised nor sprayed is warned of.
        const strField& field = PlantMgr.m_Grass[fieldIndex];
        if (field.pPlants && candidate->iCell >= 0 && static_cast<uint32_t>(candidate->iCell) < field.dwPlants) {
            const uint32_t flags = PlantFlagsOf(field.pPlants[candidate->iCell]);
            if (!(flags & PF_FERTILISED) && !(flags & PF_SPRAYED)) {
                Panel.m_dwWarning = WARNING_UNTREATED_PLANTING;
                Panel.m_fWarningTime = WARNING_TIME;
            }
        }
        candidate->byKind = static_cast<uint8_t>(kind);
        candidate->byFruit = 0;
        candidate->byPlantDay = static_cast<uint8_t>(Env.m_dwDayOfYear);
        candidate->byPlantYear = static_cast<uint8_t>(Env.m_dwYear & 0xFFu);
        candidate->byPickYear = candidate->byPlantYear;
        t->CargoMass -= 1.0;
        const double capacity = DescriptionOf(t).grain_capacity;
        if (capacity != 0.0)
            t->CargoFill = CapacityShare(t->CargoMass, capacity);
        PlantMgr.m_bRefreshOrchards = 1;
        break;
    }
    default:
        break;
    }
    if (t->PlanterState == PLANTER_PLANTING)
        PlaceSaplingInHand(vehicle);
}

void EPhysics::PlaceSaplingInHand(HOBJECT vehicle)
{
    strTruck* t = vehicle ? vehicle->hTruck : nullptr;
    if (!t || !t->OrchardWorkers[0] || !t->Saplings[0])
        return;
    HOBJECT worker = t->OrchardWorkers[0];
    const bool right = t->PlanterRightHand != 0;
    const char* socket = right ? "Reka" : "RekaL";
    vm::Float3 P = worker->vPosition;
    strOrientation R;
    InitOrientation(&R);
    if (!GetObjectSocket(worker, socket, &P, &R))
        LogStr2("hWorker[0] MISSING socket ", socket);
    P = Along(P, R.vUp, right ? HAND_OFFSET : -HAND_OFFSET);
    if (right) {
        const vm::Float3 axis = R.vRight;
        RotateOrientationAxis(&axis, &R, PI);
    }
    Engine.SetObjectTransform(t->Saplings[0], &P, &R, false, true);
}

// ---- The picking platform and the bush harvester ---------------------------------------

namespace {

// Every worker and box slot emptied; a box with more than 10 units sets its
// fruit down first.
void ClearOrchardMachine(HOBJECT vehicle, strTruck* t)
{
    for (uint32_t k = 0; k < static_cast<uint32_t>(TRUCK_PALLET_BOXES); ++k) {
        DeleteWork(&t->OrchardWorkers[k]);
        if (t->PalletBoxes[k]) {
            if (t->PalletBoxes[k]->iPalletTotal > BOX_KEPT_ABOVE)
                Physics.DropPalletBox(vehicle, k);
            DeleteWork(&t->PalletBoxes[k]);
        }
    }
    t->PalletBoxCount = 0;
}

// A box at each of "palletbox1".."palletbox8" up to the first missing socket
// (made when missing; loaded boxes on the platform), counted in
// PalletBoxCount.
void PlaceRidingBoxes(HOBJECT vehicle, strTruck* t, bool loaded)
{
    t->PalletBoxCount = 0;
    for (uint32_t k = 1; k <= static_cast<uint32_t>(TRUCK_PALLET_BOXES); ++k) {
        char name[16];
        std::snprintf(name, sizeof(name), "palletbox%u", k);
        vm::Float3 at;
        strOrientation orientation;
        if (!ReadSocketOrOrigin(vehicle, name, &at, &orientation))
            break;
        HOBJECT& box = t->PalletBoxes[k - 1];
        if (!box) {
            box = Engine.AddObjectFromFile(OBJECT_MESH, PALLET_BOX_FILE, RIDING_BOX_FLAGS, 0, &at, nullptr,
                                           &orientation);
            if (!box)
                break;
            box->bPalletBox = 1;
            box->bMachineWork = 1;
            if (loaded)
                box->bLoaded = 1;
        }
        ++t->PalletBoxCount;
        Engine.SetObjectTransform(box, &at, &orientation, false, true);
    }
}

// Fruit of the kind into a random box in use; set down when it passes 300.
// Boxes keep counters for kinds 0..7 only: a pick of a later kind adds
// nothing.
void FillRandomBox(HOBJECT vehicle, strTruck* t, uint8_t kind, int32_t amount)
{
    if (t->PalletBoxCount == 0)
        return;
    const uint32_t b = static_cast<uint32_t>(Rand()) % t->PalletBoxCount;
    HOBJECT box = b < static_cast<uint32_t>(TRUCK_PALLET_BOXES) ? t->PalletBoxes[b] : nullptr;
    if (!box)
        return;
    if (kind >= PALLET_COUNTERS) {
        char line[96];
        std::snprintf(line, sizeof(line), "Pallet box has no counter for tree kind %u: %i fruit not kept", kind,
                      amount);
        LogLine(line);
        return;
    }
    box->iPalletContents[kind] += amount;
    UpdatePalletBoxContents(box);
    if (box->iPalletTotal > BOX_SET_DOWN_ABOVE)
        Physics.DropPalletBox(vehicle, b);
}

} // namespace

void EPhysics::UpdateTreePlatform(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateTreePlatform", vehicle);
    strTruck* t = OrchardMachine(vehicle, &strVehicleDsc::tree_platform);
    if (!t)
        return;
    // 1. Unhitched.
    if (!t->hRearPartner) {
        ClearOrchardMachine(vehicle, t);
        return;
    }
    // 2. Kept awake with its tractor.
    t->dwAwakeCounter = AWAKE_WHILE_WORKING;
    if (t->hRearPartner->hTruck)
        t->hRearPartner->hTruck->dwAwakeCounter = AWAKE_WHILE_WORKING;

    // 3. A standing worker at each "w1".."w8", up to the first missing
    // socket, turned outwards.
    vm::Float3 S[TRUCK_ORCHARD_WORKERS];
    strOrientation Q[TRUCK_ORCHARD_WORKERS];
    uint32_t workers = 0;
    for (uint32_t k = 1; k <= static_cast<uint32_t>(TRUCK_ORCHARD_WORKERS); ++k) {
        char name[16];
        std::snprintf(name, sizeof(name), "w%u", k);
        vm::Float3& at = S[k - 1];
        strOrientation& facing = Q[k - 1];
        if (!ReadSocketOrOrigin(vehicle, name, &at, &facing))
            break;
        workers = k;
        HOBJECT& worker = t->OrchardWorkers[k - 1];
        if (!worker) {
            const bool odd = (Rand() & 1) != 0;
            worker = MakeWorker(odd && k > 1 ? PLATFORM_WORKER_1 : PLANTER_WORKER, vehicle);
            PlayObjectAnimation(worker, "W_idle_stoi", 0, 1.0f);
        }
        const vm::Float3 aside = Along(at, vehicle->Orientation.vRight, 1.0f);
        const bool left = FlatDistance(aside, vehicle->vPosition) < FlatDistance(at, vehicle->vPosition);
        const vm::Float3 up = facing.vUp;
        RotateOrientationAxis(&up, &facing, left ? -HALF_PI : HALF_PI);
        if (worker)
            Engine.SetObjectTransform(worker, &at, &facing, false, true);
    }

    // 4. The loaded boxes.
    PlaceRidingBoxes(vehicle, t, true);

    // 5. Each worker's tree: the last grown tree with fruit within reach of
    // the point in front of him.
    strDrzewko* found[TRUCK_ORCHARD_WORKERS] = {};
    uint32_t trees = 0;
    strDrzewko* orchard = CurrentOrchard(&trees);
    for (uint32_t i = 0; orchard && i < trees; ++i) {
        strDrzewko& tree = orchard[i];
        if (!Pickable(tree, false))
            continue;
        for (uint32_t j = 0; j < workers; ++j)
            if (FlatDistance(tree.vPosition, Along(S[j], Q[j].vForward, WORKER_REACH_AHEAD)) < WORKER_REACH)
                found[j] = &tree;
    }

    // 6. A worker whose clip ended picks, or idles.
    for (uint32_t j = 0; j < static_cast<uint32_t>(TRUCK_ORCHARD_WORKERS); ++j) {
        HOBJECT worker = t->OrchardWorkers[j];
        if (!worker || !IsObjectAnimationDone(worker))
            continue;
        strDrzewko* tree = found[j];
        if (tree) {
            const char* clip = (Rand() & 1) ? "W_zbiera_jablko1" : "W_zbiera_jablko2";
            PlayObjectAnimation(worker, clip, 0, PICK_SPEED + PICK_SPEED_SPREAD * RandomFraction());
            const int32_t picked = tree->byFruit < MOST_PICKED ? tree->byFruit : MOST_PICKED;
            if (picked > 0) {
                PlantMgr.ZbierzOwoce(tree, picked);
                FillRandomBox(vehicle, t, tree->byKind, picked);
            }
        } else {
            const char* clip = (Rand() & 1) ? "W_idle_stoi" : "W_idle_stoi2";
            PlayObjectAnimation(worker, clip, 0, IDLE_SPEED + IDLE_SPEED_SPREAD * RandomFraction());
        }
    }
    for (HOBJECT worker : t->OrchardWorkers)
        AdvanceFigure(worker);
}

void EPhysics::UpdateBushHarvester(HOBJECT vehicle)
{
    NoteMachineBehaviour("EPhysics::UpdateBushHarvester", vehicle);
    strTruck* t = OrchardMachine(vehicle, &strVehicleDsc::bush_harvester);
    if (!t)
        return;
    // 1. Only as the player's vehicle.
    if (Player.m_hObject != vehicle) {
        ClearOrchardMachine(vehicle, t);
        return;
    }
    // 2. Awake, with its boxes.
    t->dwAwakeCounter = AWAKE_WHILE_WORKING;
    PlaceRidingBoxes(vehicle, t, false);
    // 3. Lowered: the last grown bush with fruit within reach of "fx0" is
    // stripped.
    if (!t->CmdLowerOn)
        return;
    vm::Float3 A, B;
    ReadSocketOrOrigin(vehicle, "fx0", &A, nullptr);
    ReadSocketOrOrigin(vehicle, "fx1", &B, nullptr);
    const vm::Float3 M{A.x + (B.x - A.x) * 0.5f, A.y + (B.y - A.y) * 0.5f, A.z + (B.z - A.z) * 0.5f};
    uint32_t trees = 0;
    strDrzewko* orchard = CurrentOrchard(&trees);
    strDrzewko* found = nullptr;
    for (uint32_t i = 0; orchard && i < trees; ++i)
        if (Pickable(orchard[i], true) && FlatDistance(orchard[i].vPosition, A) < BUSH_REACH)
            found = &orchard[i];
    if (!found)
        return;
    const int32_t picked = found->byFruit;
    PlantMgr.ZbierzOwoce(found, picked);
    FillRandomBox(vehicle, t, found->byKind, picked / BUSH_UNIT);
    FX.CreateEffect("afx_hedge", &M);
    FX.CreateEffect("afx_hedge", &M);
}

// ---- Setting a box down ----------------------------------------------------------------

void EPhysics::DropPalletBox(HOBJECT vehicle, uint32_t index)
{
    strTruck* t = vehicle && vehicle->bActive ? vehicle->hTruck : nullptr;
    if (!t)
        return;
    HOBJECT carried = index < static_cast<uint32_t>(TRUCK_PALLET_BOXES) ? t->PalletBoxes[index] : nullptr;
    if (!carried) {
        char line[sizeof(vehicle->szFileName) + 64];
        std::snprintf(line, sizeof(line), "%s%s%s%i", "Obiekt ", vehicle->szFileName, " nie ma skrzynki #",
                      static_cast<int32_t>(index));
        LogLine(line);
        return;
    }
    // 2. Behind the machine (and to the right of a bush harvester).
    const strOrientation& o = vehicle->Orientation;
    vm::Float3 G = Along(vehicle->vPosition, o.vForward, -SET_DOWN_BEHIND);
    if (DescriptionOf(t).bush_harvester)
        G = Along(G, o.vRight, SET_DOWN_RIGHT);
    vm::Float3 ground;
    if (!ProbeGround(&G, &ground))
        return;
    // 3. Only on a free spot.
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        const strObject& box = Engine.m_hObjects[i];
        if (box.bActive && box.bPalletBox && FlatDistance(box.vPosition, ground) < SET_DOWN_FREE_RADIUS)
            return;
    }
    // 4. The new box takes the fruit and falls on its own body.
    const vm::Float3 at{ground.x, ground.y + SET_DOWN_ABOVE_GROUND, ground.z};
    HOBJECT box = Engine.AddObjectFromFile(OBJECT_MESH, PALLET_BOX_FILE, SET_DOWN_BOX_FLAGS, 0, &at, nullptr, &o);
    if (!box)
        return;
    Engine.SetObjectTransform(box, &at, &o, false, true);
    box->bPalletBox = 1;
    for (int32_t k = 0; k < PALLET_COUNTERS; ++k) {
        box->iPalletContents[k] = carried->iPalletContents[k];
        carried->iPalletContents[k] = 0;
    }
    UpdatePalletBoxContents(box);
    strObjectPhysics body;
    body.iBodyKind = SET_DOWN_BODY_KIND;
    body.fMass = SET_DOWN_MASS;
    body.bNotImportant = 0;
    body.fFriction = 1.0f;
    SetObjectPhysics(box, &body);
    const vm::Float3 push{0.0f, -1.0f, 0.0f};
    PutForceToObject(box, &push);
    UpdatePalletBoxContents(carried);
}

// ---- Deletion by others ----------------------------------------------------------------

void EPhysics::ForgetMachineObject(HOBJECT object)
{
    if (!object)
        return;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i) {
        strTruck* t = Engine.m_hObjects[i].bActive ? Engine.m_hObjects[i].hTruck : nullptr;
        if (!t)
            continue;
        for (HOBJECT& worker : t->OrchardWorkers)
            if (worker == object)
                worker = nullptr;
        for (HOBJECT& sapling : t->Saplings)
            if (sapling == object)
                sapling = nullptr;
        for (HOBJECT& box : t->PalletBoxes)
            if (box == object)
                box = nullptr;
    }
    object->bMachineWork = 0;
}
