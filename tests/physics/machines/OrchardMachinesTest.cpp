// The orchard machines on fixture vehicles built from box meshes, with a
// skinned worker model of the test's own (the seven worker clips, one bone,
// the hand sockets) and an orchard of hand-placed slots on field 0: the
// planter's saplings, slot markers, candidates and states, the planting and
// its warning; the platform's workers, reach and picks into the boxes; the
// bush harvester; setting boxes down; and the machines' objects when the
// partner goes, the machine is deleted or someone else deletes them.
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/physics/world/SkinModelMeshes.h"

#include "core/objects/ObjectOps.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "farm/TreeDefs.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "render/skin/SkinMesh.h"
#include "ui/Menu.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace physicstest;

constexpr float PI = 3.14159265358979f;
constexpr char kBoxFile[] = "prefabs\\pojazdy\\palletbox\\palletbox.x";
constexpr char kWorker1[] = "models\\postacie\\workers\\worker1\\worker1.x";
constexpr char kWorker2[] = "models\\postacie\\workers\\worker2\\worker2.x";

// Socket lines give x, then z (along), then y (up).
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\om_planter.x", "socket w1 0 0 1\r\nsocket plant1 0.5 -1 1\r\nsocket plant2 -0.5 -1 1\r\n"},
    {"models\\om_plain.x", "socket w1 0 0 1\r\nsocket plant1 0.5 -1 1\r\nsocket plant2 -0.5 -1 1\r\n"},
    // Two workers on the right (w1, w3), one on the left (w2); no w4.
    {"models\\om_platform.x", "socket w1 1 0 1\r\nsocket w2 -1 0 1\r\nsocket w3 1 2 1\r\n"
                              "socket palletbox1 0 1 0.5\r\nsocket palletbox2 0 2 0.5\r\n"},
    {"models\\om_bush.x", "socket fx0 1 2 0\r\nsocket fx1 1.4 2.5 0\r\nsocket palletbox1 0 -1 1\r\n"},
};

// Every skinned model is the worker: the seven clips, one bone, the hands.
class WorkerMeshes : public SkinModelMeshes {
public:
    // Builds the single model that stands in for every skinned file, so worker1 and worker2 differ
    // only by file name. The bone has to be in pBones[0] before the AddSocket calls, because each
    // socket copies that pointer.
    WorkerMeshes()
    {
        AddAnimation("W_idle_siedzi", 2.0f);
        AddAnimation("W_idle_stoi", 1.0f);
        AddAnimation("W_idle_stoi2", 1.0f);
        // The planting clips run 4 seconds, so that the planter test can put the clip time at
        // 0.69, 0.7 and 3.2 and still be inside the clip.
        AddAnimation("W_sadzi_drzewo_prawo", 4.0f);
        AddAnimation("W_sadzi_drzewo_lewo", 4.0f);
        AddAnimation("W_zbiera_jablko1", 2.0f);
        AddAnimation("W_zbiera_jablko2", 2.0f);
        strBone* bone = new strBone();
        std::snprintf(bone->szName, sizeof(bone->szName), "root");
        m_Model.pBones[0] = bone;
        m_Model.pRootBone = bone;
        m_Model.dwNumBones = 1;
        AddSocket("Reka", {0.3f, 1.2f, 0.4f});
        AddSocket("RekaL", {-0.3f, 1.2f, 0.4f});
    }
    // Only the count is cleared, so the entries stay in the array while a search bounded by the
    // count finds none. The hand test uses this to reach the missing-socket branch.
    void DropSockets() { m_Model.dwNumSockets = 0; }

private:
    // Appends at dwNumSockets without a bound check. The offset is measured from the worker's own
    // origin: with the worker at (0, 1, 0), "Reka" at (0.3, 1.2, 0.4) lands at (0.3, 2.2, 0.4).
    void AddSocket(const char* name, vm::Float3 offset)
    {
        strSkinSocket& socket = m_Model.Sockets[m_Model.dwNumSockets++];
        std::snprintf(socket.szName, sizeof(socket.szName), "%s", name);
        std::snprintf(socket.szBone, sizeof(socket.szBone), "root");
        socket.pBone = m_Model.pBones[0];
        socket.vOffset = offset;
    }
};

// The scripted random numbers: the list in order, then 0.
std::vector<int> s_Rands;
size_t s_RandAt = 0;
// Running past the list is not an error: an exhausted or empty script makes every further draw 0.
// Tests that script nothing therefore still get a fixed outcome.
int ScriptedRand() { return s_RandAt < s_Rands.size() ? s_Rands[s_RandAt++] : 0; }
// Replaces the list and rewinds it, so draws left over from an earlier script cannot shift the
// ones a test counts on.
void Script(std::vector<int> rands)
{
    s_Rands = std::move(rands);
    s_RandAt = 0;
}

// An empty slot. With treeSlot 1 it takes trees and bushes, with 0 only a bush kind. The cell of
// -1 ties it to no ground cell, so planting there raises no warning unless a test sets iCell.
strDrzewko Slot(float x, float z, uint8_t treeSlot = 1)
{
    strDrzewko slot{};
    slot.byKind = NO_TREE;
    slot.bTreeSlot = treeSlot;
    slot.vPosition = vm::Float3{x, 0.0f, z};
    slot.iCell = -1;
    return slot;
}

// A grown tree of the kind bearing the fruit.
strDrzewko Grown(uint8_t kind, float x, float z, uint8_t fruit)
{
    strDrzewko tree = Slot(x, z);
    tree.byKind = kind;
    // The low four bits hold the growth stage and the high four the variant, so 2 is stage 2 of
    // variant 0. The platform test uses 0x31, stage 1 of variant 3, as a tree too young to pick.
    tree.byModel = 2;
    tree.byFruit = fruit;
    return tree;
}

// Gives an empty string when the figure, its skin or its animation is missing, so a comparison
// with a clip name fails with a readable message and no null is followed.
const char* ClipOf(HOBJECT figure)
{
    return figure && figure->pSkinMesh && figure->pSkinMesh->m_pAnimation ? figure->pSkinMesh->m_pAnimation->szName
                                                                          : "";
}

// Lets the figure's clip end (a clip played once).
void EndClip(HOBJECT figure)
{
    // Moves the clock to the clip's full length without advancing a frame, so the next machine
    // update sees a finished clip and makes its next choice. The ASSERT leaves only this helper,
    // not the calling test.
    ESkinMesh* skin = figure->pSkinMesh;
    ASSERT_TRUE(skin && skin->m_pAnimation);
    skin->m_fTime = skin->m_pAnimation->fLength;
}

// Walks the engine's object table up to m_MeshMark and returns riding and lying boxes alike. A
// platform with its two boxes therefore counts as 2 before anything is set down. The result is a
// separate list, so callers may delete the boxes while looping over it.
std::vector<HOBJECT> ActivePalletBoxes()
{
    std::vector<HOBJECT> boxes;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
        if (Engine.m_hObjects[i].bActive && Engine.m_hObjects[i].bPalletBox)
            boxes.push_back(&Engine.m_hObjects[i]);
    return boxes;
}

// Counts the live instances of one effect at one place, all three coordinates within 0.0001. A
// count of 2 means the effect was started twice at the same point, as the hedge test expects.
int Effects(const char* name, vm::Float3 at)
{
    int n = 0;
    for (const strFXInstance& fx : FX.m_Instances)
        if (fx.m_bUsed && std::strcmp(fx.m_szName, name) == 0 && std::fabs(fx.m_vPos.x - at.x) < 1e-4f &&
            std::fabs(fx.m_vPos.y - at.y) < 1e-4f && std::fabs(fx.m_vPos.z - at.z) < 1e-4f)
            ++n;
    return n;
}

// Counts live effects whatever their name or place. Together with Effects it proves that no marker
// appeared at a slot that should have none.
int AllEffects()
{
    int n = 0;
    for (const strFXInstance& fx : FX.m_Instances)
        n += fx.m_bUsed ? 1 : 0;
    return n;
}

