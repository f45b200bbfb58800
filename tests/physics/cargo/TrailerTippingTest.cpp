// A tipping trailer on fixture vehicles built from box meshes: the eight
// box states with their rates and the auto-close, the classic trailer, the
// poses of box, hook, gate and pistons, the cargo poured into the silage
// store, a silo or sold, and the unload-state tick that says where a
// trailer may start tipping.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/Orientation.h"
#include "core/objects/ObjectOps.h"
#include "farm/AnimalMgr.h"
#include "farm/PlantMgr.h"
#include "farm/SiloMgr.h"
#include "physics/vehicles/Truck.h"
#include "tests/farm/FarmTestSupport.h"
#include "ui/Menu.h"
#include "world/GameState.h"

#include <cmath>
#include <string>

namespace {

using namespace physicstest;

// Socket lines give x, then z (along), then y (up).
constexpr char kTrailerSockets[] =
    "socket hak 0 2.5 0.7\r\nsocket skrzynia 0 0 1.2\r\nsocket trailer 0 -2.5 1\r\n"
    "socket trolley_piston1 0 1.5 0.6\r\n";
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\tt_trailer.x", kTrailerSockets},
    {"models\\tt_classic.x", kTrailerSockets},
    {"models\\tt_tractor.x", "socket hak 0 -2.2 0.5\r\n"},
    {"models\\tt_box.x", "socket trolley_hook 0 -2.4 0\r\nsocket trolley_gate 0 -2.4 1\r\n"
                         "socket trolley_piston1 0 1.5 0\r\n"},
    {"models\\tt_hook.x", "socket trolley_piston_hook 0 0 0.4\r\n"},
    {"models\\tt_gate.x", "socket trolley_piston_gate 0 0 -0.4\r\n"},
};

constexpr char kWheels[] = "front_wheel models\\tt_wheel.x hak 1\nrear_wheel models\\tt_wheel.x hak 1\n";
constexpr char kBox[] =
    "attachment_trolley models\\tt_box.x skrzynia\ntrolley_hook models\\tt_hook.x trolley_hook\n"
    "trolley_gate models\\tt_gate.x trolley_gate\ntrolley_piston_hook models\\tt_ph.x trolley_piston_hook\n"
    "trolley_piston_gate models\\tt_pg.x trolley_piston_gate\ntrolley_piston1 models\\tt_p1.x trolley_piston1\n"
    "trolley_piston2 models\\tt_p2.x\ntrolley_piston3 models\\tt_p3.x\ntrolley_piston4 models\\tt_p4.x\n";

const std::pair<const char*, std::string> kVehicles[] = {
    {"Ciagnik", "prefab models\\tt_tractor.x\nplayer_can_drive\nMass 3000\nhak hak\n"},
    {"Wywrotka", std::string("prefab models\\tt_trailer.x\nprzyczepa\ngrain\ngrain_capacity 6000\nMass 2000\n"
                             "hak hak\n") + kBox},
    {"Klasyczna", std::string("prefab models\\tt_classic.x\nprzyczepa\ngrain\ngrain_capacity 6000\n"
                              "Mass 2000\nhak hak\ntrolley_classic\n") + kBox},
};

const vm::Float3 kAt{10.0f, 0.0f, 20.0f};
// The pour point: the trailer's "trailer" socket, 1 higher.
const vm::Float3 kPour{10.0f, 2.0f, 17.5f};
constexpr int TIP = 0, HOOK = 1, GATE = 2;

