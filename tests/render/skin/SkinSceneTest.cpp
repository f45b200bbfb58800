// Conversion rules that no sample file reaches, on a scene built in memory
// as the model importer hands scenes over: bone weights beyond four, weights
// of unknown vertices and bones, meshes without bones, the offset of a bone
// that several meshes name, point and line faces, and animations whose keys
// or timing cannot be sampled as they are.
#include "tests/render/skin/SkinTestSupport.h"

#include <assimp/scene.h>

#include <memory>
#include <utility>
#include <vector>

using meshtest::CLogMark;
using namespace skintest;

namespace {

constexpr char SCENE_FILE[] = "test\\weights.x";

aiMatrix4x4 Moved(float x, float y, float z)
{
    aiMatrix4x4 m;
    aiMatrix4x4::Translation(aiVector3D(x, y, z), m);
    return m;
}

aiNode* Node(const char* name, const aiMatrix4x4& transform, std::vector<aiNode*> children = {})
{
    aiNode* node = new aiNode(name);
    node->mTransformation = transform;
    if (!children.empty())
        node->addChildren(static_cast<unsigned>(children.size()), children.data());
    return node;
}

// A mesh of `vertices` points along x and faces of `corners` indices each.
aiMesh* Mesh(unsigned vertices, unsigned faces, unsigned corners = 3, bool normalsAndUv = true)
{
    aiMesh* mesh = new aiMesh();
    mesh->mNumVertices = vertices;
    mesh->mVertices = new aiVector3D[vertices];
    for (unsigned i = 0; i < vertices; ++i)
        mesh->mVertices[i] = aiVector3D(static_cast<float>(i), 0.0f, 0.0f);
    if (normalsAndUv) {
        mesh->mNormals = new aiVector3D[vertices];
        mesh->mTextureCoords[0] = new aiVector3D[vertices];
        mesh->mNumUVComponents[0] = 2;
    }
    mesh->mNumFaces = faces;
    mesh->mFaces = new aiFace[faces];
    for (unsigned f = 0; f < faces; ++f) {
        mesh->mFaces[f].mNumIndices = corners;
        mesh->mFaces[f].mIndices = new unsigned[corners];
        for (unsigned k = 0; k < corners; ++k)
            mesh->mFaces[f].mIndices[k] = vertices ? (f + k) % vertices : 0;
    }
    return mesh;
}

void AddBones(aiMesh* mesh, std::vector<aiBone*> bones)
{
    mesh->mNumBones = static_cast<unsigned>(bones.size());
    mesh->mBones = new aiBone*[bones.size()];
    for (size_t i = 0; i < bones.size(); ++i)
        mesh->mBones[i] = bones[i];
}

aiBone* Bone(const char* name, const aiMatrix4x4& offset, std::vector<std::pair<unsigned, float>> weights)
{
    aiBone* bone = new aiBone();
    bone->mName = aiString(name);
    bone->mOffsetMatrix = offset;
    bone->mNumWeights = static_cast<unsigned>(weights.size());
    bone->mWeights = new aiVertexWeight[weights.size()];
    for (size_t i = 0; i < weights.size(); ++i)
        bone->mWeights[i] = aiVertexWeight(weights[i].first, weights[i].second);
    return bone;
}

aiNodeAnim* Channel(const char* node, std::vector<std::pair<double, aiVector3D>> positions,
                    std::vector<aiVector3D> scalings = {})
{
    aiNodeAnim* channel = new aiNodeAnim();
    channel->mNodeName = aiString(node);
    channel->mNumPositionKeys = static_cast<unsigned>(positions.size());
    channel->mPositionKeys = positions.empty() ? nullptr : new aiVectorKey[positions.size()];
    for (size_t i = 0; i < positions.size(); ++i)
        channel->mPositionKeys[i] = aiVectorKey(positions[i].first, positions[i].second);
    channel->mNumScalingKeys = static_cast<unsigned>(scalings.size());
    channel->mScalingKeys = scalings.empty() ? nullptr : new aiVectorKey[scalings.size()];
    for (size_t i = 0; i < scalings.size(); ++i)
        channel->mScalingKeys[i] = aiVectorKey(0.0, scalings[i]);
    return channel;
}

aiAnimation* Animation(const char* name, double duration, double ticksPerSecond, std::vector<aiNodeAnim*> channels)
{
    aiAnimation* animation = new aiAnimation();
    animation->mName = aiString(name);
    animation->mDuration = duration;
    animation->mTicksPerSecond = ticksPerSecond;
    animation->mNumChannels = static_cast<unsigned>(channels.size());
    animation->mChannels = channels.empty() ? nullptr : new aiNodeAnim*[channels.size()];
    for (size_t i = 0; i < channels.size(); ++i)
        animation->mChannels[i] = channels[i];
    return animation;
}

// Root (raised by 2) with five bones B0..B4 (each 1 along x) and a door
// node holding mesh 1.
std::unique_ptr<aiScene> BuildScene()
{
    auto scene = std::make_unique<aiScene>();
    aiNode* door = Node("Door", Moved(0.0f, 0.0f, 3.0f));
    door->mNumMeshes = 1;
    door->mMeshes = new unsigned[1]{1};
    scene->mRootNode = Node("Root", Moved(0.0f, 2.0f, 0.0f),
                            {Node("B0", Moved(1, 0, 0)), Node("B1", Moved(1, 0, 0)), Node("B2", Moved(1, 0, 0)),
                             Node("B3", Moved(1, 0, 0)), Node("B4", Moved(1, 0, 0)), door});

    std::vector<aiMesh*> meshes;
    // 0: vertex 0 weighted by five bones; a weight of a vertex the mesh lacks;
    // a bone the scene lacks.
    meshes.push_back(Mesh(4, 1));
    AddBones(meshes.back(), {Bone("B0", Moved(-1, 0, 0), {{0, 0.2f}, {9, 1.0f}}),
                             Bone("B1", Moved(-1, 0, 0), {{0, 0.3f}}), Bone("B2", Moved(-1, 0, 0), {{0, 0.1f}}),
                             Bone("B3", Moved(-1, 0, 0), {{0, 0.25f}}),
                             Bone("B4", Moved(-1, 0, 0), {{0, 0.15f}}), Bone("Ghost", Moved(0, 0, 0), {{1, 1.0f}})});
    // 1: no bones, under the door.
    meshes.push_back(Mesh(3, 1));
    // 2: more indices than mesh 0: its offset of B1 wins.
    meshes.push_back(Mesh(3, 2));
    AddBones(meshes.back(), {Bone("B1", Moved(-7, 0, 0), {{0, 1.0f}})});
    // 3: as many indices as mesh 0: mesh 0's offset of B2 stays. No normals
    // and no texture coordinates.
    meshes.push_back(Mesh(3, 1, 3, false));
    AddBones(meshes.back(), {Bone("B2", Moved(-9, 0, 0), {{0, 1.0f}})});
    // 4: a line: a face of two indices, under no node.
    meshes.push_back(Mesh(2, 1, 2));
    // 5: empty.
    meshes.push_back(Mesh(0, 0));
    scene->mNumMeshes = static_cast<unsigned>(meshes.size());
    scene->mMeshes = new aiMesh*[meshes.size()];
    for (size_t i = 0; i < meshes.size(); ++i)
        scene->mMeshes[i] = meshes[i];

    std::vector<aiAnimation*> animations{
        Animation("still", 10.0, 30.0, {}),
        // No ticks per second: half the duration stands for them (2 a second).
        Animation("swing", 4.0, 0.0,
                  {Channel("Ghost", {{0.0, aiVector3D(1, 1, 1)}}),
                   Channel("B0", {{0.0, aiVector3D(0, 0, 0)}, {10.0, aiVector3D(6, 0, 0)}}, {aiVector3D(2, 2, 2)})}),
        Animation("endless", 1e9, 1.0, {Channel("B0", {{0.0, aiVector3D(0, 0, 0)}})}),
        Animation("frozen", 0.0, 0.0, {Channel("B0", {{0.0, aiVector3D(0, 0, 0)}})}),
        // One tick long: both keys are sampled at tick 0.
        Animation("blink", 1.0, 30.0, {Channel("B1", {{0.0, aiVector3D(0, 0, 0)}, {1.0, aiVector3D(5, 0, 0)}})}),
    };
    scene->mNumAnimations = static_cast<unsigned>(animations.size());
    scene->mAnimations = new aiAnimation*[animations.size()];
    for (size_t i = 0; i < animations.size(); ++i)
        scene->mAnimations[i] = animations[i];
    return scene;
}

// The scene is converted once for all the tests below, with the log of its
// conversion kept.
class SkinScene : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        UseGameDescriptions();
        if (s_pModel)
            return;
        const auto scene = BuildScene();
        CLogMark mark("built scene");
        s_pModel = GetSkinModel(scene.get(), SCENE_FILE);
        for (const char* line : LINES)
            s_Logged.push_back(mark.LoggedSince(line));
    }
    static bool Logged(const char* line)
    {
        for (size_t i = 0; i < std::size(LINES); ++i)
            if (std::string(LINES[i]) == line)
                return s_Logged[i];
        ADD_FAILURE() << "not watched: " << line;
        return false;
    }
    static const strBone* B(const char* name) { return FindBone(s_pModel, name); }

    static constexpr const char* LINES[] = {
        "Too many weights per bone - exceeding 4!",
        "Error: weight vertex id is bigger than mNumVertices!",
        "ERROR! Bone not found: Ghost",
        "ERROR - test\\weights.x - no texture coords!",
        "ERROR - test\\weights.x - no vertex normals!",
        "Empty mesh!",
        "ERROR: no dwNumChannels in animation still for test\\weights.x",
        "ERROR: animation swing cannot find bone Ghost",
        "ERROR: no dwNumFrames in animation endless for test\\weights.x",
        "ERROR: no dwNumFrames in animation frozen for test\\weights.x",
    };
    static inline strSkinMesh* s_pModel = nullptr;
    static inline std::vector<bool> s_Logged;
};

