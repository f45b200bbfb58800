// The sample farm's stations in a new game, through the game's own window,
// input and frames (fixed frame time and seed): the world's markers become
// the fuel station, the agricultural shop and the bale buyer, the cowshed an
// info point at its "info" socket. "tractor01" with "trailer01" behind it,
// three round bales and a wrapped one on the trailer's sockets, stands on
// the flat ground south of "bale_buyer01"; the player climbs in and drives
// north until the buyer is the current station (kind 7). The sale page's
// pay-out adds the bales' value, 3 x 200 + 300 = 900, to the money; the
// bales are gone, the tractor and the trailer stay.
#include "tests/player/PlayTestSupport.h"

#include "core/base/TextMgr.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "farm/Stations.h"
#include "physics/Physics.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"
#include "tests/TestSupport.h"
#include "tests/farm/FarmTestSupport.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace playtest {

void Frames(int count) { MainLoopFrames(count, std::chrono::milliseconds(1)); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames
constexpr int CMD_FORWARD = 3, CMD_BRAKE = 4;
constexpr char BALE[] = "prefabs\\pojazdy\\baller01_A\\hay.X";
constexpr float DRAWBAR_GAP = 0.5f;   // the trailer's eye behind the tractor's hook

HOBJECT Named(const char* name) { return Engine.FindObjectByName(name, false, false); }

// The station registered from the object, -1 when none.
int32_t StationOf(HOBJECT object)
{
    for (uint32_t i = 0; i < CStations::m_dwStations; ++i)
        if (CStations::m_Stations[i].hObject == object)
            return static_cast<int32_t>(i);
    return -1;
}

vm::Float3 World(HOBJECT object, const vm::Float4& local)
{
    const vm::Float3 p{local.x, local.y, local.z};
    vm::Float3 out{};
    ObjectLocalToWorld(&p, &out, object);
    return out;
}

class StationPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane station play test", 23, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { CloseSampleGame(); }
};