class TrailerTipping : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        meshes().SetBox("models\\tt_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        LoadSocketFiles("tipping", {std::begin(kSocketFiles), std::end(kSocketFiles)});
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + kWheels;
        LoadFixtureVehicles("tipping.txt", script);
        for (strSilo& silo : SiloMgr::m_Silos)
            silo = strSilo{};
        SiloMgr::m_dwSilo = 0;
        SiloMgr::m_dwCurrentSilo = 0;
        CAnimalMgr::m_SilagePlace = CAnimalMgr::strServicePlace{};
        CAnimalMgr::m_fSilage = 1000.0f;
        CAnimalMgr::m_fSilageCapacity = 80000.0f;
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        g_GameState.Money = 20000;
        for (float& factor : PlantMgr.m_fCropPriceFactor)
            factor = 1.0f;
        Physics.m_fTrailerUnloadTimer = 0.0f;
        Physics.m_fTrailerUnloadStateTimer = 0.0f;
    }
    void TearDown() override
    {
        // The partner links were set without a hitch: cleared before the
        // vehicles are torn down.
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
            if (Engine.m_hObjects[i].hTruck)
                Engine.m_hObjects[i].hTruck->hRearPartner = nullptr;
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        SiloMgr::m_dwSilo = 0;
        CAnimalMgr::m_SilagePlace = CAnimalMgr::strServicePlace{};
        Physics.m_dwUnloadPoints = 0;
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // The trailer, hitched (its partner link) to a tractor the player
    // drives, where it may unload.
    HOBJECT Driven(const char* name = "Wywrotka")
    {
        m_Tractor = FixtureVehicle("Ciagnik", {kAt.x, kAt.y, kAt.z + 8.0f});
        HOBJECT trailer = FixtureVehicle(name, kAt);
        if (!m_Tractor || !trailer)
            return nullptr;
        trailer->hTruck->hRearPartner = m_Tractor;
        m_Tractor->hTruck->hRearPartner = trailer;
        Player.m_bJazda = 1;
        Player.m_hObject = m_Tractor;
        trailer->hTruck->MayUnload = 1;
        return trailer;
    }

    // Laden with goods of the kind, the box open (state 3).
    static void Laden(HOBJECT trailer, int32_t kind, double mass = 6000.0)
    {
        strTruck& t = *trailer->hTruck;
        t.iCargoKind = kind;
        t.CargoMass = mass;
        t.CargoFill = mass / 6000.0;
        t.iTrolleyState = 3;
    }

    static void Frame(HOBJECT trailer, float dt)
    {
        Physics.m_fDt = dt;
        Physics.UpdateTrailerUnloading(trailer);
    }

    HOBJECT m_Tractor = nullptr;
};


// One frame of 0.1 s from each state, hitched, driven and where it may
// unload: each value moves at its rate and stops exactly at its end.
TEST_F(TrailerTipping, StatesMoveAtTheirRates)
{
    struct Case {
        int32_t state;
        float tip, hook, gate;
        int32_t wantState;
        float wantTip, wantHook, wantGate;
    };
    const Case cases[] = {
        {1, 0, 0, 0, 1, 0, 0, 0},
        {2, 0, 0, 0, 2, 0, 0.2f, 0},
        {2, 0, 0.9f, 0, 3, 0, 1, 0},
        {3, 0, 1, 0, 3, 0, 1, 0.02f},
        {3, 0, 1, 0.99f, 4, 0, 1, 1},
        {4, 0, 1, 1, 4, 0.006f, 1, 1},
        {4, 0.995f, 1, 1, 5, 1, 1, 1},
        {5, 1, 1, 1, 5, 1, 1, 1},
        {6, 1, 1, 1, 6, 0.99f, 1, 1},
        {6, 0.005f, 1, 1, 7, 0, 1, 1},
        {7, 0, 1, 1, 7, 0, 1, 0.97f},
        {7, 0, 1, 0.02f, 8, 0, 1, 0},
        {8, 0, 1, 0, 8, 0, 0.8f, 0},
        {8, 0, 0.1f, 0, 1, 0, 0, 0},
    };
    HOBJECT trailer = Driven();
    ASSERT_TRUE(trailer);
    strTruck& t = *trailer->hTruck;
    for (const Case& c : cases) {
        t.iTrolleyState = c.state;
        t.fTrolleyValues[TIP] = c.tip;
        t.fTrolleyValues[HOOK] = c.hook;
        t.fTrolleyValues[GATE] = c.gate;
        Frame(trailer, 0.1f);
        const std::string what = "from state " + std::to_string(c.state);
        EXPECT_EQ(t.iTrolleyState, c.wantState) << what;
        EXPECT_NEAR(t.fTrolleyValues[TIP], c.wantTip, 1e-6f) << what;
        EXPECT_NEAR(t.fTrolleyValues[HOOK], c.wantHook, 1e-6f) << what;
        EXPECT_NEAR(t.fTrolleyValues[GATE], c.wantGate, 1e-6f) << what;
    }
}