class OrchardMachines : public PhysicsWorld {
protected:
    // Puts the engine's global state into a known condition: test meshes and vehicles, still
    // clocks, scripted draws, a fixed date, two plant kinds, three named effects and a ground
    // whose top is y = 0. Whatever is changed here and not remade per test has to be put back in
    // TearDown.
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        InstallMeshMgr(&m_Meshes);
        LoadSocketFiles("orchard_machines",
                        std::vector<std::pair<const char*, const char*>>(std::begin(kSocketFiles), std::end(kSocketFiles)));
        LoadFixtureVehicles("orchard_machines.txt",
                            "Vehicle Ciagnik\nprefab models\\om_tractor.x\ntraktor\nMass 3000\n"
                            "Vehicle Sadzarka\nprefab models\\om_planter.x\nprzyczepa\norchard\nsadzi_drzewka\n"
                            "Mass 500\ngrain_capacity 20\n"
                            "Vehicle Zwykla\nprefab models\\om_plain.x\nprzyczepa\nsadzi_drzewka\nMass 500\n"
                            "Vehicle Platforma\nprefab models\\om_platform.x\nprzyczepa\norchard\ntree_platform\n"
                            "Mass 800\n"
                            "Vehicle Krzaki\nprefab models\\om_bush.x\norchard\nbush_harvester\nMass 3000\n");
        // The clocks stand still unless a test moves them.
        Engine.m_FrameTime = 0.0f;
        // One machine update counts as 0.01 of time. The marker timer shows it: set to 0.5 in one
        // update, it reads 0.49 after the next.
        Physics.m_fDt = 0.01f;
        Physics.TreePlantEffectTimer = 0.0f;
        Physics.m_pOrchardRand = ScriptedRand;
        Script({});
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        PlantMgr.m_bRefreshOrchards = 0;
        // The date is kept here because the tests overwrite it and the environment object outlives
        // the fixture.
        m_Env[0] = Env.m_dwYear;
        m_Env[1] = Env.m_dwDayOfYear;
        // Chosen above 255 on purpose: the slots keep the year in one byte, so 0x105 must come
        // back as 5.
        Env.m_dwYear = 0x105;
        Env.m_dwDayOfYear = 77;
        // Kinds 0 and 1 are valid and 2 is the first one out of range, which the kind and platform
        // tests rely on.
        DefineKinds(2);
        const char* const effects[] = {"afx_treeplant_near", "afx_treeplant_far", "afx_hedge"};
        // The effect cache is filled by hand, so an effect can be started by name without its
        // definition file. Only these three names are made known here.
        for (uint32_t k = 0; k < 3; ++k) {
            strFXDef* def = &FX.m_FXCache[k];
            InitFxDefinition(def);
            std::snprintf(def->m_szName, FX_NAME, "%s", effects[k]);
            def->m_fLifeTime = 1.0f;
        }
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
        // The box tops out at y = 0, so a box set down "1 above the ground" is expected at y = 1.
        // The mesh has to be registered before AddGround uses it.
        m_Meshes.SetBox("ground.x", {{-50.0f, -1.0f, -50.0f}, {50.0f, 0.0f, 50.0f}});
        AddGround();
        tractor = FixtureVehicle("Ciagnik", {0.0f, 1.0f, 10.0f});
        // A lowered lift on the towing vehicle is what lets the planter work. Tests raise it to
        // stop the planting.
        tractor->hTruck->LiftState[0] = LIFT_LOWERED;
    }
    // Clears the player's handle before the objects it may point at are deleted, and deletes the
    // objects before the orchard and effect data. The base TearDown comes near the end, after all
    // that this fixture set up itself.
    void TearDown() override
    {
        Player.m_hObject = nullptr;
        Engine.DeleteAllObjects();
        PlantMgr.ReleaseOrchardTrees();
        // Only the untreated-ground test allocates these cells. In the other tests the pointer is
        // null and delete[] does nothing. Resetting the field afterwards keeps the freed pointer
        // from being used by a later test.
        delete[] PlantMgr.m_Grass[0].pPlants;
        PlantMgr.m_Grass[0] = strField{};
        PlantMgr.m_dwGrass = 0;
        PlantMgr.m_dwCurrentField = MAX_GRASS;
        PlantMgr.m_bRefreshOrchards = 0;
        TreeDefs::Reset();
        Env.m_dwYear = m_Env[0];
        Env.m_dwDayOfYear = m_Env[1];
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        FX.RemoveAllEffects();
        FX.ClearCache();
        FX.RebuildFreeList();
        // Puts the game's own generator back, because ScriptedRand draws from a list that belongs
        // to this test file.
        Physics.m_pOrchardRand = GameRand;
        Physics.TreePlantEffectTimer = 0.0f;
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // Kind 0 a tree with two seedling models, kind 1 a bush, kinds 2..
    // trees without models.
    static void DefineKinds(uint32_t count)
    {
        // Starts from cleared definitions, so a second call with another count, as the kind 8 test
        // makes, leaves nothing behind. Kinds 2 and up keep bBush at 0 and count as trees.
        TreeDefs::Reset();
        strTreeDef& tree = TreeDefs::Defs[0];
        std::snprintf(tree.szSeedlings[0], TREE_DEF_PATH_CHARS, "o\\t_seedling.x");
        std::snprintf(tree.szSeedlings[1], TREE_DEF_PATH_CHARS, "o\\t_seedling2.x");
        tree.dwSeedlings = 2;
        strTreeDef& bush = TreeDefs::Defs[1];
        std::snprintf(bush.szSeedlings[0], TREE_DEF_PATH_CHARS, "o\\b_seedling.x");
        bush.dwSeedlings = 1;
        bush.bBush = 1;
        // The count alone decides which kinds are valid. With 2, kind 5 lies outside the
        // definitions; with 9, kind 8 is a valid tree kind.
        TreeDefs::dwDefs = count;
    }

    // Field 0 an orchard of these slots, the player on it.
    static strDrzewko* Orchard(const std::vector<strDrzewko>& slots)
    {
        // The slots of an earlier call are released first, so a test may call this once per case.
        // A pointer returned earlier is dead after that.
        PlantMgr.FreeOrchardTrees(0);
        PlantMgr.m_dwGrass = 1;
        strDrzewko* trees = new strDrzewko[slots.size()];
        for (size_t i = 0; i < slots.size(); ++i)
            trees[i] = slots[i];
        // The manager takes over the array and the tests keep only a borrowed pointer, which they
        // use to read slots after a frame. It stays good until the next Orchard call or TearDown.
        PlantMgr.m_pOrchardTrees[0] = trees;
        strOrchard& orchard = PlantMgr.m_Orchards[0];
        orchard.bIsOrchard = 1;
        orchard.dwTrees = static_cast<uint32_t>(slots.size());
        // The array itself goes into m_pOrchardTrees; this member only gets a nonzero mark.
        orchard.pTrees = 1;
        // Makes field 0 the current one. Platform() sets the current field to none, so a test has
        // to call Orchard after Platform or the workers find no trees.
        PlantMgr.m_dwCurrentField = 0;
        return trees;
    }

    // The planter at the origin facing +z (worker at W = (0, 1, 0)), towed
    // by the tractor, with its load.
    HOBJECT Planter(double load, int32_t kind = 0, const char* name = "Sadzarka")
    {
        // Places the planter so that distances are easy to read: the worker stands over the
        // origin, so a slot at z = 5 is 5 m ahead. The caller sets the orchard, the draws and the
        // lift, and runs the frames itself.
        HOBJECT planter = FixtureVehicle(name, {0.0f, 0.0f, 0.0f});
        if (!planter)
            return nullptr;
        strTruck& t = *planter->hTruck;
        // The towing vehicle is required: without this partner the machine removes its worker and
        // saplings on the next update.
        t.hRearPartner = tractor;
        t.CargoMass = load;
        t.iCargoKind = kind;
        // Zero offsets put the saplings exactly on their sockets. A test that checks an offset
        // writes its own value before the first update.
        for (vm::Float3& v : t.vSaplingOffsets)
            v = vm::Float3{0.0f, 0.0f, 0.0f};
        return planter;
    }

    // The platform at (0, 1, 0) facing +z, towed: workers at (1, 2, 0) and
    // (1, 2, 2) facing +x, at (-1, 2, 0) facing -x; boxes at (0, 1.5, 1) and
    // (0, 1.5, 2). Made by one frame off any orchard (the workers' draws:
    // worker2, worker1, worker2).
    HOBJECT Platform()
    {
        HOBJECT platform = FixtureVehicle("Platforma", {0.0f, 1.0f, 0.0f});
        if (!platform)
            return nullptr;
        platform->hTruck->hRearPartner = tractor;
        // Field MAX_GRASS stands for no field, so the frame that makes the workers and boxes
        // cannot pick anything. The workers are left in their first idle clip.
        PlantMgr.m_dwCurrentField = MAX_GRASS;
        // Just enough draws for this first frame. What comes after them is 0 until the test calls
        // Script again.
        Script({1, 1, 0});
        Physics.UpdateTreePlatform(platform);
        return platform;
    }

    // Passes the vehicle's own orientation back, so only the place changes. The worker and
    // saplings are put at their new places by the machine's next update.
    static void Move(HOBJECT vehicle, vm::Float3 to) { Engine.SetObjectTransform(vehicle, &to, &vehicle->Orientation, false, true); }

    // Installed in SetUp by pointer, so it has to live as long as any object that uses its meshes.
    // TearDown deletes the objects before this member is destroyed.
    WorkerMeshes m_Meshes;
    HOBJECT tractor = nullptr;
    // The saved year, then the saved day of the year.
    uint32_t m_Env[2] = {};
};

