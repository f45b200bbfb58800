// Orchards and tree definitions: "scripts\orchard.txt" read into the tree
// kinds (limits, missing models, cut names and paths, fruit without a grown
// tree), a field turned into an orchard and back, the trees' stages and fruit
// by the calendar, fruit picking, and the orchard update showing only the
// nearest trees as objects (box meshes, no device).
#include "tests/physics/world/PhysicsTestSupport.h"

#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "farm/TreeDefs.h"
#include "render/frame/Camera.h"
#include "tests/farm/FarmTestSupport.h"
#include "ui/Menu.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace physicstest;
using farmtest::CFileMark;
using farmtest::CScriptSwap;
using testsupport::HasLine;

constexpr const char* SCRIPT = "scripts\\orchard.txt";
constexpr uint32_t TREE = 0;   // kind 0: a tree with three fruit models
constexpr uint32_t BUSH = 1;   // kind 1: a bush with one fruit model
constexpr uint32_t NONE = 2;   // kind 2: a tree without fruit models
constexpr uint32_t GRASS_CELL = PF_EXISTS | PF_SOWN | PF_CULTIVATED | PF_PLOUGHED | (8u << PF_CROP_SHIFT);

void SetModel(char* field, const char* name) { std::snprintf(field, TREE_DEF_PATH_CHARS, "%s", name); }

// The kinds the orchard tests plant, set directly (the reader has tests of its own).
void DefineKinds()
{
    TreeDefs::Reset();
    strTreeDef& tree = TreeDefs::Defs[TREE];
    std::snprintf(tree.szName, sizeof(tree.szName), "Apple");
    SetModel(tree.szSeedlings[0], "o\\t_seedling.x");
    SetModel(tree.szSmallTrees[0], "o\\t_small.x");
    SetModel(tree.szGrownTrees[0], "o\\t_grown.x");
    tree.dwSeedlings = tree.dwSmallTrees = tree.dwGrownTrees = 1;
    for (int k = 0; k < 3; ++k)
        SetModel(tree.szFruits[0][k], ("o\\t_fruit" + std::to_string(k) + ".x").c_str());
    tree.dwFruits[0] = 3;
    strTreeDef& bush = TreeDefs::Defs[BUSH];
    std::snprintf(bush.szName, sizeof(bush.szName), "Currant");
    bush.bBush = 1;
    SetModel(bush.szSeedlings[0], "o\\b_seedling.x");
    SetModel(bush.szSmallTrees[0], "o\\b_small.x");
    SetModel(bush.szGrownTrees[0], "o\\b_grown.x");
    bush.dwSeedlings = bush.dwSmallTrees = bush.dwGrownTrees = 1;
    SetModel(bush.szFruits[0][0], "o\\b_fruit0.x");
    bush.dwFruits[0] = 1;
    strTreeDef& bare = TreeDefs::Defs[NONE];
    std::snprintf(bare.szName, sizeof(bare.szName), "Bare");
    SetModel(bare.szGrownTrees[0], "o\\n_grown.x");
    bare.dwGrownTrees = 1;
    TreeDefs::dwDefs = 3;
}

const char* FileOf(uint32_t handle)
{
    const HOBJECT object = TreeObject(handle);
    return object ? object->szFileName : "";
}

int ActiveMeshes()
{
    int n = 0;
    for (int32_t i = FIRST_MESH; i < END_MESHES; ++i)
        n += Engine.m_hObjects[i].bActive ? 1 : 0;
    return n;
}

