// The block decoders. Interpolation follows the formats' own rules: BC1-BC5
// weigh the end points in thirds, halves, fifths or sevenths and round to the
// nearest value; BC6H and BC7 weigh in 64ths and round.
#include "platform/gpu/BlockDecode.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "blocks are read as little-endian words");

namespace plat::gpu {

namespace {

bool g_bBc7Shuffles = true;

uint32_t Load16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint64_t Load48(const uint8_t* p)
{
    uint64_t v = 0;
    std::memcpy(&v, p, 6);
    return v;
}

uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | g << 8 | b << 16 | a << 24;
}

// An end point value of `bits` bits widened to 8 by repeating its top bits.
uint32_t Widen(uint32_t v, unsigned bits)
{
    v <<= 8 - bits;
    return v | v >> bits;
}

// Writes 16 texels of 4 bytes, row by row.
void StoreRows(const uint32_t texels[16], uint8_t* out, size_t pitch)
{
    for (int y = 0; y < 4; ++y)
        std::memcpy(out + y * pitch, texels + 4 * y, 16);
}

// ---- BC1-BC3 colour ------------------------------------------------------------------

// The four colours of a colour block. Three-colour blocks (first end point
// not above the second) exist only where `oneBitAlpha`: their fourth entry
// is transparent black.
void ColourPalette(const uint8_t* block, bool oneBitAlpha, uint32_t palette[4])
{
    const uint32_t c0 = Load16(block), c1 = Load16(block + 2);
    const uint32_t r0 = Widen(c0 >> 11, 5), g0 = Widen((c0 >> 5) & 63, 6), b0 = Widen(c0 & 31, 5);
    const uint32_t r1 = Widen(c1 >> 11, 5), g1 = Widen((c1 >> 5) & 63, 6), b1 = Widen(c1 & 31, 5);
    palette[0] = Pack(r0, g0, b0, 255);
    palette[1] = Pack(r1, g1, b1, 255);
    if (!oneBitAlpha || c0 > c1) {
        palette[2] = Pack((2 * r0 + r1 + 1) / 3, (2 * g0 + g1 + 1) / 3, (2 * b0 + b1 + 1) / 3, 255);
        palette[3] = Pack((r0 + 2 * r1 + 1) / 3, (g0 + 2 * g1 + 1) / 3, (b0 + 2 * b1 + 1) / 3, 255);
    } else {
        palette[2] = Pack((r0 + r1 + 1) / 2, (g0 + g1 + 1) / 2, (b0 + b1 + 1) / 2, 255);
        palette[3] = 0;
    }
}

void ColourTexels(const uint8_t* block, bool oneBitAlpha, uint32_t texels[16])
{
    uint32_t palette[4];
    ColourPalette(block, oneBitAlpha, palette);
    const uint32_t indices = Load32(block + 4);
    for (int t = 0; t < 16; ++t)
        texels[t] = palette[(indices >> (2 * t)) & 3];
}

// ---- BC4 values (BC3 alpha, BC4, BC5) --------------------------------------------

// sum / divisor, rounded to the nearest (halves away from zero).
int RoundedDivide(int sum, int divisor)
{
    return sum >= 0 ? (sum + divisor / 2) / divisor : -((-sum + divisor / 2) / divisor);
}

// Eight values between two end points, or six plus the two extremes when the
// first end point is not above the second.
template <typename T>
void ValuePalette(int v0, int v1, int lowest, int highest, T palette[8])
{
    palette[0] = static_cast<T>(v0);
    palette[1] = static_cast<T>(v1);
    if (v0 > v1) {
        for (int i = 2; i < 8; ++i)
            palette[i] = static_cast<T>(RoundedDivide((8 - i) * v0 + (i - 1) * v1, 7));
    } else {
        for (int i = 2; i < 6; ++i)
            palette[i] = static_cast<T>(RoundedDivide((6 - i) * v0 + (i - 1) * v1, 5));
        palette[6] = static_cast<T>(lowest);
        palette[7] = static_cast<T>(highest);
    }
}

// The 16 values of an unsigned block, one byte each at `out + t * stride`.
void UnsignedValues(const uint8_t* block, uint8_t* out, size_t stride, size_t pitch)
{
    uint8_t palette[8];
    ValuePalette<uint8_t>(block[0], block[1], 0, 255, palette);
    const uint64_t indices = Load48(block + 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            out[y * pitch + x * stride] = palette[(indices >> (3 * (4 * y + x))) & 7];
}

void SignedValues(const uint8_t* block, int8_t* out, size_t stride, size_t pitch)
{
    // -128 reads as -127: both stand for -1.
    const int v0 = static_cast<int8_t>(block[0]) == -128 ? -127 : static_cast<int8_t>(block[0]);
    const int v1 = static_cast<int8_t>(block[1]) == -128 ? -127 : static_cast<int8_t>(block[1]);
    int8_t palette[8];
    ValuePalette<int8_t>(v0, v1, -127, 127, palette);
    const uint64_t indices = Load48(block + 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            out[y * pitch + x * stride] = palette[(indices >> (3 * (4 * y + x))) & 7];
}

// ---- BC6H and BC7 ------------------------------------------------------------------

// A little-endian reader over the 128 bits of a block. In the BC7 decoders
// every read position is a constant of the mode, so reads fold to a shift.
class CBlockBits {
public:
    explicit CBlockBits(const uint8_t* block)
    {
        std::memcpy(&m_Lo, block, 8);
        std::memcpy(&m_Hi, block + 8, 8);
    }

    // The next `count` bits (at most 64).
    uint64_t Read(unsigned count)
    {
        const unsigned at = m_At;
        m_At += count;
        if (count == 0)
            return 0;
        uint64_t v;
        if (at >= 64)
            v = m_Hi >> (at - 64);
        else if (at == 0)
            v = m_Lo;
        else
            v = m_Lo >> at | m_Hi << (64 - at);
        return count >= 64 ? v : v & ((uint64_t{1} << count) - 1);
    }

    void Skip(unsigned count) { m_At += count; }

private:
    uint64_t m_Lo, m_Hi;
    unsigned m_At = 0;
};

// Which subset each texel belongs to, for the 64 two-subset partitions (one
// bit a texel, texel 0 lowest) and the 64 three-subset ones (two bits a texel).
constexpr uint16_t PARTITIONS_2[64] = {
    0xCCCC, 0x8888, 0xEEEE, 0xECC8, 0xC880, 0xFEEC, 0xFEC8, 0xEC80, 0xC800, 0xFFEC, 0xFE80, 0xE800, 0xFFE8,
    0xFF00, 0xFFF0, 0xF000, 0xF710, 0x008E, 0x7100, 0x08CE, 0x008C, 0x7310, 0x3100, 0x8CCE, 0x088C, 0x3110,
    0x6666, 0x366C, 0x17E8, 0x0FF0, 0x718E, 0x399C, 0xAAAA, 0xF0F0, 0x5A5A, 0x33CC, 0x3C3C, 0x55AA, 0x9696,
    0xA55A, 0x73CE, 0x13C8, 0x324C, 0x3BDC, 0x6996, 0xC33C, 0x9966, 0x0660, 0x0272, 0x04E4, 0x4E40, 0x2720,
    0xC936, 0x936C, 0x39C6, 0x639C, 0x9336, 0x9CC6, 0x817E, 0xE718, 0xCCF0, 0x0FCC, 0x7744, 0xEE22,
};
constexpr uint32_t PARTITIONS_3[64] = {
    0xAA685050, 0x6A5A5040, 0x5A5A4200, 0x5450A0A8, 0xA5A50000, 0xA0A05050, 0x5555A0A0, 0x5A5A5050,
    0xAA550000, 0xAA555500, 0xAAAA5500, 0x90909090, 0x94949494, 0xA4A4A4A4, 0xA9A59450, 0x2A0A4250,
    0xA5945040, 0x0A425054, 0xA5A5A500, 0x55A0A0A0, 0xA8A85454, 0x6A6A4040, 0xA4A45000, 0x1A1A0500,
    0x0050A4A4, 0xAAA59090, 0x14696914, 0x69691400, 0xA08585A0, 0xAA821414, 0x50A4A450, 0x6A5A0200,
    0xA9A58000, 0x5090A0A8, 0xA8A09050, 0x24242424, 0x00AA5500, 0x24924924, 0x24499224, 0x50A50A50,
    0x500AA550, 0xAAAA4444, 0x66660000, 0xA5A0A5A0, 0x50A050A0, 0x69286928, 0x44AAAA44, 0x66666600,
    0xAA444444, 0x54A854A8, 0x95809580, 0x96969600, 0xA85454A8, 0x80959580, 0xAA141414, 0x96960000,
    0xAAAA1414, 0xA05050A0, 0xA0A5A5A0, 0x96000000, 0x40804080, 0xA9A8A9A8, 0xAAAAAA44, 0x2A4A5254,
};
// The anchor texel of subset 1 of each two-subset partition; for three
// subsets, subset 1's in the low four bits and subset 2's in the high four.
// (Subset 0's anchor is always texel 0.) An anchor's index has one bit less.
constexpr uint8_t ANCHORS_2[64] = {
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 2,  8,  2,  2,  8,
    8,  15, 2,  8,  2,  2,  8,  8,  2,  2,  15, 15, 6,  8,  2,  8,  15, 15, 2,  8,  2,  2,
    2,  15, 15, 6,  6,  2,  6,  8,  15, 15, 2,  2,  15, 15, 15, 15, 15, 2,  2,  15,
};
constexpr uint8_t ANCHORS_3[64] = {
    0xF3, 0x83, 0x8F, 0x3F, 0xF8, 0xF3, 0x3F, 0x8F, 0xF8, 0xF8, 0xF6, 0xF6, 0xF6, 0xF5, 0xF3, 0x83,
    0xF3, 0x83, 0xF8, 0x3F, 0xF3, 0x83, 0xF6, 0x8A, 0x35, 0xF8, 0x68, 0xA6, 0xF8, 0xF5, 0xAF, 0x8F,
    0xF8, 0x3F, 0xF3, 0xA5, 0xA6, 0x8A, 0x98, 0xAF, 0x6F, 0xF3, 0x8F, 0xF5, 0x3F, 0x6F, 0x6F, 0x8F,
    0xF3, 0x3F, 0xF5, 0xF5, 0xF5, 0xF8, 0xF5, 0xFA, 0xF5, 0xFA, 0xF8, 0xFD, 0x3F, 0xFC, 0xF3, 0x83,
};

// Interpolation weights in 64ths for 2-, 3- and 4-bit indices.
constexpr uint8_t WEIGHTS_2[4] = {0, 21, 43, 64};
constexpr uint8_t WEIGHTS_3[8] = {0, 9, 18, 27, 37, 46, 55, 64};
constexpr uint8_t WEIGHTS_4[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

const uint8_t* Weights(unsigned indexBits)
{
    return indexBits == 2 ? WEIGHTS_2 : indexBits == 3 ? WEIGHTS_3 : WEIGHTS_4;
}

// The two-subset partitions with two bits a texel, as the three-subset ones.
constexpr std::array<uint32_t, 64> WidenPartitions(const uint16_t (&masks)[64])
{
    std::array<uint32_t, 64> out{};
    for (size_t p = 0; p < 64; ++p)
        for (unsigned t = 0; t < 16; ++t)
            out[p] |= static_cast<uint32_t>((masks[p] >> t) & 1) << (2 * t);
    return out;
}
constexpr std::array<uint32_t, 64> PARTITIONS_2_WIDE = WidenPartitions(PARTITIONS_2);

// The subset of each texel (two bits a texel, texel 0 lowest) of a block of
// `subsets` subsets in `partition`, and which texels are anchors (bit t).
uint32_t SubsetMap(unsigned subsets, unsigned partition, uint32_t* anchors)
{
    if (subsets == 1) {
        *anchors = 1;
        return 0;
    }
    if (subsets == 2) {
        *anchors = 1 | 1u << ANCHORS_2[partition];
        return PARTITIONS_2_WIDE[partition];
    }
    *anchors = 1 | 1u << (ANCHORS_3[partition] & 15) | 1u << (ANCHORS_3[partition] >> 4);
    return PARTITIONS_3[partition];
}

// 16 indices of `bits` bits from the bits of one word, anchors one bit shorter.
void UnpackIndices(uint64_t word, unsigned bits, uint32_t anchors, uint8_t indices[16])
{
    for (int t = 0; t < 16; ++t) {
        const unsigned n = bits - ((anchors >> t) & 1);
        indices[t] = static_cast<uint8_t>(word & ((1u << n) - 1));
        word >>= n;
    }
}

// End point i of four channel words (end point i in byte i of each) in four
// 16-bit lanes, so that one multiply weighs all four channels.
uint64_t Lanes(const uint64_t channels[4], int i)
{
    uint64_t lanes = 0;
    for (int c = 0; c < 4; ++c)
        lanes |= ((channels[c] >> (8 * i)) & 0xFF) << (16 * c);
    return lanes;
}

// ((64 - w) * a + w * b + 32) >> 6 in each lane (no lane exceeds 16 bits),
// packed to RGBA8.
uint32_t BlendLanes(uint64_t a, uint64_t b, uint32_t w)
{
    const uint64_t v = ((a * (64 - w) + b * w + 0x0020002000200020ull) >> 6) & 0x00FF00FF00FF00FFull;
    const uint64_t packed = v | v >> 8;
    return static_cast<uint32_t>(packed & 0xFFFF) | static_cast<uint32_t>((packed >> 32) & 0xFFFF) << 16;
}

// BC7 modes: subsets, partition bits, rotation bits, index-selector bits,
// colour bits, alpha bits, p-bits per end point, p-bits per subset, index
// bits, second index bits.
struct strBc7Mode {
    uint8_t subsets, partitionBits, rotationBits, selectorBits, colourBits, alphaBits, endpointPBits, subsetPBits,
        indexBits, index2Bits;
};

constexpr strBc7Mode BC7_MODES[8] = {
    {3, 4, 0, 0, 4, 0, 1, 0, 3, 0}, {2, 6, 0, 0, 6, 0, 0, 1, 3, 0}, {3, 6, 0, 0, 5, 0, 0, 0, 2, 0},
    {2, 6, 0, 0, 7, 0, 1, 0, 2, 0}, {1, 0, 2, 1, 5, 6, 0, 0, 2, 3}, {1, 0, 2, 0, 7, 8, 0, 0, 2, 2},
    {1, 0, 0, 0, 7, 7, 1, 0, 4, 0}, {2, 6, 0, 0, 5, 5, 1, 0, 2, 0},
};

// The fields of a BC7 block before its indices: the partition, rotation and
// index selector, and the end points widened to 8 bits, one word a channel
// (r, g, b, a) with end point i in byte i (subset s has end points 2s and
// 2s + 1; alpha 255 in modes without alpha).
struct strBc7Header {
    unsigned partition, rotation, selector;
    uint64_t endpoints[4];
};

// Reads the header of a block of mode MODE and leaves `in` at its indices;
// every count and width is a constant, so that the reads fold to shifts (in
// line, also in the byte-shuffling decoder).
template <unsigned MODE>
__attribute__((always_inline)) inline strBc7Header ReadBc7Header(CBlockBits& in)
{
    constexpr strBc7Mode m = BC7_MODES[MODE];
    constexpr int ENDPOINTS = m.subsets * 2;
    constexpr bool P_BITS = m.endpointPBits || m.subsetPBits;
    constexpr unsigned COLOUR_BITS = m.colourBits + (P_BITS ? 1 : 0);
    constexpr unsigned ALPHA_BITS = m.alphaBits + (P_BITS && m.alphaBits ? 1 : 0);
    strBc7Header h;
    in.Skip(MODE + 1);
    h.partition = static_cast<unsigned>(in.Read(m.partitionBits));
    h.rotation = static_cast<unsigned>(in.Read(m.rotationBits));
    h.selector = static_cast<unsigned>(in.Read(m.selectorBits));

    // Each channel's end points, one byte each (computed channel by channel
    // in scalars: packed into vectors, the bytes would pass through memory).
    const auto channel = [&in](unsigned bits) {
        uint64_t v = 0;
        for (int i = 0; i < ENDPOINTS; ++i)
            v |= in.Read(bits) << (8 * i);
        return v;
    };
    uint64_t r = channel(m.colourBits), g = channel(m.colourBits), b = channel(m.colourBits);
    uint64_t a = m.alphaBits != 0 ? channel(m.alphaBits) : 0;
    if constexpr (P_BITS) {
        uint64_t p = 0;   // each end point's p-bit at the bottom of its byte
        if constexpr (m.endpointPBits) {
            for (int i = 0; i < ENDPOINTS; ++i)
                p |= in.Read(1) << (8 * i);
        } else {
            for (int s = 0; s < m.subsets; ++s)
                p |= in.Read(1) * 0x0101u << (16 * s);
        }
        r = r << 1 | p;
        g = g << 1 | p;
        b = b << 1 | p;
        a = a << 1 | p;
    }
    // Widened to 8 bits by repeating the top bits (no byte carries into the next).
    constexpr uint64_t BYTES = ENDPOINTS == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * ENDPOINTS)) - 1;
    const auto widen = [](uint64_t v, unsigned bits) {
        if (bits == 8)
            return v & BYTES;
        v <<= 8 - bits;
        const uint64_t low = ((1u << (8 - bits)) - 1) * 0x0101010101010101ull;
        return (v | ((v >> bits) & low)) & BYTES;
    };
    h.endpoints[0] = widen(r, COLOUR_BITS);
    h.endpoints[1] = widen(g, COLOUR_BITS);
    h.endpoints[2] = widen(b, COLOUR_BITS);
    h.endpoints[3] = m.alphaBits != 0 ? widen(a, ALPHA_BITS) : BYTES;
    return h;
}

// One BC7 block of mode MODE: every count and width a constant, so that
// each mode's loops unroll.
template <unsigned MODE>
void DecodeBc7Mode(const uint8_t* block, uint32_t texels[16])
{
    constexpr strBc7Mode m = BC7_MODES[MODE];
    constexpr int ENDPOINTS = m.subsets * 2;
    CBlockBits in(block);
    const strBc7Header h = ReadBc7Header<MODE>(in);
    const unsigned partition = h.partition, rotation = h.rotation, selector = h.selector;

    uint64_t lanes[ENDPOINTS];
    for (int i = 0; i < ENDPOINTS; ++i)
        lanes[i] = Lanes(h.endpoints, i);

    uint32_t anchors;
    const uint32_t subsetOf = SubsetMap(m.subsets, partition, &anchors);
    uint64_t indexBits = in.Read(16 * m.indexBits - m.subsets);
    if constexpr (m.index2Bits == 0) {
        // One index a texel: a palette per subset.
        constexpr unsigned ENTRIES = 1u << m.indexBits;
        const uint8_t* w = Weights(m.indexBits);
        uint32_t palette[m.subsets * ENTRIES];
        for (int s = 0; s < m.subsets; ++s)
            for (unsigned i = 0; i < ENTRIES; ++i)
                palette[ENTRIES * s + i] = BlendLanes(lanes[2 * s], lanes[2 * s + 1], w[i]);
        for (int t = 0; t < 16; ++t) {
            const unsigned n = m.indexBits - ((anchors >> t) & 1);
            const unsigned index = static_cast<unsigned>(indexBits & ((1u << n) - 1));
            indexBits >>= n;
            texels[t] = palette[ENTRIES * ((subsetOf >> (2 * t)) & 3) + index];
        }
    } else {
        // Modes 4 and 5: colour and alpha from index sets of their own (the
        // selector bit swaps which set is which), then a channel rotation.
        uint8_t indices[16], indices2[16];
        UnpackIndices(indexBits, m.indexBits, anchors, indices);
        UnpackIndices(in.Read(16 * m.index2Bits - 1), m.index2Bits, 1, indices2);
        const unsigned colourIndexBits = selector ? m.index2Bits : m.indexBits;
        const unsigned alphaIndexBits = selector ? m.indexBits : m.index2Bits;
        const uint8_t* colourIndex = selector ? indices2 : indices;
        const uint8_t* alphaIndex = selector ? indices : indices2;
        uint32_t colours[8], alphas[8];
        for (unsigned i = 0; i < (1u << colourIndexBits); ++i)
            colours[i] = BlendLanes(lanes[0], lanes[1], Weights(colourIndexBits)[i]) & 0xFFFFFFu;
        for (unsigned i = 0; i < (1u << alphaIndexBits); ++i)
            alphas[i] = BlendLanes(lanes[0], lanes[1], Weights(alphaIndexBits)[i]) & 0xFF000000u;
        for (int t = 0; t < 16; ++t) {
            uint32_t texel = colours[colourIndex[t]] | alphas[alphaIndex[t]];
            if (rotation) {
                // Alpha trades places with red, green or blue.
                const unsigned shift = 8 * (rotation - 1);
                const uint32_t a = texel >> 24, c = (texel >> shift) & 0xFF;
                texel = (texel & ~(0xFFu << shift) & 0xFFFFFFu) | a << shift | c << 24;
            }
            texels[t] = texel;
        }
    }
}

// ---- BC7 through byte shuffles (SSSE3) ----------------------------------------------------
// The same texels as DecodeBc7Mode, sixteen at a time in each channel: each
// texel's weight is looked up by a shuffle of its index, each channel is
// ((64 - w) * a + w * b + 32) >> 6 over byte pairs (one multiply-add for
// eight texels), and a subset's end points are picked for each texel by a
// shuffle of its subset number.
#if defined(__x86_64__) || defined(__i386__)
#define TV_BC7_SHUFFLES 1
#define TV_SSSE3 __attribute__((target("ssse3")))

// Eight fields of B bits (the low 8 * B bits of v) spread to one byte each.
template <unsigned B>
uint64_t SpreadFields(uint64_t v)
{
    v &= (uint64_t{1} << (8 * B)) - 1;
    v = (v | v << (32 - 4 * B)) & (((uint64_t{1} << (4 * B)) - 1) * 0x0000000100000001ull);
    v = (v | v << (16 - 2 * B)) & (((uint64_t{1} << (2 * B)) - 1) * 0x0001000100010001ull);
    v = (v | v << (8 - B)) & (((uint64_t{1} << B) - 1) * 0x0101010101010101ull);
    return v;
}

// The 16 indices of B bits (anchors one bit shorter) as 16 bytes: a zero bit
// is put back at the top of each anchor's field, so every field is B bits.
template <unsigned B>
TV_SSSE3 __m128i IndexBytes(uint64_t word, unsigned anchor1, unsigned anchor2)
{
    const auto widen = [&word](unsigned t) {
        const uint64_t low = (uint64_t{1} << (B * t + B - 1)) - 1;
        word = (word & low) | (word & ~low) << 1;
    };
    widen(0);
    if (anchor1)
        widen(anchor1);
    if (anchor2)
        widen(anchor2);
    const uint64_t lo = SpreadFields<B>(word);
    const uint64_t hi = SpreadFields<B>(word >> (8 * B));
    return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
}

// The weights of B-bit indices as shuffle tables.
template <unsigned B>
TV_SSSE3 __m128i WeightTable()
{
    if constexpr (B == 2)
        return _mm_setr_epi8(0, 21, 43, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    else if constexpr (B == 3)
        return _mm_setr_epi8(0, 9, 18, 27, 37, 46, 55, 64, 0, 0, 0, 0, 0, 0, 0, 0);
    else
        return _mm_setr_epi8(0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64);
}

// (64 - w, w) byte pairs of the texels' weights: texels 0-7 and 8-15.
struct strWeightPairs {
    __m128i lo, hi;
};

template <unsigned B>
TV_SSSE3 strWeightPairs WeightPairs(__m128i indices)
{
    const __m128i w = _mm_shuffle_epi8(WeightTable<B>(), indices);
    const __m128i inverse = _mm_sub_epi8(_mm_set1_epi8(64), w);
    return {_mm_unpacklo_epi8(inverse, w), _mm_unpackhi_epi8(inverse, w)};
}

// One channel of 16 texels from their (a, b) end-point byte pairs.
TV_SSSE3 inline __m128i BlendChannel(__m128i pairsLo, __m128i pairsHi, const strWeightPairs& w)
{
    const __m128i round = _mm_set1_epi16(32);
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_maddubs_epi16(pairsLo, w.lo), round), 6);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_maddubs_epi16(pairsHi, w.hi), round), 6);
    return _mm_packus_epi16(lo, hi);
}

