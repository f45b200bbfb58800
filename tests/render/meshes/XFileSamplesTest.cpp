// Every sample model of the game folder read by the .x reader: its triangle,
// vertex and subset counts, written down from the reader as it was before it
// learnt the layouts of other .x writers, so that the game's own files keep
// reading exactly as they did.
#include "core/base/TextCase.h"
#include "core/engine/Settings.h"
#include "render/meshes/XFileReader.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct strSampleCounts {
    const char* name;
    uint32_t triangles;
    uint32_t vertices;
    std::vector<uint32_t> subsetFaces;   // faces of each subset, in subset order
};

const strSampleCounts SAMPLES[] = {
    {"models\\barn.x", 18, 38, {14, 4}},
    {"models\\box.x", 12, 24, {12}},
    {"models\\decl_box.x", 12, 24, {12}},
    {"models\\grass\\grass_tuft.x", 12, 12, {12}},
    {"models\\lod\\silo.x", 96, 124, {72, 24}},
    {"models\\lod\\silo_lod1.x", 48, 64, {36, 12}},
    {"models\\lod\\silo_lod2.x", 24, 34, {18, 6}},
    {"models\\post_nocenter.x", 12, 24, {12}},
    {"models\\postacie\\citizens\\man\\man1.x", 108, 216, {108}},
    {"models\\tree.x", 36, 51, {24, 12}},
    {"models\\yard\\bell.x", 68, 116, {24, 44}},
    {"models\\yard\\cart.x", 528, 636, {240, 288}},
    {"models\\yard\\crate.x", 156, 292, {156}},
    {"models\\yard\\fence.x", 48, 96, {48}},
    {"models\\yard\\ground.x", 800, 441, {800}},
    {"models\\yard\\house.x", 58, 118, {26, 8, 22, 2}},
    {"models\\yard\\lamp_post.x", 36, 72, {24, 12}},
    {"models\\yard\\shed.x", 16, 34, {10, 4, 2}},
    {"prefabs\\pojazdy\\baller01_A\\hay_physics.x", 48, 52, {48}},
    {"prefabs\\pojazdy\\palletbox\\palletbox.x", 60, 120, {60}},
    {"prefabs\\pojazdy\\palletbox\\surface_apples.x", 2, 4, {2}},
    {"prefabs\\pojazdy\\palletbox\\surface_cherry.x", 2, 4, {2}},
    {"prefabs\\pojazdy\\palletbox\\surface_currant.x", 2, 4, {2}},
    {"prefabs\\pojazdy\\palletbox\\surface_goosberry.x", 2, 4, {2}},
    {"prefabs\\pojazdy\\palletbox\\surface_plums.x", 2, 4, {2}},
    {"prefabs\\special\\marker.x", 24, 48, {24}},
};

TEST(XFileSamples, EverySampleModelKeepsItsCounts)
{
    const uint8_t useOpt = g_Settings.UseOPT;
    g_Settings.UseOPT = 0;   // no cache files: the reader alone
    auto mesh = std::make_unique<strMeshData>();
    for (const strSampleCounts& s : SAMPLES) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(ReadMeshFromXFile(s.name, !ContainsNoCase(s.name, "_nocenter"), mesh.get()));
        EXPECT_EQ(mesh->dwIndices, s.triangles);
        EXPECT_EQ(mesh->dwVertices, s.vertices);
        std::vector<uint32_t> faces(mesh->SubsetFaceCount, mesh->SubsetFaceCount + mesh->dwNumSubsets);
        EXPECT_EQ(faces, s.subsetFaces);
    }
    g_Settings.UseOPT = useOpt;
}

TEST(XFileSamples, ModelsAddedSinceTheTableStillRead)
{
    // Models added to the game folder after the table was written down have
    // no counts here; each still reads into a mesh.
    namespace fs = std::filesystem;
    std::set<std::string> listed;
    for (const strSampleCounts& s : SAMPLES) {
        std::string path = s.name;
        for (char& c : path)
            c = c == '\\' ? '/' : c;
        listed.insert(path);
    }
    const uint8_t useOpt = g_Settings.UseOPT;
    g_Settings.UseOPT = 0;
    auto mesh = std::make_unique<strMeshData>();
    const fs::path game = testsupport::AssembledGameFolder();
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(game)) {
        const std::string path = e.path().lexically_relative(game).string();
        const std::string extension = e.path().extension().string();
        if (!e.is_regular_file() || (extension != ".x" && extension != ".X") || listed.count(path))
            continue;
        std::string name = path;
        for (char& c : name)
            c = c == '/' ? '\\' : c;
        EXPECT_TRUE(ReadMeshFromXFile(name.c_str(), !ContainsNoCase(name.c_str(), "_nocenter"), mesh.get())) << name;
        EXPECT_GT(mesh->dwIndices, 0u) << name;
    }
    g_Settings.UseOPT = useOpt;
}

} // namespace
