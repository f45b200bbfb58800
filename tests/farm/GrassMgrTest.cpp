// The grass manager: the ".pgr" placement file (version, short and cut files,
// too few entries, counts near 2^32, bounds), the grass definitions, the grid
// look-ups at the grid's edges and prefab numbers past the table; the
// worker's instance tables: offset and height-scale bytes, grass ranges and
// level-of-detail distances per level, crop models by flags and stage, crop
// thinning, full tables, and the rebuild cadence; on the headless device the
// uploaded tables drawn where their matrices put them, and nothing with
// "DrawGrass" 0.
#include "core/base/LittleEndian.h"
#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "render/meshes/MeshMgr.h"
#include "tests/environment/PlainView.h"
#include "tests/render/effects/EffectTestSupport.h"
#include "core/engine/Engine.h"
#include "farm/PlantMgr.h"
#include "farm/PlantGrassMgr.h"
#include "platform/os/Os.h"
#include "tests/farm/FarmTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using farmtest::CFileMark;
using farmtest::CScriptSwap;

constexpr const char* WORLD = "worlds\\grasstest.w";
constexpr const char* PGR = "worlds\\grasstest.w.pgr";
constexpr const char* DEFS = "scripts\\grass\\grasstest_defs.txt";

// A placement file as the bytes stand: int32 version, then the header at
// file offset 4 (its offsets 12..36: bounds, columns, rows, entry count),
// then 12-byte points from offset 48.
std::string PgrImage(int32_t version, float minX, float maxX, float minZ, float maxZ, uint32_t columns, uint32_t rows,
                     uint32_t entries, uint32_t pointsWritten)
{
    std::string bytes(48 + static_cast<size_t>(pointsWritten) * 12, '\0');
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    PutI32(p + 0, version);
    PutFloat(p + 4 + 4, 7.5f);   // the header's second float
    PutFloat(p + 4 + 12, minX);
    PutFloat(p + 4 + 16, maxX);
    PutFloat(p + 4 + 20, minZ);
    PutFloat(p + 4 + 24, maxZ);
    PutU32(p + 4 + 28, columns);
    PutU32(p + 4 + 32, rows);
    PutU32(p + 4 + 36, entries);
    PutU32(p + 4 + 40, 0xDEADBEEFu);
    for (uint32_t i = 0; i < pointsWritten; ++i) {
        uint8_t* q = p + 48 + 12 * i;
        PutFloat(q, 100.0f + static_cast<float>(i));   // height
        q[4] = static_cast<uint8_t>(1 + i % 2);          // prefab number
        q[5] = static_cast<uint8_t>(-30);                // direction x
        q[6] = static_cast<uint8_t>(-90);                // direction y
        q[7] = 10;                                       // direction z
        q[8] = 0x9A;                                     // offset
        q[9] = static_cast<uint8_t>(-128);               // height scale
    }
    return bytes;
}

// The 2 x 2 grid over x 10..13.4, z -5..-1.6.
std::string GoodImage() { return PgrImage(1, 10.0f, 13.4f, -5.0f, -1.6f, 2, 2, 4, 4); }

class GrassMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::snprintf(m_World, sizeof(m_World), "%s", Engine.m_CurrentWorld);
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", WORLD);
        m_Mgr = std::make_unique<EPlantGrassMgr>();
    }
    void TearDown() override
    {
        std::filesystem::remove(plat::NativePath(PGR));
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", m_World);
    }
    static void WritePgr(const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(plat::NativePath(PGR)).parent_path());
        testsupport::WriteWholeFile(plat::NativePath(PGR), bytes);
    }

    char m_World[256] = {};
    std::unique_ptr<EPlantGrassMgr> m_Mgr;
};

TEST_F(GrassMgrTest, ReadsAWholeFile)
{
    WritePgr(GoodImage());
    const CFileMark log("!console.txt");
    ASSERT_TRUE(m_Mgr->LoadPlants());
    EXPECT_NE(log.Since().find("EPlantGrassMgr::LoadPlants OK"), std::string::npos);
    EXPECT_TRUE(m_Mgr->m_bGrassLoaded.load());
    EXPECT_EQ(m_Mgr->m_Header.dwColumns, 2u);
    EXPECT_EQ(m_Mgr->m_Header.dwRows, 2u);
    EXPECT_EQ(m_Mgr->m_Header.dwEntries, 4u);
    EXPECT_EQ(m_Mgr->m_Header.dwReserved, 0u);
    EXPECT_FLOAT_EQ(m_Mgr->m_Header.fMaxZ, -1.6f);
    const strGrassPoint& last = m_Mgr->m_pPoints[3];
    EXPECT_FLOAT_EQ(last.fHeight, 103.0f);
    EXPECT_EQ(last.byPrefab, 2);
    EXPECT_EQ(last.Direction[0], -30);
    EXPECT_EQ(last.Direction[1], -90);
    EXPECT_EQ(last.Direction[2], 10);
    EXPECT_EQ(last.byOffset, 0x9A);
    EXPECT_EQ(last.Scale, -128);

    vm::Float3 point{};
    m_Mgr->GetGridPoint(&point, 1, 1);
    EXPECT_FLOAT_EQ(point.x, 11.7f);
    EXPECT_FLOAT_EQ(point.y, 7.5f);
    EXPECT_FLOAT_EQ(point.z, -3.3f);
}

