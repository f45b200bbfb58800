// The GPU buffers of skinned meshes over the headless device: the model's
// vertex and index buffers sized from its arrays, the instance's dynamic bone
// constant buffer whose contents follow every pose (read back by drawing its
// values as colours), the skeleton line buffer, releasing, and nothing made
// without a device.
#include "tests/platform/GpuTestDevice.h"
#include "tests/render/skin/SkinTestSupport.h"

#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "render/device/DeviceGlobals.h"
#include "render/skin/SkinMeshGpu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace skintest;

namespace {

namespace gpu = plat::gpu;

// A copy of the figure converted while the device is set, so that its meshes
// get buffers (a model is converted once per run).
constexpr char GPU_FIGURE[] = "models\\test\\gpu\\man_gpu.x";

// Paints pixel column x with value x of the constant buffer in pixel-shader
// slot 3, seen as 512 four-float rows (the palette's matrices row by row),
// mapped from [-2, 2] to [0, 1].
constexpr const char* PALETTE_PS = R"(#version 450
layout(std140, binding = 51) uniform Palette { vec4 v[512]; };
layout(location = 0) out vec4 out_Target0;
void main()
{
    out_Target0 = clamp(v[int(gl_FragCoord.x)] * 0.25 + 0.5, 0.0, 1.0);
}
)";

// Draws the figure's bind-pose positions in white, moved down so that its
// 1.8 m fill the screen's height from -0.9 to 0.9.
constexpr const char* FIGURE_VS = R"(#version 450
layout(location = 0) in vec3 in_POSITION;
void main()
{
    gl_Position = vec4(in_POSITION.x, in_POSITION.y - 0.9, 0.5, 1.0);
}
)";

constexpr const char* WHITE_PS = R"(#version 450
layout(location = 0) out vec4 out_Target0;
void main()
{
    out_Target0 = vec4(1.0);
}
)";

class SkinMeshGpu : public tvtest::GpuDeviceFixture {
protected:
    void SetUp() override
    {
        GpuDeviceFixture::SetUp();
        g_pDevice = s_device;
        pImmediateContext = m_ctx;
        UseGameDescriptions();
        // The model of an earlier test of this run lost its buffers with
        // that test's end: they are made again.
        if (strSkinMesh* model = FindSkinModel(GPU_FIGURE))
            for (uint32_t i = 0; i < model->dwNumMeshes; ++i)
                CreateSkinMeshBuffers(model, i);
        else
            CopyFigure(GPU_FIGURE);
        m_fSavedFrameTime = Engine.m_FrameTime;
    }

    void TearDown() override
    {
        Engine.m_FrameTime = m_fSavedFrameTime;
        // The model outlives the test's device: its buffers go with it.
        ReleaseSkinModelBuffers();
        g_pDevice = nullptr;
        pImmediateContext = nullptr;
        GpuDeviceFixture::TearDown();
    }

    // The first rows of the palette as the GPU holds them, one per pixel
    // column, compared with the instance's CPU palette.
    void ExpectPaletteOnGpu(const ESkinMesh& instance)
    {
        m_ctx->ClearState();
        BindBackBuffer();
        ClearBack(0, 0, 0, 0);
        gpu::Buffer* bones = instance.m_pBoneBuffer;
        m_ctx->SetConstantBuffers(gpu::Stage::Pixel, 3, 1, &bones);
        m_ctx->SetShader(gpu::Stage::Vertex, MakeShader(gpu::Stage::Vertex, tvtest::FULLSCREEN_VS));
        m_ctx->SetShader(gpu::Stage::Pixel, MakeShader(gpu::Stage::Pixel, PALETTE_PS));
        m_ctx->SetTopology(gpu::Topology::TriangleList);
        m_ctx->Draw(3, 0);
        const std::vector<uint8_t> pixels = ReadBack();
        const uint32_t rows = std::min<uint32_t>(instance.m_pStr->dwNumBones * 4, WIDTH);
        for (uint32_t x = 0; x < rows; ++x) {
            const vm::Float4x4& m = instance.m_mSkinning[x / 4];
            const tvtest::Rgba p = Pixel(pixels, static_cast<int>(x), HEIGHT / 2);
            const int got[4] = {p.r, p.g, p.b, p.a};
            for (int c = 0; c < 4; ++c) {
                const float value = std::clamp(m.m[x % 4][c] * 0.25f + 0.5f, 0.0f, 1.0f);
                EXPECT_NEAR(got[c], std::lround(value * 255.0f), 2) << "bone " << x / 4 << " row " << x % 4
                                                                     << " column " << c;
            }
        }
    }

    float m_fSavedFrameTime = 0.0f;
};