TEST_F(SkinScene, WeightsFillFourSlotsTheLastTakingTheRest)
{
    ASSERT_NE(s_pModel, nullptr);
    const SkinVertex& v = s_pModel->Meshes[0].Vertices[0];
    EXPECT_EQ(v.dwBones[0], B("B0")->dwIndex);
    EXPECT_EQ(v.dwBones[1], B("B1")->dwIndex);
    EXPECT_EQ(v.dwBones[2], B("B2")->dwIndex);
    EXPECT_EQ(v.dwBones[3], B("B3")->dwIndex);
    EXPECT_FLOAT_EQ(v.fWeights[0], 0.2f);
    EXPECT_FLOAT_EQ(v.fWeights[1], 0.3f);
    EXPECT_FLOAT_EQ(v.fWeights[2], 0.1f);
    EXPECT_FLOAT_EQ(v.fWeights[3], 0.4f);   // 1 - (0.2 + 0.3 + 0.1), not B3's 0.25
    EXPECT_TRUE(Logged("Too many weights per bone - exceeding 4!"));
    EXPECT_TRUE(Logged("Error: weight vertex id is bigger than mNumVertices!"));
    EXPECT_TRUE(Logged("ERROR! Bone not found: Ghost"));
    // The unknown bone's vertex stays without a weight.
    EXPECT_EQ(s_pModel->Meshes[0].Vertices[1].fWeights[0], 0.0f);
}

