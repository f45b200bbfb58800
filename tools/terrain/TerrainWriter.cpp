/*
 * Builds the sample terrain as a grid of vertices and lays grids out as the bytes of a terrain
 * file. LandGrid starts from a flat grid, raises it with seeded noise, presses the road's band
 * into it, then derives normals and finally the ground's blend weights from the finished shape.
 * FileBytes turns such a grid into one buffer and SaveBytes puts that on disk. Nothing here draws
 * on a random generator or a clock, so a change in the output comes from a change in the code or
 * its tables.
 */
#include "tools/terrain/TerrainWriter.h"

#include "tools/terrain/SampleRoad.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tgen {

namespace {

constexpr uint32_t PATCH_RECORD_BYTES = 163508;

// Appends little-endian values to a vector it only refers to, so the vector must outlive it.
class Bytes {
public:
    explicit Bytes(std::vector<uint8_t>& out) : m_Out(out) {}
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_Out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v)
    {
        uint32_t bits = 0;
        // Copies the bit pattern, not the value: 1.0f becomes 0x3F800000 and is stored as 00 00 80
        // 3F.
        std::memcpy(&bits, &v, sizeof(bits));
        U32(bits);
    }
    void Text(const char* text, size_t size)
    {
        // Keeps at least one zero at the end of the field, cutting longer text; "ter0" in 16 bytes
        // is 4 characters and 12 zeros. The size must be at least 1, or size - 1 wraps.
        const size_t n = std::min(std::strlen(text), size - 1);
        m_Out.insert(m_Out.end(), text, text + n);
        m_Out.insert(m_Out.end(), size - n, 0);
    }
    void Zeros(size_t n) { m_Out.insert(m_Out.end(), n, 0); }
    void Vectors(const std::vector<Vec3>& v)
    {
        for (const Vec3& p : v) {
            F32(p.x);
            F32(p.y);
            F32(p.z);
        }
    }
    void Words(const std::vector<uint32_t>& v)
    {
        for (uint32_t w : v)
            U32(w);
    }

private:
    std::vector<uint8_t>& m_Out;
};

// The header's defaults, field by field (1,100 bytes).
void Header(Bytes& b)
{
    // The fields carry no tags, so their order and widths are the format: a field added or resized
    // shifts everything after it.
    b.F32(0.0f);
    b.F32(0.2f);
    b.F32(1000.0f);
    b.F32(1000.0f);
    b.F32(4.0f);
    b.U32(1);   // a byte and three bytes of padding
    b.I32(0);
    b.F32(0.0f);
    b.Text("sand_grass01.tga", 256);
    b.F32(10.0f);
    b.Text("soil01.tga", 256);
    b.Text("stone_big01.tga", 256);
    b.Text("terrain01_rock.tga", 256);
    for (int i = 0; i < 4; ++i)
        b.F32(10.0f);
    b.F32(0.5f);
    b.F32(0.5f);
    b.Text("ter0", 16);
}

float Smoothstep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Value noise over the plane: the same inputs give the same heights on
// every machine (integer hashing, no library generator).
float Hash01(int32_t x, int32_t z, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(z) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // 24 bits fit a float exactly, so the result reaches 0 but stays below 1.
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000);
}

