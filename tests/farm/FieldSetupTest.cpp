// The per-world set-up of the fields: the field script and its unpacking,
// the choice of the script file, the field mesh (forced grounds, raised
// inner vertices, texture coordinates, indices, one-cell-wide grids), the
// cell under a point, the binding of meshes with the field's area, the work
// commands, "seed" on fields and orchards, the per-frame rebuild after a
// load, and the GPU objects and field buffers on the headless device.
#include "tests/platform/GpuTestDevice.h"

#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "farm/TreeDefs.h"
#include "platform/gpu/GlFunctions.h"
#include "platform/gpu/GpuObjects.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/frame/Camera.h"
#include "tests/TestSupport.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/farm/FarmTestSupport.h"
#include "world/MainGame.h"
#include "world/SaveMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace gpu = plat::gpu;
using farmtest::CFileMark;
using testsupport::LoggedCount;

constexpr const char* TEST_WORLD = "worlds\\fieldtest.w";
constexpr const char* SCRIPT = "scripts\\grass\\fieldtest.txt";

// Frees what the tests gave the records (the cell file's reader is not
// part of these tests) and empties every table the set-up touches.
void ResetFields()
{
    // The globals outlive a single test, so SetUp and TearDown both come through here. A test that
    // fails halfway leaves its cells, records and flags behind, and without this the next test
    // would count them as its own.
    farmtest::FreeFieldArrays();
    PlantMgr.ClearFieldDefs();
    PlantMgr.ReleaseOrchardTrees();
    for (int i = 0; i < MAX_GRASS; ++i) {
        ResetFieldState(&PlantMgr.m_FieldState[i], nullptr);
        PlantMgr.m_Coverings[i].bUploadPending = 0;
    }
    // Cleared so that a later check for true proves that the call under test raised the flag, and
    // not an earlier test.
    PlantMgr.m_bFieldDataReady = false;
}

// Cells of a field: column c, row r at (x0 + 1.3 c, 2, z0 + 1.3 r), each
// with the given flags.
void GiveCells(uint32_t field, uint32_t szer, uint32_t wys, float x0, float z0, uint32_t flags)
{
    // The height is fixed at 2.0, the level against which the mesh test measures its raised
    // vertices. The positions are cell centres: a field whose square begins at 40 gets x0 = 40.65,
    // half of the 1.3 cell further in.
    farmtest::GiveFieldCells(field, szer, wys, x0, 2.0f, z0, [flags](uint32_t, uint32_t) { return flags; });
}

// Fixture for tests that need no GPU device. It works on the program's global objects, so whatever
// a test changes beyond the things reset here (camera, year, frame time, tree definitions,
// settings) has to be put back by the test itself. The members are built before SetUp runs and
// destroyed after TearDown, so m_Script is still alive while TearDown removes the script folder.
class FieldSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFields();
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", TEST_WORLD);
        m_SavedFrames = MainGame.m_StartupFrames;
        // Zero means a new game, the starting point of every test here. Tests of the loaded-game
        // paths set it to 1 themselves.
        SaveMgr.m_bWorldFromSave = 0;
        Engine.DeleteAllObjects();
    }
    void TearDown() override
    {
        Engine.DeleteAllObjects();
        ResetFields();
        SaveMgr.m_bWorldFromSave = 0;
        MainGame.m_StartupFrames = m_SavedFrames;
        Engine.m_CurrentWorld[0] = 0;
        // A script left in this folder could be picked by a later FindValidFile, because the tests
        // share one world name.
        std::filesystem::remove_all(plat::NativePath("scripts\\grass"));
    }

    // A field square: the unit square scaled to `size` (x, z) around the
    // centre; its world box is the square.
    HOBJECT AddFieldMesh(const char* name, vm::Float3 centre, float sizeX, float sizeZ)
    {
        const vm::Float3 scale{sizeX, 1.0f, sizeZ};
        HOBJECT o = Engine.AddObjectFromFile(OBJECT_MESH, "models\\fields\\field_square.x", 0, 0, &centre, &scale,
                                             nullptr);
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
        // method returns a handle. Callers that go on to use the mesh therefore check it
        // themselves.
        EXPECT_NE(o, nullptr);
        if (!o)
            return o;
        std::snprintf(o->szName, sizeof(o->szName), "%s", name);
        // The box is written by hand, so the look-ups and the area work on exact numbers: centre
        // 50 with size 20 gives 40 to 60. It is flat, with both y values at the centre's height.
        o->vWorldMin = vm::Float3{centre.x - sizeX * 0.5f, centre.y, centre.z - sizeZ * 0.5f};
        o->vWorldMax = vm::Float3{centre.x + sizeX * 0.5f, centre.y, centre.z + sizeZ * 0.5f};
        return o;
    }

    void ReadScript(const char* text)
    {
        // The text has to be in place first, since ReadFieldDefs opens the file by the same path.
        m_Script.Replace(text);
        PlantMgr.ReadFieldDefs(SCRIPT);
    }

    ScopedStandInMeshes m_Meshes;
    farmtest::CScriptSwap m_Script{SCRIPT, nullptr};
    uint32_t m_SavedFrames = 0;
};

// ---- The field script -----------------------------------------------------------

TEST_F(FieldSetup, ScriptKeywordsListsAndTheLastMeshLine)
{
    // The text mixes both line ends, a tab as separator, an upper-case keyword and a repeated
    // width. Everything ahead of the first "grows" belongs to no entry and is dropped, so neither
    // "width 5" nor "early" may turn up in a record or a list.
    ReadScript("world worlds\\fieldtest.w\r\n"
               "width 5\r\n"
               "mesh early 1\r\n"
               "grows -4\r\n"
               "width 12.5\r\n"
               "height\t7\r\n"
               "random 0.5\r\n"
               "mesh fieldA 1\r\n"
               "GROWS -1\n"
               "mesh fieldB 0\n"
               "grows 3\n"
               "mesh fieldC -2\n"
               "mesh fieldC2 0\n");
    // Three "grows" lines make three records. The third has two names, and unpacking moves the
    // second of them, fieldC2, into a fourth record of its own.
    ASSERT_EQ(PlantMgr.m_dwGrass.load(), 4u);
    const strField* g = PlantMgr.m_Grass;
    EXPECT_EQ(g[0].iGrows, -4);
    EXPECT_FLOAT_EQ(g[0].fWidth, 12.5f);
    EXPECT_FLOAT_EQ(g[0].fHeight, 7.0f);
    EXPECT_FLOAT_EQ(g[0].fRandom, 0.5f);
    EXPECT_STREQ(g[0].szMeshes[0], "fieldA");
    EXPECT_EQ(g[0].dwMeshes, 1u);
    EXPECT_EQ(g[0].bBought, 1);
    EXPECT_EQ(g[0].bNoOwnerNeeded, 0);

    EXPECT_EQ(g[1].iGrows, -1);
    EXPECT_FLOAT_EQ(g[1].fRandom, 1.0f);   // the default
    EXPECT_FLOAT_EQ(g[1].fWidth, 0.0f);    // "width 5" came before the first entry
    EXPECT_STREQ(g[1].szMeshes[0], "fieldB");
    EXPECT_EQ(g[1].bBought, 0);
    EXPECT_EQ(g[1].bNoOwnerNeeded, 0);

    // fieldC's -2 put it on the second list; the last line (0) decided the flags.
    EXPECT_EQ(g[2].iGrows, 3);
    EXPECT_STREQ(g[2].szMeshes[0], "fieldC");
    // Unpacking also empties the name slot it moved out, so a record ends up with one name and
    // dwMeshes of 1.
    EXPECT_STREQ(g[2].szMeshes[1], "");
    EXPECT_EQ(g[2].dwMeshes, 1u);
    EXPECT_EQ(g[2].bBought, 0);
    EXPECT_EQ(g[2].bNoOwnerNeeded, 0);
    EXPECT_STREQ(g[3].szMeshes[0], "fieldC2");
    EXPECT_EQ(g[3].iGrows, 3);
    EXPECT_EQ(g[3].dwMeshes, 1u);

    // The number after the name picks the list: 1 puts the name on the bought list, a negative
    // number on the no-owner list, and 0 on neither. That is why fieldB and fieldC2 appear on
    // neither.
    ASSERT_EQ(PlantMgr.m_dwBoughtAtStart, 1u);
    EXPECT_STREQ(PlantMgr.m_szBoughtAtStart[0], "fieldA");
    ASSERT_EQ(PlantMgr.m_dwNoOwnerNeeded, 1u);
    EXPECT_STREQ(PlantMgr.m_szNoOwnerNeeded[0], "fieldC");
}