template <unsigned MODE>
TV_SSSE3 void DecodeBc7ModeShuffled(const uint8_t* block, uint8_t* rgba, size_t pitch)
{
    constexpr strBc7Mode m = BC7_MODES[MODE];
    CBlockBits in(block);
    const strBc7Header h = ReadBc7Header<MODE>(in);
    const unsigned partition = h.partition, rotation = h.rotation, selector = h.selector;
    const uint64_t* e = h.endpoints;

    unsigned anchor1 = 0, anchor2 = 0;
    __m128i pairCtrlLo = _mm_setzero_si128(), pairCtrlHi = _mm_setzero_si128();
    if constexpr (m.subsets > 1) {
        uint32_t subsetOf;
        if constexpr (m.subsets == 2) {
            subsetOf = PARTITIONS_2_WIDE[partition];
            anchor1 = ANCHORS_2[partition];
        } else {
            subsetOf = PARTITIONS_3[partition];
            const unsigned a = ANCHORS_3[partition] & 15, b = ANCHORS_3[partition] >> 4;
            anchor1 = a < b ? a : b;
            anchor2 = a < b ? b : a;
        }
        // Byte pairs (2s, 2s + 1) picking subset s's end points for each texel.
        const __m128i s = _mm_set_epi64x(static_cast<long long>(SpreadFields<2>(subsetOf >> 16)),
                                         static_cast<long long>(SpreadFields<2>(subsetOf)));
        const __m128i s2 = _mm_add_epi8(s, s);
        const __m128i s21 = _mm_add_epi8(s2, _mm_set1_epi8(1));
        pairCtrlLo = _mm_unpacklo_epi8(s2, s21);
        pairCtrlHi = _mm_unpackhi_epi8(s2, s21);
    }
    // Each channel's (a, b) end-point byte pairs for texels 0-7 and 8-15.
    __m128i pairsLo[4], pairsHi[4];
    for (int c = 0; c < 4; ++c) {
        if constexpr (m.subsets == 1) {
            pairsLo[c] = pairsHi[c] = _mm_set1_epi16(static_cast<short>(e[c]));
        } else {
            const __m128i table = _mm_set_epi64x(0, static_cast<long long>(e[c]));
            pairsLo[c] = _mm_shuffle_epi8(table, pairCtrlLo);
            pairsHi[c] = _mm_shuffle_epi8(table, pairCtrlHi);
        }
    }

    const __m128i indices = IndexBytes<m.indexBits>(in.Read(16 * m.indexBits - m.subsets), anchor1, anchor2);
    const strWeightPairs weights = WeightPairs<m.indexBits>(indices);
    __m128i plane[4];
    if constexpr (m.index2Bits == 0) {
        for (int c = 0; c < (m.alphaBits ? 4 : 3); ++c)
            plane[c] = BlendChannel(pairsLo[c], pairsHi[c], weights);
        if constexpr (m.alphaBits == 0)
            plane[3] = _mm_set1_epi8(-1);
    } else {
        // Modes 4 and 5: colour and alpha from index sets of their own (the
        // selector bit swaps which set is which), then a channel rotation.
        const __m128i indices2 = IndexBytes<m.index2Bits>(in.Read(16 * m.index2Bits - 1), 0, 0);
        const strWeightPairs weights2 = WeightPairs<m.index2Bits>(indices2);
        const strWeightPairs& colourWeights = selector ? weights2 : weights;
        const strWeightPairs& alphaWeights = selector ? weights : weights2;
        for (int c = 0; c < 3; ++c)
            plane[c] = BlendChannel(pairsLo[c], pairsHi[c], colourWeights);
        plane[3] = BlendChannel(pairsLo[3], pairsHi[3], alphaWeights);
        if (rotation) {
            const __m128i a = plane[3];
            plane[3] = plane[rotation - 1];
            plane[rotation - 1] = a;
        }
    }

    const __m128i rgLo = _mm_unpacklo_epi8(plane[0], plane[1]), rgHi = _mm_unpackhi_epi8(plane[0], plane[1]);
    const __m128i baLo = _mm_unpacklo_epi8(plane[2], plane[3]), baHi = _mm_unpackhi_epi8(plane[2], plane[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba), _mm_unpacklo_epi16(rgLo, baLo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + pitch), _mm_unpackhi_epi16(rgLo, baLo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + 2 * pitch), _mm_unpacklo_epi16(rgHi, baHi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rgba + 3 * pitch), _mm_unpackhi_epi16(rgHi, baHi));
}

