// The upgradeable and fruit buildings: registration by model file near
// "home" and in the world "fruit", the level meshes, the conveyor belts of
// the fruit factories (the test's world "worlds\fruit.w": four factories and
// the markers of their 16 belts), the daily fruit processing, the frame-30
// re-apply of a loaded game, and the saved levels (the stream's last
// section, 32 bytes) and side file ".fbm" (88 bytes), whose images are
// written out by hand below. Every model file is a box of the test's mesh
// manager.
#include "tests/farm/FarmTestSupport.h"
#include "farm/FBMgr.h"

#include "core/app/App.h"
#include "core/base/SaveStream.h"
#include "core/objects/FinalizeObject.h"
#include "core/objects/Object.h"
#include "render/frame/Camera.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "world/GameState.h"
#include "world/ProfileMgr.h"
#include "world/WorldMgr.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace physicstest;
namespace fs = std::filesystem;

// One model serves for the "home" object and for all the belt markers, so the name alone tells
// these objects apart.
constexpr char MARKER_FILE[] = "prefabs\\special\\marker.x";
constexpr char BUILDINGS[] = "prefabs\\world\\buildings\\";
constexpr float TWO_PI = 6.2831855f;

// Takes the bare mesh name: "shed_upg1" gives "prefabs\world\buildings\shed_upg1_nocenter.x". The
// expected file names below are built the same way, so input and check cannot drift apart.
std::string Building(const char* mesh) { return std::string(BUILDINGS) + mesh + "_nocenter.x"; }

// The fixture world "fruit": the four factories far from each other, then
// the start and stop markers of their belts, each belt 10 m along x.
struct strBelt {
    // Start of the marker names: with "_start" or "_stop" and the belt's number from 1 it gives,
    // for example, "fruit_conv_jam_stop2".
    const char* prefix;
    // The four counts add up to 5 + 3 + 3 + 5 = 16, which exactly fills the belt table; the tests
    // of a full table depend on that sum.
    int count;
    float x, z;   // the first belt's start; belt n lies 5 m further along z
};
constexpr strBelt BELTS[] = {
    {"fruit_conv_frozen", 5, 1000.0f, 0.0f},
    {"fruit_conv_canned", 3, -1000.0f, 0.0f},
    {"fruit_conv_jam", 3, 0.0f, 1000.0f},
    {"fruit_conv_syrup", 5, 0.0f, -1000.0f},
};
// Runs parallel to BELTS: index f names the same factory in both lists, and also its entry in the
// building table and kind 9 + f. A change of order here has to be made in BELTS and in the tests'
// own lists as well.
constexpr const char* FACTORIES[] = {"fruit_frozen_upg0", "fruit_canned_upg0", "fruit_jam_upg0", "fruit_syrup_upg0"};

// n counts from 1, as the marker names do. Jam belt 3 therefore starts at (0, 2, 1000 + 5 x 2) =
// (0, 2, 1010).
vm::Float3 BeltStart(const strBelt& belt, int n) { return {belt.x, 2.0f, belt.z + 5.0f * static_cast<float>(n - 1)}; }
vm::Float3 BeltStop(const strBelt& belt, int n) { return {belt.x + 10.0f, 2.0f, belt.z + 5.0f * static_cast<float>(n - 1)}; }

std::string FruitWorld()
{
    std::string text = "// The fruit factories' test world.\r\n";
    char line[512];
    // The factories are written before the markers and in table order, and the tests rely on
    // building entry f being factory f. The range of 600 matters too: a mesh of range 0 is not
    // registered. Each factory stands 20 m before its first belt.
    for (int f = 0; f < 4; ++f) {
        std::snprintf(line, sizeof(line),
                      "mesh %s\r\nname factory%i\r\nxpos %g\r\nypos 0\r\nzpos %g\r\ndisappear_range 600\r\nflags 5\r\n\r\n",
                      Building(FACTORIES[f]).c_str(), f, BELTS[f].x - 20.0f, BELTS[f].z);
        text += line;
    }
    // Each belt gives two markers, start and then stop, so 32 in all. A belt is found through
    // these names when its factory is built, so the spelling has to match what the building code
    // looks up.
    for (const strBelt& belt : BELTS)
        for (int n = 1; n <= belt.count; ++n)
            for (bool stop : {false, true}) {
                const vm::Float3 at = stop ? BeltStop(belt, n) : BeltStart(belt, n);
                std::snprintf(line, sizeof(line), "mesh %s\r\nname %s_%s%i\r\nxpos %g\r\nypos %g\r\nzpos %g\r\nflags 1\r\n\r\n",
                              MARKER_FILE, belt.prefix, stop ? "stop" : "start", n, at.x, at.y, at.z);
                text += line;
            }
    return text;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    const std::string text = testsupport::ReadWholeFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The folder is made first, because a test may write to "save" in the game folder before that
    // folder exists.
    fs::create_directories(fs::path(path).parent_path());
    testsupport::WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

class FBMgrTest : public PhysicsWorld {
protected:
    // Home lies at the origin, so a building's distance from home is simply the length of its x
    // and z. The camera waits 5000 m up, far beyond the 80 m within which crates are shown and
    // moved, until a test places it.
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        Clear();
        g_Settings.FruitWorldStarted = 0;
        m_hHome = Add(MARKER_FILE, {0.0f, 0.0f, 0.0f});
        std::snprintf(m_hHome->szName, sizeof(m_hHome->szName), "%s", "home");
        Player.m_hHome = m_hHome;
        m_SavedCamera = g_Camera.vPosition;
        g_Camera.vPosition = vm::Float3{0.0f, 5000.0f, 0.0f};
    }
    // The buildings, the player's home, the settings and the camera are globals that outlive the
    // test, so each one changed here is put back. Crates are engine objects, so the belts are
    // emptied before the base class takes the world down.
    void TearDown() override
    {
        g_FBMgr.DeleteConveyors();
        Clear();
        Player.m_hHome = nullptr;
        SaveMgr.m_bWorldFromSave = 0;
        g_Camera.vPosition = m_SavedCamera;
        g_Settings.FruitWorldStarted = 0;
        PhysicsWorld::TearDown();
    }
    // Stocks and fruit inputs are zeroed one by one, so the tests do not depend on Reset for them.
    // Tests with a table of cases call this before each case, since they expect the building
    // entries to count from 0 and the other levels to be 0.
    static void Clear()
    {
        g_FBMgr.DeleteConveyors();
        g_FBMgr.Reset();
        for (uint32_t& stock : g_FBMgr.m_ProductStock)
            stock = 0;
        for (uint32_t& input : g_FBMgr.m_FruitInput)
            input = 0;
    }

    // A world-file mesh with its range, finished as the engine finishes it
    // (which offers it to the buildings).
    static HOBJECT Offer(const std::string& file, vm::Float3 at, int32_t range = 600, bool tree = false,
                         bool worldFile = true)
    {
        HOBJECT object = Add(file.c_str(), at);
        // Registration judges the object by these three fields, so they have to be set before
        // RegisterBuilding. An object that is refused is still returned, and stays in the world
        // for the caller to delete.
        object->bWorldFile = worldFile ? 1 : 0;
        object->iLightRange = range;
        object->bVegetation = tree ? 1 : 0;
        g_FBMgr.RegisterBuilding(object);
        return object;
    }

    // "worlds\fruit.w" read into the table and its meshes finished, in the
    // world "fruit"; the markers named in `missing` are then deleted.
    void LoadFruitWorld(std::initializer_list<const char*> missing = {})
    {
        // The fruit kinds register in the world "fruit" alone, so the flag has to be set before
        // the meshes are finished. Without a home object no distance is measured.
        g_Settings.FruitWorldStarted = 1;
        Player.m_hHome = nullptr;
        fs::create_directories(plat::NativePath("worlds"));
        testsupport::WriteWholeFile(plat::NativePath("worlds\\fruit.w"), FruitWorld());
        ASSERT_TRUE(WorldMgr.LoadWorld("worlds\\fruit.w"));
        // Finishing a mesh is what offers it to the building table. The test of bWorldFile keeps
        // this to the meshes that came from the world file.
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
            if (Engine.m_hObjects[i].bActive && Engine.m_hObjects[i].bWorldFile)
                FinalizeObject(&Engine.m_hObjects[i]);
        // The markers can be deleted this late because belts look them up when a level is applied,
        // not when the world is loaded.
        for (const char* name : missing)
            Engine.DeleteObject(Engine.FindObjectByName(name, false, false));
        // Just the four factories count: the 32 markers pass through the same finishing and are
        // not registered.
        ASSERT_EQ(g_FBMgr.m_dwBuildings, 4u);
    }

    static int BeltsInUse()
    {
        int n = 0;
        // bInUse is 0 or 1, so the sum is the number of belts.
        for (const strFBConveyor& belt : g_FBMgr.m_Conveyors)
            n += belt.bInUse;
        return n;
    }

    HOBJECT m_hHome = nullptr;
    vm::Float3 m_SavedCamera{};
};

