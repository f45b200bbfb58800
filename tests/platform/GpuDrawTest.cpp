// Draw calls: topologies, tessellation through hull and domain stages,
// buffers rewritten between draws, instancing and indexed draws.

#include "GpuTestDevice.h"

#include "platform/gpu/GpuTimer.h"

#include <cstring>
#include <string>
#include <utility>

namespace {

using namespace tvtest;

constexpr int W = GpuDeviceFixture::WIDTH;
constexpr int H = GpuDeviceFixture::HEIGHT;

class GpuDrawTest : public GpuDeviceFixture {
protected:
    // Counts pixels whose red channel is set.
    static int RedPixels(const std::vector<uint8_t>& rgba)
    {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                n += Pixel(rgba, x, y).r > 128;
        return n;
    }
};

// Clip coordinates of the centre of pixel (x, y).
constexpr float ClipX(float x) { return (x + 0.5f) / (W / 2.0f) - 1.0f; }
constexpr float ClipY(float y) { return 1.0f - (y + 0.5f) / (H / 2.0f); }

struct strTopologyCase {
    const char* name;
    gpu::Topology topology;
    std::vector<strColourVertex> vertices;
    int probeX, probeY;
};

class GpuTopologyTest : public GpuDrawTest, public ::testing::WithParamInterface<strTopologyCase> {};

TEST_P(GpuTopologyTest, DrawsItsPrimitives)
{
    const strTopologyCase& c = GetParam();
    ClearBack(0, 0, 0, 1);
    UseColourPipeline();
    DrawColour(c.vertices, c.topology);
    const std::vector<uint8_t> rgba = ReadBack();
    EXPECT_EQ(Pixel(rgba, c.probeX, c.probeY).r, 255);
    EXPECT_GT(RedPixels(rgba), 0);
}

strColourVertex Red(float x, float y)
{
    return {x, y, 0.5f, 1, 0, 0, 1};
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GpuTopologyTest,
    ::testing::Values(
        strTopologyCase{"Points", gpu::Topology::PointList, {Red(ClipX(48), ClipY(32)), Red(ClipX(5), ClipY(5))}, 5, 5},
        strTopologyCase{"Lines", gpu::Topology::LineList, {Red(-1, ClipY(20)), Red(1, ClipY(20))}, 48, 20},
        strTopologyCase{"LineStrip",
                        gpu::Topology::LineStrip,
                        {Red(-1, ClipY(20)), Red(ClipX(30), ClipY(20)), Red(ClipX(30), -1)},
                        30,
                        50},
        strTopologyCase{"TriangleStrip", gpu::Topology::TriangleStrip, {Red(-1, 1), Red(1, 1), Red(-1, -1), Red(1, -1)},
                        90, 60}),
    [](const auto& info) { return std::string(info.param.name); });

// A 3-control-point patch through hull and domain shaders that read their own
// constant buffers (bindings 16 and 32: stage * 16 + slot 0).
constexpr const char* PATCH_VS = R"(#version 450
layout(location = 0) in vec3 in_POSITION;
void main()
{
    gl_Position = vec4(in_POSITION, 1.0);
}
)";

constexpr const char* PATCH_HS = R"(#version 450
layout(vertices = 3) out;
layout(binding = 16, std140) uniform HullParams
{
    vec4 factor;
} hull;
layout(location = 0) out vec4 out_POSITION[3];
void main()
{
    out_POSITION[gl_InvocationID] = gl_in[gl_InvocationID].gl_Position;
    barrier();
    if (gl_InvocationID == 0) {
        gl_TessLevelOuter[0] = hull.factor.x;
        gl_TessLevelOuter[1] = hull.factor.x;
        gl_TessLevelOuter[2] = hull.factor.x;
        gl_TessLevelInner[0] = hull.factor.x;
    }
}
)";