bool HasSsse3()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}
#endif

// ---- BC6H ---------------------------------------------------------------------------------

// Header fields: the three colour channels of end points W, X (subset 0) and
// Y, Z (subset 1), then the partition.
enum : uint8_t { RW, GW, BW, RX, GX, BX, RY, GY, BY, RZ, GZ, BZ, D };

// `count` bits of the header go to bits `low`.. of `field` (reversed: the
// first bit read is the highest).
struct strBc6Run {
    uint8_t field, low, count, reversed;
};

struct strBc6Mode {
    uint8_t code;            // the mode bits (2 or 5)
    uint8_t regions;         // 2, or 1 with 4-bit indices
    bool transformed;        // X, Y, Z are deltas from W
    uint8_t endpointBits;
    uint8_t deltaBits[3];    // red, green, blue
    strBc6Run runs[22];      // ends at a run of count 0
};

constexpr strBc6Mode BC6_MODES[14] = {
    {0x00, 2, true, 10, {5, 5, 5},
     {{GY, 4, 1, 0}, {BY, 4, 1, 0}, {BZ, 4, 1, 0}, {RW, 0, 10, 0}, {GW, 0, 10, 0}, {BW, 0, 10, 0}, {RX, 0, 5, 0}, {GZ, 4, 1, 0}, {GY, 0, 4, 0},
      {GX, 0, 5, 0}, {BZ, 0, 1, 0}, {GZ, 0, 4, 0}, {BX, 0, 5, 0}, {BZ, 1, 1, 0}, {BY, 0, 4, 0}, {RY, 0, 5, 0}, {BZ, 2, 1, 0}, {RZ, 0, 5, 0},
      {BZ, 3, 1, 0}, {D, 0, 5, 0}}},
    {0x01, 2, true, 7, {6, 6, 6},
     {{GY, 5, 1, 0}, {GZ, 4, 2, 0}, {RW, 0, 7, 0}, {BZ, 0, 2, 0}, {BY, 4, 1, 0}, {GW, 0, 7, 0}, {BY, 5, 1, 0}, {BZ, 2, 1, 0}, {GY, 4, 1, 0},
      {BW, 0, 7, 0}, {BZ, 3, 1, 0}, {BZ, 4, 2, 1}, {RX, 0, 6, 0}, {GY, 0, 4, 0}, {GX, 0, 6, 0}, {GZ, 0, 4, 0}, {BX, 0, 6, 0}, {BY, 0, 4, 0},
      {RY, 0, 6, 0}, {RZ, 0, 6, 0}, {D, 0, 5, 0}}},
    {0x02, 2, true, 11, {5, 4, 4},
     {{RW, 0, 10, 0}, {GW, 0, 10, 0}, {BW, 0, 10, 0}, {RX, 0, 5, 0}, {RW, 10, 1, 0}, {GY, 0, 4, 0}, {GX, 0, 4, 0}, {GW, 10, 1, 0}, {BZ, 0, 1, 0},
      {GZ, 0, 4, 0}, {BX, 0, 4, 0}, {BW, 10, 1, 0}, {BZ, 1, 1, 0}, {BY, 0, 4, 0}, {RY, 0, 5, 0}, {BZ, 2, 1, 0}, {RZ, 0, 5, 0}, {BZ, 3, 1, 0},
      {D, 0, 5, 0}}},
    {0x06, 2, true, 11, {4, 5, 4},
     {{RW, 0, 10, 0}, {GW, 0, 10, 0}, {BW, 0, 10, 0}, {RX, 0, 4, 0}, {RW, 10, 1, 0}, {GZ, 4, 1, 0}, {GY, 0, 4, 0}, {GX, 0, 5, 0}, {GW, 10, 1, 0},
      {GZ, 0, 4, 0}, {BX, 0, 4, 0}, {BW, 10, 1, 0}, {BZ, 1, 1, 0}, {BY, 0, 4, 0}, {RY, 0, 4, 0}, {BZ, 0, 1, 0}, {BZ, 2, 1, 0}, {RZ, 0, 4, 0},
      {GY, 4, 1, 0}, {BZ, 3, 1, 0}, {D, 0, 5, 0}}},
    {0x0A, 2, true, 11, {4, 4, 5},
     {{RW, 0, 10, 0}, {GW, 0, 10, 0}, {BW, 0, 10, 0}, {RX, 0, 4, 0}, {RW, 10, 1, 0}, {BY, 4, 1, 0}, {GY, 0, 4, 0}, {GX, 0, 4, 0}, {GW, 10, 1, 0},
      {BZ, 0, 1, 0}, {GZ, 0, 4, 0}, {BX, 0, 5, 0}, {BW, 10, 1, 0}, {BY, 0, 4, 0}, {RY, 0, 4, 0}, {BZ, 1, 2, 0}, {RZ, 0, 4, 0}, {BZ, 3, 2, 1},
      {D, 0, 5, 0}}},
    {0x0E, 2, true, 9, {5, 5, 5},
     {{RW, 0, 9, 0}, {BY, 4, 1, 0}, {GW, 0, 9, 0}, {GY, 4, 1, 0}, {BW, 0, 9, 0}, {BZ, 4, 1, 0}, {RX, 0, 5, 0}, {GZ, 4, 1, 0}, {GY, 0, 4, 0},
      {GX, 0, 5, 0}, {BZ, 0, 1, 0}, {GZ, 0, 4, 0}, {BX, 0, 5, 0}, {BZ, 1, 1, 0}, {BY, 0, 4, 0}, {RY, 0, 5, 0}, {BZ, 2, 1, 0}, {RZ, 0, 5, 0},
      {BZ, 3, 1, 0}, {D, 0, 5, 0}}},
    {0x12, 2, true, 8, {6, 5, 5},
     {{RW, 0, 8, 0}, {GZ, 4, 1, 0}, {BY, 4, 1, 0}, {GW, 0, 8, 0}, {BZ, 2, 1, 0}, {GY, 4, 1, 0}, {BW, 0, 8, 0}, {BZ, 3, 2, 0}, {RX, 0, 6, 0},
      {GY, 0, 4, 0}, {GX, 0, 5, 0}, {BZ, 0, 1, 0}, {GZ, 0, 4, 0}, {BX, 0, 5, 0}, {BZ, 1, 1, 0}, {BY, 0, 4, 0}, {RY, 0, 6, 0}, {RZ, 0, 6, 0},
      {D, 0, 5, 0}}},
    {0x16, 2, true, 8, {5, 6, 5},
     {{RW, 0, 8, 0}, {BZ, 0, 1, 0}, {BY, 4, 1, 0}, {GW, 0, 8, 0}, {GY, 4, 2, 1}, {BW, 0, 8, 0}, {GZ, 5, 1, 0}, {BZ, 4, 1, 0}, {RX, 0, 5, 0},
      {GZ, 4, 1, 0}, {GY, 0, 4, 0}, {GX, 0, 6, 0}, {GZ, 0, 4, 0}, {BX, 0, 5, 0}, {BZ, 1, 1, 0}, {BY, 0, 4, 0}, {RY, 0, 5, 0}, {BZ, 2, 1, 0},
      {RZ, 0, 5, 0}, {BZ, 3, 1, 0}, {D, 0, 5, 0}}},
    {0x1A, 2, true, 8, {5, 5, 6},
     {{RW, 0, 8, 0}, {BZ, 1, 1, 0}, {BY, 4, 1, 0}, {GW, 0, 8, 0}, {BY, 5, 1, 0}, {GY, 4, 1, 0}, {BW, 0, 8, 0}, {BZ, 4, 2, 1}, {RX, 0, 5, 0},
      {GZ, 4, 1, 0}, {GY, 0, 4, 0}, {GX, 0, 5, 0}, {BZ, 0, 1, 0}, {GZ, 0, 4, 0}, {BX, 0, 6, 0}, {BY, 0, 4, 0}, {RY, 0, 5, 0}, {BZ, 2, 1, 0},
      {RZ, 0, 5, 0}, {BZ, 3, 1, 0}, {D, 0, 5, 0}}},
    {0x1E, 2, false, 6, {6, 6, 6},
     {{RW, 0, 6, 0}, {GZ, 4, 1, 0}, {BZ, 0, 2, 0}, {BY, 4, 1, 0}, {GW, 0, 6, 0}, {GY, 5, 1, 0}, {BY, 5, 1, 0}, {BZ, 2, 1, 0}, {GY, 4, 1, 0},
      {BW, 0, 6, 0}, {GZ, 5, 1, 0}, {BZ, 3, 1, 0}, {BZ, 4, 2, 1}, {RX, 0, 6, 0}, {GY, 0, 4, 0}, {GX, 0, 6, 0}, {GZ, 0, 4, 0}, {BX, 0, 6, 0},
      {BY, 0, 4, 0}, {RY, 0, 6, 0}, {RZ, 0, 6, 0}, {D, 0, 5, 0}}},
    {0x03, 1, false, 10, {10, 10, 10},
     {{RW, 0, 10, 0}, {GW, 0, 10, 0}, {BW, 0, 10, 0}, {RX, 0, 10, 0}, {GX, 0, 10, 0}, {BX, 0, 10, 0}}},
    {0x07, 1, true, 11, {9, 9, 9},
     {{RW, 0, 10, 0}, {GW, 0, 10, 0}, {BW, 0, 10, 0}, {RX, 0, 9, 0}, {RW, 10, 1, 0}, {GX, 0, 9, 0}, {GW, 10, 1, 0}, {BX, 0, 9, 0},
      {BW, 10, 1, 0}}},
    {0x0B, 1, true, 12, {8, 8, 8},
     {{RW, 0, 10, 0}, {GW, 0, 10, 0}, {BW, 0, 10, 0}, {RX, 0, 8, 0}, {RW, 10, 2, 1}, {GX, 0, 8, 0}, {GW, 10, 2, 1}, {BX, 0, 8, 0},
      {BW, 10, 2, 1}}},
    {0x0F, 1, true, 16, {4, 4, 4},
     {{RW, 0, 10, 0}, {GW, 0, 10, 0}, {BW, 0, 10, 0}, {RX, 0, 4, 0}, {RW, 10, 6, 1}, {GX, 0, 4, 0}, {GW, 10, 6, 1}, {BX, 0, 4, 0},
      {BW, 10, 6, 1}}},
};

