// Textures through the device: upload of every kind (pitched rows, mips,
// slices, compressed blocks), views of part of a texture, sRGB decoding and
// read-back.

#include "GpuSampling.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using namespace tvtest;
using gpu::Format;
using gpu::TextureKind;

using GpuTextureTest = GpuSamplingTest;

// --- every kind, uploaded from pitched rows and sampled at one mip / slice ---

struct strKindCase {
    // Used as the generated test's suffix, so it must be unique within the table.
    const char* name;
    gpu::TextureDesc desc;
    // The GLSL sampler type has to match the kind in desc, and expr has to pass the number of
    // coordinates that type takes.
    const char* samplerType;
    const char* expr;
    // Read by expr as probe.coord. Its meaning depends on the kind: normalised coordinates, with
    // the layer in z for a 2D array; a direction for a cube, with the cube's index in w for a cube
    // array.
    float coord[4];
    float lod;
    // Which SubColour to expect. The slice is the array layer, the cube face (cube index * 6 +
    // face for a cube array), or the depth slice within the chosen mip for a 3D texture.
    uint32_t expectMip, expectSlice;
};

class GpuTextureKindTest : public GpuSamplingTest, public ::testing::WithParamInterface<strKindCase> {};

// Fills every subresource with its own SubColour, uploads them all, samples one point and checks
// that the colour is that of the expected mip and slice.
TEST_P(GpuTextureKindTest, UploadedSubresourceIsSampled)
{
    const strKindCase& c = GetParam();
    const gpu::TextureDesc& d = c.desc;
    // Rows padded by 12 bytes and 3D slices by 20, to exercise the repacking.
    // A mip count of 0 asks for the full chain.
    uint32_t mips = d.mipLevels;
    // Counts the halvings of the larger side down to 1: 16 x 8 gives 16, 8, 4, 2, 1, so five
    // levels.
    if (mips == 0)
        for (uint32_t size = std::max(d.width, d.height); size; size >>= 1)
            ++mips;
    // Owns the texel bytes that subs points into, so it has to outlive the CreateTexture call.
    std::vector<std::vector<uint8_t>> storage;
    std::vector<gpu::SubresourceData> subs;
    storage.reserve(d.arraySize * mips);
    // All mips of slice 0 come first, then those of slice 1, so a subresource sits at slice * mips
    // + mip. CreateTexture gets a bare pointer and relies on this order.
    for (uint32_t slice = 0; slice < d.arraySize; ++slice)
        for (uint32_t mip = 0; mip < mips; ++mip) {
            // The shorter side reaches 1 before the longer one and must stay there: mip 4 of 16 x
            // 8 would otherwise have a height of 8 >> 4 = 0.
            const uint32_t w = std::max(1u, d.width >> mip), h = std::max(1u, d.height >> mip);
            // Only a 3D texture has depth slices, and their number halves with each mip; array
            // layers do not shrink and are handled by the outer loop.
            const uint32_t depth = d.kind == TextureKind::Tex3D ? std::max(1u, d.depth >> mip) : 1;
            // An 8 x 8 level gets a row pitch of 8 * 4 + 12 = 44 and a slice pitch of 44 * 8 + 20
            // = 372.
            const uint32_t rowPitch = w * 4 + 12, slicePitch = rowPitch * h + 20;
            // The padding keeps the 0xEE filler. SubColour has a blue of 200 and never 238, so an
            // upload that ignored a pitch and took in padding would put wrong colours into the
            // texture.
            std::vector<uint8_t> bytes(static_cast<size_t>(slicePitch) * depth, 0xEE);
            for (uint32_t z = 0; z < depth; ++z)
                for (uint32_t y = 0; y < h; ++y)
                    for (uint32_t x = 0; x < w; ++x) {
                        // A 3D texture has one array slice, so its depth slices are told apart by
                        // z instead.
                        const Rgba col = SubColour(mip, d.kind == TextureKind::Tex3D ? z : slice);
                        uint8_t* p = &bytes[z * slicePitch + y * rowPitch + x * 4];
                        p[0] = static_cast<uint8_t>(col.r);
                        p[1] = static_cast<uint8_t>(col.g);
                        p[2] = static_cast<uint8_t>(col.b);
                        p[3] = static_cast<uint8_t>(col.a);
                    }
            storage.push_back(std::move(bytes));
            // The pointer is read from the stored vector, after the move, since bytes no longer
            // owns the buffer.
            subs.push_back({storage.back().data(), rowPitch, slicePitch});
        }
    gpu::Texture* t = Keep(s_device->CreateTexture(d, subs.data()));
    ASSERT_NE(t, nullptr) << JoinedLogLines();

    gpu::Sampler* point = Keep(s_device->CreateSampler(PointSampler()));
    // The coordinate and LOD are the same for every pixel, so the image is one flat colour and the
    // centre pixel is enough.
    const std::vector<uint8_t> rgba = DrawSampled(SamplePs(c.samplerType, c.expr), WholeView(t), point, c.coord, c.lod);
    const Rgba p = Pixel(rgba, W / 2, H / 2);
    EXPECT_TRUE(NearRgba(p, SubColour(c.expectMip, c.expectSlice), 0)) << p;
}