// Unhitched, with the tractor driven by nobody, or off a spot where it may
// unload, an open box closes from the state it is in (a frame of no time
// shows the state alone).
TEST_F(TrailerTipping, AnOpenBoxClosesByItself)
{
    const int32_t closing[9] = {0, 1, 8, 7, 6, 6, 6, 7, 8};
    HOBJECT trailer = Driven();
    ASSERT_TRUE(trailer);
    strTruck& t = *trailer->hTruck;
    for (int reason = 0; reason < 4; ++reason) {
        for (int32_t state = 1; state <= 8; ++state) {
            t.hRearPartner = reason == 1 ? nullptr : m_Tractor;
            Player.m_bJazda = reason == 2 ? 0 : 1;
            t.MayUnload = reason == 3 ? 0 : 1;
            t.iTrolleyState = state;
            t.fTrolleyValues[TIP] = t.fTrolleyValues[HOOK] = t.fTrolleyValues[GATE] = 0.5f;
            Frame(trailer, 0.0f);
            EXPECT_EQ(t.iTrolleyState, reason == 0 ? state : closing[state])
                << "reason " << reason << ", state " << state;
        }
    }
    // Unhitched while tilting, it lowers from where it is.
    t.hRearPartner = nullptr;
    Player.m_bJazda = 1;
    t.MayUnload = 1;
    t.iTrolleyState = 4;
    t.fTrolleyValues[TIP] = 0.5f;
    Frame(trailer, 0.1f);
    EXPECT_EQ(t.iTrolleyState, 6);
    EXPECT_NEAR(t.fTrolleyValues[TIP], 0.49f, 1e-6f);
}

// A classic trailer has no hook and gate stages: from 2 it tilts in the
// same frame, and once lowered it is closed in the same frame.
TEST_F(TrailerTipping, AClassicTrailerSkipsHookAndGate)
{
    HOBJECT trailer = Driven("Klasyczna");
    ASSERT_TRUE(trailer);
    strTruck& t = *trailer->hTruck;
    t.iTrolleyState = 2;
    Frame(trailer, 0.1f);
    EXPECT_EQ(t.iTrolleyState, 4);
    EXPECT_NEAR(t.fTrolleyValues[TIP], 0.006f, 1e-6f);
    EXPECT_EQ(t.fTrolleyValues[HOOK], 0.0f);
    EXPECT_EQ(t.fTrolleyValues[GATE], 0.0f);
    t.iTrolleyState = 6;
    t.fTrolleyValues[TIP] = 0.005f;
    Frame(trailer, 0.1f);
    EXPECT_EQ(t.iTrolleyState, 1);
    EXPECT_EQ(t.fTrolleyValues[TIP], 0.0f);
}

