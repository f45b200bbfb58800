// The block decoders against blocks of known texels: each format's corner
// cases (BC1's three-colour blocks with transparent black, the six- and
// eight-value modes of BC3 alpha, BC4 and BC5, signed values, BC6H's deltas
// and regions, every BC7 mode with its p-bits, rotation and index selector),
// reserved modes, blocks cut at the image's edge, and pictures made by the
// sample generator's encoders.
#include "platform/gpu/BlockDecode.h"
#include "tools/textures/BlockEncode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using plat::gpu::DecodeBlockImage;
using plat::gpu::DecodedFormat;
using plat::gpu::DecodedTexelBytes;
using plat::gpu::Format;

// The wanted channels are compared as a whole vector, so their number must match the decoded
// format: one for BC4, two for BC5 and four for the others.
struct strTexelWant {
    int texel;                  // 0-15, row by row
    std::vector<int> channels;  // unsigned or signed bytes, or half-float bits
};

// One block and the texels it must give. BC1 and BC4 blocks are 8 bytes, the other formats' 16.
struct strBlockCase {
    const char* name;
    Format format;
    // Many alpha, BC4 and BC5 cases share the index bytes 88 C6 FA. Read as three-bit numbers from
    // the lowest bit up they are 0, 1, 2 to 7, so texels 0-7 show the whole palette in index
    // order.
    std::vector<uint8_t> block;
    // Only the texels listed are checked, and the rest of the block may hold anything. With end
    // points 16 and 240, BC4's first is not the greater, so index 2 is a fifth of the way: 16 +
    // 224 / 5 = 60.8, wanted as 61.
    std::vector<strTexelWant> texels;
};

// The channels of texel t of a decoded 4x4 block.
std::vector<int> Channels(Format format, const std::vector<uint8_t>& texels, int t)
{
    // The texels lie without gaps, so texel t starts t times the texel size into the data: texel
    // 4, the first of the second row, is at byte 32 in BC6H and at byte 4 in BC4.
    const uint32_t bytes = DecodedTexelBytes(format);
    const uint8_t* p = texels.data() + t * bytes;
    std::vector<int> out;
    if (format == Format::Bc6hUf || format == Format::Bc6hSf) {
        // Half floats are joined low byte first and kept as raw bits, not converted. The bytes 00
        // 3C give 15360, which is 1.0, the alpha wanted of each valid BC6H block; a value of 32768
        // or more has its sign bit set, such as 64511, the most negative finite half.
        for (int c = 0; c < 4; ++c)
            out.push_back(p[2 * c] | p[2 * c + 1] << 8);
    } else if (format == Format::Bc4Snorm || format == Format::Bc5Snorm) {
        // The bytes go through a signed type first, so that 0x9C reads as -100 and not as 156.
        for (uint32_t c = 0; c < bytes; ++c)
            out.push_back(static_cast<int8_t>(p[c]));
    } else {
        // The unsigned formats need no conversion: each byte is one channel, as many as the texel
        // has bytes.
        out.assign(p, p + bytes);
    }
    return out;
}

