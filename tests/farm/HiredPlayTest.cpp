// A hired combine on a test copy of the sample world, through the game's own
// frames: the private game folder's "worlds\land.w" gains a 12 x 12 m
// square "field05" east of field01, the field script a "grows -4" field on
// it (bought at a new game), and the world's cell file is made again from
// both by the field-cell generator. On ripe wheat the worker hired for the
// harvest (CRuchAI::Zlecam, a direct call) drives its lanes to the end,
// stepped without drawing; every cell ends cut, the silo gains each ripe
// cell's yield once (the combine's cells with its header's share, the rest
// by the whole-field job), and the machines go, leaving Bullet and the
// object table as they were. A short drawn run pictures the combine at
// work; leaving the world during a job posts nothing.
#include "tests/player/PlayTestSupport.h"

#include "core/engine/WorkerThreads.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "farm/RuchAI.h"
#include "farm/SiloMgr.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "tools/fields/FieldCells.h"
#include "tools/terrain/GroundHeight.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace playtest {

void Frames(int count) { MainLoopFrames(count, std::chrono::milliseconds(1)); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr int JOB_LIMIT = 300 * SECOND;
constexpr float FIELD05_X = 64.0f, FIELD05_Z = -58.0f, FIELD05_SIDE = 12.0f;
constexpr double HEADER_V2_SHARE = 0.92;   // the hired header is a "heder_V2" one
constexpr double WHOLE_FIELD_YIELD_SCALE = 0.1;
constexpr uint32_t HARVEST_MONTH = 4, HARVEST_DAY = 130;
constexpr uint32_t SOWN_DAYS_AGO = 120;
constexpr uint32_t RIPE_STAGE = 3;

bool Logged(const std::string& line) { return testsupport::Logged(line); }

// The test copy of the sample world, in the private game folder: field05's
// square in the world file and its field in the field script (both CR LF),
// and the cell file made again from them.
void MakeTestWorld()
{
    const std::string worldPath = plat::NativePath("worlds\\land.w");
    std::string world = testsupport::ReadWholeFile(worldPath);
    ASSERT_FALSE(world.empty());
    char square[320];
    std::snprintf(square, sizeof(square),
                  "\r\n// The hired workers' test field.\r\n\r\nmesh models\\fields\\field_square.x\r\nname field05\r\n"
                  "xpos %g\r\nypos 0\r\nzpos %g\r\nscaling_axis %g 1 %g\r\nflags 1\r\n",
                  double(FIELD05_X), double(FIELD05_Z), double(FIELD05_SIDE), double(FIELD05_SIDE));
    world += square;
    testsupport::WriteWholeFile(worldPath, world);

    const std::string scriptPath = plat::NativePath("scripts\\grass\\land.txt");
    std::string script = testsupport::ReadWholeFile(scriptPath);
    ASSERT_FALSE(script.empty());
    script += "\r\ngrows -4\r\nwidth 12\r\nheight 12\r\nrandom 1.0\r\nmesh field05 1\r\n";
    testsupport::WriteWholeFile(scriptPath, script);

    std::vector<fgen::Square> squares;
    std::string error;
    ASSERT_TRUE(fgen::ReadSquares(world, "models\\fields\\field_square.x", &squares, &error)) << error;
    const tgen::GroundHeight ground(tgen::LandGrid());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(fgen::BuildGrs(fgen::ReadFieldScript(script), squares, {"field02"},
                               [&](float x, float z) { return ground(x, z); }, &bytes, &error))
        << error;
    testsupport::WriteWholeFile(plat::NativePath("worlds\\land.w.grs"), std::string(bytes.begin(), bytes.end()));
}

// Every existing cell of the field: ripe wheat, ploughed and cultivated,
// not cut; their count.
uint32_t SowRipeWheat(uint32_t field)
{
    WorkerLock plants(EWorker::Plants);
    // Sown 120 days ago: the growth pass keeps it ripe (stage 3 from 101 to
    // 140 days), on ploughed and cultivated ground, which the combine's
    // clearing items leave alone until a cell is cut.
    const uint32_t today = PlantMgr.m_WorkerInputs.dwDayOfYear;
    EXPECT_GE(today, SOWN_DAYS_AGO) << "a crop sown this year";
    const uint32_t flags = (StampSowing(PF_EXISTS, 0, today - SOWN_DAYS_AGO,
                                       PlantMgr.m_WorkerInputs.dwYear) & ~PF_STAGE_MASK) |
                           (RIPE_STAGE << PF_STAGE_SHIFT) | PF_PLOUGHED | PF_CULTIVATED;
    strField& rec = PlantMgr.m_Grass[field];
    uint32_t ripe = 0;
    for (uint32_t k = 0; k < rec.dwPlants; ++k)
        if (PlantFlagsOf(rec.pPlants[k]) & PF_EXISTS) {
            SetPlantFlags(rec.pPlants[k], flags);
            ++ripe;
        }
    PlantMgr.RebuildFieldCells(field);
    return ripe;
}

// The field's existing cells that are cut.
uint32_t CutCells(uint32_t field)
{
    WorkerLock plants(EWorker::Plants);
    const strField& rec = PlantMgr.m_Grass[field];
    uint32_t cut = 0;
    for (uint32_t k = 0; k < rec.dwPlants; ++k) {
        const uint32_t f = PlantFlagsOf(rec.pPlants[k]);
        cut += (f & PF_EXISTS) && (f & PF_CUT) ? 1 : 0;
    }
    return cut;
}

int ActiveObjects()
{
    int n = 0;
    for (const strObject& object : Engine.m_hObjects)
        n += object.bActive ? 1 : 0;
    return n;
}

// Holds the weather dry: rain above 0.7 would spoil the combine's yields.
void KeepDry()
{
    Env.m_fRain = 0.0f;
    Env.m_fRainTarget = 0.0f;
}

class HiredPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(MakeTestWorld());
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane hired play test", 5, WIDTH, HEIGHT, FRAME_TIME));
        ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
        ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_NEW_GAME - STARTUP_WORLD_READY) + 2));
        // The player's update (which steps the physics) waits for the fade-in,
        // which runs down only as frames are drawn.
        ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
        g_GameState.FreePlayFlag = 1;   // the quest script stands still
        // Harvest time: the fifth month's ninth day (a new game starts on day 0).
        Env.m_dwMonth = HARVEST_MONTH;
        Env.m_dwDayInMonth = HARVEST_DAY - Env.m_dwMonthStart[HARVEST_MONTH];
        Env.m_dwDayOfYear = HARVEST_DAY;
        ASSERT_NO_FATAL_FAILURE(Frames(2));
    }
    static void TearDownTestSuite()
    {
        CRuchAI::FinishAllJobs();
        CloseSampleGame();
    }

    static int Field05()
    {
        const int field = PlantMgr.FindField("field05");
        EXPECT_GE(field, 0);
        return field;
    }
};