// The box at its socket turned by the tilt about its right axis, hook and
// gate at the box's sockets turned by their openings, the small pistons at
// their sockets and the ram from the box's socket to the trailer's, its
// middle parts stretched with the tilt.
TEST_F(TrailerTipping, BoxHookGateAndPistonsArePosed)
{
    HOBJECT trailer = Driven();
    ASSERT_TRUE(trailer);
    strTruck& t = *trailer->hTruck;
    const vm::Float3 forward = trailer->Orientation.vForward;
    const vm::Float3 right = trailer->Orientation.vRight;

    // Closed: the ram from B (box socket) to A (trailer socket).
    t.iTrolleyState = 1;
    Frame(trailer, 0.1f);
    HOBJECT box = t.hTrolleyAttachment;
    ExpectNear3(box->vPosition, {10.0f, 1.2f, 20.0f}, "closed box");
    ExpectNear3(t.hTrolleyPistons[0]->vPosition, {10.0f, 0.6f, 21.5f}, "ram at the trailer");
    ExpectNear3(t.hTrolleyPistons[1]->vPosition, {10.0f, 1.14f, 21.5f}, "ram 10%");
    ExpectNear3(t.hTrolleyPistons[2]->vPosition, {10.0f, 0.936f, 21.5f}, "ram 44%");
    ExpectNear3(t.hTrolleyPistons[3]->vPosition, {10.0f, 1.2f, 21.5f}, "ram at the box");
    EXPECT_NEAR(t.hTrolleyPistons[1]->vScale.y, 0.3f, 1e-6f);
    EXPECT_NEAR(t.hTrolleyPistons[2]->vScale.y, 0.3f, 1e-6f);
    EXPECT_NEAR(t.hTrolleyPistons[3]->vScale.y, 1.0f, 1e-6f);
    ExpectNear3(t.hTrolleyHook->vPosition, {10.0f, 1.2f, 17.6f}, "hook");
    ExpectNear3(t.hTrolleyGate->vPosition, {10.0f, 2.2f, 17.6f}, "gate");
    ExpectNear3(t.hTrolleyHookPiston->vPosition, {10.0f, 1.6f, 17.6f}, "hook piston");
    ExpectNear3(t.hTrolleyGatePiston->vPosition, {10.0f, 1.8f, 17.6f}, "gate piston");

    // Fully tilted (state 5 does not move), hook and gate open.
    t.iTrolleyState = 5;
    t.fTrolleyValues[TIP] = 0.5f;
    t.fTrolleyValues[HOOK] = 1.0f;
    t.fTrolleyValues[GATE] = 1.0f;
    Frame(trailer, 0.1f);
    EXPECT_NEAR(Dot(box->Orientation.vForward, forward), std::cos(0.5f), 1e-5f);
    EXPECT_NEAR(Dot(box->Orientation.vRight, right), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(t.hTrolleyHook->Orientation.vForward, box->Orientation.vForward), std::cos(0.4f), 1e-5f);
    EXPECT_NEAR(Dot(t.hTrolleyGate->Orientation.vForward, box->Orientation.vForward), 0.0f, 1e-5f);
    EXPECT_NEAR(t.hTrolleyPistons[1]->vScale.y, 0.9f, 1e-6f);
    EXPECT_NEAR(t.hTrolleyPistons[2]->vScale.y, 0.9f, 1e-6f);

    // A side tipper turns about the socket's forward axis; box, hook, gate
    // and the ram's middle parts take the trailer's dirt and wear.
    strVehicleDsc& d = *const_cast<strVehicleDsc*>(t.pDsc);
    d.trolley_side = 1;
    trailer->fDirt = 0.3f;
    trailer->fWear = 0.2f;
    Frame(trailer, 0.1f);
    d.trolley_side = 0;
    EXPECT_NEAR(Dot(box->Orientation.vForward, forward), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(box->Orientation.vRight, right), std::cos(0.5f), 1e-5f);
    for (HOBJECT part : {box, t.hTrolleyHook, t.hTrolleyGate, t.hTrolleyPistons[1], t.hTrolleyPistons[3]}) {
        EXPECT_EQ(part->fDirt, 0.3f) << part->szFileName;
        EXPECT_EQ(part->fWear, 0.2f) << part->szFileName;
    }
}

// A classic trailer's gate keeps the trailer's orientation and its ram's
// middle parts stretch 1.8 times as far.
TEST_F(TrailerTipping, AClassicTrailersGateAndRam)
{
    HOBJECT trailer = Driven("Klasyczna");
    ASSERT_TRUE(trailer);
    strTruck& t = *trailer->hTruck;
    t.iTrolleyState = 5;
    t.fTrolleyValues[TIP] = 0.5f;
    Frame(trailer, 0.1f);
    EXPECT_NEAR(Dot(t.hTrolleyGate->Orientation.vForward, trailer->Orientation.vForward), 1.0f, 1e-5f);
    EXPECT_NEAR(Dot(t.hTrolleyGate->Orientation.vUp, trailer->Orientation.vUp), 1.0f, 1e-5f);
    EXPECT_NEAR(t.hTrolleyPistons[1]->vScale.y, 1.62f, 1e-5f);
    EXPECT_NEAR(t.hTrolleyPistons[2]->vScale.y, 1.62f, 1e-5f);
}

