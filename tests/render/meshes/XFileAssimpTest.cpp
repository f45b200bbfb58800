// The generated models are valid .x files for another reader too: each
// imports through the model importer the skinned models use, with the
// expected meshes, bones and animations.
#include "tests/render/meshes/MeshTestSupport.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// One row of the import test: a game path and the totals the imported scene must have.
struct strImportCase {
    const char* name;
    unsigned meshes;
    unsigned bones;        // summed over the meshes
    unsigned animations;
    unsigned faces;        // summed over the meshes
};

// Adds up the bone entries of each mesh, so a bone that moves two meshes counts twice.
unsigned CountBones(const aiScene* scene)
{
    unsigned bones = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        bones += scene->mMeshes[m]->mNumBones;
    return bones;
}

// Counts faces as the scene holds them. A polygon that was not split into triangles during import
// counts as one.
unsigned CountFaces(const aiScene* scene)
{
    unsigned faces = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        faces += scene->mMeshes[m]->mNumFaces;
    return faces;
}

TEST(XFileImport, GeneratedModelsImport)
{
    // The face totals agree with the subsets the .x reader's own test expects: the barn's 18 are
    // 14 + 4, the silo's 96 are 72 + 24.
    const strImportCase cases[] = {
        {"models\\box.x", 1, 0, 0, 12},
        {"models\\barn.x", 2, 0, 0, 18},
        {"models\\tree.x", 2, 0, 0, 36},
        {"models\\lod\\silo.x", 2, 0, 0, 96},
        {"models\\lod\\silo_lod1.x", 2, 0, 0, 48},
        {"models\\lod\\silo_lod2.x", 2, 0, 0, 24},
        {"models\\post_nocenter.x", 1, 0, 0, 12},
        {"models\\grass\\grass_tuft.x", 1, 0, 0, 12},
        {"models\\decl_box.x", 1, 0, 0, 12},
        {"prefabs\\pojazdy\\palletbox\\palletbox.x", 1, 0, 0, 60},
        {"prefabs\\pojazdy\\palletbox\\surface_cherry.x", 1, 0, 0, 2},
        {"prefabs\\pojazdy\\palletbox\\surface_plums.x", 1, 0, 0, 2},
        {"prefabs\\pojazdy\\palletbox\\surface_apples.x", 1, 0, 0, 2},
        {"prefabs\\pojazdy\\palletbox\\surface_currant.x", 1, 0, 0, 2},
        {"prefabs\\pojazdy\\palletbox\\surface_goosberry.x", 1, 0, 0, 2},
        {"models\\postacie\\citizens\\man\\man1.x", 1, 9, 5, 108},
    };
    for (const strImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The importer owns the scene and frees it when it is destroyed, so the scene is used only
        // within this round of the loop.
        Assimp::Importer importer;
        // Validation checks the scene's structure without triangulating or joining anything, so
        // the counts are those of the file. A scene that fails it comes back null, with the reason
        // in GetErrorString.
        const aiScene* scene = importer.ReadFile(meshtest::Native(c.name), aiProcess_ValidateDataStructure);
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        EXPECT_EQ(scene->mNumMeshes, c.meshes);
        EXPECT_EQ(CountBones(scene), c.bones);
        EXPECT_EQ(scene->mNumAnimations, c.animations);
        EXPECT_EQ(CountFaces(scene), c.faces);
    }
}

TEST(XFileImport, FigureImportsWithTheSkinnedModelSteps)
{
    // The post-processing steps the skinned models are imported with.
    constexpr unsigned SKINNED_MODEL_STEPS = 0xE69E0F;
    // Must outlive the scene and every mesh, animation and material pointer taken from it below.
    Assimp::Importer importer;
    const aiScene* scene =
        importer.ReadFile(meshtest::Native("models\\postacie\\citizens\\man\\man1.x"), SKINNED_MODEL_STEPS);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    // Guards the access to the first mesh, which the rest of the test examines.
    ASSERT_GE(scene->mNumMeshes, 1u);
    const aiMesh* mesh = scene->mMeshes[0];
    EXPECT_TRUE(mesh->HasNormals());
    EXPECT_TRUE(mesh->HasTextureCoords(0));
    EXPECT_EQ(CountBones(scene), 9u);

    // A set makes the comparison independent of the order in which the importer lists the
    // animations. Their number is checked by the test above.
    std::set<std::string> names;
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation* animation = scene->mAnimations[a];
        names.insert(animation->mName.C_Str());
        EXPECT_GT(animation->mNumChannels, 0u) << animation->mName.C_Str();
        EXPECT_GT(animation->mDuration, 0.0) << animation->mName.C_Str();
        // Durations are in ticks, so at this rate 30 ticks last one second. A wrong rate would
        // play the animations too fast or too slow.
        EXPECT_DOUBLE_EQ(animation->mTicksPerSecond, 30.0);
    }
    EXPECT_EQ(names, (std::set<std::string>{"walk1", "idle1", "idle2", "idle3", "idle4"}));

    // Every bone is a node of the skeleton.
    for (unsigned b = 0; b < mesh->mNumBones; ++b)
        EXPECT_NE(scene->mRootNode->FindNode(mesh->mBones[b]->mName), nullptr) << mesh->mBones[b]->mName.C_Str();

    // The texture the material names.
    aiString texture;
    // The mesh refers to its material by index. GetTexture copies the path of the first diffuse
    // texture into the string and reports by its return value whether there was one.
    ASSERT_EQ(scene->mMaterials[mesh->mMaterialIndex]->GetTexture(aiTextureType_DIFFUSE, 0, &texture), AI_SUCCESS);
    EXPECT_STREQ(texture.C_Str(), "bialy.dds");
}

} // namespace
