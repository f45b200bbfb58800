// DDS files uploaded to the GPU (headless GL): the sample textures of the
// game folder, one of each kind and format the generator writes, and small
// files of the other formats the reader supports. Each upload is checked for
// its kind, format, size and levels, and texel values are read back from the
// GPU: uncompressed texels directly, block-compressed ones by drawing them
// with texelFetch.
#include "platform/gpu/BlockDecode.h"
#include "render/textures/DdsReader.h"
#include "tests/platform/GpuSampling.h"
#include "tests/render/textures/DdsTestFiles.h"
#include "tests/render/textures/TexelDecode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace tvtest;
using gpu::Format;
using gpu::TextureKind;

// Decides both how `GpuTexel` reads a texel and how much tolerance a case gets. A block format
// left out here would be read directly and compared with the narrow tolerance.
bool IsBlockFormat(Format f)
{
    switch (f) {
    case Format::Bc1: case Format::Bc1Srgb: case Format::Bc2: case Format::Bc2Srgb: case Format::Bc3:
    case Format::Bc3Srgb: case Format::Bc4: case Format::Bc4Snorm: case Format::Bc5: case Format::Bc5Snorm:
    case Format::Bc6hUf: case Format::Bc6hSf: case Format::Bc7: case Format::Bc7Srgb:
        return true;
    default:
        return false;
    }
}

// Joins the reader's entry point to the headless device of the base class: `Upload` makes the view
// and `GpuTexel` reads it back, so each test compares GPU values with known ones or with the CPU
// decoder.
class DdsUploadTest : public GpuSamplingTest {
protected:
    // The file uploaded through the reader's entry point; the view is
    // released after the test.
    gpu::ShaderResourceView* Upload(const std::string& path, GResult expected = G_OK)
    {
        strDdsView view;
        // The expected result is a parameter so that tests of refusals go the same way as
        // successful uploads.
        EXPECT_EQ(LoadDDSTexture(s_device, path.c_str(), &view), expected) << path;
        // Stored even when the upload fails, since the tests read the reason of a refusal from it.
        m_view = view;
        return Keep(view.pView);
    }

    // Texel (x, y) of level `mip` of slice `slice` (3D: depth slice) as the
    // GPU reads it. Block-compressed levels are drawn into the back buffer
    // (8 bits a channel); signed values are drawn as v * 0.5 + 0.5 and
    // returned as v.
    strTexelF GpuTexel(gpu::ShaderResourceView* view, uint32_t mip, uint32_t slice, uint32_t x, uint32_t y,
                       bool signedValues = false)
    {
        gpu::Texture* t = gpu::ViewTexture(view);
        const gpu::TextureDesc& d = gpu::GetDesc(t);
        strTexelF out;
        // A direct read gives the values as floats, negative ones and those above 1 included, so
        // `signedValues` has no effect on this path.
        if (!IsBlockFormat(d.format)) {
            float rgba[4] = {};
            EXPECT_TRUE(m_ctx->ReadTexel(t, mip, slice, x, y, rgba)) << JoinedLogLines();
            return {rgba[0], rgba[1], rgba[2], rgba[3]};
        }
        // The drawn path knows 2D textures and 2D arrays, the two kinds that the block-compressed
        // cases here use. Another kind needs its own sampler type and coordinates.
        const bool array = d.kind == TextureKind::Tex2DArray;
        // texelFetch takes whole texel coordinates and an explicit level, so neither filtering nor
        // wrapping can mix in a neighbour. The probe values arrive as floats and are cast back to
        // integers.
        std::string fetch = array ? "texelFetch(tex, ivec3(probe.coord.xyz), int(probe.lod.x))"
                                  : "texelFetch(tex, ivec2(probe.coord.xy), int(probe.lod.x))";
        // The back buffer can't hold negative values, so -1..1 is squeezed into 0..1: -1 is drawn
        // as 0, 0 as 0.5 and 1 as 1.
        if (signedValues)
            fetch = "(" + fetch + " * 0.5 + 0.5)";
        gpu::Sampler* point = Keep(s_device->CreateSampler(PointSampler()));
        const float coord[4] = {float(x), float(y), float(slice), 0};
        const std::vector<uint8_t> rgba =
            DrawSampled(SamplePs(array ? "sampler2DArray" : "sampler2D", fetch.c_str()), view, point, coord, float(mip));
        // The fetched texel depends on the probe values and not on the pixel's place, so one pixel
        // from the middle of the target is enough.
        const Rgba p = Pixel(rgba, W / 2, H / 2);
        out = {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f};
        // Undoes the mapping above. One step of the back buffer, 1/255, becomes 2/255 here, which
        // is why signed cases get a wider tolerance.
        if (signedValues)
            out = {out.r * 2 - 1, out.g * 2 - 1, out.b * 2 - 1, out.a * 2 - 1};
        return out;
    }

