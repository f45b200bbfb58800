// The sample world's country road and its car, on the assembled game
// folder: the loop "ruch001" of "worlds\land.bzr" (the nodes the generators
// share, its curves evaluated here by hand) lies on the terrain of
// "scripts\terrain\land.bin" (read here at its offsets), level across its
// asphalt, about 600 m round, its flattened band clear of the fields, the
// yard and the river; the road mesh lies just over that ground and ground
// probes find it; the pickup made from its prefab is a vehicle with its
// wheels, lights and exhaust socket, and comes to rest on the road.
#include "tests/render/frame/FrameTestSupport.h"

#include "core/engine/Engine.h"
#include "core/objects/FinalizeObject.h"
#include "core/objects/Object.h"
#include "core/objects/RayTest.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "platform/os/Os.h"
#include "render/meshes/MeshMgr.h"
#include "render/meshes/MeshSockets.h"
#include "tests/TestSupport.h"
#include "tests/world/SampleTerrain.h"
#include "tools/terrain/SampleRoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct P3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

std::string GameFile(const char* gamePath) { return testsupport::ReadWholeFile(plat::NativePath(gamePath)); }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// ---- The loop as land.bzr holds it ------------------------------------------------

struct BzrNode {
    std::string name;
    int nr = 0, next = 0;
    P3 pos, k1, k2;
};

std::vector<BzrNode> ReadBzrNodes()
{
    std::vector<BzrNode> nodes;
    for (const std::string& line : Lines(GameFile("worlds\\land.bzr"))) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "bezier_node") {
            nodes.emplace_back();
            words >> nodes.back().name;
            continue;
        }
        if (nodes.empty())
            continue;
        BzrNode& n = nodes.back();
        if (key == "nr")
            words >> n.nr;
        else if (key == "next_in_path_nr")
            words >> n.next;
        else if (key == "pos")
            words >> n.pos.x >> n.pos.y >> n.pos.z;
        else if (key == "ksztalt1")
            words >> n.k1.x >> n.k1.y >> n.k1.z;
        else if (key == "ksztalt2")
            words >> n.k2.x >> n.k2.y >> n.k2.z;
    }
    return nodes;
}

// The loop's nodes in path order from "ruch001", following next_in_path_nr
// until it comes back to the start.
std::vector<BzrNode> RoadLoop()
{
    const std::vector<BzrNode> all = ReadBzrNodes();
    std::vector<BzrNode> loop;
    auto at = std::find_if(all.begin(), all.end(), [](const BzrNode& n) { return n.name == "ruch001"; });
    while (at != all.end() && loop.size() <= all.size()) {
        loop.push_back(*at);
        const int next = at->next;
        at = std::find_if(all.begin(), all.end(), [&](const BzrNode& n) { return n.nr == next; });
        if (at != all.end() && at->name == "ruch001")
            break;
    }
    return loop;
}

// Point i of 199 of node k's curve: (1-t)^3 P0 + 3t(1-t)^2 C1 + 3t^2(1-t) C2 + t^3 P3.
P3 CurvePoint(const std::vector<BzrNode>& loop, size_t k, int i)
{
    const BzrNode& n = loop[k];
    const P3& end = loop[(k + 1) % loop.size()].pos;
    const float t = static_cast<float>(i) / 199.0f, u = 1.0f - t;
    const float a = u * u * u, b = 3.0f * t * u * u, c = 3.0f * t * t * u, d = t * t * t;
    return {a * n.pos.x + b * n.k1.x + c * n.k2.x + d * end.x, a * n.pos.y + b * n.k1.y + c * n.k2.y + d * end.y,
            a * n.pos.z + b * n.k1.z + c * n.k2.z + d * end.z};
}

// Every node's 200 points (the last equals the next node's first).
std::vector<P3> PathPoints(const std::vector<BzrNode>& loop)
{
    std::vector<P3> points;
    for (size_t k = 0; k < loop.size(); ++k)
        for (int i = 0; i < 200; ++i)
            points.push_back(CurvePoint(loop, k, i));
    return points;
}

// ---- The data -----------------------------------------------------------------------

