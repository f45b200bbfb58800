// Levels of detail: the sample silo links its two levels; the LOD script's
// grammar (levels switched off, distances, repeated and overlong prefab
// lines, the last line without a break, a full table); subset maps by
// texture name; the level chosen by camera distance.
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "render/meshes/MeshCache.h"
#include "render/meshes/MeshMgr.h"
#include "tests/render/meshes/MeshTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using meshtest::CLogMark;
using meshtest::WriteGameFile;

// A mesh manager without a GPU: meshes a test defines come as lists of
// subset textures, any other file through the .x reader. Like the game's
// manager it keeps a mesh before linking its levels, so levels that name
// each other end.
class CLodMeshMgr : public EMeshMgr {
public:
    void Define(const std::string& name, std::vector<std::string> textures) { m_Defined[name] = std::move(textures); }

    strMesh* GetMesh(const char* fileName) override
    {
        if (!fileName || !fileName[0])
            return nullptr;
        for (const auto& mesh : m_Meshes)
            if (StrCmpNoCase(mesh->szName, fileName) == 0)
                return mesh.get();
        auto mesh = std::make_unique<strMesh>();
        std::snprintf(mesh->szName, sizeof(mesh->szName), "%s", fileName);
        const auto defined = m_Defined.find(fileName);
        if (defined != m_Defined.end()) {
            for (const std::string& texture : defined->second)
                std::snprintf(mesh->SubsetTextures[mesh->dwNumSubsets++], MESH_TEXTURE_NAME, "%s", texture.c_str());
        } else {
            auto data = std::make_unique<strMeshData>();
            if (!LoadMeshData(fileName, data.get()))
                return nullptr;
            mesh->dwNumSubsets = data->dwNumSubsets;
            std::memcpy(mesh->SubsetTextures, data->SubsetTextures, sizeof(mesh->SubsetTextures));
        }
        m_Meshes.push_back(std::move(mesh));
        strMesh* loaded = m_Meshes.back().get();
        LinkMeshLods(loaded);
        return loaded;
    }

private:
    std::map<std::string, std::vector<std::string>> m_Defined;
    std::vector<std::unique_ptr<strMesh>> m_Meshes;
};

void WriteLodScript(const std::string& text) { WriteGameFile("scripts\\mesh_lods.txt", text); }

// Every test starts from the sample script (a test may have written its own).
class MeshLods : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteLodScript(testsupport::ReadWholeFile(testsupport::AssembledGameFolder() + "/scripts/mesh_lods.txt"));
    }
};

void ExpectMap(const uint32_t* map, std::vector<uint32_t> expected)
{
    expected.resize(MAX_MESH_SUBSETS, LOD_NO_SUBSET);
    for (uint32_t i = 0; i < MAX_MESH_SUBSETS; ++i)
        EXPECT_EQ(map[i], expected[i]) << "subset " << i;
}

TEST_F(MeshLods, TheSampleSiloLinksItsTwoLevels)
{
    auto meshes = std::make_unique<CLodMeshMgr>();
    meshes->LoadMeshLods();
    strMesh* silo = meshes->GetMesh("Models\\LOD\\Silo.x");
    ASSERT_NE(silo, nullptr);
    ASSERT_EQ(silo->dwNumSubsets, 2u);
    struct Level {
        const strMesh* mesh;
        float distance;
        const uint32_t* map;
        const char* name;
    };
    const Level levels[] = {
        {silo->pLod1Mesh, silo->fLod1Distance, silo->Lod1SubsetMap, "models\\lod\\silo_lod1.x"},
        {silo->pLod2Mesh, silo->fLod2Distance, silo->Lod2SubsetMap, "models\\lod\\silo_lod2.x"},
    };
    const float distances[] = {40.0f, 100.0f};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(levels[i].mesh, nullptr);
        EXPECT_STREQ(levels[i].mesh->szName, levels[i].name);
        EXPECT_EQ(levels[i].distance, distances[i]);
        ExpectMap(levels[i].map, {0, 1});   // walls and roof in every level
        // A level is a shared mesh of its own, without levels below it.
        EXPECT_EQ(meshes->GetMesh(levels[i].name), levels[i].mesh);
        EXPECT_EQ(levels[i].mesh->pLod1Mesh, nullptr);
        EXPECT_EQ(levels[i].mesh->pLod2Mesh, nullptr);
    }
}