    // What the last `Upload` returned. The next call replaces it, so check its fields before
    // uploading again.
    strDdsView m_view;
};

void ExpectTexel(const strTexelF& got, const strTexelF& want, float tolerance, const char* what)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
    EXPECT_NEAR(got.a, want.a, tolerance) << what;
}

// ---- The sample textures of the game folder ------------------------------------------

struct strTexelProbe {
    // `item` is the array slice or cube face and `z` the depth slice of a volume. x, y and z count
    // texels of level `mip`, so at level 6 of a 64 x 64 texture just (0, 0) exists.
    uint32_t item, mip, x, y, z;
};

// What the GPU texture must look like, and where to compare its texels. The expected values aren't
// listed: the test decodes them from the same file on the CPU.
struct strSampleCase {
    const char* name;   // below "textures\"
    TextureKind kind;
    Format format;
    // `slices` counts the faces of a cube, 6 for one cube; a volume has 1 slice and its extent in
    // `depth`.
    uint32_t width, height, depth, slices, mips;
    std::vector<strTexelProbe> probes;
};

// The probes favour places where a wrong offset shows: other items, lower levels, far corners. {5,
// 5, 0, 0, 0} of the cube is the last level of the last face, subresource 5 * 6 + 5 = 35.
const strSampleCase SAMPLE_CASES[] = {
    {"bialy.dds", TextureKind::Tex2D, Format::Bgra8, 64, 64, 1, 1, 7, {{0, 0, 0, 0, 0}, {0, 6, 0, 0, 0}}},
    {"palette_texture.dds", TextureKind::Tex2D, Format::Bgra8, 256, 16, 1, 1, 1,
     {{0, 0, 0, 0, 0}, {0, 0, 5 + 3 * 16, 9, 0}, {0, 0, 255, 15, 0}}},
    {"czarne.dds", TextureKind::Tex2D, Format::Bc1, 64, 64, 1, 1, 7, {{0, 0, 13, 7, 0}}},
    {"checker.dds", TextureKind::Tex2D, Format::Bc1, 64, 64, 1, 1, 7,
     {{0, 0, 0, 0, 0}, {0, 0, 8, 0, 0}, {0, 3, 1, 1, 0}}},
    {"checker_normal.dds", TextureKind::Tex2D, Format::Bc7, 64, 64, 1, 1, 7, {{0, 0, 20, 30, 0}}},
    {"special_global_dirt.dds", TextureKind::Tex2D, Format::Bc3, 128, 128, 1, 1, 8,
     {{0, 0, 5, 9, 0}, {0, 0, 100, 77, 0}, {0, 2, 17, 3, 0}}},
    {"fx_wind_flow.dds", TextureKind::Tex2D, Format::Bc5, 64, 64, 1, 1, 7, {{0, 0, 10, 50, 0}, {0, 1, 31, 2, 0}}},
    {"wood_planks.dds", TextureKind::Tex2D, Format::Bc7, 128, 128, 1, 1, 8, {{0, 0, 40, 16, 0}}},
    {"soil_ploughed.dds", TextureKind::Tex2D, Format::Rgb565, 128, 128, 1, 1, 8,
     {{0, 0, 3, 4, 0}, {0, 0, 127, 64, 0}, {0, 7, 0, 0, 0}}},
    {"crop_stages.dds", TextureKind::Tex2DArray, Format::Bc1, 64, 64, 1, 4, 7,
     {{0, 0, 10, 10, 0}, {2, 0, 33, 40, 0}, {3, 2, 5, 5, 0}}},
    {"sys_ambient.dds", TextureKind::Cube, Format::Rgba16F, 32, 32, 1, 6, 6,
     {{2, 0, 16, 16, 0}, {3, 0, 16, 16, 0}, {4, 1, 8, 0, 0}, {5, 5, 0, 0, 0}}},
    {"fx_noise_volume.dds", TextureKind::Tex3D, Format::R8, 32, 32, 32, 1, 6,
     {{0, 0, 5, 5, 0}, {0, 0, 5, 5, 16}, {0, 1, 7, 3, 9}, {0, 5, 0, 0, 0}}},
};