// Every refused file leaves no grass and logs the missing file's line (or
// the version's).
TEST_F(GrassMgrTest, RefusesFilesThatDoNotHoldTheGrid)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::string bytes;
        const char* line;
    };
    const std::string good = GoodImage();
    const Case cases[] = {
        {"version 2", PgrImage(2, 10.0f, 13.4f, -5.0f, -1.6f, 2, 2, 4, 4), "INVALID PlantGrassMgr file version"},
        {"version only", good.substr(0, 4), "PlantGrassMgr FAILED to read from worlds\\grasstest.w.pgr"},
        {"header cut", good.substr(0, 40), "PlantGrassMgr FAILED to read from "},
        {"last entry cut", good.substr(0, good.size() - 1), "PlantGrassMgr FAILED to read from "},
        {"too few entries", PgrImage(1, 10.0f, 13.4f, -5.0f, -1.6f, 2, 2, 3, 3), "PlantGrassMgr FAILED to read from "},
        {"count near 2^32", PgrImage(1, 10.0f, 13.4f, -5.0f, -1.6f, 2, 2, 0xFFFFFFF0u, 4),
         "PlantGrassMgr FAILED to read from "},
        {"grid near 2^64", PgrImage(1, 10.0f, 13.4f, -5.0f, -1.6f, 0xFFFFFFFFu, 0xFFFFFFFFu, 4, 4),
         "PlantGrassMgr FAILED to read from "},
        {"grid product wraps", PgrImage(1, 10.0f, 13.4f, -5.0f, -1.6f, 0x10000u, 0x10000u, 0, 0),
         "PlantGrassMgr FAILED to read from "},
        {"NaN bound", PgrImage(1, nan, 13.4f, -5.0f, -1.6f, 2, 2, 4, 4), "PlantGrassMgr FAILED to read from "},
        {"infinite bound", PgrImage(1, 10.0f, 13.4f, -5.0f, inf, 2, 2, 4, 4), "PlantGrassMgr FAILED to read from "},
        {"bounds reversed", PgrImage(1, 13.4f, 10.0f, -5.0f, -1.6f, 2, 2, 4, 4), "PlantGrassMgr FAILED to read from "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WritePgr(c.bytes);
        const CFileMark log("!console.txt");
        EXPECT_FALSE(m_Mgr->LoadPlants());
        EXPECT_FALSE(m_Mgr->m_bGrassLoaded.load());
        EXPECT_EQ(m_Mgr->m_pPoints, nullptr);
        EXPECT_EQ(m_Mgr->m_Header.dwEntries, 0u);
        EXPECT_NE(log.Since().find(c.line), std::string::npos) << log.Since();
        EXPECT_EQ(log.Since().find("LoadPlants OK"), std::string::npos);
        // The file is named once, the other version's refusal included.
        EXPECT_EQ(testsupport::LinesStarting(log.Since(), "worlds\\grasstest.w.pgr: ") +
                      testsupport::LinesStarting(log.Since(), "PlantGrassMgr FAILED to read from worlds\\grasstest.w.pgr"),
                  1)
            << log.Since();
    }
    EXPECT_TRUE(testsupport::Logged("worlds\\grasstest.w.pgr: refused, version 2 (this game reads 1)"));
    std::filesystem::remove(plat::NativePath(PGR));
    const CFileMark log("!console.txt");
    EXPECT_FALSE(m_Mgr->LoadPlants());
    EXPECT_NE(log.Since().find("PlantGrassMgr FAILED to read from worlds\\grasstest.w.pgr"), std::string::npos);

    // More entries than the grid needs, and an empty grid, are whole files.
    WritePgr(PgrImage(1, 10.0f, 13.4f, -5.0f, -1.6f, 1, 2, 4, 4));
    EXPECT_TRUE(m_Mgr->LoadPlants());
    WritePgr(PgrImage(1, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0));
    EXPECT_TRUE(m_Mgr->LoadPlants());
}

TEST_F(GrassMgrTest, ReadsGrassDefinitions)
{
    const CScriptSwap defs(DEFS, "prefab before_any_texture.x\r\n"
                                 "texture grass_a\r\n"
                                 "prefab models\\grass\\tuft_a.x\r\n"
                                 "prefab\t*\r\n"
                                 "texture grass_b\r\n"
                                 "prefab MODELS\\GRASS\\TUFT_A.X\r\n");
    m_Mgr->ReadGrassDefs(DEFS);
    ASSERT_EQ(m_Mgr->m_dwDefs, 2u);
    ASSERT_EQ(m_Mgr->m_dwPrefabs, 3u);
    EXPECT_STREQ(m_Mgr->m_Defs[1].szName, "grass_b");
    EXPECT_EQ(m_Mgr->m_Defs[1].dwFirstPrefab, 2u);
    EXPECT_EQ(m_Mgr->m_Defs[0].dwPrefabs, 2u);
    EXPECT_STREQ(m_Mgr->PrefabName(1), "models\\grass\\tuft_a.x");
    EXPECT_STREQ(m_Mgr->PrefabName(2), "*");
    EXPECT_EQ(m_Mgr->PrefabName(4), nullptr);
    m_Mgr->ClearGrassDefs();
    EXPECT_EQ(m_Mgr->m_dwPrefabs, 0u);
}