// GL mirrors the tessellation domain: what HLSL calls "triangle_cw" (front
// facing for a clockwise patch) is GL's ccw, as the shader compiler writes it.
constexpr const char* PATCH_DS = R"(#version 450
layout(triangles, equal_spacing, ccw) in;
layout(binding = 32, std140) uniform DomainParams
{
    vec4 colour;
} domain;
layout(location = 0) in vec4 in_POSITION[];
layout(location = 4) out vec4 out_COLOR0;
void main()
{
    gl_Position = in_POSITION[0] * gl_TessCoord.x + in_POSITION[1] * gl_TessCoord.y + in_POSITION[2] * gl_TessCoord.z;
    out_COLOR0 = domain.colour;
}
)";

class GpuPatchTest : public GpuDrawTest {
protected:
    // The patch stages over `vertices` (positions in clip space), drawing red
    // with the hull's factor left to the returned buffer.
    gpu::Buffer* UsePatchPipeline(const std::vector<float>& vertices)
    {
        const float red[4] = {1, 0, 0, 1};
        const gpu::InputElement element = {"POSITION", 0, gpu::Format::Rgb32F, 0, 0, gpu::InputRate::PerVertex, 0};
        gpu::Buffer* vb =
            MakeBuffer(gpu::BIND_VERTEX_BUFFER, vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(float)));
        gpu::Buffer* hullParams = MakeBuffer(gpu::BIND_CONSTANT_BUFFER, nullptr, 16);
        gpu::Buffer* domainParams = MakeBuffer(gpu::BIND_CONSTANT_BUFFER, red, 16);
        m_ctx->SetInputLayout(Keep(s_device->CreateInputLayout(&element, 1)));
        const uint32_t stride = 3 * sizeof(float), offset = 0;
        m_ctx->SetVertexBuffers(0, 1, &vb, &stride, &offset);
        m_ctx->SetShader(gpu::Stage::Vertex, MakeShader(gpu::Stage::Vertex, PATCH_VS));
        m_ctx->SetShader(gpu::Stage::Hull, MakeShader(gpu::Stage::Hull, PATCH_HS));
        m_ctx->SetShader(gpu::Stage::Domain, MakeShader(gpu::Stage::Domain, PATCH_DS));
        m_ctx->SetShader(gpu::Stage::Pixel, MakeShader(gpu::Stage::Pixel, COLOUR_PS));
        m_ctx->SetConstantBuffers(gpu::Stage::Hull, 0, 1, &hullParams);
        m_ctx->SetConstantBuffers(gpu::Stage::Domain, 0, 1, &domainParams);
        return hullParams;
    }
};

TEST_F(GpuPatchTest, PatchesAreTessellatedThroughHullAndDomain)
{
    gpu::Buffer* hullParams = UsePatchPipeline({-1, 1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f});
    gpu::RasterizerDesc wireframe;
    wireframe.fill = gpu::FillMode::Wireframe;
    gpu::RasterizerState* lines = Keep(s_device->CreateRasterizerState(wireframe));

    // A triangle list with tessellation stages bound draws nothing.
    ClearBack(0, 0, 0, 1);
    const float factor4[4] = {4, 0, 0, 0};
    m_ctx->UpdateSubresource(hullParams, factor4);
    m_ctx->Draw(3, 0);
    EXPECT_EQ(RedPixels(ReadBack()), 0);

    // Solid: the patch covers the top-left half, front-facing (back faces cull).
    m_ctx->SetTopology(gpu::Topology::PatchList3);
    m_ctx->Draw(3, 0);
    std::vector<uint8_t> rgba = ReadBack();
    EXPECT_EQ(Pixel(rgba, 80, 5).r, 255);
    EXPECT_EQ(Pixel(rgba, 5, 58).r, 255);
    EXPECT_EQ(Pixel(rgba, 80, 58).r, 0);

    // Wireframe: factor 4 adds inner edges that factor 1 has not.
    int edgePixels[2];
    const float factors[2] = {1, 4};
    m_ctx->SetRasterizerState(lines);
    for (int i = 0; i < 2; ++i) {
        const float f[4] = {factors[i], 0, 0, 0};
        m_ctx->UpdateSubresource(hullParams, f);
        ClearBack(0, 0, 0, 1);
        m_ctx->Draw(3, 0);
        edgePixels[i] = RedPixels(ReadBack());
    }
    EXPECT_GT(edgePixels[0], 100);
    EXPECT_GT(edgePixels[1], edgePixels[0] * 3 / 2);
}

