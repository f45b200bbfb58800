// The repeated scenery of the sample world, "worlds\land.w.om", in the game
// run through its own window, input and frames. The placement file, read
// byte by byte at its record offsets, puts every pine, bush and fence post
// on the ground the game loaded, the posts beside the road "ruch001" and the
// rest clear of it, of the fields, the yard and the river. Walking about, the
// pines near the camera are engine objects ("DumpOm" lists them) and the far
// ones billboards: a picture of a far grove differs where the pines stand
// from the same frame with "DrawOM" 0, a near grove's does not. Its pictures
// go to the test's output folder.
#include "tests/player/PlayTestSupport.h"
#include "tools/terrain/SampleRoad.h"

#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/objects/RayTest.h"
#include "render/meshes/MeshMgr.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 0.02;

constexpr const char* PINE = "prefabs\\trees\\pine01.x";
constexpr const char* BUSH = "prefabs\\trees\\bush01.x";
constexpr const char* POST = "prefabs\\fences\\fence_post01.x";
// The pines' wildcard distance 150, x 1.25 (repeated objects level 0) and
// x 1.6 (view distance level 2): made within 300 m of the camera.
constexpr float PINE_REACH = 150.0f * 1.25f * 1.6f;

// One instance as its 252-byte record holds it.
struct strPlacedInstance {
    std::string name;
    float pos[3], forward[3], side[3], up[3], scale[3];
    uint32_t flags, flags2;
    uint8_t tree;
};

struct strPlacedKind {
    std::string file;
    uint8_t flag;
    uint32_t count;
    float distance;
    std::vector<strPlacedInstance> instances;
};

uint32_t U32At(const std::string& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
    return v;
}

float F32At(const std::string& b, size_t at)
{
    const uint32_t bits = U32At(b, at);
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

void Floats3(const std::string& b, size_t at, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = F32At(b, at + size_t(i) * 4);
}

// The placement file by its tables: the count, then per definition its
// 280-byte record (name at 0, flag at 255, count at 260, distance at 264)
// and its instances' 252-byte records (name at 4, position at 68, axes at
// 160, 172 and 184, scale at 196, flags at 208, flags2 at 212, tree byte at
// 216). Fails on a short file or bytes left over.
std::vector<strPlacedKind> ReadPlacement(const std::string& b)
{
    std::vector<strPlacedKind> kinds;
    EXPECT_GE(b.size(), 4u);
    if (b.size() < 4)
        return kinds;
    const uint32_t n = U32At(b, 0);
    size_t at = 4;
    for (uint32_t d = 0; d < n; ++d) {
        if (at + 280 > b.size()) {
            ADD_FAILURE() << "definition " << d << " runs past the end";
            return kinds;
        }
        strPlacedKind k;
        k.file = std::string(b.c_str() + at);
        k.flag = uint8_t(b[at + 255]);
        k.count = U32At(b, at + 260);
        k.distance = F32At(b, at + 264);
        at += 280;
        for (uint32_t i = 0; i < k.count; ++i) {
            if (at + 252 > b.size()) {
                ADD_FAILURE() << k.file << " instance " << i << " runs past the end";
                return kinds;
            }
            strPlacedInstance o;
            o.name = std::string(b.c_str() + at + 4);
            Floats3(b, at + 68, o.pos);
            Floats3(b, at + 160, o.forward);
            Floats3(b, at + 172, o.side);
            Floats3(b, at + 184, o.up);
            Floats3(b, at + 196, o.scale);
            o.flags = U32At(b, at + 208);
            o.flags2 = U32At(b, at + 212);
            o.tree = uint8_t(b[at + 216]);
            k.instances.push_back(o);
            at += 252;
        }
        kinds.push_back(std::move(k));
    }
    EXPECT_EQ(at, b.size()) << "bytes after the last record";
    return kinds;
}

std::string GameFile(const char* path) { return testsupport::ReadWholeFile(plat::NativePath(path)); }

const std::vector<strPlacedKind>& Placement()
{
    static const std::vector<strPlacedKind> kinds = ReadPlacement(GameFile("worlds\\land.w.om"));
    return kinds;
}

const strPlacedKind* Kind(const char* file)
{
    for (const strPlacedKind& k : Placement())
        if (k.file == file)
            return &k;
    return nullptr;
}


// The terrain's height under a point (the game's terrain alone, not the
// objects standing on it).
bool TerrainHeight(float x, float z, float* height)
{
    strIntersectResult hit;
    InitIntersectResult(&hit);
    if (!IntersectSegmentTo(vm::Float3{x, 500.0f, z}, vm::Float3{x, -100.0f, z}, RayFilterTerrain, nullptr, &hit))
        return false;
    *height = hit.vPoint.y;
    return true;
}

std::string Log() { return GameFile("!console.txt"); }

} // namespace