// ---- Registration ---------------------------------------------------------------

TEST_F(FBMgrTest, RegistrationByModelFileNearHomeAndInTheFruitWorld)
{
    struct Case {
        const char* what;
        std::string file;
        vm::Float3 at;
        int32_t range;
        bool tree, worldFile, fruitWorld, home;
        int32_t kind;   // -1: not registered
    };
    // The distance is flat: 150 and 200 across give exactly 250, which still counts, although the
    // height of 40 would make it 253.2. With 200.1 it is 250.08 and the shed is refused. Factories
    // ignore the distance but need the fruit world, while yard buildings keep the 250 m rule there
    // too. The kind follows from the building's name at whichever upgrade number, as the gas
    // station's "upg2" shows.
    const Case cases[] = {
        {"shed 250.0 from home", Building("shed_upg1"), {150.0f, 40.0f, 200.0f}, 600, false, true, false, true, 0},
        {"shed 250.1 from home", Building("shed_upg1"), {150.0f, 0.0f, 200.1f}, 600, false, true, false, true, -1},
        {"no home marker", Building("shed_upg1"), {5000.0f, 0.0f, 0.0f}, 600, false, true, false, false, 0},
        {"gas station", Building("gas_station_upg2"), {10.0f, 0.0f, 0.0f}, 600, false, true, false, true, 1},
        {"car service", Building("car_service_home_upg1"), {10.0f, 0.0f, 0.0f}, 600, false, true, false, true, 2},
        {"sheep barn", Building("sheep_barn_upg3"), {10.0f, 0.0f, 0.0f}, 600, false, true, false, true, 3},
        {"cowshed, any case", "PREFABS\\World\\Buildings\\CowShed_Upg1_nocenter.x", {10.0f, 0.0f, 0.0f}, 600, false,
         true, false, true, 4},
        {"henhouse", Building("henhouse_upg1"), {10.0f, 0.0f, 0.0f}, 600, false, true, false, true, 5},
        {"stable", Building("stable_upg1"), {10.0f, 0.0f, 0.0f}, 600, false, true, false, true, 6},
        {"biorefinery", Building("biorafinery_upg1"), {10.0f, 0.0f, 0.0f}, 600, false, true, false, true, 7},
        {"another mesh", "prefabs\\world\\buildings\\shed_nocenter.x", {10.0f, 0.0f, 0.0f}, 600, false, true, false,
         true, -1},
        {"range 0 (0.5 in the world file)", Building("shed_upg1"), {10.0f, 0.0f, 0.0f}, 0, false, true, false, true,
         -1},
        {"range 1", Building("shed_upg1"), {10.0f, 0.0f, 0.0f}, 1, false, true, false, true, 0},
        {"is_it_tree", Building("shed_upg1"), {10.0f, 0.0f, 0.0f}, 600, true, true, false, true, -1},
        {"not from the world file", Building("shed_upg1"), {10.0f, 0.0f, 0.0f}, 600, false, false, false, true, -1},
        {"a factory in the world land", Building("fruit_frozen_upg0"), {10.0f, 0.0f, 0.0f}, 600, false, true, false,
         true, -1},
        {"frozen fruit, far, world fruit", Building("fruit_frozen_upg0"), {9000.0f, 0.0f, 0.0f}, 600, false, true,
         true, true, 9},
        {"canned fruit", Building("fruit_canned_upg0"), {9000.0f, 0.0f, 0.0f}, 600, false, true, true, true, 10},
        {"jam", Building("fruit_jam_upg1"), {9000.0f, 0.0f, 0.0f}, 600, false, true, true, true, 11},
        {"syrup", Building("fruit_syrup_upg0"), {9000.0f, 0.0f, 0.0f}, 600, false, true, true, true, 12},
        {"a yard building far, world fruit", Building("shed_upg1"), {300.0f, 0.0f, 0.0f}, 600, false, true, true,
         true, -1},
        {"a yard building near, world fruit", Building("stable_upg1"), {30.0f, 0.0f, 0.0f}, 600, false, true, true,
         true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the table, so that the case's building, if it is taken, is entry 0.
        Clear();
        g_Settings.FruitWorldStarted = c.fruitWorld ? 1 : 0;
        Player.m_hHome = c.home ? m_hHome : nullptr;
        const HOBJECT object = Offer(c.file, c.at, c.range, c.tree, c.worldFile);
        if (c.kind < 0) {
            // A refused mesh leaves no trace in the table, whichever rule turned it down.
            EXPECT_EQ(g_FBMgr.m_dwBuildings, 0u);
        } else {
            ASSERT_EQ(g_FBMgr.m_dwBuildings, 1u);
            const strFBBuilding& b = g_FBMgr.m_Buildings[0];
            EXPECT_EQ(b.kind, c.kind);
            EXPECT_EQ(b.hObject, object);
            ExpectNear3(b.vPosition, c.at, "position");
            EXPECT_EQ(b.hExtra[0], nullptr);
        }
        Engine.DeleteObject(object);
    }
}

TEST_F(FBMgrTest, The33rdBuildingStaysAWorldObject)
{
    // The sheds stand at x 0 to 31 and z 20, at most 37 m from home, so each of them passes the
    // distance rule and fills an entry.
    for (int i = 0; i < MAX_FB_BUILDINGS; ++i)
        Offer(Building("shed_upg1"), {static_cast<float>(i), 0.0f, 20.0f});
    ASSERT_EQ(g_FBMgr.m_dwBuildings, 32u);
    EXPECT_FALSE(Logged("MAX_FB_BUILDINGS EXCEEDED!"));
    // 54 m from home and otherwise like the others, so the full table is the one reason to refuse
    // it.
    const HOBJECT extra = Offer(Building("shed_upg1"), {50.0f, 0.0f, 20.0f});
    EXPECT_TRUE(Logged("MAX_FB_BUILDINGS EXCEEDED!"));
    EXPECT_EQ(g_FBMgr.m_dwBuildings, 32u);
    // A level applied to the 32 leaves the 33rd's own mesh in place.
    g_FBMgr.SetUpgradeLevel(0, 1);
    // Applying a level replaces the objects held in the table. The refused shed is not in it, so
    // it keeps its own model while entry 31, the last one, changes.
    EXPECT_EQ(extra->bActive, 1);
    EXPECT_STREQ(extra->szFileName, Building("shed_upg1").c_str());
    EXPECT_STREQ(g_FBMgr.m_Buildings[31].hObject->szFileName, Building("shed_upg3").c_str());
}

// ---- Levels ---------------------------------------------------------------------

TEST_F(FBMgrTest, LevelsChooseTheMeshesOfEveryBuildingOfTheKind)
{
    struct Case {
        const char* what;
        int32_t kind, level;
        // False for kinds that have no level of their own here: nothing is written to the level
        // table.
        bool stored;          // levels[kind] becomes the level
        const char* mesh;     // the building's new mesh; null: the meshes stay
        const char* line;
    };
    // The level is not the number in the file name: shed level 0 is "upg1" and level 1 is "upg3",
    // henhouse level 2 is "upg5", cowshed level 2 is "upg3". A level without a mesh, such as 5 or
    // -1, is still stored and the objects stay. Kind 8 is passed over silently, while kinds
    // outside 0 to 12 are logged.
    const Case cases[] = {
        {"shed level 1", 0, 1, true, "shed_upg3", nullptr},
        {"shed level 0", 0, 0, true, "shed_upg1", nullptr},
        {"henhouse level 2", 5, 2, true, "henhouse_upg5", nullptr},
        {"cowshed level 2", 4, 2, true, "cowshed_upg3", nullptr},
        {"biorefinery level 1", 7, 1, true, "biorafinery_upg2", nullptr},
        {"sheep barn level 5", 3, 5, true, nullptr, nullptr},
        {"stable level -1", 6, -1, true, nullptr, nullptr},
        {"gas station level 2", 1, 2, true, nullptr, nullptr},
        {"kind 8", 8, 1, false, nullptr, nullptr},
        {"kind 13", 13, 1, false, nullptr, "FBMgr::SetUpgradeLevel - no such building kind 13"},
        {"kind -1", -1, 1, false, nullptr, "FBMgr::SetUpgradeLevel - no such building kind -1"},
    };
    // Indexed by kind, 0 to 7, so files[b.kind] is the model a building had before the level was
    // applied.
    const char* const files[] = {"shed_upg1", "gas_station_upg1", "car_service_home_upg1", "sheep_barn_upg1",
                                 "cowshed_upg1", "henhouse_upg1", "stable_upg1", "biorafinery_upg1"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        // The log is removed for each case, so a line found afterwards was written by this case.
        plat::RemoveFile("!console.txt");
        // Two buildings of each yard kind, each turned its own way.
        std::vector<HOBJECT> placed;
        for (int k = 0; k < 8; ++k)
            for (int twin = 0; twin < 2; ++twin) {
                // The farthest pair lies at x 70 and z 30, 76 m from home, so all sixteen are
                // registered.
                HOBJECT object = Offer(Building(files[k]), {10.0f * static_cast<float>(k), 1.0f, 30.0f * twin});
                const vm::Float3 up{0.0f, 1.0f, 0.0f};
                // Kind k is turned by 0.1 x (k + 1), from 0.1 for the shed to 0.8 for the
                // biorefinery. No angle is 0, so a new mesh placed without its building's turn
                // would fail the check below.
                RotateOrientationAxis(&up, &object->Orientation, 0.1f * static_cast<float>(k + 1));
                UpdateObjectMatrix(object);
                // Offer registered the object before it was turned, so the record still holds the
                // old orientation. A new mesh takes its orientation from the record, not from the
                // object it replaces.
                g_FBMgr.m_Buildings[g_FBMgr.m_dwBuildings - 1].Orientation = object->Orientation;
                placed.push_back(object);
            }
        ASSERT_EQ(g_FBMgr.m_dwBuildings, 16u);
        const uint32_t objects = Engine.m_TotalObjects;

        g_FBMgr.SetUpgradeLevel(c.kind, c.level);

        for (int32_t k = 0; k < FB_KINDS; ++k)
            EXPECT_EQ(g_FBMgr.m_UpgradeLevels[k], c.stored && k == c.kind ? c.level : 0) << k;
        // A yard building is one mesh before and after, so the replacement must leave the number
        // of objects unchanged; a higher count would mean that old meshes stayed in the world.
        EXPECT_EQ(Engine.m_TotalObjects, objects);
        for (uint32_t i = 0; i < 16; ++i) {
            const strFBBuilding& b = g_FBMgr.m_Buildings[i];
            // Covers the other kinds in each case, and all sixteen buildings when the level has no
            // mesh: same handle, still active, same file.
            if (!c.mesh || b.kind != c.kind) {
                EXPECT_EQ(b.hObject, placed[i]) << i;
                EXPECT_EQ(placed[i]->bActive, 1) << i;
                EXPECT_STREQ(placed[i]->szFileName, Building(files[b.kind]).c_str()) << i;
                continue;
            }
            // The world's own object is gone (the new mesh may take its slot).
            ASSERT_NE(b.hObject, nullptr);
            EXPECT_STREQ(b.hObject->szFileName, Building(c.mesh).c_str());
            EXPECT_EQ(b.hObject->dwFlags, 0x0Du);
            EXPECT_EQ(b.hObject->bVisible, 1);
            ExpectNear3(b.hObject->vPosition, b.vPosition, "placed at the building");
            ExpectNear3(b.hObject->vScale, {1.0f, 1.0f, 1.0f}, "scale");
            // Steps through x, y, z and w from the address of x, which relies on the four floats
            // lying one after another in that order.
            for (int q = 0; q < 4; ++q)
                EXPECT_NEAR((&b.hObject->Orientation.qRotation.x)[q], (&b.Orientation.qRotation.x)[q], 1e-6f);
            EXPECT_EQ(b.hExtra[0], nullptr);
        }
        if (c.line) {
            EXPECT_TRUE(Logged(c.line));
        }
        // Deletes through the table and not through `placed`, because the handles in `placed` are
        // stale for the buildings that were replaced.
        for (uint32_t i = 0; i < 16; ++i)
            Engine.DeleteObject(g_FBMgr.m_Buildings[i].hObject);
        EXPECT_EQ(Engine.m_TotalObjects, objects - 16);
    }
}

// ---- Fruit factories and their belts --------------------------------------------------

TEST_F(FBMgrTest, BuildingTheFourFactoriesFillsTheBeltTable)
{
    LoadFruitWorld();
    // These lists share the factory index f with BELTS. The product constants are looked up by
    // name because the order of the stocks differs: frozen, canned, syrup, jam.
    const int32_t kinds[] = {9, 10, 11, 12};
    const int32_t products[] = {FB_PRODUCT_FROZEN, FB_PRODUCT_CANNED, FB_PRODUCT_JAM, FB_PRODUCT_SYRUP};
    const char* const crates[] = {"fruit_conv_frozen", "fruit_conv_canned", "fruit_conv_jam", "fruit_conv_syrup"};
    const char* const built[] = {"fruit_frozen_upg1", "fruit_canned_upg1", "fruit_jam_upg1", "fruit_syrup_upg1"};
    int belt = 0;
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(built[f]);
        EXPECT_EQ(g_FBMgr.m_Buildings[f].kind, kinds[f]);
        const uint32_t objects = Engine.m_TotalObjects;
        g_FBMgr.SetUpgradeLevel(kinds[f], 1);
        // The factory's own object becomes four meshes, and each belt ten crates.
        EXPECT_EQ(Engine.m_TotalObjects, objects + 3 + 10 * static_cast<uint32_t>(BELTS[f].count));
        const strFBBuilding& b = g_FBMgr.m_Buildings[f];
        ASSERT_NE(b.hObject, nullptr);
        EXPECT_STREQ(b.hObject->szFileName, Building(built[f]).c_str());
        const char* const suffixes[] = {"a", "b", "c"};
        const uint32_t flags[] = {0x0D, 0x8D, 0x0D};
        for (int e = 0; e < 3; ++e) {
            ASSERT_NE(b.hExtra[e], nullptr);
            EXPECT_STREQ(b.hExtra[e]->szFileName, Building((std::string(built[f]) + suffixes[e]).c_str()).c_str());
            EXPECT_EQ(b.hExtra[e]->dwFlags, flags[e]);
            ExpectNear3(b.hExtra[e]->vPosition, b.vPosition, "extra mesh at the building");
        }
        // `belt` runs on across the factories, since new belts take the next free entry: frozen 0
        // to 4, canned 5 to 7, jam 8 to 10, syrup 11 to 15. The order of the SetUpgradeLevel calls
        // decides this layout.
        for (int n = 1; n <= BELTS[f].count; ++n, ++belt) {
            const strFBConveyor& c = g_FBMgr.m_Conveyors[belt];
            ASSERT_EQ(c.bInUse, 1) << n;
            EXPECT_EQ(c.product, products[f]);
            ExpectNear3(c.vStart, BeltStart(BELTS[f], n), "start");
            ExpectNear3(c.vStop, BeltStop(BELTS[f], n), "stop");
            for (int i = 0; i < FB_CRATES; ++i) {
                ASSERT_NE(c.hCrates[i], nullptr);
                EXPECT_STREQ(c.hCrates[i]->szFileName,
                             (std::string("prefabs\\world\\objects\\") + crates[f] + "_nocenter.x").c_str());
                EXPECT_EQ(c.hCrates[i]->dwFlags, 0x81u);
                // Progress is the share of the way from start to stop. Ten crates a tenth apart
                // stand 1 m from each other on a 10 m belt, so crate i is i metres past the start.
                EXPECT_FLOAT_EQ(c.fProgress[i], 0.1f * static_cast<float>(i));
                // Start + 10 m x 0.1 i along x.
                ExpectNear3(c.hCrates[i]->vPosition,
                            {BeltStart(BELTS[f], n).x + static_cast<float>(i), 2.0f, BeltStart(BELTS[f], n).z},
                            "crate");
                // Frozen-fruit crates do not turn. The others begin at an angle that is not fixed,
                // so the test can check just its range, from 0 up to but not including a full
                // turn.
                if (products[f] == FB_PRODUCT_FROZEN)
                    EXPECT_EQ(c.fSpin[i], 0.0f);
                else
                    EXPECT_TRUE(c.fSpin[i] >= 0.0f && c.fSpin[i] < TWO_PI) << c.fSpin[i];
            }
        }
    }
    EXPECT_EQ(BeltsInUse(), 16);
    EXPECT_FALSE(Logged("MAX_FB_TASMOCIAG EXCEEDED!"));

    // The frozen-fruit level once more: new meshes, no seventeenth belt.
    const uint32_t objects = Engine.m_TotalObjects;
    // All sixteen entries are taken, so each of the five frozen belts finds no room and logs once.
    // The four factory meshes are replaced by four new ones, so the number of objects stays the
    // same. Applying a level again does not clear the factory's earlier belts.
    g_FBMgr.SetUpgradeLevel(9, 1);
    EXPECT_EQ(CountLogged("MAX_FB_TASMOCIAG EXCEEDED!"), 5);
    EXPECT_EQ(Engine.m_TotalObjects, objects);
    EXPECT_EQ(BeltsInUse(), 16);

    // Leaving the world deletes every crate.
    g_FBMgr.DeleteConveyors();
    // Sixteen belts with ten crates each make 160 objects. The handles must be cleared too, since
    // the engine can give a freed slot to another object.
    EXPECT_EQ(BeltsInUse(), 0);
    EXPECT_EQ(Engine.m_TotalObjects, objects - 160);
    for (const strFBConveyor& c : g_FBMgr.m_Conveyors)
        for (HOBJECT crate : c.hCrates)
            EXPECT_EQ(crate, nullptr);
}