TEST_F(DdsUploadTest, EachSampleKindUploadsWithItsSizeLevelsFormatAndTexels)
{
    for (const strSampleCase& c : SAMPLE_CASES) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("textures\\") + c.name;
        gpu::ShaderResourceView* view = Upload(path);
        // ASSERT, because the lines below take the texture out of the view.
        ASSERT_NE(view, nullptr) << JoinedLogLines();
        EXPECT_EQ(m_view.width, c.width);
        EXPECT_EQ(m_view.height, c.height);
        EXPECT_EQ(m_view.cube, c.kind == TextureKind::Cube);
        const gpu::TextureDesc& d = gpu::GetDesc(gpu::ViewTexture(view));
        EXPECT_EQ(d.kind, c.kind);
        // Compared as integers so that a failure prints the two format numbers.
        EXPECT_EQ(static_cast<int>(d.format), static_cast<int>(c.format));
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.depth, c.depth);
        EXPECT_EQ(d.arraySize, c.slices);
        EXPECT_EQ(d.mipLevels, c.mips);

        // What the GPU holds is what the file holds, decoded on the CPU.
        strDdsFile file;
        strDdsTexture cpu;
        ASSERT_EQ(ReadDDSTexture(path.c_str(), &file, &cpu), G_OK);
        // Block-compressed texels come back through 8-bit channels, and the GPU may round its
        // interpolated colours differently from the CPU decoder, so 3 steps are allowed. The
        // others are read without drawing.
        const float tolerance = IsBlockFormat(c.format) ? 3 / 255.0f : 1e-3f;
        for (const strTexelProbe& p : c.probes) {
            const std::string what = "item " + std::to_string(p.item) + " mip " + std::to_string(p.mip) + " at " +
                                     std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
            strTexelF want;
            // The decoder wants one subresource index, so item and level are combined: item 3, mip
            // 2 of the crop texture is 3 * 7 + 2 = 23.
            ASSERT_TRUE(DecodeTexel(file, cpu, p.item * cpu.mipCount + p.mip, p.x, p.y, p.z, &want)) << what;
            // The GPU read has a single slice argument: the depth slice for a volume, the item for
            // everything else.
            const uint32_t slice = c.kind == TextureKind::Tex3D ? p.z : p.item;
            ExpectTexel(GpuTexel(view, p.mip, slice, p.x, p.y), want, tolerance, what.c_str());
        }
    }
}

// ---- Other formats and kinds, from small files of known texels -----------------------------

constexpr uint32_t RGB = 0x40, LUMINANCE = 0x20000, ALPHA = 0x2, CODE = 0x4, ALPHA_PIXELS = 0x1;

// Describes a texel by its size in bits and a mask for each channel, as old DDS headers do. A mask
// of 0 means that the channel is absent.
ddsw::Desc LegacyDesc(uint32_t flags, uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a,
                      uint32_t width = 4, uint32_t height = 4)
{
    ddsw::Desc d;
    // The second value is the format code, which stays 0 here because the masks tell the format;
    // `CodeDesc` does the reverse.
    d.legacy = {flags, 0, bits, r, g, b, a};
    d.width = width;
    d.height = height;
    return d;
}

ddsw::Desc CodeDesc(uint32_t code)
{
    ddsw::Desc d;
    d.legacy = {CODE, code, 0, 0, 0, 0, 0};
    d.width = d.height = 4;
    return d;
}