TEST_F(MeshLods, TheScriptGrammar)
{
    const std::string overlong = "prefab " + std::string(300, 'x');
    WriteLodScript("LOD1 models\\early.x 5\r\n"
                   "PREFAB models\\a.x\r\n"
                   "lod1 *\t 55\r\n"
                   "Lod2   models\\a_far.x   40.5\r\n"
                   "prefab models\\b.x\r\n"
                   "LOD1 models\\b1.x\r\n"
                   "LOD2 models\\b2.x abc\r\n"
                   "prefab MODELS\\A.x\r\n"
                   "LOD1 models\\other.x 1\r\n"
                   "prefab models\\c.x\r\n"
                   "LOD1 models\\c1.x 99999999999\r\n"
                   "LOD2 models\\c2.x -7\r\n"
                   "prefab models\\\xA3\xB9ka.x\r\n" +
                   overlong + "\r\n" +
                   "prefab models\\d.x\r\n"
                   "LOD1 models\\d1.x 12\r\n"
                   "LOD2 models\\d2.x 13");
    auto meshes = std::make_unique<CLodMeshMgr>();
    meshes->LoadMeshLods();
    const std::string cut = overlong.substr(7, SCRIPT_LINE_CHARS - 7);

    struct Case {
        std::string query;
        const char* prefab;   // null: no entry found
        const char* lod1;
        int32_t lod1Distance;
        const char* lod2;
        int32_t lod2Distance;
    };
    const Case cases[] = {
        // '*' switches the level off but keeps its distance; 40.5 reads 40.
        {"models\\a.x", "models\\a.x", "", 55, "models\\a_far.x", 40},
        // The second entry of a prefab is never found; names fold A-Z.
        {"Models\\A.X", "models\\a.x", "", 55, "models\\a_far.x", 40},
        // A missing or unreadable distance reads 0.
        {"models\\b.x", "models\\b.x", "models\\b1.x", 0, "models\\b2.x", 0},
        // Distances are held to the field's range.
        {"models\\c.x", "models\\c.x", "models\\c1.x", INT32_MAX, "models\\c2.x", -7},
        // Only A-Z fold: the accented capital stays apart from its small letter.
        {"models\\\xA3\xB9KA.X", "models\\\xA3\xB9ka.x", "", 40, "", 100},
        {"models\\\xB3\xB9ka.x", nullptr, nullptr, 0, nullptr, 0},
        // The overlong line is cut at 256 characters; its rest is a line of its own.
        {cut, cut.c_str(), "", 40, "", 100},
        // The level line that ends the file without a line break is not applied.
        {"models\\d.x", "models\\d.x", "models\\d1.x", 12, "", 100},
        {"models\\early.x", nullptr, nullptr, 0, nullptr, 0},
        {"", nullptr, nullptr, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const strMeshLod* entry = meshes->FindLodEntry(c.query.c_str());
        if (!c.prefab) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->szPrefab, c.prefab);
        EXPECT_STREQ(entry->szLod1, c.lod1);
        EXPECT_EQ(entry->iLod1Distance, c.lod1Distance);
        EXPECT_STREQ(entry->szLod2, c.lod2);
        EXPECT_EQ(entry->iLod2Distance, c.lod2Distance);
    }
    EXPECT_EQ(meshes->FindLodEntry(nullptr), nullptr);
    // Seven prefab lines took seven entries; the repeated one kept its level.
    EXPECT_EQ(meshes->m_MeshLods[6].bUsed, 1);
    EXPECT_EQ(meshes->m_MeshLods[7].bUsed, 0);
    EXPECT_STREQ(meshes->m_MeshLods[2].szLod1, "models\\other.x");
}

TEST_F(MeshLods, AFullTableRefusesFurtherPrefabsAndTheirLevels)
{
    std::string script;
    for (int i = 0; i <= MAX_MESH_LODS; ++i)
        script += "prefab p" + std::to_string(i) + ".x\r\nLOD1 p" + std::to_string(i) + "_lod1.x 7\r\n";
    WriteLodScript(script);
    auto meshes = std::make_unique<CLodMeshMgr>();
    const CLogMark mark("full LOD table");
    meshes->LoadMeshLods();
    EXPECT_TRUE(mark.LoggedSince("MAX_MESH_LODS exceeded"));
    const std::string last = "p" + std::to_string(MAX_MESH_LODS - 1);
    const strMeshLod* kept = meshes->FindLodEntry((last + ".x").c_str());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->szLod1, last + "_lod1.x");
    EXPECT_EQ(meshes->FindLodEntry(("p" + std::to_string(MAX_MESH_LODS) + ".x").c_str()), nullptr);
    // 256 entries.
    EXPECT_NE(meshes->FindLodEntry("p255.x"), nullptr);
    EXPECT_EQ(meshes->FindLodEntry("p256.x"), nullptr);
}