TEST_F(FBMgrTest, AMissingMarkerLeavesItsBeltUnbuilt)
{
    // Each of the two belts lacks one of its ends, once the stop and once the start. Either is
    // enough to leave the belt out, so 16 - 2 = 14 are built.
    LoadFruitWorld({"fruit_conv_jam_stop2", "fruit_conv_syrup_start5"});
    for (int32_t kind : {9, 10, 11, 12})
        g_FBMgr.SetUpgradeLevel(kind, 1);
    EXPECT_TRUE(Logged("Tasmociag - cannot find mesh fruit_conv_jam_stop2"));
    EXPECT_TRUE(Logged("Tasmociag - cannot find mesh fruit_conv_syrup_start5"));
    EXPECT_EQ(BeltsInUse(), 14);
    // The jam's belts 1 and 3 follow one another; the entry left free is taken by the next belt.
    EXPECT_EQ(g_FBMgr.m_Conveyors[8].product, FB_PRODUCT_JAM);
    // Belts that cannot be built use up no entry: jam belts 1 and 3 sit in 8 and 9, syrup belts 1
    // to 4 in 10 to 13, and entries 14 and 15 stay free.
    ExpectNear3(g_FBMgr.m_Conveyors[9].vStart, BeltStart(BELTS[2], 3), "jam belt 3");
    EXPECT_EQ(g_FBMgr.m_Conveyors[14].bInUse, 0);
    // A frozen-fruit factory built again takes the two free entries and logs the rest.
    g_FBMgr.SetUpgradeLevel(9, 1);
    // Five frozen belts are tried again for two free entries, which leaves 5 - 2 = 3 lines in the
    // log.
    EXPECT_EQ(BeltsInUse(), 16);
    EXPECT_EQ(CountLogged("MAX_FB_TASMOCIAG EXCEEDED!"), 3);
}