// ---- The planter -----------------------------------------------------------------------

TEST_F(OrchardMachines, PlanterWithLessThanOneSaplingStillPlantsOneTree)
{
    // The first slot is the one to be planted. The second shows that one planting fills one slot,
    // and later that a load below 0.9 plants nothing.
    strDrzewko* slots = Orchard({Slot(0.0f, 5.0f), Slot(0.0f, 6.0f)});
    // 0.95 lies between the two limits: a sapling is shown for each whole unit, so none here,
    // while planting needs only 0.9.
    HOBJECT planter = Planter(0.95);
    ASSERT_TRUE(planter);
    strTruck& t = *planter->hTruck;
    // With no saplings to draw models for, the 1 is left for the choice of the planting hand, and
    // an odd draw means the right one.
    Script({1});
    Physics.UpdateTreePlanter(planter);
    HOBJECT worker = t.OrchardWorkers[0];
    ASSERT_TRUE(worker);
    EXPECT_TRUE(Logged("Worker stworzony"));
    EXPECT_STREQ(worker->szFileName, kWorker2);
    EXPECT_EQ(worker->ObjectType, OBJECT_SKINMESH);
    EXPECT_EQ(worker->dwFlags & 0xFFFFu, 0x8081u);
    ExpectNear3(worker->vPosition, {0.0f, 1.0f, 0.0f}, "worker at w1");
    for (HOBJECT sapling : t.Saplings)
        EXPECT_EQ(sapling, nullptr) << "0.95 shows no sapling";
    // A candidate at 5 m: the right-hand clip (r odd) at 2.7, once.
    ESkinMesh* skin = worker->pSkinMesh;
    EXPECT_EQ(t.PlanterState, 1);
    EXPECT_STREQ(ClipOf(worker), "W_sadzi_drzewo_prawo");
    EXPECT_EQ(t.PlanterRightHand, 1);
    EXPECT_FLOAT_EQ(skin->m_fSpeed, 2.7f);
    EXPECT_EQ(skin->m_bLoop, 0);

    // The step from state 1 to state 2 comes at clip time 0.7, inclusive: 0.69 stays in state 1
    // and 0.7 moves on.
    skin->m_fTime = 0.69f;
    Physics.UpdateTreePlanter(planter);
    EXPECT_EQ(t.PlanterState, 1);
    skin->m_fTime = 0.7f;
    Physics.UpdateTreePlanter(planter);
    EXPECT_EQ(t.PlanterState, 2);
    // At 3.1 he is held at 3.1001 until the slot is within 0.75 m.
    skin->m_fTime = 3.2f;
    Physics.UpdateTreePlanter(planter);
    EXPECT_EQ(t.PlanterState, 2);
    EXPECT_FLOAT_EQ(skin->m_fTime, 3.1001f);
    EXPECT_EQ(skin->m_bHold, 1);
    EXPECT_EQ(slots[0].byKind, NO_TREE);

    // Leftovers from an earlier tree, written so that the checks below prove that planting resets
    // the fruit and the pick year.
    slots[0].byFruit = 9;
    slots[0].byPickYear = 1;
    // The distance is taken on the ground plane. W is 1 above the slot, so a distance in space
    // would be about 1.22, past the 0.75 limit, and nothing would be planted.
    Move(planter, {0.0f, 0.0f, 4.3f});   // W 0.7 m from the first slot, 1.7 m from the second
    Physics.UpdateTreePlanter(planter);
    EXPECT_EQ(t.PlanterState, 3);
    EXPECT_EQ(skin->m_bHold, 0);
    EXPECT_EQ(slots[0].byKind, 0);
    EXPECT_EQ(slots[0].byFruit, 0);
    EXPECT_EQ(slots[0].byPlantDay, 77);
    // The low byte of the year 0x105.
    EXPECT_EQ(slots[0].byPlantYear, 5);
    EXPECT_EQ(slots[0].byPickYear, 5);
    EXPECT_EQ(slots[1].byKind, NO_TREE);
    // A whole unit is taken for each tree, so 0.95 becomes -0.05; the load may go below zero. The
    // fill is that load over the grain_capacity of 20, which gives -0.0025.
    EXPECT_NEAR(t.CargoMass, -0.05, 1e-9);
    EXPECT_NEAR(t.CargoFill, -0.05 / 20.0, 1e-9);
    EXPECT_EQ(PlantMgr.m_bRefreshOrchards, 1);
    EXPECT_EQ(Panel.m_dwWarning, 0u) << "field 0 has no cells";

    // Below 0.9: no more planting, no markers; the state stays.
    Physics.TreePlantEffectTimer = 0.3f;
    // Puts W at z = 5.5, only 0.5 m from the second slot. Distance and the finished clip would
    // both allow planting, so only the load of -0.05 can be what stops it.
    Move(planter, {0.0f, 0.0f, 5.5f});
    EndClip(worker);
    Physics.UpdateTreePlanter(planter);
    EXPECT_EQ(t.PlanterState, 3);
    EXPECT_EQ(slots[1].byKind, NO_TREE);
    // The timer is not even counted down: with a frame of 0.01 it would read 0.29.
    EXPECT_FLOAT_EQ(Physics.TreePlantEffectTimer, 0.3f);
}

// Checks the edges of the marker area in distance and in angle. The slot at (-4, 1) has a cosine
// of 1 / sqrt(17) = 0.243 and is marked, while (-6, 1) with 0.164 is not, so the limit lies
// between the two.
TEST_F(OrchardMachines, SlotMarkersReachTwentyMetresAndCandidatesStayBelowEight)
{
    // W = (0, 1, 0) facing +z.
    const vm::Float3 nearAhead{0.0f, 0.0f, 7.5f}, nearAside{-4.0f, 0.0f, 1.0f};
    // Both edge values matter: exactly 8 m already gets the far marker, and exactly 20 m still
    // gets one.
    const vm::Float3 atEight{0.0f, 0.0f, 8.0f}, atTwenty{0.0f, 0.0f, 20.0f};
    std::vector<strDrzewko> slots = {Slot(nearAhead.x, nearAhead.z), Slot(nearAside.x, nearAside.z),
                                     Slot(atEight.x, atEight.z),     Slot(atTwenty.x, atTwenty.z),
                                     Slot(0.0f, 20.5f),              // beyond 20
                                     Slot(-6.0f, 1.0f),              // cosine 0.164
                                     Slot(0.0f, -5.0f),              // behind
                                     Slot(0.0f, 4.0f, 0)};           // no tree slot
    slots.push_back(Grown(0, 0.0f, 3.0f, 0));                       // taken
    Orchard(slots);
    HOBJECT planter = Planter(5.0);
    ASSERT_TRUE(planter);
    // A raised lift stops the planting but not the markers, so the state stays 0 although slots
    // lie within 8 m.
    tractor->hTruck->LiftState[0] = LIFT_RAISED;
    Physics.UpdateTreePlanter(planter);
    EXPECT_EQ(Effects("afx_treeplant_near", nearAhead), 1);
    EXPECT_EQ(Effects("afx_treeplant_near", nearAside), 1);
    EXPECT_EQ(Effects("afx_treeplant_far", atEight), 1);
    EXPECT_EQ(Effects("afx_treeplant_far", atTwenty), 1);
    // The four markers above are all there are, so the five other slots got none.
    EXPECT_EQ(AllEffects(), 4);
    EXPECT_FLOAT_EQ(Physics.TreePlantEffectTimer, 0.5f);
    EXPECT_EQ(planter->hTruck->PlanterState, 0) << "lift raised";
    // Not again until the timer runs out.
    Physics.UpdateTreePlanter(planter);
    EXPECT_EQ(AllEffects(), 4);
    // 0.5 less one frame of 0.01. Markers come again only when the timer has run down.
    EXPECT_FLOAT_EQ(Physics.TreePlantEffectTimer, 0.49f);
}