TEST_F(SkinMeshGpu, ModelMeshesGetVertexAndIndexBuffersOfTheirArrays)
{
    auto instance = LoadInstance(GPU_FIGURE);
    ASSERT_TRUE(instance->m_bValid);
    const strSkinMesh* model = instance->m_pStr;
    ASSERT_GT(model->dwNumMeshes, 0u);
    for (uint32_t i = 0; i < model->dwNumMeshes; ++i) {
        const strSkinMeshPart& part = model->Meshes[i];
        if (part.Indices.empty()) {
            EXPECT_EQ(part.pVertexBuffer, nullptr);
            continue;
        }
        ASSERT_NE(part.pVertexBuffer, nullptr) << "mesh " << i;
        ASSERT_NE(part.pIndexBuffer, nullptr) << "mesh " << i;
        const gpu::BufferDesc& vb = gpu::GetDesc(part.pVertexBuffer);
        EXPECT_EQ(vb.byteWidth, part.Vertices.size() * 88);
        EXPECT_EQ(vb.usage, gpu::Usage::Default);
        EXPECT_EQ(vb.bindFlags, gpu::BIND_VERTEX_BUFFER);
        const gpu::BufferDesc& ib = gpu::GetDesc(part.pIndexBuffer);
        EXPECT_EQ(ib.byteWidth, part.Indices.size() * 4);
        EXPECT_EQ(ib.usage, gpu::Usage::Default);
        EXPECT_EQ(ib.bindFlags, gpu::BIND_INDEX_BUFFER);
    }

    // The buffers hold the arrays: drawn through them (positions at offset 0
    // of each 88-byte vertex, 32-bit indices), the figure covers the hips in
    // the middle of the screen and leaves the corner clear.
    static const gpu::InputElement position[] = {
        {"POSITION", 0, gpu::Format::Rgb32F, 0, 0, gpu::InputRate::PerVertex, 0}};
    m_ctx->SetInputLayout(Keep(s_device->CreateInputLayout(position, 1)));
    m_ctx->SetShader(gpu::Stage::Vertex, MakeShader(gpu::Stage::Vertex, FIGURE_VS));
    m_ctx->SetShader(gpu::Stage::Pixel, MakeShader(gpu::Stage::Pixel, WHITE_PS));
    m_ctx->SetTopology(gpu::Topology::TriangleList);
    ClearBack(0, 0, 0, 0);
    for (uint32_t i = 0; i < model->dwNumMeshes; ++i) {
        const strSkinMeshPart& part = model->Meshes[i];
        if (!part.pVertexBuffer || !part.pIndexBuffer)
            continue;
        gpu::Buffer* vb = part.pVertexBuffer;
        const uint32_t stride = sizeof(SkinVertex), offset = 0;
        m_ctx->SetVertexBuffers(0, 1, &vb, &stride, &offset);
        m_ctx->SetIndexBuffer(part.pIndexBuffer, gpu::IndexFormat::Uint32, 0);
        m_ctx->DrawIndexed(static_cast<uint32_t>(part.Indices.size()), 0, 0);
    }
    const std::vector<uint8_t> pixels = ReadBack();
    // Hips at (0, 0.95): clip (0, 0.05).
    EXPECT_EQ(Pixel(pixels, WIDTH / 2, static_cast<int>(HEIGHT * 0.475f)).r, 255);
    EXPECT_EQ(Pixel(pixels, 2, 2).r, 0);
    instance->Release();
}

// A model kept past the device its buffers were made on (a second start of
// the game in one run) gets them made again when it is next used.
TEST_F(SkinMeshGpu, AModelKeptPastItsDevicesBuffersGetsThemAgainWhenNextUsed)
{
    auto first = LoadInstance(GPU_FIGURE);
    ASSERT_TRUE(first->m_bValid);
    first->Release();
    ReleaseSkinModelBuffers();
    const strSkinMesh* model = FindSkinModel(GPU_FIGURE);
    ASSERT_NE(model, nullptr);
    for (uint32_t i = 0; i < model->dwNumMeshes; ++i) {
        EXPECT_EQ(model->Meshes[i].pVertexBuffer, nullptr) << "mesh " << i;
        EXPECT_EQ(model->Meshes[i].pIndexBuffer, nullptr) << "mesh " << i;
    }
    auto second = LoadInstance(GPU_FIGURE);
    ASSERT_TRUE(second->m_bValid);
    EXPECT_EQ(second->m_pStr, model);
    uint32_t drawn = 0;
    for (uint32_t i = 0; i < model->dwNumMeshes; ++i) {
        const strSkinMeshPart& part = model->Meshes[i];
        if (part.Indices.empty())
            continue;
        ASSERT_NE(part.pVertexBuffer, nullptr) << "mesh " << i;
        ASSERT_NE(part.pIndexBuffer, nullptr) << "mesh " << i;
        EXPECT_EQ(gpu::GetDesc(part.pIndexBuffer).byteWidth, part.Indices.size() * 4);
        ++drawn;
    }
    EXPECT_GT(drawn, 0u);
    second->Release();
}