// Takes the format by number, for files that carry the extended header. The size is 4 x 4 so that
// one block, or 16 texels, is the whole picture.
ddsw::Desc Dx10Desc(uint32_t dxgiFormat)
{
    ddsw::Desc d;
    d.dx10 = true;
    d.format = static_cast<ddsw::Format>(dxgiFormat);
    d.width = d.height = 4;
    return d;
}

// Little-endian values of 16 or 32 bits, and half and single floats.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    // Lowest byte first: 0xFC00 in 2 bytes is written as 00 FC.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    // Copies the bit pattern of the float; a cast would convert the number instead.
    std::memcpy(&bits, &f, 4);
    Put(out, bits, 4);
}

// 4 x 4 texels: the first two as given, the rest zero bytes.
std::vector<uint8_t> TwoTexels(int texelBytes, uint64_t first, uint64_t second)
{
    std::vector<uint8_t> out;
    Put(out, first, texelBytes);
    Put(out, second, texelBytes);
    // For 2-byte texels this adds 28 zero bytes to the 4 given ones, 32 in all.
    out.resize(static_cast<size_t>(16 * texelBytes), 0);
    return out;
}

// A 128-bit block written field by field from bit 0.
class BlockBits {
public:
    // Appends the low `bits` bits of the value, lowest first, right after the previous field. The
    // caller has to keep the total within 128, as nothing here stops a write past the 16 bytes.
    void Add(uint64_t value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++m_At)
            if ((value >> i) & 1)
                m_Bytes[m_At / 8] |= static_cast<uint8_t>(1u << (m_At % 8));
    }
    std::vector<uint8_t> Bytes() const { return {m_Bytes, m_Bytes + 16}; }

private:
    // Must start as zeros, since `Add` sets bits and doesn't clear any.
    uint8_t m_Bytes[16] = {};
    int m_At = 0;
};

// A BC6H block of one colour: mode 11 (ten-bit endpoints, one region) with
// every index 0, so each texel is the first endpoint.
std::vector<uint8_t> Bc6hSolidBlock(int r, int g, int b)
{
    BlockBits bits;
    bits.Add(0x03, 5);
    // The mask keeps the ten-bit two's complement of a negative endpoint: -240 becomes 1024 - 240
    // = 784, or 0x310.
    for (int v : {r, g, b})
        bits.Add(static_cast<uint32_t>(v) & 0x3FF, 10);
    bits.Add(0, 30);   // second endpoint
    // Sixteen 4-bit indices would take 64 bits, but the first one is stored a bit shorter. With
    // that the fields fill the block exactly: 5 + 30 + 30 + 63 = 128.
    bits.Add(0, 63);   // indices
    return bits.Bytes();
}

float HalfBits(int value)
{
    // A half float keeps its sign in the top bit and not as two's complement, so -0x3C00 becomes
    // 0xBC00, which is -1.
    return gpu::HalfToFloat(static_cast<uint16_t>(value < 0 ? 0x8000 | -value : value));
}

// A ten-bit BC6H endpoint as a texel value: unquantised, scaled to a half
// float (unsigned: x 31/64; signed: x 31/32, sign apart).
float Bc6hUnsigned(int x)
{
    // The two ends map exactly to 0 and 0xFFFF; values between go to the middle of their step. For
    // 480 that gives 30752, times 31/64 is 14895, and as a half float about 0.773, below 1 and so
    // visible in the back buffer.
    const int q = x == 0 ? 0 : x == 1023 ? 0xFFFF : ((x << 16) + 0x8000) >> 10;
    return HalfBits((q * 31) >> 6);
}

float Bc6hSigned(int x)
{
    const int a = x < 0 ? -x : x;
    // Works on the magnitude so that x and -x differ in sign alone. 240 gives 15392, times 31/32
    // is 14911, about 0.781; -240 gives about -0.781.
    const int q = a == 0 ? 0 : a >= 511 ? 0x7FFF : ((a << 15) + 0x4000) >> 9;
    const int h = (q * 31) >> 5;
    return HalfBits(x < 0 ? -h : h);
}

// A texel and the colour the GPU must return for it, with channels the format lacks filled in: 0
// for colour, 1 for alpha.
struct strKnownTexel {
    uint32_t x, y;
    strTexelF value;
};