// Parsing fills records 0 (a, b, c) and 1 (d) before anything is unpacked. Unpacking then takes
// names off the end of record 0 and appends them, so c lands in record 2 and b in record 3, with
// the other values of record 0 copied along.
TEST_F(FieldSetup, ThreeNamesBecomeThreeFieldsTheNewOnesLastInReverseOrder)
{
    ReadScript("grows -4\n"
               "width 30\n"
               "height 20\n"
               "random 0.25\n"
               "mesh a 1\n"
               "mesh b -1\n"
               "mesh c 1\n"
               "grows -5\n"
               "mesh d 0\n");
    ASSERT_EQ(PlantMgr.m_dwGrass.load(), 4u);
    const strField* g = PlantMgr.m_Grass;
    EXPECT_STREQ(g[0].szMeshes[0], "a");
    EXPECT_EQ(g[0].bBought, 1);          // the last line, "c 1"
    EXPECT_STREQ(g[1].szMeshes[0], "d");
    EXPECT_EQ(g[1].iGrows, -5);
    EXPECT_STREQ(g[2].szMeshes[0], "c");
    EXPECT_STREQ(g[3].szMeshes[0], "b");
    for (int i : {2, 3}) {
        EXPECT_EQ(g[i].iGrows, -4) << i;
        EXPECT_FLOAT_EQ(g[i].fWidth, 30.0f) << i;
        EXPECT_FLOAT_EQ(g[i].fHeight, 20.0f) << i;
        EXPECT_FLOAT_EQ(g[i].fRandom, 0.25f) << i;
        EXPECT_EQ(g[i].dwMeshes, 1u) << i;
        EXPECT_EQ(g[i].bBought, 0) << i;   // the flags come from the lists at a new game
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g[i].dwMeshes, 1u) << i;
    // The lists are filled while the lines are read, so they keep the order of the script: a, then
    // c. The reverse order of the unpacked records does not touch them.
    ASSERT_EQ(PlantMgr.m_dwBoughtAtStart, 2u);
    EXPECT_STREQ(PlantMgr.m_szBoughtAtStart[1], "c");
    EXPECT_STREQ(PlantMgr.m_szNoOwnerNeeded[0], "b");
}

TEST_F(FieldSetup, The161stGrowsIsIgnoredWithOneLine)
{
    std::string text;
    for (int i = 0; i < 165; ++i)
        text += "grows -4\r\nmesh f" + std::to_string(i) + " 1\r\n";
    // The counts are taken beforehand and compared as differences, so that lines logged earlier do
    // not matter. Five entries are too many, f160 to f164, yet each message may appear just once.
    const int before = LoggedCount("MAX_GRASS EXCEEDED!");
    const int named = LoggedCount(std::string(SCRIPT) + ": fields past the 160th left out");
    ReadScript(text.c_str());
    EXPECT_EQ(PlantMgr.m_dwGrass.load(), 160u);
    EXPECT_EQ(LoggedCount("MAX_GRASS EXCEEDED!"), before + 1);
    EXPECT_EQ(LoggedCount(std::string(SCRIPT) + ": fields past the 160th left out"), named + 1);
    // The ignored entries' lines went nowhere.
    EXPECT_STREQ(PlantMgr.m_Grass[159].szMeshes[0], "f159");
    // This is the check that proves the surplus names were dropped. Had they gone to the last open
    // record it would hold six names, while the bought list stops at 160 in either case.
    EXPECT_EQ(PlantMgr.m_Grass[159].dwMeshes, 1u);
    EXPECT_EQ(PlantMgr.m_dwBoughtAtStart, 160u);
    EXPECT_STREQ(PlantMgr.m_szBoughtAtStart[159], "f159");
}

TEST_F(FieldSetup, LongNamesAreCutAndTheListsStopAt160)
{
    // One character more than the 63 that are kept, so the cut falls exactly at the limit. The
    // records and the lists must cut alike, because the two are later compared by name.
    const std::string longName(64, 'n');
    std::string text = "grows 0\nmesh " + longName + " 1\n";
    // 159 names fill an entry; a 160th name line is ignored.
    for (int i = 1; i <= 159; ++i)
        text += "mesh n" + std::to_string(i) + " 1\n";
    text += "grows -4\n";
    for (int i = 0; i < 5; ++i)
        text += "mesh m" + std::to_string(i) + " 1\n";
    const int fatal = LoggedCount("FATAL: Przy rozpakowywaniu meshy trawy przekroczono MAX_GRASS!");
    ReadScript(text.c_str());

    EXPECT_STREQ(PlantMgr.m_Grass[0].szMeshes[0], longName.substr(0, 63).c_str());
    EXPECT_STREQ(PlantMgr.m_szBoughtAtStart[0], longName.substr(0, 63).c_str());
    // n0..n158 and m0: the list is full at 160, n159 never entered.
    ASSERT_EQ(PlantMgr.m_dwBoughtAtStart, 160u);
    // The long name has index 0, so n1 to n158 take indices 1 to 158 and m0 takes the last place.
    // The names m1 to m4 find the list full and are left out of it.
    EXPECT_STREQ(PlantMgr.m_szBoughtAtStart[158], "n158");
    EXPECT_STREQ(PlantMgr.m_szBoughtAtStart[159], "m0");

    // The first entry unpacks into 158 new records (last name first); the
    // table is then full and the second entry keeps its five names.
    EXPECT_EQ(PlantMgr.m_dwGrass.load(), 160u);
    // Two entries leave 158 free records for the 158 extra names of the first. Record 2 + k holds
    // n(158 - k), which makes record 159, with k = 157, hold n1.
    EXPECT_STREQ(PlantMgr.m_Grass[2].szMeshes[0], "n158");
    EXPECT_STREQ(PlantMgr.m_Grass[159].szMeshes[0], "n1");
    EXPECT_EQ(PlantMgr.m_Grass[0].dwMeshes, 1u);
    EXPECT_EQ(PlantMgr.m_Grass[1].dwMeshes, 5u);
    // The second entry has four names that find no room, but the message comes once and not once
    // per name.
    EXPECT_EQ(LoggedCount("FATAL: Przy rozpakowywaniu meshy trawy przekroczono MAX_GRASS!"), fatal + 1);
}

