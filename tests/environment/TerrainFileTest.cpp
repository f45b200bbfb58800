// The terrain file: generated files read whole (also past patch records of
// the older layout), the file without a grid, and damaged files refused
// before anything is allocated; the grid handed to the physics as stored,
// while the drawn vertices sink under fields.
#include "tests/environment/TerrainTestSupport.h"
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/SaveStream.h"
#include "farm/PlantMgr.h"

#include <cstring>
#include <string>

namespace {

using namespace terraintest;
using physicstest::CountLogged;
using testsupport::Logged;

class TerrainFile : public physicstest::PhysicsWorld {
protected:
    void TearDown() override
    {
        ResetTerrain();
        PlantMgr.m_dwGrass = 0;
        PlantMgr.m_FieldState[0].pFieldMesh = nullptr;
        PhysicsWorld::TearDown();
    }

    static int TerrainBodies()
    {
        int bodies = 0;
        for (const strTerrainStrip& strip : Physics.m_TerrainStrips)
            bodies += strip.pBody ? 1 : 0;
        return bodies;
    }
};

// 20 x 12 vertices 2 m apart from (-10, -5), every value of its own.
tgen::Grid SampleGrid(uint32_t width = 20, uint32_t height = 12)
{
    tgen::Grid g = tgen::FlatGrid(width, height, 2.0f, -10.0f, -5.0f);
    for (size_t i = 0; i < g.positions.size(); ++i) {
        g.positions[i].y = 0.01f * static_cast<float>(i);
        g.normals[i] = {0.0f, 1.0f, 0.001f * static_cast<float>(i)};
        g.colors0[i] = 0xFF000000u | static_cast<uint32_t>(i);
        g.colors1[i] = 0x01000000u | static_cast<uint32_t>(3 * i);
    }
    return g;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t drop)
{
    bytes.resize(bytes.size() - drop);
    return bytes;
}

// The header, W and H, then `tail` bytes of anything.
std::vector<uint8_t> Claiming(uint32_t width, uint32_t height, size_t tail)
{
    std::vector<uint8_t> bytes(TERRAIN_HEADER_BYTES + 8 + tail, 0);
    std::memcpy(&bytes[TERRAIN_HEADER_BYTES], &width, 4);
    std::memcpy(&bytes[TERRAIN_HEADER_BYTES + 4], &height, 4);
    return bytes;
}

TEST_F(TerrainFile, GeneratedFilesLoadOrAreRefused)
{
    const tgen::Grid grid = SampleGrid();
    tgen::Grid reversed = SampleGrid();
    for (tgen::Vec3& p : reversed.positions)
        p.x = -p.x;
    tgen::Grid flat = SampleGrid();
    for (tgen::Vec3& p : flat.positions)
        p.z = 1.0f;
    const std::vector<uint8_t> withPatches = tgen::FileBytes(grid, {1, 0, 1});
    const std::vector<uint8_t> noWidth = tgen::FileBytes(tgen::Grid{}, {0, 1});

    enum Outcome { GRID, NO_GRID, REFUSED };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        Outcome outcome;
    } cases[] = {
        {"plain", tgen::FileBytes(grid), GRID},
        {"patches", withPatches, GRID},
        {"smallest", tgen::FileBytes(SampleGrid(8, 8)), GRID},
        {"nowidth", noWidth, NO_GRID},
        {"nowidth_cut", Cut(noWidth, 1), REFUSED},
        {"cut_normals", Cut(tgen::FileBytes(grid), 1), REFUSED},
        {"cut_in_patch", Cut(withPatches, withPatches.size() / 2), REFUSED},
        {"header_only", std::vector<uint8_t>(TERRAIN_HEADER_BYTES + 2, 0), REFUSED},
        {"huge", Claiming(0xFFFFFFFFu, 0xFFFFFFFFu, 4096), REFUSED},
        {"huge_rows", Claiming(20, 0x40000000u, 4096), REFUSED},
        {"huge_patch_count", Claiming(0, 0xFFFFFFFFu, 8), REFUSED},   // W = 0, then N
        {"narrow", tgen::FileBytes(SampleGrid(7, 12)), REFUSED},
        {"short", tgen::FileBytes(SampleGrid(20, 7)), REFUSED},
        {"reversed", tgen::FileBytes(reversed), REFUSED},
        {"no_depth", tgen::FileBytes(flat), REFUSED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTerrain(c.name, c.bytes);
        plat::RemoveFile("!console.txt");
        SaveBytesRead = 0;
        LoadTerrain(c.name);

        const bool refused = c.outcome == REFUSED;
        EXPECT_EQ(Logged(std::string("Failed to load terrain ") + c.name), refused);
        EXPECT_EQ(Logged("!m_dwWidth"), c.outcome == NO_GRID || std::strcmp(c.name, "nowidth_cut") == 0 ||
                                            std::strcmp(c.name, "huge_patch_count") == 0);
        // Only a file read whole is handed over: the physics is asked for
        // its bodies and the arrays wait for the upload.
        EXPECT_EQ(Terrain.m_bRebuilt.load(), !refused);
        EXPECT_EQ(Logged("Terrain data missing!"), c.outcome == NO_GRID);
        if (!refused) {
            EXPECT_EQ(SaveBytesRead, c.bytes.size());
        }
        if (c.outcome != GRID) {
            EXPECT_FALSE(Terrain.HasGrid());
            EXPECT_EQ(Terrain.m_pPositions, nullptr);
            EXPECT_EQ(TerrainBodies(), 0);
            ResetTerrain();
            continue;
        }
        const tgen::Grid& want = std::strcmp(c.name, "smallest") == 0 ? SampleGrid(8, 8) : grid;
        ASSERT_EQ(Terrain.m_dwWidth, want.width);
        ASSERT_EQ(Terrain.m_dwHeight, want.height);
        EXPECT_GT(TerrainBodies(), 0);
        for (size_t i = 0; i < want.positions.size(); ++i) {
            ASSERT_EQ(Terrain.m_pPositions[i].y, want.positions[i].y) << i;
            ASSERT_EQ(Terrain.m_pNormals[i].z, want.normals[i].z) << i;
            ASSERT_EQ(Terrain.m_pColors0[i], want.colors0[i]) << i;
            ASSERT_EQ(Terrain.m_pColors1[i], want.colors1[i]) << i;
        }
        Physics.DeleteTerrainPhysics();
        ResetTerrain();
    }

    plat::RemoveFile("!console.txt");
    LoadTerrain("no_such_terrain");
    EXPECT_TRUE(Logged("Failed to load terrain no_such_terrain"));
    EXPECT_FALSE(Terrain.m_bRebuilt.load());
}

// A terrain file put together by hand, block by block in the file's order:
// the 1,100-byte header, W = 8, H = 9, positions, first colours, words the
// game skips, two patch records of the older layout (one present with its
// 163,508 bytes, one absent), second colours, a skipped word, normals, and
// bytes after the normals that are never read. Every value says where it
// came from, so a block read in another's place shows. The header defaults
// before any file, by offset.
TEST_F(TerrainFile, AFileLaidOutByHandAndTheHeaderDefaults)
{
    constexpr uint32_t W = 8, H = 9, N = W * H;
    std::vector<uint8_t> bytes;
    auto u32 = [&bytes](uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    auto f32 = [&u32](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        u32(bits);
    };
    for (uint32_t i = 0; i < 1100; ++i)
        bytes.push_back(static_cast<uint8_t>(i * 7));
    u32(W);
    u32(H);
    for (uint32_t i = 0; i < N; ++i) {   // column i % W, row i / W
        f32(2.0f * static_cast<float>(i % W));
        f32(0.25f * static_cast<float>(i));
        f32(3.0f * static_cast<float>(i / W));
    }
    for (uint32_t i = 0; i < N; ++i)
        u32(0xA0000000u + i);
    for (uint32_t i = 0; i < N; ++i)
        u32(0xEEEEEEEEu);
    u32(2);
    u32(1);
    bytes.insert(bytes.end(), 163508, 0xCD);
    u32(0);
    for (uint32_t i = 0; i < N; ++i)
        u32(0xB0000000u + i);
    u32(0xEEEEEEEEu);
    for (uint32_t i = 0; i < N; ++i) {
        f32(0.0f);
        f32(1.0f);
        f32(0.5f + static_cast<float>(i));
    }
    const size_t read = bytes.size();
    ASSERT_EQ(read, 1100u + 8u + N * 12u + N * 4u + N * 4u + 4u + 4u + 163508u + 4u + N * 4u + 4u + N * 12u);
    bytes.insert(bytes.end(), 7, 0x77);

    WriteTerrain("by_hand", bytes);
    SaveBytesRead = 0;
    LoadTerrain("by_hand");
    ASSERT_TRUE(Terrain.HasGrid());
    EXPECT_EQ(Terrain.m_dwWidth, W);
    EXPECT_EQ(Terrain.m_dwHeight, H);
    EXPECT_EQ(SaveBytesRead, read);
    EXPECT_EQ(std::memcmp(&Terrain.m_Header, bytes.data(), 1100), 0);
    for (uint32_t i = 0; i < N; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(Terrain.m_pPositions[i].x, 2.0f * static_cast<float>(i % W));
        ASSERT_EQ(Terrain.m_pPositions[i].y, 0.25f * static_cast<float>(i));
        ASSERT_EQ(Terrain.m_pPositions[i].z, 3.0f * static_cast<float>(i / W));
        ASSERT_EQ(Terrain.m_pColors0[i], 0xA0000000u + i);
        ASSERT_EQ(Terrain.m_pColors1[i], 0xB0000000u + i);
        ASSERT_EQ(Terrain.m_pNormals[i].y, 1.0f);
        ASSERT_EQ(Terrain.m_pNormals[i].z, 0.5f + static_cast<float>(i));
    }
    Physics.DeleteTerrainPhysics();
    ResetTerrain();

    Terrain.InitHeader();
    uint8_t h[1100];
    std::memcpy(h, &Terrain.m_Header, sizeof(h));
    auto at = [&h](uint32_t offset) {
        float v;
        std::memcpy(&v, h + offset, 4);
        return v;
    };
    const struct {
        uint32_t offset;
        float value;
    } floats[] = {{0, 0.0f},     {4, 0.2f},     {8, 1000.0f},  {12, 1000.0f}, {16, 4.0f},  {28, 0.0f}, {288, 10.0f},
                  {1060, 10.0f}, {1064, 10.0f}, {1068, 10.0f}, {1072, 10.0f}, {1076, 0.5f}, {1080, 0.5f}};
    for (const auto& f : floats)
        EXPECT_EQ(at(f.offset), f.value) << f.offset;
    EXPECT_EQ(h[20], 1);
    EXPECT_EQ(std::memcmp(h + 24, "\0\0\0\0", 4), 0);
    const struct {
        uint32_t offset;
        const char* text;
    } texts[] = {{32, "sand_grass01.tga"}, {292, "soil01.tga"}, {548, "stone_big01.tga"}, {804, "terrain01_rock.tga"}};
    for (const auto& t : texts)
        EXPECT_STREQ(reinterpret_cast<const char*>(h + t.offset), t.text) << t.offset;
    const std::string name(reinterpret_cast<const char*>(h + 1084), strnlen(reinterpret_cast<const char*>(h + 1084), 16));
    ASSERT_GE(name.size(), 4u);
    ASSERT_LE(name.size(), 6u);
    EXPECT_EQ(name.substr(0, 3), "ter");
    EXPECT_EQ(name.find_first_not_of("0123456789", 3), std::string::npos) << name;
    EXPECT_LE(std::stoi(name.substr(3)), 999);
}

// A field 40 x 40 around (7, 0, 9) (no vertex on its edges) over a grid whose heights are all 2: the
// drawn vertices inside it are 0.3 lower, the physics' ground is not.
TEST_F(TerrainFile, FieldsLowerTheDrawnGroundNotThePhysics)
{
    tgen::Grid grid = tgen::FlatGrid(64, 64, 2.0f, -60.0f, -60.0f, 2.0f);
    WriteTerrain("fields", tgen::FileBytes(grid));
    strObject field{};
    field.bActive = 1;
    field.ObjectType = OBJECT_MESH;
    const vm::Matrix world =
        vm::MatrixMultiply(vm::MatrixScaling(40.0f, 1.0f, 40.0f), vm::MatrixTranslation(7.0f, 0.0f, 9.0f));
    vm::StoreFloat4x4(field.mWorld, world);
    vm::StoreFloat4x4(field.mWorldInv, vm::MatrixInverse(world, nullptr));
    PlantMgr.m_FieldState[0].pFieldMesh = &field;
    PlantMgr.m_dwGrass = 1;

    LoadTerrain("fields");
    ASSERT_TRUE(Terrain.HasGrid());
    EXPECT_EQ(Terrain.GetGrid().pPositions, Terrain.m_pPositions);
    Terrain.PublishView({0.0f, 10.0f, 0.0f}, 1024.0f, false);
    Terrain.BuildAroundCamera();
    ASSERT_GT(Terrain.m_dwBuiltVertices, 0u);
    int inside = 0;
    for (uint32_t i = 0; i < Terrain.m_dwBuiltVertices; ++i) {
        const vm::Float3& v = Terrain.m_Vertices[i].vPosition;
        const bool inField = std::fabs(v.x - 7.0f) < 20.0f && std::fabs(v.z - 9.0f) < 20.0f;
        inside += inField ? 1 : 0;
        ASSERT_FLOAT_EQ(v.y, inField ? 2.0f - TERRAIN_FIELD_LOWERING : 2.0f) << v.x << ", " << v.z;
    }
    EXPECT_GT(inside, 0);
    for (const vm::Float3 at : {vm::Float3{7.0f, 0.0f, 9.0f}, vm::Float3{-40.0f, 0.0f, -40.0f}}) {
        vm::Float3 ground{};
        ASSERT_TRUE(Physics.ProbeGround(&at, &ground));
        EXPECT_NEAR(ground.y, 2.0f, 1e-4f);
    }
}

} // namespace
