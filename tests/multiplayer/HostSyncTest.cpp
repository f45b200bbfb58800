// The host's sync of a joining player on fixture vehicles and a raw guest on
// 127.0.0.1 (the fake clock): the game state, field list and vehicle sets as
// bytes at the records' offsets, their pacing and the closing step; the
// guest's side by direct calls: the queue, the builds from a set, the names
// it refuses, the game state's bounds.
#include "tests/multiplayer/HostRecords.h"
#include "tests/multiplayer/SentRecords.h"
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/Random.h"
#include "core/engine/StandInCalls.h"
#include "environment/Env.h"
#include "farm/AnimalMgr.h"
#include "farm/FBMgr.h"
#include "farm/PlantMgr.h"
#include "farm/SiloMgr.h"
#include "multiplayer/Messages.h"
#include "multiplayer/Multi.h"
#include "multiplayer/MultiHandlers.h"
#include "physics/vehicles/Truck.h"

#include <algorithm>
#include <bit>

namespace {

using namespace physicstest;
using multitest::Bytes;
using multitest::HostRecords;

// Socket lines give x, then z (along), then y (up).
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\s_tractor.x", "socket hak 0 -2.2 0.5\r\nsocket z3p 0 -2.3 0.4\r\nsocket f3p 0 2.2 0.6\r\n"
                            "socket lift 0 3 1\r\n"},
    {"models\\s_trailer.x", "socket hak 0 2.5 0.7\r\nsocket z3p 0 1.5 0.3\r\nsocket heder 0 -0.4 0.5\r\n"},
    {"models\\s_lift.x", "socket heder 0 0.8 -0.2\r\n"},
};
constexpr char kWheels[] = "front_wheel models\\s_wheel.x hak 1\nrear_wheel models\\s_wheel.x hak 1\n";
const std::pair<const char*, const char*> kVehicles[] = {
    {"Ciagnik", "prefab models\\s_tractor.x\ntraktor\nplayer_can_drive\nMass 3000\nhak hak\nzaczep3p z3p\n"
                "zaczep_front3p f3p\n"},
    {"Kombajn", "prefab models\\s_combine.x\nkombajn\nkombajn_id 1\nplayer_can_drive\nMass 6000\nhak hak\n"
                "rotate_cmd0 0.5\nattachment models\\s_lift.x lift\n"},
    {"Przyczepa", "prefab models\\s_trailer.x\nprzyczepa\nMass 1000\nhak hak\n"},
    {"Kultywator", "prefab models\\s_cult.x\nprzyczepa\nkultywator\nMass 400\nzaczep3p z3p\n"},
    {"Heder", "prefab models\\s_header.x\nheder\nkombajn_id 1\nMass 900\n"},
};
constexpr char kTractorFile[] = "models\\s_tractor.x";
constexpr char kTrailerFile[] = "models\\s_trailer.x";

uint32_t U32(const Bytes& b, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, &b[at], 4);
    return v;
}
int32_t I32(const Bytes& b, size_t at) { return static_cast<int32_t>(U32(b, at)); }
float F32(const Bytes& b, size_t at) { return std::bit_cast<float>(U32(b, at)); }
double F64(const Bytes& b, size_t at)
{
    uint64_t v = 0;
    std::memcpy(&v, &b[at], 8);
    return std::bit_cast<double>(v);
}
std::string Text(const Bytes& b, size_t at, size_t width)
{
    return std::string(reinterpret_cast<const char*>(&b[at]), strnlen(reinterpret_cast<const char*>(&b[at]), width));
}
void PutText(Bytes& b, size_t at, const std::string& text) { std::memcpy(&b[at], text.data(), text.size()); }
void PutPesel(Bytes& b, size_t at, const strPesel& p)
{
    multitest::PutU32(b, at, p.dwTime);
    multitest::PutU32(b, at + 4, p.dwRand);
    multitest::PutU32(b, at + 8, p.dwSlot);
}
void ExpectPesel(const Bytes& b, size_t at, const strPesel& p, const char* what)
{
    EXPECT_EQ(U32(b, at), p.dwTime) << what;
    EXPECT_EQ(U32(b, at + 4), p.dwRand) << what;
    EXPECT_EQ(U32(b, at + 8), p.dwSlot) << what;
}