// A long indexed patch draw, from an index past a leading full-screen patch:
// patch i covers pixel i (row by row) and nothing else, so every patch shows
// exactly once, however the draw reaches the driver.
TEST_F(GpuPatchTest, ALongPatchDrawDrawsEveryPatch)
{
    constexpr uint32_t PATCHES = 1000;
    std::vector<float> vertices = {-1, 3, 0.5f, 3, -1, 0.5f, -1, -1, 0.5f};
    std::vector<uint32_t> indices = {0, 1, 2};
    for (uint32_t i = 0; i < PATCHES; ++i) {
        // A right triangle from a quarter pixel above-left of the pixel's
        // corner, legs 1.6 pixels: it holds that pixel's centre only.
        const float x = static_cast<float>(i % W) - 0.25f, y = static_cast<float>(i / W) - 0.25f;
        for (const auto& [px, py] : {std::pair{x, y}, {x + 1.6f, y}, {x, y + 1.6f}}) {
            indices.push_back(static_cast<uint32_t>(vertices.size() / 3));
            vertices.insert(vertices.end(), {px / (W / 2.0f) - 1.0f, 1.0f - py / (H / 2.0f), 0.5f});
        }
    }
    gpu::Buffer* hullParams = UsePatchPipeline(vertices);
    const float factor[4] = {3, 0, 0, 0};
    m_ctx->UpdateSubresource(hullParams, factor);
    gpu::Buffer* ib = MakeBuffer(gpu::BIND_INDEX_BUFFER, indices.data(), static_cast<uint32_t>(indices.size() * 4));
    m_ctx->SetIndexBuffer(ib, gpu::IndexFormat::Uint32, 0);
    m_ctx->SetTopology(gpu::Topology::PatchList3);

    ClearBack(0, 0, 0, 1);
    m_ctx->DrawIndexed(3 * PATCHES, 3, 0);
    const std::vector<uint8_t> rgba = ReadBack();
    EXPECT_EQ(RedPixels(rgba), static_cast<int>(PATCHES));
    EXPECT_EQ(Pixel(rgba, (PATCHES - 1) % W, (PATCHES - 1) / W).r, 255);
    EXPECT_EQ(Pixel(rgba, PATCHES % W, PATCHES / W).r, 0);
}

// Two versions of a dynamic vertex buffer within one frame: each draw sees the
// vertices mapped before it.
TEST_F(GpuDrawTest, MapDiscardTwiceInAFrameDrawsBothVersions)
{
    constexpr uint32_t BYTES = 6 * sizeof(strColourVertex);
    gpu::Buffer* vb = MakeBuffer(gpu::BIND_VERTEX_BUFFER, nullptr, BYTES, gpu::Usage::Dynamic);
    ClearBack(0, 0, 0, 1);
    UseColourPipeline();
    const uint32_t stride = sizeof(strColourVertex), offset = 0;
    m_ctx->SetVertexBuffers(0, 1, &vb, &stride, &offset);

    const std::vector<strColourVertex> versions[2] = {Quad(-1, -1, 0, 1, 0.5f, 1, 0, 0, 1),
                                                      Quad(0, -1, 1, 1, 0.5f, 0, 1, 0, 1)};
    for (const std::vector<strColourVertex>& v : versions) {
        void* data = m_ctx->MapDiscard(vb);
        ASSERT_NE(data, nullptr);
        std::memcpy(data, v.data(), BYTES);
        m_ctx->Unmap(vb);
        m_ctx->Draw(6, 0);
    }
    const std::vector<uint8_t> rgba = ReadBack();
    EXPECT_TRUE(NearRgba(Pixel(rgba, 10, 30), {255, 0, 0, 255}, 0)) << Pixel(rgba, 10, 30);
    EXPECT_TRUE(NearRgba(Pixel(rgba, 80, 30), {0, 255, 0, 255}, 0)) << Pixel(rgba, 80, 30);

    // Mapping is for dynamic buffers only.
    gpu::Buffer* fixed = MakeBuffer(gpu::BIND_VERTEX_BUFFER, nullptr, BYTES);
    EXPECT_EQ(m_ctx->MapDiscard(fixed), nullptr);
    PlatformLogLines().clear();
}