// A full trailer empties in "grain_capacity" / 1000 seconds once the gate
// is open; sold at base price 500 and factor 1.0 it earns 62 (62.5
// truncated) a frame of 1/8 s, the 48th frame emptying it, then nothing.
TEST_F(TrailerTipping, AFullTrailerEmptiesInCapacityOverAThousandSeconds)
{
    HOBJECT trailer = Driven();
    ASSERT_TRUE(trailer);
    strTruck& t = *trailer->hTruck;
    Laden(trailer, 0);
    for (int frame = 0; frame < 47; ++frame)
        Frame(trailer, 0.125f);
    EXPECT_EQ(t.CargoMass, 125.0);
    EXPECT_EQ(g_GameState.Money, 20000 + 47 * 62);
    Frame(trailer, 0.125f);
    EXPECT_EQ(t.CargoMass, 0.0);
    EXPECT_EQ(t.CargoFill, 0.0);
    EXPECT_EQ(g_GameState.Money, 20000 + 48 * 62);
    Frame(trailer, 0.125f);
    EXPECT_EQ(g_GameState.Money, 20000 + 48 * 62);
    // Closed (state 2), nothing flows.
    Laden(trailer, 0);
    t.iTrolleyState = 2;
    Frame(trailer, 0.1f);
    EXPECT_EQ(t.CargoMass, 6000.0);
    // Nothing pours from a fill of 0.001; from 0.0012 the rest pours.
    Laden(trailer, 0, 6.0);
    Frame(trailer, 0.1f);
    EXPECT_EQ(t.CargoMass, 6.0);
    Laden(trailer, 0, 7.2);
    Frame(trailer, 0.1f);
    EXPECT_EQ(t.CargoMass, 0.0);
}

// The last frame of a tip pours only what was left: 10 in a frame of 0.04 s
// (a flow of 40) gives the silage store or the silo 10, or sells 10 / 1000
// of a second's price (base 760: 7.6, truncated 7; the whole flow would
// have paid 30).
TEST_F(TrailerTipping, TheLastFrameStoresOrSellsOnlyWhatWasLeft)
{
    enum Where { STORE, SILO, SOLD };
    struct Case {
        const char* what;
        int32_t kind;
        Where where;
        float store, silo;
        int32_t earned;
    };
    const Case cases[] = {
        {"silage into the store", 10, STORE, 1010.0f, 0.0f, 0},
        {"grain into the silo", 0, SILO, 1000.0f, 10.0f, 0},
        {"sold", 5, SOLD, 1000.0f, 0.0f, 7},
    };
    HOBJECT trailer = Driven();
    ASSERT_TRUE(trailer);
    strTruck& t = *trailer->hTruck;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CAnimalMgr::m_SilagePlace.bExists = c.where == STORE ? 1 : 0;
        CAnimalMgr::m_SilagePlace.vPosition = {kPour.x + 15.9f, 0.0f, kPour.z};
        CAnimalMgr::m_fSilage = 1000.0f;
        SiloMgr::m_dwSilo = 0;
        if (c.where == SILO) {
            farmtest::GiveSilos();
            SiloMgr::m_Silos[0].vParking = {kPour.x + 5.0f, 0.0f, kPour.z};
            SiloMgr::m_Silos[0].fContents[c.kind] = 0.0f;
        }
        g_GameState.Money = 20000;
        Laden(trailer, c.kind, 10.0);
        Frame(trailer, 0.04f);
        EXPECT_EQ(t.CargoMass, 0.0);
        EXPECT_EQ(t.CargoFill, 0.0);
        EXPECT_FLOAT_EQ(CAnimalMgr::m_fSilage, c.store);
        if (c.where == SILO) {
            EXPECT_FLOAT_EQ(SiloMgr::m_Silos[0].fContents[c.kind], c.silo);
        }
        EXPECT_EQ(g_GameState.Money, 20000 + c.earned);
    }
}

// Money per frame at 1/60 s: the truncated base price x dt x factor.
TEST_F(TrailerTipping, SaleEarnsTheTruncatedPricePerFrame)
{
    struct Case {
        int32_t kind;
        float factor;
        int32_t earned;
    };
    const Case cases[] = {
        {10, 1.0f, 1},    // 80 / 60 = 1.33
        {10, 0.7f, 0},    // 80 / 60 x 0.7 = 0.93
        {0, 1.0f, 8},     // 500 / 60 = 8.33
        {4, 1.4f, 25},    // 1100 / 60 x 1.4 = 25.67
        {9, 1.0f, 6},     // 370 / 60 = 6.17
        {12, 1.0f, 0},    // no such goods kind
        {-1, 1.0f, 0},
    };
    HOBJECT trailer = Driven();
    ASSERT_TRUE(trailer);
    for (const Case& c : cases) {
        if (c.kind >= 0 && c.kind < CROP_TABLE_SIZE)
            PlantMgr.m_fCropPriceFactor[c.kind] = c.factor;
        Laden(trailer, c.kind);
        g_GameState.Money = 20000;
        Frame(trailer, 1.0f / 60.0f);
        EXPECT_EQ(g_GameState.Money, 20000 + c.earned) << "kind " << c.kind << " at " << c.factor;
        EXPECT_NEAR(trailer->hTruck->CargoMass, 6000.0 - 1000.0 / 60.0, 1e-3) << "kind " << c.kind;
    }
}