TEST(SampleRoad, LandBzrHoldsTheNodesTheGeneratorsShare)
{
    const std::vector<BzrNode> loop = RoadLoop();
    ASSERT_EQ(loop.size(), tgen::SAMPLE_ROAD_NODES);
    for (size_t k = 0; k < loop.size(); ++k) {
        const tgen::RoadNode& want = tgen::SAMPLE_ROAD[k];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(loop[k].name, want.name);
        EXPECT_EQ(loop[k].nr, want.nr);
        const P3 got[3] = {loop[k].pos, loop[k].k1, loop[k].k2};
        const tgen::Vec3 wanted[3] = {want.pos, want.k1, want.k2};
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(got[j].x, wanted[j].x, 1e-4f) << j;
            EXPECT_NEAR(got[j].y, wanted[j].y, 1e-4f) << j;
            EXPECT_NEAR(got[j].z, wanted[j].z, 1e-4f) << j;
        }
    }
}

TEST(SampleRoad, TheLoopLiesOnTheFlattenedGroundAndIsAboutSixHundredMetres)
{
    const sampleworld::SampleTerrain ground(GameFile("scripts\\terrain\\land.bin"));
    ASSERT_TRUE(ground.Ok());
    const std::vector<BzrNode> loop = RoadLoop();
    ASSERT_EQ(loop.size(), 9u);
    const std::vector<P3> points = PathPoints(loop);
    double length = 0.0;
    float worstCentre = 0.0f, worstEdge = 0.0f, lowest = 1e9f, highest = -1e9f;
    for (size_t i = 0; i < points.size(); ++i) {
        const P3& p = points[i];
        worstCentre = std::max(worstCentre, std::fabs(ground.Height(p.x, p.z) - p.y));
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
        if (i % 200 == 199)
            continue;   // the node's last point: the next node's first
        const P3& q = points[i + 1];
        const float dx = q.x - p.x, dz = q.z - p.z, flat = std::hypot(dx, dz);
        length += std::sqrt(dx * dx + dz * dz + (q.y - p.y) * (q.y - p.y));
        if (flat <= 0.0f)
            continue;
        // Level across the asphalt: 3 m to either side of the centre line.
        for (const float side : {-3.0f, 3.0f}) {
            const float x = p.x + dz / flat * side, z = p.z - dx / flat * side;
            worstEdge = std::max(worstEdge, std::fabs(ground.Height(x, z) - p.y));
        }
    }
    EXPECT_LT(worstCentre, 0.3f);
    EXPECT_LT(worstEdge, 0.3f);
    EXPECT_NEAR(length, 600.0, 15.0);
    // It follows the hills north of the yard, not the old flat 0.
    EXPECT_GT(lowest, 1.0f);
    EXPECT_GT(highest - lowest, 10.0f);
}

// The band the terrain flattens reaches ROAD_FLAT_HALF_WIDTH + ROAD_BLEND
// from the centre line; it stays off every field square of land.w (the
// squares' world boxes as the engine turns them: a positive yaw takes local
// +x towards world -z), off the yard's flat ground and off the river valley.
TEST(SampleRoad, TheFlattenedBandKeepsOffTheFieldsTheYardAndTheRiver)
{
    struct Square {
        std::string name;
        float x = 0, z = 0, yaw = 0, sx = 1, sz = 1;
    };
    std::vector<Square> squares;
    bool inSquare = false;
    for (const std::string& line : Lines(GameFile("worlds\\land.w"))) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "mesh" || key == "skinmesh" || key == "light" || key == "projector") {
            std::string file;
            words >> file;
            inSquare = file == "models\\fields\\field_square.x";
            if (inSquare)
                squares.emplace_back();
            continue;
        }
        if (!inSquare)
            continue;
        float ignored = 0;
        if (key == "name")
            words >> squares.back().name;
        else if (key == "xpos")
            words >> squares.back().x;
        else if (key == "zpos")
            words >> squares.back().z;
        else if (key == "rotation_angles")
            words >> ignored >> squares.back().yaw;
        else if (key == "scaling_axis")
            words >> squares.back().sx >> ignored >> squares.back().sz;
    }
    ASSERT_GE(squares.size(), 6u);   // five fields and the orchard

    const float reach = tgen::ROAD_FLAT_HALF_WIDTH + tgen::ROAD_BLEND;
    const std::vector<P3> points = PathPoints(RoadLoop());
    ASSERT_FALSE(points.empty());
    for (const Square& q : squares) {
        const float a = q.yaw * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
        float nearest = 1e9f;
        for (const P3& p : points) {
            const float dx = p.x - q.x, dz = p.z - q.z;
            const float u = dx * c - dz * s, v = dx * s + dz * c;
            nearest = std::min(nearest, std::hypot(std::max(std::fabs(u) - 0.5f * q.sx, 0.0f),
                                                   std::max(std::fabs(v) - 0.5f * q.sz, 0.0f)));
        }
        EXPECT_GT(nearest, reach) << q.name;
    }
    for (const P3& p : points) {
        const float yard = std::hypot(std::max({-70.0f - p.x, 0.0f, p.x - 70.0f}), std::max({-70.0f - p.z, 0.0f, p.z - 80.0f}));
        EXPECT_GT(yard, reach) << p.x << ", " << p.z;
        EXPECT_GT(std::fabs(p.z + 230.0f), 30.0f + reach);
        EXPECT_LT(std::hypot(p.x, p.z), 1000.0f);
    }
}

