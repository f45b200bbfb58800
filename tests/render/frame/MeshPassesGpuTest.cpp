// The scene passes on the headless device with the game's own effects and
// objects made by the engine: a translucent subset blended over a known
// background (and its bale-wrap run), and a posed citizen figure drawn by
// the skinned-mesh pass where its bones stand.
#include "tests/render/effects/EffectTestSupport.h"
#include "tests/render/meshes/MeshTestSupport.h"
#include "tests/render/skin/SkinTestSupport.h"

#include "core/engine/Engine.h"
#include "core/objects/Object.h"
#include "render/device/DeviceGlobals.h"
#include "render/frame/FrameConstants.h"
#include "render/meshes/MeshMgr.h"
#include "render/Renderer.h"
#include "render/frame/RenderStats.h"
#include "render/skin/SkinModel.h"
#include "tools/models/XWriter.h"
#include "tools/textures/DdsWriter.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

namespace gpu = plat::gpu;
using tvtest::Rgba;

constexpr char GLASS_MODEL[] = "models\\test\\passes\\glass.x";
constexpr char GLASS_TEXTURE[] = "passes_glass.dds";

vm::Float4x4 Transposed(const vm::Matrix& m)
{
    vm::Float4x4 out;
    vm::StoreFloat4x4(out, vm::MatrixTranspose(m));
    return out;
}

// A unit quad facing -z, one subset drawn with the glass texture.
void WriteGlassFiles()
{
    xgen::XFile file;
    file.materials.push_back({"glass", 1, 1, 1, 1, GLASS_TEXTURE});
    xgen::Mesh mesh;
    mesh.name = "quad";
    mesh.positions = {{-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}};
    mesh.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    mesh.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh.faces = {{0, 1, 2}, {0, 2, 3}};
    mesh.faceMaterials = {0, 0};
    mesh.materialRefs = {"glass"};
    xgen::Frame frame;
    frame.name = "root";
    frame.meshes.push_back(mesh);
    file.frames.push_back(frame);
    ASSERT_TRUE(xgen::SaveFile(meshtest::Native(GLASS_MODEL), xgen::WriteXText(file)));

    // Red at half opacity.
    ddsw::Desc desc = ddsw::MakeDesc(ddsw::FMT_R8G8B8A8_UNORM, 2, 2, 1);
    const std::vector<uint8_t> pixels = {255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128, 255, 0, 0, 128};
    ASSERT_TRUE(ddsw::WriteFile(meshtest::Native(GLASS_TEXTURE), ddsw::BuildFile(desc, pixels)));
}

class MeshPassesGpu : public tvtest::GameEffectsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameEffectsFixture::SetUp());
        m_pEngine = std::make_unique<EEngine>();
        m_pTempCB = s_device->CreateBuffer({16, gpu::Usage::Dynamic, gpu::BIND_CONSTANT_BUFFER}, nullptr);
        Renderer.m_pTempCB = m_pTempCB;
        m_fSavedFrameTime = Engine.m_FrameTime;
        Engine.m_FrameTime = 0.0f;
        ResetRenderStats();
    }

    void TearDown() override
    {
        m_pEngine->DeleteAllObjects();
        m_pEngine.reset();
        Renderer.m_MeshList[0] = nullptr;
        Renderer.m_SkinList[0] = nullptr;
        Renderer.m_pTempCB = nullptr;
        gpu::Release(m_pTempCB);
        Renderer.ReleaseTextures();
        MeshMgr.ReleaseAll();
        // The skinned models outlive the test's device: their buffers go with it.
        ReleaseSkinModelBuffers();
        Engine.m_FrameTime = m_fSavedFrameTime;
        GameEffectsFixture::TearDown();
    }

    // The camera's view x projection (the shadow maps' stay identity), and
    // a scene lit by the ambient light alone, without fog.
    void SetFrameConstants(const vm::Matrix& viewProj)
    {
        const CBMatrices matrices = {Transposed(viewProj), Transposed(vm::MatrixIdentity()),
                                     Transposed(vm::MatrixIdentity())};
        m_ctx->UpdateSubresource(g_pCBMatrices, &matrices);
        CBSceneParams scene = {};
        scene.vSkyLightDir = {0, -1, 0};
        scene.vAmbientColour = {1, 1, 1};
        scene.vCameraPos = {0, 0, -10};
        scene.fFogNear = 1000.0f;
        scene.fFogInvRange = 1.0f;
        m_ctx->UpdateSubresource(g_pCBSceneParams, &scene);
        const CBMovementParams wind = {};
        m_ctx->UpdateSubresource(g_pCBMovementParams, &wind);
    }

    std::unique_ptr<EEngine> m_pEngine;
    gpu::Buffer* m_pTempCB = nullptr;
    float m_fSavedFrameTime = 0.0f;
};

