/*
 * Builds the grass placement file in memory: a version, a header and one fixed-size record per
 * grid point. Each varying choice, from offset to height scale, is drawn by hashing the point's
 * column and row with a salt of its own, so no draw depends on the order in which points are
 * visited. BuildPgr decodes its own offset byte through OffsetOf, so the spot it tests and
 * measures is the one the file describes.
 */
#include "tools/grass/GrassPoints.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ggen {
namespace {

constexpr float PI = 3.14159265f;
constexpr uint32_t MAX_OFFSET_STEPS = 3;   // of 7: keeps a tuft within 0.75 m of its grid point
constexpr float GAP_SHARE = 0.08f;         // points left bare (255)
constexpr float FALLBACK_SHARE = 0.04f;    // points whose direction is left to the game (zero)

// A value in [0, 1) from a grid point and a salt (integer hashing, the same
// on every machine).
float Hash01(uint32_t c, uint32_t r, uint32_t salt)
{
    uint32_t h = c * 0x8da6b343u ^ r * 0xd8163841u ^ salt * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    // The top 24 bits fit a float exactly, so the result never rounds up to 1. The scaling to
    // whole steps in BuildPgr relies on that.
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// Smooth patches a few tens of metres across, in [0, 1).
float Patches(float x, float z, uint32_t salt)
{
    const float cell = 23.0f;
    const float fx = x / cell, fz = z / cell;
    // Floor, not truncation, keeps the fraction in range for negative positions: x = -5 lies in
    // lattice cell -1 with tx about 0.78.
    const float ix = std::floor(fx), iz = std::floor(fz);
    const float tx = fx - ix, tz = fz - iz;
    const auto at = [&](float a, float b) {
        return Hash01(static_cast<uint32_t>(static_cast<int32_t>(a) + 100000),
                      static_cast<uint32_t>(static_cast<int32_t>(b) + 100000), salt);
    };
    // Eases the blend so that its slope is zero at the lattice lines and neighbouring patches meet
    // without a crease.
    const float sx = tx * tx * (3 - 2 * tx), sz = tz * tz * (3 - 2 * tz);
    const float top = at(ix, iz) + (at(ix + 1, iz) - at(ix, iz)) * sx;
    const float bottom = at(ix, iz + 1) + (at(ix + 1, iz + 1) - at(ix, iz + 1)) * sx;
    return top + (bottom - top) * sz;
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

void PutF32(std::vector<uint8_t>& out, size_t at, float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof(bits));
    PutU32(out, at, bits);
}

// Clamped before narrowing so that a large value cannot wrap round and change sign.
int8_t Hundredths(float v) { return static_cast<int8_t>(std::clamp(std::lround(v * 100.0f), -127L, 127L)); }

} // namespace

// For example 0xB2 gives x = -0.75 (three steps, bit 7 set) and z = 0.5 (two steps, bit 3 clear).
void OffsetOf(uint8_t offset, float* x, float* z)
{
    *x = static_cast<float>((offset >> 4) & 7) * OFFSET_STEP * ((offset & 0x80) ? -1.0f : 1.0f);
    *z = static_cast<float>(offset & 7) * OFFSET_STEP * ((offset & 0x08) ? -1.0f : 1.0f);
}

std::vector<uint8_t> BuildPgr(const GrassGrid& grid, const std::vector<Area>& bare, const std::vector<Tuft>& tufts,
                              const HeightFn& height, float sink, const BareFn& bareAlso)
{
    const uint32_t entries = grid.columns * grid.rows;
    // Zero-filled, so the header's last four bytes, each point's spare bytes and any direction not
    // set below are 0. The product is taken in size_t to avoid 32-bit overflow.
    std::vector<uint8_t> out(4 + HEADER_BYTES + size_t{entries} * POINT_BYTES, 0);
    PutU32(out, 0, static_cast<uint32_t>(PGR_VERSION));
    const size_t h = 4;
    PutF32(out, h + 0, grid.minX + static_cast<float>(grid.columns) * GRID_PITCH * 0.5f);
    PutF32(out, h + 4, grid.originY);
    PutF32(out, h + 8, grid.minZ + static_cast<float>(grid.rows) * GRID_PITCH * 0.5f);
    PutF32(out, h + 12, grid.minX);
    // The upper bounds lie one pitch beyond the last point: 236 columns span 401.2 m, yet the last
    // point stands 399.5 m from the minimum.
    PutF32(out, h + 16, grid.minX + static_cast<float>(grid.columns) * GRID_PITCH);
    PutF32(out, h + 20, grid.minZ);
    PutF32(out, h + 24, grid.minZ + static_cast<float>(grid.rows) * GRID_PITCH);
    PutU32(out, h + 28, grid.columns);
    PutU32(out, h + 32, grid.rows);
    PutU32(out, h + 36, entries);

    // The shares need not add up to 1, as the pick below is scaled by their sum.
    float total = 0.0f;
    for (const Tuft& t : tufts)
        total += t.share;
    for (uint32_t r = 0; r < grid.rows; ++r)
        for (uint32_t c = 0; c < grid.columns; ++c) {
            uint8_t* p = out.data() + 4 + HEADER_BYTES + (size_t{r} * grid.columns + c) * POINT_BYTES;
            // Gives 0 to 3 steps, each equally likely: a hash of 0.8 becomes 3.
            const uint32_t sx = static_cast<uint32_t>(Hash01(c, r, 1) * (MAX_OFFSET_STEPS + 1));
            const uint32_t sz = static_cast<uint32_t>(Hash01(c, r, 2) * (MAX_OFFSET_STEPS + 1));
            const uint8_t offset = static_cast<uint8_t>((Hash01(c, r, 3) < 0.5f ? 0x80 : 0) | (sx << 4) |
                                                        (Hash01(c, r, 4) < 0.5f ? 0x08 : 0) | sz);
            float ox = 0.0f, oz = 0.0f;
            OffsetOf(offset, &ox, &oz);
            const float x = grid.minX + static_cast<float>(c) * GRID_PITCH + ox;
            const float z = grid.minZ + static_cast<float>(r) * GRID_PITCH + oz;
            const float y = height(x, z) - sink;
            std::memcpy(p, &y, sizeof(y));
            p[8] = offset;
            // Height and offset are already stored, so bare points carry them too. An empty
            // `bareAlso` would throw if called, hence the test before it.
            if (std::any_of(bare.begin(), bare.end(), [&](const Area& a) { return a.Contains(x, z); }) ||
                (bareAlso && bareAlso(x, z))) {
                p[4] = NO_GRASS;
                continue;
            }
            // An empty list has to stop here, because the choice below starts from tufts.back().
            if (Hash01(c, r, 5) < GAP_SHARE || tufts.empty() || total <= 0.0f) {
                p[4] = BARE_GROUND;
                continue;
            }
            // Tufts by share, the mix drifting across the meadow in patches.
            float pick = std::fmod(Hash01(c, r, 6) + 0.35f * Patches(x, z, 7), 1.0f) * total;
            // The last tuft stands in case rounding leaves the pick not below any share. With
            // shares 0.3, 0.15, 0.3 and 0.25, a pick of 0.5 drops to 0.2, then 0.05, and takes the
            // third tuft.
            p[4] = tufts.back().prefab;
            for (const Tuft& t : tufts) {
                if (pick < t.share) {
                    p[4] = t.prefab;
                    break;
                }
                pick -= t.share;
            }
            // Facing any way round, leaning a little; a few left to the game.
            if (Hash01(c, r, 8) >= FALLBACK_SHARE) {
                const float a = Hash01(c, r, 9) * 2.0f * PI;
                const float lean = 0.15f * (Hash01(c, r, 10) - 0.5f);   // the game takes its absolute value
                p[5] = static_cast<uint8_t>(Hundredths(std::cos(a)));
                p[6] = static_cast<uint8_t>(Hundredths(lean));
                p[7] = static_cast<uint8_t>(Hundredths(std::sin(a)));
            }
            // Taller in lush patches, each tuft its own.
            const float lush = Patches(x, z, 11);
            // Runs from -60 to 60: the patch gives up to 45 either way, the tuft's own draw up to
            // 15 more. By the format's rule that is a height of about 0.53 to 1.47 times the
            // model's.
            const float s = -45.0f + 90.0f * lush + 30.0f * (Hash01(c, r, 12) - 0.5f);
            p[9] = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(std::lround(s), -60L, 70L)));
        }
    return out;
}

} // namespace ggen