// Grass definitions past either table, and prefabs before the first
// texture, leave one line naming the file; whole definitions none.
TEST_F(GrassMgrTest, OutsizedGrassDefinitionsNameTheirFile)
{
    std::string textures, prefabs = "texture t\n";
    for (int i = 0; i <= MAX_GRASS_DEFS; ++i)
        textures += "texture t" + std::to_string(i) + "\n";
    for (int i = 0; i <= MAX_GRASS_DEFS_PREFABS; ++i)
        prefabs += "prefab p" + std::to_string(i) + ".x\n";
    const struct {
        const char* name;
        std::string text;
        int lines;
    } cases[] = {
        {"whole", "texture t\nprefab p.x\nfield_defs x\n", 0},
        {"a texture too many", textures, 1},
        {"a prefab too many", prefabs, 1},
        {"a prefab before any texture", "prefab p.x\ntexture t\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Mgr->ClearGrassDefs();
        const CScriptSwap defs(DEFS, c.text.c_str());
        const CFileMark log("!console.txt");
        m_Mgr->ReadGrassDefs(DEFS);
        EXPECT_EQ(testsupport::LinesStarting(log.Since(), std::string(DEFS) + ": "), c.lines) << log.Since();
    }
    m_Mgr->ClearGrassDefs();
}

// Columns and rows at, below and above the grid's bounds; the grass point
// under a place only inside the grid; prefab numbers past the table.
TEST_F(GrassMgrTest, GridCellsAtTheEdges)
{
    WritePgr(GoodImage());
    ASSERT_TRUE(m_Mgr->LoadPlants());
    for (uint32_t i = 0; i < MAX_GRASS_DEFS_PREFABS; ++i) {
        std::snprintf(m_Mgr->m_Prefabs[i].szName, GRASS_NAME_CHARS, "p%u.x", i + 1);
        m_Mgr->m_dwPrefabs = i + 1;
    }
    struct Case {
        float x, z;
        uint32_t column, row;
        bool point;
    };
    const Case cases[] = {
        {10.0f, -5.0f, 0, 0, true},    // the minimum corner
        {11.69f, -3.31f, 0, 0, true},  // just short of the next cell
        {11.71f, -3.29f, 1, 1, true},
        {13.39f, -1.61f, 1, 1, true},  // just inside the maximum
        {13.4f, -3.0f, 2, 1, false},   // at the maximum x: the column count
        {11.0f, -1.6f, 0, 2, false},   // at the maximum z
        {99.0f, 99.0f, 2, 2, false},
        {9.99f, -3.0f, 0, 1, false},   // below the minimum: column 0, but outside
        {11.0f, -6.0f, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.z);
        uint32_t column = 99, row = 99;
        m_Mgr->GetGridCell(&column, &row, vm::Float3{c.x, 0.0f, c.z});
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(m_Mgr->GetGridCell(vm::Float3{c.x, 0.0f, c.z}) != nullptr, c.point);
    }
    uint32_t column = 0, row = 0;
    m_Mgr->GetGridCell(&column, &row, vm::Float3{std::nanf(""), 0.0f, -3.0f});
    EXPECT_EQ(column, 2u);

    const strGrassGridCell* cell = m_Mgr->GetGridCell(vm::Float3{12.0f, 0.0f, -4.0f});   // entry 1: prefab 2
    ASSERT_NE(cell, nullptr);
    EXPECT_STREQ(cell->szMesh, "p2.x");
    EXPECT_EQ(cell->Rotation[0], -30);
    EXPECT_EQ(cell->Rotation[1], -90);
    EXPECT_EQ(cell->Rotation[2], 10);
    EXPECT_EQ(cell->Scale, -128);

    struct Prefab {
        uint8_t number;
        const char* name;
    };
    const Prefab prefabs[] = {{0, nullptr}, {1, "p1.x"}, {228, "p228.x"}, {229, nullptr}, {240, nullptr},
                              {254, nullptr}, {255, nullptr}};
    for (const Prefab& p : prefabs) {
        SCOPED_TRACE(static_cast<int>(p.number));
        m_Mgr->m_pPoints[1].byPrefab = p.number;
        cell = m_Mgr->GetGridCell(vm::Float3{12.0f, 0.0f, -4.0f});
        ASSERT_NE(cell, nullptr);
        if (p.name)
            EXPECT_STREQ(cell->szMesh, p.name);
        else
            EXPECT_EQ(cell->szMesh, nullptr);
    }
}

// ---- The instance tables ------------------------------------------------------------

HOBJECT Handle(uintptr_t n) { return reinterpret_cast<HOBJECT>(0x10000 + n * 0x100); }

// What an instance's stored (transposed) matrix says: the translation and
// the length of each row of scale x rotation.
vm::Float3 Translation(const vm::Float4x4& t) { return {t.m[0][3], t.m[1][3], t.m[2][3]}; }
float RowLength(const vm::Float4x4& t, int row)
{
    return std::sqrt(t.m[0][row] * t.m[0][row] + t.m[1][row] * t.m[1][row] + t.m[2][row] * t.m[2][row]);
}

class GrassTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Mgr = std::make_unique<EPlantGrassMgr>();
        std::snprintf(m_Mgr->m_Prefabs[0].szName, GRASS_NAME_CHARS, "tuft.x");
        m_Mgr->m_Prefabs[0].hPrefab = Handle(1);
        m_Mgr->m_Prefabs[0].dwIndex = 0;
        m_Mgr->m_Prefabs[0].pDsc = &m_Dsc;
        m_Mgr->m_dwPrefabs = 1;
        m_Dsc.random_rotation = 0;
        m_Dsc.random_position = 0.0f;
        m_Dsc.random_height = 0.0f;
        m_Mgr->m_iGrassLevel = 2;
        m_Mgr->m_iCropLevel = 2;
        m_Mgr->m_bLodModels = false;
    }
    // A grid of one row of `columns` points 1.7 m apart from x = 0, z = 0,
    // each with prefab 1, height 3, direction +x, no offset, scale byte 0.
    void Grid(uint32_t columns, uint32_t rows = 1)
    {
        m_Mgr->FreePoints();
        m_Mgr->m_Header.fMinX = 0.0f;
        m_Mgr->m_Header.fMaxX = static_cast<float>(columns) * GRASS_GRID_STEP;
        m_Mgr->m_Header.fMinZ = 0.0f;
        m_Mgr->m_Header.fMaxZ = static_cast<float>(rows) * GRASS_GRID_STEP;
        m_Mgr->m_Header.dwColumns = columns;
        m_Mgr->m_Header.dwRows = rows;
        m_Mgr->m_Header.dwEntries = columns * rows;
        m_Mgr->m_pPoints = new strGrassPoint[columns * rows];
        for (uint32_t i = 0; i < columns * rows; ++i)
            m_Mgr->m_pPoints[i] = strGrassPoint{3.0f, 1, {100, 0, 0}, 0, 0, {0, 0}};
        m_Mgr->m_bGrassLoaded = true;
    }
    uint32_t Instances() const
    {
        uint32_t n = 0;
        for (int i = 0; i < MAX_GRASS_INSTANCE_TABLES; ++i)
            n += m_Mgr->m_pTables[i].dwCount;
        return n;
    }

    strPlantDsc m_Dsc;
    std::unique_ptr<EPlantGrassMgr> m_Mgr;
};