class Orchards : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        m_Env[0] = Env.m_dwYear;
        m_Env[1] = Env.m_dwDayOfYear;
        m_Camera = g_Camera;
        Env.m_dwYear = 5;
        Env.m_dwDayOfYear = 50;
        Menu.m_bOn = 0;
        Player.m_fSpeed = 2.0f;
        std::memset(Player.m_fStatistics, 0, sizeof(Player.m_fStatistics));
        PlantMgr.m_dwToolQueue = 0;
        PlantMgr.m_fFrameTime = 0.0f;
        PlantMgr.m_bRefreshOrchards = 0;
        DefineKinds();
    }
    void TearDown() override
    {
        PlantMgr.ReleaseOrchardTrees();
        farmtest::FreeFieldArrays();
        for (int f = 0; f < 2; ++f)
            PlantMgr.m_Grass[f] = strField{};
        PlantMgr.m_dwGrass = 0;
        PlantMgr.m_dwToolQueue = 0;
        PlantMgr.m_bRefreshOrchards = 0;
        TreeDefs::Reset();
        Env.m_dwYear = m_Env[0];
        Env.m_dwDayOfYear = m_Env[1];
        g_Camera = m_Camera;
        Player.m_fSpeed = 0.0f;
        PhysicsWorld::TearDown();
    }

    // Field 0 as an orchard: szer x wys cells from (x0, 0, z0), every cell
    // existing, its two extents (half sizes) in the record.
    strDrzewko* MakeOrchard(uint32_t szer, uint32_t wys, float x0 = 0.0f, float z0 = 0.0f)
    {
        farmtest::GiveFieldCells(0, szer, wys, x0, 0.0f, z0, [](uint32_t, uint32_t) { return PF_EXISTS; });
        strField& rec = PlantMgr.m_Grass[0];
        const float halfX = 0.65f * static_cast<float>(szer), halfZ = 0.65f * static_cast<float>(wys);
        rec.vPosition = vm::Float3{x0 + halfX, 0.0f, z0 + halfZ};
        std::memcpy(rec.Unread20, &halfX, sizeof(float));
        std::memcpy(rec.Unread20 + 8, &halfZ, sizeof(float));
        PlantMgr.ZamienPoleNaSad(0);
        return PlantMgr.m_pOrchardTrees[0];
    }

    static void Plant(strDrzewko& tree, uint32_t kind, uint8_t day, uint8_t year)
    {
        tree.byKind = static_cast<uint8_t>(kind);
        tree.byPlantDay = day;
        tree.byPlantYear = year;
    }

    // One orchard update now, whatever the timer and the camera.
    static void UpdateNow(vm::Float3 camera)
    {
        g_Camera.vPosition = camera;
        PlantMgr.m_bRefreshOrchards = 1;
        PlantMgr.UpdateOrchards();
    }

    uint32_t m_Env[2] = {};
    strCameraBlock m_Camera{};
};

// ---- The tree definition script ---------------------------------------------------------

TEST(TreeDefsRead, TheSampleScriptNamesATreeAndABushWhoseModelsAllExist)
{
    CFileMark log("!console.txt");
    TreeDefs::Read();
    ASSERT_EQ(TreeDefs::dwDefs, 2u);
    const strTreeDef& tree = TreeDefs::Defs[0];
    const strTreeDef& bush = TreeDefs::Defs[1];
    EXPECT_STREQ(tree.szName, "Apple tree");
    EXPECT_STREQ(tree.szSeedlingName, "Apple seedling");
    EXPECT_EQ(tree.bBush, 0);
    EXPECT_FALSE(TreeDefs::IsBush(0));
    EXPECT_FLOAT_EQ(tree.fPrice, 14.0f);
    EXPECT_STREQ(tree.szSeedlings[0], "prefabs\\orchard\\apple_seedling.x");
    EXPECT_STREQ(tree.szGrownTrees[0], "prefabs\\orchard\\apple_grown.x");
    ASSERT_EQ(tree.dwFruits[0], 3u);
    EXPECT_STREQ(tree.szFruits[0][2], "prefabs\\orchard\\apple_fruit2.x");
    EXPECT_STREQ(bush.szName, "Blackcurrant");
    EXPECT_TRUE(TreeDefs::IsBush(1));
    EXPECT_FLOAT_EQ(bush.fPlonek, 4.0f);
    EXPECT_EQ(bush.dwSeedlings + bush.dwSmallTrees + bush.dwGrownTrees, 3u);
    EXPECT_EQ(bush.dwFruits[0], 3u);
    EXPECT_EQ(log.Since().find("DOES NOT exist!"), std::string::npos) << log.Since();
    EXPECT_TRUE(HasLine(log.Since(), "TreeDefs read ok"));
    TreeDefs::Reset();
}