class HostSync : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        FixRandomSeed(20261218u);
        ClearStandInCalls();
        meshes().SetBox("models\\s_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        std::vector<std::pair<const char*, const char*>> sockets(std::begin(kSocketFiles), std::end(kSocketFiles));
        sockets.emplace_back("models\\s_combine.x", kSocketFiles[0].second);
        for (const char* body : {"models\\s_cult.x", "models\\s_header.x"})
            sockets.emplace_back(body, kSocketFiles[1].second);
        LoadSocketFiles("sync", sockets);
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + (std::strcmp(name, "Heder") ? kWheels : "");
        LoadFixtureVehicles("sync.txt", script);
        Multi.ClearVehicleInfoQueue();
    }
    void TearDown() override
    {
        Multi.ClearVehicleInfoQueue();
        Multi.m_bMultiOn = 0;
        Multi.m_bHost = 0;
        for (strMultiAvatar& a : Multi.m_Avatars)
            a = strMultiAvatar{};
        Player.m_hObject = nullptr;
        ClearStandInCalls();
        ReleaseFixedRandomSeed();
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // An owned fixture vehicle with a name of its own.
    static HOBJECT Owned(const char* fixture, const char* name, vm::Float3 at)
    {
        HOBJECT object = FixtureVehicle(fixture, at);
        if (!object)
            return nullptr;
        std::snprintf(object->szName, OBJECT_NAME, "%s", name);
        object->hTruck->bOwned = 1;
        return object;
    }

    // The guest's world: builds the set (read as the client reads it) now.
    static void BuildOnGuest(const Bytes& bytes)
    {
        Multi.m_bMultiOn = 1;
        Multi.m_bHost = 0;
        MsgServerInfoPojazdu msg;
        ASSERT_TRUE(ReadMessage(bytes.data(), bytes.size(), &msg).bTaken);
        QueueInfoPojazdu(msg);
        Multi.UpdateInfoPojazdow();
    }

    // The records sent to the other players since the last look, but for
    // the machine state (517) when asked.
    static int SendCalls(multitest::SentRecords& sent, bool machineState = true)
    {
        int n = 0;
        for (const multitest::SentRecord& r : sent.Take())
            n += machineState || r.type != 517;
        return n;
    }
};