// Offset byte: bits 4-6 x in 0.25 m steps, bit 7 negative; bits 0-2 z, bit 3
// negative. Height scale byte s: y scaled by abs(1 + s / 127).
TEST_F(GrassTablesTest, OffsetAndHeightScaleBytes)
{
    struct Case {
        uint8_t offset;
        int8_t scale;
        float x, z, yScale;
    };
    const Case cases[] = {
        {0x9A, 0, -0.25f, -0.5f, 1.0f},    // 0.25 m towards -x, 0.5 m towards -z
        {0x00, -127, 0.0f, 0.0f, 0.0f},
        {0x77, -128, 1.75f, 1.75f, 1.0f / 127.0f},
        {0xF0, 127, -1.75f, 0.0f, 2.0f},
        {0x0F, 64, 0.0f, -1.75f, 1.0f + 64.0f / 127.0f},
        {0x88, -64, 0.0f, 0.0f, 1.0f - 64.0f / 127.0f},   // negative zero steps
    };
    Grid(3, 3);
    m_Mgr->m_vCamera = {1.7f, 0.0f, 1.7f};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.offset));
        for (uint32_t i = 0; i < 9; ++i)
            m_Mgr->m_pPoints[i].byPrefab = 0;
        strGrassPoint& p = m_Mgr->m_pPoints[4];   // column 1, row 1: (1.7, 1.7)
        p.byPrefab = 1;
        p.byOffset = c.offset;
        p.Scale = c.scale;
        m_Mgr->BuildGrassInstances();
        ASSERT_EQ(Instances(), 1u);
        const vm::Float4x4& t = m_Mgr->m_pTables[0].Matrices[0];
        EXPECT_NEAR(Translation(t).x, 1.7f + c.x, 1e-5f);
        EXPECT_NEAR(Translation(t).y, 3.0f, 1e-5f);
        EXPECT_NEAR(Translation(t).z, 1.7f + c.z, 1e-5f);
        EXPECT_NEAR(RowLength(t, 1), c.yScale, 1e-5f);
        EXPECT_NEAR(RowLength(t, 0), 1.0f, 1e-5f);
        EXPECT_NEAR(t.m[3][3], 1.0f, 1e-6f);
    }
}

// The orientation faces the point's direction (y as its absolute value); a
// zero direction takes a level one from the position.
TEST_F(GrassTablesTest, GrassDirections)
{
    struct Case {
        int8_t x, y, z;
        float fx, fy, fz;
    };
    const Case cases[] = {
        {100, 0, 0, 1.0f, 0.0f, 0.0f},
        {0, 0, -50, 0.0f, 0.0f, -1.0f},
        {30, -40, 0, 0.6f, 0.8f, 0.0f},
    };
    Grid(1);
    m_Mgr->m_vCamera = {0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.x) << " " << int(c.y) << " " << int(c.z));
        m_Mgr->m_pPoints[0].Direction[0] = c.x;
        m_Mgr->m_pPoints[0].Direction[1] = c.y;
        m_Mgr->m_pPoints[0].Direction[2] = c.z;
        m_Mgr->BuildGrassInstances();
        ASSERT_EQ(Instances(), 1u);
        const vm::Float4x4& t = m_Mgr->m_pTables[0].Matrices[0];   // row 2 of the matrix: forward
        EXPECT_NEAR(t.m[0][2], c.fx, 1e-4f);
        EXPECT_NEAR(t.m[1][2], c.fy, 1e-4f);
        EXPECT_NEAR(t.m[2][2], c.fz, 1e-4f);
    }
    m_Mgr->m_pPoints[0].Direction[0] = m_Mgr->m_pPoints[0].Direction[1] = m_Mgr->m_pPoints[0].Direction[2] = 0;
    m_Mgr->BuildGrassInstances();
    ASSERT_EQ(Instances(), 1u);
    const vm::Float4x4& t = m_Mgr->m_pTables[0].Matrices[0];
    EXPECT_NEAR(t.m[1][2], 0.0f, 1e-5f);
    EXPECT_NEAR(RowLength(t, 2), 1.0f, 1e-4f);
}

// Range per grass detail level (60, 85, 126 m) over the window of
// truncate(R / 1.7) columns each side; prefab numbers without grass.
TEST_F(GrassTablesTest, GrassRangeAndPrefabs)
{
    struct Case {
        int32_t level;
        float x, z;
        uint32_t count;
    };
    const Case cases[] = {
        {0, 0.5f, 0.5f, 35},       // columns 0..34
        {1, 0.5f, 0.5f, 50},       // 0..49
        {2, 0.5f, 0.5f, 74},       // 0..73
        {0, 170.3f, 0.5f, 70},     // 65..134
        {0, 170.3f, -50.0f, 39},   // 50 m off the row: |dx| <= 33.2 m, columns 81..119
    };
    Grid(200);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.x << " " << c.z);
        m_Mgr->m_iGrassLevel = c.level;
        m_Mgr->m_vCamera = {c.x, 0.0f, c.z};
        m_Mgr->BuildGrassInstances();
        EXPECT_EQ(Instances(), c.count);
    }
    m_Mgr->m_iGrassLevel = 0;
    m_Mgr->m_vCamera = {0.5f, 0.0f, 0.5f};
    const uint8_t none[] = {0, 2, 229, 240, 254, 255};
    for (uint8_t number : none) {
        SCOPED_TRACE(static_cast<int>(number));
        for (uint32_t i = 0; i < 200; ++i)
            m_Mgr->m_pPoints[i].byPrefab = number;
        m_Mgr->BuildGrassInstances();
        EXPECT_EQ(Instances(), 0u);
    }
    // A '*' entry reserves its number without a model; a later entry of the
    // same name (A-Z folded) shares the first one's prefab.
    std::snprintf(m_Mgr->m_Prefabs[1].szName, GRASS_NAME_CHARS, "*");
    std::snprintf(m_Mgr->m_Prefabs[2].szName, GRASS_NAME_CHARS, "TUFT.X");
    m_Mgr->m_dwPrefabs = 3;
    m_Mgr->CreateHPrefabs();   // no engine objects in this test: entry 0 keeps none
    EXPECT_EQ(m_Mgr->m_Prefabs[1].dwIndex, GRASS_NO_PREFAB);
    EXPECT_EQ(m_Mgr->m_Prefabs[2].dwIndex, 0u);
    m_Mgr->m_Prefabs[0].hPrefab = Handle(1);
    m_Mgr->m_Prefabs[0].pDsc = &m_Dsc;
    m_Mgr->m_Prefabs[2].pDsc = &m_Dsc;
    for (uint32_t i = 0; i < 200; ++i)
        m_Mgr->m_pPoints[i].byPrefab = static_cast<uint8_t>(1 + i % 3);
    m_Mgr->BuildGrassInstances();
    EXPECT_EQ(Instances(), 23u);   // columns 0..34: 12 of prefab 1, 12 of '*' (none), 11 of prefab 3
    EXPECT_EQ(m_Mgr->m_pTables[0].hPrefab, Handle(1));
    EXPECT_EQ(m_Mgr->m_pTables[1].hPrefab, nullptr);
}

