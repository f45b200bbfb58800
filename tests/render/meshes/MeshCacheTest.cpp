// The mesh cache file: its name, its exact layout, round trips that equal
// the parse, the choice between cache and .x file, and damaged caches
// refused and rebuilt.
#include "core/base/SaveStream.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "render/meshes/MeshCache.h"
#include "render/meshes/XFileReader.h"
#include "tests/render/meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

using meshtest::CLogMark;
using meshtest::Native;

// Puts the value together from its highest byte down, so the lowest byte comes first in the file
// whatever the host's byte order: 0A 00 00 00 gives 10. The cast to uint8_t is needed because a
// plain char may be signed, and a byte from 0x80 up would then fill the upper bits with ones.
uint32_t GetU32(const std::string& bytes, size_t offset)
{
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | static_cast<uint8_t>(bytes[offset + k]);
    return v;
}

// The reverse of GetU32: overwrites four bytes in place, lowest first, and never grows the string,
// so offset + 3 must already lie inside it.
void PutU32(std::string& bytes, size_t offset, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        bytes[offset + k] = static_cast<char>(v >> (8 * k));
}

// Compares what the cache stores, bit for bit. bFromCache is left out, as it is meant to differ
// between a parsed and a loaded mesh.
void ExpectSameMesh(const strMeshData& a, const strMeshData& b)
{
    EXPECT_EQ(a.dwNumSubsets, b.dwNumSubsets);
    // The four tables are compared over their full MAX_MESH_SUBSETS entries, since the file holds
    // them whole, unused entries included. The names below stop at dwNumSubsets, because only
    // those are written.
    for (uint32_t s = 0; s < MAX_MESH_SUBSETS; ++s) {
        EXPECT_EQ(a.SubsetVertexStart[s], b.SubsetVertexStart[s]);
        EXPECT_EQ(a.SubsetVertexCount[s], b.SubsetVertexCount[s]);
        EXPECT_EQ(a.SubsetFaceStart[s], b.SubsetFaceStart[s]);
        EXPECT_EQ(a.SubsetFaceCount[s], b.SubsetFaceCount[s]);
    }
    for (uint32_t s = 0; s < a.dwNumSubsets; ++s)
        EXPECT_STREQ(a.SubsetTextures[s], b.SubsetTextures[s]);
    EXPECT_EQ(a.dwVertices, b.dwVertices);
    EXPECT_EQ(a.dwIndices, b.dwIndices);
    // The sizes must agree before memcmp runs over a's length, or it would read past the end of b.
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(a.pArVertex.size(), b.pArVertex.size());
    EXPECT_EQ(std::memcmp(a.pArVertex.data(), b.pArVertex.data(), a.pArVertex.size() * sizeof(AR_VERTEX)), 0);
    EXPECT_EQ(a.pIndices, b.pIndices);
    EXPECT_EQ(std::memcmp(&a.vBoxMin, &b.vBoxMin, sizeof(a.vBoxMin)), 0);
    EXPECT_EQ(std::memcmp(&a.vBoxMax, &b.vBoxMax, sizeof(a.vBoxMax)), 0);
    EXPECT_EQ(std::memcmp(&a.vSphereCentre, &b.vSphereCentre, sizeof(a.vSphereCentre)), 0);
    EXPECT_EQ(a.fRadius, b.fRadius);
    EXPECT_EQ(a.bCentred, b.bCentred);
}

// Runs each test with the cache switched on and file ages respected, and gives it two meshes: by
// habit Parsed() takes the reference and Loaded() the result under test. The meshes live on the
// heap because strMeshData carries its subset tables inside itself.
class MeshCache : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedUseOpt = g_Settings.UseOPT;
        m_SavedForceArd = g_Settings.ForceArd;
        g_Settings.UseOPT = 1;
        g_Settings.ForceArd = 0;
        m_pParsed = std::make_unique<strMeshData>();
        m_pLoaded = std::make_unique<strMeshData>();
    }
    // Runs after a failed ASSERT as well, so a test may change both settings freely without
    // passing them on to the next one.
    void TearDown() override
    {
        g_Settings.UseOPT = m_SavedUseOpt;
        g_Settings.ForceArd = m_SavedForceArd;
    }

    // Removes a mesh's cache file (one an earlier run may have left).
    static void RemoveCache(const char* mesh) { fs::remove(Native(GetOptFileName(mesh))); }
    // Ages a file by hand, so that the order of cache and .x file can be set without waiting
    // between writes.
    static void SetWriteTime(const char* gamePath, fs::file_time_type time)
    {
        fs::last_write_time(Native(gamePath), time);
    }
    static fs::file_time_type WriteTime(const char* gamePath) { return fs::last_write_time(Native(gamePath)); }

    strMeshData& Parsed() { return *m_pParsed; }
    strMeshData& Loaded() { return *m_pLoaded; }