TEST(TreeDefsRead, LimitsMissingModelsCutsAndFruitWithoutAGrownTree)
{
    const std::string longName(70, 'n');
    const std::string longModel(300, 'm');
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> lines;   // logged, whole
        void (*check)();
    };
    std::string seventeen;
    for (int k = 0; k < 17; ++k)
        seventeen += "tree T" + std::to_string(k) + "\r\nprice " + std::to_string(k) + "\r\n";
    const Case cases[] = {
        {"a 17th kind: the line, reading stops",
         seventeen,
         {"MAX_TREE_DEFS EXCEEDED!", "TreeDefs read ok"},
         [] {
             EXPECT_EQ(TreeDefs::dwDefs, 16u);
             EXPECT_STREQ(TreeDefs::Defs[15].szName, "T15");
             EXPECT_FLOAT_EQ(TreeDefs::Defs[15].fPrice, 15.0f);
         }},
        {"missing models stay listed",
         "price 99\r\ntree Plum\r\nseedling nothere.x\r\ngrown_tree gone.x\r\nfruits lost.x\r\n",
         {"prefabs\\orchard\\nothere.x DOES NOT exist!", "prefabs\\orchard\\gone.x DOES NOT exist!",
          "prefabs\\orchard\\lost.x DOES NOT exist!"},
         [] {
             const strTreeDef& d = TreeDefs::Defs[0];
             EXPECT_EQ(TreeDefs::dwDefs, 1u);
             EXPECT_FLOAT_EQ(d.fPrice, 10.0f);   // the line before "tree" is ignored
             EXPECT_FLOAT_EQ(d.fPlonek, 10.0f);
             EXPECT_EQ(d.dwSeedlings, 1u);
             EXPECT_STREQ(d.szSeedlings[0], "prefabs\\orchard\\nothere.x");
             EXPECT_EQ(d.dwFruits[0], 1u);
         }},
        {"names and paths cut to their fields",
         "tree " + longName + "\r\nseedling_name " + std::string(64, 's') + "\r\nsmall_tree " + longModel + "\r\n",
         {"TreeDefs: tree name cut: " + std::string(63, 'n')},
         [] {
             const strTreeDef& d = TreeDefs::Defs[0];
             EXPECT_EQ(std::strlen(d.szName), 63u);
             EXPECT_EQ(std::strlen(d.szSeedlingName), 63u);
             EXPECT_EQ(d.dwSmallTrees, 1u);
             EXPECT_EQ(std::strlen(d.szSmallTrees[0]), 255u);
             EXPECT_EQ(std::string(d.szSmallTrees[0]).rfind("prefabs\\orchard\\mmm", 0), 0u);
         }},
        {"fruits before a grown tree ignored, then on the last grown tree; 8 models a list",
         "tree Pear\r\nfruits early.x\r\ngrown_tree g0.x\r\nfruits f0.x\r\ngrown_tree g1.x\r\nfruits f1a.x\r\n"
         "fruits f1b.x\r\nbush 1\r\n" +
             [] {
                 std::string s;
                 for (int k = 0; k < 9; ++k)
                     s += "seedling s" + std::to_string(k) + ".x\r\n";
                 return s;
             }(),
         {"TreeDefs: fruits before any grown_tree ignored: Pear early.x"},
         [] {
             const strTreeDef& d = TreeDefs::Defs[0];
             EXPECT_EQ(d.dwGrownTrees, 2u);
             EXPECT_EQ(d.dwFruits[0], 1u);
             EXPECT_STREQ(d.szFruits[0][0], "prefabs\\orchard\\f0.x");
             EXPECT_EQ(d.dwFruits[1], 2u);
             EXPECT_STREQ(d.szFruits[1][1], "prefabs\\orchard\\f1b.x");
             EXPECT_EQ(d.bBush, 1);
             EXPECT_EQ(d.dwSeedlings, 8u);
             EXPECT_STREQ(d.szSeedlings[7], "prefabs\\orchard\\s7.x");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScriptSwap swap(SCRIPT, c.script.c_str());
        CFileMark log("!console.txt");
        TreeDefs::Read();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(HasLine(log.Since(), line)) << line;
        c.check();
    }
    // No script: no kinds.
    CScriptSwap swap(SCRIPT, nullptr);
    CFileMark log("!console.txt");
    TreeDefs::Read();
    EXPECT_TRUE(HasLine(log.Since(), "NO TreeDefs script!"));
    EXPECT_EQ(TreeDefs::dwDefs, 0u);
    EXPECT_EQ(TreeDefs::Defs[0].szName[0], 0);
    EXPECT_FLOAT_EQ(TreeDefs::Defs[15].fPrice, 10.0f);
}

// ---- Turning a field into an orchard and back --------------------------------------------

TEST_F(Orchards, TenByTwentyCellsGiveEightBySixSlotsOverGrass)
{
    CFileMark log("!console.txt");
    farmtest::GiveFieldCells(0, 10, 20, 100.0f, 2.0f, 200.0f,
                             [](uint32_t c, uint32_t r) { return c == 9 && r == 19 ? 0u : PF_EXISTS | (4u << PF_CROP_SHIFT); });
    Env.m_dwDayOfYear = 77;
    Env.m_dwYear = 3;
    PlantMgr.ZamienPoleNaSad(0);
    const strOrchard& o = PlantMgr.m_Orchards[0];
    const strDrzewko* trees = PlantMgr.m_pOrchardTrees[0];
    ASSERT_NE(trees, nullptr);
    EXPECT_EQ(o.bIsOrchard, 1);
    EXPECT_EQ(o.dwSzer, 8u);
    EXPECT_EQ(o.dwWys, 6u);
    EXPECT_EQ(o.dwTrees, 48u);
    for (const char* line : {"ZamienPoleNaSad 0", "Allokacja drzewek: 48", "Pamieci: 2112", "exit ZamienPoleNaSad 0"})
        EXPECT_TRUE(HasLine(log.Since(), line)) << line;
    struct Slot {
        uint32_t tx, tz, gx, gz;
        uint8_t treeSlot;
    };
    for (const Slot& s : {Slot{0, 0, 1, 1, 1}, Slot{7, 5, 8, 16, 0}, Slot{4, 2, 5, 7, 1}, Slot{4, 1, 5, 4, 0},
                          Slot{1, 0, 2, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << "tree " << s.tx << "," << s.tz);
        const strDrzewko& t = trees[s.tx + s.tz * 8];
        EXPECT_EQ(t.iCell, static_cast<int32_t>(s.gx + s.gz * 10));
        EXPECT_FLOAT_EQ(t.vPosition.x, 100.0f + 1.3f * static_cast<float>(s.gx));
        EXPECT_FLOAT_EQ(t.vPosition.y, 2.0f);
        EXPECT_FLOAT_EQ(t.vPosition.z, 200.0f + 1.3f * static_cast<float>(s.gz));
        EXPECT_EQ(t.byKind, NO_TREE);
        EXPECT_EQ(t.bTreeSlot, s.treeSlot);
    }
    // Existing cells: grass sown on day 77 of an odd year; the missing cell stays.
    const strField& rec = PlantMgr.m_Grass[0];
    EXPECT_EQ(rec.pPlants[0].PlantFlags, GRASS_CELL | (77u << PF_DAY_SHIFT) | PF_YEAR);
    EXPECT_EQ(rec.pPlants[199].PlantFlags, 0u);
    // A refresh of the field is queued and it is painted again.
    ASSERT_EQ(PlantMgr.m_dwToolQueue, 1u);
    const ToolWorkItem& item = PlantMgr.m_ToolQueue[0];
    EXPECT_EQ(item.WorkKind, WK_NONE);
    EXPECT_EQ(item.byField, 0);
    EXPECT_EQ(item.bNotify, 1);
    EXPECT_FLOAT_EQ(item.vA.x, 9999.0f);
    EXPECT_FLOAT_EQ(item.vC.z, 99999.0f);
    EXPECT_EQ(PlantMgr.m_Coverings[0].bUploadPending.load(), 1);
    EXPECT_EQ(PlantMgr.m_Coverings[0].bPainted, 0);

    // An orchard is not made again.
    CFileMark again("!console.txt");
    PlantMgr.ZamienPoleNaSad(0);
    PlantMgr.ZamienPoleNaSad(1);
    EXPECT_EQ(PlantMgr.m_pOrchardTrees[0], trees);
    EXPECT_EQ(again.Since().find("ZamienPoleNaSad"), std::string::npos);
}

TEST_F(Orchards, NarrowGridsTakeOneSlotOnTheLastCell)
{
    struct Case {
        uint32_t szer, wys, cell;
        bool gxLine, gzLine;
    };
    for (const Case& c : {Case{1, 1, 0, true, true}, Case{2, 2, 3, false, false}, Case{3, 4, 4, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.szer << " x " << c.wys);
        PlantMgr.ReleaseOrchardTrees();
        CFileMark log("!console.txt");
        MakeOrchard(c.szer, c.wys);
        ASSERT_EQ(PlantMgr.m_Orchards[0].dwTrees, 1u);
        EXPECT_EQ(PlantMgr.m_pOrchardTrees[0][0].iCell, static_cast<int32_t>(c.cell));
        EXPECT_EQ(HasLine(log.Since(), "Generacja sadu: gx>=g->dwSzer!"), c.gxLine);
        EXPECT_EQ(HasLine(log.Since(), "Generacja sadu: gz>=g->dwWys!"), c.gzLine);
    }
}

TEST_F(Orchards, ConvertingBackFreesTheTreesAndTheirObjects)
{
    strDrzewko* trees = MakeOrchard(10, 20);
    for (int t = 0; t < 3; ++t)
        Plant(trees[t], TREE, 0, 0);
    Env.m_dwDayOfYear = 140;
    UpdateNow({0.0f, 0.0f, 0.0f});
    ASSERT_EQ(ActiveMeshes(), 6);   // three trees with their fruit
    PlantMgr.m_dwToolQueue = 0;
    const uint32_t cellBefore = PlantMgr.m_Grass[0].pPlants[11].PlantFlags;

    PlantMgr.ConvertOrchardToField(0);
    EXPECT_EQ(PlantMgr.m_Orchards[0].bIsOrchard, 0);
    EXPECT_EQ(PlantMgr.m_Orchards[0].dwTrees, 0u);
    EXPECT_EQ(PlantMgr.m_pOrchardTrees[0], nullptr);
    EXPECT_EQ(ActiveMeshes(), 0);
    EXPECT_EQ(PlantMgr.m_Grass[0].pPlants[11].PlantFlags, cellBefore);   // still grass
    EXPECT_EQ(PlantMgr.m_dwToolQueue, 1u);
    // A field that is no orchard stays as it is; it can become one again.
    PlantMgr.ConvertOrchardToField(0);
    EXPECT_EQ(PlantMgr.m_dwToolQueue, 1u);
    PlantMgr.ZamienPoleNaSad(0);
    EXPECT_EQ(PlantMgr.m_Orchards[0].dwTrees, 48u);
}

TEST_F(Orchards, ALoadedSectionTakesTheOldTreesObjectsWithThem)
{
    strDrzewko* trees = MakeOrchard(10, 20);
    Plant(trees[0], TREE, 0, 0);
    UpdateNow({0.0f, 0.0f, 0.0f});
    ASSERT_EQ(ActiveMeshes(), 1);
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(PlantMgr.Save(file));
    std::rewind(file);
    ASSERT_TRUE(PlantMgr.Load(file));
    std::fclose(file);
    EXPECT_EQ(ActiveMeshes(), 0);
    EXPECT_EQ(PlantMgr.m_pOrchardTrees[0][0].hDrzewko, 0u);
    // The next update shows the loaded tree though the camera has not moved.
    PlantMgr.m_fFrameTime = 0.0f;
    PlantMgr.UpdateOrchards();
    EXPECT_EQ(ActiveMeshes(), 1);
}

// ---- Stages, fruit and picking ---------------------------------------------------------

TEST_F(Orchards, StagesFollowTheAgeAndTheBushsDays)
{
    strDrzewko* trees = MakeOrchard(10, 20);
    struct Case {
        const char* what;
        uint32_t kind, year, day;
        uint32_t stage;
        const char* model;
        uint32_t flags;   // of the tree object, visible and collidable bits
    };
    // Planted on day 100 of year 5.
    const Case cases[] = {
        {"bush, day 139", BUSH, 5, 139, 0, "o\\b_seedling.x", 1},
        {"bush, day 140", BUSH, 5, 140, 1, "o\\b_small.x", 1},
        {"bush, next year", BUSH, 6, 0, 2, "o\\b_grown.x", 1},
        {"tree, same year", TREE, 5, 180, 0, "o\\t_seedling.x", 1},
        {"tree, a year on", TREE, 6, 10, 1, "o\\t_small.x", 1},
        {"tree, two years on", TREE, 7, 10, 1, "o\\t_small.x", 1},
        {"tree, three years on", TREE, 8, 10, 2, "o\\t_grown.x", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Plant(trees[0], c.kind, 100, 5);
        Env.m_dwYear = c.year;
        Env.m_dwDayOfYear = c.day;
        UpdateNow({0.0f, 0.0f, 0.0f});
        EXPECT_EQ(trees[0].byModel & 0x0F, c.stage);
        EXPECT_STREQ(FileOf(trees[0].hDrzewko), c.model);
        const HOBJECT object = TreeObject(trees[0].hDrzewko);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->dwFlags & 5u, c.flags);
        EXPECT_EQ(object->bHedge, 1);
        EXPECT_FLOAT_EQ(object->vPosition.x, trees[0].vPosition.x);
        EXPECT_GE(trees[0].fAngle, 0.0f);
        EXPECT_LT(trees[0].fAngle, 3.1416f);
    }
    EXPECT_EQ(ActiveMeshes(), 1);   // every change of stage replaced the object

    // A model that cannot be made: the line, and the tree stays invisible.
    SetModel(TreeDefs::Defs[TREE].szGrownTrees[0], "o\\missing.x");
    Engine.DeleteObject(TreeObject(trees[0].hDrzewko));
    CFileMark log("!console.txt");
    UpdateNow({0.0f, 0.0f, 1.0f});
    EXPECT_TRUE(HasLine(log.Since(), "FAILED to create hDrzewko o\\missing.x"));
    EXPECT_EQ(trees[0].hDrzewko, 0u);
}

TEST_F(Orchards, AGrownTreeBearsFruitByTheCalendarUntilPicked)
{
    strDrzewko* trees = MakeOrchard(10, 20);
    Plant(trees[0], TREE, 0, 1);
    struct Case {
        uint32_t day;
        uint8_t fruit;
        const char* model;   // fruit object; empty: none
    };
    for (const Case& c : {Case{110, 0, ""}, Case{111, 40, "o\\t_fruit1.x"}, Case{131, 80, "o\\t_fruit2.x"},
                          Case{151, 100, "o\\t_fruit2.x"}, Case{179, 100, "o\\t_fruit2.x"}, Case{180, 40, "o\\t_fruit1.x"}}) {
        SCOPED_TRACE(c.day);
        Env.m_dwDayOfYear = c.day;
        UpdateNow({0.0f, 0.0f, 0.0f});
        EXPECT_EQ(trees[0].byFruit, c.fruit);
        EXPECT_STREQ(FileOf(trees[0].hFruit), c.model);
        if (c.fruit) {
            EXPECT_EQ(TreeObject(trees[0].hFruit)->dwFlags & 0x81u, 0x81u);
        }
    }
    // A small tree carries none, nor a tree picked this year.
    Env.m_dwDayOfYear = 151;
    Plant(trees[1], TREE, 0, 4);
    trees[2] = trees[0];
    trees[2].hDrzewko = trees[2].hFruit = 0;
    trees[2].byPickYear = 5;
    UpdateNow({0.0f, 0.0f, 0.5f});
    EXPECT_EQ(trees[1].byFruit, 0);
    EXPECT_EQ(trees[2].byFruit, 0);
    EXPECT_EQ(trees[2].hFruit, 0u);
}

TEST_F(Orchards, FruitStagesPerModelCount)
{
    strDrzewko* trees = MakeOrchard(10, 20);
    struct Case {
        uint32_t kind;
        uint8_t fruit;
        uint8_t stage;
    };
    for (const Case& c : {Case{TREE, 32, 0}, Case{TREE, 33, 1}, Case{TREE, 65, 1}, Case{TREE, 66, 2}, Case{TREE, 100, 2},
                          Case{BUSH, 99, 0}, Case{BUSH, 100, 0}}) {
        SCOPED_TRACE(testing::Message() << c.kind << ": " << int(c.fruit));
        Plant(trees[0], c.kind, 0, 0);
        trees[0].byFruit = c.fruit;
        PlantMgr.ShowTreeFruit(&trees[0]);
        EXPECT_EQ(trees[0].byFruitStage, c.stage);
        const std::string model =
            c.kind == TREE ? "o\\t_fruit" + std::to_string(c.stage) + ".x" : std::string("o\\b_fruit0.x");
        EXPECT_STREQ(FileOf(trees[0].hFruit), model.c_str());
    }
    // Same stage: the object stays; no fruit: it goes.
    Plant(trees[0], TREE, 0, 0);
    trees[0].byFruit = 40;
    PlantMgr.ShowTreeFruit(&trees[0]);
    const uint32_t shown = trees[0].hFruit;
    trees[0].byFruit = 60;
    PlantMgr.ShowTreeFruit(&trees[0]);
    EXPECT_EQ(trees[0].hFruit, shown);
    trees[0].byFruit = 0;
    PlantMgr.ShowTreeFruit(&trees[0]);
    EXPECT_EQ(TreeObject(shown), nullptr);
    // A kind without fruit models says so.
    Plant(trees[1], NONE, 0, 0);
    trees[1].byFruit = 50;
    CFileMark log("!console.txt");
    PlantMgr.ShowTreeFruit(&trees[1]);
    EXPECT_TRUE(HasLine(log.Since(), "drzewko Bare - brak owocow dla o\\n_grown.x"));
    EXPECT_EQ(trees[1].hFruit, 0u);
}

TEST_F(Orchards, PickingThirtyOfAHundredLeavesSeventyThenNoneAtTheNextUpdate)
{
    strDrzewko* trees = MakeOrchard(10, 20);
    Plant(trees[0], TREE, 0, 1);
    Env.m_dwDayOfYear = 160;
    UpdateNow({0.0f, 0.0f, 0.0f});
    ASSERT_EQ(trees[0].byFruit, 100);
    CFileMark log("!console.txt");
    PlantMgr.ZbierzOwoce(&trees[0], 30);
    EXPECT_EQ(trees[0].byFruit, 70);
    EXPECT_EQ(trees[0].byPickYear, 5);
    EXPECT_TRUE(HasLine(log.Since(), "PlantMgr::ZbierzOwoce 30"));
    EXPECT_NEAR(Player.m_fStatistics[8], 30 * 0.00002f, 1e-7f);
    EXPECT_STREQ(FileOf(trees[0].hFruit), "o\\t_fruit2.x");
    // More than there is takes what is left; nothing to take does nothing.
    Player.m_fSpeed = 0.0f;   // standing still: no skill
    PlantMgr.ZbierzOwoce(&trees[0], 90);
    EXPECT_EQ(trees[0].byFruit, 0);
    EXPECT_EQ(trees[0].hFruit, 0u);
    EXPECT_TRUE(HasLine(log.Since(), "PlantMgr::ZbierzOwoce 70"));
    EXPECT_NEAR(Player.m_fStatistics[8], 30 * 0.00002f, 1e-7f);
    PlantMgr.ZbierzOwoce(&trees[0], 5);
    PlantMgr.ZbierzOwoce(nullptr, 5);
    EXPECT_EQ(testsupport::LoggedCount("PlantMgr::ZbierzOwoce 5"), 0);

    // Picked this year: the next update leaves the tree without fruit.
    Plant(trees[1], TREE, 0, 1);
    UpdateNow({0.0f, 0.0f, 0.5f});
    ASSERT_EQ(trees[1].byFruit, 100);
    PlantMgr.ZbierzOwoce(&trees[1], 30);
    EXPECT_EQ(trees[1].byFruit, 70);
    UpdateNow({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(trees[1].byFruit, 0);
    EXPECT_EQ(trees[1].hFruit, 0u);
}

// ---- The orchard update ------------------------------------------------------------------

TEST_F(Orchards, TheUpdateWaitsForItsTimerAndFourMetresOfCameraMove)
{
    strDrzewko* trees = MakeOrchard(10, 20);
    Plant(trees[0], TREE, 0, 0);
    UpdateNow({0.0f, 0.0f, 0.0f});
    ASSERT_NE(trees[0].hDrzewko, 0u);
    const float timer = PlantMgr.m_fOrchardTimer;
    EXPECT_GE(timer, 1.0f);
    EXPECT_LT(timer, 1.5f);
    Plant(trees[1], TREE, 0, 0);
    // Time enough but 3.9 m: nothing; 4 m but the timer running: nothing.
    PlantMgr.m_fFrameTime = 2.0f;
    g_Camera.vPosition = vm::Float3{3.9f, 50.0f, 0.0f};
    PlantMgr.UpdateOrchards();
    EXPECT_EQ(trees[1].hDrzewko, 0u);
    PlantMgr.m_fOrchardTimer = 0.5f;
    PlantMgr.m_fFrameTime = 0.25f;
    g_Camera.vPosition = vm::Float3{0.0f, 0.0f, 4.0f};
    PlantMgr.UpdateOrchards();
    EXPECT_EQ(trees[1].hDrzewko, 0u);
    PlantMgr.UpdateOrchards();
    EXPECT_NE(trees[1].hDrzewko, 0u);
    EXPECT_FLOAT_EQ(PlantMgr.m_vOrchardCamera.z, 4.0f);
}

TEST_F(Orchards, TwoThousandSlotsAreCollectedAndTheNearest512Shown)
{
    // 52 x 137 cells: 50 x 45 = 2250 slots, every one a grown tree (day 50:
    // no fruit), all within 300 m of the camera at the field's corner.
    strDrzewko* trees = MakeOrchard(52, 137);
    ASSERT_EQ(PlantMgr.m_Orchards[0].dwTrees, 2250u);
    for (uint32_t t = 0; t < 2250; ++t)
        Plant(trees[t], TREE, 0, 0);
    const vm::Float3 cameras[] = {{0.0f, 0.0f, 0.0f}, {60.0f, 0.0f, 120.0f}};
    for (const vm::Float3& camera : cameras) {
        SCOPED_TRACE(camera.z);
        CFileMark log("!console.txt");
        UpdateNow(camera);
        EXPECT_TRUE(HasLine(log.Since(), "dwMaxDrzewka EXCEEDED!"));
        EXPECT_EQ(ActiveMeshes(), 512);
        // The first 2000 slots were collected: the shown ones are never
        // farther than any of them that is not shown; the rest were not looked at.
        float farthestShown = 0.0f, nearestHidden = 1e9f;
        for (uint32_t t = 0; t < 2000; ++t) {
            const float d = std::hypot(trees[t].vPosition.x - camera.x, trees[t].vPosition.z - camera.z);
            EXPECT_FLOAT_EQ(trees[t].fDistance, d);
            if (trees[t].hDrzewko)
                farthestShown = std::max(farthestShown, d);
            else
                nearestHidden = std::min(nearestHidden, d);
        }
        EXPECT_LE(farthestShown, nearestHidden);
        for (uint32_t t = 2000; t < 2250; ++t)
            EXPECT_EQ(trees[t].hDrzewko, 0u) << t;
    }
}

TEST_F(Orchards, AnOrchardLeftBehindLosesItsObjects)
{
    strDrzewko* trees = MakeOrchard(10, 20);
    Env.m_dwDayOfYear = 160;
    for (int t = 0; t < 4; ++t)
        Plant(trees[t], TREE, 0, 1);
    UpdateNow({0.0f, 0.0f, 0.0f});
    ASSERT_EQ(ActiveMeshes(), 8);
    // 400 m off: the field as a whole is out of reach, its trees and fruit go.
    UpdateNow({400.0f, 0.0f, 0.0f});
    EXPECT_EQ(ActiveMeshes(), 0);
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(trees[t].hDrzewko, 0u);
        EXPECT_EQ(trees[t].hFruit, 0u);
    }
    // Back again: shown again.
    UpdateNow({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(ActiveMeshes(), 8);
}

TEST_F(Orchards, TreesBeyond300mOfAFieldInReachLoseTheirObjects)
{
    // A field 1.3 x 600 m long: its far end lies beyond 300 m of the camera
    // at its near end, while the field's reach test passes.
    strDrzewko* trees = MakeOrchard(3, 464);
    const uint32_t count = PlantMgr.m_Orchards[0].dwTrees;
    ASSERT_EQ(count, 154u);
    for (uint32_t t = 0; t < count; ++t)
        Plant(trees[t], TREE, 0, 0);
    trees[count - 1].hDrzewko = TreeHandle(Add("o\\t_seedling.x", trees[count - 1].vPosition));
    UpdateNow({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(trees[count - 1].hDrzewko, 0u);
    EXPECT_NE(trees[0].hDrzewko, 0u);
    // The slots within 300 m (row gz at 1.3 gz m: gz <= 230, tz <= 76) are shown.
    EXPECT_EQ(ActiveMeshes(), 77);

    // The field is in reach while its centre lies at most 300 m + 0.85 x
    // (1.95 + 301.6) = 558.02 m away: 550 m beyond it the far end's trees,
    // some 250 m off, are shown; 560 m beyond it none are.
    const vm::Float3 centre = PlantMgr.m_Grass[0].vPosition;
    UpdateNow({centre.x, 0.0f, centre.z + 550.0f});
    EXPECT_NE(trees[count - 1].hDrzewko, 0u);
    EXPECT_EQ(trees[0].hDrzewko, 0u);
    UpdateNow({centre.x, 0.0f, centre.z + 560.0f});
    EXPECT_EQ(trees[count - 1].hDrzewko, 0u);
    EXPECT_EQ(ActiveMeshes(), 0);
}

} // namespace