// Frames as the main loop runs them.
void playtest::Frames(int count)
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i)
        MainLoopFrame();
}

namespace {

class ObjectMgrPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane repeated objects play test", 11, WIDTH, HEIGHT, FRAME_TIME));
    }

    static void TearDownTestSuite() { CloseSampleGame(); }

    void SetUp() override
    {
        if (!s_bStarted) {
            // The start's screen fade runs down only in drawn frames; the
            // manager acts from the world's 20th frame on.
            ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_WORLD_READY) + 1));
            ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
            ASSERT_NO_FATAL_FAILURE(Frames(25));
            s_bStarted = true;
        }
        g_Settings.DrawOM = 1;
    }

    static inline bool s_bStarted = false;
};

// The sample data: the wildcard script (CR LF) and the atlas with its normal
// map, and the placement file's three kinds, every instance upright at scale
// 1 with the flags of its kind, its model's foot on the terrain (sunk at
// most 0.6 m on a slope), the posts 4-6 m beside the road's centre line and
// the pines and bushes 12 m or more from it, nothing on a field square
// ("orchard01" too), on the yard's flat ground, in the river valley or
// beyond 1,000 m.
TEST_F(ObjectMgrPlay, SceneryStandsOnTheGroundClearOfRoadFieldsYardAndRiver)
{
    EXPECT_EQ(GameFile("scripts\\multiple_objects.txt"),
              std::string("// Repeated objects: name pattern, visible distance, billboard, atlas cell (uLeft vTop "
                          "uRight vBottom) of \"multiple_objects.dds\"\r\n"
                          "pine 150 1 0 0 0.25 0.25\r\nbush 80 1 0.25 0 0.5 0.25\r\nfence_post 60 0\r\n"));
    EXPECT_TRUE(plat::FileExists("textures\\multiple_objects.dds"));
    EXPECT_TRUE(plat::FileExists("textures\\multiple_objects_normal.dds"));

    ASSERT_EQ(Placement().size(), 3u);
    struct strExpect {
        const char* file;
        const char* stem;
        uint32_t count;
        uint32_t flags;
        uint8_t tree;
    };
    // Drawn (0x1); pines collide by their triangles (0x4 | 0x8), posts by
    // their box (0x4); pines and bushes are vegetation.
    const strExpect expected[] = {{PINE, "pine", 150, 13, 1}, {BUSH, "bush", 60, 1, 1}, {POST, "post", 120, 5, 0}};
    // The road's centre line (the sample road test keeps it equal to
    // "worlds\\land.bzr").
    const std::vector<tgen::Vec3> road = tgen::RoadPolyline();
    ASSERT_GT(road.size(), 100u);
    const char* fieldNames[] = {"field01", "field02", "field03", "field04a", "field04b", "orchard01"};
    std::vector<HOBJECT> fields;
    for (const char* name : fieldNames) {
        fields.push_back(Engine.FindObjectByName(name, false, false));
        ASSERT_NE(fields.back(), nullptr) << name;
    }
    for (const strExpect& e : expected) {
        SCOPED_TRACE(e.file);
        const strPlacedKind* k = Kind(e.file);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->count, e.count);
        EXPECT_EQ(k->flag, 0);
        const strMesh* mesh = MeshMgr.GetMesh(e.file);
        ASSERT_NE(mesh, nullptr);
        EXPECT_GT(mesh->dwNumFaces, 0u);
        for (uint32_t t = 0; t < mesh->dwNumSubsets; ++t)
            EXPECT_TRUE(plat::FileExists((std::string("textures\\") + mesh->SubsetTextures[t]).c_str()))
                << mesh->SubsetTextures[t];
        for (const strPlacedInstance& o : k->instances) {
            SCOPED_TRACE(o.name);
            EXPECT_EQ(o.name.rfind(e.stem, 0), 0u);
            EXPECT_EQ(o.flags, e.flags);
            EXPECT_EQ(o.flags2, 0u);
            EXPECT_EQ(o.tree, e.tree);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(o.scale[i], 1.0f);
                EXPECT_NEAR(o.up[i], i == 1 ? 1.0f : 0.0f, 1e-6f);
            }
            EXPECT_NEAR(o.forward[0] * o.forward[0] + o.forward[2] * o.forward[2], 1.0f, 1e-4f);
            EXPECT_NEAR(o.forward[0] * o.side[0] + o.forward[2] * o.side[2], 0.0f, 1e-4f);
            const float x = o.pos[0], z = o.pos[2];
            float ground = 0.0f;
            ASSERT_TRUE(TerrainHeight(x, z, &ground));
            const float foot = o.pos[1] + mesh->vBoxMin.y;
            EXPECT_LE(foot, ground + 0.05f);
            EXPECT_GE(foot, ground - 0.6f);
            const float fromRoad = tgen::NearestOnRoad(road, x, z).distance;
            if (e.file == POST) {
                EXPECT_GE(fromRoad, 4.0f);
                EXPECT_LE(fromRoad, 6.0f);
            } else {
                EXPECT_GE(fromRoad, 12.0f);
            }
            EXPECT_FALSE(x > -70.0f && x < 70.0f && z > -70.0f && z < 80.0f) << "on the yard";
            EXPECT_GE(std::fabs(z + 230.0f), 30.0f) << "in the river valley";
            EXPECT_LE(std::hypot(x, z), 1000.0f);
            for (size_t f = 0; f < fields.size(); ++f) {
                const HOBJECT q = fields[f];
                const float dx = x - q->vPosition.x, dz = z - q->vPosition.z;
                const float across = dx * q->Orientation.vRight.x + dz * q->Orientation.vRight.z;
                const float along = dx * q->Orientation.vForward.x + dz * q->Orientation.vForward.z;
                EXPECT_FALSE(std::fabs(across) <= 0.5f * q->vScale.x && std::fabs(along) <= 0.5f * q->vScale.z)
                    << "on " << fieldNames[f];
            }
        }
    }
}

