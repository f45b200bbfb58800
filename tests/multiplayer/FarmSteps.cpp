#include "tests/multiplayer/FarmSteps.h"

#include "tests/multiplayer/WorldDump.h"

#include "core/objects/FinalizeObject.h"
#include "farm/PlantMgr.h"
#include "multiplayer/MultiServer.h"
#include "multiplayer/OnlineClient.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>

namespace roles {

namespace {

constexpr uint32_t DELIVERED_FLAGS = 5;
constexpr uint32_t TYPE_MACHINE_ACTION = 512;
constexpr int LIFT_LIMIT = 10 * SECOND;
constexpr int DRIVE_LIMIT = 30 * SECOND;
// Where the host's bought tractor is delivered: the yard's south side.
const vm::Float3 DELIVERY{2.0f, 0.0f, -6.0f};
// Before any guest joins, "plough01" is parked on the yard's east side and
// "trailer01" stands in its place behind "tractor01", its hook 0.5 m behind
// the tractor's.
const vm::Float3 PLOUGH_PARKED{10.0f, 0.0f, -8.0f};
const vm::Float3 TRAILER_BEHIND{-12.5f, 0.0f, 2.5f};

uint32_t s_Presses = 0;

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

uint64_t SentOfType(const plat::OnlinePeer* layer, uint32_t type)
{
    uint64_t n = 0;
    if (layer)
        for (const auto& [key, tally] : layer->SentTallies())
            n += key.type == type ? tally.records : 0;
    return n;
}

void AppendTallies(std::string* text, const char* way, plat::OnlineId self, const plat::OnlineRecordTallies& tallies)
{
    char line[160];
    for (const auto& [key, tally] : tallies) {
        std::snprintf(line, sizeof(line), "%s %" PRIu64 " %" PRIu64 " %u %d %" PRIu64 " %" PRIu64 "\n", way, self,
                      key.peer, key.type, key.reliable ? 1 : 0, tally.records, tally.bytes);
        *text += line;
    }
}

void AppendLayer(std::string* text, const plat::OnlinePeer* layer)
{
    if (!layer)
        return;
    AppendTallies(text, "sent", layer->Identity(), layer->SentTallies());
    AppendTallies(text, "read", layer->Identity(), layer->ReadTallies());
}

} // namespace

HOBJECT Find(const char* name) { return Engine.FindObjectByName(name, false, false); }

void SetUpYard()
{
    const HOBJECT tractor = Find("tractor01");
    const HOBJECT trailer = Find("trailer01");
    const HOBJECT plough = Find("plough01");
    ASSERT_TRUE(tractor && tractor->hTruck && trailer && trailer->hTruck && plough);
    PlaceOnYard(plough, PLOUGH_PARKED, plough->Orientation);
    PlaceOnYard(trailer, TRAILER_BEHIND, tractor->Orientation);
    Frames(SECOND);
}

void AwaitTwoGuests()
{
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return Multi.m_pServer && Multi.m_pServer->PlayerCount() == 3; }), 0);
    // A get-in for a vehicle a guest has yet to build finds none.
    ASSERT_GE(FramesUntil(PEER_LIMIT, [] { return Multi.m_Avatars[1].bSeatAnnounced && Multi.m_Avatars[2].bSeatAnnounced; }),
              0);
}

HOBJECT BuyTractor()
{
    const HOBJECT tractor = Find("tractor01");
    EXPECT_TRUE(tractor && tractor->hTruck);
    if (!tractor || !tractor->hTruck)
        return nullptr;
    const HOBJECT bought = Deliver(*tractor->hTruck->pDsc, DELIVERY);
    EXPECT_TRUE(bought && bought->hTruck);
    if (!bought || !bought->hTruck)
        return nullptr;
    // Each guest is sent the tractor's vehicle set (paced per guest) before
    // anyone may get in: a get-in relayed ahead of the set finds no vehicle.
    EXPECT_GE(FramesUntil(PEER_LIMIT, [&] { return bought->bSentToSlot[1] && bought->bSentToSlot[2]; }), 0);
    multitest::WriteMark(Shared(), "tractor-bought", bought->szName);
    return bought;
}

void TowTrailer()
{
    const HOBJECT tractor = Find("tractor01");
    const HOBJECT trailer = Find("trailer01");
    ASSERT_TRUE(tractor && tractor->hTruck && trailer);
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    Frames(2 * SECOND);   // no key acts in the first second
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    ASSERT_EQ(tractor->hTruck->hRearPartner, trailer)
        << "tractor at " << Point(tractor->vPosition) << ", trailer at " << Point(trailer->vPosition);
    ASSERT_NO_FATAL_FAILURE(Drive(tractor, TOW));
    ASSERT_NO_FATAL_FAILURE(ClimbOut());
}

void HitchOrUnhitchTrailer()
{
    const HOBJECT tractor = Find("tractor01");
    const HOBJECT trailer = Find("trailer01");
    ASSERT_TRUE(tractor && tractor->hTruck && trailer);
    const bool hitched = tractor->hTruck->hRearPartner == trailer;
    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    Frames(2 * SECOND);
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    ASSERT_EQ(tractor->hTruck->hRearPartner, hitched ? nullptr : trailer);
    Frames(SECOND);
    ASSERT_NO_FATAL_FAILURE(ClimbOut());
}