// The mode of a BC6H block's first five bits (two when the low two are 00 or
// 01); null for the reserved codes.
const strBc6Mode* Bc6Mode(uint32_t firstBits)
{
    const uint32_t code = (firstBits & 3) < 2 ? firstBits & 3 : firstBits & 31;
    for (const strBc6Mode& m : BC6_MODES)
        if (m.code == code)
            return &m;
    return nullptr;
}

int SignExtend(int v, unsigned bits)
{
    const int shift = 32 - static_cast<int>(bits);
    return static_cast<int>(static_cast<uint32_t>(v) << shift) >> shift;
}

// An end point of `bits` bits to the 16-bit range the interpolation works in.
int Unquantise(int v, unsigned bits, bool isSigned)
{
    if (!isSigned) {
        if (bits >= 15 || v == 0)
            return v;
        if (v == (1 << bits) - 1)
            return 0xFFFF;
        return ((v << 16) + 0x8000) >> bits;
    }
    if (bits >= 16)
        return v;
    const bool negative = v < 0;
    int a = negative ? -v : v;
    if (a != 0)
        a = a >= (1 << (bits - 1)) - 1 ? 0x7FFF : ((a << 15) + 0x4000) >> (bits - 1);
    return negative ? -a : a;
}

// An interpolated value to the bits of a half float.
uint16_t HalfBits(int v, bool isSigned)
{
    if (!isSigned)
        return static_cast<uint16_t>((v * 31) >> 6);
    return v < 0 ? static_cast<uint16_t>(0x8000 | ((-v * 31) >> 5)) : static_cast<uint16_t>((v * 31) >> 5);
}