// Each case sets a state by hand and runs one frame, so a single step of the planter is checked at
// a time: 0 is idle, 1 reaching, 2 planting and 3 planted.
TEST_F(OrchardMachines, CandidatesAndTheLift)
{
    struct strCase {
        const char* what;
        float z;                // the only slot, straight ahead of W
        uint8_t treeSlot;
        int32_t kind;
        int32_t lift;
        int32_t state;          // the state before the frame
        int32_t after;
    };
    const strCase cases[] = {
        {"7.99 m: a candidate", 7.99f, 1, 0, LIFT_LOWERED, 0, 1},
        {"exactly 8 m: none", 8.0f, 1, 0, LIFT_LOWERED, 0, 0},
        {"a bush slot for a tree kind: none", 5.0f, 0, 0, LIFT_LOWERED, 0, 0},
        {"a bush kind takes any empty slot", 5.0f, 0, 1, LIFT_LOWERED, 0, 1},
        {"lift raised: reaching falls back", 5.0f, 1, 0, LIFT_RAISED, 1, 0},
        {"lift raising: planting falls back", 5.0f, 1, 0, LIFT_RAISING, 2, 0},
        {"no candidate: planting falls back", 9.0f, 1, 0, LIFT_LOWERED, 2, 0},
        {"planting: a slot 0.74 m away is planted", 0.74f, 1, 0, LIFT_LOWERED, 2, 3},
        {"planting: one 0.76 m away is waited for", 0.76f, 1, 0, LIFT_LOWERED, 2, 2},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        Orchard({Slot(0.0f, c.z, c.treeSlot)});
        HOBJECT planter = Planter(5.0, c.kind);
        ASSERT_TRUE(planter);
        // This frame may already move the state on, and the lift still has the previous case's
        // setting. Neither matters, because the state and the lift are overwritten before the
        // frame that is checked.
        Physics.UpdateTreePlanter(planter);   // the worker made
        HOBJECT worker = planter->hTruck->OrchardWorkers[0];
        ASSERT_TRUE(worker);
        // Starts a planting clip from its beginning, so that a fall back to state 0 shows as a
        // change to the seated idle clip.
        PlayObjectAnimation(worker, "W_sadzi_drzewo_lewo", 0, 2.7f);
        planter->hTruck->PlanterState = c.state;
        tractor->hTruck->LiftState[0] = c.lift;
        Physics.UpdateTreePlanter(planter);
        EXPECT_EQ(planter->hTruck->PlanterState, c.after);
        // Checks the clip only where the planter fell back. When it was idle before and stays
        // idle, no new clip is asked for.
        if (c.state != 0 && c.after == 0) {
            EXPECT_STREQ(ClipOf(worker), "W_idle_siedzi");
            EXPECT_EQ(worker->pSkinMesh->m_bLoop, 1);
        }
        // Removes the planter with its worker and saplings, so the next case starts with a single
        // machine.
        Engine.DeleteObject(planter);
    }
}

TEST_F(OrchardMachines, PlanterKindOutsideTheDefinitionsBecomesZero)
{
    // At 30 m the slot is out of reach for markers and candidates, so only the correction of the
    // kind is at work.
    Orchard({Slot(0.0f, 30.0f)});
    // Pairs of the kind given and the kind expected. With two definitions 2 is the first kind too
    // large; 1 and 0 have to pass unchanged.
    const int32_t kinds[][2] = {{-1, 0}, {-200, 0}, {2, 0}, {1, 1}, {0, 0}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k[0]);
        HOBJECT planter = Planter(1.0, k[0]);
        ASSERT_TRUE(planter);
        Physics.UpdateTreePlanter(planter);
        EXPECT_EQ(planter->hTruck->iCargoKind, k[1]);
        ASSERT_TRUE(planter->hTruck->Saplings[0]);
        // The sapling is made in the same frame as the correction, so its file proves that the
        // corrected kind was used. The empty script draws the first seedling model.
        EXPECT_STREQ(planter->hTruck->Saplings[0]->szFileName, k[1] == 1 ? "o\\b_seedling.x" : "o\\t_seedling.x");
        Engine.DeleteObject(planter);
    }
}

// Planting starts with a load of 0.9 (a slot ahead within 8 m), not with
// 0.89; a load of 25 shows 20 saplings.
TEST_F(OrchardMachines, PlantingNeedsNineTenthsAndAtMostTwentySaplingsShow)
{
    const std::pair<double, int32_t> loads[] = {{0.9, 1}, {0.89, 0}};
    for (const auto& [load, state] : loads) {
        SCOPED_TRACE(load);
        Orchard({Slot(0.0f, 5.0f)});
        // The timer is shared by all planters and the first case leaves it at 0.5, so without this
        // reset the second case could not tell whether markers were started.
        Physics.TreePlantEffectTimer = 0.0f;
        HOBJECT planter = Planter(load);
        ASSERT_TRUE(planter);
        Script({1});
        Physics.UpdateTreePlanter(planter);
        EXPECT_EQ(planter->hTruck->PlanterState, state);
        EXPECT_FLOAT_EQ(Physics.TreePlantEffectTimer, state ? 0.5f : 0.0f) << "the markers only while planting";
        Engine.DeleteObject(planter);
    }
    // One sapling a unit would ask for 25; the 20 places are filled and the rest of the load is
    // not shown.
    HOBJECT planter = Planter(25.0);
    ASSERT_TRUE(planter);
    Physics.UpdateTreePlanter(planter);
    for (HOBJECT sapling : planter->hTruck->Saplings)
        EXPECT_NE(sapling, nullptr);
}

// No orchard is set up, as the saplings depend on the load alone. Saplings take the sockets in
// turn, even ones "plant1" and odd ones "plant2", and 12.5 units show 12 of them.
TEST_F(OrchardMachines, SaplingsRideAtTheirSocketsOnePerUnit)
{
    HOBJECT planter = Planter(12.5);
    ASSERT_TRUE(planter);
    strTruck& t = *planter->hTruck;
    // Offsets are given only for saplings 0 and 11, one at each socket. Sapling 10 keeps a zero
    // offset and so shows where its socket itself is.
    t.vSaplingOffsets[0] = vm::Float3{0.2f, 0.3f, -0.1f};
    t.vSaplingOffsets[11] = vm::Float3{-0.4f, 0.1f, 0.4f};
    // The worker's clip is no draw; the saplings' models draw r modulo 2.
    Script({0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1});
    // Sapling i takes draw number i, so the alternating script gives the even ones the first model
    // and the odd ones the second.
    Physics.UpdateTreePlanter(planter);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        HOBJECT sapling = t.Saplings[i];
        if (i >= 12) {
            EXPECT_EQ(sapling, nullptr);
            continue;
        }
        ASSERT_TRUE(sapling);
        EXPECT_STREQ(sapling->szFileName, i % 2 ? "o\\t_seedling2.x" : "o\\t_seedling.x");
        EXPECT_EQ(sapling->dwFlags & 0xFFu, 0x81u);
        EXPECT_EQ(sapling->dwFlags2, 0x10000000u);
    }
    // "plant1" (0.5, 1, -1) + the offset; "plant2" (-0.5, 1, -1) + its own.
    ExpectNear3(t.Saplings[0]->vPosition, {0.7f, 1.3f, -1.1f}, "sapling 0");
    ExpectNear3(t.Saplings[10]->vPosition, {0.5f, 1.0f, -1.0f}, "sapling 10");
    ExpectNear3(t.Saplings[11]->vPosition, {-0.9f, 1.1f, -0.6f}, "sapling 11");
    // Turned about the right axis by 0.2 * 0.2 + pi/2, then about the new
    // forward axis by 0.3: the forward axis keeps x = 0, the right axis
    // keeps cos 0.3 of x.
    const float a = 0.04f + PI / 2.0f;
    // The angle a is about 1.611, just past a right angle, so the forward axis has z = -0.04 and a
    // y of nearly 1 in size. The absolute value leaves the sign of y open; the z check holds the
    // extra 0.04 of tilt.
    const strOrientation& o = t.Saplings[0]->Orientation;
    EXPECT_NEAR(o.vForward.x, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(o.vForward.y), std::sin(a), 1e-4f);
    EXPECT_NEAR(o.vForward.z, std::cos(a), 1e-4f);
    EXPECT_NEAR(o.vRight.x, std::cos(0.3f), 1e-4f);

    // The load down to 3: saplings 3..19 go, the first three stay.
    HOBJECT kept = t.Saplings[2];
    // The pointer can still be read after the deletion because objects live in the engine's own
    // table. Deleting an object clears bActive.
    HOBJECT gone = t.Saplings[3];
    t.CargoMass = 3.0;
    Physics.UpdateTreePlanter(planter);
    EXPECT_EQ(t.Saplings[2], kept);
    EXPECT_EQ(t.Saplings[3], nullptr);
    EXPECT_FALSE(gone->bActive);
}