TEST_F(FBMgrTest, CratesMoveNearTheBeltAndHideBeyond80)
{
    LoadFruitWorld();
    g_FBMgr.SetUpgradeLevel(9, 1);
    g_FBMgr.SetUpgradeLevel(10, 1);
    strFBConveyor& frozen = g_FBMgr.m_Conveyors[0];    // (1000, 2, 0) to (1010, 2, 0)
    strFBConveyor& canned = g_FBMgr.m_Conveyors[5];    // (-1000, 2, 0) to (-990, 2, 0)
    // Put just short of their limits, so that one step carries this progress past 1 and the spin
    // of canned crate 0 past a full turn. Spin 1.0 is a fixed start in place of the unknown one.
    frozen.fProgress[9] = 0.99f;
    canned.fSpin[0] = 6.0f;
    canned.fSpin[1] = 1.0f;
    // Half a second per call: progress grows by 0.03 x 0.5 = 0.015 and spin by 0.65 x 0.5 = 0.325.
    Engine.m_FrameTime = 0.5f;

    struct Step {
        const char* what;
        vm::Float3 camera;
        bool frozenShown, cannedShown;
    };
    // The nearer end of the belt decides, with height included, and exactly 80 still shows it.
    // From (1000, 2, 0) the first camera is 48 and 64 away, so 80; with 64.04 it is 80.03. The
    // third is 80 from the canned belt's stop but 80.6 from its start, and the belt is shown.
    const Step steps[] = {
        // 80 from the frozen belt's start (3D: 48 up, 64 across).
        {"80 from the start", {1000.0f, 50.0f, -64.0f}, true, false},
        {"80.03 from the start, farther from the stop", {1000.0f, 50.0f, -64.04f}, false, false},
        {"80 from the canned belt's stop", {-990.0f, 2.0f, 80.0f}, false, true},
        {"far from both", {0.0f, 2.0f, 0.0f}, false, false},
    };
    float frozenProgress[FB_CRATES];
    // A separate copy follows the expected values over all the steps, because a hidden belt stands
    // still and has to go on from where it stopped.
    for (int i = 0; i < FB_CRATES; ++i)
        frozenProgress[i] = frozen.fProgress[i];
    float cannedSpin0 = canned.fSpin[0];
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        g_Camera.vPosition = s.camera;
        g_FBMgr.AnimateConveyors();
        for (int i = 0; i < FB_CRATES; ++i) {
            // Hiding a crate clears the lowest bit of its flags and leaves the object in the
            // world. The two belts are judged apart, each by its own distance.
            EXPECT_EQ((frozen.hCrates[i]->dwFlags & 1u) != 0, s.frozenShown) << i;
            EXPECT_EQ((canned.hCrates[i]->dwFlags & 1u) != 0, s.cannedShown) << i;
            if (s.frozenShown) {
                frozenProgress[i] += 0.015f;
                // One subtraction is enough, as a step is far below 1. The part beyond 1 is kept
                // and not dropped, so the crates keep their spacing.
                if (frozenProgress[i] > 1.0f)
                    frozenProgress[i] -= 1.0f;
            }
            EXPECT_NEAR(frozen.fProgress[i], frozenProgress[i], 1e-5f) << i;
            EXPECT_EQ(frozen.fSpin[i], 0.0f);
        }
        if (s.frozenShown) {
            // 0.99 + 0.03 x 0.5 = 1.005 runs over to 0.005: the crate is back at the start.
            EXPECT_NEAR(frozen.fProgress[9], 0.005f, 1e-5f);
            ExpectNear3(frozen.hCrates[9]->vPosition, {1000.05f, 2.0f, 0.0f}, "crate back at the start");
            ExpectNear3(frozen.hCrates[0]->vPosition, {1000.15f, 2.0f, 0.0f}, "first crate");
        }
        if (s.cannedShown) {
            // 6.0 + 0.65 x 0.5 = 6.325 is past a full turn: 0.0418145.
            cannedSpin0 = 6.325f - TWO_PI;
            EXPECT_NEAR(canned.fSpin[0], cannedSpin0, 1e-5f);
            EXPECT_NEAR(canned.fSpin[1], 1.325f, 1e-5f);
            // The crate is turned by its spin about the vertical axis.
            const vm::Float4& q = canned.hCrates[1]->Orientation.qRotation;
            // A turn about the vertical axis has the sine of half the angle in y and the cosine in
            // w, here for 0.6625. The crate's orientation is set from the whole spin, not turned a
            // little further each time: the test wrote 1.0 straight into fSpin, and the result
            // still matches 1.325.
            EXPECT_NEAR(q.y, std::sin(1.325f / 2.0f), 1e-5f);
            EXPECT_NEAR(q.w, std::cos(1.325f / 2.0f), 1e-5f);
            EXPECT_NEAR(q.x, 0.0f, 1e-6f);
            EXPECT_NEAR(q.z, 0.0f, 1e-6f);
        } else {
            // Out of range the spin rests too, not just the drawing.
            EXPECT_NEAR(canned.fSpin[0], cannedSpin0, 1e-6f);
        }
    }
}