// A tractor with a cultivator on its three-point linkage: one set, its
// bytes at the record's offsets; both objects marked sent to the slot.
TEST_F(HostSync, VehicleSetBytesAtTheRecordsOffsets)
{
    HOBJECT tractor = Owned("Ciagnik", "tractor01", {0.0f, 1.0f, 0.0f});
    HOBJECT cultivator = Owned("Kultywator", "cultivator01", {0.0f, 1.0f, -3.0f});
    ASSERT_TRUE(tractor && cultivator);
    Physics.Zaczep3P(tractor, cultivator);
    ASSERT_EQ(tractor->hTruck->hRearPartner, cultivator);
    strTruck& t = *tractor->hTruck;
    t.fFuel = 55.5f;
    tractor->fDirt = 0.25f;
    tractor->fWear = 0.125f;
    t.CargoMass = 1500.0;
    t.CargoFill = 0.75;
    t.dTankContent = 40.0;
    t.dFillFactor = 0.4;
    t.BalerFill = 0.5;
    t.iCargoKind = 3;
    t.LiftState[0] = LIFT_RAISED;
    t.LiftState[1] = LIFT_LOWERED;
    t.PloughSide = 4;
    t.CmdLowerOn = 1;
    t.CmdWorkOn = 1;
    t.bRearLightsOn = 1;
    t.FrontLightLevel = 2;
    cultivator->hTruck->fFuel = 7.0f;
    cultivator->hTruck->iTrolleyState = 2;

    HostRecords host;
    ASSERT_TRUE(host.Ready());
    Multi.SendServerInfoPojazdu(1, tractor);
    const std::vector<Bytes> sets = host.SentOfType(1, 10);
    ASSERT_EQ(sets.size(), 1u);
    const Bytes& b = sets[0];
    ASSERT_EQ(b.size(), 948u);
    EXPECT_EQ(Text(b, 4, 128), kTractorFile);
    EXPECT_EQ(Text(b, 132, 32), "tractor01");
    ExpectPesel(b, 164, tractor->Pesel, "vehicle");
    EXPECT_EQ(b[176], 1);
    EXPECT_EQ(b[177], 1);
    EXPECT_EQ(Text(b, 178, 128), "models\\s_cult.x");
    EXPECT_EQ(Text(b, 306, 32), "cultivator01");
    ExpectPesel(b, 338, cultivator->Pesel, "rear");
    EXPECT_EQ(b[350], 0);
    EXPECT_EQ(Text(b, 351, 128), "");
    EXPECT_EQ(b[523], 1);
    EXPECT_EQ(b[524], 1);
    EXPECT_EQ(b[525], 0);
    EXPECT_FLOAT_EQ(F32(b, 526), tractor->vPosition.x);
    EXPECT_FLOAT_EQ(F32(b, 530), tractor->vPosition.y);
    EXPECT_FLOAT_EQ(F32(b, 538 + 8), cultivator->vPosition.z);
    EXPECT_FLOAT_EQ(F32(b, 562 + 12), tractor->Orientation.qRotation.w);
    EXPECT_FLOAT_EQ(F32(b, 610), 55.5f);
    EXPECT_FLOAT_EQ(F32(b, 614), 7.0f);
    EXPECT_FLOAT_EQ(F32(b, 622), 0.25f);
    EXPECT_FLOAT_EQ(F32(b, 634), 0.125f);
    const uint8_t work[15] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(work, work + 15, &b[646]));
    EXPECT_EQ(b[661], 1);
    EXPECT_EQ(b[662], 1);
    EXPECT_EQ(b[663], 0);
    EXPECT_DOUBLE_EQ(F64(b, 672), 40.0);
    EXPECT_DOUBLE_EQ(F64(b, 696), 0.4);
    EXPECT_DOUBLE_EQ(F64(b, 720), 0.5);
    EXPECT_DOUBLE_EQ(F64(b, 744), 1500.0);
    EXPECT_DOUBLE_EQ(F64(b, 768), 0.75);
    EXPECT_EQ(I32(b, 792), LIFT_RAISED);
    EXPECT_EQ(I32(b, 816), LIFT_LOWERED);
    EXPECT_EQ(I32(b, 828), 4);
    EXPECT_EQ(I32(b, 876 + 4), 2);
    EXPECT_EQ(I32(b, 936), 3);
    EXPECT_TRUE(std::all_of(&b[900], &b[924], [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(tractor->bSentToSlot[1] && cultivator->bSentToSlot[1]);
    EXPECT_FALSE(tractor->bSentToSlot[2] || cultivator->bSentToSlot[2]);

    // The cultivator carries the tractor: never a set of its own.
    tractor->bSentToSlot[1] = cultivator->bSentToSlot[1] = 0;
    Multi.SendServerInfoPojazdu(1, cultivator);
    EXPECT_TRUE(host.SentOfType(1, 10).empty());
    EXPECT_TRUE(cultivator->bSentToSlot[1]);
    EXPECT_FALSE(tractor->bSentToSlot[1]);
}

// A set written by hand at the record's offsets, built on a guest: the
// names, Pesels, partners, values and lift states of the set; the build
// sends nothing, and the machine-state check after it finds nothing new.
TEST_F(HostSync, GuestBuildsASetWrittenByHandAndSendsNothing)
{
    Bytes b = multitest::Record(10, 948);
    PutText(b, 4, kTractorFile);
    PutText(b, 132, "tractor01");
    PutPesel(b, 164, strPesel{11, 12, 13});
    b[176] = 1;
    PutText(b, 178, kTrailerFile);
    PutText(b, 306, std::string("trailer01_with_a_name_of_40_characters__"));
    PutPesel(b, 338, strPesel{21, 22, 23});
    b[523] = 1;
    b[524] = 1;
    multitest::PutF32(b, 526, 5.0f);
    multitest::PutF32(b, 530, 1.0f);
    multitest::PutF32(b, 538, 5.0f);
    multitest::PutF32(b, 542, 1.0f);
    multitest::PutF32(b, 546, -5.0f);
    for (size_t q : {562u, 578u})
        multitest::PutF32(b, q + 12, 1.0f);
    multitest::PutF32(b, 610, 42.0f);
    multitest::PutF32(b, 622, 0.5f);
    multitest::PutF32(b, 634, 0.25f);
    const double cargo = 0.625;
    std::memcpy(&b[768 + 8], &cargo, 8);
    multitest::PutU32(b, 876 + 4, 1);
    multitest::PutU32(b, 936 + 4, 2);

    multitest::SentRecords sent;
    BuildOnGuest(b);
    EXPECT_EQ(Multi.QueuedInfoPojazdow(), 0u);
    const strPesel vehiclePesel{11, 12, 13};
    const strPesel rearPesel{21, 22, 23};
    HOBJECT tractor = Engine.FindObjectByPesel(&vehiclePesel);
    HOBJECT trailer = Engine.FindObjectByPesel(&rearPesel);
    ASSERT_TRUE(tractor && trailer && tractor->hTruck && trailer->hTruck);
    EXPECT_STREQ(tractor->szName, "tractor01");
    EXPECT_STREQ(trailer->szName, "trailer01_with_a_name_of_40_cha");   // cut to 31
    EXPECT_EQ(tractor->hTruck->hRearPartner, trailer);
    EXPECT_EQ(trailer->hTruck->hRearPartner, tractor);
    EXPECT_EQ(tractor->hTruck->bOwned, 1);
    EXPECT_FLOAT_EQ(tractor->hTruck->fFuel, 42.0f);
    EXPECT_FLOAT_EQ(tractor->fDirt, 0.5f);
    EXPECT_FLOAT_EQ(tractor->fWear, 0.25f);
    EXPECT_DOUBLE_EQ(trailer->hTruck->CargoFill, 0.625);
    EXPECT_EQ(trailer->hTruck->iTrolleyState, 1);
    EXPECT_EQ(trailer->hTruck->iCargoKind, 2);
    EXPECT_NEAR(trailer->vPosition.z, -5.0f, 1e-4f);
    EXPECT_TRUE(testsupport::Logged("Odtwarzam pojazd: models\\s_tractor.x, idx == 0"));

    // Nothing went to the other players (the build's own machine-state check
    // sends only where the machine works: on the host for an undriven one),
    // and the values last sent are the set's: the check sends nothing now.
    EXPECT_EQ(SendCalls(sent, false), 0);
    Physics.SendMachineStateIfChanged(tractor);
    Physics.SendMachineStateIfChanged(trailer);
    EXPECT_EQ(SendCalls(sent), 0);
    EXPECT_FLOAT_EQ(tractor->hTruck->SyncedState.Fuel, 42.0f);
}

// A tractor with its cultivator raised, and a running combine with its
// header, go through the host's sets to a guest: lift states and work bytes
// equal the host's; a relayed on/off afterwards leaves both combines alike.
TEST_F(HostSync, LiftStatesAndWorkBytesEqualTheHosts)
{
    HOBJECT tractor = Owned("Ciagnik", "tractor01", {0.0f, 1.0f, 0.0f});
    HOBJECT cultivator = Owned("Kultywator", "cultivator01", {0.0f, 1.0f, -3.0f});
    HOBJECT combine = Owned("Kombajn", "combine01", {20.0f, 1.0f, 0.0f});
    HOBJECT header = Owned("Heder", "header01", {20.0f, 1.0f, 4.0f});
    ASSERT_TRUE(tractor && cultivator && combine && header);
    Physics.Zaczep3P(tractor, cultivator);
    tractor->hTruck->LiftState[0] = LIFT_RAISED;
    tractor->hTruck->LiftState[1] = LIFT_LOWERED;
    Physics.ZaczepHeder(combine, header);
    ASSERT_EQ(combine->hTruck->hFrontPartner, header);
    if (!combine->hTruck->CmdWorkOn)
        Physics.MachineCmdOnOff(combine, false);
    ASSERT_EQ(combine->hTruck->CmdWorkOn, 1);
    struct Kept {
        int32_t lift[2];
        uint8_t bytes[4];
    };
    auto keep = [](HOBJECT o) {
        const strTruck& t = *o->hTruck;
        return Kept{{t.LiftState[0], t.LiftState[1]}, {t.CmdLowerOn, t.CmdPipeOn, t.CmdCtrl2On, t.CmdWorkOn}};
    };
    const Kept hostTractor = keep(tractor);
    const Kept hostCombine = keep(combine);
    const Kept hostCultivator = keep(cultivator);

    std::vector<Bytes> sets;
    {
        HostRecords host;
        ASSERT_TRUE(host.Ready());
        Multi.SendServerInfoPojazdu(1, tractor);
        Multi.SendServerInfoPojazdu(1, combine);
        sets = host.SentOfType(1, 10);
    }
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[1][350], 1);
    const strPesel pesels[2] = {tractor->Pesel, combine->Pesel};
    for (HOBJECT o : {tractor, cultivator, combine, header})
        Engine.DeleteObject(o);
    ClearStandInCalls();

    for (const Bytes& b : sets)
        BuildOnGuest(b);
    HOBJECT guestTractor = Engine.FindObjectByPesel(&pesels[0]);
    HOBJECT guestCombine = Engine.FindObjectByPesel(&pesels[1]);
    ASSERT_TRUE(guestTractor && guestCombine);
    ASSERT_TRUE(guestTractor->hTruck->hRearPartner && guestCombine->hTruck->hFrontPartner);
    auto expectSame = [&](const Kept& want, HOBJECT o, const char* what) {
        const Kept got = keep(o);
        EXPECT_EQ(got.lift[0], want.lift[0]) << what;
        EXPECT_EQ(got.lift[1], want.lift[1]) << what;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(got.bytes[i], want.bytes[i]) << what << " byte " << i;
    };
    expectSame(hostTractor, guestTractor, "tractor");
    expectSame(hostCombine, guestCombine, "combine");
    expectSame(hostCultivator, guestTractor->hTruck->hRearPartner, "cultivator");
    // The host switches its combine off: the relayed on/off does the same here.
    Physics.MachineCmdOnOff(guestCombine, false);
    EXPECT_EQ(guestCombine->hTruck->CmdWorkOn, 0);
    Physics.MachineCmdOnOff(guestCombine, false);
    EXPECT_EQ(guestCombine->hTruck->CmdWorkOn, 1);
}

// Names off the network: only a description's prefab that ended within its
// field is created; the rear and front twins have lines of their own.
TEST_F(HostSync, NamesThatAreNoPrefabAreRefused)
{
    struct Case {
        std::string name;
        size_t part;   // 4 vehicle, 178 rear, 351 front
        const char* line;
    };
    const std::string unterminated(128, 'a');
    const Case cases[] = {
        {"..\\..\\x.x", 4, "odtwarzanie pojazdu: - cannot create ..\\..\\x.x"},
        {"C:\\models\\s_tractor.x", 4, "odtwarzanie pojazdu: - cannot create C:\\models\\s_tractor.x"},
        {"/models/s_tractor.x", 4, "odtwarzanie pojazdu: - cannot create /models/s_tractor.x"},
        {"models\\nothing.x", 4, "odtwarzanie pojazdu: - cannot create models\\nothing.x"},
        {unterminated, 4, nullptr},
        {"..\\s_trailer.x", 178, "odtwarzanie przyczepy - cannot create ..\\s_trailer.x"},
        {"models\\nothing.x", 351, "odtwarzanie hedera - cannot create models\\nothing.x"},
    };
    for (const Case& c : cases) {
        Bytes b = multitest::Record(10, 948);
        PutText(b, 4, c.part == 4 ? c.name : std::string(kTractorFile));
        if (c.part != 4) {
            b[c.part == 178 ? 176 : 350] = 1;
            PutText(b, c.part, c.name);
        }
        for (size_t q : {562u, 578u, 594u})
            multitest::PutF32(b, q + 12, 1.0f);
        const int before = c.line ? testsupport::LoggedCount(c.line) : 0;
        BuildOnGuest(b);
        if (c.line) {
            EXPECT_EQ(testsupport::LoggedCount(c.line), before + 1) << c.line;
        }
        // Only the valid vehicle of the rear and front cases is built.
        int vehicles = 0;
        for (int32_t i = 0; i < END_MESHES; ++i)
            vehicles += Engine.m_hObjects[i].bActive && Engine.m_hObjects[i].hTruck;
        EXPECT_EQ(vehicles, c.part == 4 ? 0 : 1) << c.name;
        Engine.DeleteAllObjects();
    }
    EXPECT_TRUE(testsupport::Logged("odtwarzanie pojazdu: - cannot create " + std::string(127, 'a')));
}

// The queue: one set built a frame; the 513th set of a world is dropped
// even after earlier ones were built; entering a world empties it; the host
// queues nothing.
TEST_F(HostSync, QueueTakes512SetsAWorldAndBuildsOneAFrame)
{
    Multi.m_bMultiOn = 1;
    Multi.m_bHost = 0;
    MsgServerInfoPojazdu msg;
    std::snprintf(msg.szMesh, sizeof(msg.szMesh), "%s", "models\\nothing.x");
    for (uint32_t i = 0; i < 512; ++i)
        QueueInfoPojazdu(msg);
    EXPECT_EQ(Multi.QueuedInfoPojazdow(), 512u);
    Multi.UpdateInfoPojazdow();
    EXPECT_EQ(Multi.QueuedInfoPojazdow(), 511u);
    Multi.UpdateInfoPojazdow();
    EXPECT_EQ(Multi.QueuedInfoPojazdow(), 510u);
    EXPECT_TRUE(testsupport::Logged("Odtwarzam pojazd: models\\nothing.x, idx == 1"));
    const int exceeded = testsupport::LoggedCount("MAX_MULTI_INFO_POJAZDOW EXCEEDED!");
    QueueInfoPojazdu(msg);
    EXPECT_EQ(Multi.QueuedInfoPojazdow(), 510u);
    EXPECT_EQ(testsupport::LoggedCount("MAX_MULTI_INFO_POJAZDOW EXCEEDED!"), exceeded + 1);
    Multi.ClearVehicleInfoQueue();
    EXPECT_EQ(Multi.QueuedInfoPojazdow(), 0u);
    QueueInfoPojazdu(msg);
    EXPECT_EQ(Multi.QueuedInfoPojazdow(), 1u);
    Multi.ClearVehicleInfoQueue();
    Multi.m_bHost = 1;
    QueueInfoPojazdu(msg);
    EXPECT_EQ(Multi.QueuedInfoPojazdow(), 0u);
}

// A guest's world builds no vehicle of its world file (nor one the game
// makes): its vehicles come from the host. The host builds them.
TEST_F(HostSync, GuestBuildsNoWorldFileVehicle)
{
    const struct {
        uint8_t multi, host, worldFile, generated;
        bool built;
    } cases[] = {{1, 0, 1, 0, false}, {1, 0, 0, 1, false}, {1, 0, 0, 0, true},
                 {1, 1, 1, 0, true},  {0, 0, 1, 0, true}};
    for (const auto& c : cases) {
        Multi.m_bMultiOn = c.multi;
        Multi.m_bHost = c.host;
        HOBJECT object = Add(kTractorFile, {0.0f, 1.0f, 0.0f}, OBJECT_DEFAULT_FLAGS);
        object->bWorldFile = c.worldFile;
        object->bGenerated = c.generated;
        Physics.CreateTruckForObject(object);
        EXPECT_EQ(object->hTruck != nullptr, c.built) << int(c.multi) << int(c.host) << int(c.worldFile);
        EXPECT_EQ(object->bDeleteMe, c.built ? 0 : 1);
        Engine.DeleteObject(object);
    }
}

// The host's pacing: the game state at once, the field list once the avatar
// has had more than 60 frames, then one set per 0.1-0.3 s (a trailer hitched
// to the tractor inside its set, a lone trailer a set of its own), and the
// closing step (state to all) 20 pacing ticks after the last set. A guest
// that leaves has its marks cleared.
TEST_F(HostSync, HostPacesStateFieldsSetsAndTheSeat)
{
    HOBJECT tractor = Owned("Ciagnik", "tractor01", {0.0f, 1.0f, 0.0f});
    HOBJECT trailer = Owned("Przyczepa", "trailer01", {0.0f, 1.0f, -6.0f});
    HOBJECT lone = Owned("Przyczepa", "trailer02", {10.0f, 1.0f, 0.0f});
    ASSERT_TRUE(trailer && tractor && lone);
    Physics.Zaczep(tractor, trailer);
    ASSERT_EQ(tractor->hTruck->hRearPartner, trailer);
    HostRecords host;
    ASSERT_TRUE(host.Ready());
    strMultiAvatar& a = Multi.m_Avatars[1];
    a.bRegistered = 1;
    a.dwFrames = 60;
    Engine.m_FrameTime = 0.01f;

    Multi.UpdateHostSync();
    EXPECT_EQ(a.bServerInfoSent, 1);
    Multi.UpdateHostSync();
    EXPECT_EQ(a.bFieldListSent, 0);   // 60 frames are not enough
    a.dwFrames = 61;
    Multi.UpdateHostSync();
    EXPECT_EQ(a.bFieldListSent, 1);
    std::vector<Bytes> sent = host.Sent(1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(U32(sent[0], 0), 7u);
    EXPECT_EQ(U32(sent[1], 0), 9u);
    EXPECT_EQ(sent[1].size(), 324u);

    // Frames of 0.01 s: the frames a set went out in, and the pacing ticks
    // (timer set again) after the last one.
    std::vector<int> setFrames;
    int ticksAfterLast = 0;
    for (int frame = 0; frame < 2000 && !a.bSeatAnnounced; ++frame) {
        const int sentBefore = tractor->bSentToSlot[1] + trailer->bSentToSlot[1] + lone->bSentToSlot[1];
        const float pacing = Multi.m_fVehiclePacing[1];
        Multi.UpdateHostSync();
        const int sentAfter = tractor->bSentToSlot[1] + trailer->bSentToSlot[1] + lone->bSentToSlot[1];
        if (sentAfter > sentBefore)
            setFrames.push_back(frame);
        else if (Multi.m_fVehiclePacing[1] > pacing && setFrames.size() == 2)
            ++ticksAfterLast;
    }
    ASSERT_EQ(setFrames.size(), 2u);
    EXPECT_EQ(setFrames[0], 0);
    EXPECT_GE(setFrames[1] - setFrames[0], 10);
    EXPECT_LE(setFrames[1] - setFrames[0], 31);
    EXPECT_EQ(ticksAfterLast, 20);
    EXPECT_EQ(a.bSeatAnnounced, 1);
    sent = host.Sent(1);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(U32(sent[0], 0), 10u);
    EXPECT_EQ(Text(sent[0], 132, 32), "tractor01");
    EXPECT_EQ(Text(sent[0], 306, 32), "trailer01");
    EXPECT_EQ(U32(sent[1], 0), 10u);
    EXPECT_EQ(Text(sent[1], 132, 32), "trailer02");
    EXPECT_EQ(sent[1][176], 0);
    EXPECT_EQ(U32(sent[2], 0), 7u);   // the closing step's state to all
    for (int i = 0; i < 100; ++i)
        Multi.UpdateHostSync();
    EXPECT_TRUE(host.Sent(1).empty());

    // The guest leaves: its marks and flags go; back, it gets everything again.
    a.bActive = 0;
    Multi.UpdateHostSync();
    EXPECT_TRUE(testsupport::Logged("Czyszcze info wyslania dla avatara 1"));
    EXPECT_FALSE(a.bServerInfoSent || a.bFieldListSent);
    EXPECT_FALSE(tractor->bSentToSlot[1] || trailer->bSentToSlot[1] || lone->bSentToSlot[1]);
}

// Without an owned vehicle the closing step comes 20 pacing ticks after the
// field list.
TEST_F(HostSync, WithoutVehiclesTheSeatFollowsTwentyTicksAfterTheFieldList)
{
    HostRecords host;
    ASSERT_TRUE(host.Ready());
    strMultiAvatar& a = Multi.m_Avatars[1];
    a.bRegistered = 1;
    a.dwFrames = 61;
    Engine.m_FrameTime = 0.01f;
    Multi.UpdateHostSync();
    Multi.UpdateHostSync();
    ASSERT_EQ(a.bFieldListSent, 1);
    int ticks = 0;
    for (int frame = 0; frame < 2000 && !a.bSeatAnnounced; ++frame) {
        const float pacing = Multi.m_fVehiclePacing[1];
        Multi.UpdateHostSync();
        ticks += Multi.m_fVehiclePacing[1] > pacing;
    }
    EXPECT_EQ(ticks, 20);
    const std::vector<Bytes> sent = host.Sent(1);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(U32(sent[2], 0), 7u);
}

// The game state's bytes at the record's offsets: calendar, clock, the
// current silo, fruit buildings, animals, and who drives what (the guest's
// own slot zero). To all: only a host, only active slots.
TEST_F(HostSync, GameStateBytesAtTheRecordsOffsets)
{
    HOBJECT tractor = Owned("Ciagnik", "tractor01", {0.0f, 1.0f, 0.0f});
    HOBJECT combine = Owned("Kombajn", "combine01", {20.0f, 1.0f, 0.0f});
    Env.m_dwDayOfYear = 40;
    Env.m_dwDayInMonth = 9;
    Env.m_dwMonth = 1;
    Env.m_dwYear = 3;
    Env.m_dwCurrentPora = 14;
    Env.m_fPora = 14.5f;
    Env.m_fPoraTimeMultiplier = 12.0f;
    SiloMgr::m_dwCurrentSilo = 0;
    SiloMgr::m_Silos[0] = strSilo{};
    SiloMgr::m_Silos[0].iLevel[2] = 1;
    SiloMgr::m_Silos[0].fContents[9] = 250.0f;
    g_FBMgr.m_UpgradeLevels[12] = 2;
    CAnimalMgr::m_iCount[ANIMAL_SHEEP] = 7;
    CAnimalMgr::m_fSilage = 99.0f;
    Player.m_hObject = tractor;
    HostRecords host(2);
    ASSERT_TRUE(host.Ready());
    Multi.m_Avatars[2].bInVehicle = 1;
    Multi.m_Avatars[2].hVehicle = combine;

    Multi.SendServerInfo(1);
    std::vector<Bytes> sent = host.SentOfType(1, 7);
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& b = sent[0];
    ASSERT_EQ(b.size(), 236u);
    EXPECT_EQ(U32(b, 4), 40u);
    EXPECT_EQ(U32(b, 8), 9u);
    EXPECT_EQ(U32(b, 12), 1u);
    EXPECT_EQ(U32(b, 16), 3u);
    EXPECT_EQ(U32(b, 20), 14u);
    EXPECT_FLOAT_EQ(F32(b, 24), 14.5f);
    EXPECT_FLOAT_EQ(F32(b, 36), 12.0f);
    EXPECT_EQ(I32(b, 40), -1);
    EXPECT_EQ(I32(b, 48), 1);
    EXPECT_FLOAT_EQ(F32(b, 100), 250.0f);
    EXPECT_EQ(I32(b, 152), 2);
    EXPECT_EQ(I32(b, 176), 7);
    EXPECT_FLOAT_EQ(F32(b, 196), 99.0f);
    ExpectPesel(b, 200, tractor->Pesel, "host");
    ExpectPesel(b, 212, strPesel{}, "own slot");
    ExpectPesel(b, 224, combine->Pesel, "slot 2");
    EXPECT_TRUE(Multi.m_Avatars[1].bServerInfoSent);

    Multi.SendServerInfo(2);
    sent = host.SentOfType(2, 7);
    ASSERT_EQ(sent.size(), 1u);
    ExpectPesel(sent[0], 224, strPesel{}, "own slot 2");

    // To all: each active slot; a guest or a game without multiplayer sends nothing.
    Multi.SendServerInfoToAll();
    EXPECT_EQ(host.SentOfType(1, 7).size(), 1u);
    EXPECT_EQ(host.SentOfType(2, 7).size(), 1u);
    Multi.m_Avatars[2].bActive = 0;
    Multi.SendServerInfoToAll();
    EXPECT_EQ(host.SentOfType(1, 7).size(), 1u);
    EXPECT_TRUE(host.SentOfType(2, 7).empty());
    Multi.m_bHost = 0;
    Multi.SendServerInfoToAll();
    Multi.m_bHost = 1;
    Multi.m_bMultiOn = 0;
    Multi.SendServerInfoToAll();
    Multi.m_bMultiOn = 1;
    EXPECT_TRUE(host.SentOfType(1, 7).empty());
    SiloMgr::m_Silos[0] = strSilo{};
    g_FBMgr.m_UpgradeLevels[12] = 0;
    CAnimalMgr::m_iCount[ANIMAL_SHEEP] = 0;
}

// The field list's bytes: (bought, orchard) per field at 4 + 2 i, zero past
// the world's fields. On a guest the bought flags are taken and every
// covering is painted again.
TEST_F(HostSync, FieldListBytesAndTheGuestsFields)
{
    const uint32_t fields = PlantMgr.m_dwGrass.load();
    PlantMgr.m_dwGrass = 3;
    PlantMgr.m_Grass[1].bBought = 1;
    PlantMgr.m_Orchards[2].bIsOrchard = 1;
    {
        HostRecords host;
        ASSERT_TRUE(host.Ready());
        Multi.SendServerInfoPol(1);
        const std::vector<Bytes> sent = host.SentOfType(1, 9);
        ASSERT_EQ(sent.size(), 1u);
        Bytes want = multitest::Record(9, 324);
        want[4 + 2 * 1] = 1;
        want[5 + 2 * 2] = 1;
        EXPECT_EQ(sent[0], want);
    }
    MsgServerInfoPol_t msg;
    msg.bBought[0] = 1;
    msg.bOrchard[2] = 1;
    msg.bBought[5] = 1;   // past the fields: left alone
    for (uint32_t f = 0; f < 3; ++f)
        PlantMgr.m_Coverings[f].bPainted = 1;
    OnReceiveServerInfoPol(msg);
    EXPECT_EQ(PlantMgr.m_Grass[0].bBought, 1);
    EXPECT_EQ(PlantMgr.m_Grass[1].bBought, 0);
    EXPECT_EQ(PlantMgr.m_Grass[5].bBought, 0);
    EXPECT_EQ(PlantMgr.m_Orchards[2].bIsOrchard, 1);
    for (uint32_t f = 0; f < 3; ++f)
        EXPECT_EQ(PlantMgr.m_Coverings[f].bPainted, 0) << f;
    EXPECT_TRUE(testsupport::Logged("OnReceiveServerInfoPol ok."));
    PlantMgr.m_Grass[0].bBought = 0;
    PlantMgr.m_Orchards[2].bIsOrchard = 0;
    PlantMgr.m_dwGrass = fields;
}

// The game state on a guest: calendar and clock taken, or kept whole (one
// line) when a value falls outside this game's tables; silo bins bought only
// where the level differs (Dokup refuses a level it has no upgrade for);
// fruit kind 8 untouched; animal counts within their herd tables; the other
// players' vehicles.
TEST_F(HostSync, GameStateOnTheGuestWithItsBounds)
{
    HOBJECT combine = Owned("Kombajn", "combine01", {20.0f, 1.0f, 0.0f});
    Multi.m_bMultiOn = 1;
    auto valid = [] {
        MsgServerInfo_t m;
        m.dwDayOfYear = 40;
        m.dwDayOfMonth = 9;
        m.dwMonth = 1;
        m.dwYear = 2;
        m.dwCurrentPora = 14;
        m.fPora = 14.5f;
        m.fPoraTimeMultiplier = 12.0f;
        std::fill(std::begin(m.iSiloBins), std::end(m.iSiloBins), -1);
        return m;
    };
    const struct {
        const char* what;
        void (*spoil)(MsgServerInfo_t&);
    } bad[] = {
        {"day of year", [](MsgServerInfo_t& m) { m.dwDayOfYear = 183; }},
        {"month", [](MsgServerInfo_t& m) { m.dwMonth = 6; }},
        {"day in month", [](MsgServerInfo_t& m) { m.dwMonth = 0, m.dwDayOfMonth = 30; }},
        {"hour", [](MsgServerInfo_t& m) { m.fPora = 24.5f; }},
        {"hour index", [](MsgServerInfo_t& m) { m.dwCurrentPora = 24; }},
    };
    for (const auto& c : bad) {
        Env.m_dwDayOfYear = 5;
        Env.m_dwMonth = 0;
        Env.m_fPora = 8.0f;
        Env.m_dwCurrentPora = 8;
        MsgServerInfo_t m = valid();
        c.spoil(m);
        const std::string line = std::string("OnReceiveServerInfo - calendar and clock kept, bad ") + c.what;
        const int before = testsupport::LoggedCount(line);
        OnReceiveServerInfo(m);
        EXPECT_EQ(testsupport::LoggedCount(line), before + 1) << c.what;
        EXPECT_EQ(Env.m_dwDayOfYear, 5u) << c.what;
        EXPECT_EQ(Env.m_dwCurrentPora, 8u) << c.what;
        EXPECT_FLOAT_EQ(Env.m_fPora, 8.0f) << c.what;
    }

    MsgServerInfo_t m = valid();
    m.iSiloBins[1] = 2;    // differs: bought (no silo object here: refused for that)
    m.iSiloBins[3] = 7;    // no such upgrade
    m.iSiloBins[5] = -2;
    m.fSiloGoods[4] = 321.0f;
    m.iFruitUpgrades[8] = 3;
    m.iFruitUpgrades[9] = 1;
    m.iAnimals[ANIMAL_COW] = 500;
    m.iAnimals[ANIMAL_HEN] = -3;
    m.iAnimals[ANIMAL_SHEEP] = 12;
    m.fManure = 77.0f;
    m.DrivenVehicles[2] = combine->Pesel;
    m.DrivenVehicles[1] = strPesel{1, 2, 3};
    SiloMgr::m_dwCurrentSilo = 0;
    SiloMgr::m_Silos[0] = strSilo{};
    const int noSilo = testsupport::LoggedCount("SiloMgr.Dokup - wychodze bo !hSilo");
    const int noUpgrade = testsupport::LoggedCount("SiloMgr.Dokup - wychodze bo dwUpgrade>3");
    OnReceiveServerInfo(m);
    EXPECT_EQ(Env.m_dwDayOfYear, 40u);
    EXPECT_EQ(Env.m_dwDayInMonth, 9u);
    EXPECT_EQ(Env.m_dwMonth, 1u);
    EXPECT_EQ(Env.m_dwYear, 2u);
    EXPECT_EQ(Env.m_dwCurrentPora, 14u);
    EXPECT_FLOAT_EQ(Env.m_fPoraTimeMultiplier, 12.0f);
    EXPECT_EQ(testsupport::LoggedCount("SiloMgr.Dokup - wychodze bo !hSilo"), noSilo + 1);
    EXPECT_EQ(testsupport::LoggedCount("SiloMgr.Dokup - wychodze bo dwUpgrade>3"), noUpgrade + 2);
    EXPECT_FLOAT_EQ(SiloMgr::m_Silos[0].fContents[4], 321.0f);
    EXPECT_EQ(g_FBMgr.m_UpgradeLevels[8], 0);
    EXPECT_EQ(g_FBMgr.m_UpgradeLevels[9], 1);
    EXPECT_EQ(CAnimalMgr::m_iCount[ANIMAL_COW], MAX_COWS);
    EXPECT_EQ(CAnimalMgr::m_iCount[ANIMAL_HEN], 0);
    EXPECT_EQ(CAnimalMgr::m_iCount[ANIMAL_SHEEP], 12);
    EXPECT_FLOAT_EQ(CAnimalMgr::m_fManure, 77.0f);
    EXPECT_TRUE(testsupport::Logged("Jedzie combine01"));
    EXPECT_TRUE(testsupport::Logged("Stoi!"));
    EXPECT_EQ(combine->bPlayerInside, 1);
    EXPECT_EQ(Multi.m_Avatars[2].hVehicle, combine);
    EXPECT_EQ(Multi.m_Avatars[2].bInVehicle, 1);
    EXPECT_EQ(Multi.m_Avatars[1].hVehicle, nullptr);

    // Equal levels: no upgrade at all.
    const int dokup = noSilo + 1;
    m = valid();
    OnReceiveServerInfo(m);
    EXPECT_EQ(testsupport::LoggedCount("SiloMgr.Dokup - wychodze bo !hSilo"), dokup);
    g_FBMgr.m_UpgradeLevels[9] = 0;
    for (int32_t& n : CAnimalMgr::m_iCount)
        n = 0;
    CAnimalMgr::m_fManure = 0.0f;
    SiloMgr::m_Silos[0] = strSilo{};
}

} // namespace