void StoreZeros(uint8_t* out, size_t rowBytes, size_t pitch)
{
    for (int y = 0; y < 4; ++y)
        std::memset(out + y * pitch, 0, rowBytes);
}

} // namespace

Format DecodedFormat(Format format)
{
    switch (format) {
    case Format::Bc1: case Format::Bc2: case Format::Bc3: case Format::Bc7: return Format::Rgba8;
    case Format::Bc1Srgb: case Format::Bc2Srgb: case Format::Bc3Srgb: case Format::Bc7Srgb: return Format::Rgba8Srgb;
    case Format::Bc4: return Format::R8;
    case Format::Bc5: return Format::Rg8;
    case Format::Bc4Snorm: return Format::R8Snorm;
    case Format::Bc5Snorm: return Format::Rg8Snorm;
    case Format::Bc6hUf: case Format::Bc6hSf: return Format::Rgba16F;
    default: return Format::Unknown;
    }
}

uint32_t DecodedTexelBytes(Format format)
{
    switch (DecodedFormat(format)) {
    case Format::Rgba8: case Format::Rgba8Srgb: return 4;
    case Format::R8: case Format::R8Snorm: return 1;
    case Format::Rg8: case Format::Rg8Snorm: return 2;
    case Format::Rgba16F: return 8;
    default: return 0;
    }
}