// Coordinates are picked to fall well inside a texel. Tex3DSlice2 has z 0.625 * 4 = 2.5, so slice
// 2; Tex3DMip1 has two slices left and 0.75 * 2 = 1.5, so slice 1. A cube direction picks the face
// of its largest component: (0.1, -1, 0.2) is -Y, face 3. In the cube array, cube 1 with +X is
// layer 1 * 6 + 0 = 6.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GpuTextureKindTest,
    ::testing::Values(
        strKindCase{"Tex1DMip1", Desc(TextureKind::Tex1D, 8, 1, 1, 1, 2), "sampler1D",
                    "textureLod(tex, probe.coord.x, probe.lod.x)", {0.3f, 0, 0, 0}, 1, 1, 0},
        strKindCase{"Tex2DMip2", Desc(TextureKind::Tex2D, 16, 8, 1, 1, 0), "sampler2D",
                    "textureLod(tex, probe.coord.xy, probe.lod.x)", {0.3f, 0.6f, 0, 0}, 2, 2, 0},
        strKindCase{"Tex2DLastMip", Desc(TextureKind::Tex2D, 16, 8, 1, 1, 0), "sampler2D",
                    "textureLod(tex, probe.coord.xy, probe.lod.x)", {0.3f, 0.6f, 0, 0}, 4, 4, 0},
        strKindCase{"ArraySlice2Mip1", Desc(TextureKind::Tex2DArray, 8, 8, 1, 3, 2), "sampler2DArray",
                    "textureLod(tex, probe.coord.xyz, probe.lod.x)", {0.5f, 0.5f, 2, 0}, 1, 1, 2},
        strKindCase{"CubeNegativeY", Desc(TextureKind::Cube, 8, 8, 1, 6, 1), "samplerCube",
                    "textureLod(tex, probe.coord.xyz, probe.lod.x)", {0.1f, -1, 0.2f, 0}, 0, 0, 3},
        strKindCase{"CubePositiveZ", Desc(TextureKind::Cube, 8, 8, 1, 6, 1), "samplerCube",
                    "textureLod(tex, probe.coord.xyz, probe.lod.x)", {0.1f, 0.2f, 1, 0}, 0, 0, 4},
        strKindCase{"CubeArraySecondCubePositiveX", Desc(TextureKind::CubeArray, 4, 4, 1, 12, 1), "samplerCubeArray",
                    "textureLod(tex, probe.coord, probe.lod.x)", {1, 0.1f, 0.2f, 1}, 0, 0, 6},
        strKindCase{"Tex3DSlice2", Desc(TextureKind::Tex3D, 4, 4, 4, 1, 1), "sampler3D",
                    "textureLod(tex, probe.coord.xyz, probe.lod.x)", {0.5f, 0.5f, 0.625f, 0}, 0, 0, 2},
        strKindCase{"Tex3DMip1", Desc(TextureKind::Tex3D, 4, 4, 4, 1, 2), "sampler3D",
                    "textureLod(tex, probe.coord.xyz, probe.lod.x)", {0.5f, 0.5f, 0.75f, 0}, 1, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Views of part of a texture: one slice of an array as a 2D texture, the
// mips from 1 down; and a view of mip 0 stays readable while mip 1 of the same
// texture is the target (a downsampling pass).
TEST_F(GpuTextureTest, PartialViewsSeeTheirRangeAndStayReadableBesideTheirTarget)
{
    gpu::TextureDesc desc = Desc(TextureKind::Tex2DArray, 8, 8, 1, 3, 2);
    // Mip 1 is drawn into at the end of the test, which needs this flag on top of the sampling one
    // from Desc.
    desc.bindFlags |= gpu::BIND_RENDER_TARGET;
    std::vector<std::vector<uint8_t>> storage;
    std::vector<gpu::SubresourceData> subs;
    for (uint32_t slice = 0; slice < 3; ++slice)
        for (uint32_t mip = 0; mip < 2; ++mip) {
            const Rgba c = SubColour(mip, slice);
            storage.emplace_back();
            // Texels per level: 64 >> 0 = 64 for 8 x 8, and 64 >> 2 = 16 for 4 x 4.
            for (uint32_t i = 0; i < (64u >> (2 * mip)); ++i)
                storage.back().insert(storage.back().end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), uint8_t(c.a)});
        }
    // The pointers are collected only after storage is complete, so its growth cannot matter.
    for (const std::vector<uint8_t>& level : storage)
        subs.push_back({level.data(), 0, 0});
    gpu::Texture* t = Keep(s_device->CreateTexture(desc, subs.data()));
    ASSERT_NE(t, nullptr) << JoinedLogLines();
    gpu::Sampler* point = Keep(s_device->CreateSampler(PointSampler()));
    const std::string ps = SamplePs("sampler2D", "textureLod(tex, in_TEXCOORD0, 0.0)");
    const float none[4] = {};

    // The first view shows slice 2 from mip 0, the second slice 1 from mip 1. The shaders ask for
    // LOD 0 and layer 0, which count from the start of the view, so the expected colours are
    // SubColour(0, 2) = (58, 30, 200) and SubColour(1, 1) = (39, 80, 200).
    const struct {
        gpu::ShaderResourceViewDesc view;
        uint32_t mip, slice;
    } cases[] = {{{TextureKind::Tex2D, Format::Unknown, 0, 0, 2, 1}, 0, 2},
                 {{TextureKind::Tex2DArray, Format::Unknown, 1, 0, 1, 1}, 1, 1}};
    for (const auto& c : cases) {
        gpu::ShaderResourceView* v = Keep(s_device->CreateShaderResourceView(t, &c.view));
        ASSERT_NE(v, nullptr) << JoinedLogLines();
        // The sampler type in the shader has to agree with the view's kind, not with the kind of
        // the texture behind it.
        const std::string sample = c.view.kind == TextureKind::Tex2D
                                       ? ps
                                       : SamplePs("sampler2DArray", "textureLod(tex, vec3(in_TEXCOORD0, 0.0), 0.0)");
        const Rgba p = Pixel(DrawSampled(sample, v, point, none, 0), W / 2, H / 2);
        EXPECT_TRUE(NearRgba(p, SubColour(c.mip, c.slice), 0)) << p;
    }

    // Mip 0 of slice 0 drawn into mip 1 of slice 0.
    const gpu::ShaderResourceViewDesc top = {TextureKind::Tex2D, Format::Unknown, 0, 1, 0, 1};
    // Mip 1 of slice 0, in the texture's own format. It does not overlap the source view, which is
    // limited to mip 0.
    const gpu::TargetViewDesc below = {Format::Unknown, 1, 0};
    gpu::ShaderResourceView* source = Keep(s_device->CreateShaderResourceView(t, &top));
    gpu::RenderTargetView* target = Keep(s_device->CreateRenderTargetView(t, &below));
    // This pass does not go through DrawSampled, so it leans on what the last call left bound: the
    // full-screen vertex shader, no input layout and the point sampler at unit 0. No depth target
    // is given, as the back buffer's does not belong with this one.
    m_ctx->SetRenderTargets(1, &target, nullptr);
    m_ctx->SetShaderResources(gpu::Stage::Pixel, 0, 1, &source);
    // Mip 1 of an 8 x 8 texture is 4 x 4; the back buffer's viewport would not fit it.
    m_ctx->SetViewport({0, 0, 4, 4, 0, 1});
    // The last case above left the array shader bound, while the source is a plain 2D view.
    m_ctx->SetShader(gpu::Stage::Pixel, MakeShader(gpu::Stage::Pixel, ps.c_str()));
    m_ctx->Draw(3, 0);
    float texel[4];
    ASSERT_TRUE(m_ctx->ReadTexel(t, 1, 0, 2, 2, texel));
    // Green was 80 in mip 1 as uploaded and must now be 30, the value of mip 0, so a draw that
    // wrote nothing fails here.
    EXPECT_NEAR(texel[1] * 255.0f, SubColour(0, 0).g, 0.5f);
}