// A constant buffer rewritten between two draws, by map-discard or by
// UpdateSubresource: each draw reads the version written before it.
class GpuConstantUpdateTest : public GpuDrawTest, public ::testing::WithParamInterface<gpu::Usage> {};

TEST_P(GpuConstantUpdateTest, EachDrawReadsItsVersion)
{
    static constexpr const char* PARAMS_PS = R"(#version 450
layout(binding = 48, std140) uniform PixelParams
{
    vec4 colour;
} params;
layout(location = 0) out vec4 out_Target0;
void main()
{
    out_Target0 = params.colour;
}
)";
    const gpu::Usage usage = GetParam();
    gpu::Buffer* cb = MakeBuffer(gpu::BIND_CONSTANT_BUFFER, nullptr, 16, usage);
    ClearBack(0, 0, 0, 1);
    UseColourPipeline();
    m_ctx->SetShader(gpu::Stage::Pixel, MakeShader(gpu::Stage::Pixel, PARAMS_PS));
    m_ctx->SetConstantBuffers(gpu::Stage::Pixel, 0, 1, &cb);
    const float colours[2][4] = {{0, 0, 1, 1}, {1, 1, 0, 1}};
    for (int i = 0; i < 2; ++i) {
        if (usage == gpu::Usage::Dynamic) {
            void* data = m_ctx->MapDiscard(cb);
            ASSERT_NE(data, nullptr);
            std::memcpy(data, colours[i], 16);
            m_ctx->Unmap(cb);
        } else {
            m_ctx->UpdateSubresource(cb, colours[i]);
        }
        DrawColour(i == 0 ? Quad(-1, -1, 0, 1, 0.5f, 0, 0, 0, 1) : Quad(0, -1, 1, 1, 0.5f, 0, 0, 0, 1));
    }
    const std::vector<uint8_t> rgba = ReadBack();
    EXPECT_TRUE(NearRgba(Pixel(rgba, 10, 30), {0, 0, 255, 255}, 0)) << Pixel(rgba, 10, 30);
    EXPECT_TRUE(NearRgba(Pixel(rgba, 80, 30), {255, 255, 0, 255}, 0)) << Pixel(rgba, 80, 30);
}

INSTANTIATE_TEST_SUITE_P(Usages, GpuConstantUpdateTest, ::testing::Values(gpu::Usage::Dynamic, gpu::Usage::Default),
                         [](const auto& info) { return std::string(info.param == gpu::Usage::Dynamic ? "MapDiscard" : "UpdateSubresource"); });

// One small quad drawn per instance, moved and coloured by per-instance data
// in a second vertex-buffer slot.
struct strInstanceCase {
    const char* name;
    uint32_t instances, startInstance, stepRate;
    bool drawn[3];   // quads at the three instance positions
};

class GpuInstanceTest : public GpuDrawTest, public ::testing::WithParamInterface<strInstanceCase> {};