// One small file and what becomes of it. `format` can differ from the file's own layout, as some
// layouts are converted before the upload.
struct strFormatCase {
    const char* name;
    ddsw::Desc desc;
    std::vector<uint8_t> pixels;
    Format format;                      // on the GPU
    std::vector<strKnownTexel> texels;
    // True where a block format holds negative values, so that the texel is drawn through the
    // shifted range.
    bool signedValues;
};

std::vector<strFormatCase> FormatCases()
{
    const float third = 1.0f / 3.0f;
    std::vector<uint8_t> rgba32f, rg32f, rgba16n, rgba16s;
    // Values below 0 and above 1 on purpose: a clamp anywhere on the way would change them.
    for (float f : {0.25f, -2.0f, 3.5f, 1.0f})
        PutFloat(rgba32f, f);
    // 16 texels of 16 bytes. The first holds the four floats, the rest are zero.
    rgba32f.resize(16 * 16, 0);
    for (float f : {0.75f, -1.5f})
        PutFloat(rg32f, f);
    rg32f.resize(16 * 8, 0);
    for (uint16_t v : {0xFFFF, 0x8000, 0, 0x4000})
        Put(rgba16n, v, 2);
    rgba16n.resize(16 * 8, 0);
    // The cast keeps the two's complement bits, so -32767 is written as 0x8001 and must read as
    // exactly -1.
    for (int v : {32767, -32767, 0, 16384})
        Put(rgba16s, static_cast<uint16_t>(v), 2);
    rgba16s.resize(16 * 8, 0);
    // BC4 blocks: the first value, every index 0.
    const std::vector<uint8_t> bc4 = {0x40, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> bc4s = {0x81, 0x7F, 0, 0, 0, 0, 0, 0};   // -127: -1
    // Two blocks in a row, red then green. 0xC0 as a signed byte is -64.
    std::vector<uint8_t> bc5s = {0x7F, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0};   // 1 and -64/127

    // Expected values follow from the bits: 0x5F0A in b4g4r4a4 is alpha 5, red 15, green 0, blue
    // 10. In r10g10b10a2 red is expected from the low ten bits although the header's red mask
    // names the high ones: 0xE00003FF gives red 1023, blue 512, alpha 3. The rgbg bytes 10 20 30
    // 40 make two texels that share red 10 and blue 30 and have greens 20 and 40. Luminance stays
    // in red, and the alpha of a8l8 arrives in green.
    return {
        {"b5g5r5a1", LegacyDesc(RGB | ALPHA_PIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000), TwoTexels(2, 0xFC00, 0x03EF),
         Format::Bgr5A1, {{0, 0, {1, 0, 0, 1}}, {1, 0, {0, 1, 15 / 31.0f, 0}}}, false},
        {"b4g4r4a4", LegacyDesc(RGB | ALPHA_PIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000), TwoTexels(2, 0x5F0A, 0xF0F0),
         Format::Bgra4, {{0, 0, {1, 0, 10 / 15.0f, third}}, {1, 0, {0, 1, 0, 1}}}, false},
        {"b8g8r8x8", LegacyDesc(RGB, 32, 0xFF0000, 0xFF00, 0xFF, 0), TwoTexels(4, 0x001E140A, 0xFFFFFFFF),
         Format::Rgba8, {{0, 0, {30 / 255.0f, 20 / 255.0f, 10 / 255.0f, 1}}, {1, 0, {1, 1, 1, 1}}}, false},
        {"r10g10b10a2", LegacyDesc(RGB | ALPHA_PIXELS, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000),
         TwoTexels(4, 0xE00003FFu, 0x000FFC00u), Format::Rgb10A2,
         {{0, 0, {1, 0, 512 / 1023.0f, 1}}, {1, 0, {0, 1, 0, 0}}}, false},
        {"r16g16", LegacyDesc(RGB, 32, 0xFFFF, 0xFFFF0000, 0, 0), TwoTexels(4, 0x8000FFFFu, 0x00000000u), Format::Rg16,
         {{0, 0, {1, 32768 / 65535.0f, 0, 1}}}, false},
        {"r16g16b16a16_unorm", CodeDesc(36), rgba16n, Format::Rgba16, {{0, 0, {1, 32768 / 65535.0f, 0, 16384 / 65535.0f}}},
         false},
        {"r16g16b16a16_snorm", CodeDesc(110), rgba16s, Format::Rgba16Snorm, {{0, 0, {1, -1, 0, 16384 / 32767.0f}}},
         false},
        {"r32g32b32a32_float", CodeDesc(116), rgba32f, Format::Rgba32F, {{0, 0, {0.25f, -2, 3.5f, 1}}}, false},
        {"r32g32_float", CodeDesc(115), rg32f, Format::Rg32F, {{0, 0, {0.75f, -1.5f, 0, 1}}}, false},
        {"r32_float_masks", LegacyDesc(RGB, 32, 0xFFFFFFFF, 0, 0, 0), TwoTexels(4, 0x3F000000u, 0), Format::R32F,
         {{0, 0, {0.5f, 0, 0, 1}}}, false},
        {"r16_float", CodeDesc(111), TwoTexels(2, 0x3C00, 0xC000), Format::R16F,
         {{0, 0, {1, 0, 0, 1}}, {1, 0, {-2, 0, 0, 1}}}, false},
        {"r16g16_float", CodeDesc(112), TwoTexels(4, 0x38003C00u, 0), Format::Rg16F, {{0, 0, {1, 0.5f, 0, 1}}}, false},
        {"l16", LegacyDesc(LUMINANCE, 16, 0xFFFF, 0, 0, 0), TwoTexels(2, 0x8000, 0xFFFF), Format::R16,
         {{0, 0, {32768 / 65535.0f, 0, 0, 1}}, {1, 0, {1, 0, 0, 1}}}, false},
        {"a8l8", LegacyDesc(LUMINANCE | ALPHA_PIXELS, 16, 0xFF, 0, 0, 0xFF00), TwoTexels(2, 0x80FF, 0), Format::Rg8,
         {{0, 0, {1, 128 / 255.0f, 0, 1}}}, false},
        {"a8", LegacyDesc(ALPHA, 8, 0, 0, 0, 0xFF), TwoTexels(1, 0x33, 0xFF), Format::Rgba8,
         {{0, 0, {0, 0, 0, 0x33 / 255.0f}}, {1, 0, {0, 0, 0, 1}}}, false},
        {"rgbg", CodeDesc(ddsw::FourCC('R', 'G', 'B', 'G')), TwoTexels(4, 0x40302010u, 0), Format::Rgba8,
         {{0, 0, {0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1}}, {1, 0, {0x10 / 255.0f, 0x40 / 255.0f, 0x30 / 255.0f, 1}}},
         false},
        {"bc4_unorm", CodeDesc(ddsw::FourCC('B', 'C', '4', 'U')), bc4, Format::Bc4,
         {{0, 0, {0x40 / 255.0f, 0, 0, 1}}, {3, 3, {0x40 / 255.0f, 0, 0, 1}}}, false},
        {"bc4_snorm", CodeDesc(ddsw::FourCC('B', 'C', '4', 'S')), bc4s, Format::Bc4Snorm,
         {{0, 0, {-1, 0, 0, 1}}, {2, 1, {-1, 0, 0, 1}}}, true},
        {"bc5_snorm", CodeDesc(ddsw::FourCC('B', 'C', '5', 'S')), bc5s, Format::Bc5Snorm,
         {{1, 2, {1, -64 / 127.0f, 0, 1}}}, true},
        {"bc6h_uf16", Dx10Desc(95), Bc6hSolidBlock(480, 462, 400), Format::Bc6hUf,
         {{0, 0, {Bc6hUnsigned(480), Bc6hUnsigned(462), Bc6hUnsigned(400), 1}}}, false},
        {"bc6h_sf16", Dx10Desc(96), Bc6hSolidBlock(240, -240, 0), Format::Bc6hSf,
         {{3, 0, {Bc6hSigned(240), Bc6hSigned(-240), 0, 1}}}, true},
    };
}

TEST_F(DdsUploadTest, EachOtherFormatUploadsWithItsTexels)
{
    // Block-compressed texels are drawn through 8-bit channels (signed ones
    // at twice the step); the others are read exactly.
    for (const strFormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.name);
        // The file is named after the case, so the cases don't overwrite one another.
        const std::string path = ddstest::WriteTestFile(std::string("upload_") + c.name + ".dds",
                                                        ddsw::BuildFile(c.desc, c.pixels));
        gpu::ShaderResourceView* view = Upload(path);
        ASSERT_NE(view, nullptr) << JoinedLogLines();
        const gpu::TextureDesc& d = gpu::GetDesc(gpu::ViewTexture(view));
        EXPECT_EQ(static_cast<int>(d.format), static_cast<int>(c.format));
        EXPECT_EQ(d.kind, TextureKind::Tex2D);
        EXPECT_EQ(d.width, 4u);
        EXPECT_EQ(d.mipLevels, 1u);
        // Rounding to the back buffer costs up to half a step, twice that for signed values; one
        // and a half steps are left for differences in decoding. 1e-4 is far below the 1/255 step
        // of an 8-bit channel.
        const float tolerance = IsBlockFormat(c.format) ? (c.signedValues ? 2.5f : 1.5f) / 255.0f : 1e-4f;
        for (const strKnownTexel& t : c.texels)
            ExpectTexel(GpuTexel(view, 0, 0, t.x, t.y, c.signedValues), t.value, tolerance,
                        (std::to_string(t.x) + "," + std::to_string(t.y)).c_str());
    }
}

