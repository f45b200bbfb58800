// Block-compressed textures on the headless driver: our decoders against the
// driver's own decoding of random blocks of every format and mode, and one
// BC7 texture (mips, slices, a partial update, an sRGB view) uploaded
// compressed and decoded, read back the same.

#include "GpuSampling.h"

#include "platform/gpu/BlockDecode.h"
#include "platform/gpu/GlFunctions.h"
#include "platform/gpu/GpuObjects.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

using namespace tvtest;
using gpu::Format;
using gpu::TextureKind;

constexpr uint32_t SIZE = 64;   // texels a side: 16 x 16 blocks

// The block mode each test block takes, cycling through them all.
constexpr uint8_t BC6H_MODE_CODES[] = {0x00, 0x01, 0x02, 0x06, 0x0A, 0x0E, 0x12, 0x16,
                                       0x1A, 0x1E, 0x03, 0x07, 0x0B, 0x0F, 0x13, 0x1F};

uint32_t BlockBytes(Format format)
{
    return format == Format::Bc1 || format == Format::Bc4 || format == Format::Bc4Snorm ? 8 : 16;
}

// Random blocks for a size x size level; BC6H and BC7 blocks take each mode
// in turn (BC7 includes the reserved one).
std::vector<uint8_t> RandomBlocks(Format format, uint32_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    const uint32_t count = ((size + 3) / 4) * ((size + 3) / 4);
    std::vector<uint8_t> bytes(count * BlockBytes(format));
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t& first = bytes[i * BlockBytes(format)];
        if (format == Format::Bc7 || format == Format::Bc7Srgb) {
            const uint32_t mode = i % 9;   // 8: the reserved mode
            first = mode == 8 ? 0 : static_cast<uint8_t>((first & ~((2u << mode) - 1)) | (1u << mode));
        } else if (format == Format::Bc6hUf || format == Format::Bc6hSf) {
            const uint8_t code = BC6H_MODE_CODES[i % sizeof(BC6H_MODE_CODES)];
            first = static_cast<uint8_t>(code < 2 ? (first & ~3u) | code : (first & ~31u) | code);
        }
    }
    return bytes;
}

class GpuBlockTextureTest : public GpuSamplingTest {
protected:
    void SetUp() override
    {
        GpuSamplingTest::SetUp();
        m_SavedMode = gpu::GetBlockTextures();
    }

    void TearDown() override
    {
        gpu::SetBlockTextures(m_SavedMode);
        GpuSamplingTest::TearDown();
    }

    gpu::Texture* MakeTexture(gpu::BlockTextures mode, const gpu::TextureDesc& desc,
                              const std::vector<std::vector<uint8_t>>& levels)
    {
        gpu::SetBlockTextures(mode);
        std::vector<gpu::SubresourceData> subs;
        for (const std::vector<uint8_t>& level : levels)
            subs.push_back({level.data(), 0, 0});
        gpu::Texture* t = Keep(s_device->CreateTexture(desc, subs.data()));
        EXPECT_NE(t, nullptr) << JoinedLogLines();
        return t;
    }

