// Skinned models: the rigged citizen figure through the model importer (its
// skeleton, skinned mesh, texture, sockets and animations sampled at 30
// frames a second), the animation descriptions, the sockets file, and the
// limits of the model's tables against files that exceed them.
#include "core/engine/Engine.h"
#include "tests/render/skin/SkinTestSupport.h"

#include "tools/models/XWriter.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using meshtest::CLogMark;
using namespace skintest;

namespace {

const strBone* Bone(const strSkinMesh* model, const char* name)
{
    const strBone* bone = FindBone(model, name);
    EXPECT_NE(bone, nullptr) << name;
    return bone;
}

TEST(SkinModel, FigureConvertsWithItsSkeletonMeshAndSockets)
{
    const auto instance = LoadInstance(FIGURE);
    ASSERT_TRUE(instance->m_bValid);
    const strSkinMesh* model = instance->m_pStr;
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->szName, FIGURE);
    EXPECT_EQ(FindSkinModel("MODELS\\POSTACIE\\CITIZENS\\MAN\\MAN1.X"), model);

    // The scene's nodes: a root with the body's node and the skeleton's
    // frame, then the nine bones. Bone indices run depth first, parents
    // before their children.
    EXPECT_EQ(model->dwNumBones, 12u);
    ASSERT_NE(model->pRootBone, nullptr);
    EXPECT_EQ(model->pRootBone->dwIndex, 0u);
    EXPECT_EQ(model->pRootBone->pParent, nullptr);
    for (uint32_t i = 0; i < model->dwNumBones; ++i) {
        const strBone* bone = model->pBones[i];
        EXPECT_EQ(bone->dwIndex, i);
        if (bone->pParent) {
            EXPECT_LT(bone->pParent->dwIndex, i) << bone->szName;
        }
    }
    const struct {
        const char* bone;
        const char* parent;
        vm::Float3 joint;   // bind pose position
    } skeleton[] = {
        {"Hips", "Scene_Root", HIPS},        {"Spine", "Hips", SPINE},
        {"Head", "Spine", HEAD},             {"LeftArm", "Spine", LEFT_ARM},
        {"RightArm", "Spine", {0.24f, 1.45f, 0.0f}},
        {"LeftUpLeg", "Hips", LEFT_UP_LEG},  {"LeftLeg", "LeftUpLeg", LEFT_LEG},
        {"RightUpLeg", "Hips", {0.1f, 0.9f, 0.0f}},
        {"RightLeg", "RightUpLeg", {0.1f, 0.48f, 0.0f}},
    };
    uint32_t weighted = 0;
    for (const auto& s : skeleton) {
        SCOPED_TRACE(s.bone);
        const strBone* bone = Bone(model, s.bone);
        ASSERT_NE(bone, nullptr);
        ASSERT_NE(bone->pParent, nullptr);
        EXPECT_STREQ(bone->pParent->szName, s.parent);
        // The offset takes the mesh to the joint; the bind pose puts it back.
        EXPECT_TRUE(bone->bHasOffset);
        EXPECT_EQ(bone->dwOffsetSourceSize, 324u);
        ExpectMatrixNear(bone->mOffset, Translation(vm::Sub(vm::Float3{0, 0, 0}, s.joint)));
        // The bind locals down from the root put the joint in its place.
        vm::Matrix bind = vm::MatrixIdentity();
        for (const strBone* b = bone; b; b = b->pParent)
            bind = vm::MatrixMultiply(bind, vm::LoadFloat4x4(b->mBindLocal));
        vm::Float4x4 bindPose;
        vm::StoreFloat4x4(bindPose, bind);
        ExpectMatrixNear(bindPose, Translation(s.joint));
        weighted += bone->bHasOffset;
    }
    uint32_t allWeighted = 0;
    for (uint32_t i = 0; i < model->dwNumBones; ++i)
        allWeighted += model->pBones[i]->bHasOffset;
    EXPECT_EQ(allWeighted, weighted);
    ExpectMatrixNear(model->mGlobalInverse, vm::MatrixIdentity());

