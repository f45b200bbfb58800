// Ploughing at the wheel on the sample farm, through the game's own window,
// input and frames: "tractor01" stands near the north edge of "field01"
// facing south into it, "plough01" behind it with its three-point socket
// 0.3 m behind the tractor's. The player climbs in, Q hitches the plough, R lowers
// it and W drives 20 m straight across the field. Once the plant worker has
// taken the queued work, the cells along the furrow's path are ploughed and
// the cells 4 m to either side of it are not.
#include "tests/player/PlayTestSupport.h"

#include "core/base/Orientation.h"
#include "core/objects/Object.h"
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "render/meshes/MeshSockets.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace playtest {

// The main loop's frames with a short wait for the window's messages.
void Frames(int count) { MainLoopFrames(count, std::chrono::milliseconds(1)); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr int CMD_FORWARD = 3, CMD_BRAKE = 4, CMD_LOWER_RAISE = 20, CMD_ATTACH = 33;
constexpr float HITCH_GAP = 0.3f;
constexpr float DRIVE = 20.0f;       // metres driven with the plough in the ground
constexpr float ASIDE = 4.0f;        // the untouched cells' distance from the furrow's path
constexpr float PATH_MARGIN = 1.0f;  // path cells checked this far inside either end
// field01's square: centre x -4, z -60, 100 x 60 m; its north edge at z -30.
constexpr float FIELD_X = -4.0f, FIELD_NORTH = -30.0f;

vm::Float3 World(HOBJECT object, const vm::Float4& local)
{
    const vm::Float3 p{local.x, local.y, local.z};
    vm::Float3 out = object->vPosition;
    ObjectLocalToWorld(&p, &out, object);
    return out;
}

vm::Float3 Mix(const vm::Float3& a, const vm::Float3& b, float k)
{
    return vm::Float3{a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k};
}


// The middle of the plough's furrow: half-way between its two work points.
vm::Float3 FurrowMiddle(HOBJECT plough)
{
    vm::Float3 a{}, b{};
    EXPECT_TRUE(MeshSocketsMgr::GetSocketPosition(plough, "plow0", &a));
    EXPECT_TRUE(MeshSocketsMgr::GetSocketPosition(plough, "plow1", &b));
    return Mix(a, b, 0.5f);
}

// The flag word of field01's cell under the point; ~0 when there is none.
uint32_t CellFlags(const vm::Float3& point, int field)
{
    int32_t found = -1;
    const strPlant* cell = PlantMgr.FindPlantAt(point, &found);
    if (!cell || found != field)
        return ~0u;
    return PlantFlagsOf(*cell);
}

class PloughPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane plough play test", 7, WIDTH, HEIGHT, FRAME_TIME));
    }

    static void TearDownTestSuite()
    {
        CloseSampleGame();
    }

};