void DecodeBc1Block(const uint8_t* block, uint8_t* rgba, size_t pitch)
{
    uint32_t texels[16];
    ColourTexels(block, true, texels);
    StoreRows(texels, rgba, pitch);
}

void DecodeBc2Block(const uint8_t* block, uint8_t* rgba, size_t pitch)
{
    uint32_t texels[16];
    ColourTexels(block + 8, false, texels);
    uint64_t alpha;
    std::memcpy(&alpha, block, 8);
    for (int t = 0; t < 16; ++t)
        texels[t] = (texels[t] & 0xFFFFFFu) | static_cast<uint32_t>((alpha >> (4 * t)) & 15) * 17 << 24;
    StoreRows(texels, rgba, pitch);
}

void DecodeBc3Block(const uint8_t* block, uint8_t* rgba, size_t pitch)
{
    uint32_t texels[16];
    ColourTexels(block + 8, false, texels);
    StoreRows(texels, rgba, pitch);
    UnsignedValues(block, rgba + 3, 4, pitch);
}

void DecodeBc4Block(const uint8_t* block, uint8_t* r, size_t pitch)
{
    UnsignedValues(block, r, 1, pitch);
}

void DecodeBc4SnormBlock(const uint8_t* block, int8_t* r, size_t pitch)
{
    SignedValues(block, r, 1, pitch);
}

