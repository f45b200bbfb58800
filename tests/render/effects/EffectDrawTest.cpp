// Drawing with the game's effects and shared states on the headless device:
// the mesh effect (plain and tessellated, each also in the form without
// detail and environment reads) lights and textures a quad, and each
// shared blend state combines a rectangle with a known background as its
// factors say.
#include "tests/render/effects/EffectTestSupport.h"

#include "core/objects/Object.h"
#include "render/frame/FrameConstants.h"

#include <cstring>
#include <tuple>
#include <vector>

namespace {

namespace gpu = plat::gpu;
using tvtest::Rgba;

// Position, normal, tangent, binormal and texture coordinates, drawn with g_pArVertexLayout. With
// no gaps the normal starts at byte 12, the tangent at 24, the binormal at 36 and u, v at 48, so a
// field moved or added here shifts what the vertex stage reads.
struct strArVertex {
    float x, y, z;
    float nx, ny, nz;
    float tx, ty, tz;
    float bx, by, bz;
    float u, v;
};
// The size doubles as the stride of the vertex buffer, so padding would misplace each vertex after
// the first: 14 floats of 4 bytes are 56.
static_assert(sizeof(strArVertex) == 56, "mesh vertex");

// Position, colour and texture coordinates for g_pSpriteVertexLayout: 3 + 4 + 2 floats, 36 bytes
// in a row.
struct strSpriteVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(strSpriteVertex) == 36, "rectangle vertex");

