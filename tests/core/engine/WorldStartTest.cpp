// Starting and leaving worlds on the global engine: the order of the leave
// and enter steps, world recognition, the empty world "*", a world that
// fails to load, the finishing step of objects, WipeOut and the sector
// switch. The worlds are small files written into the test's game folder.
#include "core/actions/ActionContext.h"
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "core/objects/FinalizeObject.h"
#include "physics/Physics.h"
#include "physics/vehicles/PhysicsMirror.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "render/meshes/MeshMgr.h"
#include "tests/core/engine/WorldStartSteps.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/TestSupport.h"
#include "ui/AutoMap.h"
#include "world/Civilians.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Two meshes and a light.
const char* const FIRST_WORLD = "worlds\\ws_first.w";
// Gets the same text as the first world, so the expected object count is the same after a change
// of worlds.
const char* const SECOND_WORLD = "worlds\\ws_second.w";
// Each "mesh" or "light" line begins an object and the lines below it describe that object. The
// text makes three objects, which is the 3 in the expected object counts.
const char* const WORLD_TEXT =
    "mesh models\\box.x\r\nname ws_box_a\r\nxpos 1\r\nypos 0\r\nzpos 2\r\n"
    "mesh models\\box.x\r\nname ws_box_b\r\nxpos 5\r\nypos 0\r\nzpos 5\r\n"
    "light\r\nname ws_lamp\r\n";

using worldsteps::Filter;

// Counts exact matches of one step name. Zero proves that a step was left out, which a comparison
// of filtered lists would not show for a name missing from the expected list.
int CountSteps(const EngineTraceList& trace, const char* name)
{
    return static_cast<int>(std::count(trace.begin(), trace.end(), std::string(name)));
}

// Gives each test default settings, a camera at the origin and two world files, then takes down
// whatever world and objects the test left in the global engine. Tests may therefore end with a
// world loaded or with objects added by hand.
class WorldStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A line logged by an earlier test must not satisfy a check for it in this one.
        plat::RemoveFile("!console.txt");
        g_Settings = strEngineSettings{};
        g_Camera.vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
        // FinalizeObject logs a line when the player has no home object, and one test looks for
        // that line.
        Player.m_hHome = nullptr;
        // The count of moving bodies is global, and a later check expects exactly 1.
        g_ActionContext.iMovingBodies = 0;
        std::filesystem::create_directories(plat::StartFolder() + "/worlds");
        WriteWorld(FIRST_WORLD, WORLD_TEXT);
        WriteWorld(SECOND_WORLD, WORLD_TEXT);
    }
    void TearDown() override
    {
        // Comes first, because the trace belongs to the fixture and the clean-up below runs engine
        // steps that would be recorded too.
        InstallEngineTrace(nullptr);
        if (Engine.m_bWorldLoaded)
            Engine.LeaveWorld();
        Engine.m_bWorldLoaded = 0;
        // Also covers tests that add objects without starting a world, where LeaveWorld is not
        // called.
        Engine.DeleteAllObjects();
        Engine.m_CurrentWorld[0] = 0;
        plat::RemoveFile(FIRST_WORLD);
        plat::RemoveFile(SECOND_WORLD);
        g_Settings = strEngineSettings{};
        // Starting a fruit world changes this global to 2340, so the usual value is put back for
        // later tests.
        TABLET_MAP_EXTENT = 3800.0f;
    }

    static void WriteWorld(const char* gamePath, const char* text)
    {
        testsupport::WriteWholeFile(plat::NativePath(gamePath), text);
    }
    static bool Logged(const std::string& line) { return testsupport::Logged(line); }
    // The objects every world gets at its entry: the hero and its light, the
    // GPS map's marker and the townspeople's pool of bodies.
    static constexpr int ENTRY_OBJECTS = 3 + static_cast<int>(MAX_CIVILIAN_BODIES);
    // Walks all object slots of the engine and counts those in use, as free slots stay in the
    // array with bActive 0.
    static int ActiveObjects()
    {
        int count = 0;
        for (const strObject& object : Engine.m_hObjects)
            count += object.bActive ? 1 : 0;
        return count;
    }
    // Creates an object directly, without a world file. An ASSERT cannot be used in a function
    // that returns a value, so a failed creation is reported here and null is still returned;
    // callers that use the object check it again.
    static HOBJECT Add(uint8_t type, const char* file, vm::Float3 position = {0.0f, 0.0f, 0.0f},
                       uint32_t flags = OBJECT_DEFAULT_FLAGS, float lightRange = 0.0f)
    {
        strObjectParams params;
        params.ObjectType = type;
        params.iFlags = static_cast<int32_t>(flags);
        params.vPosition = position;
        params.fLightRange = lightRange;
        // Cuts a name that is too long for the field and still terminates it.
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", file);
        HOBJECT object = Engine.AddObject(&params);
        EXPECT_NE(object, nullptr) << file;
        return object;
    }

    EngineTraceList m_Trace;