TEST_F(FieldSetup, TheScriptOfTheCurrentWorldIsChosen)
{
    namespace fs = std::filesystem;
    const std::string folder = plat::NativePath("scripts\\grass");
    // Start from an empty folder, so that no file from elsewhere can match first.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The two failures differ: null when the folder offers no script at all, and an empty string
    // when there are scripts but none names the current world. Callers have to tell them apart.
    EXPECT_EQ(PlantMgr.FindValidFile(), nullptr);   // an empty folder

    auto write = [&](const char* name, const char* text) {
        testsupport::WriteWholeFile(folder + "/" + name, text);
    };
    write("a.txt", "world worlds\\other.w\r\n");
    write("b.txt", "grows -4\r\nmesh x 1\r\n");
    // This one names the right world but has the wrong extension, so it must not count as a match.
    write("readme.doc", "world worlds\\fieldtest.w\r\n");
    const char* none = PlantMgr.FindValidFile();
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(none, "");

    write(".early.txt", "world worlds\\fieldtest.w\r\n");   // hidden: skipped
    fs::create_directories(folder + "/aa.txt");               // a folder: skipped
    // The match is the second "world" line of the file, which shows that one script may serve
    // several worlds. It also differs in case and has a tab before the name and blanks after it.
    write("c.txt", "; land\r\nworld worlds\\other.w\r\nWORLD \tWORLDS\\FieldTest.W  \r\n");
    write("d.txt", "world worlds\\fieldtest.w\r\n");
    const char* found = PlantMgr.FindValidFile();
    ASSERT_NE(found, nullptr);
    // Both c.txt and d.txt match and the earlier name wins. The result is the game's own relative
    // path with backslashes, not the native folder path the files were written through.
    EXPECT_STREQ(found, "scripts\\grass\\c.txt");
}

// ---- The field mesh ------------------------------------------------------------------

struct strForcedCase {
    // One row of the table: the field's setting, the ground weights expected in every vertex, and
    // the change expected in every cell's flags.
    int32_t iGrows;
    bool orchard;
    float ground[4];
    uint32_t set, cleared;     // bits the forcing sets and clears in every cell
};

TEST_F(FieldSetup, TheMeshForcesTheGroundOfFixedFields)
{
    constexpr uint32_t SOWN_FERTILISED = PF_EXISTS | PF_SOWN | PF_FERTILISED | (5u << PF_CROP_SHIFT);
    // The values -1 to -3 stand for rising stages of work, each setting one more flag, and 0 acts
    // like -3. With -4 no flag changes and all four weights stay 0. The last row shows that an
    // orchard overrides its iGrows: -1 would plough the cells, but they keep their flags and the
    // fourth weight is used.
    const strForcedCase cases[] = {
        {-1, false, {1, 0, 0, 0}, PF_PLOUGHED, PF_SOWN | PF_CULTIVATED},
        {-2, false, {0, 1, 0, 0}, PF_PLOUGHED | PF_CULTIVATED, PF_SOWN},
        {-3, false, {0, 0, 1, 0}, PF_PLOUGHED | PF_CULTIVATED | PF_SOWN, 0},
        {0, false, {0, 0, 1, 0}, PF_PLOUGHED | PF_CULTIVATED | PF_SOWN, 0},
        {-4, false, {0, 0, 0, 0}, 0, 0},
        {-1, true, {0, 0, 0, 1}, 0, 0},
    };
    for (const strForcedCase& c : cases) {
        // The forcing writes into the cells themselves, so every row needs fresh ones. Without
        // this the flags set by one row would leak into the next.
        ResetFields();
        GiveCells(0, 3, 3, 10.0f, 20.0f, PF_EXISTS | PF_CULTIVATED);
        // Cells 4 and 8 differ from the rest, so the test can see that a forced ground is the same
        // for every cell whatever the cell held before.
        PlantMgr.m_Grass[0].pPlants[4].PlantFlags = SOWN_FERTILISED;
        PlantMgr.m_Grass[0].pPlants[8].PlantFlags = PF_EXISTS | PF_SPRAYED;
        PlantMgr.m_Grass[0].iGrows = c.iGrows;
        PlantMgr.m_Orchards[0].bIsOrchard = c.orchard ? 1 : 0;
        PlantMgr.TworzPokryciePola(0);

        const strField& rec = PlantMgr.m_Grass[0];
        ASSERT_EQ(rec.dwVertices, 9u) << c.iGrows;
        for (uint32_t k = 0; k < 9; ++k) {
            const strFieldVertex& v = rec.pVertices[k];
            for (int w = 0; w < 4; ++w)
                EXPECT_FLOAT_EQ(v.fGround[w], c.ground[w]) << c.iGrows << " cell " << k << " weight " << w;
        }
        const uint32_t start4 = SOWN_FERTILISED, start0 = PF_EXISTS | PF_CULTIVATED;
        // Example for -1: cell 4 loses PF_SOWN and gains PF_PLOUGHED, but keeps PF_FERTILISED and
        // crop bits 5. Bits outside the two masks must come through unchanged.
        EXPECT_EQ(rec.pPlants[4].PlantFlags, (start4 & ~c.cleared) | c.set) << c.iGrows;
        EXPECT_EQ(rec.pPlants[0].PlantFlags, (start0 & ~c.cleared) | c.set) << c.iGrows;
        // The treatment weights come from each cell's own flags and not from the forced ground:
        // the first from PF_FERTILISED in cell 4, the second from PF_SPRAYED in cell 8.
        EXPECT_FLOAT_EQ(rec.pVertices[4].fTreatment[0], 1.0f);
        EXPECT_FLOAT_EQ(rec.pVertices[4].fTreatment[1], 0.0f);
        EXPECT_FLOAT_EQ(rec.pVertices[8].fTreatment[0], 0.0f);
        EXPECT_FLOAT_EQ(rec.pVertices[8].fTreatment[1], 1.0f);
    }
}