TEST_F(SkinScene, MeshesWithoutBonesFollowTheirNode)
{
    ASSERT_NE(s_pModel, nullptr);
    for (const SkinVertex& v : s_pModel->Meshes[1].Vertices) {
        EXPECT_EQ(v.dwBones[0], B("Door")->dwIndex);
        EXPECT_EQ(v.fWeights[0], 1.0f);
    }
    // A mesh under no node follows bone 0.
    for (const SkinVertex& v : s_pModel->Meshes[4].Vertices) {
        EXPECT_EQ(v.dwBones[0], 0u);
        EXPECT_EQ(v.fWeights[0], 1.0f);
    }
}

TEST_F(SkinScene, OffsetComesFromTheMeshWithMostIndices)
{
    ASSERT_NE(s_pModel, nullptr);
    ExpectMatrixNear(B("B0")->mOffset, vm::MatrixTranslation(-1, 0, 0));
    ExpectMatrixNear(B("B1")->mOffset, vm::MatrixTranslation(-7, 0, 0));
    EXPECT_EQ(B("B1")->dwOffsetSourceSize, 6u);
    ExpectMatrixNear(B("B2")->mOffset, vm::MatrixTranslation(-1, 0, 0));   // a tie keeps the first
    EXPECT_EQ(B("B2")->dwOffsetSourceSize, 3u);
    EXPECT_FALSE(B("Door")->bHasOffset);
    ExpectMatrixNear(B("Door")->mOffset, vm::MatrixIdentity());
}

TEST_F(SkinScene, FacesAndMissingChannelsAreHandled)
{
    ASSERT_NE(s_pModel, nullptr);
    EXPECT_EQ(s_pModel->dwNumMeshes, 6u);
    EXPECT_TRUE(Logged("ERROR - test\\weights.x - no texture coords!"));
    EXPECT_TRUE(Logged("ERROR - test\\weights.x - no vertex normals!"));
    // A line keeps its two indices and repeats the last.
    ASSERT_EQ(s_pModel->Meshes[4].Indices.size(), 3u);
    EXPECT_EQ(s_pModel->Meshes[4].Indices[0], 0u);
    EXPECT_EQ(s_pModel->Meshes[4].Indices[1], 1u);
    EXPECT_EQ(s_pModel->Meshes[4].Indices[2], 1u);
    EXPECT_TRUE(Logged("Empty mesh!"));
    EXPECT_TRUE(s_pModel->Meshes[5].Vertices.empty());
    EXPECT_TRUE(s_pModel->Meshes[5].Indices.empty());
}