// Silage within 16 of the silage place fills the store up to its capacity;
// at 16 it goes to a silo's parking point, but a kind past the silos'
// goods (silage) is sold there; other goods fill the current silo, held at
// its capacity with warning 17 for 5 s (kinds 6 and 7 hold 0).
TEST_F(TrailerTipping, CargoGoesToTheStoreASiloOrIsSold)
{
    HOBJECT trailer = Driven();
    ASSERT_TRUE(trailer);
    const float dt = 1.0f / 60.0f;
    CAnimalMgr::m_SilagePlace.bExists = 1;
    CAnimalMgr::m_SilagePlace.vPosition = {kPour.x + 15.9f, 0.0f, kPour.z};
    Laden(trailer, 10);
    Frame(trailer, dt);
    EXPECT_NEAR(CAnimalMgr::m_fSilage, 1000.0f + 1000.0f / 60.0f, 1e-3f);
    EXPECT_EQ(g_GameState.Money, 20000);
    CAnimalMgr::m_fSilage = 79990.0f;
    Frame(trailer, dt);
    EXPECT_EQ(CAnimalMgr::m_fSilage, 80000.0f);

    // At 16 from the silage place, by a silo: sold.
    CAnimalMgr::m_SilagePlace.vPosition = {kPour.x + 16.0f, 0.0f, kPour.z};
    CAnimalMgr::m_fSilage = 1000.0f;
    farmtest::GiveSilos();
    SiloMgr::m_Silos[0].vParking = {kPour.x + 5.0f, 0.0f, kPour.z};
    Frame(trailer, dt);
    EXPECT_EQ(CAnimalMgr::m_fSilage, 1000.0f);
    EXPECT_EQ(g_GameState.Money, 20001);

    // Grain into the current silo.
    Laden(trailer, 0);
    Frame(trailer, dt);
    EXPECT_NEAR(SiloMgr::m_Silos[0].fContents[0], 1000.0f / 60.0f, 1e-3f);
    EXPECT_EQ(g_GameState.Money, 20001);
    EXPECT_EQ(Panel.m_dwWarning, 0u);
    SiloMgr::m_Silos[0].fContents[0] = 1499990.0f;
    Frame(trailer, dt);
    EXPECT_EQ(SiloMgr::m_Silos[0].fContents[0], 1500000.0f);
    EXPECT_EQ(Panel.m_dwWarning, 17u);
    EXPECT_EQ(Panel.m_fWarningTime, 5.0f);
    for (int32_t kind : {6, 7}) {
        Panel.m_dwWarning = 0;
        Laden(trailer, kind);
        Frame(trailer, dt);
        EXPECT_EQ(SiloMgr::m_Silos[0].fContents[kind], 0.0f) << kind;
        EXPECT_EQ(Panel.m_dwWarning, 17u) << kind;
    }
    EXPECT_EQ(g_GameState.Money, 20001);

    // Silo 10 or more from the pour point: sold.
    SiloMgr::m_Silos[0].vParking = {kPour.x + 10.0f, 0.0f, kPour.z};
    Laden(trailer, 0);
    Frame(trailer, dt);
    EXPECT_EQ(g_GameState.Money, 20009);
}

// Every 0.05 s of pouring four "e_belowanie" effects are made.
TEST_F(TrailerTipping, PouringSpillsEveryFiftiethOfASecond)
{
    HOBJECT trailer = Driven();
    ASSERT_TRUE(trailer);
    Laden(trailer, 0);
    for (int frame = 0; frame < 6; ++frame)   // spills in frames 1 and 4
        Frame(trailer, 0.02f);
    EXPECT_EQ(CountLogged("Effect e_belowanie not found"), 8);
    // Where it may not unload nothing pours and the box closes.
    trailer->hTruck->MayUnload = 0;
    const double mass = trailer->hTruck->CargoMass;
    Frame(trailer, 0.02f);
    EXPECT_EQ(trailer->hTruck->CargoMass, mass);
    EXPECT_EQ(trailer->hTruck->iTrolleyState, 7);
}