void DecodeBc5Block(const uint8_t* block, uint8_t* rg, size_t pitch)
{
    UnsignedValues(block, rg, 2, pitch);
    UnsignedValues(block + 8, rg + 1, 2, pitch);
}

void DecodeBc5SnormBlock(const uint8_t* block, int8_t* rg, size_t pitch)
{
    SignedValues(block, rg, 2, pitch);
    SignedValues(block + 8, rg + 1, 2, pitch);
}

void DecodeBc6hBlock(const uint8_t* block, bool isSigned, uint16_t* rgbaHalf, size_t pitch)
{
    uint8_t* out = reinterpret_cast<uint8_t*>(rgbaHalf);
    CBlockBits in(block);
    const strBc6Mode* mode = Bc6Mode(block[0]);
    if (!mode) {
        StoreZeros(out, 32, pitch);
        return;
    }
    in.Skip((block[0] & 3) < 2 ? 2 : 5);
    int fields[D + 1] = {};
    for (const strBc6Run& run : mode->runs) {
        if (run.count == 0)
            break;
        uint32_t v = static_cast<uint32_t>(in.Read(run.count));
        if (run.reversed) {
            uint32_t flipped = 0;
            for (unsigned i = 0; i < run.count; ++i)
                flipped |= ((v >> i) & 1) << (run.count - 1 - i);
            v = flipped;
        }
        fields[run.field] |= static_cast<int>(v << run.low);
    }

    // End points: [0], [1] of subset 0, [2], [3] of subset 1; r, g, b.
    const int endpoints = mode->regions * 2;
    const unsigned bits = mode->endpointBits;
    int e[4][3];
    for (int i = 0; i < endpoints; ++i)
        for (int c = 0; c < 3; ++c)
            e[i][c] = fields[i * 3 + c];
    for (int c = 0; c < 3; ++c) {
        if (isSigned)
            e[0][c] = SignExtend(e[0][c], bits);
        for (int i = 1; i < endpoints; ++i) {
            if (mode->transformed) {
                const int delta = SignExtend(e[i][c], mode->deltaBits[c]);
                e[i][c] = (e[0][c] + delta) & ((1 << bits) - 1);
                if (isSigned)
                    e[i][c] = SignExtend(e[i][c], bits);
            } else if (isSigned) {
                e[i][c] = SignExtend(e[i][c], bits);
            }
        }
        for (int i = 0; i < endpoints; ++i)
            e[i][c] = Unquantise(e[i][c], bits, isSigned);
    }

    uint32_t anchors;
    const uint32_t subsetOf = SubsetMap(mode->regions, static_cast<unsigned>(fields[D]), &anchors);
    const unsigned indexBits = mode->regions == 2 ? 3 : 4;
    uint8_t indices[16];
    UnpackIndices(in.Read(16 * indexBits - mode->regions), indexBits, anchors, indices);
    const uint8_t* weights = Weights(indexBits);
    for (int t = 0; t < 16; ++t) {
        const unsigned subset = (subsetOf >> (2 * t)) & 3;
        const int* a = e[2 * subset];
        const int* b = e[2 * subset + 1];
        const int w = weights[indices[t]];
        uint16_t texel[4];
        for (int c = 0; c < 3; ++c)
            texel[c] = HalfBits((a[c] * (64 - w) + b[c] * w + 32) >> 6, isSigned);
        texel[3] = 0x3C00;
        std::memcpy(out + (t / 4) * pitch + (t % 4) * 8, texel, 8);
    }
}