    // Every texel of one mip level of one slice of the view as the shader
    // fetches it, drawn into a float target: r, g, b, a for each, rows top first.
    std::vector<float> Fetch(gpu::ShaderResourceView* view, bool array, uint32_t mip, uint32_t slice, uint32_t w,
                             uint32_t h)
    {
        gpu::Texture* target = Keep(s_device->CreateTexture(
            {TextureKind::Tex2D, Format::Rgba32F, w, h, 1, 1, 1, gpu::BIND_RENDER_TARGET}, nullptr));
        gpu::RenderTargetView* rtv = Keep(s_device->CreateRenderTargetView(target, nullptr));
        const std::string fetch = array ? "texelFetch(tex, ivec3(ivec2(gl_FragCoord.xy), int(probe.coord.z)), "
                                          "int(probe.lod.x))"
                                        : "texelFetch(tex, ivec2(gl_FragCoord.xy), int(probe.lod.x))";
        const float coord[4] = {0, 0, float(slice), 0};
        const float probe[8] = {coord[0], coord[1], coord[2], coord[3], float(mip), 0, 0, 0};
        gpu::Buffer* cb = MakeBuffer(gpu::BIND_CONSTANT_BUFFER, probe, sizeof(probe));
        m_ctx->SetRenderTargets(1, &rtv, nullptr);
        m_ctx->SetViewport({0, 0, float(w), float(h), 0, 1});
        m_ctx->SetInputLayout(nullptr);
        m_ctx->SetShader(gpu::Stage::Vertex, MakeShader(gpu::Stage::Vertex, FULLSCREEN_VS));
        m_ctx->SetShader(gpu::Stage::Pixel,
                         MakeShader(gpu::Stage::Pixel, SamplePs(array ? "sampler2DArray" : "sampler2D",
                                                                fetch.c_str()).c_str()));
        m_ctx->SetConstantBuffers(gpu::Stage::Pixel, 0, 1, &cb);
        m_ctx->SetShaderResources(gpu::Stage::Pixel, 0, 1, &view);
        m_ctx->Draw(3, 0);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(m_ctx->ReadTexture(target, 0, 0, &bytes));
        std::vector<float> texels(bytes.size() / 4);
        std::memcpy(texels.data(), bytes.data(), bytes.size());
        BindBackBuffer();
        return texels;
    }

    gpu::BlockTextures m_SavedMode = gpu::BlockTextures::ByRenderer;
};

// The level of `blocks` as the driver decodes it itself: a GL texture of the
// format read back as floats (r, g, b, a for each texel, rows top first).
std::vector<float> DriverTexels(Format format, const std::vector<uint8_t>& blocks, uint32_t size)
{
    GLuint name = 0;
    plat::gl::CreateTextures(GL_TEXTURE_2D, 1, &name);
    const GLsizei s = static_cast<GLsizei>(size);
    plat::gl::TextureStorage2D(name, 1, gpu::FormatInfo(format).internalFormat, s, s);
    plat::gl::CompressedTextureSubImage2D(name, 0, 0, 0, s, s, gpu::FormatInfo(format).internalFormat,
                                    static_cast<GLsizei>(blocks.size()), blocks.data());
    std::vector<float> texels(size * size * 4);
    plat::gl::GetTextureImage(name, 0, GL_RGBA, GL_FLOAT, static_cast<GLsizei>(texels.size() * sizeof(float)),
                        texels.data());
    plat::gl::DeleteTextures(1, &name);
    return texels;
}