void BuyField(const char* name)
{
    const int field = PlantMgr.FindField(name);
    ASSERT_GE(field, 0);
    PlantMgr.m_Grass[field].bBought = 1;
    Multi.SendBuyField(field);
    multitest::WriteMark(Shared(), (std::string(name) + "-bought").c_str(), std::to_string(field));
}

void JoinAsGuestA(HOBJECT* tractor, HOBJECT* cultivator)
{
    ASSERT_NO_FATAL_FAILURE(JoinFromLan("Guest A", 23));
    multitest::WriteMark(Shared(), "guestA-joined");
    std::string name;
    ASSERT_TRUE(AwaitMark("tractor-bought", &name));
    // The bought tractor comes with the host's vehicle sets.
    ASSERT_GE(FramesUntil(PEER_LIMIT, [&] { return Find(name.c_str()) && Find(name.c_str())->hTruck; }), 0) << name;
    // Guest B has built it too: a get-in relayed ahead of the building (the
    // sets wait in a queue, one built a frame) finds no vehicle there.
    ASSERT_TRUE(AwaitMark("guestB-has-tractor"));
    *tractor = Find(name.c_str());
    *cultivator = Find("cultivator01");
    ASSERT_TRUE(*cultivator && (*cultivator)->hTruck);
}

void JoinAsGuestB()
{
    ASSERT_NO_FATAL_FAILURE(JoinByConnect("Guest B", 29, "guestA-joined"));
    EXPECT_EQ(Multi.OwnSlot(), 2u);
    std::string name;
    ASSERT_TRUE(AwaitMark("tractor-bought", &name));
    ASSERT_GE(FramesUntil(PEER_LIMIT, [&] { return Find(name.c_str()) && Find(name.c_str())->hTruck; }), 0) << name;
    multitest::WriteMark(Shared(), "guestB-has-tractor");
}

void WorkStrip(HOBJECT tractor, HOBJECT cultivator, const vm::Float3& start, bool markBefore)
{
    strTruck& t = *tractor->hTruck;
    strTruck& c = *cultivator->hTruck;

    // The cultivator facing south, the tractor ahead of it with its linkage
    // 0.3 m ahead of the cultivator's.
    const vm::Float3 south{0.0f, 0.0f, -1.0f};
    const strOrientation heading = Facing(south);
    Place(cultivator, start, heading);
    Frames(5);
    const vm::Float3 socket = ModelToWorld(cultivator, c.Zaczep3P.vLocal);
    Place(tractor, Along(socket, south, 0.3f - t.Zaczep3P.vLocal.z), heading);
    Frames(SECOND);

    if (markBefore) {
        const int field = PlantMgr.FindField("field01");
        ASSERT_GE(field, 0);
        multitest::WriteMark(Shared(), "field01-before",
                             std::to_string(field) + " " +
                                 std::to_string(multitest::TakeWorldDump().fields[field].cells));
    }

    ASSERT_NO_FATAL_FAILURE(ClimbInto(tractor));
    Frames(2 * SECOND);
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    ASSERT_EQ(t.hRearPartner, cultivator);
    ASSERT_NO_FATAL_FAILURE(AwaitLift(t, LIFT_RAISED));
    ASSERT_NO_FATAL_FAILURE(PressAction(sdltest::SC_R, CMD_LOWER_RAISE));
    ASSERT_NO_FATAL_FAILURE(AwaitLift(t, LIFT_LOWERED));
    ASSERT_NO_FATAL_FAILURE(Drive(tractor, WORK));
    ASSERT_NO_FATAL_FAILURE(PressAction(sdltest::SC_R, CMD_LOWER_RAISE));
    ASSERT_NO_FATAL_FAILURE(AwaitLift(t, LIFT_RAISED));
    // Only a lowered implement comes off: R sets it down where it stands.
    ASSERT_NO_FATAL_FAILURE(PressAction(sdltest::SC_R, CMD_LOWER_RAISE));
    ASSERT_NO_FATAL_FAILURE(AwaitLift(t, LIFT_LOWERED));
    Frames(SECOND / 3);
    ASSERT_NO_FATAL_FAILURE(Tap(sdltest::SC_Q, CMD_ATTACH));
    ASSERT_EQ(t.hRearPartner, nullptr);
    Frames(SECOND);
    ASSERT_NO_FATAL_FAILURE(ClimbOut());
}

void PressAction(int scancode, int command)
{
    ++s_Presses;
    Tap(scancode, command);
}

void WritePresses(const char* self)
{
    const std::string text =
        std::to_string(s_Presses) + " " + std::to_string(SentOfType(OnlineLayer(), TYPE_MACHINE_ACTION));
    multitest::WriteMark(Shared(), (std::string("presses-") + self).c_str(), text);
}

void WriteRecords(const char* self)
{
    std::string text = "frame " + std::to_string(Engine.m_FrameNumber) + "\n";
    AppendLayer(&text, OnlineLayer());
    if (Multi.m_pServer)
        AppendLayer(&text, Multi.m_pServer->Layer());
    multitest::WriteMark(Shared(), (std::string("records-") + self).c_str(), text);
}

void DumpAndQuit(const char* self, std::initializer_list<const char*> all)
{
    multitest::WriteMark(Shared(), (std::string("dump-") + self).c_str(),
                         multitest::WriteWorldDump(multitest::TakeWorldDump()));
    for (const char* role : all)
        ASSERT_TRUE(AwaitMark((std::string("dump-") + role).c_str())) << role;
    QuitGame();
}

} // namespace roles