// The world file places the road mesh at the origin, drawn, with a
// triangle-mesh body, as a road mesh.
TEST(SampleRoad, TheWorldFilePlacesTheRoadMeshAtTheOrigin)
{
    std::string file, flags;
    bool road = false, found = false;
    float pos[3] = {1, 1, 1};
    for (const std::string& line : Lines(GameFile("worlds\\land.w"))) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "mesh") {
            words >> file;
            found = false;
        } else if (key == "name") {
            std::string name;
            words >> name;
            found = name == "road01";
        } else if (found && (key == "xpos" || key == "ypos" || key == "zpos")) {
            words >> pos[key[0] - 'x'];
        } else if (found && key == "flags") {
            words >> flags;
        } else if (found && key == "road_mesh") {
            road = true;
            break;
        }
    }
    ASSERT_TRUE(road);
    EXPECT_EQ(file, "models\\road\\road_loop01_nocenter.x");
    EXPECT_EQ(flags, "13");   // drawn (1), a body (4) of the mesh's triangles (8)
    EXPECT_EQ(pos[0], 0.0f);
    EXPECT_EQ(pos[1], 0.0f);
    EXPECT_EQ(pos[2], 0.0f);

    EXPECT_TRUE(plat::FileExists(file.c_str()));
}

// ---- In the running game ---------------------------------------------------------

constexpr const char* PICKUP = "prefabs\\pojazdy\\cars\\pickup01\\pickup01_nocenter.x";
constexpr uint32_t CAR_FLAGS = 0x1000081;   // as the traffic adds its cars

class SampleRoadGame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(frametest::CRunningGame::Open("Tillvane sample road test", 160, 120, 0.02));
        frametest::CRunningGame::Start("worlds\\land.w");
        frametest::CRunningGame::RunFrames(30);
    }
    static void TearDownTestSuite() { frametest::CRunningGame::Close(); }
};

// The road object has its static body and its road byte; its mesh's points
// (world coordinates, the object at the origin) lie just over the ground
// along the whole loop.
TEST_F(SampleRoadGame, TheRoadMeshLiesJustOverTheGroundAlongTheLoop)
{
    HOBJECT road = Engine.FindObjectByName("road01", false, false);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->bRoad, 1);
    EXPECT_NE(road->pBody, nullptr);
    EXPECT_EQ(road->vPosition.x, 0.0f);
    EXPECT_EQ(road->vPosition.y, 0.0f);
    EXPECT_EQ(road->vPosition.z, 0.0f);
    const strMesh* mesh = road->pStrMesh;
    ASSERT_NE(mesh, nullptr);
    ASSERT_GT(mesh->CollisionVertices.size(), 500u);
    const sampleworld::SampleTerrain ground(GameFile("scripts\\terrain\\land.bin"));
    ASSERT_TRUE(ground.Ok());
    float lowest = 1e9f, highest = -1e9f;
    for (const auto& v : mesh->CollisionVertices) {
        const float over = v.y - ground.Height(v.x, v.z);
        lowest = std::min(lowest, over);
        highest = std::max(highest, over);
    }
    EXPECT_GT(lowest, 0.01f);
    EXPECT_LT(highest, 0.2f);
    // Every path point has a point of the strip within 1.5 m, so the strip
    // covers the loop.
    for (const P3& p : PathPoints(RoadLoop())) {
        float nearest = 1e9f;
        for (const auto& v : mesh->CollisionVertices)
            nearest = std::min(nearest, std::hypot(v.x - p.x, v.z - p.z));
        ASSERT_LT(nearest, 1.5f) << p.x << ", " << p.z;
    }
}

// A ground probe over the loop stops on the road mesh, 10 cm over the ground.
TEST_F(SampleRoadGame, GroundProbesFindTheRoadSurface)
{
    const std::vector<BzrNode> loop = RoadLoop();
    ASSERT_EQ(loop.size(), 9u);
    for (size_t k = 0; k < loop.size(); ++k) {
        const P3 p = CurvePoint(loop, k, 100);
        const vm::Float3 point{p.x, p.y, p.z};
        strIntersectResult hit;
        ASSERT_TRUE(Physics.GroundHitAt(&point, 5.0f, 20.0f, &hit)) << loop[k].name;
        ASSERT_NE(hit.hObject, nullptr);
        EXPECT_STREQ(hit.hObject->szName, "road01") << loop[k].name;
        EXPECT_NEAR(hit.vPoint.y, p.y + 0.1f, 0.2f) << loop[k].name;
    }
}