// Our decoders give what the driver gives for the same blocks, within one
// unit of each channel (a step of the 8-bit value, or of the half float).
// BC4 and BC5 are the exception, within two: llvmpipe weighs their end points
// in 256ths rounded down (4/5 as 204/256) and rounds the result down, up to
// two steps below the exact values our decoder gives and the table tests
// check.
TEST_F(GpuBlockTextureTest, DecodersMatchTheDriverOnRandomBlocks)
{
    const Format formats[] = {Format::Bc1, Format::Bc2, Format::Bc3, Format::Bc4, Format::Bc4Snorm, Format::Bc5,
                              Format::Bc5Snorm, Format::Bc6hUf, Format::Bc6hSf, Format::Bc7};
    for (Format format : formats) {
        SCOPED_TRACE(std::string("format ") + std::to_string(static_cast<int>(format)));
        const std::vector<uint8_t> blocks = RandomBlocks(format, SIZE, 1000 + static_cast<uint32_t>(format));
        const std::vector<float> driver = DriverTexels(format, blocks, SIZE);
        const uint32_t texelBytes = gpu::DecodedTexelBytes(format);
        std::vector<uint8_t> ours(SIZE * SIZE * texelBytes);
        ASSERT_TRUE(gpu::DecodeBlockImage(format, blocks.data(), SIZE / 4 * BlockBytes(format), SIZE, SIZE,
                                          ours.data(), SIZE * texelBytes));
        const bool half = format == Format::Bc6hUf || format == Format::Bc6hSf;
        const bool snorm = format == Format::Bc4Snorm || format == Format::Bc5Snorm;
        const uint32_t channels = half ? 3 : texelBytes;
        const bool rgtc = format == Format::Bc4 || format == Format::Bc5 || snorm;
        const float steps = rgtc ? 2.01f : 1.01f;
        int mismatches = 0;
        for (uint32_t i = 0; i < SIZE * SIZE; ++i)
            for (uint32_t c = 0; c < channels; ++c) {
                const float got = driver[i * 4 + c];
                float want;
                bool near;
                if (half) {
                    uint16_t bits;
                    std::memcpy(&bits, &ours[i * 8 + c * 2], 2);
                    want = gpu::HalfToFloat(bits);
                    near = got == want || std::fabs(got - want) <= std::fabs(want) / 1024.0f;
                } else if (snorm) {
                    want = static_cast<int8_t>(ours[i * texelBytes + c]);
                    near = std::fabs(got * 127.0f - want) <= steps;
                } else {
                    want = ours[i * texelBytes + c];
                    near = std::fabs(got * 255.0f - want) <= steps;
                }
                if (!near && ++mismatches <= 8)
                    ADD_FAILURE() << "block " << (i / SIZE / 4) * (SIZE / 4) + (i % SIZE) / 4 << " texel "
                                  << i % SIZE << "," << i / SIZE << " channel " << c << ": driver " << got
                                  << ", ours " << want;
            }
        EXPECT_EQ(mismatches, 0);
        EXPECT_TRUE(PlatformLogLines().empty()) << JoinedLogLines();
    }
}

