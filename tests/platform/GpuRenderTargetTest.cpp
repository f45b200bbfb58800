// Rendering into textures: views of one mip of one slice as targets, sampling
// what was drawn, and the rule that a subresource bound as a target is never
// readable by the shader stages at the same time.

#include "GpuSampling.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace tvtest;
using gpu::Format;
using gpu::TextureKind;

using GpuRenderTargetTest = GpuSamplingTest;

// The back buffer's depth is readable as a shader resource only while it is
// not the bound depth target.
TEST_F(GpuRenderTargetTest, BackBufferDepthSamplesOnlyWhenNotBound)
{
    m_ctx->ClearDepthStencil(s_device->BackBufferDepth(), gpu::CLEAR_DEPTH, 0.25f, 0);
    gpu::DepthStencilDesc off;
    off.depthEnable = false;
    m_ctx->SetDepthStencilState(Keep(s_device->CreateDepthStencilState(off)), 0);
    gpu::Sampler* point = Keep(s_device->CreateSampler(PointSampler()));
    const std::string ps = SamplePs("sampler2D", "vec4(texture(tex, in_TEXCOORD0).r)");
    const float none[4] = {};
    // Bound as the depth target: the slot stays empty and reads zero.
    EXPECT_EQ(Pixel(DrawSampled(ps, s_device->BackBufferDepthResource(), point, none, 0, false), 5, 5).r, 0);

    gpu::RenderTargetView* rt = s_device->BackBufferTarget();
    m_ctx->SetRenderTargets(1, &rt, nullptr);
    const Rgba p = Pixel(DrawSampled(ps, s_device->BackBufferDepthResource(), point, none, 0, false), 5, 5);
    EXPECT_TRUE(Near(p.r, 64, 1)) << p;
}

// Draw into a texture, then sample it into the back buffer. Binding it as a
// target unbinds it from the pixel stage: a pass that samples it while it is
// the target reads nothing from it.
TEST_F(GpuRenderTargetTest, RenderToTextureThenSample)
{
    gpu::Texture* t = Keep(s_device->CreateTexture(
        {TextureKind::Tex2D, Format::Rgba8, 16, 16, 1, 1, 1, gpu::BIND_RENDER_TARGET | gpu::BIND_SHADER_RESOURCE},
        nullptr));
    ASSERT_NE(t, nullptr) << JoinedLogLines();
    gpu::RenderTargetView* rtv = Keep(s_device->CreateRenderTargetView(t, nullptr));
    gpu::ShaderResourceView* srv = WholeView(t);
    gpu::Sampler* point = Keep(s_device->CreateSampler(PointSampler()));
    const std::string ps = SamplePs("sampler2D", "texture(tex, in_TEXCOORD0)");
    const float none[4] = {};

    // Blue texture with a red top-left triangle.
    const float blue[4] = {0, 0, 1, 1};
    m_ctx->ClearRenderTarget(rtv, blue);
    m_ctx->SetRenderTargets(1, &rtv, nullptr);
    m_ctx->SetViewport({0, 0, 16, 16, 0, 1});
    UseColourPipeline();
    DrawColour({{-1, 1, 0.5f, 1, 0, 0, 1}, {1, 1, 0.5f, 1, 0, 0, 1}, {-1, -1, 0.5f, 1, 0, 0, 1}});
    float texel[4];
    ASSERT_TRUE(m_ctx->ReadTexel(t, 0, 0, 1, 1, texel));
    EXPECT_EQ(texel[0], 1.0f);
    ASSERT_TRUE(m_ctx->ReadTexel(t, 0, 0, 14, 14, texel));
    EXPECT_EQ(texel[2], 1.0f);

    BindBackBuffer();
    std::vector<uint8_t> rgba = DrawSampled(ps, srv, point, none, 0);
    EXPECT_TRUE(NearRgba(Pixel(rgba, 5, 5), RED, 0)) << Pixel(rgba, 5, 5);
    EXPECT_TRUE(NearRgba(Pixel(rgba, 90, 60), BLUE, 0)) << Pixel(rgba, 90, 60);

    // Now the texture is the target again while the pass samples it: the
    // view was unbound, so the pass writes what an empty slot reads, black.
    m_ctx->SetRenderTargets(1, &rtv, nullptr);
    m_ctx->SetViewport({0, 0, 16, 16, 0, 1});
    m_ctx->Draw(3, 0);
    ASSERT_TRUE(m_ctx->ReadTexel(t, 0, 0, 1, 1, texel));
    EXPECT_EQ(texel[0], 0.0f);
    // Binding the view while the texture is the target binds nothing either.
    m_ctx->SetShaderResources(gpu::Stage::Pixel, 0, 1, &srv);
    const float white[4] = {1, 1, 1, 1};
    m_ctx->ClearRenderTarget(rtv, white);
    m_ctx->Draw(3, 0);
    ASSERT_TRUE(m_ctx->ReadTexel(t, 0, 0, 8, 8, texel));
    EXPECT_EQ(texel[0], 0.0f);
}