TEST_F(DdsUploadTest, OneDimensionalAndCubeArrayTexturesUploadEveryLevelAndItem)
{
    // A 1D texture of 8 texels with 2 levels: texel x of level m holds (x, m, 7, 255).
    ddsw::Desc line = Dx10Desc(28);
    line.dimension = ddsw::Dimension::Tex1D;
    line.width = 8;
    line.height = 1;
    line.mipCount = 2;
    std::vector<uint8_t> pixels;
    // Largest level first, as in the file: 8 texels, then 4, which makes 48 bytes.
    for (uint32_t m = 0; m < 2; ++m)
        for (uint32_t x = 0; x < (8u >> m); ++x)
            pixels.insert(pixels.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(m), 7, 255});
    gpu::ShaderResourceView* view = Upload(ddstest::WriteTestFile("upload_line.dds", ddsw::BuildFile(line, pixels)));
    ASSERT_NE(view, nullptr) << JoinedLogLines();
    EXPECT_EQ(gpu::GetDesc(gpu::ViewTexture(view)).kind, TextureKind::Tex1D);
    EXPECT_EQ(gpu::GetDesc(gpu::ViewTexture(view)).mipLevels, 2u);
    ExpectTexel(GpuTexel(view, 0, 0, 5, 0), {5 / 255.0f, 0, 7 / 255.0f, 1}, 1e-4f, "level 0");
    // Level 1 is 4 texels wide, so x = 3 is its last. The 1/255 in green proves that the texel
    // came from level 1 and not from level 0.
    ExpectTexel(GpuTexel(view, 1, 0, 3, 0), {3 / 255.0f, 1 / 255.0f, 7 / 255.0f, 1}, 1e-4f, "level 1");

    // Two cubes of 2x2 faces, one level: face f of cube c is filled with c * 6 + f.
    ddsw::Desc cubes = Dx10Desc(28);
    cubes.width = cubes.height = 2;
    cubes.cube = true;
    // The description counts cubes, the GPU texture counts faces: 2 cubes become the 12 slices
    // checked below.
    cubes.arraySize = 2;
    pixels.clear();
    // Faces follow one another whole, all six of the first cube before the second, with 4 texels
    // of 4 bytes each.
    for (uint8_t face = 0; face < 12; ++face)
        for (int texel = 0; texel < 4; ++texel)
            pixels.insert(pixels.end(), {face, 0, 0, 255});
    view = Upload(ddstest::WriteTestFile("upload_cubes.dds", ddsw::BuildFile(cubes, pixels)));
    ASSERT_NE(view, nullptr) << JoinedLogLines();
    EXPECT_EQ(gpu::GetDesc(gpu::ViewTexture(view)).kind, TextureKind::CubeArray);
    EXPECT_EQ(gpu::GetDesc(gpu::ViewTexture(view)).arraySize, 12u);
    EXPECT_TRUE(m_view.cube);
    // The first face, the second face of the second cube and the last one. Red equals the face
    // number, so a wrong face order shows at once.
    for (uint32_t face : {0u, 7u, 11u})
        ExpectTexel(GpuTexel(view, 0, face, 1, 1), {face / 255.0f, 0, 0, 1}, 1e-4f, std::to_string(face).c_str());
}