TEST_F(SkinScene, AnimationsThatCannotBeSampledAreDropped)
{
    ASSERT_NE(s_pModel, nullptr);
    ASSERT_EQ(s_pModel->Animations.size(), 5u);
    EXPECT_TRUE(Logged("ERROR: no dwNumChannels in animation still for test\\weights.x"));
    EXPECT_TRUE(Logged("ERROR: no dwNumFrames in animation endless for test\\weights.x"));
    EXPECT_TRUE(Logged("ERROR: no dwNumFrames in animation frozen for test\\weights.x"));
    ESkinMesh instance;
    instance.m_pStr = s_pModel;
    for (int a : {0, 2, 3}) {
        SCOPED_TRACE(a);
        EXPECT_STREQ(s_pModel->Animations[a].szName, "");
        EXPECT_TRUE(s_pModel->Animations[a].Frames.empty());
    }
    for (const char* name : {"still", "endless", "frozen", ""})
        EXPECT_FALSE(instance.HasAnimation(name)) << name;
    instance.SetAnimation("", true, 1.0f);
    EXPECT_EQ(instance.m_pAnimation, nullptr);
}

TEST_F(SkinScene, KeysAreSampledWithTheirTimesMended)
{
    ASSERT_NE(s_pModel, nullptr);
    // "swing": 4 ticks at 2 a second; its last key is taken at tick 3. The
    // channel of a bone the model lacks is skipped.
    const strSkinAnimation& swing = s_pModel->Animations[1];
    EXPECT_STREQ(swing.szName, "swing");
    EXPECT_FLOAT_EQ(swing.fLength, 2.0f);
    EXPECT_EQ(swing.dwNumFrames, 61u);
    EXPECT_TRUE(Logged("ERROR: animation swing cannot find bone Ghost"));
    const size_t b0 = static_cast<size_t>(B("B0")->dwIndex) * swing.dwNumFrames;
    const vm::Matrix doubled = vm::MatrixScaling(2, 2, 2);
    const struct {
        uint32_t frame;
        float x;
    } cases[] = {{0, 0.0f}, {15, 2.0f}, {30, 4.0f}, {45, 6.0f}, {60, 6.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        ExpectMatrixNear(swing.Frames[b0 + c.frame], vm::MatrixMultiply(doubled, vm::MatrixTranslation(c.x, 0, 0)));
    }
    // Bones without a channel keep their rest pose.
    const size_t b4 = static_cast<size_t>(B("B4")->dwIndex) * swing.dwNumFrames;
    ExpectMatrixNear(swing.Frames[b4 + 30], vm::MatrixTranslation(1, 0, 0));

    // "blink": one tick long, so its two keys meet at tick 0: the first
    // frame takes the first key instead of dividing by no time at all.
    const strSkinAnimation& blink = s_pModel->Animations[4];
    ASSERT_EQ(blink.dwNumFrames, 2u);
    const size_t b1 = static_cast<size_t>(B("B1")->dwIndex) * blink.dwNumFrames;
    ExpectMatrixNear(blink.Frames[b1], vm::MatrixIdentity());
    ExpectMatrixNear(blink.Frames[b1 + 1], vm::MatrixTranslation(5, 0, 0));
}

// The root's own translation never moves the model; the global inverse
// still takes the root's transform out of the skinning matrices.
TEST_F(SkinScene, RootTranslationIsDroppedFromThePose)
{
    ASSERT_NE(s_pModel, nullptr);
    ExpectMatrixNear(s_pModel->mGlobalInverse, vm::MatrixTranslation(0, -2, 0));
    ESkinMesh instance;
    instance.m_pStr = s_pModel;
    for (uint32_t i = 0; i < s_pModel->dwNumBones; ++i)
        s_pModel->pBones[i]->mLocal = s_pModel->pBones[i]->mBindLocal;
    instance.Update();
    ExpectNear(instance.m_vBonePositions[0], vm::Float3{0, 0, 0});
    ExpectNear(instance.m_vBonePositions[B("B0")->dwIndex], vm::Float3{1, 0, 0});
    ExpectMatrixNear(instance.m_mSkinning[B("B0")->dwIndex], vm::MatrixTranspose(vm::MatrixTranslation(0, -2, 0)));
}

} // namespace
