// The roles of the three-process farm test: a host and two guests play the
// sample farm together, then each writes what its world holds (a farm dump)
// for the test to compare.
//  - Role.FarmHost starts the game with the host box, admits guest A (LAN
//    page) and guest B ("+connect"), buys a tractor (delivered into the
//    yard), drives "tractor01", hitches "trailer01" with Q and tows it, and
//    buys "field02".
//  - Role.FarmGuestA drives the bought tractor (E), hitches "cultivator01"
//    (Q), lowers it (R), works 20 m of "field01", raises it, sets it down
//    and unhitches it.
//  - Role.FarmGuestB joins, builds the bought tractor and quits once guest A
//    is done; Role.FarmRejoiner, a new process, joins into the freed slot and
//    gets the farm anew.
// Ten quiet seconds after the rejoin every world is dumped.
#include "tests/multiplayer/RoleSupport.h"
#include "tests/multiplayer/WorldDump.h"

#include "core/objects/FinalizeObject.h"
#include "farm/PlantMgr.h"
#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiServer.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace roles;

constexpr int CMD_BRAKE = 4, CMD_LOWER_RAISE = 20, CMD_ATTACH = 33;
constexpr uint32_t DELIVERED_FLAGS = 5;
constexpr int QUIET_FRAMES = 10 * SECOND;
constexpr int DETAILS_FRAMES = 11 * SECOND;
constexpr int LIFT_LIMIT = 10 * SECOND;
constexpr int DRIVE_LIMIT = 30 * SECOND;
constexpr float TOW = 6.0f;     // metres the host tows the trailer
constexpr float WORK = 20.0f;   // metres guest A works field01
// Where the host's bought tractor is delivered: the yard's south side.
const vm::Float3 DELIVERY{2.0f, 0.0f, -6.0f};
// Before any guest joins, "plough01" is parked on the yard's east side and
// "trailer01" stands in its place behind "tractor01", its hook 0.5 m behind
// the tractor's.
const vm::Float3 PLOUGH_PARKED{10.0f, 0.0f, -8.0f};
const vm::Float3 TRAILER_BEHIND{-12.5f, 0.0f, 2.5f};
// Where guest A starts its work: the north-west of field01, facing south.
const vm::Float3 WORK_START{-30.0f, 0.0f, -38.0f};

HOBJECT Find(const char* name) { return Engine.FindObjectByName(name, false, false); }

strOrientation Facing(const vm::Float3& forward)
{
    strOrientation o;
    SetOrientationDirection(&forward, &o);
    return o;
}

// The vehicle of the description delivered at the point as the machine
// store delivers it: named by its slot, owned.
HOBJECT Deliver(const strVehicleDsc& d, vm::Float3 at)
{
    const strOrientation o = Facing({0.0f, 0.0f, 1.0f});
    const vm::Float3 scale = {1.0f, 1.0f, 1.0f};
    at.y = 0.6f;
    const HOBJECT object = Engine.AddObjectFromFile(OBJECT_MESH, d.prefab, DELIVERED_FLAGS, 0, &at, &scale, &o);
    if (!object)
        return nullptr;
    Engine.MakeObjectName(object, object->iSlot);
    if (!object->hTruck)
        FinalizeObject(object);
    if (object->hTruck)
        object->hTruck->bOwned = 1;
    return object;
}

// W held until the vehicle has come `metres` from where it was, then S to a stop.
void Drive(HOBJECT vehicle, float metres)
{
    const vm::Float3 from = vehicle->vPosition;
    SetKey(sdltest::SC_W, CMD_FORWARD, true);
    const int driven = FramesUntil(DRIVE_LIMIT, [&] { return Horizontal(vehicle->vPosition, from) >= metres; });
    SetKey(sdltest::SC_W, CMD_FORWARD, false);
    ASSERT_GE(driven, 0) << vehicle->szName << " came " << Horizontal(vehicle->vPosition, from) << " m";
    SetKey(sdltest::SC_S, CMD_BRAKE, true);
    EXPECT_GE(FramesUntil(10 * SECOND, [] { return std::abs(Player.m_fSpeed) < 0.1f; }), 0);
    SetKey(sdltest::SC_S, CMD_BRAKE, false);
    Frames(3);
}

void AwaitLift(const strTruck& tractor, int32_t state)
{
    ASSERT_GE(FramesUntil(LIFT_LIMIT, [&] { return tractor.LiftState[0] == state; }), 0)
        << "lift state " << tractor.LiftState[0] << ", wanted " << state;
}

