// The sample farm's silo in a new game, through the game's own window,
// input and frames: the world registers "silo" and the new game buys its
// wheat bin with the starting stock. Then "graintrailer01", hitched to
// "tractor01" (direct calls), stands with its box under the spout; the
// player drives the tractor; the silo page's request (a direct call) loads
// the trailer through the falling-grain effects until the tractor pulls the
// trailer away.
#include "tests/player/PlayTestSupport.h"

#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "farm/SiloMgr.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace playtest {

void Frames(int count) { MainLoopFrames(count); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr int CMD_FORWARD = 3, CMD_BRAKE = 4;

bool Logged(const std::string& line) { return testsupport::Logged(line); }


class SiloPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane silo play test", 11, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite()
    {
        CloseSampleGame();
    }
};

TEST_F(SiloPlay, ANewGameBuysTheWheatBinAndTheSpoutLoadsAHitchedTrailer)
{
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_NEW_GAME) + 2));
    const HOBJECT silo = Engine.FindObjectByName("silo", false, false);
    ASSERT_NE(silo, nullptr);
    EXPECT_TRUE(Logged("Rejestruje silos \"silo\"."));
    EXPECT_FALSE(Logged("NIE ZNALEZIONO silo!"));
    ASSERT_EQ(SiloMgr::m_dwSilo, 1u);
    const strSilo& entry = SiloMgr::m_Silos[0];
    EXPECT_EQ(entry.hSilo, silo);
    EXPECT_EQ(SiloMgr::m_iMainSilo, 0);
    EXPECT_EQ(entry.iLevel[0], 0);
    EXPECT_EQ(entry.fCapacity[0], 100000.0f);
    EXPECT_EQ(entry.fContents[0], 5000.0f);
    ASSERT_NE(entry.hUpgradeMesh[0], nullptr);
    EXPECT_STREQ(entry.hUpgradeMesh[0]->szFileName, "prefabs\\world\\buildings\\silo_wheat_1_nocenter.x");
    vm::Float3 socket1;
    ASSERT_TRUE(GetObjectSocket(silo, "1", &socket1, nullptr));
    EXPECT_NEAR(entry.hUpgradeMesh[0]->vPosition.x, socket1.x, 1e-3f);
    EXPECT_NEAR(entry.hUpgradeMesh[0]->vPosition.z, socket1.z, 1e-3f);

    // The trailer under the spout, hitched to the tractor.
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    const HOBJECT trailer = Engine.FindObjectByName("graintrailer01", false, false);
    ASSERT_TRUE(tractor && tractor->hTruck && trailer && trailer->hTruck);
    g_GameState.FreePlayFlag = 1;   // the quest script stands still
    vm::Float3 spout;
    ASSERT_TRUE(GetObjectSocket(silo, "wsyp", &spout, nullptr));
    StandInLine(tractor, trailer, spout);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    Physics.Zaczep(tractor, trailer);
    // The spout serves a trailer whose tipping box is at rest (state 1).
    ASSERT_NE(trailer->hTruck->hTrolleyAttachment, nullptr);
    EXPECT_EQ(trailer->hTruck->iTrolleyState, 1);
    ASSERT_EQ(tractor->hTruck->hRearPartner, trailer);
    ASSERT_TRUE(Physics.IsPointInVehicleBox(&spout, trailer, true, true));

    // The player climbs into the tractor at its door.
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    uint32_t index = 99;
    ASSERT_TRUE(SiloMgr::FindLoadingSilo(&index));
    EXPECT_EQ(index, 0u);
    EXPECT_EQ(Player.m_bAtLoadingSilo, 1);

    // The bin, given 600 kg, is emptied into the trailer (loading stops
    // silently at 0); once the grain has landed the trailer holds what the
    // bin lost, within one pour.
    const double massBefore = trailer->hTruck->CargoMass;
    SiloMgr::m_Silos[0].fContents[0] = 600.0f;
    SiloMgr::StartLoading(0);
    EXPECT_GE(FramesUntil(5 * SECOND, [] { return SiloMgr::m_bLoading == 0; }), 20);
    EXPECT_EQ(entry.fContents[0], 0.0f);
    ASSERT_NO_FATAL_FAILURE(Frames(2 * SECOND));
    EXPECT_NEAR(trailer->hTruck->CargoMass - massBefore, 600.0, 30.0);
    EXPECT_EQ(trailer->hTruck->iCargoKind, 0);

    // Loading again, the tractor pulls the trailer away from the spout:
    // loading stops with its line.
    SiloMgr::m_Silos[0].fContents[0] = 5000.0f;
    SiloMgr::StartLoading(0);
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    EXPECT_EQ(SiloMgr::m_bLoading, 1);
    EXPECT_LT(entry.fContents[0], 5000.0f);
    testsupport::WriteWholeFile(plat::NativePath("!console.txt"), "");
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    EXPECT_GE(FramesUntil(10 * SECOND, [] { return SiloMgr::m_bLoading == 0; }), 0);
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    EXPECT_TRUE(Logged("Przyczepa odjechala"));
    EXPECT_FALSE(Physics.IsPointInVehicleBox(&spout, trailer, true, true));
    EXPECT_GT(entry.fContents[0], 0.0f);
}

} // namespace