TEST_F(MeshPassesGpu, TranslucentSubsetBlendsOverTheBackgroundAndBaleWrapRunsAgain)
{
    WriteGlassFiles();
    strObjectParams params;
    std::strcpy(params.szFileName, GLASS_MODEL);
    params.vPosition = {0.0f, 0.0f, 0.5f};
    HOBJECT glass = m_pEngine->AddObject(&params);
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(glass->CBWorld, nullptr);
    strTexture* texture = Renderer.FindTexture(GLASS_TEXTURE);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->pView, nullptr);
    ASSERT_NE(texture->pUsers, nullptr);
    // The material is translucent (as its description would say).
    texture->translucent = 1;
    Renderer.RebuildTextureParams(texture);
    glass->bVisible = 1;
    Renderer.m_MeshList[0] = texture;
    Renderer.m_MeshList[1] = nullptr;
    SetFrameConstants(vm::MatrixIdentity());

    const struct {
        uint8_t baleWrap;
        float wrapLevel;
        bool baleWrapPass;
        bool result;
        Rgba centre;
    } runs[] = {
        // Half-opaque red over blue.
        {0, 0.0f, false, false, {128, 0, 127, 255}},
        // A bale-wrap object is left to the second run and asks for it.
        {1, 0.5f, false, true, {0, 0, 255, 255}},
        // The second run fades it by its wrap level: a quarter opaque.
        {1, 0.5f, true, true, {64, 0, 191, 255}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.baleWrapPass);
        glass->bBaleWrap = run.baleWrap;
        glass->fShaderValue = run.wrapLevel;
        ClearBack(0, 0, 1, 1);
        ResetRenderStats();
        EXPECT_EQ(Renderer.RenderTransparentSubsets(m_ctx, run.baleWrapPass), run.result);
        const std::vector<uint8_t> pixels = ReadBack();
        const Rgba centre = Pixel(pixels, WIDTH / 2, HEIGHT / 2);
        EXPECT_TRUE(tvtest::NearRgba(centre, run.centre, 3)) << centre << " want " << run.centre;
        EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, 2, 2), {0, 0, 255, 255}, 1)) << Pixel(pixels, 2, 2);
        // The translucent pass counts polygons, not subsets.
        EXPECT_EQ(g_RenderStats.dwSubsets, 0u);
        EXPECT_EQ(g_RenderStats.dwPolygons, run.centre.b == 255 ? 0u : 2u);
    }
}

TEST_F(MeshPassesGpu, SkinnedFigureIsDrawnWhereItsPosedBonesStand)
{
    skintest::UseGameDescriptions();
    // The game folder's textures are known by their descriptions, as after
    // the engine's start.
    if (!Renderer.FindTextureDescription("bialy.dds"))
        Renderer.ScanTextureFolder("textures");
    const vm::Float3 at{0.0f, 0.0f, 0.5f};
    HOBJECT man = m_pEngine->AddObjectFromFile(OBJECT_SKINMESH, skintest::FIGURE, 1, 0, &at, nullptr, nullptr);
    ASSERT_NE(man, nullptr);
    ESkinMesh* instance = man->pSkinMesh;
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->m_pStr, nullptr);
    ASSERT_FALSE(instance->m_pStr->Animations.empty());

    // The first animation held at 0.5 s.
    const strSkinAnimation& animation = instance->m_pStr->Animations[0];
    instance->SetAnimation(animation.szName, true, 1.0f);
    instance->m_fTime = 0.5f;
    instance->m_bHold = 1;
    instance->Update();
    man->bVisible = 1;

    // Every texture the figure's meshes use goes into the skin list.
    int listed = 0;
    for (strTexture* t = Renderer.m_pTextures; t; t = t->next)
        for (strSkinTextureUserNode* u = t->pSkinUsers; u; u = u->next)
            if (u->pSkinMesh == instance) {
                Renderer.m_SkinList[listed++] = t;
                break;
            }
    ASSERT_GT(listed, 0);
    ASSERT_NE(Renderer.m_SkinList[0]->pView, nullptr);
    Renderer.m_SkinList[listed] = nullptr;

    // The figure's 1.8 m fill the screen from -0.9 to 0.9.
    const vm::Matrix viewProj = vm::MatrixTranslation(0.0f, -0.9f, 0.0f);
    SetFrameConstants(viewProj);
    ClearBack(0, 0, 0, 1);
    Renderer.RenderSkinMeshes(m_ctx);
    const std::vector<uint8_t> pixels = ReadBack();
    EXPECT_GT(g_RenderStats.dwSubsets, 0u);
    EXPECT_GT(g_RenderStats.dwPolygons, 0u);

    // The middles of the hips and of the head, where the pose put them, are
    // covered; the screen's edges beside the figure are not.
    const struct {
        const char* bone;
        vm::Float3 middle;   // in the bone's space: the generator's box centre
    } parts[] = {{"Hips", {0.0f, 0.0f, 0.0f}}, {"Head", {0.0f, 0.12f, 0.0f}}};
    int checked = 0;
    for (const auto& part : parts) {
        const strBone* bone = FindBone(instance->m_pStr, part.bone);
        ASSERT_NE(bone, nullptr) << part.bone;
        const char* name = part.bone;
        const vm::Matrix boneWorld = vm::LoadFloat4x4(instance->m_mBoneWorld[bone->dwIndex]);
        const vm::Float3 world = skintest::Transform(part.middle, boneWorld);
        const vm::Float3 clip = skintest::Transform(world, viewProj);
        const int x = static_cast<int>((clip.x * 0.5f + 0.5f) * WIDTH);
        const int y = static_cast<int>((0.5f - clip.y * 0.5f) * HEIGHT);
        ASSERT_TRUE(x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT) << name;
        const Rgba p = Pixel(pixels, x, y);
        EXPECT_GT(p.r + p.g + p.b, 30) << name << " at " << x << "," << y << ": " << p;
        ++checked;
    }
    EXPECT_GE(checked, 2);
    for (int y : {2, HEIGHT / 2, HEIGHT - 3})
        for (int x : {1, WIDTH - 2})
            EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, x, y), {0, 0, 0, 255}, 1)) << x << "," << y;
}

} // namespace