private:
    ScopedStandInMeshes m_Meshes;
};

TEST_F(WorldStart, StartLeaveAndEnterRunTheirStepsInOrder)
{
    InstallEngineTrace(&m_Trace);
    // Any value other than 1 will do: the 1 checked below must then come from the world start.
    EPhysicsMirror::m_fBackCamBlend = 0.25f;
    ASSERT_TRUE(StartWorld(&Engine, FIRST_WORLD));
    const EngineTraceList first = worldsteps::WorldStartSteps(false);
    // Filter drops steps with other names but keeps repeats, so an expected step that runs twice
    // or out of order still fails.
    EXPECT_EQ(Filter(m_Trace, first), first);
    EXPECT_EQ(Engine.m_bWorldLoaded, 1);
    EXPECT_EQ(Engine.m_bWorldLoading, 0);
    EXPECT_EQ(Engine.m_bWorldReady, 0);
    EXPECT_EQ(g_Settings.GameActive, 1);
    EXPECT_STREQ(Engine.m_CurrentWorld, FIRST_WORLD);
    EXPECT_STREQ(Engine.m_WorldToStart, "");
    EXPECT_EQ(ActiveObjects(), 3 + ENTRY_OBJECTS);
    EXPECT_NE(Engine.FindObjectByName("ws_box_a", false, false), nullptr);
    EXPECT_TRUE(Physics.HasWorld());
    EXPECT_TRUE(Logged("EEngine::OnEnterWorld"));
    // The back camera aims at its far target from the first frame.
    EXPECT_FLOAT_EQ(EPhysicsMirror::m_fBackCamBlend, 1.0f);

    // The next world leaves this one first; the name may be the queue itself.
    m_Trace.clear();
    Engine.SetWorldToStart(SECOND_WORLD);
    // The argument points into m_WorldToStart, which is empty after the start, yet m_CurrentWorld
    // must end up with the full name.
    ASSERT_TRUE(StartWorld(&Engine, Engine.m_WorldToStart));
    const EngineTraceList second = worldsteps::WorldStartSteps(true);
    EXPECT_EQ(Filter(m_Trace, second), second);
    EXPECT_STREQ(Engine.m_CurrentWorld, SECOND_WORLD);
    EXPECT_STREQ(Engine.m_WorldToStart, "");
    // The same count as after the first world shows that the first world's objects are gone.
    EXPECT_EQ(ActiveObjects(), 3 + ENTRY_OBJECTS);
}

