/*
 * Encodes 4x4 texel blocks into BC1, BC3, BC4, BC5 and BC7 bytes. Colour paths start from
 * PrincipalEnds, quantise the two ends, rebuild the palette a decoder would see from the quantised
 * ends, and index each texel against that. BC3 and BC5 are two independent 8-byte halves made by
 * the same helpers. BC7 adds a loop that refits the ends to the chosen indices and keeps a result
 * if its error falls. No state passes from one block to the next.
 */
#include "tools/textures/BlockEncode.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ddsw {

namespace {

// The two ends of the texels' spread along their principal axis (power
// iteration on the covariance), in `dims` channels (3: RGB, 4: RGBA).
void PrincipalEnds(const Rgba8 texels[16], int dims, float lo[4], float hi[4])
{
    float px[16][4];
    float mean[4] = {0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        px[i][0] = texels[i].r;
        px[i][1] = texels[i].g;
        px[i][2] = texels[i].b;
        px[i][3] = texels[i].a;
        for (int c = 0; c < dims; ++c)
            mean[c] += px[i][c] / 16.0f;
    }
    float cov[4][4] = {};
    for (int i = 0; i < 16; ++i)
        for (int a = 0; a < dims; ++a)
            for (int b = 0; b < dims; ++b)
                cov[a][b] += (px[i][a] - mean[a]) * (px[i][b] - mean[b]);
    float axis[4] = {1, 1, 1, 1};
    for (int iter = 0; iter < 8; ++iter) {
        float next[4] = {0, 0, 0, 0};
        for (int a = 0; a < dims; ++a)
            for (int b = 0; b < dims; ++b)
                next[a] += cov[a][b] * axis[b];
        float len = 0;
        for (int a = 0; a < dims; ++a)
            len += next[a] * next[a];
        len = std::sqrt(len);
        if (len < 1e-6f)
            break;   // a flat block: any axis will do
        for (int a = 0; a < dims; ++a)
            axis[a] = next[a] / len;
    }
    // The offsets are measured from the mean, so they straddle 0 and starting both limits there
    // loses nothing.
    float tMin = 0, tMax = 0;
    for (int i = 0; i < 16; ++i) {
        float t = 0;
        for (int c = 0; c < dims; ++c)
            t += (px[i][c] - mean[c]) * axis[c];
        tMin = std::min(tMin, t);
        tMax = std::max(tMax, t);
    }
    // The fitted line can leave the 0 to 255 cube, hence the clamp. Channels beyond `dims` come
    // out as 255 at both ends.
    for (int c = 0; c < 4; ++c) {
        const float m = c < dims ? mean[c] : 255.0f;
        const float ax = c < dims ? axis[c] : 0.0f;
        lo[c] = std::clamp(m + ax * tMin, 0.0f, 255.0f);
        hi[c] = std::clamp(m + ax * tMax, 0.0f, 255.0f);
    }
}

// Needs channels within 0 to 255, which PrincipalEnds guarantees; a larger value would spill into
// the neighbouring field. Rounds to nearest: 128 in red gives 15.56, so 16.
uint16_t Pack565(const float c[4])
{
    const int r = static_cast<int>(std::lround(c[0] * 31.0f / 255.0f));
    const int g = static_cast<int>(std::lround(c[1] * 63.0f / 255.0f));
    const int b = static_cast<int>(std::lround(c[2] * 31.0f / 255.0f));
    return static_cast<uint16_t>(r << 11 | g << 5 | b);
}

// Repeats the top bits in the low ones so that full scale stays full: 31 becomes 248 | 7 = 255,
// and 16 becomes 128 | 4 = 132.
void Unpack565(uint16_t v, int out[3])
{
    const int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
    out[0] = r << 3 | r >> 2;
    out[1] = g << 2 | g >> 4;
    out[2] = b << 3 | b >> 2;
}

int Dist2(const Rgba8& t, const int c[3])
{
    const int dr = t.r - c[0], dg = t.g - c[1], db = t.b - c[2];
    return dr * dr + dg * dg + db * db;
}

void EncodeColourBlock(const Rgba8 texels[16], uint8_t out[8])
{
    float lo[4], hi[4];
    PrincipalEnds(texels, 3, lo, hi);
    uint16_t c0 = Pack565(hi), c1 = Pack565(lo);
    // The decoder picks the mode from the order of the ends: c0 above c1 means four colours,
    // otherwise three and a transparent black. The swap must come before the palette is built, or
    // the indices would refer to the wrong ends.
    if (c0 < c1)
        std::swap(c0, c1);
    int palette[4][3];
    Unpack565(c0, palette[0]);
    Unpack565(c1, palette[1]);
    // Entries 2 and 3 lie one and two thirds of the way from c0 to c1: ends 255 and 0 give 170 and
    // 85.
    for (int c = 0; c < 3; ++c) {
        palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
        palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
    }
    uint32_t indices = 0;
    // Equal ends select the three-colour mode in BC1, but index 0 still means c0, so leaving all
    // indices at 0 decodes correctly.
    if (c0 != c1) {
        for (int i = 0; i < 16; ++i) {
            int best = 0;
            for (int p = 1; p < 4; ++p)
                if (Dist2(texels[i], palette[p]) < Dist2(texels[i], palette[best]))
                    best = p;
            // Two bits per texel, the first texel lowest. The strict comparison above keeps the
            // lower index on a tie.
            indices |= static_cast<uint32_t>(best) << (2 * i);
        }
    }
    out[0] = static_cast<uint8_t>(c0);
    out[1] = static_cast<uint8_t>(c0 >> 8);
    out[2] = static_cast<uint8_t>(c1);
    out[3] = static_cast<uint8_t>(c1 >> 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

// Little-endian bit stream of one 128-bit block.
class BitWriter {
public:
    // The block is cleared first because Put only sets one bits and never clears any.
    explicit BitWriter(uint8_t* out) : m_pOut(out) { std::memset(out, 0, 16); }
    // Writes the lowest bit of the value first and may cross byte borders. The caller must keep
    // the total within 128 bits.
    void Put(uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++m_Pos)
            if (value >> i & 1)
                m_pOut[m_Pos / 8] |= static_cast<uint8_t>(1 << (m_Pos % 8));
    }

private:
    uint8_t* m_pOut;
    int m_Pos = 0;
};

// A mode 6 endpoint: seven bits per channel and one shared low bit, the bit
// chosen to land nearest the wanted colour.
void QuantiseBC7Endpoint(const float c[4], uint8_t q[4], uint8_t* pBit)
{
    float bestErr = 1e30f;
    // The low bit is shared by all four channels, so both choices are scored over the whole
    // colour. A channel of 255 gives 254 with bit 0 (127.5 rounds to 128, clamped to 127) and
    // exactly 255 with bit 1.
    for (uint8_t p = 0; p < 2; ++p) {
        uint8_t tq[4];
        float err = 0;
        for (int k = 0; k < 4; ++k) {
            const int v = std::clamp(static_cast<int>(std::lround((c[k] - p) / 2.0f)), 0, 127);
            tq[k] = static_cast<uint8_t>(v);
            const float d = static_cast<float>(v * 2 + p) - c[k];
            err += d * d;
        }
        if (err < bestErr) {
            bestErr = err;
            std::memcpy(q, tq, 4);
            *pBit = p;
        }
    }
}

} // namespace

void EncodeBC1Block(const Rgba8 texels[16], uint8_t out[8]) { EncodeColourBlock(texels, out); }

// The larger value goes first, which selects the eight-value mode. A constant block stores equal
// ends and leaves its indices at 0, which decodes to the first end.
void EncodeBC4Block(const uint8_t values[16], uint8_t out[8])
{
    const uint8_t hi = *std::max_element(values, values + 16);
    const uint8_t lo = *std::min_element(values, values + 16);
    out[0] = hi;
    out[1] = lo;
    uint64_t indices = 0;
    if (hi != lo) {
        int palette[8] = {hi, lo};
        // Six steps between the ends, from high to low: 255 and 0 give 218 at entry 2 and 36 at
        // entry 7.
        for (int i = 1; i < 7; ++i)
            palette[i + 1] = ((7 - i) * hi + i * lo) / 7;
        for (int t = 0; t < 16; ++t) {
            int best = 0;
            for (int p = 1; p < 8; ++p)
                if (std::abs(values[t] - palette[p]) < std::abs(values[t] - palette[best]))
                    best = p;
            indices |= static_cast<uint64_t>(best) << (3 * t);
        }
    }
    // Sixteen 3-bit indices make 48 bits, so six bytes follow the two ends.
    for (int i = 0; i < 6; ++i)
        out[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
}

void EncodeBC3Block(const Rgba8 texels[16], uint8_t out[16])
{
    uint8_t alpha[16];
    for (int i = 0; i < 16; ++i)
        alpha[i] = texels[i].a;
    EncodeBC4Block(alpha, out);
    EncodeColourBlock(texels, out + 8);
}

void EncodeBC5Block(const Rgba8 texels[16], uint8_t out[16])
{
    uint8_t red[16], green[16];
    for (int i = 0; i < 16; ++i) {
        red[i] = texels[i].r;
        green[i] = texels[i].g;
    }
    EncodeBC4Block(red, out);
    EncodeBC4Block(green, out + 8);
}

namespace {

// Weights of the second end in 64ths. They are symmetric, entry i and entry 15 - i adding up to
// 64; the end swap in EncodeBC7Block depends on it.
constexpr int BC7_WEIGHTS[16] = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

// A mode 6 fit: quantised ends, the nearest palette entry of each texel and
// the squared error of the block.
struct strBC7Fit {
    // End 0 is the low one and end 1 the high one. The 8-bit value of a channel is q * 2 + p.
    uint8_t q[2][4];
    uint8_t p[2];
    int index[16];
    int error;
};

strBC7Fit FitBC7(const Rgba8 texels[16], const float lo[4], const float hi[4])
{
    strBC7Fit fit;
    QuantiseBC7Endpoint(lo, fit.q[0], &fit.p[0]);
    QuantiseBC7Endpoint(hi, fit.q[1], &fit.p[1]);
    int palette[16][4];
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 4; ++k) {
            const int e0 = fit.q[0][k] * 2 + fit.p[0], e1 = fit.q[1][k] * 2 + fit.p[1];
            // Adding 32 rounds to nearest before the shift: ends 0 and 255 at weight 4 give 1052
            // >> 6 = 16.
            palette[i][k] = ((64 - BC7_WEIGHTS[i]) * e0 + BC7_WEIGHTS[i] * e1 + 32) >> 6;
        }
    fit.error = 0;
    for (int t = 0; t < 16; ++t) {
        const int v[4] = {texels[t].r, texels[t].g, texels[t].b, texels[t].a};
        // A texel's error is at most 4 x 255 x 255 = 260,100, so the first entry always beats the
        // starting value and the block's sum fits an int.
        int best = 0, bestErr = 1 << 30;
        for (int i = 0; i < 16; ++i) {
            int err = 0;
            for (int k = 0; k < 4; ++k)
                err += (v[k] - palette[i][k]) * (v[k] - palette[i][k]);
            if (err < bestErr) {
                bestErr = err;
                best = i;
            }
        }
        fit.index[t] = best;
        fit.error += bestErr;
    }
    return fit;
}

// The ends that best fit the texels for the weights their indices give
// (least squares); false when the indices cannot tell the ends apart.
bool RefitEnds(const Rgba8 texels[16], const int index[16], float lo[4], float hi[4])
{
    // Sums for the model texel = (1 - w) * lo + w * hi. The weights are common to the channels, so
    // one 2x2 system serves all four right-hand sides.
    float aa = 0, ab = 0, bb = 0, ax[4] = {0, 0, 0, 0}, bx[4] = {0, 0, 0, 0};
    for (int t = 0; t < 16; ++t) {
        const float w = static_cast<float>(BC7_WEIGHTS[index[t]]) / 64.0f;
        const float x[4] = {static_cast<float>(texels[t].r), static_cast<float>(texels[t].g),
                            static_cast<float>(texels[t].b), static_cast<float>(texels[t].a)};
        aa += (1 - w) * (1 - w);
        ab += (1 - w) * w;
        bb += w * w;
        for (int k = 0; k < 4; ++k) {
            ax[k] += (1 - w) * x[k];
            bx[k] += w * x[k];
        }
    }
    // When all texels share one index the two equations are multiples of each other and this is
    // zero up to rounding. The ends are then left as they were.
    const float det = aa * bb - ab * ab;
    if (std::fabs(det) < 1e-6f)
        return false;
    for (int k = 0; k < 4; ++k) {
        lo[k] = std::clamp((ax[k] * bb - bx[k] * ab) / det, 0.0f, 255.0f);
        hi[k] = std::clamp((bx[k] * aa - ax[k] * ab) / det, 0.0f, 255.0f);
    }
    return true;
}

} // namespace

void EncodeBC7Block(const Rgba8 texels[16], uint8_t out[16])
{
    float lo[4], hi[4];
    PrincipalEnds(texels, 4, lo, hi);
    strBC7Fit fit = FitBC7(texels, lo, hi);
    // At most two refits, none once the fit is exact. Quantising the new ends can undo the gain,
    // so a refit that is no better is dropped and ends the loop.
    for (int pass = 0; pass < 2 && fit.error > 0; ++pass) {
        if (!RefitEnds(texels, fit.index, lo, hi))
            break;
        const strBC7Fit refit = FitBC7(texels, lo, hi);
        if (refit.error >= fit.error)
            break;
        fit = refit;
    }
    // The first texel's index is stored with three bits: its top bit must
    // be 0, so swap the ends when it is not.
    if (fit.index[0] & 8) {
        // The low bits must move with their ends. Since the weights are symmetric, index 15 - i
        // names the same colour after the swap: 12 becomes 3, and the error is unchanged.
        std::swap(fit.q[0], fit.q[1]);
        std::swap(fit.p[0], fit.p[1]);
        for (int& i : fit.index)
            i = 15 - i;
    }
    BitWriter bits(out);
    // Six zero bits and then a one, as bits go out lowest first. The fields add up to 7 + 56 + 2 +
    // 63 = 128 bits, filling the block exactly.
    bits.Put(1u << 6, 7);   // mode 6
    for (int k = 0; k < 4; ++k) {
        bits.Put(fit.q[0][k], 7);
        bits.Put(fit.q[1][k], 7);
    }
    bits.Put(fit.p[0], 1);
    bits.Put(fit.p[1], 1);
    for (int t = 0; t < 16; ++t)
        bits.Put(static_cast<uint32_t>(fit.index[t]), t == 0 ? 3 : 4);
}

} // namespace ddsw