// The pines within `radius` of the point (x, z), from the placement file.
std::vector<strPlacedInstance> PinesNear(float x, float z, float radius)
{
    std::vector<strPlacedInstance> near;
    if (const strPlacedKind* k = Kind(PINE))
        for (const strPlacedInstance& o : k->instances)
            if (std::hypot(o.pos[0] - x, o.pos[2] - z) < radius)
                near.push_back(o);
    return near;
}

vm::Float3 Middle(const std::vector<strPlacedInstance>& pines)
{
    vm::Float3 m{0.0f, 0.0f, 0.0f};
    for (const strPlacedInstance& o : pines) {
        m.x += o.pos[0] / float(pines.size());
        m.y += o.pos[1] / float(pines.size());
        m.z += o.pos[2] / float(pines.size());
    }
    return m;
}

vm::Float3 OnGround(float x, float z)
{
    float y = 0.0f;
    EXPECT_TRUE(TerrainHeight(x, z, &y));
    return vm::Float3{x, y, z};
}

float FromCamera(const strPlacedInstance& o)
{
    const vm::Float3& c = g_Camera.vPosition;
    return std::sqrt((o.pos[0] - c.x) * (o.pos[0] - c.x) + (o.pos[1] - c.y) * (o.pos[1] - c.y) +
                     (o.pos[2] - c.z) * (o.pos[2] - c.z));
}

// Stands and looks, then waits out the manager's next pass (at most 0.8 s
// after a move of 10 m or more) and the billboards' rebuild; then a few
// drawn frames, so that what builds up as frames are drawn (the grass) is
// in both pictures the test compares.
void StandAndWait(const vm::Float3& at, const vm::Float3& target)
{
    StandAndLook(at, target);
    Frames(60);
    for (int i = 0; i < 3; ++i) {
        HandleMessages();
        ASSERT_TRUE(Engine.UpdateFrameTime());
        ASSERT_TRUE(RunFrame());
    }
}

// A pine as a picture box: its foot and its top (the model is 12 m high,
// placed by its box centre).
ScreenBox PineBox(const strPlacedInstance& o)
{
    ScreenBox box(WIDTH, HEIGHT);
    box.Add(vm::Float3{o.pos[0], o.pos[1] - 6.0f, o.pos[2]});
    box.Add(vm::Float3{o.pos[0], o.pos[1] + 6.0f, o.pos[2]});
    return box;
}

// Sums over the pines' boxes: the pixels that differ between the pictures
// and the boxes' area.
std::pair<size_t, size_t> DifferingAtPines(const std::vector<strPlacedInstance>& pines, const Picture& a,
                                           const Picture& b)
{
    size_t differing = 0, area = 0;
    for (const strPlacedInstance& o : pines) {
        const ScreenBox box = PineBox(o);
        differing += box.Differing(a, b);
        area += box.Area();
    }
    return {differing, area};
}

// The grove of the pine nearest to the yard's middle: every pine within
// 50 m of it.
std::vector<strPlacedInstance> NearestGrove()
{
    const strPlacedKind* k = Kind(PINE);
    if (!k || k->instances.empty())
        return {};
    const strPlacedInstance* nearest = &k->instances.front();
    for (const strPlacedInstance& o : k->instances)
        if (std::hypot(o.pos[0], o.pos[2]) < std::hypot(nearest->pos[0], nearest->pos[2]))
            nearest = &o;
    return PinesNear(nearest->pos[0], nearest->pos[2], 50.0f);
}