// One BC1 block: red and blue end points, each row using one palette entry.
TEST_F(GpuTextureTest, Bc1BlockDecodesToItsPalette)
{
    // End points are little-endian, so 0x00, 0xF8 is 0xF800. Each of the last four bytes is one
    // row of four 2-bit indices: 0x55 is 01 01 01 01, the whole row on colour 1.
    const uint8_t block[8] = {0x00, 0xF8,  // colour 0: 565 red
                              0x1F, 0x00,  // colour 1: 565 blue (below colour 0: four-colour mode)
                              0x00, 0x55, 0xAA, 0xFF};   // rows of indices 0, 1, 2, 3
    // The pitch counts rows of blocks, not of texels: one 8-byte block covers all four texel rows.
    const gpu::SubresourceData sub = {block, 8, 0};
    gpu::Texture* t = Keep(s_device->CreateTexture({TextureKind::Tex2D, Format::Bc1, 4, 4, 1, 1, 1,
                                                   gpu::BIND_SHADER_RESOURCE}, &sub));
    ASSERT_NE(t, nullptr) << JoinedLogLines();
    gpu::Sampler* point = Keep(s_device->CreateSampler(PointSampler()));
    const float none[4] = {};
    const std::vector<uint8_t> rgba =
        DrawSampled(SamplePs("sampler2D", "texture(tex, in_TEXCOORD0)"), WholeView(t), point, none, 0);
    // Palette: colour 0, colour 1, 2/3 c0 + 1/3 c1, 1/3 c0 + 2/3 c1.
    const Rgba rows[4] = {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            // Each texel covers a quarter of the back buffer each way; adding W / 8 and H / 8
            // lands on its middle, away from the borders.
            const Rgba p = Pixel(rgba, col * W / 4 + W / 8, row * H / 4 + H / 8);
            // The small tolerance leaves room for how a decoder rounds the two interpolated
            // colours; the rows themselves are at least 85 apart in red.
            EXPECT_TRUE(NearRgba(p, rows[row], 3)) << "texel " << col << "," << row << " " << p;
        }
    std::vector<uint8_t> back;
    ASSERT_TRUE(m_ctx->ReadTexture(t, 0, 0, &back));
    // The read-back is in the texture's own format, so the compressed block must return byte for
    // byte, not as decoded texels.
    EXPECT_EQ(back, std::vector<uint8_t>(block, block + 8));

    // Compressed faces of a cube (a sky box) upload per face the same way;
    // the face sampled along +Y is face 2.
    uint8_t faces[6][8];
    gpu::SubresourceData faceData[6];
    for (int f = 0; f < 6; ++f) {
        std::memcpy(faces[f], block, 8);
        // Bytes 4 to 7 are the index rows. 0x00 picks colour 0, red, everywhere, so only face 2 is
        // blue and a mix-up of faces shows.
        faces[f][4] = faces[f][5] = faces[f][6] = faces[f][7] = f == 2 ? 0x55 : 0x00;   // face 2 all blue
        faceData[f] = {faces[f], 0, 0};
    }
    gpu::Texture* cube = Keep(s_device->CreateTexture({TextureKind::Cube, Format::Bc1, 4, 4, 1, 6, 1,
                                                      gpu::BIND_SHADER_RESOURCE}, faceData));
    ASSERT_NE(cube, nullptr) << JoinedLogLines();
    // The y component is the largest and positive, which selects the +Y face.
    const float up[4] = {0.1f, 1, 0.2f, 0};
    const Rgba p = Pixel(DrawSampled(SamplePs("samplerCube", "textureLod(tex, probe.coord.xyz, 0.0)"),
                                     WholeView(cube), point, up, 0),
                         W / 2, H / 2);
    EXPECT_TRUE(NearRgba(p, {0, 0, 255, 255}, 3)) << p;
    // For a cube the slice argument is the face.
    ASSERT_TRUE(m_ctx->ReadTexture(cube, 0, 2, &back));
    EXPECT_EQ(back, std::vector<uint8_t>(faces[2], faces[2] + 8));
}