TEST_F(WorldStart, WorldsAreRecognisedByPartsOfTheirNames)
{
    // The names show the rules: "LAND" matches in capitals too, and "fruitland" holds both words
    // but counts as Europe, so "land" wins over "fruit".
    struct Case {
        const char* name;
        int32_t index;
        const char* log;
        float gpsExtent;
        uint8_t fruitStarted;
    };
    // In sequence: a later non-fruit world sets the fruit world's values back.
    const Case cases[] = {
        {"worlds\\ws_alps.w", 0, "Recognized world: Alps", 3800.0f, 0},
        {"worlds\\ws_fruit.w", 2, "Recognized world: Fruit", 2340.0f, 1},
        {"worlds\\ws_LAND.w", 1, "Recognized world: Europe", 3800.0f, 0},
        {"worlds\\ws_fruit.w", 2, "Recognized world: Fruit", 2340.0f, 1},
        {"worlds\\ws_fruitland.w", 1, "Recognized world: Europe", 3800.0f, 0},
        {"worlds\\ws_other.w", -1, "World unrecognized.", 3800.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The Europe and Fruit lines are each expected twice, so the log must start afresh for
        // each case.
        plat::RemoveFile("!console.txt");
        // None of these files exists: the name is still recognised.
        EXPECT_FALSE(StartWorld(&Engine, c.name));
        EXPECT_EQ(g_Settings.WorldIndex, c.index);
        EXPECT_TRUE(Logged(c.log));
        EXPECT_FLOAT_EQ(TABLET_MAP_EXTENT, c.gpsExtent);
        EXPECT_EQ(g_Settings.FruitWorldStarted, c.fruitStarted);
    }
}

TEST_F(WorldStart, EmptyWorldLeavesTheCurrentOneAndCreatesNothing)
{
    ASSERT_TRUE(StartWorld(&Engine, FIRST_WORLD));
    ASSERT_EQ(ActiveObjects(), 3 + ENTRY_OBJECTS);

    InstallEngineTrace(&m_Trace);
    // "*" counts as a success although no world is loaded afterwards.
    EXPECT_TRUE(StartWorld(&Engine, "*"));
    EXPECT_EQ(Engine.m_bWorldLoaded, 0);
    EXPECT_EQ(Engine.m_bWorldLoading, 0);
    EXPECT_STREQ(Engine.m_CurrentWorld, "");
    EXPECT_EQ(ActiveObjects(), 0);
    EXPECT_EQ(CountSteps(m_Trace, "EEngine::LeaveWorld"), 1);
    for (const char* step : {"EWorldMgr::LoadWorld", "ObjectMgr::LoadOm", "EEngine::OnEnterWorld", "EPhysics::Create",
                             "ERenderer::Create", "StartBezierMovers"})
        EXPECT_EQ(CountSteps(m_Trace, step), 0) << step;
    EXPECT_FALSE(Physics.HasWorld());

    // The next world has nothing to leave and creates its resources once.
    m_Trace.clear();
    ASSERT_TRUE(StartWorld(&Engine, FIRST_WORLD));
    // The empty world has left m_bWorldLoaded at 0, so this start takes the path without a leave.
    EXPECT_EQ(CountSteps(m_Trace, "EEngine::LeaveWorld"), 0);
    EXPECT_EQ(CountSteps(m_Trace, "EPhysics::Create"), 1);
    EXPECT_EQ(CountSteps(m_Trace, "ERenderer::Create"), 1);
    EXPECT_EQ(ActiveObjects(), 3 + ENTRY_OBJECTS);
}

TEST_F(WorldStart, FailedWorldLeavesNoWorldAndNoObjects)
{
    ASSERT_TRUE(StartWorld(&Engine, FIRST_WORLD));
    // The loaded world is left before the new file is read, so a failed start does not fall back
    // to the old world.
    EXPECT_FALSE(StartWorld(&Engine, "worlds\\ws_missing.w"));
    EXPECT_TRUE(Logged("WorldMgr.LoadWorld returning false"));
    EXPECT_EQ(Engine.m_bWorldLoaded, 0);
    EXPECT_EQ(Engine.m_bWorldLoading, 0);
    EXPECT_EQ(ActiveObjects(), 0);
    EXPECT_FALSE(Physics.HasWorld());
}

TEST_F(WorldStart, WipeOutDeletesObjectsAtOrBeyondTheDistance)
{
    struct Case {
        const char* what;
        uint8_t type;
        float z;       // along the camera's axis; meshes have radius sqrt(14), lights 20
        bool deletedAt50;
    };
    // The rule takes the distance as a whole number, subtracts the radius and deletes from the
    // limit on. A mesh at 53.9 gives 53 - 3.74 = 49.26 and stays, while one at 54 gives 50.26 and
    // goes. The light at 70 gives exactly 50 and goes. The one at -500 shows that direction does
    // not matter.
    const Case cases[] = {
        {"mesh 53.9: 53 - 3.74 below 50", OBJECT_MESH, 53.9f, false},
        {"mesh 54: 50.26", OBJECT_MESH, 54.0f, true},
        {"light 70: exactly 50", OBJECT_LIGHT, 70.0f, true},
        {"light 69.9: 69 - 20 below 50", OBJECT_LIGHT, 69.9f, false},
        {"mesh around the camera", OBJECT_MESH, 0.0f, false},
        {"light behind, far", OBJECT_LIGHT, -500.0f, true},
    };
    std::vector<HOBJECT> objects;
    for (const Case& c : cases)
        objects.push_back(Add(c.type, "models\\box.x", vm::Float3{0.0f, 0.0f, c.z}));
    WipeOut(&Engine, 50.0f);
    // Objects were added in the order of the cases, so the same index pairs them. A deleted object
    // is recognised by bActive 0 in its slot.
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_EQ(objects[i]->bActive == 0, cases[i].deletedAt50) << cases[i].what;
    EXPECT_TRUE(Logged("WipeOut complete for 50.000000"));

    // Distance 0 takes everything, the object around the camera too; the
    // console command reaches the same function.
    Console.SetVariable("WipeOut", "0", 0);
    // The mesh at the camera gives 0 - 3.74, which is below 0 and would stay under the usual rule,
    // so distance 0 has to be treated apart.
    EXPECT_EQ(ActiveObjects(), 0);
    EXPECT_TRUE(Logged("WipeOut complete for 0.000000"));
}

TEST_F(WorldStart, SectorsAreHiddenAndShown)
{
    HOBJECT a = Add(OBJECT_MESH, "models\\box.x");
    HOBJECT b = Add(OBJECT_LIGHT, "");
    HOBJECT other = Add(OBJECT_MESH, "models\\box.x");
    a->bSector = 3;
    b->bSector = 3;
    other->bSector = 4;
    // Hides by sector number whatever the object's type, here a mesh and a light, and leaves
    // sector 4 alone.
    SetSectorHidden(true, 3);
    EXPECT_EQ(a->bSectorHidden, 1);
    EXPECT_EQ(b->bSectorHidden, 1);
    EXPECT_EQ(other->bSectorHidden, 0);
    SetSectorHidden(false, 3);
    EXPECT_EQ(a->bSectorHidden, 0);
    EXPECT_EQ(b->bSectorHidden, 0);
    // The console commands reach it.
    Console.SetVariable("SectorHide", "4", 0);
    EXPECT_EQ(other->bSectorHidden, 1);
    // Sector 3 was shown again before, and hiding sector 4 must not touch it.
    EXPECT_EQ(a->bSectorHidden, 0);
    Console.SetVariable("SectorShowAll", "", 0);
    EXPECT_EQ(other->bSectorHidden, 0);
}

TEST_F(WorldStart, FinishingFixesRangesOfLightsAndProjectors)
{
    struct Case {
        const char* what;
        uint8_t type;
        float madeRange;
        bool worldFile;
        int32_t finishedRange;
    };
    // The pairs sit on both sides of each limit. A light made with 1 becomes 60, while 2 is kept.
    // A projector from a world file is raised to 180 at 80 but kept at 81, and one made in the
    // game keeps even 50.
    const Case cases[] = {
        {"light made with 1", OBJECT_LIGHT, 1.0f, false, 60},
        {"light made with 0 (80)", OBJECT_LIGHT, 0.0f, false, 80},
        {"light made with 2", OBJECT_LIGHT, 2.0f, false, 2},
        {"world-file projector 80", OBJECT_PROJECTOR, 80.0f, true, 180},
        {"world-file projector 81", OBJECT_PROJECTOR, 81.0f, true, 81},
        {"projector made in game, 50", OBJECT_PROJECTOR, 50.0f, false, 50},
    };
    for (const Case& c : cases) {
        HOBJECT object = Add(c.type, "lamp", vm::Float3{0.0f, 0.0f, 0.0f}, OBJECT_DEFAULT_FLAGS, c.madeRange);
        ASSERT_NE(object, nullptr);
        // Objects made by Add do not come from a world file, so the mark is set by hand. It must
        // be there before FinalizeObject, which decides by it.
        object->bWorldFile = c.worldFile ? 1 : 0;
        FinalizeObject(object);
        EXPECT_EQ(object->bFinished, 1) << c.what;
        EXPECT_EQ(object->iLightRange, c.finishedRange) << c.what;
    }
}

TEST_F(WorldStart, FinishingMarksVegetationAndGivesStaticBodies)
{
    // Drawable and asking for collision. The cases start from these flags to show which objects
    // lose the collision bit and which get a body.
    constexpr uint32_t BODY = OBJFLAG_DRAWABLE | OBJFLAG_COLLISION;
    struct Case {
        const char* file;
        uint32_t flags;
        bool treeInFile;         // "is_it_tree" was given
        int transparentSubset;   // 1: the mesh's one subset is transparent, 0: opaque, -1: no subsets
        uint8_t vegetation, tall, hedge;
        bool keepsCollisionBit;
        BodyShape body;          // Other: none
    };
    // The trees folder is recognised in any case of letters; its meshes become vegetation and lose
    // the collision bit, and "hedge" in the name marks a hedge. Trees marked in the file keep the
    // bit but get no body either, and only the one with an opaque subset is tall. Of the others,
    // the trimesh flag chooses a triangle mesh, its absence a box, and without the collision bit
    // there is no body.
    const Case cases[] = {
        {"prefabs\\trees\\hedge001_nocenter.x", BODY, false, -1, 1, 0, 1, false, BodyShape::Other},
        {"PREFABS\\Trees\\bush006_nocenter.x", BODY, false, -1, 1, 0, 0, false, BodyShape::Other},
        {"ws\\tree_trunk.x", BODY, true, 0, 1, 1, 0, true, BodyShape::Other},
        {"ws\\tree_leaves.x", BODY, true, 1, 1, 0, 0, true, BodyShape::Other},
        {"ws\\wall.x", BODY | OBJFLAG_TRIMESH_BODY, false, -1, 0, 0, 0, true, BodyShape::TriangleMesh},
        {"ws\\crate.x", BODY, false, -1, 0, 0, 0, true, BodyShape::Box},
        {"ws\\grass.x", OBJFLAG_DRAWABLE, false, -1, 0, 0, 0, false, BodyShape::Other},
    };
    // These tests start no world, so the physics has to be created here before any body can be
    // made.
    Physics.Create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        HOBJECT object = Add(OBJECT_MESH, c.file, vm::Float3{0.0f, 0.0f, 0.0f}, c.flags);
        ASSERT_NE(object, nullptr);
        // Stands for the mark a world file would give, and must be set before the object is
        // finished.
        object->bVegetation = c.treeInFile ? 1 : 0;
        if (c.transparentSubset >= 0) {
            object->pStrMesh->dwNumSubsets = 1;   // the stand-in mesh is 4 high
            object->pStrMesh->SubsetTransparent[0] = static_cast<uint8_t>(c.transparentSubset);
        }
        // One triangle to collide with.
        object->pStrMesh->CollisionVertices = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}};
        object->pStrMesh->CollisionIndices = {0, 1, 2};
        FinalizeObject(object);
        EXPECT_EQ(object->bVegetation, c.vegetation);
        EXPECT_EQ(object->bTallVegetation, c.tall);
        EXPECT_EQ(object->bHedge, c.hedge);
        EXPECT_EQ((object->dwFlags & OBJFLAG_COLLISION) != 0, c.keepsCollisionBit);
        // Without a body GetBodyInfo returns false, and the record is then expected to show shape
        // Other and no user object.
        strBodyInfo body;
        EXPECT_EQ(GetBodyInfo(object->pBody, &body), c.body != BodyShape::Other);
        EXPECT_EQ(body.Shape, c.body);
        EXPECT_EQ(object->bStaticBody, c.body != BodyShape::Other ? 1 : 0);
        EXPECT_EQ(body.hUser, c.body != BodyShape::Other ? object : nullptr);
        // Kept in a local, because the mesh is still needed after its object has been deleted.
        strMesh* mesh = object->pStrMesh;
        Engine.DeleteObject(object);
        ReleaseMeshPhysics(mesh);   // the stand-in meshes outlive the test
    }
    Physics.Delete();
    // Without the player's home object every finished mesh says so.
    EXPECT_TRUE(Logged("BRAK Player.Home()"));

    // A skinned model from "models\" gets no collision body and range 400.
    HOBJECT man = Add(OBJECT_SKINMESH, "models\\man.x", vm::Float3{0.0f, 0.0f, 0.0f}, BODY);
    ASSERT_NE(man, nullptr);
    FinalizeObject(man);
    // The bit was set in the flags given to Add, so finishing the object must have removed it.
    EXPECT_EQ(man->dwFlags & OBJFLAG_COLLISION, 0u);
    EXPECT_EQ(man->iLightRange, 400);
}