// The level-of-detail model replaces the grass model beyond 22, 30, 80 m by
// level, always at level 0 and with the switch on.
TEST_F(GrassTablesTest, GrassLevelOfDetail)
{
    m_Dsc.hPrefab = Handle(99);
    struct Case {
        int32_t level;
        float distance;
        bool lodModels;
        bool lod;
    };
    const Case cases[] = {
        {0, 1.0f, false, true},  {1, 29.0f, false, false}, {1, 31.0f, false, true}, {2, 79.0f, false, false},
        {2, 81.0f, false, true}, {2, 1.0f, true, true},    {2, 21.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.distance << " " << c.lodModels);
        m_Mgr->m_iGrassLevel = c.level;
        m_Mgr->m_bLodModels = c.lodModels;
        m_Mgr->m_vCamera = {0.0f, 50.0f, 0.0f};
        m_Mgr->ClearTables();
        m_Mgr->AddGrassInstance(strGrassPoint{3.0f, 1, {100, 0, 0}, 0, 0, {0, 0}}, vm::Float3{0.0f, 3.0f, c.distance});
        EXPECT_EQ(m_Mgr->m_pTables[0].hPrefab, c.lod ? Handle(99) : Handle(1));
    }
}

// The 1,025th instance of a model opens another table; with every table
// taken the instance is dropped with "MAX_GRASS_INSTANCE_TABLES EXCEEDED!".
TEST_F(GrassTablesTest, FullTables)
{
    m_Mgr->m_vCamera = {0.0f, 0.0f, 0.0f};
    m_Mgr->ClearTables();
    const strGrassPoint point{3.0f, 1, {100, 0, 0}, 0, 0, {0, 0}};
    for (uint32_t i = 0; i < MAX_GRASS_INSTANCES + 1; ++i)
        m_Mgr->AddGrassInstance(point, vm::Float3{1.0f, 0.0f, 1.0f});
    EXPECT_EQ(m_Mgr->m_pTables[0].dwCount, 1024u);
    EXPECT_EQ(m_Mgr->m_pTables[1].hPrefab, Handle(1));
    EXPECT_EQ(m_Mgr->m_pTables[1].dwCount, 1u);
    for (int i = 2; i < MAX_GRASS_INSTANCE_TABLES; ++i)
        ASSERT_EQ(m_Mgr->TableFor(Handle(1000 + i)), &m_Mgr->m_pTables[i]);
    for (uint32_t i = 1; i < MAX_GRASS_INSTANCES; ++i)
        m_Mgr->AddGrassInstance(point, vm::Float3{1.0f, 0.0f, 1.0f});
    EXPECT_EQ(m_Mgr->m_pTables[1].dwCount, 1024u);
    const CFileMark log("!console.txt");
    m_Mgr->AddGrassInstance(point, vm::Float3{1.0f, 0.0f, 1.0f});
    m_Mgr->AddGrassInstance(point, vm::Float3{1.0f, 0.0f, 1.0f});
    const std::string since = log.Since();
    const std::string line = "MAX_GRASS_INSTANCE_TABLES EXCEEDED!";
    const size_t first = since.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(since.find(line, first + 1), std::string::npos);   // once per dropped instance
    EXPECT_EQ(m_Mgr->m_pTables[0].dwCount + m_Mgr->m_pTables[1].dwCount, 2048u);
}