    // One mesh of 36 boxes' faces; every vertex follows exactly one bone.
    ASSERT_EQ(model->dwNumMeshes, 1u);
    const strSkinMeshPart& mesh = model->Meshes[0];
    EXPECT_EQ(mesh.Vertices.size(), 216u);
    EXPECT_EQ(mesh.Indices.size(), 324u);
    uint32_t perBone[MAX_BONES] = {};
    for (const SkinVertex& v : mesh.Vertices) {
        ASSERT_LT(v.dwBones[0], model->dwNumBones);
        EXPECT_TRUE(model->pBones[v.dwBones[0]]->bHasOffset);
        EXPECT_EQ(v.fWeights[0], 1.0f);
        EXPECT_EQ(v.fWeights[1] + v.fWeights[2] + v.fWeights[3], 0.0f);
        ++perBone[v.dwBones[0]];
    }
    EXPECT_EQ(perBone[Bone(model, "Head")->dwIndex], 24u);
    for (uint32_t i : mesh.Indices)
        EXPECT_LT(i, mesh.Vertices.size());

    EXPECT_EQ(model->dwNumTextures, 1u);
    EXPECT_STREQ(model->MeshTextureName(0), "bialy.dds");
    EXPECT_EQ(model->MeshTextureName(1), nullptr);

    ASSERT_EQ(model->dwNumSockets, 3u);
    EXPECT_STREQ(model->Sockets[0].szName, "hand_l");
    EXPECT_EQ(model->Sockets[0].pBone, Bone(model, "LeftArm"));
    ExpectNear(model->Sockets[0].vOffset, vm::Float3{0.0f, -0.56f, 0.0f});
    EXPECT_STREQ(model->Sockets[2].szName, "head");
    EXPECT_EQ(model->Sockets[2].pBone, Bone(model, "Head"));
}

TEST(SkinModel, AnimationsHaveTheirLengthsAndFrames)
{
    const auto instance = LoadInstance(FIGURE);
    const strSkinMesh* model = instance->m_pStr;
    ASSERT_NE(model, nullptr);
    // 30 ticks a second; the game's descriptions play "idle2" at 0.8 of its
    // speed (80 ticks at 24 a second).
    const struct {
        const char* name;
        float length;
        uint32_t frames;
        uint32_t channels;
    } cases[] = {
        {"walk1", 40.0f / 30.0f, 41, 7}, {"idle1", 2.0f, 61, 1}, {"idle2", 80.0f / 24.0f, 101, 1},
        {"idle3", 2.0f, 61, 2},          {"idle4", 2.0f, 61, 2},
    };
    ASSERT_EQ(model->Animations.size(), 5u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const strSkinAnimation* animation = FindAnimation(model, c.name);
        ASSERT_NE(animation, nullptr);
        EXPECT_NEAR(animation->fLength, c.length, 1e-5f);
        EXPECT_EQ(animation->dwNumFrames, c.frames);
        EXPECT_EQ(animation->dwNumChannels, c.channels);
        EXPECT_EQ(animation->Frames.size(), static_cast<size_t>(c.frames) * model->dwNumBones);
        EXPECT_FALSE(animation->bReversed);
    }
}

// The three drivers sit ("drive", looped), stand ("idle1"), run ("run1") and
// turn the wheel: the game holds "drive_left" or "drive_right" at |steering|
// x 0.15 x 12.5 seconds, so each turn lasts the second that the steering's
// range reaches.
TEST(SkinModel, DriversSitAndTurnTheWheel)
{
    for (const char* file : {"models\\postacie\\kierowcy\\driver1\\driver1.x",
                             "models\\postacie\\kierowcy\\driver2\\driver2.x",
                             "models\\postacie\\kierowcy\\driver3\\driver3.x"}) {
        SCOPED_TRACE(file);
        const auto instance = LoadInstance(file);
        ASSERT_TRUE(instance->m_bValid);
        const strSkinMesh* model = instance->m_pStr;
        ASSERT_NE(model, nullptr);
        EXPECT_NE(FindAnimation(model, "drive"), nullptr);
        // Another player's figure stands and runs on the same model: the run
        // is four strides 6 ticks apart at 30 ticks a second.
        EXPECT_NE(FindAnimation(model, "idle1"), nullptr);
        const strSkinAnimation* run = FindAnimation(model, "run1");
        ASSERT_NE(run, nullptr);
        EXPECT_NEAR(run->fLength, 0.8f, 1e-5f);
        for (const char* name : {"drive_left", "drive_right"}) {
            const strSkinAnimation* turn = FindAnimation(model, name);
            ASSERT_NE(turn, nullptr) << name;
            EXPECT_NEAR(turn->fLength, 1.0f, 1e-5f) << name;
            EXPECT_EQ(turn->dwNumFrames, 31u) << name;
        }
    }
}