// The world's dump under the role's name; then, once every other role has
// written its own, the game quits.
void DumpAndQuit(const char* self)
{
    multitest::WriteMark(Shared(), (std::string("dump-") + self).c_str(),
                         multitest::WriteWorldDump(multitest::TakeWorldDump()));
    for (const char* role : {"host", "guestA", "rejoiner"})
        ASSERT_TRUE(AwaitMark((std::string("dump-") + role).c_str())) << role;
    QuitGame();
}

} // namespace

TEST(Role, FarmHost)
{
    HOBJECT tractor = nullptr, trailer = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartHostGame([&] {
        tractor = Find("tractor01");
        trailer = Find("trailer01");
        const HOBJECT plough = Find("plough01");
        ASSERT_TRUE(tractor && tractor->hTruck && trailer && trailer->hTruck && plough);
        PlaceOnYard(plough, PLOUGH_PARKED, plough->Orientation);
        PlaceOnYard(trailer, TRAILER_BEHIND, tractor->Orientation);
        Frames(SECOND);
    }));
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return Multi.m_pServer && Multi.m_pServer->PlayerCount() == 3; }), 0);
    // Both guests have the farm (the host's seat announced to each) before
    // anyone plays: a get-in for a vehicle a guest has yet to build finds none.
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return Multi.m_Avatars[1].bSeatAnnounced && Multi.m_Avatars[2].bSeatAnnounced; }),
              0);

    // A tractor bought: delivered into the yard, named for guest A.
    const HOBJECT bought = Deliver(*tractor->hTruck->pDsc, DELIVERY);
    ASSERT_TRUE(bought && bought->hTruck);
    multitest::WriteMark(Shared(), "tractor-bought", bought->szName);

    // Q hitches "trailer01" to "tractor01", which tows it east.
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    Frames(2 * SECOND);   // no key acts in the first second
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    ASSERT_EQ(tractor->hTruck->hRearPartner, trailer)
        << "tractor at " << Point(tractor->vPosition) << ", trailer at " << Point(trailer->vPosition);
    ASSERT_NO_FATAL_FAILURE(Drive(tractor, TOW));
    ASSERT_NO_FATAL_FAILURE(ClimbOut());

    // "field02" bought (as its purchase page buys it).
    const int field = PlantMgr.FindField("field02");
    ASSERT_GE(field, 0);
    PlantMgr.m_Grass[field].bBought = 1;
    Multi.SendBuyField(field);
    multitest::WriteMark(Shared(), "field02-bought", std::to_string(field));

    // Guest B quits once guest A is done: its player removed, the new one may come.
    ASSERT_TRUE(AwaitMark("guestB-quit"));
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return Multi.m_pServer->PlayerCount() == 2; }), 0);
    // The server lists itself with two players at its next details (every 10 s).
    Frames(DETAILS_FRAMES);
    multitest::WriteMark(Shared(), "guestB-gone");

    // The rejoined guest plays; ten quiet seconds.
    ASSERT_TRUE(AwaitMark("rejoiner-in-game"));
    Frames(QUIET_FRAMES);
    DumpAndQuit("host");
}