TEST_F(StationPlay, ATrailerOfBalesIsSoldAtTheBaleBuyer)
{
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_NEW_GAME) + 2));
    g_GameState.FreePlayFlag = 1;   // the quest script stands still

    // The world's stations and the cowshed's info point.
    const HOBJECT buyer = Named("bale_buyer01");
    const HOBJECT fuel = Named("shop_fuel01");
    const HOBJECT agro = Named("shop_agro01");
    const HOBJECT cowshed = Named("cowshed01");
    ASSERT_TRUE(buyer && fuel && agro && cowshed);
    const int32_t buyerIndex = StationOf(buyer);
    ASSERT_GE(buyerIndex, 0);
    EXPECT_EQ(CStations::m_Stations[buyerIndex].kind, STATION_BALE_BUYER);
    EXPECT_FLOAT_EQ(CStations::m_Stations[buyerIndex].fRadius, 8.0f);
    ASSERT_GE(StationOf(fuel), 0);
    EXPECT_EQ(CStations::m_Stations[StationOf(fuel)].kind, STATION_FUEL);
    ASSERT_GE(StationOf(agro), 0);
    EXPECT_EQ(CStations::m_Stations[StationOf(agro)].kind, STATION_AGRO_SHOP);
    bool cowshedPoint = false;
    vm::Float3 info{};
    ASSERT_TRUE(GetObjectSocket(cowshed, "info", &info, nullptr));
    for (uint32_t i = 0; i < CStations::m_dwInfoPoints; ++i) {
        const strInfoPoint& point = CStations::m_InfoPoints[i];
        if (std::strcmp(point.szText[0], TextMgr.GetText(">SI07")) != 0)
            continue;
        cowshedPoint = true;
        EXPECT_LT(HorizontalDistance(point.vPosition, info), 1e-3f);
    }
    EXPECT_TRUE(cowshedPoint);

    // The rig south of the buyer, facing north, the trailer hitched.
    const HOBJECT tractor = Named("tractor01");
    const HOBJECT trailer = Named("trailer01");
    ASSERT_TRUE(tractor && tractor->hTruck && trailer && trailer->hTruck);
    strOrientation north;
    const vm::Float3 forward{0.0f, 0.0f, 1.0f};
    SetOrientationDirection(&forward, &north);
    PlaceOnYard(trailer, {buyer->vPosition.x, 0.0f, buyer->vPosition.z - 22.0f}, north);
    const vm::Float3 eye = World(trailer, trailer->hTruck->Hak.vLocal);
    const vm::Float4& hook = tractor->hTruck->Hak.vLocal;
    PlaceOnYard(tractor, {eye.x - hook.x, 0.0f, eye.z + DRAWBAR_GAP - hook.z}, north);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    Physics.Zaczep(tractor, trailer);
    ASSERT_EQ(tractor->hTruck->hRearPartner, trailer);

    // Three round bales and a wrapped one on the trailer's sockets.
    const strTruck& g = *trailer->hTruck;
    ASSERT_GE(g.BaleSocketCount, 4u);
    std::vector<HOBJECT> bales;
    for (uint32_t s = 0; s < 4; ++s) {
        vm::Float3 at{};
        ASSERT_TRUE(ReadSocketOrOrigin(trailer, g.BaleSocketNames[s], &at, nullptr));
        HOBJECT bale = Engine.AddObjectFromFile(OBJECT_MESH, BALE, OBJFLAG_SKY_DYNAMIC | 1, 0, &at, nullptr, nullptr);
        ASSERT_TRUE(bale);
        Physics.AddPhysicsObject(bale, nullptr);
        bales.push_back(bale);
    }
    bales[3]->fShaderValue = 1.0f;
    Physics.AttachBaleSockets(trailer);
    for (HOBJECT bale : bales)
        ASSERT_EQ(bale->bOnTrailer, 1);
    const float start = HorizontalDistance(tractor->vPosition, buyer->vPosition);
    EXPECT_GT(start, 12.0f);

    // Climbed in, still out of the buyer's radius: not at a station.
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    EXPECT_EQ(CurrentStationKind(), -1);

    // W north until the buyer is the current station, then braked.
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    const int took = FramesUntil(30 * SECOND, [] { return CurrentStationKind() == STATION_BALE_BUYER; });
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    ASSERT_GE(took, 0) << "tractor at " << tractor->vPosition.x << ", " << tractor->vPosition.z;
    SetKey(sdltest::SC_S, CMD_BRAKE, true);
    EXPECT_GE(FramesUntil(10 * SECOND, [] { return std::abs(Player.m_fSpeed) < 0.1f; }), 0);
    SetKey(sdltest::SC_S, CMD_BRAKE, false);
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    ASSERT_EQ(CurrentStationKind(), STATION_BALE_BUYER);
    EXPECT_EQ(CStations::m_Stations[CStations::m_iCurrentStation].hObject, buyer);
    EXPECT_LT(HorizontalDistance(tractor->vPosition, buyer->vPosition), 8.0f);
    EXPECT_EQ(CStations::m_iDeliveredValue, 900);
    EXPECT_STRNE(CStations::GetStationPrompt(STATION_BALE_BUYER), "");

    // The sale page pays and the bales go; the vehicles stay.
    const int32_t money = g_GameState.Money;
    ASSERT_NO_FATAL_FAILURE(farmtest::AcceptSalePoint());
    EXPECT_EQ(g_GameState.Money, money + 900);
    for (uint32_t s = 0; s < g.BaleSocketCount; ++s)
        EXPECT_EQ(g.BaleSocketUsed[s], 0);
    std::vector<int32_t> slots;
    for (HOBJECT bale : bales) {
        EXPECT_EQ(bale->bDeleteMe, 1);
        slots.push_back(bale->iSlot);
    }
    ASSERT_NO_FATAL_FAILURE(Frames(SECOND));
    for (int32_t slot : slots) {
        const strObject& o = Engine.m_hObjects[slot];
        EXPECT_FALSE(o.bActive && o.bBale) << "slot " << slot;
    }
    EXPECT_EQ(tractor->bActive, 1);
    EXPECT_EQ(trailer->bActive, 1);
    EXPECT_EQ(Named("tractor01"), tractor);
    EXPECT_EQ(Named("trailer01"), trailer);
    EXPECT_EQ(tractor->hTruck->hRearPartner, trailer);
    EXPECT_EQ(Player.m_hObject, tractor);
    // Nothing left to sell: the buyer is no longer the current station.
    EXPECT_EQ(CurrentStationKind(), -1);
}

} // namespace