float Noise(float x, float z, uint32_t seed)
{
    // floor, not a plain cast, keeps cells even below zero: -0.25 lies in cell -1 at 0.75.
    // Neighbouring cells share their corner hashes, so heights meet without a step.
    const float fx = std::floor(x), fz = std::floor(z);
    const int32_t ix = static_cast<int32_t>(fx), iz = static_cast<int32_t>(fz);
    const float tx = Smoothstep(0.0f, 1.0f, x - fx), tz = Smoothstep(0.0f, 1.0f, z - fz);
    const float a = Hash01(ix, iz, seed), b = Hash01(ix + 1, iz, seed);
    const float c = Hash01(ix, iz + 1, seed), d = Hash01(ix + 1, iz + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

// Each octave doubles the frequency, halves the weight and takes the next seed. Dividing by the
// summed weights (0.9375 for four octaves) keeps the result in 0..1; octaves must be at least 1.
// Seeds used below are spaced so that no two calls share an octave's seed: 11 with four octaves
// takes 11 to 14, the next starts at 17.
float Fbm(float x, float z, int octaves, uint32_t seed)
{
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += Noise(x, z, seed + static_cast<uint32_t>(i)) * amplitude;
        total += amplitude;
        x *= 2.0f;
        z *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum / total;
}

// Rounds to the nearest step, so 0.5 becomes 128. The first argument lands in the top byte, which
// the little-endian file holds last.
uint32_t Pack(float a, float r, float g, float b)
{
    const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The sample world: the yard's flat ground, the river valley's line.
constexpr float LAND_HALF = 1000.0f;
constexpr float LAND_SPACING = 5.0f;
constexpr float YARD_X0 = -70.0f, YARD_X1 = 70.0f, YARD_Z0 = -70.0f, YARD_Z1 = 80.0f;
constexpr float YARD_BLEND = 120.0f;   // metres from flat ground to full hills
constexpr float RIVER_Z = -230.0f;
constexpr float RIVER_HALF_WIDTH = 18.0f;       // the sandy banks' reach
constexpr float RIVER_BED_HALF_WIDTH = 8.0f;
constexpr float RIVER_BANK = 22.0f;
constexpr float RIVER_DEPTH = 5.0f;

// Distance to the yard's rectangle, 0 inside it or on its edge: (100, 120) is 30 m out in x and 40
// m in z, so 50.
float OutsideYard(float x, float z)
{
    const float dx = std::max({YARD_X0 - x, 0.0f, x - YARD_X1});
    const float dz = std::max({YARD_Z0 - z, 0.0f, z - YARD_Z1});
    return std::sqrt(dx * dx + dz * dz);
}

float LandHeight(float x, float z)
{
    const float d = OutsideYard(x, z);
    if (d <= 0.0f)
        return 0.0f;
    // Runs from -12 to 32; the part below zero is cut off further down, which leaves level
    // stretches between the hills.
    const float hills = 44.0f * Fbm(x / 200.0f, z / 200.0f, 4, 11u) - 12.0f;
    const float ridges = 30.0f * Smoothstep(120.0f, 420.0f, d) * Fbm(x / 120.0f, z / 120.0f, 3, 17u);
    // Measured from the world's origin, unlike the ridges, which grow with the distance from the
    // yard.
    const float far = 45.0f * Smoothstep(450.0f, 950.0f, std::hypot(x, z)) * Fbm(x / 300.0f, z / 300.0f, 3, 29u);
    // A flat bed 2 x RIVER_BED_HALF_WIDTH wide, banks rising to the land
    // over RIVER_BANK metres.
    const float valley = 1.0f - Smoothstep(RIVER_BED_HALF_WIDTH, RIVER_BED_HALF_WIDTH + RIVER_BANK, std::fabs(z - RIVER_Z));
    const float land = std::max(hills, 0.0f) + ridges + far;
    // The yard's blend multiplies everything, the river included, so the ground leaves the yard at
    // height 0 without a step. The valley's near edge at z = -200 is 130 m from the yard, past the
    // 120 m blend, so the bed gets its full depth of -5.
    return Smoothstep(0.0f, YARD_BLEND, d) * (land * (1.0f - valley) - RIVER_DEPTH * valley);
}

// The road loop's band: level across at the road's height out to the flat
// half-width, easing back into the hills over the blend. Only the vertices
// near the loop are looked at.
void FlattenRoadBand(Grid& g)
{
    const std::vector<Vec3> line = RoadPolyline();
    float x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
    for (const Vec3& p : line) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z);
        z1 = std::max(z1, p.z);
    }
    const float reach = ROAD_FLAT_HALF_WIDTH + ROAD_BLEND;
    for (Vec3& p : g.positions) {
        // The weight is already 0 at this reach, so the box skips no vertex the road would move;
        // it only saves the search along the whole line.
        if (p.x < x0 - reach || p.x > x1 + reach || p.z < z0 - reach || p.z > z1 + reach)
            continue;
        const RoadNearest road = NearestOnRoad(line, p.x, p.z);
        const float w = RoadBandWeight(road.distance);
        // Moves the vertex part of the way to the road: 7.2 m from the centre line the weight is
        // 0.5, so ground at 10 beside a road at 6 ends at 8.
        if (w > 0.0f)
            p.y += w * (road.height - p.y);
    }
}

} // namespace

// The arrays are written without counts of their own, so each must hold width x height entries. A
// grid of width 0 leaves out the height and the vertex data but still writes the patch list.
std::vector<uint8_t> FileBytes(const Grid& grid, const std::vector<uint32_t>& patches)
{
    std::vector<uint8_t> out;
    Bytes b(out);
    Header(b);
    b.U32(grid.width);
    const size_t n = static_cast<size_t>(grid.width) * grid.height;
    if (grid.width) {
        b.U32(grid.height);
        b.Vectors(grid.positions);
        b.Words(grid.colors0);
        b.Zeros(n * 4);
    }
    b.U32(static_cast<uint32_t>(patches.size()));
    for (uint32_t present : patches) {
        b.U32(present);
        if (present)
            b.Zeros(PATCH_RECORD_BYTES);
    }
    // The second colours and the normals follow the patches, not the first vertex block.
    if (grid.width) {
        b.Words(grid.colors1);
        b.U32(0);
        b.Vectors(grid.normals);
    }
    return out;
}