TEST_F(FieldSetup, TheMeshRaisesInnerVerticesAndIndexesEverySquare)
{
    GiveCells(0, 3, 3, 10.0f, 20.0f, PF_EXISTS);
    PlantMgr.m_Grass[0].iGrows = -4;
    PlantMgr.TworzPokryciePola(0);
    const strField& rec = PlantMgr.m_Grass[0];
    ASSERT_EQ(rec.dwVertices, 9u);
    // U runs up with the column, c / 2 for three columns, while V runs down with the row, 1 - r /
    // 2. Row 0 therefore has V = 1.
    const float u[3] = {0.0f, 0.5f, 1.0f};
    const float v[3] = {1.0f, 0.5f, 0.0f};
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c) {
            const strFieldVertex& vx = rec.pVertices[c + r * 3];
            EXPECT_FLOAT_EQ(vx.vPos[0], 10.0f + 1.3f * c);
            // A 3 x 3 grid has one vertex off the border, the middle one, and it alone is raised
            // by 0.04. Border vertices keep the height of their cell.
            EXPECT_FLOAT_EQ(vx.vPos[1], (r == 1 && c == 1) ? 2.04f : 2.0f) << r << "," << c;
            EXPECT_FLOAT_EQ(vx.vPos[2], 20.0f + 1.3f * r);
            EXPECT_FLOAT_EQ(vx.fU, u[c]);
            EXPECT_FLOAT_EQ(vx.fV, v[r]);
        }
    // Two triangles for each of the 2 x 2 squares, 24 indices in all. With i as a square's first
    // corner and rows 3 apart they are (i, i + 3, i + 4) and (i, i + 4, i + 1), and this winding
    // order has to stay.
    const uint32_t indices[24] = {0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2, 3, 6, 7, 3, 7, 4, 4, 7, 8, 4, 8, 5};
    ASSERT_EQ(rec.dwIndices, 24u);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(rec.pIndices[i], indices[i]) << i;

    const strFieldCovering& cover = PlantMgr.m_Coverings[0];
    EXPECT_FLOAT_EQ(cover.vMin.x, 10.0f);
    EXPECT_FLOAT_EQ(cover.vMin.z, 20.0f);
    // The box spans the cell centres, so three cells measure 2 x 1.3 = 2.6 and not 3 x 1.3 = 3.9.
    // The size fields below follow the same rule.
    EXPECT_FLOAT_EQ(cover.vMax.x, 12.6f);
    EXPECT_FLOAT_EQ(cover.vMax.z, 22.6f);
    // The height of the box does not follow the cells: they lie at 2, yet the minimum stays 0.
    EXPECT_FLOAT_EQ(cover.vMin.y, 0.0f);
    EXPECT_FLOAT_EQ(cover.vCentre.x, 11.3f);
    EXPECT_FLOAT_EQ(cover.vCentre.z, 21.3f);
    EXPECT_FLOAT_EQ(cover.m_fPoleSzer, 2.6f);
    EXPECT_FLOAT_EQ(cover.m_fPoleWys, 2.6f);
    // Building the mesh does not upload it. It marks this field as pending and raises the shared
    // flag, which CheckIfRebuild takes down again once the buffers are filled.
    EXPECT_EQ(cover.bUploadPending.load(), 1);
    EXPECT_TRUE(PlantMgr.m_bFieldDataReady.load());
}

TEST_F(FieldSetup, OneCellWideOrDeepGetsVerticesWithoutIndices)
{
    GiveCells(0, 1, 4, 0.0f, 0.0f, PF_EXISTS);   // one column
    GiveCells(1, 4, 1, 0.0f, 0.0f, PF_EXISTS);   // one row
    PlantMgr.m_Grass[0].iGrows = PlantMgr.m_Grass[1].iGrows = -4;
    // A single column has width 0 and a single row has depth 0, so each field logs one line, about
    // its own flat side.
    const int narrow = LoggedCount("m_fPoleSzer NIE dodatnie! 0");
    const int shallow = LoggedCount("m_fPoleWys NIE dodatnie! 1");
    PlantMgr.TworzPokryciePola(0);
    PlantMgr.TworzPokryciePola(1);
    for (uint32_t f : {0u, 1u}) {
        const strField& rec = PlantMgr.m_Grass[f];
        EXPECT_EQ(rec.dwVertices, 4u) << f;
        // Squares need two rows and two columns, so a strip yields none. The vertices are still
        // made, one per cell.
        EXPECT_EQ(rec.dwIndices, 0u) << f;
        for (uint32_t k = 0; k < 4; ++k) {
            const strFieldVertex& v = rec.pVertices[k];
            EXPECT_FLOAT_EQ(v.vPos[1], 2.0f);   // all on the border
            const float along = static_cast<float>(k) / 3.0f;
            // The flat side cannot be divided by its zero size, so its coordinate is a plain 0.
            // For V this means 0 and not the 1 that row 0 has in an ordinary field.
            EXPECT_FLOAT_EQ(v.fU, f == 0 ? 0.0f : along) << f << " " << k;
            EXPECT_FLOAT_EQ(v.fV, f == 0 ? 1.0f - along : 0.0f) << f << " " << k;
        }
    }
    EXPECT_EQ(LoggedCount("m_fPoleSzer NIE dodatnie! 0"), narrow + 1);
    EXPECT_EQ(LoggedCount("m_fPoleWys NIE dodatnie! 1"), shallow + 1);
}

// ---- Look-ups and binding ---------------------------------------------------------------

