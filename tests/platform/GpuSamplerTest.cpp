// Sampler objects: address modes with a border colour, LOD bias,
// anisotropic filtering and depth comparison.

#include "GpuSampling.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace tvtest;
using gpu::AddressMode;
using gpu::Format;
using gpu::TextureKind;

using GpuSamplerTest = GpuSamplingTest;

// One row of the address-mode table: a sampler mode, a horizontal coordinate outside 0..1 and the
// colour that mode must fetch. The name becomes the suffix of the generated test name, so it has
// to be unique and usable in an identifier.
struct strAddressCase {
    const char* name;
    AddressMode mode;
    float u;
    Rgba expected;
};

class GpuAddressTest : public GpuSamplingTest, public ::testing::WithParamInterface<strAddressCase> {};

// A 2 x 2 texture (red, green / blue, white) sampled on its top row outside
// 0..1 horizontally.
TEST_P(GpuAddressTest, AddressModeMapsOutsideCoordinates)
{
    const strAddressCase& c = GetParam();
    // Row by row from the top, four bytes a texel, which makes the row pitch below 2 * 4 = 8. The
    // four colours differ, so a coordinate mapped to the wrong texel shows up.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const gpu::SubresourceData sub = {texels, 8, 0};
    gpu::Texture* t = Keep(s_device->CreateTexture(Desc(TextureKind::Tex2D, 2, 2, 1, 1, 1), &sub));
    // The mode is set on all three axes, but v stays at 0.25, inside the texture, so only u puts
    // it to work.
    gpu::SamplerDesc desc = PointSampler(c.mode);
    desc.borderColour[0] = desc.borderColour[1] = 1.0f;   // yellow
    desc.borderColour[2] = 0.0f;
    const float coord[4] = {c.u, 0.25f, 0, 0};
    // The coordinate comes from the constant buffer rather than the interpolated TEXCOORD0, so the
    // whole back buffer gets one colour and the centre pixel stands for it.
    const Rgba p = Pixel(DrawSampled(SamplePs("sampler2D", "textureLod(tex, probe.coord.xy, 0.0)"), WholeView(t),
                                     Keep(s_device->CreateSampler(desc)), coord, 0),
                         W / 2, H / 2);
    EXPECT_TRUE(NearRgba(p, c.expected, 0)) << p;
}

// With two texels, u below 0.5 is the red one and u above it the green one. Wrap takes 1.25 to
// 0.25 (red) and -0.25 to 0.75 (green); Mirror takes 1.25 to 0.75 and -0.25 to 0.25. MirrorOnce
// reflects around 0 and then clamps, so -1.25 becomes 1.25 and ends on the right edge, green.
INSTANTIATE_TEST_SUITE_P(Modes, GpuAddressTest,
                         ::testing::Values(strAddressCase{"WrapAbove", AddressMode::Wrap, 1.25f, RED},
                                           strAddressCase{"WrapBelow", AddressMode::Wrap, -0.25f, GREEN},
                                           strAddressCase{"MirrorAbove", AddressMode::Mirror, 1.25f, GREEN},
                                           strAddressCase{"MirrorBelow", AddressMode::Mirror, -0.25f, RED},
                                           strAddressCase{"ClampAbove", AddressMode::Clamp, 1.25f, GREEN},
                                           strAddressCase{"ClampBelow", AddressMode::Clamp, -0.25f, RED},
                                           strAddressCase{"BorderAbove", AddressMode::Border, 1.25f, YELLOW},
                                           strAddressCase{"BorderBelow", AddressMode::Border, -0.25f, YELLOW},
                                           strAddressCase{"MirrorOnceBelow", AddressMode::MirrorOnce, -0.25f, RED},
                                           strAddressCase{"MirrorOnceFarBelow", AddressMode::MirrorOnce, -1.25f, GREEN}),
                         [](const auto& info) { return std::string(info.param.name); });