TEST_F(HiredPlay, AHiredCombineHarvestsField05LaneByLane)
{
    const int field = Field05();
    ASSERT_GE(field, 0);
    const strField& rec = PlantMgr.m_Grass[field];
    ASSERT_EQ(rec.bBought, 1);
    ASSERT_GT(rec.dwPlants, 0u);
    ASSERT_EQ(SiloMgr::m_dwSilo, 1u);
    KeepDry();
    const uint32_t ripe = SowRipeWheat(uint32_t(field));
    ASSERT_GE(ripe, 64u);
    ASSERT_EQ(CutCells(uint32_t(field)), 0u);
    ASSERT_NO_FATAL_FAILURE(Frames(2));

    // An empty wheat bin: the gains add up without the rounding of a large float.
    SiloMgr::m_Silos[0].fContents[0] = 0.0f;
    const float siloBefore = SiloMgr::m_Silos[0].fContents[0];
    const int objects = ActiveObjects();
    const int bodies = Physics.NumCollisionObjects();
    const int joints = Physics.NumConstraints();
    const int32_t money = g_GameState.Money;

    CRuchAI::Zlecam(field, FJ_HARVEST, 1000.0f);
    ASSERT_TRUE(CRuchAI::IsJobInUse(0));
    const strRuchAIJob& s = CRuchAI::m_Jobs[0];
    const HOBJECT combine = s.hVehicle;
    ASSERT_TRUE(combine && combine->hTruck && s.hImplement && s.hImplement->hTruck);
    EXPECT_STREQ(combine->szName, "worker00");
    EXPECT_EQ(combine->hTruck->hFrontPartner, s.hImplement);
    EXPECT_EQ(combine->hTruck->iCargoKind, 0) << "the tank's crop prices the yields";
    EXPECT_EQ(g_GameState.Money, money - 1000);
    EXPECT_NEAR(s.fMaxX - s.fMinX, FIELD05_SIDE, 0.01f);

    // The lanes, stepped without drawing. The combine's own cuts are counted
    // once it has left the field for good (its target past the far edge).
    const auto start = std::chrono::steady_clock::now();
    int frames = 0, lanes = 0;
    uint32_t combineCut = 0;
    float laneZ = s.vTarget.z;
    while (CRuchAI::IsJobInUse(0) && frames < JOB_LIMIT && !HasFatalFailure()) {
        KeepDry();
        Frames(1);
        ++frames;
        if (!CRuchAI::IsJobInUse(0))
            break;
        if (s.vTarget.z != laneZ) {
            laneZ = s.vTarget.z;
            ++lanes;
        }
        if (s.vTarget.z > s.fMaxZ)
            combineCut = CutCells(uint32_t(field));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(CRuchAI::IsJobInUse(0)) << "still driving after " << frames << " frames at ("
                                         << combine->vPosition.x << ", " << combine->vPosition.z << "), target ("
                                         << s.vTarget.x << ", " << s.vTarget.z << ")";
    EXPECT_TRUE(Logged("exit CRuchAI::KonczRobote 0"));
    EXPECT_FALSE(Engine.FindObjectByName("worker00", false, false));
    // Lanes 8 m apart from 1.6 m inside the field's near edge (z -64): at
    // -62.4, -54.4 and -46.4; the next, -38.4, is past the far edge (-52) by
    // more than a lane, and the job ends.
    EXPECT_EQ(lanes + 1, 3);
    // A combine cutting lanes 8 m apart with a 4.5 m header leaves rows
    // between them; the whole-field job cuts those.
    EXPECT_GT(combineCut, 0u);
    EXPECT_LE(combineCut, ripe);

    // The plant worker takes the whole-field job: every cell cut.
    EXPECT_GE(FramesUntil(10 * SECOND, [&] { return CutCells(uint32_t(field)) == ripe; }), 0)
        << CutCells(uint32_t(field)) << " of " << ripe << " cut";
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));

    // Each ripe cell's yield once: 0.1 x soil x 12 for wheat, ploughed and
    // cultivated, dry and late in the year; the combine's cells with its
    // header's share.
    ASSERT_GE(Env.m_dwMonth, 3u);
    const double wholeField = WHOLE_FIELD_YIELD_SCALE * double(PlantMgr.GetSoilYieldFactor(uint32_t(field))) * 12.0;
    EXPECT_EQ(PlantMgr.m_fCropYield[0], 12.0f);
    const double expected = combineCut * wholeField * HEADER_V2_SHARE + (ripe - combineCut) * wholeField;
    const double gained = double(SiloMgr::m_Silos[0].fContents[0]) - double(siloBefore);
    EXPECT_NEAR(gained, expected, 0.001);

    // The machines are gone with all they had.
    EXPECT_EQ(ActiveObjects(), objects);
    EXPECT_EQ(Physics.NumCollisionObjects(), bodies);
    EXPECT_EQ(Physics.NumConstraints(), joints);

    std::printf("[ hired run ] lanes %d, %u ripe cells, %u cut by the combine, silo +%.3f (expected %.3f), "
                "%.1f s of game time in %d frames, %.1f s of wall time\n",
                lanes + 1, ripe, combineCut, gained, expected, frames * FRAME_TIME, frames, seconds);
}