TEST(Role, FarmGuestA)
{
    ASSERT_NO_FATAL_FAILURE(JoinFromLan("Guest A", 23));
    multitest::WriteMark(Shared(), "guestA-joined");
    std::string name;
    ASSERT_TRUE(AwaitMark("tractor-bought", &name));
    // The bought tractor comes with the host's vehicle sets.
    ASSERT_GE(FramesUntil(PEER_LIMIT, [&] { return Find(name.c_str()) && Find(name.c_str())->hTruck; }), 0) << name;
    const HOBJECT tractor = Find(name.c_str());
    const HOBJECT cultivator = Find("cultivator01");
    ASSERT_TRUE(cultivator && cultivator->hTruck);
    strTruck& t = *tractor->hTruck;
    strTruck& c = *cultivator->hTruck;

    // The cultivator on field01 facing south, the tractor ahead of it with
    // its linkage 0.3 m ahead of the cultivator's.
    const vm::Float3 south{0.0f, 0.0f, -1.0f};
    const strOrientation heading = Facing(south);
    Place(cultivator, WORK_START, heading);
    Frames(5);
    const vm::Float3 socket = ModelToWorld(cultivator, c.Zaczep3P.vLocal);
    Place(tractor, Along(socket, south, 0.3f - t.Zaczep3P.vLocal.z), heading);
    Frames(SECOND);

    // field01's cells before the work.
    const int field = PlantMgr.FindField("field01");
    ASSERT_GE(field, 0);
    multitest::WriteMark(Shared(), "field01-before",
                         std::to_string(field) + " " + std::to_string(multitest::TakeWorldDump().fields[field].cells));

    // Guest B has built the bought tractor too: a get-in for a vehicle it has
    // yet to build would find none.
    ASSERT_TRUE(AwaitMark("guestB-has-tractor"));
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    Frames(2 * SECOND);
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    ASSERT_EQ(t.hRearPartner, cultivator);
    ASSERT_NO_FATAL_FAILURE(AwaitLift(t, LIFT_RAISED));
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_R, CMD_LOWER_RAISE));
    ASSERT_NO_FATAL_FAILURE(AwaitLift(t, LIFT_LOWERED));
    ASSERT_NO_FATAL_FAILURE(Drive(tractor, WORK));
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_R, CMD_LOWER_RAISE));
    ASSERT_NO_FATAL_FAILURE(AwaitLift(t, LIFT_RAISED));
    // Only a lowered implement comes off: R sets it down where it stands.
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_R, CMD_LOWER_RAISE));
    ASSERT_NO_FATAL_FAILURE(AwaitLift(t, LIFT_LOWERED));
    Frames(SECOND / 3);
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    ASSERT_EQ(t.hRearPartner, nullptr);
    Frames(SECOND);
    ASSERT_NO_FATAL_FAILURE(ClimbOut());
    multitest::WriteMark(Shared(), "guestA-done");

    ASSERT_TRUE(AwaitMark("rejoiner-in-game"));
    Frames(QUIET_FRAMES);
    DumpAndQuit("guestA");
}

TEST(Role, FarmGuestB)
{
    // After guest A: slot 2.
    ASSERT_NO_FATAL_FAILURE(JoinByConnect("Guest B", 29, "guestA-joined"));
    EXPECT_EQ(Multi.OwnSlot(), 2u);
    std::string name;
    ASSERT_TRUE(AwaitMark("tractor-bought", &name));
    ASSERT_GE(FramesUntil(PEER_LIMIT, [&] { return Find(name.c_str()) && Find(name.c_str())->hTruck; }), 0) << name;
    multitest::WriteMark(Shared(), "guestB-has-tractor");
    ASSERT_TRUE(AwaitMark("guestA-done"));
    QuitGame();
    multitest::WriteMark(Shared(), "guestB-quit");
}

TEST(Role, FarmRejoiner)
{
    ASSERT_NO_FATAL_FAILURE(StartConnectingGame("Guest B again", 31, "guestB-gone"));
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return Multi.m_pGameClient->GameState() == CLIENT_IN_GAME; }), 0);
    EXPECT_EQ(Multi.OwnSlot(), 2u);
    multitest::WriteMark(Shared(), "rejoiner-in-game");
    Frames(QUIET_FRAMES);
    DumpAndQuit("rejoiner");
}

// The roles of the hostile-peers test: a host and a guest that play nothing
// themselves. Each dumps its world once the guest has the farm, again ten
// quiet seconds after the test's fake peers have sent every record wrong.
namespace {

void DumpBeforeAndAfter(const char* self)
{
    const std::string me(self);
    Frames(QUIET_FRAMES);
    multitest::WriteMark(Shared(), (me + "-before").c_str(), multitest::WriteWorldDump(multitest::TakeWorldDump()));
    ASSERT_TRUE(AwaitMark("hostile-done"));
    Frames(QUIET_FRAMES);
    multitest::WriteMark(Shared(), (me + "-after").c_str(), multitest::WriteWorldDump(multitest::TakeWorldDump()));
    for (const char* role : {"host-after", "guest-after"})
        ASSERT_TRUE(AwaitMark(role)) << role;
    QuitGame();
}

} // namespace

TEST(Role, WatchfulHost)
{
    ASSERT_NO_FATAL_FAILURE(StartHostGame());
    ASSERT_TRUE(AwaitMark("guest-in-game"));
    DumpBeforeAndAfter("host");
}

TEST(Role, WatchfulGuest)
{
    ASSERT_NO_FATAL_FAILURE(JoinByConnect("Watchful guest", 41));
    DumpBeforeAndAfter("guest");
}