TEST_F(DdsUploadTest, FilesWithoutAGpuFormAreRefusedWithAReason)
{
    // A well-formed file that the GPU side can't take, with the exact text the view must give as
    // the reason.
    struct strRefusal {
        const char* name;
        ddsw::Desc desc;
        size_t pixelBytes;
        const char* reason;
    };
    ddsw::Desc lineArray = Dx10Desc(28);
    lineArray.dimension = ddsw::Dimension::Tex1D;
    lineArray.height = 1;
    lineArray.arraySize = 2;
    // The byte counts are what each picture needs, 4 * 4 * 4 = 64 and 4 * 1 * 4 for each of 2
    // items = 32, so the format or the kind causes the refusal and not missing data.
    const strRefusal refusals[] = {
        {"r8g8b8a8_sint", Dx10Desc(32), 64, "no GPU form for the format R8G8B8A8_SINT"},
        {"r11g11b10_float", Dx10Desc(26), 64, "no GPU form for the format R11G11B10_FLOAT"},
        {"line_array", lineArray, 32, "1D texture arrays have no GPU form"},
    };
    for (const strRefusal& r : refusals) {
        SCOPED_TRACE(r.name);
        const std::string path = ddstest::WriteTestFile(std::string("refuse_") + r.name + ".dds",
                                                        ddstest::BuildTestFile(r.desc, static_cast<int64_t>(r.pixelBytes)));
        // Cleared right before the upload, so that the log checked below can hold nothing from
        // earlier calls.
        ddstest::ClearConsoleLog();
        EXPECT_EQ(Upload(path, G_NOT_SUPPORTED), nullptr);
        EXPECT_EQ(m_view.refusal, r.reason);
        // A refusal is reported through the view; the reader leaves it to the caller whether to
        // log it.
        EXPECT_EQ(ddstest::ConsoleLog(), "");
    }
}

