// make_scenery <game folder> <data folder>: writes the sample world's
// placement file of repeated scenery, "worlds\land.w.om", into the game
// folder: groves of pines on the hills, bushes in small clumps, and fence
// posts along the outer side of the traffic's road "ruch001" (the nodes the
// terrain generator flattens its band by, equal to "worlds\land.bzr"). Everything
// stands on the terrain make_terrain writes (tgen::LandGrid, so a road band
// flattened there is followed), clear of the yard's flat ground, the field
// squares of "worlds\land.w", the river valley and the road. Fixed seed: the
// same file on every run.
//
// The file, little-endian: the definition count, then per definition its
// 280-byte record (model file name char[255], flag byte, a pointer slot,
// instance count, visible distance, billboard byte, 11 spare bytes) followed
// by its 252-byte instance records (a pointer slot, name char[64], position,
// 80 spare bytes, forward, side and up axes, scale, flags, flags2, tree byte,
// 35 spare bytes).
#include "tools/fields/FieldCells.h"
#include "tools/scenery/SceneryShapes.h"
#include "tools/terrain/GroundHeight.h"
#include "tools/terrain/SampleRoad.h"
#include "tools/terrain/TerrainWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* WORLD = "worlds\\land.w";
constexpr const char* SQUARE_MESH = "models\\fields\\field_square.x";
constexpr float PI = 3.14159265f;

constexpr size_t DEF_BYTES = 280;
constexpr size_t INSTANCE_BYTES = 252;

// Object flags: drawn, collidable, with a triangle-mesh body.
constexpr uint32_t FLAG_DRAWN = 0x1, FLAG_COLLISION = 0x4, FLAG_TRIMESH = 0x8;

// Where nothing may stand.
constexpr float YARD_X0 = -70.0f, YARD_X1 = 70.0f, YARD_Z0 = -70.0f, YARD_Z1 = 80.0f;
constexpr float YARD_MARGIN = 10.0f;
constexpr float FIELD_MARGIN = 15.0f;
constexpr float RIVER_Z = -230.0f, RIVER_CLEAR = 40.0f;   // the valley (+-30) and a margin
constexpr float ROAD_CLEAR = 12.0f;                       // pines and bushes from the road's centre line
constexpr float WORLD_RADIUS = 950.0f;                    // within the 1,000 m of the origin
constexpr float POST_OFFSET = 5.0f;                       // fence posts beside the centre line

constexpr int PINE_COUNT = 150, BUSH_COUNT = 60, POST_COUNT = 120;

struct P2 {
    float x, z;
};

// A grove on the hill 400 m east of the road loop's middle (0, 140), in open
// view from there: far pines seen as billboards.
constexpr P2 VIEW_GROVE{400.0f, 140.0f};
// A grove on the hill 380 m north of the game's start point, seen past the
// shed from there as billboards.
constexpr P2 START_VIEW_GROVE{31.0f, 366.0f};

// A small fixed generator (the same numbers on every machine).
class Random {
public:
    explicit Random(uint32_t seed) : m_State(seed) {}
    float Next()   // [0, 1)
    {
        m_State ^= m_State << 13;
        m_State ^= m_State >> 17;
        m_State ^= m_State << 5;
        return static_cast<float>(m_State & 0xFFFFFFu) / static_cast<float>(0x1000000);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }

private:
    uint32_t m_State;
};