TEST_F(FieldSetup, TheCellUnderAPointAndTheFirstOfTwoFields)
{
    // Field 0: 10 x 10 cells from (40, 23.5) on a 20 x 20 square; field 1:
    // 20 x 20 cells from the same corner on a 30 x 30 square over it.
    HOBJECT small = AddFieldMesh("small", {50.0f, 0.0f, 33.5f}, 20.0f, 20.0f);
    HOBJECT large = AddFieldMesh("large", {55.0f, 0.0f, 38.5f}, 30.0f, 30.0f);
    ASSERT_TRUE(small && large);
    // The cells begin half a cell inside the square's corner. They cover 13 x 13 of field 0's 20 x
    // 20 square, which leaves a strip that is inside the square but has no cells.
    GiveCells(0, 10, 10, 40.65f, 24.15f, PF_EXISTS);
    GiveCells(1, 20, 20, 40.65f, 24.15f, PF_EXISTS);
    PlantMgr.m_FieldState[0].pFieldMesh = small;
    PlantMgr.m_FieldState[1].pFieldMesh = large;

    int32_t index = -1;
    // The cell is counted from the minimum corner of the mesh's box: 3.5 cells along x gives
    // column 3, 2.5 along z gives row 2, so the index is 3 + 2 x 10 = 23.
    strPlant* cell = PlantMgr.FindPlantAt({40.0f + 1.3f * 3.5f, 0.0f, 23.5f + 1.3f * 2.5f}, &index);
    EXPECT_EQ(cell, &PlantMgr.m_Grass[0].pPlants[3 + 2 * 10]);
    EXPECT_EQ(index, 0);   // both hold it: the first wins

    // Exactly 1.3 x dwSzer past the minimum: no cell of field 0.
    cell = PlantMgr.FindPlantAt({40.0f + 1.3f * 10.0f, 0.0f, 25.0f}, &index);
    // The point x = 53 is still inside field 0's square, but column 10 is outside 0 to 9. The
    // search must go on to the next field and not stop there. In field 1 it is column 10, and z
    // gives 1.5 / 1.3, row 1.
    EXPECT_EQ(cell, &PlantMgr.m_Grass[1].pPlants[10 + 1 * 20]);
    EXPECT_EQ(index, 1);
    // Just below the limit the last column still counts. The index pointer is optional, so null is
    // passed here.
    EXPECT_EQ(PlantMgr.FindPlantAt({40.0f + 1.3f * 9.99f, 0.0f, 25.0f}, nullptr), &PlantMgr.m_Grass[0].pPlants[9 + 10]);

    // Outside both squares; a field without cells is passed over.
    EXPECT_EQ(PlantMgr.FindPlantAt({39.9f, 0.0f, 25.0f}, &index), nullptr);
    delete[] PlantMgr.m_Grass[0].pPlants;
    // The pointer is cleared after the delete, both to make the case under test and to keep
    // ResetFields from freeing the array a second time.
    PlantMgr.m_Grass[0].pPlants = nullptr;
    EXPECT_EQ(PlantMgr.FindPlantAt({41.0f, 0.0f, 24.0f}, &index), &PlantMgr.m_Grass[1].pPlants[0]);
}

TEST_F(FieldSetup, BindingGivesTheAreaAndKeepsWorkAllowedAfterALoad)
{
    // 100 x 60 units make 6000 square metres, the 0.60 ha expected below. The mesh and the record
    // spell the name in different case and still have to match.
    HOBJECT mesh = AddFieldMesh("Field01", {200.0f, 5.0f, -300.0f}, 100.0f, 60.0f);
    AddFieldMesh("field02", {0.0f, 0.0f, 0.0f}, 10.0f, 10.0f);
    ASSERT_NE(mesh, nullptr);
    PlantMgr.m_dwGrass = 3;
    std::snprintf(PlantMgr.m_Grass[0].szMeshes[0], FIELD_NAME_CHARS, "FIELD01");
    std::snprintf(PlantMgr.m_Grass[1].szMeshes[0], FIELD_NAME_CHARS, "field02");
    std::snprintf(PlantMgr.m_Grass[2].szMeshes[0], FIELD_NAME_CHARS, "nowhere");
    PlantMgr.m_Grass[0].bEnabled = 1;
    // Two ways to stay unbound: record 1 has a mesh in the world but is not enabled, and record 2
    // is enabled but no object bears its name.
    PlantMgr.m_Grass[2].bEnabled = 1;   // field 1 is not enabled
    for (int i = 0; i < 3; ++i)
        PlantMgr.m_FieldState[i].bWorkAllowed = 1;

    SaveMgr.m_bWorldFromSave = 1;
    PlantMgr.BindFieldMeshes();
    EXPECT_EQ(PlantMgr.m_FieldState[0].pFieldMesh.load(), mesh);
    EXPECT_NEAR(PlantMgr.m_FieldState[0].fAreaHa, 0.60f, 1e-5f);
    EXPECT_EQ(PlantMgr.m_FieldState[0].bWorkAllowed, 1);   // the loaded value stays
    EXPECT_EQ(PlantMgr.m_FieldState[1].pFieldMesh.load(), nullptr);
    EXPECT_EQ(PlantMgr.m_FieldState[2].pFieldMesh.load(), nullptr);

    SaveMgr.m_bWorldFromSave = 0;
    // The same call in a new game takes the permission away, but just from the field it binds.
    // Records 1 and 2 keep the value they were given.
    PlantMgr.BindFieldMeshes();
    EXPECT_EQ(PlantMgr.m_FieldState[0].bWorkAllowed, 0);   // a new game
    EXPECT_EQ(PlantMgr.m_FieldState[1].bWorkAllowed, 1);   // not bound
    EXPECT_EQ(PlantMgr.m_FieldState[2].bWorkAllowed, 1);
}

TEST_F(FieldSetup, WorkCommandsFindTheFieldOrLeaveALine)
{
    PlantMgr.m_dwGrass = 2;
    std::snprintf(PlantMgr.m_Grass[0].szMeshes[0], FIELD_NAME_CHARS, "fieldA");
    std::snprintf(PlantMgr.m_Grass[1].szMeshes[0], FIELD_NAME_CHARS, "fieldB");
    CFileMark errors("!QSErrors.txt");
    PlantMgr.AllowFieldWork("FIELDB");
    EXPECT_EQ(PlantMgr.m_FieldState[1].bWorkAllowed, 1);
    EXPECT_EQ(PlantMgr.m_FieldState[0].bWorkAllowed, 0);
    PlantMgr.ForbidFieldWork("fieldb");
    EXPECT_EQ(PlantMgr.m_FieldState[1].bWorkAllowed, 0);
    // Empty and null names are accepted and ignored without a trace, unlike a name that no field
    // has.
    PlantMgr.AllowFieldWork("");
    PlantMgr.AllowFieldWork(nullptr);
    PlantMgr.ForbidFieldWork("");
    PlantMgr.ForbidFieldWork(nullptr);
    EXPECT_EQ(errors.Since(), "");

    const int allowLogged = LoggedCount("AllowFieldWork cannot find field nope");
    const int forbidLogged = LoggedCount("ForbidFieldWork cannot find field gone");
    PlantMgr.AllowFieldWork("nope");
    PlantMgr.ForbidFieldWork("gone");
    // A failed look-up is reported in two places, the error file and the log, so both are checked.
    EXPECT_EQ(errors.Since(), "AllowFieldWork cannot find field nope\nForbidFieldWork cannot find field gone\n");
    EXPECT_EQ(LoggedCount("AllowFieldWork cannot find field nope"), allowLogged + 1);
    EXPECT_EQ(LoggedCount("ForbidFieldWork cannot find field gone"), forbidLogged + 1);
}

// ---- "seed" -------------------------------------------------------------------------------