TEST_F(WorldStart, FinishedStaticBodiesGetTheirUpdateDistanceByRadius)
{
    struct Case {
        float radius;
        int32_t range;
    };
    // Each limit is "below": a radius at the limit takes the next range.
    const Case cases[] = {{0.3f, 120}, {0.4f, 190}, {0.9f, 190}, {1.0f, 280}, {1.5f, 280}, {2.0f, 580},
                          {5.0f, 580}, {6.0f, 880}, {9.0f, 880}, {9.99f, 880}, {10.0f, 55}};
    Physics.Create();
    for (const Case& c : cases) {
        HOBJECT object = Add(OBJECT_MESH, "models\\box.x", vm::Float3{0.0f, 0.0f, 0.0f}, OBJFLAG_DRAWABLE, 55.0f);
        ASSERT_NE(object, nullptr);
        Physics.AddBoxBody(object);
        // Set after the body is made and just before finishing, so the range follows this number
        // and not the size of the mesh.
        object->fRadius = c.radius;
        FinalizeObject(object);
        EXPECT_EQ(object->iLightRange, c.range) << c.radius;
    }
    // A moving body is counted instead.
    HOBJECT moving = Add(OBJECT_MESH, "models\\box.x", vm::Float3{0.0f, 0.0f, 0.0f}, OBJFLAG_DRAWABLE, 55.0f);
    ASSERT_NE(moving, nullptr);
    Physics.AddPhysicsObject(moving, nullptr);
    FinalizeObject(moving);
    // Exactly 1 also shows that the static bodies finished in the loop were not counted.
    EXPECT_EQ(g_ActionContext.iMovingBodies, 1);
    // A moving body takes no range from the radius table and keeps the 55 it was made with.
    EXPECT_EQ(moving->iLightRange, 55);
    Physics.Delete();
}

} // namespace