// The walk turns the left thigh about x through 0, 25, 0, -25 and 0 degrees
// at ticks 0, 10, 20, 30 and 40, and raises the hips by 0.03 at ticks 10 and
// 30. The importer hands the file's rotation keys over as the opposite turn,
// so the key of +25 degrees swings the knee forward (+z). Sampling takes a
// list's last key at tick 39 (duration - 1).
TEST(SkinModel, WalkIsSampledFromItsKeysAtThirtyFramesASecond)
{
    const auto instance = LoadInstance(FIGURE);
    const strSkinMesh* model = instance->m_pStr;
    ASSERT_NE(model, nullptr);
    const strSkinAnimation* walk = FindAnimation(model, "walk1");
    ASSERT_NE(walk, nullptr);
    const auto frame = [&](const char* bone, uint32_t k) {
        return walk->Frames[static_cast<size_t>(Bone(model, bone)->dwIndex) * walk->dwNumFrames + k];
    };
    const vm::Matrix thighRest = Translation(vm::Sub(LEFT_UP_LEG, HIPS));
    const auto thigh = [&](float degrees) {
        return vm::MatrixMultiply(vm::MatrixRotationX(vm::ConvertToRadians(degrees)), thighRest);
    };
    const struct {
        uint32_t frame;
        float degrees;
    } thighCases[] = {
        {0, 0.0f},
        {10, -25.0f},                          // on a key
        {15, -12.5f},                          // half way from the key of tick 10 to that of tick 20
        {35, 25.0f * (1.0f - 5.0f / 9.0f)},   // 5 of the 9 ticks from tick 30 to the last key's tick 39
        {40, 0.0f},                            // past the last key
    };
    for (const auto& c : thighCases) {
        SCOPED_TRACE(c.frame);
        ExpectMatrixNear(frame("LeftUpLeg", c.frame), thigh(c.degrees));
    }
    // Positions blend linearly: half way up at frame 5.
    ExpectMatrixNear(frame("Hips", 5), Translation(vm::Float3{0.0f, 0.965f, 0.0f}));
    ExpectMatrixNear(frame("Hips", 10), Translation(vm::Float3{0.0f, 0.98f, 0.0f}));
    // A bone without a channel keeps its rest pose in every frame.
    for (uint32_t k = 0; k < walk->dwNumFrames; k += 13)
        ExpectMatrixNear(frame("Head", k), Translation(vm::Sub(HEAD, SPINE)));
}

class AnimationDescriptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseGameDescriptions();
        m_Original = meshtest::ReadGameFile(DESCRIPTIONS);
    }
    void TearDown() override
    {
        meshtest::WriteGameFile(DESCRIPTIONS, m_Original);
        ClearAnimationDescriptions();
        LoadAnimationDescriptions();
    }
    static void Read(const std::string& script)
    {
        meshtest::WriteGameFile(DESCRIPTIONS, script);
        ClearAnimationDescriptions();
        LoadAnimationDescriptions();
    }

    std::string m_Original;
};