// Calls PlaceSaplingInHand directly for each hand and for a missing socket. Saplings[0] is the one
// moved to the hand.
TEST_F(OrchardMachines, SaplingInTheWorkersHand)
{
    HOBJECT planter = Planter(2.0);
    ASSERT_TRUE(planter);
    strTruck& t = *planter->hTruck;
    // Needed first: it makes the worker and the saplings and poses the bone, without which there
    // is no hand to place anything in.
    Physics.UpdateTreePlanter(planter);   // worker at (0, 1, 0), posed
    HOBJECT sapling = t.Saplings[0];
    ASSERT_TRUE(sapling && t.OrchardWorkers[0]);
    // Right: "Reka" (0.3, 2.2, 0.4) moved 0.5 along its up axis, turned by pi
    // about its right axis.
    t.PlanterRightHand = 1;
    // The half turn about the right axis flips both the up and the forward axis. The height is 1 +
    // 1.2 + 0.5 = 2.7.
    Physics.PlaceSaplingInHand(planter);
    ExpectNear3(sapling->vPosition, {0.3f, 2.7f, 0.4f}, "right hand");
    ExpectNear3(sapling->Orientation.vUp, {0.0f, -1.0f, 0.0f}, "upside down");
    ExpectNear3(sapling->Orientation.vForward, {0.0f, 0.0f, -1.0f}, "turned about right");
    // Left: "RekaL" (-0.3, 2.2, 0.4) moved 0.5 against its up axis.
    t.PlanterRightHand = 0;
    // The same height of 2.2, less 0.5 this time, gives 1.7. There is no turn on this side, so the
    // sapling stays upright.
    Physics.PlaceSaplingInHand(planter);
    ExpectNear3(sapling->vPosition, {-0.3f, 1.7f, 0.4f}, "left hand");
    ExpectNear3(sapling->Orientation.vUp, {0.0f, 1.0f, 0.0f}, "upright");
    // Without the socket: logged, at the worker moved down.
    m_Meshes.DropSockets();
    // The hand is still the left one, so the message names "RekaL". The fallback is the worker's
    // own place, 0.5 lower: 1 - 0.5 = 0.5.
    Physics.PlaceSaplingInHand(planter);
    EXPECT_TRUE(Logged("hWorker[0] MISSING socket RekaL"));
    ExpectNear3(sapling->vPosition, {0.0f, 0.5f, 0.0f}, "worker's place");
}

// The warning needs a valid cell that is neither fertilised nor sprayed. A cell number outside 0
// to dwPlants - 1 raises none, and the tree is planted in every case.
TEST_F(OrchardMachines, PlantingIntoUntreatedGroundWarns)
{
    struct strCase {
        const char* what;
        uint32_t flags;
        int32_t cell;
        bool warned;
    };
    const strCase cases[] = {
        {"untreated", PF_EXISTS, 1, true},
        {"fertilised", PF_EXISTS | PF_FERTILISED, 1, false},
        {"sprayed", PF_EXISTS | PF_SPRAYED, 1, false},
        {"cell past the count", PF_EXISTS, 2, false},
        {"cell below 0", PF_EXISTS, -1, false},
    };
    strField& field = PlantMgr.m_Grass[0];
    // Two cells, so 0 and 1 are valid and 2 is the first past the end. TearDown frees them.
    field.pPlants = new strPlant[2]();
    field.dwPlants = 2;
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        strDrzewko slot = Slot(0.0f, 0.5f);
        slot.iCell = c.cell;
        strDrzewko* slots = Orchard({slot});
        // Cell 0 stays untreated in all cases, so reading it in place of the slot's own cell would
        // warn where the treated cases expect none.
        field.pPlants[0].PlantFlags = PF_EXISTS;
        field.pPlants[1].PlantFlags = c.flags;
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        HOBJECT planter = Planter(3.0);
        ASSERT_TRUE(planter);
        Physics.UpdateTreePlanter(planter);   // to reaching
        // Planting does not wait for the hold at 3.1: the clip stands at 0.7, and the slot, 0.5 m
        // away, is filled in the very next frame.
        planter->hTruck->OrchardWorkers[0]->pSkinMesh->m_fTime = 0.7f;
        Physics.UpdateTreePlanter(planter);   // to planting
        Physics.UpdateTreePlanter(planter);   // 0.5 m: planted
        EXPECT_EQ(planter->hTruck->PlanterState, 3);
        EXPECT_EQ(slots[0].byKind, 0);
        EXPECT_EQ(Panel.m_dwWarning, c.warned ? 29u : 0u);
        EXPECT_FLOAT_EQ(Panel.m_fWarningTime, c.warned ? 5.0f : 0.0f);
        Engine.DeleteObject(planter);
    }
}

// The vehicle "Zwykla" has the sadzi_drzewka keyword, the same sockets, a load and a towing
// vehicle. What the planter "Sadzarka" has besides is the orchard keyword and a capacity.
TEST_F(OrchardMachines, NothingWithoutTheOrchardKeyword)
{
    HOBJECT plain = Planter(5.0, 0, "Zwykla");
    ASSERT_TRUE(plain);
    Physics.UpdateTreePlanter(plain);
    EXPECT_EQ(plain->hTruck->OrchardWorkers[0], nullptr);
    EXPECT_EQ(plain->hTruck->Saplings[0], nullptr);
}

// ---- Partners going, deletions ---------------------------------------------------------

TEST_F(OrchardMachines, PlanterFiguresAndSaplingsGoWithThePartner)
{
    // Four units make saplings 0 to 3, so Saplings[3] is the last one present.
    HOBJECT planter = Planter(4.0);
    ASSERT_TRUE(planter);
    strTruck& t = *planter->hTruck;
    Physics.UpdateTreePlanter(planter);
    HOBJECT worker = t.OrchardWorkers[0];
    HOBJECT sapling = t.Saplings[3];
    ASSERT_TRUE(worker && sapling);
    t.hRearPartner = nullptr;
    Physics.UpdateTreePlanter(planter);
    EXPECT_FALSE(worker->bActive);
    EXPECT_FALSE(sapling->bActive);
    for (HOBJECT h : t.OrchardWorkers)
        EXPECT_EQ(h, nullptr);
    for (HOBJECT h : t.Saplings)
        EXPECT_EQ(h, nullptr);
}