TEST_F(FieldSetup, SeedSowsTheFieldUnderTheCamera)
{
    HOBJECT mesh = AddFieldMesh("field01", {0.0f, 0.0f, 0.0f}, 10.0f, 10.0f);
    ASSERT_NE(mesh, nullptr);
    // The square spans -5 to 5, but the field has just two cells in it. The camera at (1, 1) is
    // over neither, since (1 + 5) / 1.3 gives column 4, so sowing has to find the field by its
    // square and not by a cell.
    GiveCells(0, 2, 1, -2.0f, 0.0f, PF_EXISTS);
    PlantMgr.m_FieldState[0].pFieldMesh = mesh;
    constexpr uint32_t GROWING = PF_EXISTS | (2u << PF_STAGE_SHIFT) | (100u << PF_DAY_SHIFT) | PF_FERTILISED |
                                 PF_CUT | (4u << PF_CROP_SHIFT);
    // Saved after the ASSERT above and put back at the end. The checks in between are EXPECTs,
    // which do not leave the test, so the restoring lines are reached.
    const strCameraBlock saved = g_Camera;
    const uint32_t savedYear = Env.m_dwYear;

    // The value is held to 0 to 9 and stored plus one: 12 becomes 9 and is stored as 10, -3
    // becomes 0 and is stored as 1, and 4 is stored as 5.
    struct {
        int32_t value;
        uint32_t year;
        uint32_t kindBits;
    } const cases[] = {{12, 3, 10}, {-3, 4, 1}, {4, 1, 5}};
    for (const auto& c : cases) {
        PlantMgr.m_Grass[0].pPlants[0].PlantFlags = GROWING;
        PlantMgr.m_Grass[0].pPlants[1].PlantFlags = 0;   // not part of the field
        Env.m_dwYear = c.year;
        g_Camera.vPosition = vm::Float3{1.0f, 30.0f, 1.0f};
        PlantMgr.ConsoleSowField(c.value);
        // Sowing replaces the crop, clears the day and sets all three ground flags, while stage,
        // fertiliser and cut marks stay. PF_YEAR holds the lowest bit of the year: set for years 3
        // and 1, clear for 4.
        const uint32_t want = PF_EXISTS | (2u << PF_STAGE_SHIFT) | PF_FERTILISED | PF_CUT | PF_SOWN |
                              PF_CULTIVATED | PF_PLOUGHED | (c.kindBits << PF_CROP_SHIFT) |
                              ((c.year & 1u) ? PF_YEAR : 0u);
        EXPECT_EQ(PlantMgr.m_Grass[0].pPlants[0].PlantFlags, want) << c.value;
        // A cell without PF_EXISTS lies inside the grid but outside the field, and must not become
        // a sown cell.
        EXPECT_EQ(PlantMgr.m_Grass[0].pPlants[1].PlantFlags, 0u) << c.value;
    }
    // The camera over no field: nothing changes.
    PlantMgr.m_Grass[0].pPlants[0].PlantFlags = GROWING;
    g_Camera.vPosition = vm::Float3{50.0f, 30.0f, 1.0f};
    PlantMgr.ConsoleSowField(3);
    EXPECT_EQ(PlantMgr.m_Grass[0].pPlants[0].PlantFlags, GROWING);
    g_Camera = saved;
    Env.m_dwYear = savedYear;
}

TEST_F(FieldSetup, SeedOnAnOrchardPlantsTreesOrBushes)
{
    HOBJECT mesh = AddFieldMesh("orchard01", {0.0f, 0.0f, 0.0f}, 10.0f, 10.0f);
    ASSERT_NE(mesh, nullptr);
    GiveCells(0, 1, 1, 0.0f, 0.0f, PF_EXISTS);
    PlantMgr.m_FieldState[0].pFieldMesh = mesh;
    PlantMgr.m_Orchards[0] = strOrchard{1, 3, 1, 3, 1};
    // The manager takes over this array: ResetFields releases it through ReleaseOrchardTrees, so
    // the test does not delete it.
    PlantMgr.m_pOrchardTrees[0] = new strDrzewko[3]();
    strDrzewko* trees = PlantMgr.m_pOrchardTrees[0];
    uint8_t savedBush[MAX_TREE_DEFS];
    for (int k = 0; k < MAX_TREE_DEFS; ++k) {
        savedBush[k] = TreeDefs::Defs[k].bBush;
        // Kind 4 is made the one bush, so the outcome does not depend on the definitions that
        // happen to be loaded.
        TreeDefs::Defs[k].bBush = k == 4 ? 1 : 0;
    }
    const strCameraBlock saved = g_Camera;
    g_Camera.vPosition = vm::Float3{0.0f, 10.0f, 0.0f};
    // Every field starts at a value that planting would change, and slot 1 is the one that is not
    // a tree slot. An untouched slot is thus easy to tell from a planted one.
    auto reset = [&] {
        for (int t = 0; t < 3; ++t) {
            trees[t] = strDrzewko{};
            trees[t].byKind = 127;
            trees[t].bTreeSlot = t != 1 ? 1 : 0;
            trees[t].byPlantDay = 5;
            trees[t].byPlantYear = 2;
        }
    };

    // A tree kind: the tree slots only, through "seed".
    reset();
    // On an orchard the general command has to hand over to the tree planting and leave the cells
    // alone.
    PlantMgr.ConsoleSowField(2);
    EXPECT_EQ(trees[0].byKind, 2);
    EXPECT_EQ(trees[0].byPlantDay, 0);
    EXPECT_EQ(trees[0].byPlantYear, 0);
    EXPECT_EQ(trees[1].byKind, 127);
    EXPECT_EQ(trees[1].byPlantDay, 5);
    EXPECT_EQ(trees[2].byKind, 2);
    EXPECT_EQ(PlantMgr.m_Grass[0].pPlants[0].PlantFlags, PF_EXISTS);   // the ground stays

    // A bush kind: every slot.
    reset();
    PlantMgr.ConsoleSetOrchardTrees(4);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(trees[t].byKind, 4) << t;
        EXPECT_EQ(trees[t].byPlantYear, 0) << t;
    }

    // 9 is clamped to 5, a tree kind.
    reset();
    PlantMgr.ConsoleSetOrchardTrees(9);
    EXPECT_EQ(trees[0].byKind, 5);
    EXPECT_EQ(trees[1].byKind, 127);

    // Without trees nothing happens.
    PlantMgr.m_Orchards[0].dwTrees = 0;
    // The array is still there, so it is the count of 0 that has to stop the command.
    reset();
    PlantMgr.ConsoleSetOrchardTrees(4);
    EXPECT_EQ(trees[0].byKind, 127);

    for (int k = 0; k < MAX_TREE_DEFS; ++k)
        TreeDefs::Defs[k].bBush = savedBush[k];
    g_Camera = saved;
}

// ---- The per-frame step ---------------------------------------------------------------------

