// Harvesting at the wheel on the sample farm, through the game's own window,
// input and frames: "combine01" stands 10 m inside the north edge of
// "field01" facing south, "header01" before it with its "heder" socket on
// the lift's. The field is ripe wheat, ploughed, cultivated, fertilised and
// sprayed in a pattern. The player
// climbs in, Q hitches the header, R lowers it, T switches the combine on
// and W drives 15 m through the wheat: the tank gains exactly the yields of
// the cells it cut, each worked from the cell's flags before the drive. Then
// the pipe is swung out over "graintrailer01" and the tank, topped up by the
// console's "fill", is unloaded by direct calls: once the grain has landed
// the trailer holds what the tank lost, within one stream tick (10 kg).
#include "tests/player/PlayTestSupport.h"

#include "core/base/Orientation.h"
#include "core/engine/WorkerThreads.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "physics/Physics.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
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
constexpr int CMD_FORWARD = 3, CMD_BRAKE = 4, CMD_LOWER_RAISE = 20, CMD_ON_OFF = 23, CMD_ATTACH = 33;
constexpr float DRIVE = 15.0f;   // metres driven through the wheat
// field01's square: centre x -4, z -60, 100 x 60 m; its north edge at z -30.
constexpr float FIELD_X = -4.0f, FIELD_NORTH = -30.0f;

// The wheat: ripe (stage 3), sown 105 days before the day of the year the
// calendar is set to, in month index 3 (days 91-121 of the year).
constexpr uint32_t HARVEST_DAY = 110, SOWN_DAYS_BEFORE = 105, RIPE_STAGE = 3;
constexpr uint32_t WHEAT = 0;   // crop index

// The yield of one cut cell of wheat from its flags before the cut, as the
// harvest states it: 0.1 x the field's soil factor x the crop's yield per
// cell (wheat 12); x 0.5 not ploughed, x 0.65 not cultivated, x 0.6 in rain
// above 0.7, x 1.2 fertilised, x 1.2 sprayed, x 1.2 in month index 0-2;
// a "heder_V2" header without "heder_V3" x 0.92.
constexpr double WHEAT_YIELD_PER_CELL = 12.0;
constexpr double SOIL_FACTORS[5] = {1.0, 0.92, 0.86, 0.8, 0.7};
constexpr double HEADER_V2_FACTOR = 0.92;

double CellYield(uint32_t flags, double soil, uint32_t month, float rain)
{
    double y = 0.1 * soil * WHEAT_YIELD_PER_CELL;
    if (!(flags & PF_PLOUGHED))
        y *= 0.5;
    if (!(flags & PF_CULTIVATED))
        y *= 0.65;
    if (rain > 0.7f)
        y *= 0.6;
    if (flags & PF_FERTILISED)
        y *= 1.2;
    if (flags & PF_SPRAYED)
        y *= 1.2;
    if (month < 3)
        y *= 1.2;
    return y * HEADER_V2_FACTOR;
}

// The ground bits of the k-th cell of the field, so that the mixes of
// ploughed, cultivated, fertilised and sprayed come up in it.
uint32_t GroundBits(uint32_t k)
{
    const uint32_t h = (k * 5u + 3u) % 16u;
    return ((h & 1u) ? PF_PLOUGHED : 0u) | ((h & 2u) ? PF_CULTIVATED : 0u) | ((h & 4u) ? PF_FERTILISED : 0u) |
           ((h & 8u) ? PF_SPRAYED : 0u);
}

constexpr uint32_t GROUND_BITS = PF_PLOUGHED | PF_CULTIVATED | PF_FERTILISED | PF_SPRAYED;


// Stands the trailer with its box's middle under the point; its drawbar is
// made again where it now stands.
void PlaceBoxUnder(HOBJECT trailer, const vm::Float3& point, const strOrientation& o)
{
    const float cx = (trailer->vMeshMin.x + trailer->vMeshMax.x) * 0.5f;
    const float cz = (trailer->vMeshMin.z + trailer->vMeshMax.z) * 0.5f;
    const vm::Float3 offset = Along(Along(vm::Float3{}, o.vRight, cx), o.vForward, cz);
    ASSERT_NE(trailer->hTruck->btZaczep, nullptr);
    Place(trailer, {point.x - offset.x, 0.0f, point.z - offset.z}, o);
}