// Losing the towing vehicle empties the platform: workers and riding boxes are deleted, and the
// contents of the box worth keeping go into a new box behind the machine.
TEST_F(OrchardMachines, UnhitchedPlatformSetsDownOnlyTheFullerBox)
{
    HOBJECT platform = Platform();
    ASSERT_TRUE(platform);
    strTruck& t = *platform->hTruck;
    HOBJECT first = t.PalletBoxes[0], second = t.PalletBoxes[1];
    HOBJECT worker = t.OrchardWorkers[0];
    ASSERT_TRUE(first && second && worker);
    first->iPalletContents[0] = 8;
    // The counters are written directly, so the total has to be brought up to date before the
    // machine reads it. The limits are compared with the total.
    UpdatePalletBoxContents(first);
    second->iPalletContents[2] = 40;
    UpdatePalletBoxContents(second);
    t.hRearPartner = nullptr;
    Physics.UpdateTreePlatform(platform);
    // Both carried boxes deleted (the set-down box may take a freed slot):
    // one box remains, the one set down.
    EXPECT_FALSE(worker->bActive);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(t.OrchardWorkers[k], nullptr);
        EXPECT_EQ(t.PalletBoxes[k], nullptr);
    }
    const std::vector<HOBJECT> boxes = ActivePalletBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->iPalletContents[2], 40);
    EXPECT_EQ(boxes[0]->iPalletTotal, 40);
    ExpectNear3(boxes[0]->vPosition, {0.0f, 1.0f, -6.0f}, "6 behind, 1 above the ground");
}

// Unhitched, a box of 11 is set down, one of 10 is not.
TEST_F(OrchardMachines, UnhitchedPlatformSetsDownBoxesAboveTen)
{
    HOBJECT platform = Platform();
    ASSERT_TRUE(platform);
    strTruck& t = *platform->hTruck;
    HOBJECT first = t.PalletBoxes[0], second = t.PalletBoxes[1];
    ASSERT_TRUE(first && second);
    first->iPalletContents[1] = 10;
    UpdatePalletBoxContents(first);
    second->iPalletContents[1] = 11;
    UpdatePalletBoxContents(second);
    t.hRearPartner = nullptr;
    Physics.UpdateTreePlatform(platform);
    const std::vector<HOBJECT> boxes = ActivePalletBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->iPalletTotal, 11);
}

// Deleting the vehicle itself must clean up too, with no further machine update to do it.
TEST_F(OrchardMachines, DeletedMachinesLeaveNoFiguresSaplingsOrBoxes)
{
    HOBJECT platform = Platform();
    HOBJECT planter = Planter(3.0);
    ASSERT_TRUE(platform && planter);
    Physics.UpdateTreePlanter(planter);
    std::vector<HOBJECT> parts;
    for (HOBJECT h : platform->hTruck->OrchardWorkers)
        if (h)
            parts.push_back(h);
    for (HOBJECT h : platform->hTruck->PalletBoxes)
        if (h)
            parts.push_back(h);
    parts.push_back(planter->hTruck->OrchardWorkers[0]);
    for (int i = 0; i < 3; ++i)
        parts.push_back(planter->hTruck->Saplings[i]);
    // Three workers and two boxes from the platform, one worker and three saplings from the
    // planter.
    ASSERT_EQ(parts.size(), 9u);
    for (HOBJECT h : parts)
        ASSERT_TRUE(h);
    Engine.DeleteObject(platform);
    Engine.DeleteObject(planter);
    for (HOBJECT h : parts)
        EXPECT_FALSE(h->bActive) << h->szFileName;
    EXPECT_TRUE(ActivePalletBoxes().empty());
}

// A machine keeps plain pointers into the object table, and freed slots are used again. The
// pointer therefore has to be cleared at the deletion; waiting for the next update could let the
// machine carry off an unrelated object.
TEST_F(OrchardMachines, ObjectsDeletedByOthersLeaveTheMachine)
{
    HOBJECT platform = Platform();
    ASSERT_TRUE(platform);
    strTruck& t = *platform->hTruck;
    HOBJECT box = t.PalletBoxes[0];
    HOBJECT worker = t.OrchardWorkers[1];
    ASSERT_TRUE(box && worker);
    const int32_t slot = box->iSlot;
    // A world action (a sale) deletes the riding box, and an unrelated
    // object takes its slot.
    Engine.DeleteObject(box);
    EXPECT_EQ(t.PalletBoxes[0], nullptr);
    HOBJECT other = Add("models\\om_other.x", {30.0f, 0.5f, 30.0f});
    ASSERT_TRUE(other);
    // A premise of the test: unless the new object takes the freed slot, the checks below would
    // prove nothing.
    ASSERT_EQ(other->iSlot, slot) << "the freed slot is reused";
    Engine.DeleteObject(worker);
    EXPECT_EQ(t.OrchardWorkers[1], nullptr);

    Script({0});
    // Finds the cleared places and makes a new box and a new worker in them.
    Physics.UpdateTreePlatform(platform);
    ExpectNear3(other->vPosition, {30.0f, 0.5f, 30.0f}, "the other object stays");
    EXPECT_EQ(other->bPalletBox, 0);
    ASSERT_TRUE(t.PalletBoxes[0]);
    // The platform made a box of its own and did not take over the object now in the old slot.
    EXPECT_NE(t.PalletBoxes[0], other);
    ExpectNear3(t.PalletBoxes[0]->vPosition, {0.0f, 1.5f, 1.0f}, "a new box at its socket");
    ASSERT_TRUE(t.OrchardWorkers[1]);
    ExpectNear3(t.OrchardWorkers[1]->vPosition, {-1.0f, 2.0f, 0.0f}, "a new worker at w2");

    // A sapling deleted by someone else likewise.
    HOBJECT planter = Planter(2.0);
    ASSERT_TRUE(planter);
    Physics.UpdateTreePlanter(planter);
    HOBJECT sapling = planter->hTruck->Saplings[1];
    ASSERT_TRUE(sapling);
    Engine.DeleteObject(sapling);
    EXPECT_EQ(planter->hTruck->Saplings[1], nullptr);
}

// ---- The platform ----------------------------------------------------------------------

TEST_F(OrchardMachines, PlatformWorkersFaceOutwardsWithTheirBoxes)
{
    HOBJECT platform = Platform();
    ASSERT_TRUE(platform);
    strTruck& t = *platform->hTruck;
    const char* files[] = {kWorker2, kWorker1, kWorker2};
    const vm::Float3 at[] = {{1.0f, 2.0f, 0.0f}, {-1.0f, 2.0f, 0.0f}, {1.0f, 2.0f, 2.0f}};
    const vm::Float3 facing[] = {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        HOBJECT worker = t.OrchardWorkers[k];
        ASSERT_TRUE(worker);
        EXPECT_STREQ(worker->szFileName, files[k]);
        EXPECT_STREQ(ClipOf(worker), "W_idle_stoi");
        // The idle clip plays once and does not loop, since its end is the moment at which the
        // worker looks for fruit again. That is why tests call EndClip before a pick.
        EXPECT_EQ(worker->pSkinMesh->m_bLoop, 0);
        ExpectNear3(worker->vPosition, at[k], "at its socket");
        ExpectNear3(worker->Orientation.vForward, facing[k], "facing out");
    }
    EXPECT_EQ(t.OrchardWorkers[3], nullptr) << "no w4";
    EXPECT_EQ(t.PalletBoxCount, 2u);
    for (int k = 0; k < 2; ++k) {
        HOBJECT box = t.PalletBoxes[k];
        ASSERT_TRUE(box);
        EXPECT_STREQ(box->szFileName, kBoxFile);
        EXPECT_EQ(box->bPalletBox, 1);
        EXPECT_EQ(box->bLoaded, 1);
        ExpectNear3(box->vPosition, {0.0f, 1.5f, 1.0f + static_cast<float>(k)}, "at its socket");
    }
    EXPECT_EQ(t.dwAwakeCounter, 10u);
    // The update sets the counter on the towing vehicle as well as on the platform.
    EXPECT_EQ(tractor->hTruck->dwAwakeCounter, 10u);
}

