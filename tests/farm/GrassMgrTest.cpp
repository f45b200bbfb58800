// The grass manager: the ".pgr" placement file (version, short and cut files,
// too few entries, counts near 2^32, bounds), the grass definitions, the grid
// look-ups at the grid's edges and prefab numbers past the table.
#include "core/base/LittleEndian.h"
#include "core/engine/Engine.h"
#include "farm/PlantGrassMgr.h"
#include "platform/os/Os.h"
#include "tests/farm/FarmTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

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
    }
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

} // namespace