// The grove on the hill 400 m east of the road loop, seen from the loop's
// middle: its pines lie beyond the pines' reach, so none is an engine
// object, and the picture shows them as billboards that "DrawOM" 0 takes
// away. The grove nearest to the yard, seen from 60 m, is made of engine
// objects: "DrawOM" 0 leaves it standing.
TEST_F(ObjectMgrPlay, FarPinesAreBillboardsNearPinesObjects)
{
    const std::string output = WORLD_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);

    const std::vector<strPlacedInstance> far = PinesNear(400.0f, 140.0f, 50.0f);
    ASSERT_GE(far.size(), 8u);
    ASSERT_NO_FATAL_FAILURE(StandAndWait(OnGround(0.0f, 140.0f), Middle(far)));
    for (const strPlacedInstance& o : far) {
        EXPECT_GT(FromCamera(o), PINE_REACH * 1.05f) << o.name;
        EXPECT_EQ(Engine.FindObjectByName(o.name.c_str(), false, false), nullptr) << o.name;
    }
    g_Settings.DrawOM = 1;
    const Picture with = Shoot(output + "/om_far_grove.png");
    g_Settings.DrawOM = 0;
    const Picture without = Shoot(output + "/om_far_grove_without.png", false);
    g_Settings.DrawOM = 1;
    const auto [farDiffering, farArea] = DifferingAtPines(far, with, without);
    EXPECT_GT(farArea, 0u);
    EXPECT_GE(farDiffering, farArea / 10) << farDiffering << " of " << farArea;

    const std::vector<strPlacedInstance> nearGrove = NearestGrove();
    ASSERT_GE(nearGrove.size(), 5u);
    const vm::Float3 centre = Middle(nearGrove);
    const float toOrigin = std::hypot(centre.x, centre.z);
    const vm::Float3 closer = OnGround(centre.x - centre.x / toOrigin * 60.0f, centre.z - centre.z / toOrigin * 60.0f);
    ASSERT_NO_FATAL_FAILURE(StandAndWait(closer, centre));
    for (const strPlacedInstance& o : nearGrove) {
        const HOBJECT object = Engine.FindObjectByName(o.name.c_str(), false, false);
        ASSERT_NE(object, nullptr) << o.name;
        EXPECT_STREQ(object->szFileName, PINE);
        EXPECT_NEAR(object->vPosition.x, o.pos[0], 0.01f);
        EXPECT_NEAR(object->vPosition.z, o.pos[2], 0.01f);
    }
    const Picture nearWith = Shoot(output + "/om_near_grove.png");
    g_Settings.DrawOM = 0;
    const Picture nearWithout = Shoot(output + "/om_near_grove_without.png", false);
    g_Settings.DrawOM = 1;
    const auto [nearDiffering, nearArea] = DifferingAtPines(nearGrove, nearWith, nearWithout);
    EXPECT_GT(nearArea, 0u);
    EXPECT_LE(nearDiffering, nearArea / 20) << nearDiffering << " of " << nearArea;
}

// "DumpOm" logs a blank line, "Dumping OM contents:", then each kind's
// "ObjectDef: " line followed by eleven blanks and the file name for each of
// its instances that is an engine object now.
TEST_F(ObjectMgrPlay, DumpOmListsTheKindsAndTheirMadeObjects)
{
    const std::vector<strPlacedInstance> nearGrove = NearestGrove();
    ASSERT_GE(nearGrove.size(), 5u);
    const vm::Float3 centre = Middle(nearGrove);
    ASSERT_NO_FATAL_FAILURE(StandAndWait(OnGround(centre.x * 0.8f, centre.z * 0.8f), centre));
    std::map<std::string, size_t> made;
    for (const strPlacedKind& k : Placement())
        for (const strPlacedInstance& o : k.instances)
            if (Engine.FindObjectByName(o.name.c_str(), false, false))
                ++made[k.file];
    EXPECT_GE(made[PINE], nearGrove.size());

    ClearLog();
    Console.SetVariable("DumpOm", "", 0);
    std::vector<std::string> lines;
    std::istringstream log(Log());
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    const auto start = std::find(lines.begin(), lines.end(), "Dumping OM contents:");
    ASSERT_NE(start, lines.end());
    ASSERT_NE(start, lines.begin());
    EXPECT_EQ(*(start - 1), " ");
    std::vector<std::string> expected{"Dumping OM contents:"};
    for (const strPlacedKind& k : Placement()) {
        expected.push_back("ObjectDef: " + k.file);
        for (size_t i = 0; i < made[k.file]; ++i)
            expected.push_back("           " + k.file);
    }
    const std::vector<std::string> dumped(start, lines.end());
    EXPECT_EQ(dumped, expected);
}

} // namespace