// One texel of each colour format read back as floats (what the game does
// for a luminance value), and the whole level as bytes in the texture's format.
struct strTexelCase {
    const char* name;
    Format format;
    // Exactly one texel in the memory layout of the format; its length also serves as the texel
    // size when the test builds its row.
    std::vector<uint8_t> bytes;
    // In red, green, blue, alpha order whatever the byte order; channels the format lacks read as
    // 0, and a missing alpha as 1.
    float expected[4];
};

class GpuTexelTest : public GpuSamplingTest, public ::testing::WithParamInterface<strTexelCase> {};

// Uploads a two-texel row, then reads it back twice: one texel converted to floats, and the whole
// level as raw bytes.
TEST_P(GpuTexelTest, ReadsBackWhatWasUploaded)
{
    const strTexelCase& c = GetParam();
    // 2 x 1: the texel under test at x = 1.
    std::vector<uint8_t> data(c.bytes.size(), 0);
    // The texel at x = 0 is all zero bytes, so a read that ignored x would miss the expected
    // values.
    data.insert(data.end(), c.bytes.begin(), c.bytes.end());
    const gpu::SubresourceData sub = {data.data(), 0, 0};
    gpu::Texture* t = Keep(s_device->CreateTexture({TextureKind::Tex2D, c.format, 2, 1, 1, 1, 1,
                                                   gpu::BIND_SHADER_RESOURCE}, &sub));
    ASSERT_NE(t, nullptr) << JoinedLogLines();
    float texel[4];
    ASSERT_TRUE(m_ctx->ReadTexel(t, 0, 0, 1, 0, texel));
    // The tolerance of 0.001 is below one 8-bit step (1 / 255 is about 0.0039), so a channel off
    // by one fails.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(texel[i], c.expected[i], 1e-3) << "channel " << i;
    std::vector<uint8_t> level;
    ASSERT_TRUE(m_ctx->ReadTexture(t, 0, 0, &level));
    EXPECT_EQ(level, data);
}