// Drawing into one mip of one slice of each kind reaches exactly that
// subresource; a view in another format of the same size writes through it.
struct strTargetCase {
    const char* name;
    gpu::TextureDesc desc;
    gpu::TargetViewDesc view;
    uint32_t untouchedMip, untouchedSlice;
    int expected;   // red channel written for 0.5
};

class GpuTargetViewTest : public GpuSamplingTest, public ::testing::WithParamInterface<strTargetCase> {};

TEST_P(GpuTargetViewTest, DrawReachesTheViewedSubresource)
{
    static constexpr const char* HALF_PS = R"(#version 450
layout(location = 0) out vec4 out_Target0;
void main()
{
    out_Target0 = vec4(0.5, 1.0, 0.0, 1.0);
}
)";
    const strTargetCase& c = GetParam();
    gpu::TextureDesc desc = c.desc;
    desc.bindFlags = gpu::BIND_RENDER_TARGET | gpu::BIND_SHADER_RESOURCE;
    gpu::Texture* t = Keep(s_device->CreateTexture(desc, nullptr));
    ASSERT_NE(t, nullptr) << JoinedLogLines();
    gpu::RenderTargetView* rtv = Keep(s_device->CreateRenderTargetView(t, &c.view));
    ASSERT_NE(rtv, nullptr) << JoinedLogLines();
    // Everything black first, through views of each subresource.
    const float black[4] = {0, 0, 0, 0};
    for (uint32_t mip = 0; mip < gpu::GetDesc(t).mipLevels; ++mip) {
        const uint32_t slices = desc.kind == TextureKind::Tex3D ? std::max(1u, desc.depth >> mip) : desc.arraySize;
        for (uint32_t slice = 0; slice < slices; ++slice) {
            const gpu::TargetViewDesc vd = {Format::Unknown, mip, slice};
            m_ctx->ClearRenderTarget(Keep(s_device->CreateRenderTargetView(t, &vd)), black);
        }
    }

    const uint32_t size = std::max(1u, desc.width >> c.view.mip);
    m_ctx->SetRenderTargets(1, &rtv, nullptr);
    m_ctx->SetViewport({0, 0, float(size), float(size), 0, 1});
    m_ctx->SetShader(gpu::Stage::Vertex, MakeShader(gpu::Stage::Vertex, FULLSCREEN_VS));
    m_ctx->SetShader(gpu::Stage::Pixel, MakeShader(gpu::Stage::Pixel, HALF_PS));
    m_ctx->Draw(3, 0);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(m_ctx->ReadTexture(t, c.view.mip, c.view.slice, &bytes));
    ASSERT_EQ(bytes.size(), size_t(size) * size * 4);
    EXPECT_TRUE(Near(bytes[0], c.expected, 1) && bytes[1] == 255) << int(bytes[0]) << " " << int(bytes[1]);
    EXPECT_TRUE(Near(bytes[bytes.size() - 4], c.expected, 1));
    ASSERT_TRUE(m_ctx->ReadTexture(t, c.untouchedMip, c.untouchedSlice, &bytes));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), static_cast<long>(bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GpuTargetViewTest,
    ::testing::Values(
        strTargetCase{"Tex2DMip1", Desc(TextureKind::Tex2D, 8, 8, 1, 1, 2), {Format::Unknown, 1, 0}, 0, 0, 128},
        strTargetCase{"ArraySlice2", Desc(TextureKind::Tex2DArray, 8, 8, 1, 3, 1), {Format::Unknown, 0, 2}, 0, 1, 128},
        strTargetCase{"CubeFace3", Desc(TextureKind::Cube, 8, 8, 1, 6, 1), {Format::Unknown, 0, 3}, 0, 2, 128},
        strTargetCase{"Tex3DSlice1", Desc(TextureKind::Tex3D, 8, 8, 4, 1, 1), {Format::Unknown, 0, 1}, 0, 2, 128},
        strTargetCase{"SrgbViewEncodes", Desc(TextureKind::Tex2D, 8, 8, 1, 1, 2), {Format::Rgba8Srgb, 1, 0}, 0, 0,
                      188}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