struct Area {
    float minX, maxX, minZ, maxZ;
    bool Holds(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
};

// The world box of a field square grown by the margin (the engine turns a
// positive yaw from local +x towards world -z).
Area AroundSquare(const fgen::Square& q, float margin)
{
    const float a = q.yawDegrees * PI / 180.0f, c = std::cos(a), s = std::sin(a);
    Area box{1e9f, -1e9f, 1e9f, -1e9f};
    for (const float lx : {-0.5f, 0.5f})
        for (const float lz : {-0.5f, 0.5f}) {
            const float u = lx * q.scaleX, v = lz * q.scaleZ;
            const float x = q.x + u * c + v * s, z = q.z - u * s + v * c;
            box = {std::min(box.minX, x), std::max(box.maxX, x), std::min(box.minZ, z), std::max(box.maxZ, z)};
        }
    return {box.minX - margin, box.maxX + margin, box.minZ - margin, box.maxZ + margin};
}

float SegmentDistance(P2 p, P2 a, P2 b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len2 = dx * dx + dz * dz;
    const float t = len2 > 0.0f ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(p.x - a.x - t * dx, p.z - a.z - t * dz);
}

float RoadDistance(const std::vector<P2>& road, P2 p)
{
    float best = 1e9f;
    for (size_t i = 0; i < road.size(); ++i)
        best = std::min(best, SegmentDistance(p, road[i], road[(i + 1) % road.size()]));
    return best;
}

struct Instance {
    std::string name;
    float pos[3];
    float yaw;   // radians; forward (sin, 0, cos)
    uint32_t flags;
    uint8_t tree;
};

struct Kind {
    const char* file;
    float distance;
    std::vector<Instance> instances;
};

class Writer {
public:
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F32(float v)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof(bits));
        U32(bits);
    }
    void U8(uint8_t v) { m_Bytes.push_back(v); }
    void Text(const std::string& text, size_t size)
    {
        const size_t n = std::min(text.size(), size - 1);
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        m_Bytes.insert(m_Bytes.end(), size - n, 0);
    }
    void Zeros(size_t n) { m_Bytes.insert(m_Bytes.end(), n, 0); }
    size_t Size() const { return m_Bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

std::vector<uint8_t> PlacementBytes(const std::vector<Kind>& kinds)
{
    Writer w;
    w.U32(static_cast<uint32_t>(kinds.size()));
    for (const Kind& k : kinds) {
        const size_t start = w.Size();
        w.Text(k.file, 255);
        w.U8(0);   // no forced collision
        w.U32(0);  // the in-memory instance array
        w.U32(static_cast<uint32_t>(k.instances.size()));
        w.F32(k.distance);
        w.U8(0);   // billboards come from the wildcards
        w.Zeros(DEF_BYTES - (w.Size() - start));
        for (const Instance& i : k.instances) {
            const size_t at = w.Size();
            w.U32(0);   // the in-memory engine object
            w.Text(i.name, 64);
            for (float v : i.pos)
                w.F32(v);
            w.Zeros(80);
            const float s = std::sin(i.yaw), c = std::cos(i.yaw);
            for (float v : {s, 0.0f, c})      // forward
                w.F32(v);
            for (float v : {c, 0.0f, -s})     // side: up x forward
                w.F32(v);
            for (float v : {0.0f, 1.0f, 0.0f})
                w.F32(v);
            for (int n = 0; n < 3; ++n)
                w.F32(1.0f);
            w.U32(i.flags);
            w.U32(0);
            w.U8(i.tree);
            w.Zeros(INSTANCE_BYTES - (w.Size() - at));
        }
    }
    return w.Bytes();
}

std::string Numbered(const char* stem, size_t n)
{
    char name[32];
    std::snprintf(name, sizeof(name), "%s%03zu", stem, n);
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_scenery <game folder> <data folder>\n");
        return 2;
    }
    const std::filesystem::path game = argv[1], data = argv[2];

    std::vector<fgen::Square> squares;
    std::string error;
    if (!fgen::ReadWorldSquares(data, WORLD, SQUARE_MESH, &squares, &error)) {
        std::fprintf(stderr, "make_scenery: %s: %s\n", WORLD, error.c_str());
        return 1;
    }
    std::vector<Area> fields;
    for (const fgen::Square& q : squares)
        fields.push_back(AroundSquare(q, FIELD_MARGIN));
    std::vector<P2> road;
    for (const tgen::Vec3& point : tgen::RoadPolyline())
        road.push_back({point.x, point.z});

    const tgen::GroundHeight ground(tgen::LandGrid());
    const Area yard{YARD_X0 - YARD_MARGIN, YARD_X1 + YARD_MARGIN, YARD_Z0 - YARD_MARGIN, YARD_Z1 + YARD_MARGIN};
    const auto clear = [&](P2 p, float roadClear) {
        if (std::hypot(p.x, p.z) > WORLD_RADIUS || yard.Holds(p.x, p.z) || std::fabs(p.z - RIVER_Z) < RIVER_CLEAR)
            return false;
        for (const Area& f : fields)
            if (f.Holds(p.x, p.z))
                return false;
        return RoadDistance(road, p) >= roadClear;
    };
    // The lowest ground under a footprint of the radius: the model's foot
    // goes there, so no side of it floats on a slope.
    const auto foot = [&](P2 p, float radius) {
        float low = ground(p.x, p.z);
        for (int k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * PI / 4.0f;
            low = std::min(low, ground(p.x + radius * std::cos(a), p.z + radius * std::sin(a)));
        }
        return low;
    };
    std::vector<P2> taken;
    const auto spaced = [&](P2 p, float gap) {
        for (const P2& q : taken)
            if (std::hypot(p.x - q.x, p.z - q.z) < gap)
                return false;
        return true;
    };

    Random random(20261216u);
    std::vector<Kind> kinds = {{scenery::PINE_FILE, 150.0f, {}}, {scenery::BUSH_FILE, 80.0f, {}},
                               {scenery::POST_FILE, 60.0f, {}}};

    // Pines: groves of a dozen round hill-top centres 200-850 m out, each
    // pine on ground at least 6 m high and no steeper than 1 in 3 under it.
    // The first grove is the one in open view east of the road's loop, the
    // second the one north of the start.
    Kind& pines = kinds[0];
    for (int attempt = 0; attempt < 200000 && pines.instances.size() < static_cast<size_t>(PINE_COUNT); ++attempt) {
        const float a = random.Range(0.0f, 2.0f * PI), r = random.Range(200.0f, 850.0f);
        const P2 centre = attempt == 0   ? VIEW_GROVE
                          : attempt == 1 ? START_VIEW_GROVE
                                         : P2{r * std::cos(a), r * std::sin(a)};
        if (!clear(centre, ROAD_CLEAR + 30.0f) || ground(centre.x, centre.z) < 10.0f)
            continue;
        const size_t grove = 10 + static_cast<size_t>(random.Next() * 6.0f);
        size_t placed = 0;
        for (int tries = 0; tries < 300 && placed < grove; ++tries) {
            if (pines.instances.size() >= static_cast<size_t>(PINE_COUNT))
                break;
            const float ga = random.Range(0.0f, 2.0f * PI), gr = 30.0f * std::sqrt(random.Next());
            const P2 p{centre.x + gr * std::cos(ga), centre.z + gr * std::sin(ga)};
            const float h = ground(p.x, p.z);
            if (!clear(p, ROAD_CLEAR) || h < 6.0f || !spaced(p, 7.0f) || h - foot(p, 1.0f) > 0.34f)
                continue;
            taken.push_back(p);
            const float y = foot(p, scenery::PINE_TRUNK_RADIUS) + scenery::PINE_HEIGHT * 0.5f;
            pines.instances.push_back({Numbered("pine", pines.instances.size() + 1), {p.x, y, p.z},
                                       random.Range(0.0f, 2.0f * PI), FLAG_DRAWN | FLAG_COLLISION | FLAG_TRIMESH,
                                       1});
            ++placed;
        }
    }

    // Bushes: clumps of three to five on gentle ground 110-450 m out.
    Kind& bushes = kinds[1];
    for (int attempt = 0; attempt < 200000 && bushes.instances.size() < static_cast<size_t>(BUSH_COUNT); ++attempt) {
        const float a = random.Range(0.0f, 2.0f * PI), r = random.Range(110.0f, 450.0f);
        const P2 centre{r * std::cos(a), r * std::sin(a)};
        if (!clear(centre, ROAD_CLEAR + 10.0f))
            continue;
        const size_t clump = 3 + static_cast<size_t>(random.Next() * 3.0f);
        size_t placed = 0;
        for (int tries = 0; tries < 60 && placed < clump; ++tries) {
            if (bushes.instances.size() >= static_cast<size_t>(BUSH_COUNT))
                break;
            const float ga = random.Range(0.0f, 2.0f * PI), gr = 8.0f * std::sqrt(random.Next());
            const P2 p{centre.x + gr * std::cos(ga), centre.z + gr * std::sin(ga)};
            const float h = ground(p.x, p.z);
            if (!clear(p, ROAD_CLEAR) || !spaced(p, 2.5f) || h - foot(p, 1.0f) > 0.3f)
                continue;
            taken.push_back(p);
            const float y = foot(p, 0.6f) + scenery::BUSH_HEIGHT * 0.5f;
            bushes.instances.push_back({Numbered("bush", bushes.instances.size() + 1), {p.x, y, p.z},
                                        random.Range(0.0f, 2.0f * PI), FLAG_DRAWN, 1});
            ++placed;
        }
    }

    // Fence posts: evenly along the road's length on its outer side (the
    // loop runs anticlockwise seen from above, so the outside is on the
    // right), each turned along the road.
    Kind& posts = kinds[2];
    std::vector<float> along(road.size() + 1, 0.0f);
    for (size_t i = 0; i < road.size(); ++i) {
        const P2 a = road[i], b = road[(i + 1) % road.size()];
        along[i + 1] = along[i] + std::hypot(b.x - a.x, b.z - a.z);
    }
    const float length = along.back();
    size_t segment = 0;
    for (int n = 0; n < POST_COUNT; ++n) {
        const float s = length * (static_cast<float>(n) + 0.5f) / static_cast<float>(POST_COUNT);
        while (along[segment + 1] < s)
            ++segment;
        const P2 a = road[segment], b = road[(segment + 1) % road.size()];
        const float seg = along[segment + 1] - along[segment];
        const float t = seg > 0.0f ? (s - along[segment]) / seg : 0.0f;
        const float dx = (b.x - a.x) / seg, dz = (b.z - a.z) / seg;
        const P2 p{a.x + t * (b.x - a.x) + POST_OFFSET * dz, a.z + t * (b.z - a.z) - POST_OFFSET * dx};
        const float y = foot(p, scenery::POST_WIDTH * 0.5f) + scenery::POST_HEIGHT * 0.5f;
        posts.instances.push_back({Numbered("post", posts.instances.size() + 1), {p.x, y, p.z},
                                   std::atan2(dx, dz), FLAG_DRAWN | FLAG_COLLISION, 0});
    }

    if (pines.instances.size() < static_cast<size_t>(PINE_COUNT) ||
        bushes.instances.size() < static_cast<size_t>(BUSH_COUNT)) {
        std::fprintf(stderr, "make_scenery: only %zu pines and %zu bushes found room\n", pines.instances.size(),
                     bushes.instances.size());
        return 1;
    }
    const std::vector<uint8_t> bytes = PlacementBytes(kinds);
    const std::filesystem::path out = game / (fgen::Native(WORLD) + ".om");
    std::error_code ec;
    std::filesystem::create_directories(out.parent_path(), ec);
    if (!tgen::SaveBytes(out.string(), bytes)) {
        std::fprintf(stderr, "make_scenery: cannot write %s\n", out.string().c_str());
        return 1;
    }
    std::printf("make_scenery: %zu pines, %zu bushes, %zu fence posts along %.0f m of road (%zu bytes) in %s\n",
                pines.instances.size(), bushes.instances.size(), posts.instances.size(), static_cast<double>(length),
                bytes.size(), out.string().c_str());
    return 0;
}