namespace {

#ifdef TV_BC7_SHUFFLES
void StoreBc7Zeros(const uint8_t*, uint8_t* rgba, size_t pitch)
{
    StoreZeros(rgba, 16, pitch);
}

// The shuffling decoder of each mode, by the lowest set bit of the block's
// first byte (8: no bit set, a reserved mode).
using Bc7Decoder = void (*)(const uint8_t*, uint8_t*, size_t);
constexpr Bc7Decoder BC7_SHUFFLED[9] = {
    DecodeBc7ModeShuffled<0>, DecodeBc7ModeShuffled<1>, DecodeBc7ModeShuffled<2>,
    DecodeBc7ModeShuffled<3>, DecodeBc7ModeShuffled<4>, DecodeBc7ModeShuffled<5>,
    DecodeBc7ModeShuffled<6>, DecodeBc7ModeShuffled<7>, StoreBc7Zeros,
};

bool UseBc7Shuffles()
{
    static const bool has = HasSsse3();
    return has && g_bBc7Shuffles;
}

void DecodeBc7Shuffled(const uint8_t* block, uint8_t* rgba, size_t pitch)
{
    BC7_SHUFFLED[__builtin_ctz(block[0] | 0x100u)](block, rgba, pitch);
}
#endif

// Decodes the blocks of a width x height image through `decode`; blocks
// past the right and bottom edges are decoded whole and cut.
template <typename Decode>
void DecodeBlocks(Decode decode, size_t blockBytes, uint32_t texelBytes, const uint8_t* blocks, size_t rowPitch,
                  uint32_t width, uint32_t height, uint8_t* out, size_t outPitch)
{
    const uint32_t blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    for (uint32_t by = 0; by < blocksHigh; ++by) {
        const uint8_t* row = blocks + by * rowPitch;
        uint8_t* to = out + static_cast<size_t>(by) * 4 * outPitch;
        const uint32_t rows = height - by * 4 < 4 ? height - by * 4 : 4;
        for (uint32_t bx = 0; bx < blocksWide; ++bx) {
            uint8_t* at = to + static_cast<size_t>(bx) * 4 * texelBytes;
            const uint32_t cols = width - bx * 4 < 4 ? width - bx * 4 : 4;
            if (rows == 4 && cols == 4) {
                decode(row + bx * blockBytes, at, outPitch);
                continue;
            }
            // An edge block: decoded whole, its part inside the image kept.
            alignas(8) uint8_t whole[4 * 4 * 8];
            decode(row + bx * blockBytes, whole, 4 * texelBytes);
            for (uint32_t y = 0; y < rows; ++y)
                std::memcpy(at + y * outPitch, whole + y * 4 * texelBytes, cols * texelBytes);
        }
    }
}

} // namespace

void DecodeBc7Block(const uint8_t* block, uint8_t* rgba, size_t pitch)
{
#ifdef TV_BC7_SHUFFLES
    if (UseBc7Shuffles()) {
        DecodeBc7Shuffled(block, rgba, pitch);
        return;
    }
#endif
    if (block[0] == 0) {
        StoreZeros(rgba, 16, pitch);
        return;
    }
    uint32_t texels[16];
    switch (__builtin_ctz(block[0])) {
    case 0: DecodeBc7Mode<0>(block, texels); break;
    case 1: DecodeBc7Mode<1>(block, texels); break;
    case 2: DecodeBc7Mode<2>(block, texels); break;
    case 3: DecodeBc7Mode<3>(block, texels); break;
    case 4: DecodeBc7Mode<4>(block, texels); break;
    case 5: DecodeBc7Mode<5>(block, texels); break;
    case 6: DecodeBc7Mode<6>(block, texels); break;
    default: DecodeBc7Mode<7>(block, texels); break;
    }
    StoreRows(texels, rgba, pitch);
}

void SetBc7Shuffles(bool on)
{
    g_bBc7Shuffles = on;
}

float HalfToFloat(uint16_t half)
{
    const int exponent = (half >> 10) & 31, mantissa = half & 1023;
    const float v = exponent == 0    ? std::ldexp(static_cast<float>(mantissa), -24)
                    : exponent == 31 ? (mantissa ? NAN : INFINITY)
                                     : std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
    return (half & 0x8000) ? -v : v;
}

bool DecodeBlockImage(Format format, const uint8_t* blocks, size_t rowPitch, uint32_t width, uint32_t height,
                      uint8_t* out, size_t outPitch)
{
    const uint32_t texelBytes = DecodedTexelBytes(format);
    if (!texelBytes)
        return false;
    const size_t blockBytes = format == Format::Bc1 || format == Format::Bc1Srgb || format == Format::Bc4 ||
                                      format == Format::Bc4Snorm
                                  ? 8
                                  : 16;
    auto decode = [format](const uint8_t* block, uint8_t* to, size_t pitch) {
        switch (format) {
        case Format::Bc1: case Format::Bc1Srgb: DecodeBc1Block(block, to, pitch); break;
        case Format::Bc2: case Format::Bc2Srgb: DecodeBc2Block(block, to, pitch); break;
        case Format::Bc3: case Format::Bc3Srgb: DecodeBc3Block(block, to, pitch); break;
        case Format::Bc4: DecodeBc4Block(block, to, pitch); break;
        case Format::Bc4Snorm: DecodeBc4SnormBlock(block, reinterpret_cast<int8_t*>(to), pitch); break;
        case Format::Bc5: DecodeBc5Block(block, to, pitch); break;
        case Format::Bc5Snorm: DecodeBc5SnormBlock(block, reinterpret_cast<int8_t*>(to), pitch); break;
        case Format::Bc6hUf: DecodeBc6hBlock(block, false, reinterpret_cast<uint16_t*>(to), pitch); break;
        case Format::Bc6hSf: DecodeBc6hBlock(block, true, reinterpret_cast<uint16_t*>(to), pitch); break;
        default: DecodeBc7Block(block, to, pitch); break;
        }
    };
#ifdef TV_BC7_SHUFFLES
    if ((format == Format::Bc7 || format == Format::Bc7Srgb) && UseBc7Shuffles()) {
        const auto decodeBc7 = [](const uint8_t* block, uint8_t* to, size_t pitch) { DecodeBc7Shuffled(block, to, pitch); };
        DecodeBlocks(decodeBc7, blockBytes, texelBytes, blocks, rowPitch, width, height, out, outPitch);
        return true;
    }
#endif
    DecodeBlocks(decode, blockBytes, texelBytes, blocks, rowPitch, width, height, out, outPitch);
    return true;
}

} // namespace plat::gpu