// ---- Daily processing ------------------------------------------------------------

TEST_F(FBMgrTest, DailyProcessingSharesEachInputAmongTheLines)
{
    struct Case {
        const char* what;
        bool frozen, canned, jam, syrup;   // built (level 1)
        uint32_t input[MAX_FRUIT_KINDS];
        uint32_t before[FB_PRODUCTS];
        uint32_t after[FB_PRODUCTS];     // frozen, canned, syrup, jam
    };
    // n counts the built lines, with frozen fruit always among them. Frozen and canned get input /
    // 2n, syrup input / 3n and jam input / 4n: for 1200 and n = 4 that is 150, 150, 100 and 75.
    // Division drops the remainder, so an input of 1 gives nothing. Stocks end at 100000 at most,
    // even those that started higher: 99950 + 80 becomes 100000.
    const Case cases[] = {
        {"1200, every line built", true, true, true, true, {1200, 0, 0, 0, 0}, {0, 0, 0, 0}, {150, 150, 100, 75}},
        {"1200, no line built", false, false, false, false, {0, 0, 1200, 0, 0}, {0, 0, 0, 0}, {600, 0, 0, 0}},
        {"an input of 1 gives nothing", true, true, true, true, {1, 1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        // Frozen counts unbuilt; canned alone: n = 2 (600 / 4 = 150 each).
        {"canned only", false, true, false, false, {600, 0, 0, 0, 0}, {0, 0, 0, 0}, {150, 150, 0, 0}},
        // Jam only, two inputs: n = 2; 800 / 4 + 41 / 4 = 210 frozen, 800 / 8 + 41 / 8 = 105 jam.
        {"jam only, two inputs", false, false, true, false, {800, 0, 0, 0, 41}, {0, 0, 0, 0}, {210, 0, 0, 105}},
        {"50 below the limit gaining 80", true, false, false, false, {160, 0, 0, 0, 0}, {99950, 7, 0, 0},
         {100000, 7, 0, 0}},
        {"stocks above the limit from a file", false, false, false, false, {0, 0, 0, 0, 0},
         {100001, 250000, 100000, 4000000000u}, {100000, 100000, 100000, 100000}},
        // Five inputs near 2^32 do not wrap a stock round.
        {"huge inputs", false, false, false, false, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
         {0, 0, 0, 0}, {100000, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        // The levels are written straight into the table, so no building or mesh is needed:
        // processing looks at the level of the kind alone.
        g_FBMgr.m_UpgradeLevels[9] = c.frozen ? 1 : 0;
        g_FBMgr.m_UpgradeLevels[10] = c.canned ? 1 : 0;
        g_FBMgr.m_UpgradeLevels[11] = c.jam ? 1 : 0;
        g_FBMgr.m_UpgradeLevels[12] = c.syrup ? 1 : 0;
        for (int k = 0; k < MAX_FRUIT_KINDS; ++k)
            g_FBMgr.m_FruitInput[k] = c.input[k];
        for (int p = 0; p < FB_PRODUCTS; ++p)
            g_FBMgr.m_ProductStock[p] = c.before[p];
        g_FBMgr.ProcessFruitDaily();
        for (int p = 0; p < FB_PRODUCTS; ++p)
            EXPECT_EQ(g_FBMgr.m_ProductStock[p], c.after[p]) << p;
        // Each input is used up even if it was too small to give any product, so leftovers do not
        // add up from day to day.
        for (int k = 0; k < MAX_FRUIT_KINDS; ++k)
            EXPECT_EQ(g_FBMgr.m_FruitInput[k], 0u) << k;
    }
}

// Without a line built each fruit input halves into frozen fruit:
// 400 + 800 + 1.
TEST_F(FBMgrTest, FruitInputsWithoutLinesBecomeFrozenFruit)
{
    // SetUp has cleared the levels, so frozen fruit is the one line and takes half of each input.
    const uint32_t inputs[MAX_FRUIT_KINDS] = {800, 0, 0, 1600, 2};
    std::copy(std::begin(inputs), std::end(inputs), g_FBMgr.m_FruitInput);
    g_FBMgr.ProcessFruitDaily();
    EXPECT_EQ(g_FBMgr.m_ProductStock[FB_PRODUCT_FROZEN], 1201u);
}

// ---- Saved state -------------------------------------------------------------------

class FBMgrSaveTest : public FBMgrTest {
protected:
    void SetUp() override
    {
        FBMgrTest::SetUp();
        std::memcpy(m_SavedUserFolder, g_UserFolder, sizeof(g_UserFolder));
        // The process number in the folder's name keeps test programs that run at the same time
        // out of each other's files.
        m_Root = fs::temp_directory_path() / ("fbm_test_" + std::to_string(::getpid()));
        fs::remove_all(m_Root);
        m_User = (m_Root / "Tillvane2015").string();
        fs::create_directories(m_User + "/save");
        std::snprintf(g_UserFolder, sizeof(g_UserFolder), "%s", m_User.c_str());
        // Profile 0 selects the names "save00.sav" and "save00.fbm" which the tests write and look
        // for.
        ProfileMgr.m_CurrentIndex = 0;
        g_GameState.FreePlayFlag = 0;
        // Load falls back to the game folder, so a file left there by an earlier run would be read
        // in place of none.
        plat::RemoveFile("save\\save00.fbm");
    }
    void TearDown() override
    {
        // The whole buffer is put back before the temporary folder is removed, so the global path
        // does not point at a deleted folder.
        std::memcpy(g_UserFolder, m_SavedUserFolder, sizeof(g_UserFolder));
        plat::RemoveFile("save\\save00.fbm");
        fs::remove_all(m_Root);
        FBMgrTest::TearDown();
    }
    std::string UserFile() const { return m_User + "/save/save00.fbm"; }

    // The side file by its layout (levels, stocks, inputs): levels 1, 1, 0, 2, 5, 2, 1,
    // 0, 0, 1, 0, 1, 0; stocks 100000, 250, 0x12345678, 7; inputs 1200, 0, 1,
    // 65536, 0xFFFFFFFF.
    static std::vector<uint8_t> SideImage()
    {
        // Little-endian 32-bit values: 13 levels take bytes 0 to 51, 4 stocks 52 to 67 and 5
        // inputs 68 to 87, which makes 88. A0 86 01 00 is 0x000186A0 = 100000. The tests patch
        // single bytes by these offsets: kind 4 begins at 16 and the first stock at 52.
        return {
            0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,   // kinds 0-3
            0x05, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,   // kinds 4-7
            0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,   // kinds 8-11
            0x00, 0x00, 0x00, 0x00,                                                                          // kind 12
            0xA0, 0x86, 0x01, 0x00, 0xFA, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12, 0x07, 0x00, 0x00, 0x00,   // stocks
            0xB0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00,   // inputs 0-3
            0xFF, 0xFF, 0xFF, 0xFF,                                                                          // input 4
        };
    }
    static void ExpectSideImageLoaded()
    {
        const int32_t levels[FB_KINDS] = {1, 1, 0, 2, 5, 2, 1, 0, 0, 1, 0, 1, 0};
        for (int k = 0; k < FB_KINDS; ++k)
            EXPECT_EQ(g_FBMgr.m_UpgradeLevels[k], levels[k]) << k;
        // 0x12345678 is about 305 million, far above the daily limit of 100000: loading takes
        // stocks as they are, and the limit is applied by the daily processing.
        const uint32_t stocks[FB_PRODUCTS] = {100000, 250, 0x12345678u, 7};
        for (int p = 0; p < FB_PRODUCTS; ++p)
            EXPECT_EQ(g_FBMgr.m_ProductStock[p], stocks[p]) << p;
        const uint32_t inputs[MAX_FRUIT_KINDS] = {1200, 0, 1, 65536, 0xFFFFFFFFu};
        for (int k = 0; k < MAX_FRUIT_KINDS; ++k)
            EXPECT_EQ(g_FBMgr.m_FruitInput[k], inputs[k]) << k;
    }

    char m_SavedUserFolder[sizeof(g_UserFolder)] = {};
    fs::path m_Root;
    std::string m_User;
};

TEST_F(FBMgrSaveTest, TheLevelsSectionLoadsAndSavesItsOwnImage)
{
    // Kinds 0-7: 1, 0, 1, 2, 1, 2, 0, 1.
    const std::vector<uint8_t> image = {0x01, 0, 0, 0, 0x00, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0,
                                        0x01, 0, 0, 0, 0x02, 0, 0, 0, 0x00, 0, 0, 0, 0x01, 0, 0, 0};
    ASSERT_EQ(image.size(), 32u);
    // The section holds kinds 0 to 7 alone, 8 x 4 = 32 bytes. Kinds 8 to 12 get 48 to 52 here,
    // values found nowhere in the image, to show that loading the section does not touch them.
    for (int32_t k = 8; k < FB_KINDS; ++k)
        g_FBMgr.m_UpgradeLevels[k] = 40 + k;
    bool loaded = false;
    EXPECT_EQ(farmtest::ReadSectionImage(image, [](FILE* f) { return g_FBMgr.LoadUpgradeLevels(f); }, &loaded), 4);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(SaveBytesRead, 32u);
    const int32_t levels[FB_KINDS] = {1, 0, 1, 2, 1, 2, 0, 1, 48, 49, 50, 51, 52};
    for (int k = 0; k < FB_KINDS; ++k)
        EXPECT_EQ(g_FBMgr.m_UpgradeLevels[k], levels[k]) << k;

    const std::vector<uint8_t> saved =
        farmtest::SectionBytes<std::vector<uint8_t>>([](FILE* f) { return g_FBMgr.SaveUpgradeLevels(f); });
    EXPECT_EQ(SaveBytesWritten, 32u);
    EXPECT_EQ(saved, image);

    // A stream that ends inside the section leaves the levels as they were.
    FILE* file = std::tmpfile();
    // One byte short of the section. The four bytes of kind 0 are all there, yet its level has to
    // stay 9, so the section is taken as a whole or not at all.
    std::fwrite(image.data(), 1, 31, file);
    std::rewind(file);
    g_FBMgr.m_UpgradeLevels[0] = 9;
    EXPECT_FALSE(g_FBMgr.LoadUpgradeLevels(file));
    std::fclose(file);
    EXPECT_EQ(g_FBMgr.m_UpgradeLevels[0], 9);
    EXPECT_EQ(g_FBMgr.m_UpgradeLevels[1], 0);
}

TEST_F(FBMgrSaveTest, TheSideFileLoadsAndSavesItsOwnImage)
{
    const std::vector<uint8_t> image = SideImage();
    ASSERT_EQ(image.size(), 88u);
    WriteBytes(UserFile(), image);
    // The counter is set to 0 so that the 88 below belongs to this load alone.
    SaveBytesRead = 0;
    EXPECT_TRUE(g_FBMgr.Load());
    EXPECT_EQ(SaveBytesRead, 88u);
    ExpectSideImageLoaded();

    // Saved again with the saved game, beside its stream.
    fs::remove(UserFile());
    ASSERT_TRUE(SaveMgr.Save());
    // The file was deleted before the save, so these bytes can come from Save alone, and they must
    // match the hand-written image exactly.
    EXPECT_EQ(FileBytes(UserFile()), image);
    EXPECT_TRUE(fs::exists(m_User + "/save/save00.sav"));
}

TEST_F(FBMgrSaveTest, TheSideFileComesFromTheUserFolderElseTheGameFolder)
{
    // Differs from the user folder's image in two bytes, so the values loaded tell which of the
    // two files was read. A0 replaced by 09 turns the stock 0x000186A0 into 0x00018609.
    std::vector<uint8_t> other = SideImage();
    other[0] = 0x02;     // kind 0 at level 2
    other[52] = 0x09;    // frozen-fruit stock 0x00018609
    WriteBytes(plat::NativePath("save\\save00.fbm"), other);

    // Only the game folder's file.
    EXPECT_TRUE(g_FBMgr.Load());
    EXPECT_EQ(g_FBMgr.m_UpgradeLevels[0], 2);
    EXPECT_EQ(g_FBMgr.m_ProductStock[0], 0x00018609u);

    // The per-user file wins once it is there.
    WriteBytes(UserFile(), SideImage());
    // Both files exist now, and the game folder's must not show through in level 0 or the first
    // stock.
    EXPECT_TRUE(g_FBMgr.Load());
    ExpectSideImageLoaded();

    // Neither: nothing changes and the load goes on.
    fs::remove(UserFile());
    plat::RemoveFile("save\\save00.fbm");
    // Both images hold 0 for kind 12, so a 3 that survives proves that nothing was read. It goes
    // back to 0 afterwards so that the comparison with the image holds.
    g_FBMgr.m_UpgradeLevels[12] = 3;
    EXPECT_TRUE(g_FBMgr.Load());
    EXPECT_EQ(g_FBMgr.m_UpgradeLevels[12], 3);
    g_FBMgr.m_UpgradeLevels[12] = 0;
    ExpectSideImageLoaded();

    // A short file: the levels (52 bytes) are read, the stocks' block is not
    // whole and the stocks and inputs stay.
    Clear();
    std::vector<uint8_t> shortFile = other;
    // 60 bytes are the 52 of the levels and 8 of the stocks' 16. The first stock is complete in
    // the file, but it stays 0 because the stocks are taken as one block. Load still reports
    // success.
    shortFile.resize(60);
    WriteBytes(UserFile(), shortFile);
    EXPECT_TRUE(g_FBMgr.Load());
    EXPECT_EQ(g_FBMgr.m_UpgradeLevels[0], 2);
    EXPECT_EQ(g_FBMgr.m_UpgradeLevels[4], 5);
    EXPECT_EQ(g_FBMgr.m_ProductStock[0], 0u);
    EXPECT_EQ(g_FBMgr.m_FruitInput[0], 0u);
}

TEST_F(FBMgrSaveTest, ALoadedGameShowsItsLevelsAgainAtFrame30)
{
    // The buildings are registered at their world meshes before the side file is read, in the
    // order shed, cowshed, henhouse, which gives entries 0, 1 and 2.
    const HOBJECT shed = Offer(Building("shed_upg1"), {10.0f, 0.0f, 0.0f});
    const HOBJECT cowshed = Offer(Building("cowshed_upg2"), {30.0f, 0.0f, 0.0f});
    const HOBJECT henhouse = Offer(Building("henhouse_upg1"), {50.0f, 0.0f, 0.0f});
    ASSERT_EQ(g_FBMgr.m_dwBuildings, 3u);
    // Levels: shed 1, cowshed 5 (no mesh), henhouse 2.
    std::vector<uint8_t> image = SideImage();
    // Byte 16 is the low byte of kind 4, the cowshed; level 5 has no mesh for it.
    image[16] = 0x05;
    WriteBytes(UserFile(), image);
    ASSERT_TRUE(g_FBMgr.Load());
    SaveMgr.m_bWorldFromSave = 1;

    // Load fills in the level numbers alone. Until frame 30 the buildings keep the meshes of the
    // world file.
    for (uint32_t frame : {9u, 29u}) {
        MainGame.m_StartupFrames = frame;
        g_FBMgr.Update();
        EXPECT_EQ(g_FBMgr.m_Buildings[0].hObject, shed) << frame;
        EXPECT_STREQ(shed->szFileName, Building("shed_upg1").c_str());
        EXPECT_STREQ(henhouse->szFileName, Building("henhouse_upg1").c_str());
    }
    MainGame.m_StartupFrames = 30;
    const uint32_t objects = Engine.m_TotalObjects;
    g_FBMgr.Update();
    // Shed and henhouse are replaced one for one and the cowshed keeps its object, so the total
    // does not move.
    EXPECT_EQ(Engine.m_TotalObjects, objects);
    EXPECT_STREQ(g_FBMgr.m_Buildings[0].hObject->szFileName, Building("shed_upg3").c_str());
    EXPECT_EQ(g_FBMgr.m_Buildings[1].hObject, cowshed);
    EXPECT_STREQ(cowshed->szFileName, Building("cowshed_upg2").c_str());
    EXPECT_STREQ(g_FBMgr.m_Buildings[2].hObject->szFileName, Building("henhouse_upg5").c_str());
    const HOBJECT shown = g_FBMgr.m_Buildings[0].hObject;
    // The levels are applied on frame 30 and not again on the next one: the same handle shows that
    // the mesh was not rebuilt.
    MainGame.m_StartupFrames = 31;
    g_FBMgr.Update();
    EXPECT_EQ(g_FBMgr.m_Buildings[0].hObject, shown);

    // A new game at frame 30 leaves the world's own meshes.
    Clear();
    const HOBJECT shed2 = Offer(Building("shed_upg1"), {10.0f, 0.0f, 0.0f});
    g_FBMgr.m_UpgradeLevels[0] = 1;
    // The same frame and a stored level of 1, but without the mark of a loaded game the level is
    // not applied.
    SaveMgr.m_bWorldFromSave = 0;
    MainGame.m_StartupFrames = 30;
    g_FBMgr.Update();
    EXPECT_EQ(g_FBMgr.m_Buildings[0].hObject, shed2);
}

TEST_F(FBMgrSaveTest, ALoadedFruitGameBuildsItsBeltsAtFrame30AndMovesThemAfter50)
{
    LoadFruitWorld();
    WriteBytes(UserFile(), SideImage());   // frozen fruit and jam built
    ASSERT_TRUE(g_FBMgr.Load());
    SaveMgr.m_bWorldFromSave = 1;
    MainGame.m_StartupFrames = 30;
    g_FBMgr.Update();
    // The image has kinds 9 and 11 at level 1, so 5 frozen belts and 3 jam belts are built.
    EXPECT_EQ(BeltsInUse(), 8);
    EXPECT_STREQ(g_FBMgr.m_Buildings[0].hObject->szFileName, Building("fruit_frozen_upg1").c_str());
    // Canned fruit is at level 0: its model stays "upg0", and it has neither extra meshes nor
    // belts.
    EXPECT_STREQ(g_FBMgr.m_Buildings[1].hObject->szFileName, Building("fruit_canned_upg0").c_str());
    EXPECT_EQ(g_FBMgr.m_Buildings[1].hExtra[0], nullptr);
    EXPECT_STREQ(g_FBMgr.m_Buildings[2].hObject->szFileName, Building("fruit_jam_upg1").c_str());

    // At the start of belt 1 the distance is 0, so the frame number alone decides whether the
    // crates move.
    g_Camera.vPosition = BeltStart(BELTS[0], 1);
    Engine.m_FrameTime = 1.0f;
    // Frame 50 is still too early and crate 1 keeps its 0.1. On frame 51 one second adds 0.03,
    // which gives 0.13.
    MainGame.m_StartupFrames = 50;
    g_FBMgr.Update();
    EXPECT_FLOAT_EQ(g_FBMgr.m_Conveyors[0].fProgress[1], 0.1f);
    MainGame.m_StartupFrames = 51;
    g_FBMgr.Update();
    EXPECT_NEAR(g_FBMgr.m_Conveyors[0].fProgress[1], 0.13f, 1e-6f);
}

} // namespace