// An identity matrix equals its own transpose, so it can go into a constant buffer without the
// swap of rows and columns that a translation needs.
vm::Float4x4 Identity()
{
    vm::Float4x4 m = {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

class EffectDrawTest : public tvtest::EffectFixture {
protected:
    // The base fixture runs first because Init loads on the device it provides. Init fills the
    // global effect indices, layouts and states that the tests read. A required effect that fails
    // sets m_bQuit, and a fatal failure here makes googletest skip the test body.
    void SetUp() override
    {
        tvtest::EffectFixture::SetUp();
        EffectMgr.Init();
        ASSERT_EQ(Engine.m_bQuit, 0) << Engine.m_ExitText;
    }

    // The picture is uncompressed, 4 bytes a texel, rows from the top, so rgba must hold w * h * 4
    // bytes. A null texture is reported with EXPECT, since ASSERT cannot be used in a function
    // that returns a value.
    gpu::ShaderResourceView* MakeTexture(uint32_t w, uint32_t h, const std::vector<uint8_t>& rgba)
    {
        gpu::TextureDesc desc;
        desc.width = w;
        desc.height = h;
        const gpu::SubresourceData data = {rgba.data(), w * 4, 0};
        gpu::Texture* texture = Keep(s_device->CreateTexture(desc, &data));
        EXPECT_NE(texture, nullptr);
        return Keep(s_device->CreateShaderResourceView(texture, nullptr));
    }

    // Point sampling in the pixel stage's sampler slots 0 and 1.
    void BindPointSamplers()
    {
        gpu::SamplerDesc desc;
        // Without point filtering the 2 x 2 picture would blend across the quad, and the probes
        // would read mixtures instead of single texels.
        desc.minFilter = desc.magFilter = desc.mipFilter = gpu::Filter::Point;
        gpu::Sampler* point = Keep(s_device->CreateSampler(desc));
        gpu::Sampler* samplers[2] = {point, point};
        m_ctx->SetSamplers(gpu::Stage::Pixel, 0, 2, samplers);
    }

    gpu::Buffer* ConstantBuffer(const void* data, uint32_t bytes)
    {
        return MakeBuffer(gpu::BIND_CONSTANT_BUFFER, data, bytes);
    }
};

// The sun straight onto the quad and an ambient quarter: each quadrant shows
// its texel at 0.75 brightness; with the sun side-on only the ambient remains.
struct strLightCase {
    // The way the light travels: (0, 0, 1) runs into the screen and meets the quad's normal (0, 0,
    // -1) head on, while (1, 0, 0) runs along its surface.
    vm::Float3 sunDirection;
    float brightness;
};

// Tessellated or not, and the full or the plain form (a texture without a
// detail map and an environment picture draws the same with either).
class MeshDrawTest : public EffectDrawTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(MeshDrawTest, DrawsTheQuadLitAndTextured)
{
    const auto [tessellated, plain] = GetParam();
    // Both flags together pick one of four effects; for example tessellated and not plain gives
    // g_iMeshTessEffect.
    const int32_t effect = tessellated ? (plain ? g_iMeshTessPlainEffect : g_iMeshTessEffect)
                                       : (plain ? g_iMeshPlainEffect : g_iMeshEffect);
    ASSERT_NE(effect, -1);

    // 2 x 2 picture: red, green / blue, white; a flat normal map.
    gpu::ShaderResourceView* views[2] = {
        MakeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}),
        MakeTexture(1, 1, {128, 128, 255, 255}),
    };
    const float z = 0.5f;
    // With identity matrices these are already clip-space positions. The normal points towards the
    // camera at z = -10, with the tangent along x and the binormal along y.
    auto V = [z](float x, float y, float u, float v) {
        return strArVertex{x, y, z, 0, 0, -1, 1, 0, 0, 0, 1, 0, u, v};
    };
    // Both triangles run clockwise on the screen, which the back-face culling below requires for
    // them to be drawn. The v coordinate grows downwards, so the first texel, red, lands in the
    // upper left quadrant.
    const std::vector<strArVertex> quad = {V(-0.8f, 0.8f, 0, 0), V(0.8f, 0.8f, 1, 0),  V(0.8f, -0.8f, 1, 1),
                                           V(-0.8f, 0.8f, 0, 0), V(0.8f, -0.8f, 1, 1), V(-0.8f, -0.8f, 0, 1)};
    gpu::Buffer* vb = MakeBuffer(gpu::BIND_VERTEX_BUFFER, quad.data(), sizeof(strArVertex) * 6);

    CBMatrices matrices = {Identity(), Identity(), Identity()};
    strCBWorld world = {Identity()};
    CBTextureParams texture = {0, 1, 1, 0, 0, 0, 0, 0};
    const float temp[4] = {0, 0, 0, 0};
    gpu::Buffer* cbMatrices = ConstantBuffer(&matrices, sizeof(matrices));
    gpu::Buffer* cbWorld = ConstantBuffer(&world, sizeof(world));
    gpu::Buffer* cbTexture = ConstantBuffer(&texture, sizeof(texture));
    gpu::Buffer* cbTemp = ConstantBuffer(temp, sizeof(temp));

    // Sun 0.5 plus ambient 0.25 gives 0.75 when the light is head on; side-on the sun adds 0 and
    // 0.25 is left.
    const strLightCase cases[] = {{{0, 0, 1}, 0.75f}, {{1, 0, 0}, 0.25f}};
    for (const strLightCase& c : cases) {
        SCOPED_TRACE(c.brightness);
        CBSceneParams scene = {};
        scene.vSkyLightDir = c.sunDirection;
        scene.vSkyLightColour = {0.5f, 0.5f, 0.5f};
        scene.vAmbientColour = {0.25f, 0.25f, 0.25f};
        scene.vCameraPos = {0, 0, -10};
        // The quad is 10.5 units from the camera, far nearer than this fog start, so fog does not
        // tint the expected colours.
        scene.fFogNear = 1000.0f;
        scene.fFogInvRange = 1.0f;
        gpu::Buffer* cbScene = ConstantBuffer(&scene, sizeof(scene));

        ClearBack(0, 0, 0, 1);
        m_ctx->SetInputLayout(g_pArVertexLayout);
        EffectMgr.Apply(effect, m_ctx);
        m_ctx->SetBlendState(g_pBlendOpaque);
        m_ctx->SetDepthStencilState(g_pDepthDefault, 1);
        m_ctx->SetRasterizerState(g_pRasterizerCullBack);
        BindPointSamplers();
        // The matrices go to all four stages so that the same setup serves the plain and the
        // tessellated forms.
        for (gpu::Stage stage : {gpu::Stage::Vertex, gpu::Stage::Hull, gpu::Stage::Domain, gpu::Stage::Pixel})
            m_ctx->SetConstantBuffers(stage, 0, 1, &cbMatrices);
        m_ctx->SetConstantBuffers(gpu::Stage::Vertex, 4, 1, &cbWorld);
        m_ctx->SetConstantBuffers(gpu::Stage::Vertex, 6, 1, &cbTemp);
        m_ctx->SetConstantBuffers(gpu::Stage::Pixel, 1, 1, &cbScene);
        m_ctx->SetConstantBuffers(gpu::Stage::Pixel, 2, 1, &cbTexture);
        m_ctx->SetShaderResources(gpu::Stage::Pixel, 0, 2, views);
        m_ctx->SetShaderResources(gpu::Stage::Domain, 0, 2, views);
        // A null entry leaves the domain stage's sampler slot 0 empty. The temporary vector lives
        // until the end of the statement, long enough for the call to read its pointer.
        m_ctx->SetSamplers(gpu::Stage::Domain, 0, 1, std::vector<gpu::Sampler*>{nullptr}.data());
        const uint32_t stride = sizeof(strArVertex), offset = 0;
        m_ctx->SetVertexBuffers(0, 1, &vb, &stride, &offset);
        // Hull and domain stages take patches, not triangles. With three control points a patch,
        // the six vertices make two patches, matching the two triangles of the other form.
        m_ctx->SetTopology(tessellated ? gpu::Topology::PatchList3 : gpu::Topology::TriangleList);
        m_ctx->Draw(6, 0);

        const std::vector<uint8_t> pixels = ReadBack();
        // Rounded to the nearest byte: 255 * 0.75 + 0.5 = 191.75 gives 191, and 255 * 0.25 + 0.5 =
        // 64.25 gives 64.
        const int lit = static_cast<int>(255 * c.brightness + 0.5f);
        const struct {
            int x, y;
            // One probe sits in each quadrant. The fifth, in the corner, lies outside the quad,
            // which ends at 0.8, and must still show the clear colour.
            Rgba want;
        } probes[] = {{20, 16, {lit, 0, 0, 255}},
                      {75, 16, {0, lit, 0, 255}},
                      {20, 48, {0, 0, lit, 255}},
                      {75, 48, {lit, lit, lit, 255}},
                      {1, 1, {0, 0, 0, 255}}};
        for (const auto& p : probes)
            EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, p.x, p.y), p.want, 3))
                << "at " << p.x << "," << p.y << ": " << Pixel(pixels, p.x, p.y) << " want " << p.want;
    }
}