TEST_F(AnimationDescriptions, LinesGiveSpeedFactorsAndDirections)
{
    CLogMark mark("descriptions");
    Read("animation walk1 3\r\n"   // before any model line: skipped
         "model models\\test\\desc\\man_desc.x  \r\n"
         "animation idle1 2\r\n"
         "\tANIMATION\tIDLE3\t-0.5\r\n"
         "animation walk1 150\r\n"
         "animation idle4 -150\n"
         "animation idle2 0\r\n"
         "model models\\other.x\r\n"
         "animation walk1 -2");
    EXPECT_EQ(AnimationDescriptionCount(), 5);
    EXPECT_TRUE(mark.LoggedSince("Animation description with speed 0 refused: models\\test\\desc\\man_desc.x idle2"));

    const auto desc = std::make_unique<strSkinMesh>();
    std::snprintf(desc->szName, sizeof(desc->szName), "MODELS\\TEST\\DESC\\MAN_DESC.X");
    const auto other = std::make_unique<strSkinMesh>();
    std::snprintf(other->szName, sizeof(other->szName), "models\\other.x");
    const struct {
        const strSkinMesh* model;
        const char* animation;
        float speed;   // 0: no entry
        uint8_t reversed;
    } cases[] = {
        {desc.get(), "idle1", 2.0f, 0},    {desc.get(), "idle3", 0.5f, 1},  {desc.get(), "Walk1", 100.0f, 0},
        {desc.get(), "idle4", 100.0f, 1},  {desc.get(), "idle2", 0.0f, 0},  {other.get(), "walk1", 2.0f, 1},
        {other.get(), "idle1", 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model->szName) + " " + c.animation);
        const strAnimationDescription* entry = FindAnimationDescription(c.model, c.animation);
        if (c.speed == 0.0f) {
            EXPECT_EQ(entry, nullptr);
            continue;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->fSpeed, c.speed);
        EXPECT_EQ(entry->bReversed, c.reversed);
    }

    // Converting the model applies them: 2-second idles last 1 s at twice
    // the speed and 4 s at half of it.
    CopyFigure("models\\test\\desc\\man_desc.x");
    const auto instance = LoadInstance("models\\test\\desc\\man_desc.x");
    const strSkinMesh* model = instance->m_pStr;
    ASSERT_NE(model, nullptr);
    const struct {
        const char* name;
        float length;
        uint32_t frames;
        uint8_t reversed;
    } converted[] = {
        {"idle1", 1.0f, 31, 0},
        {"idle3", 4.0f, 121, 1},
        {"walk1", 40.0f / 3000.0f, 1, 0},
        {"idle4", 0.02f, 1, 1},
        {"idle2", 80.0f / 30.0f, 81, 0},
    };
    for (const auto& c : converted) {
        SCOPED_TRACE(c.name);
        const strSkinAnimation* animation = FindAnimation(model, c.name);
        ASSERT_NE(animation, nullptr);
        EXPECT_NEAR(animation->fLength, c.length, 1e-5f);
        EXPECT_EQ(animation->dwNumFrames, c.frames);
        EXPECT_EQ(animation->bReversed, c.reversed);
    }
}

TEST_F(AnimationDescriptions, TableStopsWhenFull)
{
    std::string script = "model models\\many.x\r\n";
    for (int i = 0; i < 300; ++i)
        script += "animation a" + std::to_string(i) + " 1\r\n";
    CLogMark mark("full");
    Read(script);
    EXPECT_EQ(AnimationDescriptionCount(), static_cast<int>(MAX_ANIMATION_DESCRIPTIONS));
    EXPECT_TRUE(mark.LoggedSince("MAX_ANIMATION_DESCRIPTIONS exceeded!"));
    const auto model = std::make_unique<strSkinMesh>();
    std::snprintf(model->szName, sizeof(model->szName), "models\\many.x");
    EXPECT_NE(FindAnimationDescription(model.get(), "a255"), nullptr);
    EXPECT_EQ(FindAnimationDescription(model.get(), "a256"), nullptr);
}