TEST_F(HiredPlay, TheHiredCombineAtWork)
{
    const int field = Field05();
    ASSERT_GE(field, 0);
    KeepDry();
    SowRipeWheat(uint32_t(field));
    CRuchAI::Zlecam(field, FJ_HARVEST, 1000.0f);
    ASSERT_TRUE(CRuchAI::IsJobInUse(0));
    const strRuchAIJob& s = CRuchAI::m_Jobs[0];
    const HOBJECT combine = s.hVehicle;
    const HOBJECT header = s.hImplement;
    ASSERT_TRUE(combine && header && header->hTruck);
    // Until the header is over the field, lowered and cutting.
    ASSERT_GE(FramesUntil(30 * SECOND,
                          [&] {
                              KeepDry();
                              return s.bLowered && header->vPosition.x > s.fMinX + 2.0f;
                          }),
              0);
    const HOBJECT part = header->hTruck->BarParts[0];
    ASSERT_NE(part, nullptr) << "the header's bar parts";

    // The player stands 14 m south of the combine's path, looking at it.
    vm::Float3 at{header->vPosition.x + 4.0f, header->vPosition.y + 1.6f, header->vPosition.z - 14.0f};
    Player.TeleportTo(&at);
    Frames(2);
    TurnLookTo(header->vPosition);
    // The camera follows the player over a few frames; the crops around it
    // are placed by the grass worker between frames.
    MainLoopFrames(SECOND, std::chrono::milliseconds(15));

    const std::string output = FARM_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    const vm::Float3 partBefore = part->vPosition;
    const Picture first = Shoot(output + "/hired_combine_a.png");
    ScreenBox box(first.w, first.h);
    box.AddCorners(header);
    Frames(3);
    const Picture second = Shoot(output + "/hired_combine_b.png");
    box.AddCorners(header);
    EXPECT_GT(HorizontalDistance(part->vPosition, partBefore), 0.01f) << "the bar part moves";
    ASSERT_LT(box.x0, box.x1) << "the header is in the picture";
    EXPECT_GT(box.Differing(first, second), 50u) << "the header's parts move in the picture";
    CRuchAI::FinishAllJobs();
    EXPECT_FALSE(CRuchAI::IsJobInUse(0));
}

TEST_F(HiredPlay, LeavingTheWorldDuringAJobPostsNothing)
{
    const int field = Field05();
    ASSERT_GE(field, 0);
    SowRipeWheat(uint32_t(field));
    CRuchAI::Zlecam(field, FJ_HARVEST, 1000.0f);
    ASSERT_TRUE(CRuchAI::IsJobInUse(0));
    ASSERT_GE(FramesUntil(30 * SECOND, [] { return CRuchAI::m_Jobs[0].bLowered != 0; }), 0);
    Frames(SECOND);
    for (auto& pending : PlantMgr.m_FieldJobs.bPending)
        pending = 0;
    ASSERT_TRUE(StartWorld(&Engine, "*"));
    EXPECT_FALSE(CRuchAI::IsJobInUse(0));
    EXPECT_TRUE(Logged("exit CRuchAI::KonczRobote 0"));
    EXPECT_EQ(PlantMgr.m_FieldJobs.bPending[0].load(), 0) << "no job for a field that is gone";
    EXPECT_EQ(CRuchAI::m_bLeavingWorld, 0);
}

} // namespace