// Two independent flags make four runs; the first is tessellated, the second plain, in the order
// GetParam is unpacked.
INSTANTIATE_TEST_SUITE_P(PlainAndTessellated, MeshDrawTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()));

// The bone indices and weights sit between position and normal: 12 + 16 + 16 + 36 + 8 = 88 bytes.
// The indices are integers and the weights floats, as g_pSkinmeshVertexLayout must describe them.
struct strSkinVertex {
    float x, y, z;
    uint32_t bones[4];
    float weights[4];
    float nx, ny, nz;
    float tx, ty, tz;
    float bx, by, bz;
    float u, v;
};
static_assert(sizeof(strSkinVertex) == 88, "skinned vertex");

// Every vertex hangs on bone 1 alone, which moves it 1.0 to the right: the
// quad drawn over the left half shows up on the right half, lit.
TEST_F(EffectDrawTest, SkinnedQuadFollowsItsBone)
{
    ASSERT_NE(g_iSkinMeshEffect, -1);
    gpu::ShaderResourceView* views[2] = {MakeTexture(1, 1, {255, 255, 255, 255}),
                                         MakeTexture(1, 1, {128, 128, 255, 255})};
    auto V = [](float x, float y) {
        // The last three influences name bone 0 with weight 0, so that bone's matrix adds nothing.
        return strSkinVertex{x, y, 0.5f, {1, 0, 0, 0}, {1, 0, 0, 0}, 0, 0, -1, 1, 0, 0, 0, 1, 0, 0, 0};
    };
    // Clip space is 2.0 wide, so a shift of 1.0 is half the screen: x from -0.9 to -0.1 becomes
    // 0.1 to 0.9.
    const std::vector<strSkinVertex> quad = {V(-0.9f, 0.8f), V(-0.1f, 0.8f),  V(-0.1f, -0.8f),
                                             V(-0.9f, 0.8f), V(-0.1f, -0.8f), V(-0.9f, -0.8f)};
    gpu::Buffer* vb = MakeBuffer(gpu::BIND_VERTEX_BUFFER, quad.data(), sizeof(strSkinVertex) * 6);

    // The other matrices stay zero, so a vertex that followed a wrong bone would lose its position
    // and the quad would not show up on the right.
    std::vector<vm::Float4x4> bones(128, vm::Float4x4{});
    bones[1] = Identity();
    bones[1].m[0][3] = 1.0f;   // a translation by x + 1, transposed for the upload
    CBMatrices matrices = {Identity(), Identity(), Identity()};
    CBTextureParams texture = {0, 1, 1, 0, 0, 0, 0, 0};
    CBSceneParams scene = {};
    scene.vSkyLightDir = {0, 0, 1};
    scene.vSkyLightColour = {0.5f, 0.5f, 0.5f};
    scene.vAmbientColour = {0.25f, 0.25f, 0.25f};
    scene.vCameraPos = {0, 0, -10};
    scene.fFogNear = 1000.0f;
    scene.fFogInvRange = 1.0f;
    gpu::Buffer* cbBones = ConstantBuffer(bones.data(), static_cast<uint32_t>(bones.size() * sizeof(vm::Float4x4)));
    gpu::Buffer* cbMatrices = ConstantBuffer(&matrices, sizeof(matrices));
    gpu::Buffer* cbTexture = ConstantBuffer(&texture, sizeof(texture));
    gpu::Buffer* cbScene = ConstantBuffer(&scene, sizeof(scene));

    ClearBack(0, 0, 0, 1);
    m_ctx->SetInputLayout(g_pSkinmeshVertexLayout);
    EffectMgr.Apply(g_iSkinMeshEffect, m_ctx);
    m_ctx->SetBlendState(g_pBlendOpaque);
    m_ctx->SetDepthStencilState(g_pDepthDefault, 1);
    m_ctx->SetRasterizerState(g_pRasterizerCullNone);
    BindPointSamplers();
    m_ctx->SetConstantBuffers(gpu::Stage::Vertex, 0, 1, &cbMatrices);
    m_ctx->SetConstantBuffers(gpu::Stage::Vertex, 3, 1, &cbBones);
    m_ctx->SetConstantBuffers(gpu::Stage::Pixel, 1, 1, &cbScene);
    m_ctx->SetConstantBuffers(gpu::Stage::Pixel, 2, 1, &cbTexture);
    m_ctx->SetShaderResources(gpu::Stage::Pixel, 0, 2, views);
    const uint32_t stride = sizeof(strSkinVertex), offset = 0;
    m_ctx->SetVertexBuffers(0, 1, &vb, &stride, &offset);
    m_ctx->SetTopology(gpu::Topology::TriangleList);
    m_ctx->Draw(6, 0);

    const std::vector<uint8_t> pixels = ReadBack();
    // White at 0.5 + 0.25 brightness is 255 * 0.75 = 191. The second probe lies where the quad
    // would be without its bone and must find the background.
    EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, 72, 32), {191, 191, 191, 255}, 3)) << Pixel(pixels, 72, 32);
    EXPECT_TRUE(tvtest::NearRgba(Pixel(pixels, 24, 32), {0, 0, 0, 255}, 3)) << Pixel(pixels, 24, 32);
}