// Crop models by the cell's flags and growth stage: crop k = kind - 1
// (outside 0..10: 0); each list holds one model, Handle(100 + 10 k + list).
TEST_F(GrassTablesTest, CropModelsByFlagsAndStage)
{
    for (int c = 0; c < MAX_CROPS; ++c) {
        for (int l = 0; l < CROP_LISTS; ++l) {
            strCropModels& list = m_Mgr->CropTable[c].List(l);
            list.dwCount = 1;
            list.hPrefabs[0] = Handle(100 + 10 * c + l);
            list.pDscs[0] = &m_Dsc;
        }
    }
    m_Mgr->CropTable[5].prefab1.dwCount = 0;
    auto kind = [](uint32_t value) { return value << PF_CROP_SHIFT; };
    auto stage = [](uint32_t value) { return value << PF_STAGE_SHIFT; };
    constexpr uint32_t E = PF_EXISTS;
    const vm::Float3 even{10.0001f, 0.0f, 0.0f};   // hash 1 + 0x7FFF: even
    const vm::Float3 odd{10.0f, 0.0f, 0.0f};       // hash 0x7FFF: odd
    struct Case {
        const char* what;
        uint32_t flags;
        vm::Float3 p;
        int model;   // -1 none
    };
    const Case cases[] = {
        {"no cell bit", kind(3) | stage(2), even, -1},
        {"untouched, even hash", E, even, 100 + 10 * 10 + 0},
        {"untouched, odd hash", E, odd, -1},
        {"ploughed, no crop", E | PF_PLOUGHED, even, -1},
        {"sown, no crop", E | PF_SOWN, even, -1},
        {"cut", E | PF_CUT | kind(3) | stage(5), odd, 100 + 10 * 2 + 4},
        {"cut, no crop", E | PF_CUT | PF_PLOUGHED, odd, 100 + 10 * 0 + 4},
        {"stage 0", E | PF_SOWN | kind(3), odd, -1},
        {"stage 1", E | PF_SOWN | kind(3) | stage(1), odd, 120},
        {"stage 2", E | PF_SOWN | kind(3) | stage(2), odd, 121},
        {"stage 3", E | PF_SOWN | kind(3) | stage(3), odd, 122},
        {"stage 4", E | PF_SOWN | kind(3) | stage(4), odd, 123},
        {"stage 5", E | PF_SOWN | kind(3) | stage(5), odd, 123},
        {"stage 7", E | PF_SOWN | kind(3) | stage(7), odd, 123},
        {"kind 11", E | PF_SOWN | kind(11) | stage(1), odd, 200},
        {"kind 12", E | PF_SOWN | kind(12) | stage(2), odd, 101},
        {"empty list", E | PF_SOWN | kind(6) | stage(2), odd, -1},
    };
    m_Mgr->m_vCamera = {0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Mgr->ClearTables();
        m_Mgr->AddCropInstance(c.flags, c.p, 1.2f);
        if (c.model < 0) {
            EXPECT_EQ(m_Mgr->m_pTables[0].dwCount, 0u);
            continue;
        }
        ASSERT_EQ(m_Mgr->m_pTables[0].dwCount, 1u);
        EXPECT_EQ(m_Mgr->m_pTables[0].hPrefab, Handle(static_cast<uintptr_t>(c.model)));
        EXPECT_NEAR(RowLength(m_Mgr->m_pTables[0].Matrices[0], 0), 1.2f, 1e-5f);
        EXPECT_NEAR(RowLength(m_Mgr->m_pTables[0].Matrices[0], 1), 1.0f, 1e-5f);
    }

    // Level of detail beyond 18 m, at crop level 0 or with the switch on.
    m_Dsc.hPrefab = Handle(99);
    struct Lod {
        int32_t level;
        float distance;
        bool lodModels;
        bool lod;
    };
    const Lod lods[] = {{2, 17.0f, false, false}, {2, 19.0f, false, true}, {0, 1.0f, false, true},
                        {1, 1.0f, true, true},    {1, 17.0f, false, false}, {2, 18.0f, false, false},
                        {2, 18.1f, false, true}};
    for (const Lod& l : lods) {
        SCOPED_TRACE(testing::Message() << l.level << " " << l.distance << " " << l.lodModels);
        m_Mgr->m_iCropLevel = l.level;
        m_Mgr->m_bLodModels = l.lodModels;
        m_Mgr->m_vCamera = {10.0f - l.distance, 40.0f, 0.0f};
        m_Mgr->ClearTables();
        m_Mgr->AddCropInstance(E | PF_SOWN | kind(3) | stage(2), odd, 1.0f);
        EXPECT_EQ(m_Mgr->m_pTables[0].hPrefab, l.lod ? Handle(99) : Handle(121));
    }
}