TEST_F(PloughPlay, TheLoweredPloughDrivenAcrossTheFieldPloughsItsPathOnly)
{
    ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    const HOBJECT plough = Engine.FindObjectByName("plough01", false, false);
    for (HOBJECT vehicle : {tractor, plough}) {
        ASSERT_NE(vehicle, nullptr);
        ASSERT_NE(vehicle->hTruck, nullptr);
    }
    strTruck& t = *tractor->hTruck;
    strTruck& p = *plough->hTruck;
    const int field = PlantMgr.FindField("field01");
    ASSERT_GE(field, 0);
    ASSERT_EQ(PlantMgr.m_Grass[field].bBought, 1);
    g_GameState.FreePlayFlag = 1;

    // The tractor faces south with its three-point socket 10 m inside the
    // field's north edge, where the ground under it is level (nearer the
    // edge it stands tilted, its linkage out of the plough's reach).
    strOrientation south;
    const vm::Float3 southward{0.0f, 0.0f, -1.0f};
    SetOrientationDirection(&southward, &south);
    Place(tractor, {FIELD_X, 0.0f, FIELD_NORTH - 10.0f + t.Zaczep3P.vLocal.z}, south);
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());

    // The player climbs in.
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));   // no key acts in the first second

    // The plough is stood with its socket 0.3 m behind the tractor's just
    // before it is hitched, so that it is still where it was put; Q hitches
    // it and the linkage raises it, R lowers it into work.
    const vm::Float3 linkage = World(tractor, t.Zaczep3P.vLocal);
    Place(plough, Along(linkage, south.vForward, -(p.Zaczep3P.vLocal.z + HITCH_GAP)), south);
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    ASSERT_EQ(t.hRearPartner, plough);
    ASSERT_GE(FramesUntil(10 * SECOND, [&] { return t.LiftState[0] == LIFT_RAISED; }), 0);
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_R, CMD_LOWER_RAISE));
    ASSERT_GE(FramesUntil(10 * SECOND, [&] { return t.LiftState[0] == LIFT_LOWERED && std::abs(p.PloughSide) == 1; }),
              0)
        << "lift " << t.LiftState[0] << ", plough side " << p.PloughSide;
    ASSERT_EQ(PlantMgr.m_dwCurrentField.load(), uint32_t(field));
    const vm::Float3 from = FurrowMiddle(plough);
    const vm::Float3 tractorFrom = tractor->vPosition;
    // Ahead of the plough the field is not ploughed yet.
    for (float d = 3.0f; d <= DRIVE - 2.0f; d += PLANT_CELL_SIZE) {
        const uint32_t f = CellFlags(Along(from, south.vForward, d), field);
        ASSERT_NE(f, ~0u) << d;
        ASSERT_FALSE(f & PF_PLOUGHED) << "ploughed before the drive, " << d << " m ahead";
    }

    // W until the tractor has gone 20 m, then the brake to a stop.
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    const int driven =
        FramesUntil(40 * SECOND, [&] { return HorizontalDistance(tractor->vPosition, tractorFrom) >= DRIVE; });
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    ASSERT_GE(driven, 0) << "driven " << HorizontalDistance(tractor->vPosition, tractorFrom) << " m";
    SetKey(sdltest::SC_S, CMD_BRAKE, true);
    ASSERT_GE(FramesUntil(10 * SECOND, [] { return std::abs(Player.m_fSpeed) < 0.2f; }), 0);
    SetKey(sdltest::SC_S, CMD_BRAKE, false);
    const vm::Float3 to = FurrowMiddle(plough);
    const float length = HorizontalDistance(from, to);
    ASSERT_GT(length, DRIVE - 2.0f);

    // The cells along the path, a cell apart, and the cells 4 m to either
    // side of it (the furrow reaches 0.35 m either side of its middle, the
    // work 1.3 m beyond: 4 m out no cell is reached).
    const vm::Float3 side{-(to.z - from.z) / length, 0.0f, (to.x - from.x) / length};
    std::vector<vm::Float3> path, aside;
    for (float d = PATH_MARGIN; d <= length - PATH_MARGIN; d += PLANT_CELL_SIZE) {
        const vm::Float3 at = Mix(from, to, d / length);
        path.push_back(at);
        aside.push_back(Along(at, side, ASIDE));
        aside.push_back(Along(at, side, -ASIDE));
    }
    ASSERT_GE(path.size(), 12u);
    for (const vm::Float3& at : aside)
        ASSERT_NE(CellFlags(at, field), ~0u) << "no field01 cell at " << at.x << ", " << at.z;

    // The worker takes the queued work on its own passes, in real time.
    const auto allPloughed = [&] {
        for (const vm::Float3& at : path) {
            const uint32_t f = CellFlags(at, field);
            if (f == ~0u || !(f & PF_PLOUGHED))
                return false;
        }
        return true;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!allPloughed() && std::chrono::steady_clock::now() < end) {
        ASSERT_NO_FATAL_FAILURE(Frames(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const vm::Float3& at : path)
        EXPECT_TRUE(CellFlags(at, field) & PF_PLOUGHED) << "path cell at " << at.x << ", " << at.z;
    for (const vm::Float3& at : aside)
        EXPECT_FALSE(CellFlags(at, field) & PF_PLOUGHED) << "cell 4 m aside at " << at.x << ", " << at.z;
}

} // namespace