TEST_P(GpuInstanceTest, PerInstanceDataMovesEachCopy)
{
    static constexpr const char* INSTANCE_VS = R"(#version 450
layout(location = 0) in vec3 in_POSITION;
layout(location = 9) in vec2 in_TEXCOORD1;
layout(location = 4) in vec4 in_COLOR0;
layout(location = 4) out vec4 out_COLOR0;
void main()
{
    gl_Position = vec4(in_POSITION.xy + in_TEXCOORD1, in_POSITION.z, 1.0);
    out_COLOR0 = in_COLOR0;
}
)";
    const strInstanceCase& c = GetParam();
    struct strInstance {
        float dx, dy;
        float r, g, b, a;
    };
    const strInstance instances[3] = {{0.0f, 0, 1, 0, 0, 1}, {0.75f, 0, 1, 0, 0, 1}, {1.5f, 0, 1, 0, 0, 1}};
    const float quad[6][3] = {{-1, 0.25f, 0.5f}, {-0.5f, 0.25f, 0.5f}, {-1, -0.25f, 0.5f},
                              {-1, -0.25f, 0.5f}, {-0.5f, 0.25f, 0.5f}, {-0.5f, -0.25f, 0.5f}};
    const gpu::InputElement elements[] = {
        {"POSITION", 0, gpu::Format::Rgb32F, 0, 0, gpu::InputRate::PerVertex, 0},
        {"TEXCOORD", 1, gpu::Format::Rg32F, 1, 0, gpu::InputRate::PerInstance, c.stepRate},
        {"COLOR", 0, gpu::Format::Rgba32F, 1, 8, gpu::InputRate::PerInstance, c.stepRate},
    };
    gpu::Buffer* buffers[2] = {MakeBuffer(gpu::BIND_VERTEX_BUFFER, quad, sizeof(quad)),
                               MakeBuffer(gpu::BIND_VERTEX_BUFFER, instances, sizeof(instances))};
    const uint32_t strides[2] = {sizeof(quad[0]), sizeof(strInstance)};
    const uint32_t offsets[2] = {0, 0};

    ClearBack(0, 0, 0, 1);
    m_ctx->SetInputLayout(Keep(s_device->CreateInputLayout(elements, 3)));
    m_ctx->SetVertexBuffers(0, 2, buffers, strides, offsets);
    m_ctx->SetShader(gpu::Stage::Vertex, MakeShader(gpu::Stage::Vertex, INSTANCE_VS));
    m_ctx->SetShader(gpu::Stage::Pixel, MakeShader(gpu::Stage::Pixel, COLOUR_PS));
    m_ctx->DrawInstanced(6, c.instances, 0, c.startInstance);

    const std::vector<uint8_t> rgba = ReadBack();
    const int probes[3] = {12, 48, 84};   // the quads' centres: x = -0.75, 0, 0.75
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Pixel(rgba, probes[i], H / 2).r, c.drawn[i] ? 255 : 0) << "instance position " << i;
}