TEST(SkinSockets, SocketFileLinesBecomeSocketsOfBones)
{
    const std::string longName(70, 's');
    std::string sockets = "hand_l LeftArm 0 -0.56 0 0 0 0\r\n"
                          "\r\n"
                          "tool\tHead 0.1 0.2\r\n"   // missing numbers read as 0
                          "ghost NoSuchBone 1 2 3\r\n" +
                          longName + " Spine 1 2 3 4 5 6\r\n";
    for (int i = 0; i < 70; ++i)
        sockets += "extra" + std::to_string(i) + " Spine\r\n";
    CopyFigure("models\\test\\sockets\\man_sockets.x", sockets.c_str());
    CLogMark mark("sockets");
    const auto instance = LoadInstance("models\\test\\sockets\\man_sockets.x");
    const strSkinMesh* model = instance->m_pStr;
    ASSERT_NE(model, nullptr);

    EXPECT_TRUE(mark.LoggedSince("LoadSockets: Cannot find bone NoSuchBone for models\\test\\sockets\\man_sockets.x"));
    EXPECT_TRUE(mark.LoggedSince("Socket name too long, cut: "));
    EXPECT_TRUE(mark.LoggedSince("MAX_SKINMESH_SOCKETS EXCEEDED for models\\test\\sockets\\man_sockets.x"));
    ASSERT_EQ(model->dwNumSockets, MAX_SKINMESH_SOCKETS);
    EXPECT_STREQ(model->Sockets[1].szName, "tool");
    EXPECT_STREQ(model->Sockets[1].szBone, "Head");
    ExpectNear(model->Sockets[1].vOffset, vm::Float3{0.1f, 0.2f, 0.0f});
    ExpectNear(model->Sockets[1].vRotation, vm::Float3{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(std::string(model->Sockets[2].szName), longName.substr(0, SKIN_SOCKET_NAME - 1));
    ExpectNear(model->Sockets[2].vRotation, vm::Float3{4.0f, 5.0f, 6.0f});
    EXPECT_STREQ(model->Sockets[63].szName, "extra60");
}

// A model whose name has a folder but no sockets file beside it is made
// without sockets; a name without a folder has no sockets file to look for.
TEST(SkinSockets, MissingSocketFileIsLogged)
{
    meshtest::WriteGameFile("models\\test\\nosockets\\man.x", meshtest::ReadGameFile(FIGURE));
    CLogMark mark("no sockets");
    const auto instance = LoadInstance("models\\test\\nosockets\\man.x");
    ASSERT_NE(instance->m_pStr, nullptr);
    EXPECT_EQ(instance->m_pStr->dwNumSockets, 0u);
    EXPECT_TRUE(mark.LoggedSince("Cannot open socket file models\\test\\nosockets\\sockets.txt"));
}

// ---- Files that exceed the model's tables --------------------------------------

// Appends a triangle at x of the given material; returns its first vertex.
uint32_t AddTriangle(xgen::Mesh& mesh, float x, uint32_t material)
{
    const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), {{x, 0.0f, 0.0f}, {x, 1.0f, 0.0f}, {x + 1.0f, 0.0f, 0.0f}});
    mesh.normals.insert(mesh.normals.end(), 3, xgen::Vec3{0.0f, 0.0f, -1.0f});
    mesh.uvs.insert(mesh.uvs.end(), {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}});
    mesh.faces.push_back({first, first + 1, first + 2});
    mesh.faceMaterials.push_back(material);
    return first;
}

TEST(SkinModelLimits, TooManyMeshesAndTexturesAreCutAndLogged)
{
    // 300 triangles of one mesh, each with a material of its own texture:
    // the importer makes a mesh of each. The first texture's name is longer
    // than the name field.
    constexpr int MESHES = 300;
    const std::string longTexture = std::string(300, 't') + ".dds";
    xgen::XFile file;
    xgen::Frame frame;
    frame.name = "Crowd";
    xgen::Mesh mesh;
    mesh.name = "crowd";
    for (int i = 0; i < MESHES; ++i) {
        const std::string n = std::to_string(i);
        file.materials.push_back(xgen::Material{"mat" + n, 1, 1, 1, 1, i == 0 ? longTexture : "t" + n + ".dds"});
        AddTriangle(mesh, static_cast<float>(i), static_cast<uint32_t>(i));
        mesh.materialRefs.push_back("mat" + n);
    }
    frame.meshes.push_back(std::move(mesh));
    file.frames.push_back(std::move(frame));
    meshtest::WriteGameFile("models\\test\\limits\\crowd.x", xgen::WriteXText(file));

    CLogMark mark("crowd");
    const auto instance = LoadInstance("models\\test\\limits\\crowd.x");
    ASSERT_TRUE(instance->m_bValid);
    // Its made-up textures do not exist: the texture table asks the game to
    // quit, which is withdrawn here.
    EXPECT_EQ(Engine.m_bQuit, 1);
    Engine.m_bQuit = 0;
    Engine.m_bExitText = 0;
    const strSkinMesh* model = instance->m_pStr;
    EXPECT_EQ(model->dwNumMeshes, MAX_SKINMESH_MESHES);
    EXPECT_TRUE(mark.LoggedSince("MAX_SKINMESH_MESHES exceeded for models\\test\\limits\\crowd.x"));
    EXPECT_EQ(model->dwNumTextures, MAX_SKINMESH_TEXTURES);
    EXPECT_TRUE(mark.LoggedSince("MAX_SKINMESH_TEXTURES exceeded for models\\test\\limits\\crowd.x"));
    EXPECT_TRUE(mark.LoggedSince("Texture name too long, cut: ttttt"));
    EXPECT_EQ(std::strlen(model->szTextures[0]), static_cast<size_t>(SKIN_NAME - 1));
    // All the meshes hang under one node: its mesh list is cut too.
    bool cutList = false;
    for (uint32_t b = 0; b < model->dwNumBones; ++b)
        cutList |= model->pBones[b]->dwNumMeshes == MAX_BONE_MESHES;
    EXPECT_TRUE(cutList);
    EXPECT_TRUE(mark.LoggedSince("MAX_BONE_MESHES exceeded for "));
    // Each kept mesh is a whole triangle of its own texture.
    for (uint32_t i = 0; i < model->dwNumMeshes; ++i)
        EXPECT_EQ(model->Meshes[i].Indices.size(), 3u) << i;
    EXPECT_EQ(model->MeshTextureName(0), model->szTextures[0]);
    EXPECT_STREQ(model->MeshTextureName(255), "t255.dds");
}