// The unload-state tick: an empty trailer may always tip; a laden one at
// an unload point (less than 4), with silage at the silage place (less
// than 15), or at a silo's parking point of its kind's store.
TEST_F(TrailerTipping, WhereATrailerMayUnload)
{
    HOBJECT trailer = Driven();
    ASSERT_TRUE(trailer);
    strTruck& t = *trailer->hTruck;
    Frame(trailer, 0.0f);   // the box at its socket: the test point is (10, 20)
    HOBJECT point = Add("models\\tt_point.x", {0.0f, 0.0f, -200.0f});
    HOBJECT other = Add("models\\tt_point.x", {10.0f, 0.0f, 20.0f});
    ASSERT_TRUE(point && other);
    std::snprintf(point->szName, sizeof(point->szName), "wysyp_skup01");
    std::snprintf(other->szName, sizeof(other->szName), "skup_wysyp");
    farmtest::GiveSilos();
    struct Case {
        const char* what;
        double fill;
        int32_t kind;
        float pointX, silageX, grainParkingX, rootParkingX;
        uint8_t want;
    };
    constexpr float FAR = 500.0f;
    const Case cases[] = {
        {"empty", 0.009, 0, FAR, FAR, FAR, FAR, 1},
        {"laden, nowhere", 0.01, 0, FAR, FAR, FAR, FAR, 0},
        {"3.9 from an unload point", 0.5, 0, 3.9f, FAR, FAR, FAR, 1},
        {"4.0 from an unload point", 0.5, 0, 4.0f, FAR, FAR, FAR, 0},
        {"silage 14.9 from the silage place", 0.5, 10, FAR, 14.9f, FAR, FAR, 1},
        {"silage 15.0 from the silage place", 0.5, 10, FAR, 15.0f, FAR, FAR, 0},
        {"grain 14.9 from the silage place", 0.5, 0, FAR, 14.9f, FAR, FAR, 0},
        {"grain at a silo", 0.5, 0, FAR, FAR, 2.9f, FAR, 1},
        {"grain at the root store", 0.5, 0, FAR, FAR, FAR, 2.9f, 0},
        {"potatoes at a silo", 0.5, 8, FAR, FAR, 2.9f, FAR, 0},
        {"beets at the root store", 0.5, 9, FAR, FAR, FAR, 2.9f, 1},
    };
    CAnimalMgr::m_SilagePlace.bExists = 1;
    for (const Case& c : cases) {
        t.CargoFill = c.fill;
        t.iCargoKind = c.kind;
        const vm::Float3 at{10.0f + c.pointX, 0.0f, 20.0f};
        SetObjectPosition(&at, point, false);
        CAnimalMgr::m_SilagePlace.vPosition = {10.0f + c.silageX, 0.0f, 20.0f};
        SiloMgr::m_Silos[0].vParking = {10.0f, 0.0f, 20.0f + c.grainParkingX};
        SiloMgr::m_Silos[1].vParking = {10.0f, 0.0f, 20.0f + c.rootParkingX};
        t.MayUnload = 1 - c.want;
        Physics.m_fDt = 0.01f;
        Physics.m_fTrailerUnloadStateTimer = 0.0f;
        Physics.UpdateTrailerUnloadState();
        EXPECT_EQ(t.MayUnload, c.want) << c.what;
        EXPECT_EQ(Physics.m_dwUnloadPoints, 1u) << c.what;
        EXPECT_GE(Physics.m_fTrailerUnloadStateTimer, 0.2f) << c.what;
        EXPECT_LT(Physics.m_fTrailerUnloadStateTimer, 0.45f) << c.what;
    }
    // Between ticks nothing changes.
    t.CargoFill = 0.0;
    t.MayUnload = 0;
    Physics.m_fTrailerUnloadStateTimer = 0.1f;
    Physics.UpdateTrailerUnloadState();
    EXPECT_EQ(t.MayUnload, 0);
    EXPECT_NEAR(Physics.m_fTrailerUnloadStateTimer, 0.09f, 1e-6f);
}

} // namespace