// A crop instance's matrix at p = (0.5, 2, 0.25): hash 11250 + 0x7FFF = 44017
// (odd, & 3 = 1: a quarter turn); height 1 - 11249 / 32768 x 0.5; jitter
// frac(1.625) = 0.625 and frac(1.375) = 0.375 times random_position 1.
TEST_F(GrassTablesTest, CropInstanceMatrix)
{
    m_Mgr->CropTable[2].prefab3.dwCount = 1;
    m_Mgr->CropTable[2].prefab3.hPrefabs[0] = Handle(5);
    m_Mgr->CropTable[2].prefab3.pDscs[0] = &m_Dsc;
    m_Dsc.random_rotation = -1;
    m_Dsc.random_height = 0.5f;
    m_Dsc.random_position = 1.0f;
    m_Mgr->m_vCamera = {0.0f, 0.0f, 0.0f};
    m_Mgr->AddCropInstance(PF_EXISTS | PF_SOWN | (3u << PF_CROP_SHIFT) | (5u << PF_STAGE_SHIFT),
                           vm::Float3{0.5f, 2.0f, 0.25f}, 1.4f);
    ASSERT_EQ(m_Mgr->m_pTables[0].dwCount, 1u);
    const vm::Float4x4& t = m_Mgr->m_pTables[0].Matrices[0];
    const float height = 1.0f - 11249.0f / 32768.0f * 0.5f;
    // scale x rotation (a quarter turn takes +z to +x) x translation, transposed.
    const float expected[4][4] = {{0.0f, 0.0f, 1.4f, 1.125f},
                                  {0.0f, height, 0.0f, 2.0f},
                                  {-1.4f, 0.0f, 0.0f, 0.625f},
                                  {0.0f, 0.0f, 0.0f, 1.0f}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(t.m[r][c], expected[r][c], 1e-5f) << r << ", " << c;
}

// Tables the worker built before the world was left name deleted prefabs:
// leaving the world drops them with the ready flag.
TEST_F(GrassTablesTest, LeavingTheWorldDropsUnuploadedTables)
{
    Grid(4);
    m_Mgr->MTUpdateAt(vm::Float3{1.0f, 0.0f, 1.0f}, 35);
    ASSERT_TRUE(m_Mgr->m_bTablesBuilt.load());
    ASSERT_EQ(Instances(), 4u);
    m_Mgr->m_Prefabs[0].hPrefab = nullptr;   // not an engine object: nothing to delete
    m_Mgr->ReleaseAll();
    EXPECT_FALSE(m_Mgr->m_bTablesBuilt.load());
    EXPECT_EQ(Instances(), 0u);
    EXPECT_EQ(m_Mgr->m_pTables[0].hPrefab, nullptr);
    EXPECT_FALSE(m_Mgr->m_bGrassLoaded.load());
    EXPECT_EQ(m_Mgr->m_dwPrefabs, 0u);
}

// A camera so far out that 1.3 m steps no longer move a float ends the crop
// walk instead of hanging the worker.
TEST_F(GrassTablesTest, CropWalkEndsFarFromTheOrigin)
{
    const uint32_t fields = PlantMgr.m_dwGrass.load();
    PlantMgr.m_dwGrass = 1;   // the walk runs; no field answers a look-up there
    m_Mgr->m_iCropLevel = 0;
    m_Mgr->m_vCamera = {3.0e8f, 0.0f, -3.0e8f};
    m_Mgr->BuildCropInstances();
    EXPECT_EQ(Instances(), 0u);
    PlantMgr.m_dwGrass = fields;
}

// Cells beyond 60 m: even hashes only, 1.2 times; beyond 120 m hash & 3 == 0
// only, 1.4 times; beyond 140 m 1.8 times.
TEST(GrassCropThinning, ByDistanceAndHash)
{
    struct Case {
        float distance;
        uint32_t hash;
        bool drawn;
        float scale;
    };
    const Case cases[] = {
        {59.0f, 1, true, 1.0f},   {60.0f, 1, true, 1.0f},   {61.0f, 1, false, 0.0f},  {61.0f, 2, true, 1.2f},
        {121.0f, 2, false, 0.0f}, {121.0f, 4, true, 1.4f},  {139.0f, 8, true, 1.4f},  {141.0f, 8, true, 1.8f},
        {141.0f, 3, false, 0.0f}, {500.0f, 12, true, 1.8f},
        // The edges are not beyond: 120 m keeps hash 2 at 1.2, 140 m hash 4 at 1.4.
        {119.0f, 2, true, 1.2f},  {120.0f, 2, true, 1.2f},  {140.0f, 4, true, 1.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " " << c.hash);
        float scale = 0.0f;
        EXPECT_EQ(EPlantGrassMgr::CropThinning(c.distance, c.hash, &scale), c.drawn);
        if (c.drawn) {
            EXPECT_FLOAT_EQ(scale, c.scale);
        }
    }
}

// Frames 30..39 of the world start rebuild with the camera still (from 31 on,
// when the tables are built); later only 1 m of movement does, and never
// while the built tables wait for their upload or without a grass file.
TEST_F(GrassTablesTest, RebuildCadence)
{
    Grid(4);
    const vm::Float3 still{1.0f, 0.0f, 1.0f};
    std::string built;
    for (uint32_t frame = 25; frame <= 45; ++frame) {
        const uint32_t before = m_Mgr->m_dwBuilds;
        m_Mgr->MTUpdateAt(still, frame);
        if (m_Mgr->m_dwBuilds != before)
            built += std::to_string(frame) + " ";
        EXPECT_EQ(m_Mgr->m_bTablesBuilt.load(), m_Mgr->m_dwBuilds != before);
        m_Mgr->m_bTablesBuilt = false;   // as the upload does
    }
    EXPECT_EQ(built, "31 32 33 34 35 36 37 38 39 ");
    EXPECT_EQ(Instances(), 4u);   // the four points of the row
    struct Move {
        vm::Float3 camera;
        bool rebuilds;
    };
    const Move moves[] = {
        {{1.0f, 0.0f, 1.99f}, false}, {{1.0f, 0.99f, 1.0f}, false}, {{2.0f, 0.0f, 1.0f}, true},
        {{2.0f, 0.0f, 1.5f}, false},  {{2.0f, 0.0f, 2.01f}, true},
    };
    for (const Move& m : moves) {
        const uint32_t before = m_Mgr->m_dwBuilds;
        m_Mgr->MTUpdateAt(m.camera, 100);
        EXPECT_EQ(m_Mgr->m_dwBuilds != before, m.rebuilds) << m.camera.x << " " << m.camera.y << " " << m.camera.z;
        m_Mgr->m_bTablesBuilt = false;
    }
    m_Mgr->m_bTablesBuilt = true;
    const uint32_t before = m_Mgr->m_dwBuilds;
    m_Mgr->MTUpdateAt(vm::Float3{50.0f, 0.0f, 50.0f}, 100);
    EXPECT_EQ(m_Mgr->m_dwBuilds, before);
    m_Mgr->m_bTablesBuilt = false;
    m_Mgr->FreePoints();
    m_Mgr->MTUpdateAt(vm::Float3{90.0f, 0.0f, 90.0f}, 100);
    EXPECT_EQ(m_Mgr->m_dwBuilds, before);
    EXPECT_FALSE(m_Mgr->m_bTablesBuilt.load());
}

// ---- Drawing ------------------------------------------------------------------------------

namespace gpu = plat::gpu;

class GrassDrawGpu : public tvtest::GameEffectsFixture {
protected:
    void SetUp() override
    {
        // A reader test before may have asked the engine to quit; the effects'
        // own start is what this fixture checks.
        Engine.m_bQuit = 0;
        ASSERT_NO_FATAL_FAILURE(GameEffectsFixture::SetUp());
        m_Mgr = std::make_unique<EPlantGrassMgr>();
        // A 2 x 2 m square lying flat around its origin (56-byte vertices:
        // position, normal, tangent, binormal, uv), one subset.
        const float v[4][14] = {
            {-1, 0, -1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1},
            {-1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0},
            {1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 0},
            {1, 0, -1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1},
        };
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        m_Mesh.pVertexBuffer = MakeBuffer(gpu::BIND_VERTEX_BUFFER, v, sizeof(v));
        m_Mesh.pIndexBuffer = MakeBuffer(gpu::BIND_INDEX_BUFFER, indices, sizeof(indices));
        m_Mesh.dwNumSubsets = 1;
        m_Mesh.SubsetFaceCount[0] = 2;
        m_Mesh.dwNumVertices = 4;
        m_Mesh.dwNumFaces = 2;
        m_Object = std::make_unique<strObject>();
        m_Object->pStrMesh = &m_Mesh;
        std::snprintf(m_Object->szFileName, sizeof(m_Object->szFileName), "square.x");
        // An opaque white picture in register 0 (the square names none).
        const uint8_t white[4] = {255, 255, 255, 255};
        gpu::TextureDesc desc;
        gpu::SubresourceData data{white, 4, 4};
        m_pPicture = Keep(s_device->CreateTexture(desc, &data));
        m_pView = Keep(s_device->CreateShaderResourceView(m_pPicture, nullptr));
    }
    void TearDown() override
    {
        m_Mgr->ReleaseInstanceBuffers();
        m_Mgr.reset();
        g_Settings.DrawGrass = 1;
        GameEffectsFixture::TearDown();
    }
    // The camera straight above, 24 x 16 m on the 96 x 64 target: 4 pixels a
    // metre, x to the right, the row z = 0 across the middle.
    void DrawAll()
    {
        BindBackBuffer();
        ClearBack(0, 0, 1, 1);
        tvtest::LookStraightDown(m_ctx, 24.0f, 16.0f);
        vm::Float4x4 viewProj;
        vm::StoreFloat4x4(viewProj, vm::MatrixTranspose(vm::MatrixMultiply(vm::LoadFloat4x4(g_Camera.mView),
                                                                            vm::LoadFloat4x4(g_Camera.mProjection))));
        const CBMatrices matrices = {viewProj, vm::IDENTITY_4X4, vm::IDENTITY_4X4};
        m_ctx->UpdateSubresource(g_pCBMatrices, &matrices);
        const CBMovementParams wind = {};
        m_ctx->UpdateSubresource(g_pCBMovementParams, &wind);
        m_ctx->SetShaderResources(gpu::Stage::Pixel, 0, 1, &m_pView);
        m_Mgr->Render(m_ctx);
    }
    static vm::Float4x4 At(float x, float z)
    {
        vm::Float4x4 m;
        vm::StoreFloat4x4(m, vm::MatrixTranspose(vm::MatrixTranslation(x, 0.0f, z)));
        return m;
    }
    static bool Drawn(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return !tvtest::NearRgba(Pixel(pixels, x, y), {0, 0, 255, 255}, 8);
    }

    std::unique_ptr<EPlantGrassMgr> m_Mgr;
    strMesh m_Mesh;
    std::unique_ptr<strObject> m_Object;
    gpu::Texture* m_pPicture = nullptr;
    gpu::ShaderResourceView* m_pView = nullptr;
};

// A full table of 1,024 matrices (the first two and the last on the screen,
// the rest far away) and a table of one, uploaded and drawn with one draw
// each; "DrawGrass" 0 draws nothing and publishes 0 meshes.
TEST_F(GrassDrawGpu, TablesDrawWhereTheirMatricesPutThem)
{
    strGrassInstanceTable& full = m_Mgr->m_pTables[0];
    full.hPrefab = m_Object.get();
    full.dwCount = MAX_GRASS_INSTANCES;
    for (uint32_t i = 0; i < MAX_GRASS_INSTANCES; ++i)
        full.Matrices[i] = At(1000.0f, 0.0f);
    full.Matrices[0] = At(-9.0f, 0.0f);
    full.Matrices[1] = At(-6.0f, 0.0f);
    full.Matrices[MAX_GRASS_INSTANCES - 1] = At(9.0f, 0.0f);
    strGrassInstanceTable& one = m_Mgr->m_pTables[1];
    one.hPrefab = m_Object.get();
    one.dwCount = 1;
    one.Matrices[0] = At(0.0f, 0.0f);
    m_Mgr->m_bTablesBuilt = true;
    m_Mgr->UploadInstanceTables(m_ctx);
    EXPECT_FALSE(m_Mgr->m_bTablesBuilt.load());
    EXPECT_EQ(m_Mgr->m_dwRenderCount[0], 1024u);
    EXPECT_EQ(m_Mgr->m_dwRenderCount[1], 1u);

    DrawAll();
    std::vector<uint8_t> pixels = ReadBack();
    // Squares 8 pixels wide centred at x = 12, 24, 84 and 48 on row 32.
    struct Spot {
        int x;
        bool drawn;
    };
    const Spot spots[] = {{12, true}, {24, true}, {84, true}, {48, true}, {36, false}, {66, false}, {2, false},
                          {93, false}};
    for (const Spot& s : spots)
        EXPECT_EQ(Drawn(pixels, s.x, 32), s.drawn) << s.x << ": " << Pixel(pixels, s.x, 32);
    EXPECT_FALSE(Drawn(pixels, 48, 8)) << Pixel(pixels, 48, 8);
    EXPECT_FALSE(Drawn(pixels, 48, 56)) << Pixel(pixels, 48, 56);
    const strConsoleVariable* calls = Console.FindVariable("NumRenderedGrassDrawCalls");
    ASSERT_NE(calls, nullptr);
    EXPECT_EQ(calls->value, 2.0f);

    // The rear-camera view draws the same tables on the renderer's context.
    ClearBack(0, 0, 1, 1);
    m_Mgr->RenderBackCam();
    pixels = ReadBack();
    for (const Spot& s : spots)
        EXPECT_EQ(Drawn(pixels, s.x, 32), s.drawn) << "rear camera " << s.x;

    g_Settings.DrawGrass = 0;
    Console.SetValue("NumRenderedGrassMeshes", 5.0f, 0);
    DrawAll();
    pixels = ReadBack();
    for (const Spot& s : spots)
        EXPECT_FALSE(Drawn(pixels, s.x, 32)) << s.x;
    const strConsoleVariable* meshes = Console.FindVariable("NumRenderedGrassMeshes");
    ASSERT_NE(meshes, nullptr);
    EXPECT_EQ(meshes->value, 0.0f);
}

} // namespace