TEST_F(DdsUploadTest, TheEntryPointRefusesBadArgumentsAndDamagedFilesWithoutAView)
{
    strDdsView view;
    EXPECT_EQ(LoadDDSTexture(s_device, nullptr, &view), G_INVALIDARG);
    // The path is that of a good sample, so the missing view is the only thing wrong.
    EXPECT_EQ(LoadDDSTexture(s_device, "textures\\bialy.dds", nullptr), G_INVALIDARG);

    // A level cut short, and a file that is no DDS file.
    std::vector<uint8_t> bytes = ddstest::BuildTestFile(ddsw::MakeDesc(ddsw::FMT_BC1_UNORM, 16, 16, 3));
    // The levels take 128, 32 and 8 bytes. Cutting 4 leaves the 4 x 4 level with half of its
    // block.
    bytes.resize(bytes.size() - 4);
    // A leftover value planted on purpose: the failed load has to reset the view, and the width
    // must read 0 afterwards.
    view.width = 9;
    EXPECT_EQ(LoadDDSTexture(s_device, ddstest::WriteTestFile("upload_short.dds", bytes).c_str(), &view), G_HANDLE_EOF);
    EXPECT_EQ(view.pView, nullptr);
    EXPECT_EQ(view.width, 0u);
    // The file is still too short as well, yet the result is now G_FAIL: the magic is tested
    // before the length of the pixel data.
    bytes[0] = 'X';
    EXPECT_EQ(LoadDDSTexture(s_device, ddstest::WriteTestFile("upload_magic.dds", bytes).c_str(), &view), G_FAIL);
    EXPECT_EQ(view.pView, nullptr);
}

} // namespace