// One BC7 texture with mips, as an array of three slices and with an sRGB
// twin, uploaded compressed and decoded: the same description, the same
// blocks read back, the same texels fetched from every level and slice, also
// after a partial update, and through a view in the twin format.
TEST_F(GpuBlockTextureTest, Bc7TextureReadsTheSameCompressedAndDecoded)
{
    constexpr uint32_t SLICES = 3, MIPS = 7;   // 64 down to 1
    for (Format format : {Format::Bc7, Format::Bc7Srgb}) {
        SCOPED_TRACE(format == Format::Bc7 ? "Bc7" : "Bc7Srgb");
        const gpu::TextureDesc desc = {TextureKind::Tex2DArray, format, SIZE, SIZE, 1, SLICES, MIPS,
                                       gpu::BIND_SHADER_RESOURCE};
        std::vector<std::vector<uint8_t>> levels;
        for (uint32_t slice = 0; slice < SLICES; ++slice)
            for (uint32_t mip = 0; mip < MIPS; ++mip)
                levels.push_back(RandomBlocks(format, std::max(1u, SIZE >> mip), 10 * slice + mip));
        gpu::Texture* both[2] = {MakeTexture(gpu::BlockTextures::Compressed, desc, levels),
                                 MakeTexture(gpu::BlockTextures::Decoded, desc, levels)};
        ASSERT_TRUE(both[0] && both[1]);

        // A 4 x 8 box of new blocks at (8, 4) of mip 1, slice 2.
        const std::vector<uint8_t> patch = RandomBlocks(format, 8, 99);
        const gpu::Box box = {8, 4, 0, 12, 12, 1};
        for (gpu::Texture* t : both)
            m_ctx->UpdateSubresource(t, gpu::SubresourceIndex(1, 2, MIPS), &box, patch.data(), 16, 0);

        for (gpu::Texture* t : both) {
            const gpu::TextureDesc& d = gpu::GetDesc(t);
            EXPECT_EQ(static_cast<int>(d.format), static_cast<int>(format));
            EXPECT_EQ(d.width, SIZE);
            EXPECT_EQ(d.arraySize, SLICES);
            EXPECT_EQ(d.mipLevels, MIPS);
        }
        // The linear twin sees the stored bytes unconverted.
        const gpu::ShaderResourceViewDesc twin = {TextureKind::Tex2DArray, Format::Bc7, 0, 0, 0, 0};
        gpu::ShaderResourceView* views[2] = {Keep(s_device->CreateShaderResourceView(both[0], &twin)),
                                             Keep(s_device->CreateShaderResourceView(both[1], &twin))};
        ASSERT_TRUE(views[0] && views[1]) << JoinedLogLines();
        for (uint32_t slice = 0; slice < SLICES; ++slice)
            for (uint32_t mip = 0; mip < MIPS; ++mip) {
                const uint32_t size = std::max(1u, SIZE >> mip);
                std::vector<uint8_t> blocks[2];
                ASSERT_TRUE(m_ctx->ReadTexture(both[0], mip, slice, &blocks[0]));
                ASSERT_TRUE(m_ctx->ReadTexture(both[1], mip, slice, &blocks[1]));
                EXPECT_EQ(blocks[0], blocks[1]) << "mip " << mip << " slice " << slice;
                const std::vector<float> a = Fetch(views[0], true, mip, slice, size, size);
                const std::vector<float> b = Fetch(views[1], true, mip, slice, size, size);
                ASSERT_EQ(a.size(), b.size());
                size_t worst = 0;
                for (size_t i = 1; i < a.size(); ++i)
                    if (std::fabs(a[i] - b[i]) > std::fabs(a[worst] - b[worst]))
                        worst = i;
                EXPECT_LE(std::fabs(a[worst] - b[worst]) * 255.0f, 1.01f)
                    << "mip " << mip << " slice " << slice << " value " << worst << ": " << a[worst] << " vs "
                    << b[worst];
            }
        // A view across families is refused for a decoded texture (its texels
        // were decoded for this format).
        const gpu::ShaderResourceViewDesc other = {TextureKind::Tex2DArray, Format::Bc3, 0, 0, 0, 0};
        EXPECT_EQ(s_device->CreateShaderResourceView(both[1], &other), nullptr);
        EXPECT_NE(JoinedLogLines().find("cannot be seen as Bc3"), std::string::npos) << JoinedLogLines();
        PlatformLogLines().clear();
    }
}

// A level large enough to be decoded in parts on several threads (1024 x 512
// here) reads the same texels as the driver's, every part in its place.
TEST_F(GpuBlockTextureTest, LargeLevelsDecodedInPartsReadTheSame)
{
    constexpr uint32_t W = 1024, H = 512;
    std::vector<uint8_t> blocks = RandomBlocks(Format::Bc1, W, 5);
    blocks.resize(W / 4 * H / 4 * BlockBytes(Format::Bc1));
    const gpu::TextureDesc desc = {TextureKind::Tex2D, Format::Bc1, W, H, 1, 1, 1, gpu::BIND_SHADER_RESOURCE};
    gpu::Texture* both[2] = {MakeTexture(gpu::BlockTextures::Compressed, desc, {blocks}),
                             MakeTexture(gpu::BlockTextures::Decoded, desc, {blocks})};
    ASSERT_TRUE(both[0] && both[1]);
    const std::vector<float> texels[2] = {Fetch(WholeView(both[0]), false, 0, 0, W, H),
                                          Fetch(WholeView(both[1]), false, 0, 0, W, H)};
    size_t worst = 0;
    for (size_t i = 1; i < texels[0].size(); ++i)
        if (std::fabs(texels[0][i] - texels[1][i]) > std::fabs(texels[0][worst] - texels[1][worst]))
            worst = i;
    EXPECT_LE(std::fabs(texels[0][worst] - texels[1][worst]) * 255.0f, 1.01f)
        << "texel " << worst / 4 % W << "," << worst / 4 / W;
}

} // namespace