TEST_F(FieldSetup, UpdateRebuildsTheMeshesAtFrame20OfALoadedGame)
{
    GiveCells(0, 3, 3, 0.0f, 0.0f, PF_EXISTS);
    // A field of kind -1 is forced to ploughed when its mesh is built, so PF_PLOUGHED in a cell
    // shows that the rebuild ran in full.
    PlantMgr.m_Grass[0].iGrows = -1;
    const float savedFrameTime = Engine.m_FrameTime;
    Engine.m_FrameTime = 0.25f;
    const float start = PlantMgr.m_fRunningTime;

    SaveMgr.m_bWorldFromSave = 1;
    MainGame.m_StartupFrames = 19;
    PlantMgr.Update();
    // At frame 19 the call must not build anything yet, though its frame time already counts.
    EXPECT_EQ(PlantMgr.m_Grass[0].dwVertices, 0u);
    MainGame.m_StartupFrames = 20;
    PlantMgr.Update();
    EXPECT_EQ(PlantMgr.m_Grass[0].dwVertices, 9u);
    EXPECT_EQ(PlantMgr.m_Grass[0].pPlants[0].PlantFlags, PF_EXISTS | PF_PLOUGHED);
    // Both calls add their 0.25, whether or not they rebuild.
    EXPECT_FLOAT_EQ(PlantMgr.m_fRunningTime, start + 0.5f);
    EXPECT_FLOAT_EQ(PlantMgr.m_fFrameTime, 0.25f);

    // A new game: no rebuild at 20; "UpdateGrass" off: nothing at all.
    ResetFields();
    GiveCells(0, 3, 3, 0.0f, 0.0f, PF_EXISTS);
    SaveMgr.m_bWorldFromSave = 0;
    PlantMgr.Update();
    EXPECT_EQ(PlantMgr.m_Grass[0].dwVertices, 0u);
    // The frame counter is still 20 and the game counts as loaded, so this setting is the one
    // thing that holds the rebuild back.
    g_Settings.UpdateGrass = 0;
    SaveMgr.m_bWorldFromSave = 1;
    PlantMgr.Update();
    g_Settings.UpdateGrass = 1;
    EXPECT_EQ(PlantMgr.m_Grass[0].dwVertices, 0u);
    // The new-game call added 0.25 and the switched-off call added nothing, so the clock stands at
    // 0.75 and not at 1.0.
    EXPECT_FLOAT_EQ(PlantMgr.m_fRunningTime, start + 0.75f);
    Engine.m_FrameTime = savedFrameTime;
}

// ---- GPU objects and field buffers ------------------------------------------------------------

class FieldGpu : public tvtest::GpuDeviceFixture {
protected:
    void SetUp() override
    {
        GpuDeviceFixture::SetUp();
        g_pDevice = s_device;
        pImmediateContext = m_ctx;
        ResetFields();
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", TEST_WORLD);
        m_SavedFrames = MainGame.m_StartupFrames;
        SaveMgr.m_bWorldFromSave = 0;
    }
    void TearDown() override
    {
        PlantMgr.ReleaseAll();
        ResetFields();
        Renderer.ReleaseTextures();
        SaveMgr.m_bWorldFromSave = 0;
        MainGame.m_StartupFrames = m_SavedFrames;
        Engine.m_CurrentWorld[0] = 0;
        std::filesystem::remove_all(plat::NativePath("scripts\\grass"));
        g_pDevice = nullptr;
        pImmediateContext = nullptr;
        GpuDeviceFixture::TearDown();
    }
    uint32_t m_SavedFrames = 0;
};

TEST_F(FieldGpu, ResourcesAreMadeAndReleasedWithTheWorld)
{
    // Leftovers are planted here so that the zeros and defaults checked after CreateResources
    // prove that it resets the state itself.
    PlantMgr.m_dwCutQueue = 7;
    PlantMgr.m_dwCutInbox = 3;
    PlantMgr.m_dwBoughtAtStart = 2;
    PlantMgr.m_fReserved = 0.0f;
    PlantMgr.m_FieldJobs.bPending[2] = 1;
    farmtest::CScriptSwap script(SCRIPT, "world worlds\\fieldtest.w\r\ngrows -1\r\nmesh a 1\r\nmesh b 0\r\n");

    PlantMgr.CreateResources();
    ASSERT_NE(PlantMgr.m_pBrushQuad, nullptr);
    EXPECT_EQ(gpu::GetDesc(PlantMgr.m_pBrushQuad).byteWidth, 336u);
    EXPECT_EQ(gpu::GetDesc(PlantMgr.m_pBrushQuad).usage, gpu::Usage::Dynamic);
    EXPECT_EQ(gpu::GetDesc(PlantMgr.m_pBrushQuad).bindFlags, gpu::BIND_VERTEX_BUFFER);
    ASSERT_NE(PlantMgr.m_pFourFloats, nullptr);
    EXPECT_EQ(gpu::GetDesc(PlantMgr.m_pFourFloats).byteWidth, 16u);
    EXPECT_EQ(gpu::GetDesc(PlantMgr.m_pFourFloats).bindFlags, gpu::BIND_CONSTANT_BUFFER);
    ASSERT_NE(PlantMgr.m_pProbeTexture, nullptr);
    const gpu::TextureDesc& probe = gpu::GetDesc(PlantMgr.m_pProbeTexture);
    EXPECT_EQ(probe.width, 1u);
    EXPECT_EQ(probe.height, 1u);
    EXPECT_EQ(probe.format, gpu::Format::Rgba8);
    float texel[4] = {};
    EXPECT_TRUE(m_ctx->ReadTexel(PlantMgr.m_pProbeTexture, 0, 0, 0, 0, texel));
    // Counted while both buffers live. ReleaseAll must lower it by exactly two, for the quad and
    // the four floats, since the probe texture is not a buffer.
    const uint32_t buffersMade = gpu::LiveBufferCount();

    EXPECT_EQ(PlantMgr.m_dwCutQueue, 0u);
    EXPECT_EQ(PlantMgr.m_dwCutInbox, 0u);
    EXPECT_EQ(PlantMgr.m_FieldJobs.bPending[2].load(), 0);
    EXPECT_FLOAT_EQ(PlantMgr.m_fReserved, 80.0f);
    // The last record is checked to show that the default reaches the end of the table, past the
    // two records the script uses.
    EXPECT_FLOAT_EQ(PlantMgr.m_Grass[159].fRandom, 1.0f);
    EXPECT_EQ(PlantMgr.m_bCellsLoaded.load(), 0);
    // The script of the world: one entry, two names.
    ASSERT_EQ(PlantMgr.m_dwGrass.load(), 2u);
    EXPECT_STREQ(PlantMgr.m_Grass[1].szMeshes[0], "b");
    EXPECT_EQ(PlantMgr.m_dwBoughtAtStart, 1u);

    PlantMgr.ReleaseAll();
    EXPECT_EQ(PlantMgr.m_pBrushQuad, nullptr);
    EXPECT_EQ(PlantMgr.m_pFourFloats, nullptr);
    EXPECT_EQ(PlantMgr.m_pProbeTexture, nullptr);
    EXPECT_EQ(PlantMgr.m_BrushTextures[0], 0u);
    EXPECT_EQ(PlantMgr.m_dwGrass.load(), 0u);
    EXPECT_EQ(gpu::LiveBufferCount(), buffersMade - 2);

    // No script file at all: the line, no fields.
    std::filesystem::remove_all(plat::NativePath("scripts\\grass"));
    const int none = LoggedCount("PlantMgr FindValidFile() ==0!");
    // Creating again after ReleaseAll has to work, and a missing script is not fatal: one line is
    // logged and the world has no fields. TearDown releases what this call makes.
    PlantMgr.CreateResources();
    EXPECT_EQ(LoggedCount("PlantMgr FindValidFile() ==0!"), none + 1);
    EXPECT_EQ(PlantMgr.m_dwGrass.load(), 0u);
}