private:
    uint8_t m_SavedUseOpt = 1;
    uint8_t m_SavedForceArd = 0;
    std::unique_ptr<strMeshData> m_pParsed;
    std::unique_ptr<strMeshData> m_pLoaded;
};

// The name is "!ard\" + the mesh name with its backslashes turned into underscores + "vx.ard", so
// "box.x" ends in ".xvx.ard". Spaces, capitals and hyphens stay. A name of fewer than two
// characters, or one far too long, gives an empty string.
TEST_F(MeshCache, FileNames)
{
    const struct {
        const char* mesh;
        const char* cache;
    } cases[] = {
        {"models\\barns\\shed.x", "!ard\\models_barns_shed.xvx.ard"},
        {"box.x", "!ard\\box.xvx.ard"},
        {"ab", "!ard\\abvx.ard"},
        {"a", ""},
        {"", ""},
        {"models\\Mixed Case-1.x", "!ard\\models_Mixed Case-1.xvx.ard"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetOptFileName(c.mesh), c.cache) << c.mesh;
    EXPECT_STREQ(GetOptFileName(std::string(600, 'm').c_str()), "");
}

TEST_F(MeshCache, RoundTripEqualsTheParse)
{
    const struct {
        const char* name;
        bool centred;
    } cases[] = {
        {"models\\box.x", true},
        {"models\\barn.x", true},
        {"models\\tree.x", false},   // the cache keeps the centred flag of the parse
        {"models\\decl_box.x", true},
        {"models\\grass\\grass_tuft.x", true},
        {"prefabs\\pojazdy\\palletbox\\palletbox.x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a cache left by an earlier run could satisfy the read below even if the
        // parse had written nothing.
        RemoveCache(c.name);
        ASSERT_TRUE(ReadMeshFromXFile(c.name, c.centred, &Parsed()));   // writes the cache
        // Reset after the parse, so that the count compared below covers the cache read alone.
        SaveBytesRead = 0;
        ASSERT_TRUE(ReadMeshFromYFile(c.name, &Loaded()));
        EXPECT_EQ(Loaded().bFromCache, 1);
        ExpectSameMesh(Parsed(), Loaded());

        // The length the layout gives, every byte counted as read.
        size_t names = 0;
        for (uint32_t s = 0; s < Parsed().dwNumSubsets; ++s)
            names += 4 + std::strlen(Parsed().SubsetTextures[s]);
        // 4153 is the fixed part: version 4, subset count 4, centred flag 1, four tables of 1024,
        // vertex count 4, face count 4 and a tail of 40 (box 24, sphere centre 12, radius 4). A
        // name takes 4 bytes of length plus its characters, without a terminator. dwIndices counts
        // faces, hence 12 bytes for three indices. For box.x: 4153 + 15 + 56 x 24 + 12 x 12 =
        // 5656.
        const size_t expected = 4153 + names + 56 * Parsed().dwVertices + 12 * Parsed().dwIndices;
        EXPECT_EQ(fs::file_size(Native(GetOptFileName(c.name))), expected);
        EXPECT_EQ(SaveBytesRead, expected);
    }
}

TEST_F(MeshCache, FieldsStandAtTheirOffsets)
{
    RemoveCache("models\\box.x");
    ASSERT_TRUE(ReadMeshFromXFile("models\\box.x", true, &Parsed()));
    const std::string bytes = meshtest::ReadGameFile(GetOptFileName("models\\box.x"));
    const size_t n = 4 + std::strlen("checker.dds");
    // Stops the test on a wrong length, since the fixed offsets below would otherwise reach
    // outside the string. All of them shift by n = 15, the bytes the one name takes.
    ASSERT_EQ(bytes.size(), 4153 + n + 56 * 24 + 12 * 12);
    EXPECT_EQ(GetU32(bytes, 0), 10u);                                  // version
    EXPECT_EQ(GetU32(bytes, 4), 1u);                                   // subsets
    EXPECT_EQ(GetU32(bytes, 8), 11u);                                  // name length
    EXPECT_EQ(bytes.substr(12, 11), "checker.dds");
    EXPECT_EQ(bytes[8 + n], 1);                                        // centred
    EXPECT_EQ(GetU32(bytes, 9 + n), 0u);                               // vertex start 0
    EXPECT_EQ(GetU32(bytes, 1033 + n), 24u);                           // vertex count 0
    // Entries past the last subset are written as zeros, not left out; this is what keeps the
    // later offsets independent of the subset count.
    EXPECT_EQ(GetU32(bytes, 1037 + n), 0u);                            // vertex count 1
    EXPECT_EQ(GetU32(bytes, 2057 + n), 0u);                            // face start 0
    EXPECT_EQ(GetU32(bytes, 3081 + n), 12u);                           // face count 0
    EXPECT_EQ(GetU32(bytes, 4105 + n), 24u);                           // V
    float x;
    std::memcpy(&x, bytes.data() + 4109 + n, 4);                       // first position x
    EXPECT_EQ(x, Parsed().pArVertex[0].x);
    EXPECT_EQ(GetU32(bytes, 4109 + n + 56 * 24), 12u);                 // F
    // The second index, 4 bytes into the block that follows the face count. Index 0 would not show
    // whether the block starts in the right place as clearly if it were zero.
    EXPECT_EQ(GetU32(bytes, 4113 + n + 56 * 24 + 4), Parsed().pIndices[1]);
    float radius;
    std::memcpy(&radius, bytes.data() + 4149 + n + 56 * 24 + 12 * 12, 4);
    EXPECT_EQ(radius, Parsed().fRadius);
}

// A mesh of two subsets put into a cache file by hand from the offsets of
// the layout (N = 4 x 2 + 5 + 11 = 24 name bytes, 7 vertices, 3 faces; every
// value its own): the writer gives exactly these bytes and the reader takes
// every field from its place.
struct HandCache {
    std::string bytes;
    void U32(size_t at, uint32_t v) { PutU32(bytes, at, v); }
    // Copies the float's bytes as the host holds them; memcpy works at any offset, aligned or not.
    void F32(size_t at, float v) { std::memcpy(bytes.data() + at, &v, 4); }
};

constexpr uint32_t HAND_VERTICES = 7, HAND_FACES = 3;
// Indices count from the start of their own subset, not from the start of the mesh: face 0 belongs
// to subset 0 and stays below its 3 vertices, faces 1 and 2 belong to subset 1 and stay below its
// 4.
constexpr uint32_t HAND_INDICES[HAND_FACES * 3] = {2, 0, 1, 3, 1, 0, 2, 3, 1};
// Vertex v, float k of its 14 (position, normal, tangent, binormal, u, v).
float HandFloat(uint32_t v, uint32_t k) { return static_cast<float>(v * 100 + k) + 0.25f; }

HandCache HandCacheImage()
{
    const size_t n = 24, v = HAND_VERTICES, f = HAND_FACES;
    HandCache c;
    // The zero fill stands for every field not set below: the starts of subset 0, the unused table
    // entries and the sphere centre.
    c.bytes.assign(4153 + n + 56 * v + 12 * f, '\0');
    c.U32(0, 10);
    c.U32(4, 2);
    c.U32(8, 5);
    c.bytes.replace(12, 5, "a.dds");
    // The first name ends at 12 + 5 = 17, so the second length stands there and its characters run
    // from 21 to 31. The centred flag follows at 8 + 24 = 32.
    c.U32(17, 11);
    c.bytes.replace(21, 11, "grass_b.dds");
    c.bytes[8 + n] = 1;                                   // centred
    c.U32(9 + n + 4, 3);                                  // vertex start of subset 1
    c.U32(1033 + n, 3);                                   // vertex counts
    c.U32(1033 + n + 4, 4);
    c.U32(2057 + n + 4, 1);                               // face start of subset 1
    c.U32(3081 + n, 1);                                   // face counts
    c.U32(3081 + n + 4, 2);
    c.U32(4105 + n, HAND_VERTICES);
    for (uint32_t i = 0; i < HAND_VERTICES; ++i)
        for (uint32_t k = 0; k < 14; ++k)
            c.F32(4109 + n + 56 * i + 4 * k, HandFloat(i, k));
    c.U32(4109 + n + 56 * v, HAND_FACES);
    for (uint32_t i = 0; i < HAND_FACES * 3; ++i)
        c.U32(4113 + n + 56 * v + 4 * i, HAND_INDICES[i]);
    const float box[6] = {-1.0f, -2.0f, -3.0f, 4.0f, 5.0f, 6.0f};
    for (int i = 0; i < 6; ++i)
        c.F32(4113 + n + 56 * v + 12 * f + 4 * i, box[i]);   // minimum, then maximum
    c.F32(4149 + n + 56 * v + 12 * f, 7.5f);               // radius (the centre stays 0)
    return c;
}

// Checks writer and reader separately against the same bytes. A plain round trip would also pass
// if both had the same field in the same wrong place.
TEST_F(MeshCache, AFileWrittenByHandMatchesTheWriterAndTheReader)
{
    const char* name = "models\\hand_cache.x";
    const std::string expected = HandCacheImage().bytes;
    // 4153 + 24 + 56 x 7 + 12 x 3 = 4605.
    ASSERT_EQ(expected.size(), 4605u);

    // Fields not assigned here, such as SubsetVertexStart[0] and the sphere centre, must still be
    // zero from construction, because the expected image has zeros there.
    strMeshData& mesh = Parsed();
    mesh.dwNumSubsets = 2;
    std::strcpy(mesh.SubsetTextures[0], "a.dds");
    std::strcpy(mesh.SubsetTextures[1], "grass_b.dds");
    mesh.SubsetVertexStart[1] = 3;
    mesh.SubsetVertexCount[0] = 3;
    mesh.SubsetVertexCount[1] = 4;
    mesh.SubsetFaceStart[1] = 1;
    mesh.SubsetFaceCount[0] = 1;
    mesh.SubsetFaceCount[1] = 2;
    mesh.dwVertices = HAND_VERTICES;
    mesh.dwIndices = HAND_FACES;
    mesh.pArVertex.resize(HAND_VERTICES);
    for (uint32_t i = 0; i < HAND_VERTICES; ++i) {
        float floats[14];
        for (uint32_t k = 0; k < 14; ++k)
            floats[k] = HandFloat(i, k);
        // Relies on AR_VERTEX beginning with its 14 floats in file order: vertex 2, float 3 is
        // 203.25 and must land in the first normal component.
        std::memcpy(&mesh.pArVertex[i], floats, sizeof(floats));
    }
    mesh.pIndices.assign(std::begin(HAND_INDICES), std::end(HAND_INDICES));
    mesh.vBoxMin = {-1.0f, -2.0f, -3.0f};
    mesh.vBoxMax = {4.0f, 5.0f, 6.0f};
    mesh.fRadius = 7.5f;
    mesh.bCentred = 1;
    RemoveCache(name);
    ASSERT_TRUE(SaveMeshToOpt(mesh, name));
    EXPECT_EQ(meshtest::ReadGameFile(GetOptFileName(name)), expected);

    // The writer's file is removed first, so the reader can only meet the bytes made by hand.
    RemoveCache(name);
    meshtest::WriteGameFile(GetOptFileName(name), expected);
    strMeshData& read = Loaded();
    ASSERT_TRUE(ReadMeshFromYFile(name, &read));
    EXPECT_EQ(read.bFromCache, 1);
    ExpectSameMesh(read, mesh);
    RemoveCache(name);
}

TEST_F(MeshCache, SecondLoadComesFromTheCacheAndAStaleCacheIsRebuilt)
{
    const char* mesh = "models\\tree.x";
    const char* cache = GetOptFileName(mesh);
    const std::string cacheName = cache;
    RemoveCache(mesh);

    ASSERT_TRUE(LoadMeshData(mesh, &Parsed()));
    EXPECT_EQ(Parsed().bFromCache, 0);
    ASSERT_TRUE(LoadMeshData(mesh, &Loaded()));
    EXPECT_EQ(Loaded().bFromCache, 1);
    ExpectSameMesh(Parsed(), Loaded());

    // A cache older than its .x file is not used and is written again.
    using namespace std::chrono_literals;
    const fs::file_time_type now = fs::file_time_type::clock::now();
    // The .x file is set an hour back as well, not just the cache two hours, so that a cache
    // rewritten now is clearly newer than it, however coarse the file system's clock.
    SetWriteTime(mesh, now - 1h);
    SetWriteTime(cacheName.c_str(), now - 2h);
    // Taken just before the load, so only messages logged from here on count.
    CLogMark mark("stale cache");
    ASSERT_TRUE(LoadMeshData(mesh, &Loaded()));
    EXPECT_EQ(Loaded().bFromCache, 0);
    EXPECT_TRUE(mark.LoggedSince("Mam starszego OPTa dla: models\\tree.x"));
    EXPECT_GT(WriteTime(cacheName.c_str()), WriteTime(mesh));
    ASSERT_TRUE(LoadMeshData(mesh, &Loaded()));
    EXPECT_EQ(Loaded().bFromCache, 1);

    // With "ForceArd" even an older cache is used.
    SetWriteTime(cacheName.c_str(), now - 2h);
    g_Settings.ForceArd = 1;
    ASSERT_TRUE(LoadMeshData(mesh, &Loaded()));
    EXPECT_EQ(Loaded().bFromCache, 1);

    // "_nocenter" in the name keeps the positions when parsing.
    RemoveCache("models\\post_nocenter.x");
    g_Settings.ForceArd = 0;
    ASSERT_TRUE(LoadMeshData("models\\post_nocenter.x", &Loaded()));
    EXPECT_EQ(Loaded().bCentred, 0);
    EXPECT_FLOAT_EQ(Loaded().vBoxMin.y, 0.0f);
}

// Both directions need their own check: first no cache may appear, then one that is present and
// fresh must be passed over.
TEST_F(MeshCache, UseOptOffNeitherWritesNorReads)
{
    const char* mesh = "models\\barn.x";
    RemoveCache(mesh);
    g_Settings.UseOPT = 0;
    ASSERT_TRUE(LoadMeshData(mesh, &Parsed()));
    EXPECT_FALSE(fs::exists(Native(GetOptFileName(mesh))));

    g_Settings.UseOPT = 1;
    ASSERT_TRUE(LoadMeshData(mesh, &Parsed()));   // writes the cache
    ASSERT_TRUE(fs::exists(Native(GetOptFileName(mesh))));
    g_Settings.UseOPT = 0;
    ASSERT_TRUE(LoadMeshData(mesh, &Loaded()));
    EXPECT_EQ(Loaded().bFromCache, 0);
}

TEST_F(MeshCache, AFailedSaveKeepsThePreviousFile)
{
    const char* mesh = "models\\box.x";
    const std::string cache = GetOptFileName(mesh);
    RemoveCache(mesh);
    ASSERT_TRUE(ReadMeshFromXFile(mesh, true, &Parsed()));
    const std::string good = meshtest::ReadGameFile(cache.c_str());
    ASSERT_FALSE(good.empty());

    // The temporary file cannot be made (a folder stands in its place).
    const std::string temp = Native(cache.c_str()) + ".tmp";
    // The save goes through a ".tmp" file beside the cache, so a folder of that name makes it fail
    // before the old cache is touched.
    fs::create_directories(temp);
    strMeshData& other = Loaded();
    // A different mesh is saved under box.x's name; had the save reached the cache, its bytes
    // would no longer equal the good ones.
    ASSERT_TRUE(ReadMeshFromXFile("models\\tree.x", true, &other));
    CLogMark mark("failed save");
    EXPECT_FALSE(SaveMeshToOpt(other, mesh));
    EXPECT_TRUE(mark.LoggedSince("Failed to write file " + cache));
    EXPECT_EQ(meshtest::ReadGameFile(cache.c_str()), good);
    // Left in place, the folder would make later saves of box.x fail too, including those of other
    // tests.
    fs::remove_all(temp);

    // Without the "!ard" folder nothing can be written, and meshes still load.
    const std::string folder = Native("!ard");
    const std::string moved = folder + ".moved";
    // Up to the rename back the checks are EXPECT, not ASSERT: an early return here would leave
    // later tests without a cache folder.
    fs::rename(folder, moved);
    CLogMark noFolder("no cache folder");
    EXPECT_TRUE(LoadMeshData("models\\barn.x", &Loaded()));
    EXPECT_TRUE(noFolder.LoggedSince("Failed to write file !ard\\models_barn.xvx.ard"));
    fs::rename(moved, folder);

    // An empty mesh is refused for its own sake, as the folder is back by now.
    EXPECT_FALSE(SaveMeshToOpt(strMeshData{}, mesh));
}

TEST_F(MeshCache, DamagedCachesAreRefusedAndRebuilt)
{
    const char* mesh = "models\\box.x";
    const std::string cache = GetOptFileName(mesh);
    RemoveCache(mesh);
    ASSERT_TRUE(ReadMeshFromXFile(mesh, true, &Parsed()));
    const std::string good = meshtest::ReadGameFile(cache.c_str());
    const size_t n = 4 + 11;                       // the one name
    const size_t vertexCount = 4105 + n;
    const size_t faceCount = 4109 + n + 56 * 24;
    const size_t firstIndex = faceCount + 4;

    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    // Gives a copy of the good file with one 32-bit field replaced, so each such case has a single
    // fault.
    auto with = [&](size_t offset, uint32_t value) {
        std::string bytes = good;
        PutU32(bytes, offset, value);
        return bytes;
    };
    // The limits are hit exactly where possible: index 24 with 24 vertices, 25 vertices of 24,
    // faces 1 + 12 = 13 of 12. The face count 0x40000000 x 12 bytes is 3 x 2^32, which is 0 in 32
    // bits, so a size check done in 32 bits would let it through.
    const Case cases[] = {
        {"empty file", "", "damaged cache file"},
        {"cut inside the subset tables", good.substr(0, 100), "damaged cache file"},
        {"cut inside the vertices", good.substr(0, vertexCount + 4 + 56 * 10), "vertex count 24 beyond the file"},
        {"cut by one byte", good.substr(0, good.size() - 1), "cut short"},
        {"other version", with(0, 9), "Improper version of opt models\\box.x"},
        {"absurd subset count", with(4, 300), "subset count 300"},
        {"texture name too long", with(8, 1000), "texture name of 1000 characters"},
        {"negative texture name length", with(8, 0xFFFFFFFFu), "texture name of -1 characters"},
        {"absurd vertex count", with(vertexCount, 0xFFFFFFF0u), "vertex count 4294967280 beyond the file"},
        {"absurd face count", with(faceCount, 0x40000000u), "face count 1073741824 beyond the file"},
        {"index outside its subset", with(firstIndex, 24), "index 24 of subset 0 with 24 vertices"},
        {"subset beyond the vertices", with(1033 + n, 25), "subset 0 outside the 24 vertices and 12 faces"},
        {"subset beyond the faces", with(2057 + n, 1), "subset 0 outside the 24 vertices and 12 faces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        meshtest::WriteGameFile(cache.c_str(), c.bytes);
        CLogMark mark(c.what);
        EXPECT_FALSE(ReadMeshFromYFile(mesh, &Loaded()));
        EXPECT_TRUE(mark.LoggedSince(c.logged));
        // From the second case on, Loaded() still holds the box from the previous round, so these
        // checks show that a refused read empties the mesh instead of leaving old data.
        EXPECT_EQ(Loaded().dwVertices, 0u);
        EXPECT_TRUE(Loaded().pArVertex.empty());
        EXPECT_TRUE(Loaded().pIndices.empty());

        // The loader falls back to the .x file, which writes a sound cache.
        ASSERT_TRUE(LoadMeshData(mesh, &Loaded()));
        EXPECT_EQ(Loaded().bFromCache, 0);
        EXPECT_EQ(meshtest::ReadGameFile(cache.c_str()), good);
    }
}

TEST_F(MeshCache, LargeCachesReadTheirBlocksFromBeyondTheHead)
{
    // 4000 vertices and 4000 faces in two subsets: most of the file lies
    // beyond the head the loader reads in one go.
    const char* mesh = "models\\test\\large_cache.x";
    const std::string cache = GetOptFileName(mesh);
    auto large = std::make_unique<strMeshData>();
    large->dwNumSubsets = 2;
    std::strcpy(large->SubsetTextures[0], "a.dds");
    std::strcpy(large->SubsetTextures[1], "b.dds");
    const uint32_t vertexStart[2] = {0, 2000}, faceStart[2] = {0, 2500}, faceCount[2] = {2500, 1500};
    for (uint32_t s = 0; s < 2; ++s) {
        large->SubsetVertexStart[s] = vertexStart[s];
        large->SubsetVertexCount[s] = 2000;
        large->SubsetFaceStart[s] = faceStart[s];
        large->SubsetFaceCount[s] = faceCount[s];
        // The modulus keeps the indices below the 2000 vertices of their own subset, in both
        // subsets.
        for (uint32_t f = 0; f < faceCount[s] * 3; ++f)
            large->pIndices.push_back((f * 7) % 2000);
    }
    large->pArVertex.resize(4000);
    // The values rise by 0.25 up to 56000 x 0.25 = 14000, all exact in float and all different, so
    // a block read from a shifted offset cannot compare equal.
    float value = 0.0f;
    for (AR_VERTEX& v : large->pArVertex)
        for (float* f : {&v.x, &v.y, &v.z, &v.nx, &v.ny, &v.nz, &v.tx, &v.ty, &v.tz, &v.bx, &v.by, &v.bz, &v.u, &v.v})
            *f = value += 0.25f;
    large->dwVertices = 4000;
    large->dwIndices = 4000;
    large->vBoxMax = vm::Float3{1.0f, 2.0f, 3.0f};
    large->fRadius = 4.0f;
    ASSERT_TRUE(SaveMeshToOpt(*large, mesh));
    ASSERT_TRUE(ReadMeshFromYFile(mesh, &Loaded()));
    ExpectSameMesh(*large, Loaded());

    const std::string good = meshtest::ReadGameFile(cache.c_str());
    // Takes the tail of 40 and the face count's own 4 bytes off the fixed part, then adds two
    // names of 4 + 5 and the vertices: 4109 + 18 + 224000 = 228127.
    const size_t faceCountAt = 4153 - 40 - 4 + 2 * (4 + 5) + 56 * 4000;
    ASSERT_EQ(GetU32(good, faceCountAt), 4000u);
    std::string outside = good;
    // The last index stands right before the 40-byte tail; 2000 is the first value outside a
    // subset of 2000 vertices.
    PutU32(outside, good.size() - 40 - 4, 2000);   // the last index of subset 1
    const struct {
        const char* what;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"cut inside the vertices", good.substr(0, 200000), "vertex count 4000 beyond the file"},
        {"cut inside the indices", good.substr(0, faceCountAt + 4 + 12 * 3000), "face count 4000 beyond the file"},
        {"cut by one byte", good.substr(0, good.size() - 1), "cut short"},
        {"index outside its subset", outside, "index 2000 of subset 1 with 2000 vertices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        meshtest::WriteGameFile(cache.c_str(), c.bytes);
        CLogMark mark(c.what);
        // Here the mesh was full from the successful read above, so the empty vertex list
        // afterwards shows that it was cleared.
        EXPECT_FALSE(ReadMeshFromYFile(mesh, &Loaded()));
        EXPECT_TRUE(mark.LoggedSince(c.logged));
        EXPECT_TRUE(Loaded().pArVertex.empty());
    }
    RemoveCache(mesh);
}

TEST_F(MeshCache, ImproperNameStopsTheGame)
{
    // The refusal acts on the global Engine. Its quit flag is saved here and the exit text cleared
    // at the end, so that later tests in the same process do not find a game about to stop.
    const uint8_t quit = Engine.m_bQuit;
    EXPECT_FALSE(ReadMeshFromYFile("models\\bad+name.x", &Loaded()));
    EXPECT_STREQ(Engine.m_ExitText, "ReadMeshFromYFile - improper name models\\bad+name.x");
    Engine.m_bQuit = quit;
    Engine.m_bExitText = 0;
    Engine.m_ExitText[0] = 0;
}

} // namespace