// Made from its prefab as the traffic makes it, the pickup is a vehicle of
// its description: four wheels on their sockets, the front pair steered,
// lights, its exhaust socket; dropped on the road it stands there upright.
TEST_F(SampleRoadGame, ThePickupIsAVehicleWithItsSocketsAndStandsOnTheRoad)
{
    const std::vector<BzrNode> loop = RoadLoop();
    ASSERT_EQ(loop.size(), 9u);
    const P3 p = CurvePoint(loop, 0, 100);   // the middle of the south side, running east
    const vm::Float3 above{p.x, p.y + 0.5f, p.z};
    HOBJECT car = Engine.AddObjectFromFile(OBJECT_MESH, PICKUP, CAR_FLAGS, 0, &above, nullptr, nullptr);
    ASSERT_NE(car, nullptr);
    FinalizeObject(car);
    ASSERT_NE(car->hTruck, nullptr);
    const strTruck& truck = *car->hTruck;
    ASSERT_NE(truck.pDsc, nullptr);
    const strVehicleDsc& dsc = *truck.pDsc;
    EXPECT_EQ(dsc.traffic, 1);
    EXPECT_EQ(dsc.player_can_drive, 1);
    EXPECT_LE(dsc.Mass, 2000.0f);
    EXPECT_STREQ(dsc.engine_sound, "sounds\\engine_idle03.wav");
    EXPECT_TRUE(plat::FileExists("sounds\\engine_idle03.wav"));
    EXPECT_NE(truck.m_vehicle, nullptr);
    ASSERT_EQ(truck.dwWheels, 4u);
    ASSERT_EQ(dsc.dwWheels, 4u);
    EXPECT_EQ(dsc.wheel[0].kind, WheelKind::Front);
    EXPECT_EQ(dsc.wheel[1].kind, WheelKind::Front);
    EXPECT_EQ(dsc.wheel[2].kind, WheelKind::Rear);
    EXPECT_EQ(dsc.wheel[3].kind, WheelKind::Rear);

    // Socket "x forward up" in the body: wheels left and right, front ahead
    // of rear, each at its wheel's radius; lights front and back; the
    // exhaust behind the body.
    vm::Float3 at{};
    const struct {
        const char* name;
        float side, ahead;   // sign of x, sign of z
    } sockets[] = {{"wheel_fl", -1, 1}, {"wheel_fr", 1, 1},  {"wheel_rl", -1, -1}, {"wheel_rr", 1, -1},
                   {"light_fl", -1, 1}, {"light_fr", 1, 1},  {"light_rl", -1, -1}, {"light_rr", 1, -1},
                   {"rura", 1, -1}};
    for (const auto& s : sockets) {
        ASSERT_TRUE(MeshSocketsMgr::GetSocketOffset(car, s.name, &at)) << s.name;
        EXPECT_GT(at.x * s.side, 0.3f) << s.name;
        EXPECT_GT(at.z * s.ahead, 1.0f) << s.name;
        EXPECT_GT(at.y, 0.2f) << s.name;
    }
    ASSERT_TRUE(MeshSocketsMgr::GetSocketOffset(car, "rura", &at));
    EXPECT_LT(at.z, car->vMeshMin.z + 0.3f);   // at the back end
    ASSERT_TRUE(MeshSocketsMgr::GetSocketOffset(car, "wheel_fl", &at));
    const strMesh* wheel = car->pStrMesh ? ActiveMeshMgr().GetMesh(dsc.wheel[0].mesh) : nullptr;
    ASSERT_NE(wheel, nullptr);
    EXPECT_NEAR(at.y, 0.5f * (wheel->vBoxMax.y - wheel->vBoxMin.y), 0.02f);

    frametest::CRunningGame::RunFrames(150);   // 3 s
    EXPECT_NEAR(car->vPosition.y, p.y + 0.1f, 0.3f);
    EXPECT_NEAR(car->vPosition.x, p.x, 1.0f);
    EXPECT_NEAR(car->vPosition.z, p.z, 1.0f);
    EXPECT_GT(car->Orientation.vUp.y, 0.95f);
    Engine.DeleteObject(car);
}

} // namespace