TEST_F(MeshLods, LinkingBuildsSubsetMapsByTextureName)
{
    WriteLodScript("prefab tree.x\r\nLOD1 tree_lod1.x 30\r\nLOD2 tree_missing.x 90\r\n"
                   "prefab post.x\r\nLOD1 * 20\r\nLOD2 post_lod2.x 60\r\n"
                   "prefab ping.x\r\nLOD1 pong.x 10\r\n"
                   "prefab pong.x\r\nLOD1 ping.x 20\r\n");
    auto meshes = std::make_unique<CLodMeshMgr>();
    meshes->Define("tree.x", {"Bark.dds", "leaves.dds", "\xA3ka.dds", "extra.dds"});
    meshes->Define("tree_lod1.x", {"LEAVES.DDS", "bark.dds", "BARK.dds", "\xB3ka.dds"});
    meshes->Define("post.x", {"bialy.dds"});
    meshes->Define("post_lod2.x", {"bialy.dds"});
    meshes->Define("ping.x", {"a.dds"});
    meshes->Define("pong.x", {"a.dds"});
    meshes->LoadMeshLods();

    const strMesh* tree = meshes->GetMesh("tree.x");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(tree->pLod1Mesh, nullptr);
    EXPECT_STREQ(tree->pLod1Mesh->szName, "tree_lod1.x");
    EXPECT_EQ(tree->fLod1Distance, 30.0f);
    // The last equal texture wins; names fold A-Z only; no partner gives 256.
    ExpectMap(tree->Lod1SubsetMap, {2, 0, LOD_NO_SUBSET, LOD_NO_SUBSET});
    // A level that does not load leaves no link, but its distance is stored.
    EXPECT_EQ(tree->pLod2Mesh, nullptr);
    EXPECT_EQ(tree->fLod2Distance, 90.0f);

    const strMesh* post = meshes->GetMesh("post.x");
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->pLod1Mesh, nullptr);
    EXPECT_EQ(post->fLod1Distance, 0.0f);
    ASSERT_NE(post->pLod2Mesh, nullptr);
    EXPECT_EQ(post->fLod2Distance, 60.0f);
    ExpectMap(post->Lod2SubsetMap, {0});

    // Levels that name each other link both ways and the loading ends.
    const strMesh* ping = meshes->GetMesh("ping.x");
    ASSERT_NE(ping, nullptr);
    ASSERT_NE(ping->pLod1Mesh, nullptr);
    EXPECT_EQ(ping->pLod1Mesh->pLod1Mesh, ping);
    EXPECT_EQ(ping->pLod1Mesh->fLod1Distance, 20.0f);
}

TEST_F(MeshLods, TheLevelFollowsTheCameraDistance)
{
    auto mesh = std::make_unique<strMesh>();
    auto lod1 = std::make_unique<strMesh>();
    auto lod2 = std::make_unique<strMesh>();
    mesh->dwNumSubsets = 3;
    mesh->pLod1Mesh = lod1.get();
    mesh->pLod2Mesh = lod2.get();
    mesh->fLod1Distance = 40.0f;
    mesh->fLod2Distance = 100.0f;
    const uint32_t lod1Map[] = {1, LOD_NO_SUBSET, 0};
    const uint32_t lod2Map[] = {0, 0, LOD_NO_SUBSET};
    std::copy(std::begin(lod1Map), std::end(lod1Map), mesh->Lod1SubsetMap);
    std::copy(std::begin(lod2Map), std::end(lod2Map), mesh->Lod2SubsetMap);

    struct Case {
        float distance;
        float factor;
        const strMesh* level;
        std::vector<uint32_t> subsets;   // drawn for subsets 0, 1, 2
    };
    const std::vector<uint32_t> own = {0, 1, 2};
    const std::vector<uint32_t> first = {1, LOD_NO_SUBSET, 0};
    const std::vector<uint32_t> second = {0, 0, LOD_NO_SUBSET};
    const Case cases[] = {
        {0.0f, 1.0f, mesh.get(), own},
        {40.0f, 1.0f, mesh.get(), own},          // not beyond the distance yet
        {40.5f, 1.0f, lod1.get(), first},
        {100.0f, 1.0f, lod1.get(), first},
        {150.0f, 1.0f, lod2.get(), second},
        {150.0f, 2.0f, lod1.get(), first},       // the far view doubles the distances
        {80.0f, 2.0f, mesh.get(), own},
        {INFINITY, 1.0f, lod2.get(), second},    // the lowest level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " x" << c.factor);
        const strMeshLevel level = ChooseMeshLevel(*mesh, c.distance, c.factor);
        EXPECT_EQ(level.pMesh, c.level);
        for (uint32_t s = 0; s < 3; ++s)
            EXPECT_EQ(LevelSubset(level, s), c.subsets[s]) << s;
        EXPECT_EQ(LevelSubset(level, MAX_MESH_SUBSETS), LOD_NO_SUBSET);
    }

    // Without a first level the mesh stays itself up to the second distance.
    mesh->pLod1Mesh = nullptr;
    EXPECT_EQ(ChooseMeshLevel(*mesh, 50.0f, 1.0f).pMesh, mesh.get());
    EXPECT_EQ(ChooseMeshLevel(*mesh, 150.0f, 1.0f).pMesh, lod2.get());
    mesh->pLod2Mesh = nullptr;
    EXPECT_EQ(ChooseMeshLevel(*mesh, INFINITY, 1.0f).pMesh, mesh.get());
}

} // namespace