TEST_F(FieldGpu, FieldBuffersAreMadeAndUploadedByTheFrameRules)
{
    const uint32_t buffersBefore = gpu::LiveBufferCount();
    GiveCells(0, 3, 3, 0.0f, 0.0f, PF_EXISTS);
    // Four by two cells, so that width and depth cannot be mixed up unnoticed: 8 vertices and 3 x
    // 1 squares, which gives 18 indices.
    GiveCells(1, 4, 2, 10.0f, 0.0f, PF_EXISTS);
    PlantMgr.m_Grass[0].iGrows = -1;
    PlantMgr.m_Grass[1].iGrows = -4;

    // No mesh has been built at this point, so this call has to build it as well as create the
    // buffers. The upload is left to CheckIfRebuild, hence the pending marks.
    PlantMgr.CreateFieldVB();
    for (uint32_t f : {0u, 1u}) {
        const strFieldCovering& cover = PlantMgr.m_Coverings[f];
        ASSERT_NE(cover.pFieldVB, nullptr) << f;
        ASSERT_NE(cover.pFieldIB, nullptr) << f;
        EXPECT_EQ(cover.bUploadPending.load(), 1) << f;
    }
    // A vertex takes 52 bytes, which is 13 floats, and an index takes 4.
    EXPECT_EQ(gpu::GetDesc(PlantMgr.m_Coverings[0].pFieldVB).byteWidth, 9u * 52u);
    EXPECT_EQ(gpu::GetDesc(PlantMgr.m_Coverings[0].pFieldIB).byteWidth, 24u * 4u);
    EXPECT_EQ(gpu::GetDesc(PlantMgr.m_Coverings[1].pFieldVB).byteWidth, 8u * 52u);
    EXPECT_EQ(gpu::GetDesc(PlantMgr.m_Coverings[1].pFieldIB).byteWidth, 18u * 4u);
    EXPECT_TRUE(PlantMgr.m_bFieldDataReady.load());
    EXPECT_EQ(gpu::LiveBufferCount(), buffersBefore + 4);

    // Nothing before frame 24.
    MainGame.m_StartupFrames = 23;
    PlantMgr.CheckIfRebuild();
    EXPECT_EQ(PlantMgr.m_Coverings[0].bUploadPending.load(), 1);
    EXPECT_TRUE(PlantMgr.m_bFieldDataReady.load());
    MainGame.m_StartupFrames = 24;
    PlantMgr.CheckIfRebuild();
    EXPECT_EQ(PlantMgr.m_Coverings[0].bUploadPending.load(), 0);
    EXPECT_EQ(PlantMgr.m_Coverings[1].bUploadPending.load(), 0);
    // The shared flag goes down because no field is pending any more. As long as one is, it has to
    // stay up, which the end of this test checks.
    EXPECT_FALSE(PlantMgr.m_bFieldDataReady.load());
    // What the buffers hold: field 0's two triangles a square, and its
    // middle vertex raised and ploughed.
    uint32_t indices[24] = {};
    plat::gl::GetNamedBufferSubData(PlantMgr.m_Coverings[0].pFieldIB->name, 0, sizeof(indices), indices);
    const uint32_t want[24] = {0, 3, 4, 0, 4, 1, 1, 4, 5, 1, 5, 2, 3, 6, 7, 3, 7, 4, 4, 7, 8, 4, 8, 5};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(indices[i], want[i]) << i;
    float middle[13] = {};
    // Vertex 4 begins at byte 4 x 52 = 208. Its floats are the position, four ground weights, the
    // treatment values and last the texture coordinates.
    plat::gl::GetNamedBufferSubData(PlantMgr.m_Coverings[0].pFieldVB->name, 4 * 52, sizeof(middle), middle);
    const float wantMiddle[13] = {1.3f, 2.04f, 1.3f, 1, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f};
    for (int i = 0; i < 13; ++i)
        EXPECT_FLOAT_EQ(middle[i], wantMiddle[i]) << i;

    // Frame 30 of a new game rebuilds nothing; of a loaded game every
    // field, uploaded at once.
    PlantMgr.m_Grass[0].pPlants[0].PlantFlags = PF_EXISTS;
    // The flag was put back to plain PF_EXISTS, so a rebuild would betray itself by adding
    // PF_PLOUGHED again.
    MainGame.m_StartupFrames = 30;
    PlantMgr.CheckIfRebuild();
    EXPECT_EQ(PlantMgr.m_Grass[0].pPlants[0].PlantFlags, PF_EXISTS);
    SaveMgr.m_bWorldFromSave = 1;
    // Frame 31 of a loaded game does nothing, so the rebuild belongs to frame 30 itself and not to
    // every frame from there on.
    MainGame.m_StartupFrames = 31;
    PlantMgr.CheckIfRebuild();
    EXPECT_EQ(PlantMgr.m_Grass[0].pPlants[0].PlantFlags, PF_EXISTS);
    MainGame.m_StartupFrames = 30;
    PlantMgr.CheckIfRebuild();
    EXPECT_EQ(PlantMgr.m_Grass[0].pPlants[0].PlantFlags, PF_EXISTS | PF_PLOUGHED);
    // The rebuild marks the fields as pending and the same call uploads them, so no frame passes
    // with old buffers.
    EXPECT_EQ(PlantMgr.m_Coverings[0].bUploadPending.load(), 0);
    EXPECT_EQ(PlantMgr.m_Coverings[1].bUploadPending.load(), 0);
    EXPECT_FALSE(PlantMgr.m_bFieldDataReady.load());

    // A field without buffers keeps its pending mark.
    PlantMgr.m_Coverings[1].bUploadPending = 1;
    gpu::SafeRelease(PlantMgr.m_Coverings[1].pFieldVB);
    gpu::SafeRelease(PlantMgr.m_Coverings[1].pFieldIB);
    // Past the start of uploads at frame 24 and away from the rebuild at 30, so this call does
    // nothing but try the upload.
    MainGame.m_StartupFrames = 40;
    PlantMgr.m_bFieldDataReady = true;
    PlantMgr.CheckIfRebuild();
    EXPECT_EQ(PlantMgr.m_Coverings[1].bUploadPending.load(), 1);
    EXPECT_TRUE(PlantMgr.m_bFieldDataReady.load());

    // Field 1 has lost its buffers already, so this also covers deleting with null pointers. The
    // count returning to its first value shows that nothing leaked.
    PlantMgr.DeleteFieldVB();
    EXPECT_EQ(PlantMgr.m_Coverings[0].pFieldVB, nullptr);
    EXPECT_EQ(PlantMgr.m_Coverings[0].pFieldIB, nullptr);
    EXPECT_EQ(gpu::LiveBufferCount(), buffersBefore);
}

} // namespace
