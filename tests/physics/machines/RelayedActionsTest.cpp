// The vehicle actions other players relay: records written by hand at their
// offsets reach the multiplayer client's receive path and run the same
// action here as the sender's own world ran it, without sending anything
// back; the senders' records read on the server; records about objects this
// world lacks, or that are no vehicles, logged and dropped.
#include "tests/multiplayer/SentRecords.h"
#include "tests/physics/machines/HitchingFixture.h"
#include "tests/physics/world/SkinModelMeshes.h"

#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiHandlers.h"

#include <functional>

namespace {

using namespace physicstest;
using Bytes = std::vector<uint8_t>;
using multitest::SentRecord;

// Box meshes and a skinned driver figure that drives.
class DriverMeshes : public SkinModelMeshes {
public:
    DriverMeshes() { AddAnimation("drive", 2.0f); }
};

void PutU32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutPesel(Bytes& b, size_t at, const strPesel& p)
{
    PutU32(b, at, p.dwTime);
    PutU32(b, at + 4, p.dwRand);
    PutU32(b, at + 8, p.dwSlot);
}

// A record of the type and size: the type at 0, the slot at 4, a Pesel at
// 8 and, when given and the record has room, a second one at 20.
Bytes Record(uint32_t type, size_t size, uint32_t slot, const strPesel& first, const strPesel* second = nullptr)
{
    Bytes b(size, 0);
    PutU32(b, 0, type);
    PutU32(b, 4, slot);
    PutPesel(b, 8, first);
    if (second && size >= 32)
        PutPesel(b, 20, *second);
    return b;
}

// What a vehicle's work shows: partners, linkage, work bytes, folds.
struct strWorkState {
    bool rear = false, front = false;
    int32_t lift = 0;
    uint8_t lower = 0, pipe = 0, work = 0;
    int32_t fold = 0, headerFold = 0;
    bool operator==(const strWorkState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const strWorkState& s)
{
    return os << "rear " << s.rear << " front " << s.front << " lift " << s.lift << " lower " << int(s.lower)
              << " pipe " << int(s.pipe) << " work " << int(s.work) << " fold " << s.fold << " header fold "
              << s.headerFold;
}

strWorkState Work(HOBJECT vehicle)
{
    const strTruck& t = *vehicle->hTruck;
    return {t.hRearPartner != nullptr, t.hFrontPartner != nullptr, t.LiftState[0], t.CmdLowerOn, t.CmdPipeOn,
            t.CmdWorkOn, t.FoldState, t.HeaderFoldState};
}

class RelayedActions : public hitchtest::Hitching {
protected:
    void SetUp() override
    {
        Hitching::SetUp();
        m_Drivers.SetBox("models\\h_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        InstallMeshMgr(&m_Drivers);
        m_Sent = std::make_unique<multitest::SentRecords>();
        for (strMultiAvatar& avatar : Multi.m_Avatars)
            avatar = strMultiAvatar{};
    }
    void TearDown() override
    {
        for (strMultiAvatar& avatar : Multi.m_Avatars)
            avatar = strMultiAvatar{};
        m_Sent.reset();
        Hitching::TearDown();
    }

    // A record from the server, down the client's receive path.
    void Receive(const Bytes& b)
    {
        CMultiClient& client = m_Sent->Client();
        client.HandlePacket(b.data(), b.size(), client.ServerId());
    }
    std::vector<SentRecord> Sent() { return m_Sent->Take(); }
    // Forgets what the vehicles' builds sent (their first values).
    void Built() { m_Sent->Take(); }

    // A mesh object that is no vehicle.
    static HOBJECT Plain(vm::Float3 at) { return Add("models\\h_crate.x", at, OBJECT_DEFAULT_FLAGS); }

    DriverMeshes m_Drivers;
    std::unique_ptr<multitest::SentRecords> m_Sent;
};

// Each hitch kind and its unhitch: the sender's world runs the player's
// physics calls, a receiving world the record; both end alike (partners,
// linkage, work bytes) and neither sends anything (the player's own record
// is the player code's, see the attach checks).
TEST_F(RelayedActions, HitchesAndUnhitchesRunAsInTheSendersWorld)
{
    struct strCase {
        const char* what;
        const char* vehicle;
        const char* towed;
        uint32_t hitchType;   // 508 or 510
        uint8_t threePoint;
        bool working;         // the vehicle works when it lets go
    };
    const strCase cases[] = {
        {"trailer on the hook", "Ciagnik", "Przyczepa", 508, 0, false},
        {"implement on the three-point linkage", "Ciagnik", "Kultywator", 508, 1, true},
        {"plough on the three-point linkage", "Ciagnik", "Plug", 508, 1, false},
        {"header on a combine", "Kombajn", "Heder", 510, 0, true},
        {"front implement on a tractor", "Ciagnik", "Przod", 510, 0, false},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        HOBJECT own = Vehicle(c.vehicle, {0, 0, 0});
        HOBJECT ownTowed = Vehicle(c.towed, {0, 0, c.hitchType == 510 ? 5.0f : -4.0f});
        HOBJECT other = Vehicle(c.vehicle, {30, 0, 0});
        HOBJECT otherTowed = Vehicle(c.towed, {30, 0, c.hitchType == 510 ? 5.0f : -4.0f});
        ASSERT_TRUE(own && ownTowed && other && otherTowed);
        Built();

        // The sender's world: the player's hitch (front mounts and rear
        // hitches by the general hitch, the linkage by its own).
        if (c.threePoint)
            Physics.Zaczep3P(own, ownTowed);
        else
            Physics.Zaczep(own, ownTowed);
        Bytes hitch = Record(c.hitchType, c.hitchType == 508 ? 33 : 32, 1, other->Pesel, &otherTowed->Pesel);
        if (c.threePoint)
            hitch[32] = 1;
        Receive(hitch);
        const strWorkState hitched = Work(own);
        EXPECT_TRUE(hitched.rear || hitched.front);
        EXPECT_EQ(Work(other), hitched);
        EXPECT_EQ(otherTowed->hTruck->hRearPartner == other || otherTowed->hTruck->hFrontPartner == other, true);

        // Letting go: the rear by the rear unhitch, the front by the front one.
        own->hTruck->CmdWorkOn = other->hTruck->CmdWorkOn = c.working ? 1 : 0;
        if (c.hitchType == 508) {
            Physics.DetachHitched(own, true);
            Receive(Record(509, 32, 1, other->Pesel));
        } else {
            Physics.OdczepP(own);
            Receive(Record(511, 32, 1, other->Pesel));
        }
        const strWorkState free = Work(own);
        EXPECT_FALSE(free.rear || free.front);
        EXPECT_EQ(Work(other), free);
        EXPECT_TRUE(Sent().empty());
        for (HOBJECT object : {otherTowed, other, ownTowed, own})
            Engine.DeleteObject(object);
    }
}

// A record about an object this world lacks, or one without a vehicle
// record, is logged with its receiver's line and changes nothing.
TEST_F(RelayedActions, MissingOrNonVehicleObjectsAreLoggedAndDropped)
{
    HOBJECT tractor = Vehicle("Ciagnik", {0, 0, 0});
    HOBJECT trailer = Vehicle("Przyczepa", {0, 0, -4});
    HOBJECT crate = Plain({10, 0, 0});
    ASSERT_TRUE(tractor && trailer && crate);
    Built();
    const strPesel unknown{7, 8, 9};
    const strPesel vehicle = tractor->Pesel, towed = trailer->Pesel, plain = crate->Pesel;
    struct strCase {
        uint32_t type;
        size_t size;
        strPesel first, second;
        const char* line;
    };
    const std::string zaczep = "OnReceiveClientZaczep - ", zaczepP = "OnReceiveClientZaczepP - ";
    const strCase cases[] = {
        {506, 20, unknown, {}, "OnReceiveClientWsiadz - nie moge znalezc docelowego pojazdu!"},
        {506, 20, plain, {}, "OnReceiveClientWsiadz - target !hTruck"},
        {507, 20, unknown, {}, "OnReceiveClientWysiadz - nie moge znalezc docelowego pojazdu!"},
        {507, 20, plain, {}, "OnReceiveClientWysiadz - target !hTruck"},
        {508, 33, unknown, towed, "OnReceiveClientZaczep - nie moge znalezc docelowego pojazdu!"},
        {508, 33, plain, towed, "OnReceiveClientZaczep - target !hTruck"},
        {508, 33, vehicle, unknown, "OnReceiveClientZaczep - nie moge znalezc docelowej przyczepy!"},
        {508, 33, vehicle, plain, "OnReceiveClientZaczep - przyczepa !hTruck"},
        {509, 32, unknown, {}, "OnReceiveClientZaczep - nie moge znalezc docelowego pojazdu!"},
        {509, 32, plain, {}, "OnReceiveClientZaczep - target !hTruck"},
        {510, 32, unknown, towed, "OnReceiveClientZaczepP - nie moge znalezc docelowego pojazdu!"},
        {510, 32, plain, towed, "OnReceiveClientZaczepP - target !hTruck"},
        {510, 32, vehicle, unknown, "OnReceiveClientZaczepP - nie moge znalezc docelowej przyczepy!"},
        {510, 32, vehicle, plain, "OnReceiveClientZaczepP - przyczepa !hTruck"},
        {511, 32, unknown, {}, "OnReceiveClientZaczepP - nie moge znalezc docelowego pojazdu!"},
        {511, 32, plain, {}, "OnReceiveClientZaczepP - target !hTruck"},
        {512, 21, unknown, {}, "OnReceiveClientZaczepP - nie moge znalezc docelowego pojazdu!"},
        {512, 21, plain, {}, "OnReceiveClientZaczepP - target !hTruck"},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.line);
        const int before = CountLogged(c.line);
        const strWorkState state = Work(tractor);
        Receive(Record(c.type, c.size, 1, c.first, &c.second));
        EXPECT_EQ(CountLogged(c.line), before + 1);
        EXPECT_EQ(Work(tractor), state);
        EXPECT_EQ(tractor->bPlayerInside, 0);
        EXPECT_EQ(tractor->hTruck->hDriver, nullptr);
        EXPECT_EQ(trailer->hTruck->hRearPartner, nullptr);
    }
    // A get-in for a missing vehicle names its Pesel too.
    EXPECT_TRUE(Logged("Pesel == 7, 8, 9"));
    // A record naming one vehicle as both partners hitches nothing.
    for (HOBJECT object : {trailer, tractor}) {
        Receive(Record(508, 33, 1, object->Pesel, &object->Pesel));
        Receive(Record(510, 32, 1, object->Pesel, &object->Pesel));
        EXPECT_EQ(object->hTruck->hRearPartner, nullptr);
        EXPECT_EQ(object->hTruck->hFrontPartner, nullptr);
    }
    // Nor one naming a trailer as the puller, of a trailer or of the tractor.
    HOBJECT second = Vehicle("Przyczepa", {0, 0, -12});
    ASSERT_TRUE(second);
    Built();
    for (HOBJECT other : {second, tractor}) {
        Receive(Record(508, 33, 1, trailer->Pesel, &other->Pesel));
        Receive(Record(510, 32, 1, trailer->Pesel, &other->Pesel));
        EXPECT_EQ(trailer->hTruck->hRearPartner, nullptr);
        EXPECT_EQ(trailer->hTruck->hFrontPartner, nullptr);
        EXPECT_EQ(other->hTruck->hRearPartner, nullptr);
    }
    EXPECT_FALSE(Multi.m_Avatars[1].bInVehicle);
    EXPECT_TRUE(Sent().empty());
}

// Get in and out: the remote-driver byte, one driver figure, the avatar's
// vehicle; a slot above 2 changes nothing. The listen server's own part
// moves the avatar's vehicle mark from one vehicle to the next.
TEST_F(RelayedActions, GetInAndOutSeatTheOtherPlayer)
{
    HOBJECT tractor = Vehicle("Ciagnik", {0, 0, 0});
    HOBJECT second = Vehicle("Ciagnik", {20, 0, 0});
    ASSERT_TRUE(tractor && second);
    Built();
    EXPECT_FALSE(Multi.IsDrivenByOtherPlayer(tractor));
    EXPECT_FALSE(Multi.IsDrivenByOtherPlayer(nullptr));

    Receive(Record(506, 20, 1, tractor->Pesel));
    EXPECT_EQ(tractor->bPlayerInside, 1);
    EXPECT_TRUE(Multi.IsDrivenByOtherPlayer(tractor));
    const HOBJECT figure = tractor->hTruck->hDriver;
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(Multi.m_Avatars[1].bInVehicle, 1);
    EXPECT_EQ(Multi.m_Avatars[1].hVehicle, tractor);
    // Again: still the one figure.
    const int figures = CountLogged(std::string(figure->szName) + " stworzony");
    Receive(Record(506, 20, 1, tractor->Pesel));
    EXPECT_EQ(tractor->hTruck->hDriver, figure);
    EXPECT_EQ(CountLogged(std::string(figure->szName) + " stworzony"), figures);

    // Slot 3: the reader drops it, and the receiver itself ignores it.
    Receive(Record(506, 20, 3, second->Pesel));
    MsgClientWsiadz_t in;
    in.dwSlot = 3;
    in.Vehicle = second->Pesel;
    OnReceiveClientWsiadz(in);
    MsgClientWysiadz_t out;
    out.dwSlot = 3;
    out.Vehicle = tractor->Pesel;
    OnReceiveClientWysiadz(out);
    EXPECT_EQ(second->bPlayerInside, 0);
    EXPECT_EQ(second->hTruck->hDriver, nullptr);
    EXPECT_EQ(tractor->bPlayerInside, 1);

    Receive(Record(507, 20, 1, tractor->Pesel));
    EXPECT_EQ(tractor->bPlayerInside, 0);
    EXPECT_FALSE(Multi.IsDrivenByOtherPlayer(tractor));
    EXPECT_EQ(tractor->hTruck->hDriver, nullptr);
    EXPECT_EQ(Multi.m_Avatars[1].bInVehicle, 0);
    EXPECT_EQ(Multi.m_Avatars[1].hVehicle, nullptr);

    // The host's own part: the player of slot 2 gets in, changes vehicles,
    // gets out.
    ApplyClientWsiadz(tractor->Pesel, 2);
    EXPECT_EQ(tractor->bPlayerInside, 1);
    EXPECT_NE(tractor->hTruck->hDriver, nullptr);
    EXPECT_EQ(Multi.m_Avatars[2].hVehicle, tractor);
    EXPECT_EQ(Multi.m_Avatars[2].bInVehicle, 1);
    ApplyClientWsiadz(second->Pesel, 2);
    EXPECT_EQ(tractor->bPlayerInside, 0);
    EXPECT_EQ(second->bPlayerInside, 1);
    EXPECT_EQ(Multi.m_Avatars[2].hVehicle, second);
    ApplyClientWysiadz(second->Pesel, 2);
    EXPECT_EQ(second->bPlayerInside, 0);
    EXPECT_EQ(Multi.m_Avatars[2].hVehicle, nullptr);
    EXPECT_EQ(Multi.m_Avatars[2].bInVehicle, 0);
    // A vehicle the host does not have: recorded as none.
    ApplyClientWsiadz(strPesel{7, 8, 9}, 2);
    EXPECT_EQ(Multi.m_Avatars[2].hVehicle, nullptr);
    EXPECT_EQ(Multi.m_Avatars[2].bInVehicle, 0);
    EXPECT_TRUE(Sent().empty());
}

// Each machine action relayed runs as the sender's own unsent call; an
// action number past 4 changes nothing.
TEST_F(RelayedActions, MachineActionsRunUnsentAndOthersChangeNothing)
{
    using Cmd = void (EPhysics::*)(HOBJECT, bool);
    const Cmd commands[] = {&EPhysics::MachineCmdLowerRaise, &EPhysics::MachineCmdPipe, &EPhysics::MachineCmdUnload,
                            &EPhysics::MachineCmdOnOff, &EPhysics::MachineCmdFold};
    for (const char* name : {"Kombajn", "Ciagnik"}) {
        HOBJECT own = Vehicle(name, {0, 0, 0});
        HOBJECT other = Vehicle(name, {30, 0, 0});
        ASSERT_TRUE(own && other);
        Built();
        for (uint8_t action = 0; action < 5; ++action) {
            SCOPED_TRACE(std::string(name) + " action " + std::to_string(action));
            (Physics.*commands[action])(own, false);
            Bytes b = Record(512, 21, 1, other->Pesel);
            b[20] = action;
            Receive(b);
            EXPECT_EQ(Work(other), Work(own));
        }
        const strWorkState before = Work(other);
        Bytes b = Record(512, 21, 1, other->Pesel);
        b[20] = 5;
        Receive(b);
        EXPECT_EQ(Work(other), before);
        Engine.DeleteObject(own);
        Engine.DeleteObject(other);
    }
    EXPECT_TRUE(Sent().empty());
}

// A lower/raise from the world that drives the tractor, whose linkage had
// come to rest, reaches this world while its linkage still moves: the
// movement counts as done, so the linkage turns as the sender's did.
TEST_F(RelayedActions, ALowerOrRaiseMeetingAMovingLinkageTurnsItAsTheSendersDid)
{
    HOBJECT tractor = Vehicle("Ciagnik", {0, 0, 0});
    ASSERT_TRUE(tractor);
    Built();
    strTruck& t = *tractor->hTruck;
    const int32_t cases[][2] = {{LIFT_RAISING, LIFT_LOWERING}, {LIFT_LOWERING, LIFT_RAISING}};
    for (const auto& c : cases) {
        t.LiftState[0] = t.LiftState[1] = c[0];
        Bytes b = Record(512, 21, 1, tractor->Pesel);
        b[20] = 0;
        Receive(b);
        EXPECT_EQ(t.LiftState[0], c[1]) << c[0];
        EXPECT_EQ(t.LiftState[1], c[1]) << c[0];
    }
    EXPECT_TRUE(Sent().empty());
}

// The same for a fold: a relayed fold reaching a fold still moving here (on
// the machine itself, or on the header a combine carries) folds as the
// sender's did from rest.
TEST_F(RelayedActions, AFoldMeetingAMovingFoldTurnsItAsTheSendersDid)
{
    HOBJECT cultivator = Vehicle("Skladany", {0, 0, 0});
    HOBJECT combine = Vehicle("Kombajn", {20, 0, 0});
    HOBJECT header = Vehicle("Heder", {20, 0, 5});
    ASSERT_TRUE(cultivator && combine && header);
    Physics.Zaczep(combine, header);
    ASSERT_EQ(combine->hTruck->hRearPartner == header || combine->hTruck->hFrontPartner == header, true);
    Built();
    const int32_t cases[][2] = {{FOLD_FOLDING, FOLD_UNFOLDING}, {FOLD_UNFOLDING, FOLD_FOLDING}};
    for (const auto& c : cases) {
        cultivator->hTruck->FoldState = c[0];
        header->hTruck->HeaderFoldState = c[0];
        for (HOBJECT machine : {cultivator, combine}) {
            Bytes b = Record(512, 21, 1, machine->Pesel);
            b[20] = 4;
            Receive(b);
        }
        EXPECT_EQ(cultivator->hTruck->FoldState, c[1]) << c[0];
        EXPECT_EQ(header->hTruck->HeaderFoldState, c[1]) << c[0];
    }
    EXPECT_TRUE(Sent().empty());
}

// A vehicle-values record sets the vehicle's values and its block (also
// when they are equal already), so the receiving world's own check then has
// nothing to send.
TEST_F(RelayedActions, VehicleValuesAreWrittenWithTheirBlock)
{
    HOBJECT trailer = Vehicle("Przyczepa", {0, 0, 0});
    HOBJECT crate = Plain({10, 0, 0});
    ASSERT_TRUE(trailer && crate);
    Built();
    strTruck& t = *trailer->hTruck;
    // Fuel 1.5, kind -2, second cargo 2.0, cargo 0.5, baler 0.25, tank fill
    // 100.0, tank capacity 1.0, dirt 0.75, wear 1.0.
    Bytes b(72, 0);
    PutU32(b, 0, 517);
    PutPesel(b, 4, trailer->Pesel);
    const uint8_t block[56] = {0x00, 0x00, 0xC0, 0x3F, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x3F, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0xD0, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x59, 0x40, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x40, 0x3F, 0x00, 0x00, 0x80, 0x3F};
    std::copy(std::begin(block), std::end(block), b.begin() + 16);
    const std::string update = std::string("Update TruckSynchroMulti ") + trailer->szName + ": " + trailer->szFileName;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "new values" : "the same values again");
        if (round == 1)
            t.SyncedState = strSyncedState{};   // the block is rewritten even so
        const int updates = CountLogged(update);
        Receive(b);
        EXPECT_EQ(CountLogged(update), updates + 1);
        EXPECT_FLOAT_EQ(t.fFuel, 1.5f);
        EXPECT_EQ(t.iCargoKind, -2);
        EXPECT_DOUBLE_EQ(t.CargoMass, 2.0);
        EXPECT_DOUBLE_EQ(t.CargoFill, 0.5);
        EXPECT_DOUBLE_EQ(t.BalerFill, 0.25);
        EXPECT_DOUBLE_EQ(t.dTankContent, 100.0);
        EXPECT_DOUBLE_EQ(t.dFillFactor, 1.0);
        EXPECT_FLOAT_EQ(trailer->fDirt, 0.75f);
        EXPECT_FLOAT_EQ(trailer->fWear, 1.0f);
        uint8_t written[56] = {};
        WriteSyncedState(t.SyncedState, written);
        EXPECT_TRUE(std::equal(std::begin(written), std::end(written), std::begin(block)));
    }
    Physics.SendMachineStateIfChanged(trailer);