TEST(SkinModelLimits, BonesPastTheLimitAreLeftOutWithTheirWeights)
{
    // 200 bone frames under one root, each weighting one triangle of the mesh.
    constexpr int BONES = 200;
    xgen::XFile file;
    file.materials.push_back(xgen::Material{"skin", 1, 1, 1, 1, "bialy.dds"});
    xgen::Frame root;
    root.name = "Rig";
    xgen::Mesh mesh;
    mesh.name = "body";
    mesh.materialRefs = {"skin"};
    for (int i = 0; i < BONES; ++i) {
        xgen::Frame bone;
        bone.name = "b" + std::to_string(i);
        bone.matrix = xgen::Translation(static_cast<float>(i), 0.0f, 0.0f);
        root.children.push_back(bone);
        const uint32_t first = AddTriangle(mesh, static_cast<float>(i), 0);
        xgen::SkinWeights skin;
        skin.bone = bone.name;
        skin.vertices = {first, first + 1, first + 2};
        skin.weights = {1.0f, 1.0f, 1.0f};
        skin.offset = xgen::Translation(-static_cast<float>(i), 0.0f, 0.0f);
        mesh.skin.push_back(skin);
    }
    xgen::Frame body;
    body.name = "BodyFrame";
    body.meshes.push_back(std::move(mesh));
    root.children.push_back(std::move(body));
    file.frames.push_back(std::move(root));
    meshtest::WriteGameFile("models\\test\\limits\\rig.x", xgen::WriteXText(file));

    CLogMark mark("rig");
    const auto instance = LoadInstance("models\\test\\limits\\rig.x");
    ASSERT_TRUE(instance->m_bValid);
    const strSkinMesh* model = instance->m_pStr;
    EXPECT_EQ(model->dwNumBones, MAX_BONES);
    EXPECT_TRUE(mark.LoggedSince("MAX_BONES EXCEEDED!"));
    EXPECT_TRUE(mark.LoggedSince("ERROR! Bone not found: b199"));
    // The bones that made it weight their triangles; the others' triangles
    // have no weight.
    const strBone* kept = FindBone(model, "b10");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(FindBone(model, "b199"), nullptr);
    uint32_t weightedByKept = 0;
    uint32_t unweighted = 0;
    for (const SkinVertex& v : model->Meshes[0].Vertices) {
        weightedByKept += v.dwBones[0] == kept->dwIndex && v.fWeights[0] == 1.0f;
        unweighted += v.fWeights[0] == 0.0f;
        EXPECT_LT(v.dwBones[0], MAX_BONES);
    }
    EXPECT_EQ(weightedByKept, 3u);
    EXPECT_GT(unweighted, 0u);
}

} // namespace