// Workers pick in order and take at most ten each. With 15 fruit, worker 0 puts 10 in box 1 and
// worker 2 the other 5 in box 0. With 8, worker 0 takes them all and worker 2 still plays a
// picking clip, but adds nothing.
TEST_F(OrchardMachines, TwoWorkersOnOneTreeShareItsFruit)
{
    // The tree at (3.5, 1) is within 3.2 of the reach points (2.5, 0) and
    // (2.5, 2) of the two right-hand workers, not of (-2.5, 0).
    struct strCase {
        uint8_t fruit;
        int32_t box0, box1;
        uint8_t left;
    };
    const strCase cases[] = {{15, 5, 10, 0}, {8, 0, 8, 0}};
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.fruit);
        HOBJECT platform = Platform();
        ASSERT_TRUE(platform);
        strTruck& t = *platform->hTruck;
        strDrzewko* trees = Orchard({Grown(0, 3.5f, 1.0f, c.fruit)});
        for (int k = 0; k < 3; ++k)
            EndClip(t.OrchardWorkers[k]);
        // Worker 0: clip 1, speed 1.6 + 0.4 * 0.5, box 1; worker 1: idle 2,
        // speed 1.0 + 0.4 * 0.25; worker 2: clip 2, speed 1.6, box 0.
        Script({1, 16384, 1, 0, 8192, 0, 0, 0});
        // Draws come three to a picking worker (clip, speed, box) and two to an idle one. The
        // speed takes the draw as a part of 32768, so 16384 is one half and 8192 one quarter.
        Physics.UpdateTreePlatform(platform);
        EXPECT_STREQ(ClipOf(t.OrchardWorkers[0]), "W_zbiera_jablko1");
        EXPECT_FLOAT_EQ(t.OrchardWorkers[0]->pSkinMesh->m_fSpeed, 1.8f);
        EXPECT_STREQ(ClipOf(t.OrchardWorkers[1]), "W_idle_stoi2");
        EXPECT_FLOAT_EQ(t.OrchardWorkers[1]->pSkinMesh->m_fSpeed, 1.1f);
        EXPECT_STREQ(ClipOf(t.OrchardWorkers[2]), "W_zbiera_jablko2");
        EXPECT_FLOAT_EQ(t.OrchardWorkers[2]->pSkinMesh->m_fSpeed, 1.6f);
        EXPECT_EQ(trees[0].byFruit, c.left);
        EXPECT_EQ(t.PalletBoxes[0]->iPalletContents[0], c.box0);
        EXPECT_EQ(t.PalletBoxes[1]->iPalletContents[0], c.box1);
        EXPECT_EQ(t.PalletBoxes[1]->iPalletTotal, c.box1);
        Engine.DeleteObject(platform);
    }
}

// Four plants stand 1 m from worker 0's reach point, and each fails for its own reason: a bush, a
// tree at stage 1, a tree without fruit and a kind outside the definitions.
TEST_F(OrchardMachines, PlatformLeavesBushesSaplingsAndBareTrees)
{
    HOBJECT platform = Platform();
    ASSERT_TRUE(platform);
    strTruck& t = *platform->hTruck;
    strDrzewko young = Grown(0, 3.5f, 0.0f, 5);
    young.byModel = 0x31;   // stage 1 (variant 3)
    strDrzewko* trees = Orchard({Grown(1, 3.5f, 0.0f, 5), young, Grown(0, 3.5f, 0.0f, 0), Grown(5, 3.5f, 0.0f, 5)});
    // Only worker 0 gets to choose. The other clips have not ended, so those workers leave the
    // trees alone.
    EndClip(t.OrchardWorkers[0]);
    Physics.UpdateTreePlatform(platform);
    EXPECT_STREQ(ClipOf(t.OrchardWorkers[0]), "W_idle_stoi2");
    EXPECT_EQ(trees[0].byFruit, 5);
    EXPECT_EQ(trees[1].byFruit, 5);
    EXPECT_EQ(trees[3].byFruit, 5);
    EXPECT_EQ(t.PalletBoxes[0]->iPalletTotal + t.PalletBoxes[1]->iPalletTotal, 0);
}