// The combine's pipe: its first attachment with a swing target.
int PipeAttachment(const strTruck& t)
{
    for (int j = 0; j < TRUCK_ATTACHMENTS; ++j)
        if (t.PipeTarget[j] != 0.0f && t.hAttachments[j])
            return j;
    return -1;
}

class CombinePlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane combine play test", 7, WIDTH, HEIGHT, FRAME_TIME));
    }

    static void TearDownTestSuite()
    {
        CloseSampleGame();
    }

};

TEST_F(CombinePlay, TheCombineTanksTheCutCellsYieldsAndPoursThemIntoTheTrailer)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);

    ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
    const HOBJECT combine = Engine.FindObjectByName("combine01", false, false);
    const HOBJECT header = Engine.FindObjectByName("header01", false, false);
    const HOBJECT trailer = Engine.FindObjectByName("graintrailer01", false, false);
    for (HOBJECT vehicle : {combine, header, trailer}) {
        ASSERT_NE(vehicle, nullptr);
        ASSERT_NE(vehicle->hTruck, nullptr);
        ASSERT_NE(vehicle->hTruck->pDsc, nullptr);
    }
    strTruck& c = *combine->hTruck;
    strTruck& h = *header->hTruck;
    strTruck& g = *trailer->hTruck;
    ASSERT_TRUE(h.pDsc->heder_V2 && !h.pDsc->heder_V3);
    ASSERT_NE(c.hLiftPart, nullptr);
    const double tankCapacity = c.pDsc->grain_capacity;
    ASSERT_GT(tankCapacity, 0.0);
    const int field = PlantMgr.FindField("field01");
    ASSERT_GE(field, 0);
    strField& rec = PlantMgr.m_Grass[field];
    ASSERT_EQ(rec.bBought, 1);
    ASSERT_NE(rec.pPlants, nullptr);
    ASSERT_EQ(rec.dwPlants, rec.dwSzer * rec.dwWys);
    g_GameState.FreePlayFlag = 1;

    // Harvest time: the calendar goes to day 110 (month index 3) and the
    // worker takes it before the wheat is stamped, which it then leaves
    // ripe.
    Env.SetDay(HARVEST_DAY);
    ASSERT_EQ(Env.m_dwMonth, 3u);
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    {
        WorkerLock plants(EWorker::Plants);
        for (uint32_t gz = 0; gz < rec.dwWys; ++gz)
            for (uint32_t gx = 0; gx < rec.dwSzer; ++gx) {
                strPlant& cell = rec.pPlants[gx + gz * rec.dwSzer];
                const uint32_t flags = PlantFlagsOf(cell);
                if (!(flags & PF_EXISTS))
                    continue;
                const uint32_t sown = StampSowing(PF_EXISTS, WHEAT, HARVEST_DAY - SOWN_DAYS_BEFORE, Env.m_dwYear);
                SetPlantFlags(cell, sown | (RIPE_STAGE << PF_STAGE_SHIFT));
            }
        PlantMgr.RebuildFieldCells(static_cast<uint32_t>(field));
    }

    // The combine faces south 10 m inside the field's north edge; the
    // header stands before it, its "heder" socket on the lift's.
    strOrientation south;
    const vm::Float3 southward{0.0f, 0.0f, -1.0f};
    SetOrientationDirection(&southward, &south);
    Place(combine, {FIELD_X, 0.0f, FIELD_NORTH - 10.0f}, south);
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
    ASSERT_NO_FATAL_FAILURE(ClimbInto(combine));
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));   // no key acts in the first second

    vm::Float3 lift{}, inHeader{};
    ASSERT_TRUE(ReadSocketOrOrigin(c.hLiftPart, "heder", &lift, nullptr));
    ASSERT_TRUE(ReadLocalSocketOrOrigin(header, "heder", &inHeader));
    {
        // The header's origin where its socket meets the lift's.
        const vm::Float3 offset = Along(Along(vm::Float3{}, south.vRight, inHeader.x), south.vForward, inHeader.z);
        Place(header, {lift.x - offset.x, 0.0f, lift.z - offset.z}, south);
    }
    ASSERT_NO_FATAL_FAILURE(Frames(3));
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    ASSERT_EQ(c.hFrontPartner, header);
    // Hitched while down, the header is raised; R lowers it and T switches
    // the combine on.
    ASSERT_GE(FramesUntil(2 * SECOND, [&] { return c.CmdLowerOn == 1; }), 0);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_R, CMD_LOWER_RAISE));
    ASSERT_EQ(c.CmdLowerOn, 0);
    ASSERT_GE(FramesUntil(10 * SECOND, [&] { return std::abs(c.HeaderLiftShown) < 0.01f; }), 0);

    // The wheat stands on mixes of worked ground, which each cut cell's
    // yield reads from its flags before the drive: the clear-ground items
    // the cutting hands the worker reach past the bar and leave the ground
    // of standing wheat alone.
    uint32_t patterned = 0;
    {
        WorkerLock plants(EWorker::Plants);
        for (uint32_t i = 0; i < rec.dwPlants; ++i) {
            strPlant& cell = rec.pPlants[i];
            const uint32_t flags = PlantFlagsOf(cell);
            if (flags & PF_EXISTS)
                SetPlantFlags(cell, flags | GroundBits(patterned++));
        }
        PlantMgr.RebuildFieldCells(static_cast<uint32_t>(field));
    }

    // The wheat's flags before anything is cut, and the tank.
    std::vector<uint32_t> before(rec.dwPlants);
    for (uint32_t i = 0; i < rec.dwPlants; ++i)
        before[i] = PlantFlagsOf(rec.pPlants[i]);
    const double tankBefore = c.CargoMass;
    const uint32_t month = Env.m_dwMonth;
    float wettest = Env.m_fRain;

    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_T, CMD_ON_OFF));
    ASSERT_EQ(c.CmdWorkOn, 1);
    ASSERT_NE(std::find(std::begin(rec.pCombines), std::end(rec.pCombines), combine), std::end(rec.pCombines));
    ASSERT_NO_FATAL_FAILURE(CameraMode(3));

    // W until the combine has gone 15 m, then the brake to a stop; a
    // picture half-way.
    const vm::Float3 from = combine->vPosition;
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    bool shot = false;
    const int driven = FramesUntil(60 * SECOND, [&] {
        wettest = std::max(wettest, Env.m_fRain);
        const float gone = HorizontalDistance(combine->vPosition, from);
        if (!shot && gone >= DRIVE * 0.5f) {
            shot = true;
            // Drawn frames upload the fields' rebuilt cells to the renderer.
            for (int i = 0; i < 5; ++i) {
                HandleMessages();
                EXPECT_TRUE(Engine.UpdateFrameTime());
                EXPECT_TRUE(RunFrame());
            }
            Shoot(output + "/combine_cutting.png");
        }
        return gone >= DRIVE;
    });
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    ASSERT_GE(driven, 0) << "driven " << HorizontalDistance(combine->vPosition, from) << " m";
    SetKey(sdltest::SC_S, CMD_BRAKE, true);
    ASSERT_GE(FramesUntil(10 * SECOND, [&] {
                  wettest = std::max(wettest, Env.m_fRain);
                  return std::abs(Player.m_fSpeed) < 0.2f;
              }),
              0);
    SetKey(sdltest::SC_S, CMD_BRAKE, false);
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_T, CMD_ON_OFF));
    ASSERT_EQ(c.CmdWorkOn, 0);

    // The cells cut on the way, and their yields from their flags before.
    const double soil = SOIL_FACTORS[std::min<uint32_t>(rec.bySoilClass, 4)];
    double expected = 0.0;
    uint32_t cut = 0, worked = 0;
    for (uint32_t i = 0; i < rec.dwPlants; ++i) {
        const uint32_t now = PlantFlagsOf(rec.pPlants[i]);
        if (!(now & PF_CUT) || (before[i] & PF_CUT))
            continue;
        ASSERT_EQ(CropKindOf(before[i]), WHEAT + 1);
        ASSERT_TRUE(IsRipe(before[i]));
        expected += CellYield(before[i], soil, month, wettest);
        ++cut;
        worked += (before[i] & GROUND_BITS) ? 1 : 0;
    }
    ASSERT_LE(wettest, 0.7f) << "rain changes the yields on the way";
    // A 4.5 m header over 15 m: some fifty cells, most on worked ground.
    EXPECT_GE(cut, 30u);
    EXPECT_GE(worked, cut / 2);
    expected = std::min(expected, tankCapacity - tankBefore);
    const double gained = c.CargoMass - tankBefore;
    EXPECT_NEAR(gained, expected, 1e-6 * expected) << cut << " cells cut";
    EXPECT_EQ(c.iCargoKind, int32_t(WHEAT));
    ASSERT_GT(c.CargoMass, 0.0);

    // The pipe swung out to its target by a direct call.
    const int pipe = PipeAttachment(c);
    ASSERT_GE(pipe, 0);
    Physics.MachineCmdPipe(combine, false);
    ASSERT_EQ(c.CmdPipeOn, 1);
    ASSERT_GE(FramesUntil(20 * SECOND, [&] { return c.PipeAngle[pipe] >= c.PipeTarget[pipe]; }), 0)
        << "pipe at " << c.PipeAngle[pipe] << " of " << c.PipeTarget[pipe];

    // Swung out, the outlet stands clear to the side of the combine (half
    // 1.35 m wide at its wheels), over the trailer placed under it facing as
    // the combine.
    vm::Float3 outlet{};
    ASSERT_TRUE(ReadSocketOrOrigin(c.hAttachments[pipe], "rash", &outlet, nullptr));
    const vm::Float3 out{outlet.x - combine->vPosition.x, 0.0f, outlet.z - combine->vPosition.z};
    EXPECT_GT(std::abs(out.x * combine->Orientation.vRight.x + out.z * combine->Orientation.vRight.z), 3.0f);
    EXPECT_LT(HorizontalDistance(c.UnloadPoint, outlet), 0.01f) << "the unloading point is the pipe's \"zboze\"";
    ASSERT_NO_FATAL_FAILURE(PlaceBoxUnder(trailer, outlet, south));
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    EXPECT_LT(HorizontalDistance(BoxCentre(trailer), outlet), 0.5f) << "the trailer moved away";

    // The console's "fill" tops the tank up to a quarter of its capacity, so
    // that the stream runs for a hundred ticks.
    Physics.ConsoleFill(0.25f);
    ASSERT_EQ(c.CargoMass, 0.25 * tankCapacity);
    ASSERT_EQ(c.iCargoKind, int32_t(WHEAT));
    const double trailerBefore = g.CargoMass;
    const double tankFull = c.CargoMass;
    EXPECT_EQ(trailerBefore, 0.0);

    // Unloading by a direct call: the stream runs until the tank is empty,
    // and the grain lands in the trailer within about 2 s.
    Physics.MachineCmdUnload(combine, false);
    ASSERT_EQ(c.CmdCtrl2On, 1);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    Shoot(output + "/combine_unloading.png");
    ASSERT_GE(FramesUntil(30 * SECOND, [&] { return c.CmdCtrl2On == 0; }), 0) << "tank at " << c.CargoMass;
    EXPECT_EQ(c.CargoMass, 0.0);
    ASSERT_NO_FATAL_FAILURE(Frames(3 * SECOND));
    const double lost = tankFull - c.CargoMass;
    const double received = g.CargoMass - trailerBefore;
    EXPECT_NEAR(received, lost, 10.0) << "tank lost " << lost << ", trailer received " << received;
    EXPECT_EQ(g.iCargoKind, int32_t(WHEAT));
}

} // namespace