struct strBlendCase {
    const char* name;
    // The address of the global, not its value: the table is built before SetUp runs Init, when
    // the state does not exist yet. The effect index is held the same way, and both are read
    // inside the test.
    gpu::BlendState* const* state;
    int32_t* effect;
    // Worked for green, 0.5 over 0.4 with alpha 0.5: alpha blending gives 0.25 + 0.2 = 0.45, or
    // 115; multiply gives 0.4 * 0.5 = 0.2, or 51. Additive expects 166, which is 0.5 * 0.5 + 0.4 =
    // 0.65, the source weighted by its own colour; its red, 1.0 + 0.2, is clamped to 255.
    Rgba want;
};

// Background (0.2, 0.4, 0.6, 0.25), rectangle colour (1.0, 0.5, 0.0, 0.5).
const strBlendCase BLEND_CASES[] = {
    {"opaque", &g_pBlendOpaque, &g_iRectEffect, {255, 128, 0, 128}},
    {"alpha 2D", &g_pBlendAlpha2D, &g_iRectEffect, {153, 115, 77, 192}},
    {"alpha", &g_pBlendAlpha, &g_iRectEffect, {153, 115, 77, 192}},
    {"additive", &g_pBlendAdditive, &g_iRectEffect, {255, 166, 153, 0}},
    {"multiply", &g_pBlendMultiply, &g_iRectEffect, {51, 51, 0, 0}},
    {"cinematic, alpha 2D", &g_pBlendAlpha2D, &g_iCinematicRectEffect, {153, 115, 77, 192}},
};