// Writes each value with its lowest byte first, width bytes apiece: 0x3C00 at width 2 becomes
// 0x00, 0x3C. Bits above the width are dropped.
std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> values, size_t width)
{
    std::vector<uint8_t> out;
    for (uint32_t v : values)
        for (size_t i = 0; i < width; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

// Copies the floats as they lie in memory, four bytes each, in the machine's own byte order.
std::vector<uint8_t> Floats(std::initializer_list<float> values)
{
    std::vector<uint8_t> out(values.size() * 4);
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

// The 16F rows hold half-float bit patterns: 0x3C00 is 1, 0x3800 is 0.5, 0x3400 is 0.25 and 0xC000
// is -2. Bgra8 stores blue first, so the bytes 0x10, 0x20, 0x30, 0x40 come back with red 0x30 and
// blue 0x10.
INSTANTIATE_TEST_SUITE_P(
    Formats, GpuTexelTest,
    ::testing::Values(
        strTexelCase{"R8", Format::R8, Bytes({0x40}, 1), {0x40 / 255.0f, 0, 0, 1}},
        strTexelCase{"Rg8", Format::Rg8, Bytes({0x40, 0x80}, 1), {0x40 / 255.0f, 0x80 / 255.0f, 0, 1}},
        strTexelCase{"Rgba8", Format::Rgba8, Bytes({1, 2, 3, 4}, 1), {1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 4 / 255.0f}},
        strTexelCase{"Bgra8", Format::Bgra8, Bytes({0x10, 0x20, 0x30, 0x40}, 1),
                     {0x30 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f, 0x40 / 255.0f}},
        strTexelCase{"R16", Format::R16, Bytes({0x8000}, 2), {0x8000 / 65535.0f, 0, 0, 1}},
        strTexelCase{"R16F", Format::R16F, Bytes({0x3C00}, 2), {1, 0, 0, 1}},
        strTexelCase{"Rg16F", Format::Rg16F, Bytes({0x3800, 0xC000}, 2), {0.5f, -2, 0, 1}},
        strTexelCase{"Rgba16F", Format::Rgba16F, Bytes({0x3C00, 0x3800, 0xC000, 0x3400}, 2), {1, 0.5f, -2, 0.25f}},
        strTexelCase{"R32F", Format::R32F, Floats({3.5f}), {3.5f, 0, 0, 1}},
        strTexelCase{"Rg32F", Format::Rg32F, Floats({1.5f, -4}), {1.5f, -4, 0, 1}},
        strTexelCase{"Rgba32F", Format::Rgba32F, Floats({1, 2, 3, 4}), {1, 2, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

// sRGB textures decode when sampled.
TEST_F(GpuTextureTest, SrgbTextureDecodesWhenSampled)
{
    // The three colour channels are equal, so the same bytes serve both the RGBA and the BGRA
    // order.
    const uint8_t texel[4] = {188, 188, 188, 255};   // sRGB 188 is linear 0.5
    const gpu::SubresourceData sub = {texel, 4, 0};
    for (Format format : {Format::Rgba8Srgb, Format::Bgra8Srgb}) {
        gpu::Texture* t = Keep(s_device->CreateTexture({TextureKind::Tex2D, format, 1, 1, 1, 1, 1,
                                                       gpu::BIND_SHADER_RESOURCE}, &sub));
        ASSERT_NE(t, nullptr) << JoinedLogLines();
        const float none[4] = {};
        const Rgba p = Pixel(DrawSampled(SamplePs("sampler2D", "texture(tex, in_TEXCOORD0)"), WholeView(t),
                                         Keep(s_device->CreateSampler(PointSampler())), none, 0),
                             W / 2, H / 2);
        // Linear 0.5 is written as about 128, while an undecoded texel would give 188. Alpha is
        // not sRGB encoded and stays 255.
        EXPECT_TRUE(NearRgba(p, {128, 128, 128, 255}, 1)) << p << (format == Format::Rgba8Srgb ? " Rgba8Srgb" : " Bgra8Srgb");
    }
}

} // namespace