TEST_F(SkinMeshGpu, InstanceBuffersAreMadeAndReleased)
{
    auto instance = LoadInstance(GPU_FIGURE);
    ASSERT_TRUE(instance->m_bValid);
    ASSERT_NE(instance->m_pBoneBuffer, nullptr);
    ASSERT_NE(instance->m_pSkeletonBuffer, nullptr);
    const gpu::BufferDesc& bones = gpu::GetDesc(instance->m_pBoneBuffer);
    EXPECT_EQ(bones.byteWidth, 8192u);
    EXPECT_EQ(bones.usage, gpu::Usage::Dynamic);
    EXPECT_EQ(bones.bindFlags, gpu::BIND_CONSTANT_BUFFER);
    const gpu::BufferDesc& lines = gpu::GetDesc(instance->m_pSkeletonBuffer);
    EXPECT_EQ(lines.byteWidth, 56u);
    EXPECT_EQ(lines.usage, gpu::Usage::Dynamic);
    EXPECT_EQ(lines.bindFlags, gpu::BIND_VERTEX_BUFFER);

    instance->Release();
    EXPECT_EQ(instance->m_pBoneBuffer, nullptr);
    EXPECT_EQ(instance->m_pSkeletonBuffer, nullptr);
    instance->Release();   // a second release finds nothing to free
    EXPECT_EQ(instance->m_pBoneBuffer, nullptr);
}

// Two poses of the walk: the palette on the GPU is the one of the last update.
TEST_F(SkinMeshGpu, BoneBufferHoldsThePaletteOfEachPose)
{
    auto instance = LoadInstance(GPU_FIGURE);
    ASSERT_TRUE(instance->m_bValid);
    ASSERT_NE(instance->m_pBoneBuffer, nullptr);
    instance->SetAnimation("walk1", true, 1.0f);

    Engine.m_FrameTime = 0.0f;
    instance->Update();
    const vm::Float4x4 first = instance->m_mSkinning[FindBone(instance->m_pStr, "LeftUpLeg")->dwIndex];
    ExpectPaletteOnGpu(*instance);

    Engine.m_FrameTime = 0.35f;
    instance->Update();
    const vm::Float4x4& second = instance->m_mSkinning[FindBone(instance->m_pStr, "LeftUpLeg")->dwIndex];
    bool changed = false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            changed = changed || std::fabs(first.m[r][c] - second.m[r][c]) > 0.05f;
    EXPECT_TRUE(changed) << "the thigh moves between the two poses";
    ExpectPaletteOnGpu(*instance);
    instance->Release();
}

TEST_F(SkinMeshGpu, WithoutDeviceNothingIsMade)
{
    g_pDevice = nullptr;
    pImmediateContext = nullptr;
    auto instance = LoadInstance(GPU_FIGURE);
    ASSERT_TRUE(instance->m_bValid);
    EXPECT_EQ(instance->m_pBoneBuffer, nullptr);
    EXPECT_EQ(instance->m_pSkeletonBuffer, nullptr);
    instance->SetAnimation("walk1", true, 1.0f);
    Engine.m_FrameTime = 0.1f;
    instance->Update();   // poses without uploading
    EXPECT_EQ(instance->m_pBoneBuffer, nullptr);

    strSkinMesh* model = instance->m_pStr;
    strSkinMeshPart& part = model->Meshes[0];
    plat::gpu::Buffer* const vertexBuffer = part.pVertexBuffer;
    CreateSkinMeshBuffers(model, 0);   // no device: the mesh keeps what it has
    EXPECT_EQ(part.pVertexBuffer, vertexBuffer);
    instance->Release();
}

} // namespace

namespace {

bool RingHas(const char* text)
{
    for (int i = 0; i < CONSOLE_RING_LINES; ++i)
        if (std::strcmp(Console.RingLine(i), text) == 0)
            return true;
    return false;
}

// Each mesh draws all its indices and reports its faces; past the meshes,
// or without a model, nothing is drawn.
TEST_F(SkinMeshGpu, DrawSubsetDrawsEachMeshOfTheModel)
{
    auto instance = LoadInstance(GPU_FIGURE);
    ASSERT_TRUE(instance->m_bValid);
    const strSkinMesh* model = instance->m_pStr;
    ASSERT_NE(model, nullptr);
    for (uint32_t i = 0; i < model->dwNumMeshes; ++i)
        EXPECT_EQ(instance->DrawSubset(m_ctx, i), model->Meshes[i].Indices.size() / 3) << i;
    EXPECT_EQ(instance->DrawSubset(m_ctx, model->dwNumMeshes), 0u);

    ESkinMesh empty;
    EXPECT_EQ(empty.DrawSubset(m_ctx, 0), 0u);
    Console.Print("");
    empty.DrawSkeleton(m_ctx);
    EXPECT_TRUE(RingHas("!m_pStr"));

    // The skeleton draws its lines through the instance's own buffer.
    instance->DrawSkeleton(m_ctx);
    EXPECT_FALSE(RingHas("!m_pSkeletonBuffer dla "));
    instance->Release();
    instance->DrawSkeleton(m_ctx);
    bool missingBuffer = false;
    for (int i = 0; i < CONSOLE_RING_LINES; ++i)
        missingBuffer = missingBuffer || std::strncmp(Console.RingLine(i), "!m_pSkeletonBuffer dla ", 23) == 0;
    EXPECT_TRUE(missingBuffer);
}

} // namespace