INSTANTIATE_TEST_SUITE_P(Draws, GpuInstanceTest,
                         ::testing::Values(strInstanceCase{"All", 3, 0, 1, {true, true, true}},
                                           strInstanceCase{"FromSecond", 2, 1, 1, {false, true, true}},
                                           strInstanceCase{"StepRateTwo", 4, 0, 2, {true, true, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Eight vertices: a quad on the left (0-3), one on the right (4-7). The
// indices describe one quad; base vertex, start index and the buffer offset
// choose which.
struct strIndexedCase {
    const char* name;
    gpu::IndexFormat format;
    uint32_t bufferOffset;
    uint32_t startIndex;
    int32_t baseVertex;
    bool left, right;
};

class GpuIndexedTest : public GpuDrawTest, public ::testing::WithParamInterface<strIndexedCase> {};

TEST_P(GpuIndexedTest, IndicesPickTheQuad)
{
    const strIndexedCase& c = GetParam();
    std::vector<strColourVertex> vertices;
    for (float x0 : {-1.0f, 0.0f}) {
        const float x1 = x0 + 1.0f;
        for (const auto& [x, y] : {std::pair{x0, 1.0f}, {x1, 1.0f}, {x0, -1.0f}, {x1, -1.0f}})
            vertices.push_back({x, y, 0.5f, 1, 0, 0, 1});
    }
    const uint32_t quad[9] = {7, 7, 7, 0, 1, 2, 2, 1, 3};   // three leading pads
    std::vector<uint8_t> indices;
    for (uint32_t i : quad) {
        if (c.format == gpu::IndexFormat::Uint16) {
            const uint16_t v = static_cast<uint16_t>(i);
            indices.insert(indices.end(), reinterpret_cast<const uint8_t*>(&v), reinterpret_cast<const uint8_t*>(&v) + 2);
        } else {
            indices.insert(indices.end(), reinterpret_cast<const uint8_t*>(&i), reinterpret_cast<const uint8_t*>(&i) + 4);
        }
    }
    gpu::Buffer* vb = MakeBuffer(gpu::BIND_VERTEX_BUFFER, vertices.data(),
                                 static_cast<uint32_t>(vertices.size() * sizeof(strColourVertex)));
    gpu::Buffer* ib = MakeBuffer(gpu::BIND_INDEX_BUFFER, indices.data(), static_cast<uint32_t>(indices.size()));

    ClearBack(0, 0, 0, 1);
    UseColourPipeline();
    const uint32_t stride = sizeof(strColourVertex), offset = 0;
    m_ctx->SetVertexBuffers(0, 1, &vb, &stride, &offset);
    m_ctx->SetIndexBuffer(ib, c.format, c.bufferOffset);
    m_ctx->DrawIndexed(6, c.startIndex, c.baseVertex);

    const std::vector<uint8_t> rgba = ReadBack();
    EXPECT_EQ(Pixel(rgba, 20, 30).r, c.left ? 255 : 0);
    EXPECT_EQ(Pixel(rgba, 70, 30).r, c.right ? 255 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, GpuIndexedTest,
    ::testing::Values(strIndexedCase{"Short", gpu::IndexFormat::Uint16, 0, 3, 0, true, false},
                      strIndexedCase{"ShortBaseVertex", gpu::IndexFormat::Uint16, 0, 3, 4, false, true},
                      strIndexedCase{"ShortBufferOffset", gpu::IndexFormat::Uint16, 6, 0, 4, false, true},
                      strIndexedCase{"WideBaseVertex", gpu::IndexFormat::Uint32, 0, 3, 4, false, true},
                      strIndexedCase{"WideBufferOffset", gpu::IndexFormat::Uint32, 12, 0, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// GPU timers, both forms (the one for this renderer, and the query form): a
// timed draw reads a time above 0, a slot not timed reads 0 and a round that
// times nothing issues nothing; the null form reads 0.
TEST_F(GpuDrawTest, TimersTimeOnlyWhatIsTimed)
{
    UseColourPipeline();
    std::unique_ptr<gpu::GpuTimers> forms[2] = {gpu::CreateGpuTimers(), gpu::CreateQueryGpuTimers()};
    for (std::unique_ptr<gpu::GpuTimers>& timers : forms) {
        ASSERT_TRUE(timers->Measures());
        double ms[3] = {-1.0, -1.0, -1.0};
        DrawColour(Quad(-1, -1, 1, 1, 0.5f, 1, 0, 0, 1));
        timers->Read(ms, 3);
        EXPECT_EQ(timers->QueriesIssued(), 0u);
        EXPECT_EQ(ms[0], 0.0);

        timers->Begin(1);
        for (int i = 0; i < 20; ++i)
            DrawColour(Quad(-1, -1, 1, 1, 0.5f, 1, 0, 0, 1));
        timers->End(1);
        timers->End(2);   // never begun: stays untimed
        timers->Read(ms, 3);
        EXPECT_EQ(timers->QueriesIssued(), 2u);
        EXPECT_EQ(ms[0], 0.0);
        EXPECT_GT(ms[1], 0.0);
        EXPECT_EQ(ms[2], 0.0);

        // Read frees the slots: the next round without a Begin reads 0 again.
        timers->Read(ms, 3);
        EXPECT_EQ(ms[1], 0.0);
    }

    std::unique_ptr<gpu::GpuTimers> none = gpu::CreateNullGpuTimers();
    none->Begin(0);
    none->End(0);
    double ms = -1.0;
    none->Read(&ms, 1);
    EXPECT_FALSE(none->Measures());
    EXPECT_EQ(ms, 0.0);
    EXPECT_EQ(none->QueriesIssued(), 0u);
}

} // namespace