    // Not here: the arrival line only; no vehicle record: its update line only.
    const int arrivals = CountLogged("OnReceiveTruckSynchroMulti");
    PutPesel(b, 4, strPesel{7, 8, 9});
    Receive(b);
    PutPesel(b, 4, crate->Pesel);
    Receive(b);
    EXPECT_EQ(CountLogged("OnReceiveTruckSynchroMulti"), arrivals + 2);
    EXPECT_TRUE(Logged(std::string("Update TruckSynchroMulti ") + crate->szName + ": " + crate->szFileName));
    EXPECT_FLOAT_EQ(crate->fDirt, 0.0f);
    EXPECT_TRUE(Sent().empty());
}

// The senders' records as the server gets them, each written by hand from
// its offsets; nothing for missing, inactive or non-vehicle objects, with
// multiplayer off or without the multiplayer client.
TEST_F(RelayedActions, SendersWriteTheirRecords)
{
    HOBJECT tractor = Vehicle("Ciagnik", {0, 0, 0});
    HOBJECT plough = Vehicle("Plug", {0, 0, -4});
    HOBJECT crate = Plain({10, 0, 0});
    ASSERT_TRUE(tractor && plough && crate);
    Built();
    const strPesel& p = tractor->Pesel;
    const strPesel& q = plough->Pesel;

    Multi.SendWsiadz(tractor, 2);   // the slot is the server's to fill in
    Multi.SendWysiadz(tractor);
    Multi.SendZaczep(tractor, plough, 1);
    Multi.SendZaczep(tractor, plough, 0);
    Multi.SendOdczep(tractor);
    Multi.SendZaczepP(plough, tractor);
    Multi.SendOdczepP(tractor);
    Multi.SendImplementAction(tractor, 4);
    Bytes threePoint = Record(508, 33, 0, p, &q);
    threePoint[32] = 1;
    Bytes action = Record(512, 21, 0, p);
    action[20] = 4;
    const std::vector<Bytes> want = {Record(506, 20, 0, p),
                                     Record(507, 20, 0, p),
                                     threePoint,
                                     Record(508, 33, 0, p, &q),
                                     Record(509, 32, 0, p),
                                     Record(510, 32, 0, p, &q),
                                     Record(511, 32, 0, p),
                                     action};
    const std::vector<SentRecord> got = Sent();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].bytes, want[i]) << i;
        EXPECT_TRUE(got[i].reliable) << i;
    }
    char line[128];
    std::snprintf(line, sizeof(line), "Multi kaze wsiasc do %s, Pesel == %u, %u, %u", tractor->szName, p.dwTime,
                  p.dwRand, p.dwSlot);
    EXPECT_TRUE(Logged(line));

    // Nothing to send about.
    const std::function<void()> senders[] = {
        [&] { Multi.SendWsiadz(crate, 0); },          [&] { Multi.SendWysiadz(crate); },
        [&] { Multi.SendWsiadz(nullptr, 0); },        [&] { Multi.SendWysiadz(nullptr); },
        [&] { Multi.SendZaczep(tractor, nullptr, 0); }, [&] { Multi.SendZaczep(nullptr, plough, 0); },
        [&] { Multi.SendZaczepP(nullptr, tractor); }, [&] { Multi.SendZaczepP(plough, nullptr); },
        [&] { Multi.SendOdczep(nullptr); },           [&] { Multi.SendOdczepP(nullptr); },
        [&] { Multi.SendImplementAction(nullptr, 0); }, [&] { Multi.SendTruckSynchroMulti(nullptr); },
        [&] { Multi.SendTruckSynchroMulti(crate); },
    };
    for (const auto& send : senders)
        send();
    tractor->bActive = 0;
    Multi.SendWsiadz(tractor, 0);
    Multi.SendWysiadz(tractor);
    tractor->bActive = 1;
    EXPECT_TRUE(Sent().empty());

    // Multiplayer off, and then no client at all: every sender sends nothing.
    auto everySender = [&] {
        Multi.SendWsiadz(tractor, 0);
        Multi.SendWysiadz(tractor);
        Multi.SendZaczep(tractor, plough, 1);
        Multi.SendOdczep(tractor);
        Multi.SendZaczepP(plough, tractor);
        Multi.SendOdczepP(tractor);
        Multi.SendImplementAction(tractor, 0);
        Multi.SendTruckSynchroMulti(tractor);
    };
    Multi.m_bMultiOn = 0;
    everySender();
    Multi.m_bMultiOn = 1;
    std::unique_ptr<CMultiClient> client = std::move(Multi.m_pGameClient);
    everySender();
    Multi.m_pGameClient = std::move(client);
    EXPECT_TRUE(Sent().empty());
}

} // namespace