// Decodes a single 4x4 block into rows without padding. It returns a value, so it can only use
// EXPECT: after a failed decode the test goes on and compares whatever the buffer holds.
std::vector<uint8_t> DecodeOne(Format format, const std::vector<uint8_t>& block)
{
    // The fill is not zero on purpose: bytes the decoder leaves unwritten stay 0xCD and cannot
    // pass for the zeros that the reserved modes are expected to give.
    std::vector<uint8_t> texels(16 * DecodedTexelBytes(format), 0xCD);
    EXPECT_TRUE(DecodeBlockImage(format, block.data(), block.size(), 4, 4, texels.data(), 4 * DecodedTexelBytes(format)));
    return texels;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// strBlockCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const strBlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class BlockDecodeTest : public ::testing::TestWithParam<strBlockCase> {};

// Bc1FourColours shows the path: 00 F8 is the 565 value 0xF800, red, and 1F 00 is 0x001F, blue.
// The first is greater, so the block has four colours. The index bytes 00, 55, AA and FF give each
// row one index, 0 to 3: red, blue, two thirds red (170, 0, 85) and one third red (85, 0, 170).
TEST_P(BlockDecodeTest, KnownBlockGivesItsTexels)
{
    const strBlockCase& c = GetParam();
    const std::vector<uint8_t> texels = DecodeOne(c.format, c.block);
    // EXPECT lets the loop run on, so one run reports every wrong texel of the block.
    for (const strTexelWant& want : c.texels)
        EXPECT_EQ(Channels(c.format, texels, want.texel), want.channels) << "texel " << want.texel;
}

// Blocks and texels worked out from the formats' published rules (565 and
// BC7 end points widened by repeating their top bits; BC1-BC5 palettes in
// thirds, halves, fifths and sevenths, rounded; BC6H and BC7 weights in
// 64ths, rounded; BC6H values unquantised to 16 bits and scaled by 31/64,
// signed ones by 31/32).
const strBlockCase CASES[] = {
        {"Bc1FourColours", Format::Bc1, {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF},
         {{0, {255, 0, 0, 255}}, {4, {0, 0, 255, 255}}, {8, {170, 0, 85, 255}}, {12, {85, 0, 170, 255}}}},
        {"Bc1ThreeColoursWithTransparentBlack", Format::Bc1, {0x1F, 0x00, 0x00, 0xF8, 0x00, 0x55, 0xAA, 0xFF},
         {{0, {0, 0, 255, 255}}, {4, {255, 0, 0, 255}}, {8, {128, 0, 128, 255}}, {12, {0, 0, 0, 0}}}},
        {"Bc1EqualEndPointsReadThreeColours", Format::Bc1, {0x10, 0x84, 0x10, 0x84, 0x00, 0xFF, 0xFF, 0xFF},
         {{0, {132, 130, 132, 255}}, {7, {0, 0, 0, 0}}}},
        {"Bc2ExplicitAlphaFourColoursAlways", Format::Bc2, {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 0x1F, 0x00, 0x00, 0xF8, 0x00, 0x55, 0xAA, 0xFF},
         {{1, {0, 0, 255, 17}}, {8, {85, 0, 170, 136}}, {12, {170, 0, 85, 204}}}},
        {"Bc3EightAlphaValues", Format::Bc3, {0xC8, 0x64, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {{0, {255, 255, 255, 200}}, {1, {255, 255, 255, 100}}, {2, {255, 255, 255, 186}}, {3, {255, 255, 255, 171}}, {4, {255, 255, 255, 157}}, {5, {255, 255, 255, 143}}, {6, {255, 255, 255, 129}}, {7, {255, 255, 255, 114}}}},
        {"Bc3SixAlphaValuesAndExtremes", Format::Bc3, {0x64, 0xC8, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF},
         {{0, {170, 0, 85, 100}}, {1, {170, 0, 85, 200}}, {2, {170, 0, 85, 120}}, {3, {170, 0, 85, 140}}, {4, {170, 0, 85, 160}}, {5, {170, 0, 85, 180}}, {6, {170, 0, 85, 0}}, {7, {170, 0, 85, 255}}}},
        {"Bc4EightValues", Format::Bc4, {0xF0, 0x10, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA},
         {{0, {240}}, {1, {16}}, {2, {208}}, {3, {176}}, {4, {144}}, {5, {112}}, {6, {80}}, {7, {48}}}},
        {"Bc4SixValuesAndExtremes", Format::Bc4, {0x10, 0xF0, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA},
         {{0, {16}}, {1, {240}}, {2, {61}}, {3, {106}}, {4, {150}}, {5, {195}}, {6, {0}}, {7, {255}}}},
        {"Bc4SignedEightValues", Format::Bc4Snorm, {0x64, 0x9C, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA},
         {{0, {100}}, {1, {-100}}, {2, {71}}, {3, {43}}, {4, {14}}, {5, {-14}}, {6, {-43}}, {7, {-71}}}},
        {"Bc4SignedMinus128ReadsAsMinus127", Format::Bc4Snorm, {0x80, 0x7F, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA},
         {{0, {-127}}, {1, {127}}, {2, {-76}}, {3, {-25}}, {4, {25}}, {5, {76}}, {6, {-127}}, {7, {127}}}},
        {"Bc5RedThenGreen", Format::Bc5, {0xF0, 0x10, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0x10, 0xF0, 0x77, 0x39, 0x05, 0x77, 0x39, 0x05},
         {{0, {240, 255}}, {3, {176, 150}}, {6, {80, 240}}, {9, {16, 0}}}},
        {"Bc5SignedRedThenGreen", Format::Bc5Snorm, {0x64, 0x9C, 0x88, 0xC6, 0xFA, 0x88, 0xC6, 0xFA, 0xCE, 0x32, 0x77, 0x39, 0x05, 0x77, 0x39, 0x05},
         {{0, {100, 127}}, {3, {43, 10}}, {6, {-43, 50}}, {9, {-100, -127}}}},
        {"Bc6hUnsignedOneRegion", Format::Bc6hUf, {0x03, 0x00, 0x00, 0xFF, 0xFF, 0x1F, 0x00, 0x00, 0xF1, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {{0, {0, 15887, 31743, 15360}}, {1, {31743, 0, 15887, 15360}}, {2, {16863, 7447, 23320, 15360}}}},
        {"Bc6hSignedOneRegion", Format::Bc6hSf, {0x03, 0x1E, 0x88, 0x01, 0x00, 0xF0, 0xBF, 0x00, 0xF0, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
         {{0, {14911, 47679, 0, 15360}}, {1, {64511, 31743, 93, 15360}}, {2, {42641, 9873, 49, 15360}}}},
        {"Bc6hTransformedTwoRegions", Format::Bc6hUf, {0x84, 0x0C, 0x64, 0x58, 0xFA, 0x3C, 0x04, 0xF0, 0x05, 0x08, 0x70, 0x44, 0x63, 0xFD, 0x68, 0xEC},
         {{0, {3115, 6215, 9315, 15360}}, {1, {3084, 6246, 9315, 15360}}, {2, {3177, 6153, 9780, 15360}}, {3, {3099, 6162, 9728, 15360}}, {15, {2942, 6179, 9623, 15360}}}},
        {"Bc6hSixteenBitSignedDeltas", Format::Bc6hSf, {0xAF, 0x79, 0x1A, 0x03, 0xF8, 0x2A, 0x10, 0x0C, 0xF0, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55},
         {{0, {53649, 4514, 64511, 15360}}, {1, {53650, 4515, 31737, 15360}}, {2, {53649, 4514, 43681, 15360}}}},
        {"Bc6hUntransformedTwoRegions", Format::Bc6hUf, {0xFE, 0x4F, 0x80, 0xC1, 0x07, 0xE8, 0x97, 0xC0, 0x15, 0xB4, 0xF1, 0x6D, 0xDB, 0xB6, 0x6D, 0xDB},
         {{0, {31743, 0, 16120, 15360}}, {1, {0, 31743, 744, 15360}}, {14, {11485, 16445, 21405, 15360}}, {15, {11485, 16445, 21405, 15360}}}},
        {"Bc7Mode0ThreeSubsetsUniquePBits", Format::Bc7, {0xE1, 0x01, 0x31, 0x00, 0x1E, 0x51, 0x00, 0x11, 0x71, 0x20, 0xE3, 0x78, 0x55, 0x0C, 0x2A, 0xEF},
         {{0, {255, 8, 140, 255}}, {1, {0, 247, 132, 255}}, {3, {135, 135, 135, 255}}, {4, {147, 109, 137, 255}}, {9, {24, 41, 57, 255}}, {15, {14, 24, 33, 255}}}},
        {"Bc7Mode1TwoSubsetsSharedPBit", Format::Bc7, {0x46, 0x20, 0xA0, 0xA0, 0xC0, 0x4F, 0xC9, 0x3F, 0xE8, 0xF1, 0x11, 0xC7, 0xFA, 0x77, 0x39, 0x05},
         {{0, {131, 2, 255, 255}}, {1, {57, 97, 137, 255}}, {2, {74, 114, 154, 255}}, {7, {161, 201, 241, 255}}, {8, {2, 255, 131, 255}}, {15, {131, 2, 255, 255}}}},
        {"Bc7Mode2ThreeSubsetsNoPBits", Format::Bc7, {0xBC, 0x3E, 0x00, 0xBF, 0x50, 0xF0, 0xC1, 0x57, 0x19, 0x80, 0x0F, 0x9E, 0x97, 0x93, 0x37, 0x1B},
         {{0, {255, 0, 0, 255}}, {3, {0, 255, 0, 255}}, {8, {82, 123, 164, 255}}, {10, {84, 84, 171, 255}}, {12, {165, 206, 247, 255}}, {15, {255, 0, 0, 255}}}},
        {"Bc7Mode3TwoSubsetsSevenBits", Format::Bc7, {0x28, 0xFE, 0x01, 0x01, 0x3F, 0xE0, 0x2F, 0xE8, 0x03, 0x81, 0x03, 0x7E, 0xCA, 0x37, 0xE4, 0x1B},
         {{0, {255, 1, 129, 255}}, {1, {84, 85, 86, 255}}, {3, {253, 251, 249, 255}}, {4, {253, 251, 249, 255}}, {6, {84, 85, 86, 255}}, {15, {255, 1, 129, 255}}}},
        {"Bc7Mode4RotationAndIndexSelector", Format::Bc7, {0xB0, 0x1F, 0x80, 0xFF, 0xE0, 0x0F, 0xC8, 0xC9, 0xC9, 0xC9, 0x89, 0xC6, 0xFA, 0x77, 0x39, 0x05},
         {{0, {255, 0, 123, 255}}, {1, {171, 36, 124, 219}}, {5, {171, 183, 129, 72}}, {10, {84, 183, 129, 72}}, {15, {0, 0, 123, 255}}}},
        {"Bc7Mode4PlainChannels", Format::Bc7, {0x10, 0x1F, 0x80, 0xFF, 0xE0, 0x0F, 0xC8, 0xC9, 0xC9, 0xC9, 0x89, 0xC6, 0xFA, 0x77, 0x39, 0x05},
         {{0, {255, 0, 123, 255}}, {1, {171, 84, 126, 219}}, {5, {171, 84, 126, 72}}, {10, {84, 171, 129, 72}}, {15, {0, 255, 132, 255}}}},
        {"Bc7Mode5BlueAlphaRotation", Format::Bc7, {0xE0, 0x7F, 0x00, 0x10, 0x08, 0xF8, 0xFF, 0x2B, 0xC8, 0xC9, 0xC9, 0xC9, 0x3B, 0x39, 0x39, 0x39},
         {{0, {255, 129, 175, 0}}, {1, {171, 129, 90, 84}}, {2, {84, 129, 10, 171}}, {3, {0, 129, 255, 255}}, {6, {84, 129, 10, 171}}}},
        {"Bc7Mode6SixteenWeights", Format::Bc7, {0xC0, 0x3F, 0x00, 0xF8, 0x03, 0xFC, 0xFF, 0x80, 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE},
         {{0, {255, 129, 1, 255}}, {1, {239, 129, 17, 239}}, {7, {135, 128, 120, 135}}, {8, {120, 127, 135, 120}}, {15, {0, 126, 254, 0}}}},
        {"Bc7Mode7TwoSubsetsWithAlpha", Format::Bc7, {0x80, 0xFF, 0x07, 0x30, 0x80, 0x0F, 0x05, 0x00, 0x70, 0x7C, 0x00, 0x89, 0xC9, 0x37, 0xC8, 0x37},
         {{0, {251, 0, 0, 251}}, {1, {93, 95, 98, 101}}, {2, {85, 171, 3, 85}}, {5, {49, 55, 60, 65}}, {14, {93, 95, 98, 101}}, {15, {134, 134, 134, 134}}}},
};

// The case's name becomes the end of the test's name, so names in the table must be unique and
// made of letters and digits only.
INSTANTIATE_TEST_SUITE_P(Formats, BlockDecodeTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// Reserved modes decode to zeros: a BC7 block whose first byte is 0 and the
// four reserved BC6H mode codes.
TEST(BlockDecode, ReservedModesGiveZeros)
{
    // All other bits are ones, so zeros in the result come from the mode being recognised and not
    // from empty end points.
    std::vector<uint8_t> block(16, 0xFF);
    // A BC7 mode is the position of the lowest set bit in the first byte; with no bit set there is
    // no mode.
    block[0] = 0;
    for (uint8_t v : DecodeOne(Format::Bc7, block))
        EXPECT_EQ(v, 0);
    for (uint8_t code : {0x13, 0x17, 0x1B, 0x1F}) {
        // The mode code is the low five bits; the three above it stay ones, so 0x13 gives the byte
        // 0xF3.
        block[0] = static_cast<uint8_t>(0xE0 | code);
        // Every decoded byte is checked, alpha too: a reserved block gives alpha 0, not the 1.0 of
        // a valid BC6H block.
        for (uint8_t v : DecodeOne(Format::Bc6hUf, block))
            EXPECT_EQ(v, 0) << "mode code " << int(code);
    }
}

// BC7 through the processor's byte shuffles and through the portable code:
// the same bytes for random blocks of every mode (every partition, p-bit,
// rotation and selector comes up), decoded at a pitch wider than the block.
TEST(BlockDecode, Bc7ShufflesGiveThePortableTexels)
{
    // A fixed seed gives the same blocks on each run, so the mode and block number in a failure
    // message are enough to find the block again.
    uint32_t seed = 12345;
    // A linear congruential generator that relies on unsigned arithmetic wrapping at 32 bits. The
    // seed is captured by reference, so each call carries on from the last.
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    // A decoded row is 4 texels of 4 bytes, 16 in all, which leaves 24 bytes between rows where a
    // write too wide can be seen.
    constexpr size_t PITCH = 40;
    for (int mode = 0; mode < 8; ++mode)
        for (int n = 0; n < 4000; ++n) {
            uint8_t block[16];
            // The top byte is taken because the low bits of such a generator repeat after short
            // periods.
            for (uint8_t& b : block)
                b = static_cast<uint8_t>(next() >> 24);
            // Forces the mode: the lowest mode + 1 bits are cleared and the bit numbered mode is
            // set. For mode 3 the mask is (2 << 3) - 1 = 15, so the byte becomes xxxx1000 and its
            // upper four bits stay random; for mode 7 the whole byte is 0x80.
            block[0] = static_cast<uint8_t>((block[0] & ~((2u << mode) - 1)) | (1u << mode));
            uint8_t portable[4 * PITCH], shuffled[4 * PITCH];
            // Both buffers get the same fill since the comparison covers the gaps between rows as
            // well as the texels.
            std::memset(portable, 0xA5, sizeof(portable));
            std::memset(shuffled, 0xA5, sizeof(shuffled));
            // The switch holds until it is set again, so it has to be set before each of the two
            // decodes; the test leaves it on.
            plat::gpu::SetBc7Shuffles(false);
            plat::gpu::DecodeBc7Block(block, portable, PITCH);
            plat::gpu::SetBc7Shuffles(true);
            plat::gpu::DecodeBc7Block(block, shuffled, PITCH);
            ASSERT_EQ(std::memcmp(portable, shuffled, sizeof(portable)), 0) << "mode " << mode << " block " << n;
        }
}

// An sRGB block format must decode to an sRGB texel format, and a signed one to a signed. Formats
// that are not block compressed give Unknown and a size of 0.
TEST(BlockDecode, DecodedFormatsAndSizes)
{
    const struct {
        Format format, decoded;
        uint32_t bytes;
    } rows[] = {{Format::Bc1, Format::Rgba8, 4},         {Format::Bc1Srgb, Format::Rgba8Srgb, 4},
                {Format::Bc2Srgb, Format::Rgba8Srgb, 4}, {Format::Bc3, Format::Rgba8, 4},
                {Format::Bc4, Format::R8, 1},            {Format::Bc4Snorm, Format::R8Snorm, 1},
                {Format::Bc5, Format::Rg8, 2},           {Format::Bc5Snorm, Format::Rg8Snorm, 2},
                {Format::Bc6hSf, Format::Rgba16F, 8},    {Format::Bc7Srgb, Format::Rgba8Srgb, 4},
                {Format::Rgba8, Format::Unknown, 0},     {Format::Rgb565, Format::Unknown, 0}};
    for (const auto& r : rows) {
        // The enums are compared as integers so that a failure prints their numbers.
        EXPECT_EQ(static_cast<int>(DecodedFormat(r.format)), static_cast<int>(r.decoded));
        EXPECT_EQ(DecodedTexelBytes(r.format), r.bytes);
    }
    uint8_t out[4];
    // A format without blocks must be refused by the return value. The buffer's contents play no
    // part in the check.
    EXPECT_FALSE(DecodeBlockImage(Format::Rgba8, out, 4, 1, 1, out, 4));
}

// A 6 x 5 image is 2 x 2 blocks: the texels past the right and bottom edges
// are cut, rows land at the output pitch and nothing beyond them is written.
TEST(BlockDecode, EdgeBlocksAreCutAtTheImage)
{
    // Four BC4 blocks, each a single value: 10, 20 / 30, 40.
    std::vector<uint8_t> blocks;
    // Both end points are v and every index is 0, so all sixteen texels decode to v itself.
    for (uint8_t v : {10, 20, 30, 40})
        blocks.insert(blocks.end(), {v, v, 0, 0, 0, 0, 0, 0});
    // Six texels and three bytes of padding, which must keep their fill.
    constexpr size_t PITCH = 9;
    // Six rows for an image of five: the last would show a block row that was not cut at the
    // bottom edge.
    std::vector<uint8_t> out(PITCH * 6, 0xEE);
    // The 16 is the size of one row of blocks, 2 x 8 bytes, not of all the data: the blocks of 30
    // and 40 start at byte 16.
    ASSERT_TRUE(DecodeBlockImage(Format::Bc4, blocks.data(), 16, 6, 5, out.data(), PITCH));
    for (size_t y = 0; y < 6; ++y)
        for (size_t x = 0; x < PITCH; ++x) {
            // Outside the image the fill is wanted; inside, the block's value is put together from
            // its row and column. At x = 5, y = 4 that is 20 + 20 = 40, the fourth block; at x =
            // 3, y = 0 it is 0 + 10.
            const int want = y >= 5 || x >= 6 ? 0xEE : (y < 4 ? 0 : 20) + (x < 4 ? 10 : 20);
            EXPECT_EQ(out[y * PITCH + x], want) << x << "," << y;
        }
}

// Pictures through the sample generator's encoders come back close to what
// went in, within the quantisation of each format's end points: four colours
// on one line, at its ends and thirds (with alpha on the same line for BC7;
// BC3's alphas at sevenths of theirs).
TEST(BlockDecode, EncodedPicturesComeBackCloseToTheirSource)
{
    // From 255 to 45 is 210, so a seventh is 30: the values are the first end, one seventh (225),
    // five sevenths (105) and the other end. BC3's eight-value alpha can meet them all, which it
    // could not with alphas at thirds.
    constexpr uint8_t SEVENTHS[4] = {255, 225, 105, 45};
    // The tolerance is the largest difference allowed in any one channel, in steps of 0-255.
    const struct {
        Format format;
        int tolerance;
        bool alpha;
    } formats[] = {{Format::Bc1, 6, false}, {Format::Bc3, 6, true}, {Format::Bc7, 3, true}};
    for (const auto& f : formats) {
        ddsw::Rgba8 source[16];
        for (int t = 0; t < 16; ++t) {
            // The colour depends on the column alone, so all four rows are alike. Equal steps keep
            // the colours on one line: red goes 40, 80, 120, 160 while green goes 200, 170, 140,
            // 110.
            const int k = t % 4;
            source[t] = {static_cast<uint8_t>(40 + 40 * k), static_cast<uint8_t>(200 - 30 * k),
                         static_cast<uint8_t>(90 + 15 * k),
                         f.format == Format::Bc3 ? SEVENTHS[k] : static_cast<uint8_t>(255 - 60 * k)};
        }
        std::vector<uint8_t> block(f.format == Format::Bc1 ? 8 : 16);
        if (f.format == Format::Bc1)
            ddsw::EncodeBC1Block(source, block.data());
        else if (f.format == Format::Bc3)
            ddsw::EncodeBC3Block(source, block.data());
        else
            ddsw::EncodeBC7Block(source, block.data());
        const std::vector<uint8_t> texels = DecodeOne(f.format, block);
        for (int t = 0; t < 16; ++t) {
            // For BC1 the wanted alpha is 255 although the source's goes down to 75: the encoder
            // must not pick the transparent index.
            const uint8_t want[4] = {source[t].r, source[t].g, source[t].b, f.alpha ? source[t].a : uint8_t{255}};
            for (int c = 0; c < 4; ++c)
                EXPECT_LE(std::abs(texels[t * 4 + c] - want[c]), f.tolerance)
                    << "format " << int(f.format) << " texel " << t << " channel " << c;
        }
    }
    uint8_t values[16], block[16];
    // Multiples of 17 run from 0 to 255 exactly, one step for each texel.
    for (int t = 0; t < 16; ++t)
        values[t] = static_cast<uint8_t>(17 * t);
    ddsw::EncodeBC4Block(values, block);
    // The pair of pointers is a range, so only the first 8 bytes, a whole BC4 block, are passed
    // on.
    const std::vector<uint8_t> red = DecodeOne(Format::Bc4, {block, block + 8});
    // With ends at 0 and 255 the eight values lie 255 / 7 = 36.4 apart, so the nearest is at most
    // 18.2 away; 19 leaves room for rounding.
    for (int t = 0; t < 16; ++t)
        EXPECT_LE(std::abs(red[t] - values[t]), 19) << "texel " << t;
}

} // namespace