// Rows run along z and columns along x, with the column changing fastest, so vertex (r, c) sits at
// r * width + c.
Grid FlatGrid(uint32_t width, uint32_t height, float spacing, float x0, float z0, float y)
{
    Grid g;
    g.width = width;
    g.height = height;
    const size_t n = static_cast<size_t>(width) * height;
    g.positions.reserve(n);
    for (uint32_t r = 0; r < height; ++r)
        for (uint32_t c = 0; c < width; ++c)
            g.positions.push_back({x0 + spacing * static_cast<float>(c), y, z0 + spacing * static_cast<float>(r)});
    g.normals.assign(n, Vec3{0.0f, 1.0f, 0.0f});
    g.colors0.assign(n, Pack(0.0f, 1.0f, 0.0f, 0.0f));
    g.colors1.assign(n, 0u);
    return g;
}

void ComputeNormals(Grid& g)
{
    const int64_t w = g.width, h = g.height;
    g.normals.resize(g.positions.size());
    // Clamping makes a border vertex its own missing neighbour, so the slope there is taken over
    // one square instead of two.
    const auto at = [&](int64_t c, int64_t r) {
        return g.positions[static_cast<size_t>(std::clamp<int64_t>(r, 0, h - 1) * w + std::clamp<int64_t>(c, 0, w - 1))];
    };
    for (int64_t r = 0; r < h; ++r)
        for (int64_t c = 0; c < w; ++c) {
            const Vec3 l = at(c - 1, r), rr = at(c + 1, r), d = at(c, r - 1), u = at(c, r + 1);
            // The z tangent crossed with the x tangent: up for x east and z north.
            const float dx = rr.x - l.x, dyx = rr.y - l.y, dz = u.z - d.z, dyz = u.y - d.y;
            // With dx = dz = 10 and a rise of 10 towards east this is (-100, 100, 0), a normal
            // leaning west, away from the rise.
            Vec3 n{-dyx * dz, dx * dz, -dx * dyz};
            const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            // A grid of a single row or column has no extent one way, so the cross product is zero
            // and the normal falls back to straight up.
            g.normals[static_cast<size_t>(r * w + c)] = len > 0.0f ? Vec3{n.x / len, n.y / len, n.z / len}
                                                                    : Vec3{0.0f, 1.0f, 0.0f};
        }
}

// The order matters: the road band needs the hills in place, the normals need the final heights,
// and the colours read both.
Grid LandGrid()
{
    // 2000 m in steps of 5 m makes 400 squares, hence 401 vertices a side.
    const uint32_t side = static_cast<uint32_t>(2.0f * LAND_HALF / LAND_SPACING) + 1;
    Grid g = FlatGrid(side, side, LAND_SPACING, -LAND_HALF, -LAND_HALF);
    for (Vec3& p : g.positions)
        p.y = LandHeight(p.x, p.z);
    FlattenRoadBand(g);
    ComputeNormals(g);
    for (size_t i = 0; i < g.positions.size(); ++i) {
        const Vec3& p = g.positions[i];
        // Grass of two kinds all over; sand on the river's banks; rock where
        // the ground is steep; stones high up.
        const float mix = Fbm(p.x / 60.0f, p.z / 60.0f, 3, 47u);
        // The sand fades with distance from the river line, down to about 0.37 at 36 m.
        const float sand = std::exp(-std::pow((p.z - RIVER_Z) / (2.0f * RIVER_HALF_WIDTH), 2.0f)) *
                           Smoothstep(40.0f, 120.0f, OutsideYard(p.x, p.z));
        // The normal's y shrinks as the ground tilts: no rock up to about 35 degrees, full rock
        // from about 53.
        const float rock = Smoothstep(0.82f, 0.6f, g.normals[i].y);
        const float stone = Smoothstep(35.0f, 55.0f, p.y) * (1.0f - rock);
        // Grass takes what the others leave, held at 0 because sand and rock can together pass 1.
        const float grass = std::max(0.0f, 1.0f - sand - rock - stone);
        const float sandMix = Fbm(p.x / 25.0f, p.z / 25.0f, 2, 53u);
        // The sand is split over three channels that add up to it again: sand 0.5 with sandMix 0.4
        // gives 0.15, 0.14 and, in the second colour, 0.21.
        g.colors0[i] = Pack(sand * 0.3f, grass * mix, grass * (1.0f - mix), sand * sandMix * 0.7f);
        g.colors1[i] = Pack(0.0f, sand * (1.0f - sandMix) * 0.7f, rock, stone);
    }
    return g;
}

bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closes the file whether or not the write was complete, and counts a failed close as a failed
    // save.
    return std::fclose(f) == 0 && ok;
}

} // namespace tgen