TEST_F(EffectDrawTest, EachSharedBlendStateCombinesARectangleWithTheBackground)
{
    // A white texel leaves the vertex colour unchanged, so the blend is the one thing that alters
    // it.
    gpu::ShaderResourceView* white = MakeTexture(1, 1, {255, 255, 255, 255});
    auto V = [](float x, float y) { return strSpriteVertex{x, y, 0, 1.0f, 0.5f, 0.0f, 0.5f, 0, 0}; };
    // The rectangle fills the target, and both triangles run clockwise so that back-face culling
    // keeps them.
    const std::vector<strSpriteVertex> rect = {V(-1, 1), V(1, -1), V(-1, -1), V(1, -1), V(-1, 1), V(1, 1)};
    gpu::Buffer* vb = MakeBuffer(gpu::BIND_VERTEX_BUFFER, rect.data(), sizeof(strSpriteVertex) * 6);

    for (const strBlendCase& c : BLEND_CASES) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(*c.state, nullptr);
        ASSERT_NE(*c.effect, -1);
        // Cleared again for each case, because the previous rectangle has replaced the background
        // the expected values are worked from.
        ClearBack(0.2f, 0.4f, 0.6f, 0.25f);
        m_ctx->SetInputLayout(g_pSpriteVertexLayout);
        EffectMgr.Apply(*c.effect, m_ctx);
        m_ctx->SetBlendState(*c.state);
        m_ctx->SetDepthStencilState(g_pDepthOff, 1);
        m_ctx->SetRasterizerState(g_pRasterizerCullBack);
        BindPointSamplers();
        m_ctx->SetShaderResources(gpu::Stage::Pixel, 0, 1, &white);
        const uint32_t stride = sizeof(strSpriteVertex), offset = 0;
        m_ctx->SetVertexBuffers(0, 1, &vb, &stride, &offset);
        m_ctx->SetTopology(gpu::Topology::TriangleList);
        m_ctx->Draw(6, 0);
        const Rgba got = Pixel(ReadBack(), WIDTH / 2, HEIGHT / 2);
        // The margin covers rounding: an alpha of 0.5 + 0.25 is 191.25 of 255, while the table
        // lists 192.
        EXPECT_TRUE(tvtest::NearRgba(got, c.want, 2)) << got << " want " << c.want;
    }
}

} // namespace