// A full-screen pass over a 64 x 64 texture lands on mip 0; a LOD bias of 1
// moves it to mip 1. An anisotropic sampler samples too.
TEST_F(GpuSamplerTest, LodBiasSelectsACoarserMip)
{
    const gpu::TextureDesc desc = Desc(TextureKind::Tex2D, 64, 64, 1, 1, 3);
    std::vector<std::vector<uint8_t>> levels;
    gpu::SubresourceData subs[3];
    for (uint32_t mip = 0; mip < 3; ++mip) {
        // Each level has a single colour, so filtering inside a level cannot alter the result;
        // green tells the levels apart with 30, 80 and 130.
        const Rgba c = SubColour(mip, 0);
        const uint32_t size = 64 >> mip;
        levels.emplace_back();
        for (uint32_t i = 0; i < size * size; ++i)
            levels.back().insert(levels.back().end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)});
        // The pointer is taken once the level is filled. When the outer vector grows later it
        // moves the inner vectors, which keep their heap buffers, so earlier pointers stay valid.
        subs[mip] = {levels.back().data(), 0, 0};
    }
    gpu::ShaderResourceView* view = WholeView(Keep(s_device->CreateTexture(desc, subs)));
    // The implicit-LOD lookup is needed here: the level follows from the screen derivatives of
    // TEXCOORD0, and the sampler's bias is added to that.
    const std::string ps = SamplePs("sampler2D", "texture(tex, in_TEXCOORD0)");
    const float none[4] = {};

    gpu::SamplerDesc biased = PointSampler();
    biased.mipLodBias = 1.0f;
    gpu::SamplerDesc anisotropic;
    anisotropic.anisotropic = true;
    anisotropic.maxAnisotropy = 8;
    const struct {
        gpu::SamplerDesc desc;
        uint32_t mip;
    } cases[] = {{PointSampler(), 0}, {biased, 1}, {anisotropic, 0}};
    for (const auto& c : cases) {
        const Rgba p = Pixel(DrawSampled(ps, view, Keep(s_device->CreateSampler(c.desc)), none, 0), W / 2, H / 2);
        EXPECT_TRUE(NearRgba(p, SubColour(c.mip, 0), 1)) << "mip " << c.mip << " " << p;
    }
}

// A depth texture drawn to through its depth-stencil view, then sampled by a
// comparison sampler through its shader-resource view.
TEST_F(GpuSamplerTest, ComparisonSamplerComparesDepth)
{
    // Both bind flags are needed, as the same texture is cleared through a depth-stencil view and
    // then read by the shader.
    gpu::Texture* depth = Keep(s_device->CreateTexture(
        {TextureKind::Tex2D, Format::D32F, 8, 8, 1, 1, 1, gpu::BIND_DEPTH_STENCIL | gpu::BIND_SHADER_RESOURCE},
        nullptr));
    ASSERT_NE(depth, nullptr) << JoinedLogLines();
    // Every texel now holds 0.5. DrawSampled clears the back buffer's own depth, not this texture,
    // so the value lasts through all the cases.
    m_ctx->ClearDepthStencil(Keep(s_device->CreateDepthStencilView(depth, nullptr)), gpu::CLEAR_DEPTH, 0.5f, 0);
    gpu::ShaderResourceView* view = WholeView(depth);
    // For a shadow sampler the third coordinate is the reference, and the lookup returns the
    // comparison result as one float, spread here over all four channels.
    const std::string ps = SamplePs("sampler2DShadow", "vec4(texture(tex, vec3(in_TEXCOORD0, probe.coord.x)))");

    // The reference is the left operand: 0.4 <= 0.5 passes and gives 255, 0.6 <= 0.5 fails and
    // gives 0, and Greater turns both around.
    const struct {
        gpu::CompareFunc func;
        float reference;
        int expected;
    } cases[] = {{gpu::CompareFunc::LessEqual, 0.4f, 255},
                 {gpu::CompareFunc::LessEqual, 0.6f, 0},
                 {gpu::CompareFunc::Greater, 0.6f, 255},
                 {gpu::CompareFunc::Greater, 0.4f, 0}};
    for (const auto& c : cases) {
        gpu::SamplerDesc desc = PointSampler();
        desc.comparison = true;
        desc.compareFunc = c.func;
        const float coord[4] = {c.reference, 0, 0, 0};
        const Rgba p = Pixel(DrawSampled(ps, view, Keep(s_device->CreateSampler(desc)), coord, 0), W / 2, H / 2);
        // Red alone is enough, since the shader writes the same value to each channel.
        EXPECT_EQ(p.r, c.expected) << "reference " << c.reference;
    }
}

} // namespace