// A worker reaches the trees within 3.2 m of the point 1.5 m in front of
// him: worker 0 at (1, 2, 0) facing +x reaches from (2.5, 0); a tree 3.19 m
// beyond that point is picked, one 3.21 m beyond is not. Ten fruit at most
// a pick.
TEST_F(OrchardMachines, PlatformWorkersReachAroundThePointBeforeThem)
{
    const struct {
        float x;
        // Fruit left out of 12: 2 after a pick of ten, 12 when out of reach. The last case, x =
        // -0.69, is behind the worker at x = 1 and still picked, so the reach is a full circle
        // around the point.
        uint8_t left;
    } cases[] = {{2.5f + 3.19f, 2}, {2.5f + 3.21f, 12}, {2.5f - 3.19f, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        HOBJECT platform = Platform();
        ASSERT_TRUE(platform);
        strTruck& t = *platform->hTruck;
        strDrzewko* trees = Orchard({Grown(0, c.x, 0.0f, 12)});
        EndClip(t.OrchardWorkers[0]);
        Script({});
        Physics.UpdateTreePlatform(platform);
        EXPECT_EQ(trees[0].byFruit, c.left);
        EXPECT_EQ(t.PalletBoxes[0]->iPalletTotal, 12 - c.left);
        Engine.DeleteObject(platform);
    }
}

// A box is set down only above 300, and only when no pallet box lies within
// 2 m of the spot 6 m behind the machine.
TEST_F(OrchardMachines, BoxesAreSetDownAboveThreeHundredOnAFreeSpot)
{
    const struct {
        const char* what;
        uint8_t fruit;       // picked into a box of 291
        float lyingX;        // a box lying at (x, -6); 0: none
        bool setDown;
    } cases[] = {
        {"300 stays", 9, 0.0f, false},
        {"301 is set down", 10, 0.0f, true},
        {"a box 2.0 m off leaves room", 10, 2.0f, true},
        {"a box 1.9 m off takes the spot", 10, 1.9f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT platform = Platform();
        ASSERT_TRUE(platform);
        strTruck& t = *platform->hTruck;
        HOBJECT carried = t.PalletBoxes[0];
        carried->iPalletContents[0] = 280;
        carried->iPalletContents[3] = 11;
        UpdatePalletBoxContents(carried);
        HOBJECT lying = nullptr;
        if (c.lyingX != 0.0f) {
            lying = Add(kBoxFile, {c.lyingX, 0.5f, -6.0f});
            ASSERT_TRUE(lying);
            // Add makes a plain object; this mark is what makes it count as a pallet box that
            // occupies the spot.
            lying->bPalletBox = 1;
        }
        Orchard({Grown(0, 3.5f, 0.0f, c.fruit)});
        EndClip(t.OrchardWorkers[0]);
        Script({});
        Physics.UpdateTreePlatform(platform);
        // Setting down moves the contents into a new box. The carried one stays on the machine,
        // emptied, and goes on being filled.
        EXPECT_EQ(carried->iPalletTotal, c.setDown ? 0 : 291 + c.fruit);
        EXPECT_EQ(ActivePalletBoxes().size(), (c.setDown ? 3u : 2u) + (lying ? 1u : 0u));
        Engine.DeleteObject(platform);
        // A box set down or lying no longer belongs to the platform and survives its deletion, so
        // it is removed here before the next case counts boxes.
        for (HOBJECT box : ActivePalletBoxes())
            Engine.DeleteObject(box);
    }
}

TEST_F(OrchardMachines, PickFromKindEightAddsNothingToTheBox)
{
    // Makes kind 8 a valid tree, so the worker does pick it. The fruit leaves the tree but has no
    // counter in the box, so it is dropped and logged.
    DefineKinds(9);
    HOBJECT platform = Platform();
    ASSERT_TRUE(platform);
    strTruck& t = *platform->hTruck;
    strDrzewko* trees = Orchard({Grown(8, 3.5f, 0.0f, 7)});
    EndClip(t.OrchardWorkers[0]);
    Physics.UpdateTreePlatform(platform);
    EXPECT_EQ(trees[0].byFruit, 0) << "picked off the tree";
    for (int k = 0; k < 2; ++k)
        for (int32_t v : t.PalletBoxes[k]->iPalletContents)
            EXPECT_EQ(v, 0);
    EXPECT_TRUE(Logged("Pallet box has no counter for tree kind 8: 7 fruit not kept"));
}

TEST_F(OrchardMachines, FullBoxIsSetDownUnlessTheSpotIsTaken)
{
    HOBJECT platform = Platform();
    ASSERT_TRUE(platform);
    strTruck& t = *platform->hTruck;
    HOBJECT carried = t.PalletBoxes[0];
    carried->iPalletContents[0] = 280;
    carried->iPalletContents[3] = 11;
    UpdatePalletBoxContents(carried);
    // Thirty fruit last for exactly the three picks of ten that follow.
    strDrzewko* trees = Orchard({Grown(0, 3.5f, 0.0f, 30)});

    // A spot already taken: the box stays on the machine and keeps filling.
    HOBJECT lying = Add(kBoxFile, {1.5f, 0.5f, -6.5f});
    ASSERT_TRUE(lying);
    lying->bPalletBox = 1;
    EndClip(t.OrchardWorkers[0]);
    Physics.UpdateTreePlatform(platform);   // 301
    EXPECT_EQ(carried->iPalletTotal, 301);
    EXPECT_EQ(ActivePalletBoxes().size(), 3u);
    EndClip(t.OrchardWorkers[0]);
    Physics.UpdateTreePlatform(platform);   // 311
    EXPECT_EQ(carried->iPalletTotal, 311);
    EXPECT_EQ(t.PalletBoxes[0], carried);

    // The spot free: a pick that brings the box to 301 sets it down at once.
    Engine.DeleteObject(lying);
    // The two picks have brought this counter to 300. Setting it back to 280, with the 11 in the
    // other, makes 291 again, and the next ten fruit cross the limit.
    carried->iPalletContents[0] = 280;
    UpdatePalletBoxContents(carried);
    EndClip(t.OrchardWorkers[0]);
    Physics.UpdateTreePlatform(platform);   // 301
    EXPECT_EQ(trees[0].byFruit, 0);
    EXPECT_EQ(carried->iPalletTotal, 0);
    for (int32_t v : carried->iPalletContents)
        EXPECT_EQ(v, 0);
    std::vector<HOBJECT> boxes = ActivePalletBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    HOBJECT set = nullptr;
    // The new box is told from the two riding ones by elimination, as the machine keeps no pointer
    // to it.
    for (HOBJECT b : boxes)
        if (b != t.PalletBoxes[0] && b != t.PalletBoxes[1])
            set = b;
    ASSERT_TRUE(set);
    EXPECT_EQ(set->iPalletContents[0], 290);
    EXPECT_EQ(set->iPalletContents[3], 11);
    EXPECT_EQ(set->iPalletTotal, 301);
    EXPECT_EQ(set->bLoaded, 0);
    EXPECT_EQ(set->bMachineWork, 0);
    ExpectNear3(set->vPosition, {0.0f, 1.0f, -6.0f}, "6 behind, 1 above the ground");
    ASSERT_TRUE(set->pBody);
    EXPECT_FLOAT_EQ(Body(set).fMass, 400.0f);
    EXPECT_EQ(Body(set).Shape, BodyShape::Box);
    // No physics step has run since the box was made, so the downward speed was given to it when
    // it was set down.
    EXPECT_LT(Body(set).vLinearVelocity.y, 0.0f) << "pushed down";
}

TEST_F(OrchardMachines, MissingBoxIsLogged)
{
    HOBJECT platform = Platform();
    ASSERT_TRUE(platform);
    // Entry 3 exists but holds no box, while 99 is past the end of the array. Both must be logged,
    // so the number has to be checked before the array is read.
    Physics.DropPalletBox(platform, 3);
    EXPECT_TRUE(Logged("Obiekt models\\om_platform.x nie ma skrzynki #3"));
    Physics.DropPalletBox(platform, 99);
    EXPECT_TRUE(Logged("Obiekt models\\om_platform.x nie ma skrzynki #99"));
}

// ---- The bush harvester ----------------------------------------------------------------

TEST_F(OrchardMachines, BushHarvesterStripsABushIntoItsBox)
{
    HOBJECT harvester = FixtureVehicle("Krzaki", {0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(harvester);
    strTruck& t = *harvester->hTruck;
    // The harvester works for the player's own vehicle and needs no towing partner. Taking the
    // player away later has the effect that unhitching has on the platform.
    Player.m_hObject = harvester;
    // "fx0" at (1, 1, 2), "fx1" at (1.4, 1, 2.5). The tree in reach is no
    // bush; the bush 0.71 from "fx0" is.
    strDrzewko* trees = Orchard({Grown(1, 1.5f, 2.5f, 25), Grown(0, 1.0f, 2.5f, 25)});
    // The box is made even before the machine is lowered; stripping waits for CmdLowerOn.
    Physics.UpdateBushHarvester(harvester);
    ASSERT_TRUE(t.PalletBoxes[0]);
    EXPECT_EQ(t.PalletBoxCount, 1u);
    EXPECT_EQ(t.PalletBoxes[0]->bLoaded, 0);
    EXPECT_EQ(t.dwAwakeCounter, 10u);
    EXPECT_EQ(trees[0].byFruit, 25) << "not lowered";

    t.CmdLowerOn = 1;
    Physics.UpdateBushHarvester(harvester);
    EXPECT_EQ(trees[0].byFruit, 0);
    EXPECT_EQ(trees[1].byFruit, 25);
    // One unit for every six fruit, with the remainder lost: 25 / 6 gives 4. The bush itself is
    // left with none. The counter is the one for kind 1.
    EXPECT_EQ(t.PalletBoxes[0]->iPalletContents[1], 4);
    // Halfway between the two sockets: (1 + 1.4) / 2 = 1.2 and (2 + 2.5) / 2 = 2.25.
    EXPECT_EQ(Effects("afx_hedge", {1.2f, 1.0f, 2.25f}), 2);

    // No longer the player's vehicle: a box of 4 is lost.
    HOBJECT box = t.PalletBoxes[0];
    Player.m_hObject = nullptr;
    // The box holds 4, below what is worth setting down, so it is deleted with its contents and
    // nothing is left on the ground.
    Physics.UpdateBushHarvester(harvester);
    EXPECT_FALSE(box->bActive);
    EXPECT_EQ(t.PalletBoxes[0], nullptr);
    EXPECT_TRUE(ActivePalletBoxes().empty());
}

// The bush harvester strips the last bush within 1.2 m of "fx0" (1, 1, 2):
// at 1.19 m, not at 1.21 m. A full box is set down 6 m behind and 2 m to
// the right of it.
TEST_F(OrchardMachines, BushHarvesterReachAndItsBoxSetDownToTheRight)
{
    HOBJECT harvester = FixtureVehicle("Krzaki", {0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(harvester);
    strTruck& t = *harvester->hTruck;
    Player.m_hObject = harvester;
    t.CmdLowerOn = 1;
    // The bush out of reach comes last, so that it would win if it were in.
    strDrzewko* trees = Orchard({Grown(1, 1.0f, 2.0f - 1.19f, 12), Grown(1, 1.0f, 2.0f + 1.21f, 12)});
    Physics.UpdateBushHarvester(harvester);
    EXPECT_EQ(trees[0].byFruit, 0);
    EXPECT_EQ(trees[1].byFruit, 12);
    ASSERT_TRUE(t.PalletBoxes[0]);
    // 12 / 6 = 2. The bush beyond the limit adds nothing.
    EXPECT_EQ(t.PalletBoxes[0]->iPalletContents[1], 2);

    // 299 + 18 / 6: over 300, set down at (0, 0, 0) - 6 forward + 2 right,
    // 1 above the ground.
    HOBJECT carried = t.PalletBoxes[0];
    carried->iPalletContents[1] = 299;
    UpdatePalletBoxContents(carried);
    // The bush was stripped in the frame before, so it gets fruit again for the second pass: 18 /
    // 6 = 3, and 299 + 3 = 302.
    trees[0].byFruit = 18;
    Physics.UpdateBushHarvester(harvester);
    EXPECT_EQ(carried->iPalletTotal, 0);
    HOBJECT set = nullptr;
    for (HOBJECT box : ActivePalletBoxes())
        if (box != carried)
            set = box;
    ASSERT_TRUE(set);
    EXPECT_EQ(set->iPalletTotal, 302);
    ExpectNear3(set->vPosition, {2.0f, 1.0f, -6.0f}, "6 behind, 2 to the right");
}

} // namespace
