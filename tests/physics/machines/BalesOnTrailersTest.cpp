// Bales on bale trailers, on fixture vehicles built from box meshes: the
// socket names a trailer collects, which goods lying on it are fixed to
// which socket on hitching (and what is never fixed), the grid built for
// bales loaded by hand (columns, rows, layers, the 128 cap), what loading
// would do, loading, taking the last one off, selling, deleting a bale on a
// socket or in a slot, and the wheels of a trailer following its drawbar.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "core/base/Orientation.h"
#include "environment/Env.h"
#include "physics/machines/SocketRead.h"
#include "physics/vehicles/Truck.h"

#include <cmath>
#include <string>

namespace {

using namespace physicstest;

constexpr char kRoundBale[] = "prefabs\\pojazdy\\baller01_A\\hay.X";
constexpr char kOtherBale[] = "models\\square_bale.x";

// Socket lines give x, then z (along), then y (up).
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\bt_tractor.x", "socket hak 0 -2.2 0.5\r\n"},
    // Six of the 32 names, "b32" beyond the others along the trailer.
    {"models\\bt_trailer.x", "socket hak 0 3 0.7\r\nsocket b01 -1 -2 1\r\nsocket b02 1 -2 1\r\nsocket b03 -1 0 1\r\n"
                             "socket b04 1 0 1\r\nsocket b10 -1 2 1\r\nsocket b32 1 2.5 1\r\n"},
    {"models\\bt_wide.x", "socket hak 0 3 0.7\r\nsocket b01 -1 -2 1\r\nsocket b02 1 -2 1\r\nsocket b03 -1 0 1\r\n"
                          "socket b04 1 0 1\r\nsocket b10 -1 2 1\r\nsocket b32 1 2.5 1\r\n"},
    {"models\\bt_even.x", "socket hak 0 3 0.7\r\nsocket b01 -1 -2 1\r\nsocket b02 1 -2 1\r\nsocket b03 -1 0 1\r\n"
                          "socket b04 1 0 1\r\nsocket b10 -1 2 1\r\nsocket b32 1 2.5 1\r\n"},
    {"models\\bt_long.x", "socket hak 0 3 0.7\r\nsocket b01 -1 -100 1\r\nsocket b02 1 100 1\r\n"},
    {"models\\bt_plain.x", "socket hak 0 3 0.7\r\nsocket b01 -1 -2 1\r\n"},
    {"models\\bt_none.x", "socket hak 0 3 0.7\r\n"},
    {"models\\bt_pair.x", "socket hak 0 3 0.7\r\nsocket zs 0 3.5 0.6\r\nsocket b01 0 -2 1\r\nsocket b02 0 2 1\r\n"},
    {"models\\bt_drawbar.x", "socket tp 0 -1 0\r\nsocket tt 0 1.2 0.1\r\n"},
};

constexpr char kWheels[] = "front_wheel models\\bt_wheel.x hak 1\nrear_wheel models\\bt_wheel.x hak 1\n";

const std::pair<const char*, const char*> kVehicles[] = {
    {"Ciagnik", "prefab models\\bt_tractor.x\nplayer_can_drive\nMass 3000\nhak hak\n"},
    {"Belowka", "prefab models\\bt_trailer.x\nprzyczepa\nbale\nMass 1000\nhak hak\n"},
    {"Szeroka", "prefab models\\bt_wide.x\nprzyczepa\nbale\nMass 1000\nhak hak\n"},
    {"Rowna", "prefab models\\bt_even.x\nprzyczepa\nbale\nMass 1000\nhak hak\n"},
    {"Dluga", "prefab models\\bt_long.x\nprzyczepa\nbale\nMass 1000\nhak hak\n"},
    {"Zwykla", "prefab models\\bt_plain.x\nprzyczepa\nMass 1000\nhak hak\n"},
    {"Pusta", "prefab models\\bt_none.x\nprzyczepa\nbale\nMass 1000\nhak hak\n"},
    {"Para", "prefab models\\bt_pair.x\nprzyczepa\nbale\nMass 1000\nhak hak\nzaczep models\\bt_drawbar.x zs tp tt\n"},
};

class BalesOnTrailers : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        meshes().SetBox("models\\bt_wheel.x", {{-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f}});
        // e1 = 2.5, e2 = 1, e3 = 6: W 3, L 1.25, D 0.465, quarter 1.5.
        meshes().SetBox("models\\bt_trailer.x", {{-1.25f, 0.0f, -3.0f}, {1.25f, 1.0f, 3.0f}});
        // e3 = 3: W 1.5, so the sockets' 2.0 across make two columns.
        meshes().SetBox("models\\bt_wide.x", {{-1.25f, 0.0f, -1.5f}, {1.25f, 1.0f, 1.5f}});
        meshes().SetBox("models\\bt_even.x", {{-1.25f, 0.0f, -2.0f}, {1.25f, 1.0f, 2.0f}});
        meshes().SetBox("models\\bt_long.x", {{-1.25f, 0.0f, -1.5f}, {1.25f, 1.0f, 1.5f}});
        // A bale 1.2 high: layers 1.152 apart.
        meshes().SetBox(kRoundBale, {{-0.6f, -0.6f, -0.6f}, {0.6f, 0.6f, 0.6f}});
        LoadSocketFiles("bales", {std::begin(kSocketFiles), std::end(kSocketFiles)});
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines + kWheels;
        LoadFixtureVehicles("bales.txt", script);
        Physics.m_fDt = 0.01f;
    }
    void TearDown() override
    {
        Player.m_hCarriedObject = nullptr;
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    // A round bale with its body (the dynamic-body flag set).
    static HOBJECT Bale(vm::Float3 at, const char* file = kRoundBale)
    {
        HOBJECT bale = Add(file, at, OBJFLAG_SKY_DYNAMIC | 1);
        if (bale && !bale->pBody)
            Physics.AddPhysicsObject(bale, nullptr);
        if (bale && file != kRoundBale)
            bale->bSmallBale = 1;
        return bale;
    }

    static vm::Float3 Socket(HOBJECT trailer, const char* name)
    {
        vm::Float3 at{0.0f, 0.0f, 0.0f};
        EXPECT_TRUE(ReadSocketOrOrigin(trailer, name, &at, nullptr)) << name;
        return at;
    }


    static HOBJECT SocketBale(const strTruck& t, const char* name)
    {
        for (uint32_t s = 0; s < t.BaleSocketCount; ++s)
            if (std::strcmp(t.BaleSocketNames[s], name) == 0)
                return t.BaleSocketUsed[s] ? t.BaleSocketObjects[s] : nullptr;
        ADD_FAILURE() << "no socket " << name;
        return nullptr;
    }

    static HOBJECT Owned(const char* name, vm::Float3 at = {0.0f, 0.0f, 0.0f})
    {
        HOBJECT trailer = FixtureVehicle(name, at);
        if (trailer)
            trailer->hTruck->bOwned = 1;
        return trailer;
    }
};

TEST_F(BalesOnTrailers, SocketNamesAreCollectedInOrderFromBaleTrailersOnly)
{
    char name[8];
    for (const auto& [number, want] : {std::pair{1, "b01"}, {9, "b09"}, {10, "b10"}, {32, "b32"}}) {
        FormatBaleSocketName(number, name, sizeof(name));
        EXPECT_STREQ(name, want) << number;
    }
    HOBJECT trailer = FixtureVehicle("Belowka", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(trailer);
    const strTruck& t = *trailer->hTruck;
    ASSERT_EQ(t.BaleSocketCount, 6u);
    const char* order[] = {"b01", "b02", "b03", "b04", "b10", "b32"};
    for (int s = 0; s < 6; ++s) {
        EXPECT_STREQ(t.BaleSocketNames[s], order[s]);
        EXPECT_EQ(t.BaleSocketUsed[s], 0);
    }
    // Without "bale" in its description a trailer with a "b01" has none.
    HOBJECT plain = FixtureVehicle("Zwykla", {10.0f, 0.0f, 0.0f});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->hTruck->BaleSocketCount, 0u);
    HOBJECT none = FixtureVehicle("Pusta", {20.0f, 0.0f, 0.0f});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->hTruck->BaleSocketCount, 0u);
}

// Each bale alone against the pair trailer's sockets b01 and b02, 4 apart
// along the trailer: within 2.8 horizontally, no more than 0.55 below.
TEST_F(BalesOnTrailers, LooseBalesAreFixedToTheNearestFreeSocketInReach)
{
    HOBJECT trailer = FixtureVehicle("Para", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(trailer);
    const strTruck& t = *trailer->hTruck;
    const vm::Float3 s1 = Socket(trailer, "b01");
    const vm::Float3 s2 = Socket(trailer, "b02");
    ASSERT_NEAR(std::fabs(s2.z - s1.z), 4.0f, 1e-4f);
    const float along = s2.z > s1.z ? 1.0f : -1.0f;
    struct strCase {
        const char* what;
        vm::Float3 offset;   // from b01
        const char* socket;  // null: stays loose
    };
    const strCase cases[] = {
        {"2.9 across", {2.9f, 0.0f, 0.0f}, nullptr},
        {"2.5 across, socket 0.5 above", {2.5f, -0.5f, 0.0f}, "b01"},
        {"2.5 across, socket 0.6 above", {2.5f, -0.6f, 0.0f}, nullptr},
        {"socket 3 below", {0.0f, 3.0f, 0.0f}, "b01"},
        {"nearer b02", {0.0f, 0.0f, 2.5f * along}, "b02"},
    };
    for (const strCase& c : cases) {
        HOBJECT bale = Bale(vm::Add(s1, c.offset));
        ASSERT_TRUE(bale);
        Physics.AttachBaleSockets(trailer);
        EXPECT_TRUE(Logged(std::string("Attach bale sockets ") + trailer->szFileName));
        HOBJECT b01 = SocketBale(t, "b01");
        HOBJECT b02 = SocketBale(t, "b02");
        const HOBJECT want = c.socket ? bale : nullptr;
        EXPECT_EQ(c.socket && std::strcmp(c.socket, "b01") == 0 ? b01 : b02, want) << c.what;
        EXPECT_EQ(bale->bOnTrailer, c.socket ? 1 : 0) << c.what;
        Physics.DetachBaleSockets(trailer);
        EXPECT_EQ(bale->bOnTrailer, 0) << c.what;
        EXPECT_EQ(SocketBale(t, "b01"), nullptr);
        Engine.DeleteObject(bale);
    }

    // Two bales by b01: the first in the table takes it; the second takes
    // b02 when in reach of it, else stays loose.
    HOBJECT first = Bale(vm::Add(s1, {0.1f, 0.0f, 0.0f}));
    HOBJECT loose = Bale(vm::Add(s1, {0.2f, 0.0f, 0.0f}));
    HOBJECT second = Bale(vm::Add(s1, {0.2f, 0.0f, 1.5f * along}));
    ASSERT_TRUE(first && loose && second);
    ASSERT_LT(first->iSlot, loose->iSlot);
    ASSERT_LT(loose->iSlot, second->iSlot);
    Physics.AttachBaleSockets(trailer);
    EXPECT_EQ(SocketBale(t, "b01"), first);
    EXPECT_EQ(SocketBale(t, "b02"), second);
    EXPECT_EQ(loose->bOnTrailer, 0);

    // Carried along: at the socket, turned a quarter about the forward axis.
    Physics.CarrySocketBales(trailer);
    ExpectNear3(first->vPosition, s1, "b01 bale");
    ExpectNear3(second->vPosition, s2, "b02 bale");
    EXPECT_NEAR(std::fabs(first->Orientation.vUp.x), 1.0f, 1e-4f);
    ExpectNear3(first->Orientation.vForward, trailer->Orientation.vForward, "forward kept");

    // Deleting a socket bale frees its socket.
    Engine.DeleteObject(first);
    EXPECT_EQ(SocketBale(t, "b01"), nullptr);
    EXPECT_EQ(SocketBale(t, "b02"), second);
}

// Fixing bales to sockets first lets every front loader's bale go: a bale
// held by a tractor by the socket is then fixed to it.
TEST_F(BalesOnTrailers, FixingBalesLetsGoOfHeldBales)
{
    HOBJECT trailer = FixtureVehicle("Para", {0.0f, 0.0f, 0.0f});
    HOBJECT tractor = FixtureVehicle("Ciagnik", {30.0f, 0.0f, 0.0f});
    ASSERT_TRUE(trailer && tractor && tractor->hTruck->m_carChassis);
    HOBJECT bale = Bale(Socket(trailer, "b01"));
    ASSERT_TRUE(bale);
    Physics.GrabObject(tractor, bale);
    ASSERT_EQ(tractor->hTruck->GrabbedObject, bale);
    Physics.AttachBaleSockets(trailer);
    EXPECT_EQ(tractor->hTruck->GrabbedObject, nullptr);
    EXPECT_EQ(tractor->hTruck->GrabJoints[0], nullptr);
    EXPECT_EQ(SocketBale(*trailer->hTruck, "b01"), bale);
    Physics.DetachBaleSockets(trailer);
}

// Everything with the dynamic-body flag by a free socket that is no loose
// goods: vehicles, their parts, the drawbar, a world object and objects
// that are no bales (a windmill rotor, a thill), a world bale, a bale in a
// grid slot, the bale the player carries and a box riding an orchard
// machine.
TEST_F(BalesOnTrailers, OnlyLooseGoodsAreFixed)
{
    HOBJECT trailer = FixtureVehicle("Para", {0.0f, 0.0f, 0.0f});
    HOBJECT tractor = FixtureVehicle("Ciagnik", {20.0f, 0.0f, 0.0f});
    HOBJECT other = Owned("Belowka", {40.0f, 0.0f, 0.0f});
    ASSERT_TRUE(trailer && tractor && other);
    const vm::Float3 s1 = Socket(trailer, "b01");
    HOBJECT wheel = nullptr;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark && !wheel; ++i)
        if (Engine.m_hObjects[i].bActive && (Engine.m_hObjects[i].dwExtraFlags & 0x2000) &&
            &Engine.m_hObjects[i] != trailer->hTruck->m_hZaczep)
            wheel = &Engine.m_hObjects[i];
    ASSERT_TRUE(wheel);
    HOBJECT drawbar = trailer->hTruck->m_hZaczep;
    ASSERT_TRUE(drawbar);
    HOBJECT rotor = Add("models\\rotor.x", s1, OBJFLAG_SKY_DYNAMIC | 1);
    HOBJECT worldBale = Bale(s1);
    worldBale->bWorldFile = 1;
    HOBJECT gridBale = Bale(s1);
    ASSERT_TRUE(Physics.LoadBaleOntoTrailer(gridBale, other));
    HOBJECT carried = Bale(s1);
    Player.m_hCarriedObject = carried;
    // A pallet box riding the tractor's box socket is its cargo.
    HOBJECT ridingBox = Bale(s1);
    ridingBox->bBale = 0;
    ridingBox->bPalletBox = 1;
    tractor->hTruck->PalletBoxes[5] = ridingBox;
    for (HOBJECT object : {tractor, wheel, drawbar, rotor, gridBale}) {
        object->dwFlags |= OBJFLAG_SKY_DYNAMIC;
        object->vPosition = s1;
    }
    Physics.AttachBaleSockets(trailer);
    EXPECT_EQ(SocketBale(*trailer->hTruck, "b01"), nullptr);
    EXPECT_EQ(SocketBale(*trailer->hTruck, "b02"), nullptr);
    // A loose bale there is fixed.
    HOBJECT bale = Bale(s1);
    Physics.AttachBaleSockets(trailer);
    EXPECT_EQ(SocketBale(*trailer->hTruck, "b01"), bale);
    EXPECT_TRUE(IsGoodsObject(bale));
    for (HOBJECT object : {tractor, wheel, drawbar, rotor, worldBale, ridingBox})
        EXPECT_FALSE(IsGoodsObject(object)) << object->szFileName;
    tractor->hTruck->PalletBoxes[5] = nullptr;
    EXPECT_TRUE(IsGoodsObject(ridingBox));
}

// One column (sockets 2.0 across, threshold 3.0): 4 rows of 1.25 from z -2
// (|2 - -2| / 1.25 = 3.2), 3 layers from y 1 - 0.8 + 0.465 / 2 = 0.4325,
// 1.152 apart: 12 slots. Two columns (threshold 1.5): 24. "b32" is left out.
TEST_F(BalesOnTrailers, TheGridFollowsTheSocketsExtentAndTheBalesHeight)
{
    struct strCase {
        const char* trailer;
        uint32_t slots;
        uint32_t slot;        // one slot checked
        vm::Float3 at;
        float quarter;
    };
    const float y0 = 0.4325f;
    const strCase cases[] = {
        {"Belowka", 12, 0, {0.0f, y0, -2.0f}, 1.5f},
        {"Belowka", 12, 3, {0.0f, y0, 1.75f}, 1.5f},
        {"Belowka", 12, 4, {0.0f, y0 + 1.152f, -2.0f}, 1.5f},
        {"Belowka", 12, 11, {0.0f, y0 + 2.304f, 1.75f}, 1.5f},
        {"Szeroka", 24, 0, {-1.0f, y0, -2.0f}, 0.75f},
        {"Szeroka", 24, 1, {1.0f, y0, -2.0f}, 0.75f},
        {"Szeroka", 24, 3, {1.0f, y0, -0.75f}, 0.75f},
        {"Szeroka", 24, 8, {-1.0f, y0 + 1.152f, -2.0f}, 0.75f},
        // Sockets 2.0 across, threshold exactly 2.0: still one column.
        {"Rowna", 12, 0, {0.0f, y0, -2.0f}, 1.0f},
        // 161 rows of two columns: the first layer's 128th slot ends it.
        {"Dluga", 128, 127, {1.0f, y0, -100.0f + 63 * 1.25f}, 0.75f},
    };
    float x = 0.0f;
    for (const strCase& c : cases) {
        HOBJECT trailer = Owned(c.trailer, {x, 0.0f, 0.0f});
        x += 20.0f;
        HOBJECT bale = Bale({x, 5.0f, 50.0f});
        ASSERT_TRUE(trailer && bale);
        TworzDaneKostek(bale, trailer);
        const strTruck& t = *trailer->hTruck;
        EXPECT_EQ(t.dwMaxKostek, c.slots) << c.trailer;
        EXPECT_EQ(t.LoadedBales, 0u);
        EXPECT_FLOAT_EQ(t.BaleGridQuarter, c.quarter) << c.trailer;
        EXPECT_STREQ(t.BaleKindName, kRoundBale);
        ExpectNear3({t.BaleSlots[c.slot][0], t.BaleSlots[c.slot][1], t.BaleSlots[c.slot][2]}, c.at,
                    std::string(c.trailer) + " slot " + std::to_string(c.slot));
        EXPECT_TRUE(Logged("Wyszlo sokecikow " + std::to_string(c.slots)));
    }
    EXPECT_TRUE(Logged("Wyszlo na dlugosci rzedow 4"));
    EXPECT_TRUE(Logged("vDims == (3.00, 0.47, 1.25)"));
    EXPECT_TRUE(Logged("Pozycja z b10"));
    EXPECT_FALSE(Logged("Pozycja z b32"));

    // No sockets: no grid, and the load is refused.
    HOBJECT none = Owned("Pusta", {x, 0.0f, 0.0f});
    HOBJECT bale = Bale({x, 5.0f, 60.0f});
    EXPECT_FALSE(Physics.LoadBaleOntoTrailer(bale, none));
    EXPECT_EQ(none->hTruck->dwMaxKostek, 0u);
    EXPECT_TRUE(Logged("Wrzuc na przyczepe - wychodze bo nie ma dwMaxKostek"));
    EXPECT_EQ(bale->bOnLoader, 0);
    EXPECT_TRUE(bale->pBody);
}

TEST_F(BalesOnTrailers, CanLoadBaleSaysWhatLoadingWouldDo)
{
    HOBJECT trailer = Owned("Belowka");
    HOBJECT tractor = Owned("Ciagnik", {20.0f, 0.0f, 0.0f});
    HOBJECT plain = Owned("Zwykla", {40.0f, 0.0f, 0.0f});
    HOBJECT stranger = FixtureVehicle("Szeroka", {60.0f, 0.0f, 0.0f});
    HOBJECT bale = Bale({0.0f, 5.0f, 50.0f});
    HOBJECT small = Bale({2.0f, 5.0f, 50.0f}, kOtherBale);
    ASSERT_TRUE(trailer && tractor && plain && stranger && bale && small);
    EXPECT_EQ(Physics.CanLoadBale(nullptr, bale), -1);
    EXPECT_EQ(Physics.CanLoadBale(bale, bale), -1);
    EXPECT_EQ(Physics.CanLoadBale(tractor, bale), -1);
    EXPECT_EQ(Physics.CanLoadBale(plain, bale), -1);
    EXPECT_EQ(Physics.CanLoadBale(stranger, bale), -1);
    EXPECT_EQ(Physics.CanLoadBale(trailer, nullptr), -1);
    EXPECT_EQ(Physics.CanLoadBale(trailer, bale), 0);
    EXPECT_EQ(Physics.CanLoadBale(trailer, small), 0);   // nothing loaded yet

    ASSERT_TRUE(Physics.LoadBaleOntoTrailer(bale, trailer));
    HOBJECT same = Bale({4.0f, 5.0f, 50.0f}, "PREFABS\\POJAZDY\\BALLER01_A\\HAY.X");
    EXPECT_EQ(Physics.CanLoadBale(trailer, same), 0);   // the name ignoring case
    EXPECT_EQ(Physics.CanLoadBale(trailer, small), 2);
    strTruck& t = *trailer->hTruck;
    t.LoadedBales = t.dwMaxKostek;
    EXPECT_EQ(Physics.CanLoadBale(trailer, same), 1);
    EXPECT_FALSE(Physics.LoadBaleOntoTrailer(same, trailer));
    EXPECT_TRUE(Logged("Wrzuc na przyczepe - wychodze bo przeladowana"));
    t.LoadedBales = 1;
    // Any socket bale: not now.
    t.BaleSocketUsed[3] = 1;
    EXPECT_EQ(Physics.CanLoadBale(trailer, same), 2);
    t.BaleSocketUsed[3] = 0;
}

TEST_F(BalesOnTrailers, BalesAreLoadedTakenOffFromTheTopAndSold)
{
    HOBJECT trailer = Owned("Belowka", {5.0f, 0.0f, 7.0f});
    ASSERT_TRUE(trailer);
    strTruck& t = *trailer->hTruck;
    HOBJECT bales[3];
    for (int i = 0; i < 3; ++i) {
        bales[i] = Bale({static_cast<float>(i) * 2.0f, 5.0f, 50.0f});
        ASSERT_TRUE(bales[i]);
        // A "hay.x" bale with its body is a bale the wrap pass draws.
        EXPECT_EQ(bales[i]->bBale, 1);
        EXPECT_EQ(bales[i]->bBaleWrap, 1);
        ASSERT_TRUE(Physics.LoadBaleOntoTrailer(bales[i], trailer));
        EXPECT_EQ(bales[i]->bOnLoader, 1);
        EXPECT_EQ(bales[i]->pBody, nullptr);
        EXPECT_EQ(t.LoadedBaleObjects[i], bales[i]);
        EXPECT_EQ(t.LoadedCrateFlags[i], 0);
    }
    EXPECT_EQ(t.LoadedBales, 3u);
    EXPECT_EQ(t.dwMaxKostek, 12u);
    EXPECT_TRUE(Physics.HasLoadedBales(trailer));
    // Each at its slot in the trailer's space, turned a quarter about its up axis.
    const vm::Float3 p = trailer->vPosition;
    ExpectNear3(bales[2]->vPosition, {p.x + 0.0f, p.y + 0.4325f, p.z + 0.5f}, "third bale");
    ExpectNear3(bales[2]->Orientation.vUp, trailer->Orientation.vUp, "up kept");
    EXPECT_NEAR(std::fabs(bales[2]->Orientation.vForward.x), 1.0f, 1e-4f);

    // A pallet box keeps its eight fruit counters in its slot.
    HOBJECT box = Add(kRoundBale, {0.0f, 5.0f, 60.0f}, 1);
    box->bPalletBox = 1;
    for (int k = 0; k < 8; ++k)
        box->iPalletContents[k] = 10 * (k + 1);
    box->iPalletTotal = 360;
    ASSERT_TRUE(Physics.LoadBaleOntoTrailer(box, trailer));
    EXPECT_EQ(t.LoadedCrateFlags[3], 1);
    EXPECT_EQ(t.LoadedCrateData[3][0], 10);
    EXPECT_EQ(t.LoadedCrateData[3][4], 50);
    EXPECT_EQ(t.LoadedCrateData[3][7], 80);

    // Deleting a loaded bale closes the gap: later slots move down.
    Engine.DeleteObject(bales[1]);
    EXPECT_EQ(t.LoadedBales, 3u);
    EXPECT_EQ(t.LoadedBaleObjects[1], bales[2]);
    EXPECT_EQ(t.LoadedBaleObjects[2], box);
    EXPECT_EQ(t.LoadedCrateFlags[2], 1);
    EXPECT_EQ(t.LoadedCrateData[2][7], 80);
    EXPECT_EQ(t.LoadedBaleObjects[3], nullptr);
    Physics.CarryLoadedBales(trailer);
    ExpectNear3(bales[2]->vPosition, {p.x, p.y + 0.4325f, p.z - 0.75f}, "moved down");

    // The last one off goes into the player's hands.
    Physics.UnloadLastBale(trailer);
    EXPECT_EQ(Player.m_hCarriedObject, box);
    EXPECT_EQ(box->bOnLoader, 0);
    EXPECT_EQ(t.LoadedBales, 2u);
    Physics.UnloadLastBale(trailer);
    Physics.UnloadLastBale(trailer);
    EXPECT_EQ(Player.m_hCarriedObject, bales[0]);
    EXPECT_EQ(t.LoadedBales, 0u);
    EXPECT_EQ(t.dwMaxKostek, 0u);
    EXPECT_STREQ(t.BaleKindName, "");
    EXPECT_FALSE(Physics.HasLoadedBales(trailer));
    Player.m_hCarriedObject = nullptr;

    // Sold: the loaded objects deleted, the name kept.
    HOBJECT sold[2] = {Bale({0.0f, 5.0f, 70.0f}), Bale({2.0f, 5.0f, 70.0f})};
    for (HOBJECT bale : sold)
        ASSERT_TRUE(Physics.LoadBaleOntoTrailer(bale, trailer));
    Physics.DeleteLoadedBales(trailer);
    for (HOBJECT bale : sold)
        EXPECT_EQ(bale->bActive, 0);
    EXPECT_EQ(t.LoadedBales, 0u);
    EXPECT_EQ(t.dwMaxKostek, 0u);
    EXPECT_STREQ(t.BaleKindName, kRoundBale);

    // Removing the trailer takes its grid's objects along.
    HOBJECT last[2] = {Bale({0.0f, 5.0f, 80.0f}), Bale({2.0f, 5.0f, 80.0f})};
    for (HOBJECT bale : last)
        ASSERT_TRUE(Physics.LoadBaleOntoTrailer(bale, trailer));
    Engine.DeleteObject(trailer);
    for (HOBJECT bale : last)
        EXPECT_EQ(bale->bActive, 0);
}

// Bales on sockets and in grid slots deleted while the steps carry them,
// then the trailer deleted with its grid: every step reads only live
// objects, and the bodies are back to those before (run it under
// AddressSanitizer).
TEST_F(BalesOnTrailers, DeletedBalesAndTrailersLeaveNothingBehind)
{
    AddGround();
    auto bodies = [] {
        int n = 0;
        for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
            n += Engine.m_hObjects[i].bActive && Engine.m_hObjects[i].pBody ? 1 : 0;
        return n;
    };
    HOBJECT trailer = Owned("Belowka", {0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(trailer);
    const int before = bodies();
    HOBJECT socketBales[2] = {Bale(Socket(trailer, "b01")), Bale(Socket(trailer, "b04"))};
    Physics.AttachBaleSockets(trailer);
    ASSERT_EQ(socketBales[0]->bOnTrailer, 1);
    ASSERT_EQ(socketBales[1]->bOnTrailer, 1);
    Physics.DetachBaleSockets(trailer);
    HOBJECT grid[3];
    for (int i = 0; i < 3; ++i) {
        grid[i] = Bale({static_cast<float>(i) * 2.0f, 5.0f, 30.0f});
        ASSERT_TRUE(Physics.LoadBaleOntoTrailer(grid[i], trailer));
    }
    Physics.AttachBaleSockets(trailer);
    Run(0.2f);
    Engine.DeleteObject(socketBales[0]);
    Engine.DeleteObject(grid[0]);
    Run(0.2f);
    EXPECT_EQ(trailer->hTruck->LoadedBales, 2u);
    EXPECT_EQ(SocketBale(*trailer->hTruck, "b04"), socketBales[1]);
    Physics.DeleteLoadedBales(trailer);
    Run(0.1f);
    Engine.DeleteObject(socketBales[1]);
    EXPECT_EQ(bodies(), before);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Physics.LoadBaleOntoTrailer(Bale({static_cast<float>(i) * 2.0f, 5.0f, 40.0f}), trailer));
    HOBJECT last = Bale(Socket(trailer, "b02"));
    Physics.AttachBaleSockets(trailer);
    ASSERT_EQ(last->bOnTrailer, 1);
    Engine.DeleteObject(trailer);
    EXPECT_EQ(last->bOnTrailer, 0);
    Run(0.1f);
    Engine.DeleteObject(last);
    int bales = 0;
    for (int32_t i = FIRST_MESH; i < Engine.m_MeshMark; ++i)
        bales += Engine.m_hObjects[i].bActive && Engine.m_hObjects[i].bBale ? 1 : 0;
    EXPECT_EQ(bales, 0);
}

// Bales loaded, sold and left with the world, and a socket bale taken by the
// new-year clean-up of bales away from home: Bullet's bodies and joints are
// back to those before each time, and nothing is read after it was freed
// (run it under AddressSanitizer and LeakSanitizer).
TEST_F(BalesOnTrailers, SoldLeftAndClearedBalesLeaveBulletAsBefore)
{
    AddGround();
    HOBJECT trailer = Owned("Belowka", {0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(trailer);
    Run(0.1f);
    const int bodies = Physics.NumCollisionObjects();
    const int joints = Physics.NumConstraints();
    auto loadThree = [&](float z) {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(Physics.LoadBaleOntoTrailer(Bale({static_cast<float>(i) * 2.0f, 5.0f, z}), trailer));
        Run(0.2f);
        EXPECT_EQ(trailer->hTruck->LoadedBales, 3u);
    };

    loadThree(30.0f);
    Physics.DeleteLoadedBales(trailer);
    Run(0.1f);
    EXPECT_EQ(Physics.NumCollisionObjects(), bodies);
    EXPECT_EQ(Physics.NumConstraints(), joints);

    // No "home" here: every bale not made by the world is away from it.
    HOBJECT socketBale = Bale(Socket(trailer, "b01"));
    Physics.AttachBaleSockets(trailer);
    ASSERT_EQ(SocketBale(*trailer->hTruck, "b01"), socketBale);
    Env.DeleteObjectsAwayFromHome();
    Engine.DeleteFlaggedObjects();
    EXPECT_EQ(socketBale->bActive, 0);
    EXPECT_EQ(SocketBale(*trailer->hTruck, "b01"), nullptr);
    Run(0.1f);
    EXPECT_EQ(Physics.NumCollisionObjects(), bodies);
    EXPECT_EQ(Physics.NumConstraints(), joints);

    // Leaving the world with three loaded and one on a socket.
    loadThree(40.0f);
    Bale(Socket(trailer, "b02"));
    Physics.AttachBaleSockets(trailer);
    Engine.DeleteAllObjects();
    EXPECT_EQ(Physics.NumConstraints(), 0);
    Run(0.1f);
}

// The pair trailer's drawbar turned against the trailer: the turn is the
// angle between them, held at acos(0.6), its sign from the drawbar's side.
TEST_F(BalesOnTrailers, WheelsFollowTheDrawbarUpToAcos06)
{
    HOBJECT trailer = FixtureVehicle("Para", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(trailer);
    strTruck& t = *trailer->hTruck;
    HOBJECT drawbar = t.m_hZaczep;
    ASSERT_TRUE(drawbar && t.m_vehicle);
    // Hitched (its partner link): a loose trailer's wheels stay straight.
    HOBJECT tractor = FixtureVehicle("Ciagnik", {0.0f, 0.0f, 8.0f});
    ASSERT_TRUE(tractor);
    InitOrientation(&drawbar->Orientation);
    const vm::Float3 yawAxis{0.0f, 1.0f, 0.0f};
    RotateOrientationAxis(&yawAxis, &drawbar->Orientation, 0.5f);
    Physics.m_fTrailerUnloadStateTimer = 10.0f;
    Physics.UpdateTrailerUnloadState();
    strTruckWheelInfo straight;
    ASSERT_TRUE(GetTruckWheelInfo(&t, 0, &straight));
    EXPECT_EQ(straight.fSteering, 0.0f);
    t.hRearPartner = tractor;
    tractor->hTruck->hRearPartner = trailer;
    const float limit = std::acos(0.6f);   // 0.9273
    struct strCase {
        float yaw;    // the drawbar's turn about the up axis
        float want;   // its magnitude
    };
    for (const strCase& c : {strCase{0.0f, 0.0f}, strCase{0.5f, 0.5f}, strCase{-0.5f, 0.5f},
                             strCase{1.2f, limit}, strCase{-2.5f, limit}}) {
        InitOrientation(&drawbar->Orientation);
        const vm::Float3 up{0.0f, 1.0f, 0.0f};
        RotateOrientationAxis(&up, &drawbar->Orientation, c.yaw);
        const vm::Float3 g = drawbar->Orientation.vForward;
        const vm::Float3 r = trailer->Orientation.vRight;
        const float sign = r.x * g.x + r.z * g.z < 0.0f ? -1.0f : 1.0f;
        Physics.m_fTrailerUnloadStateTimer = 10.0f;   // no tick: the steering runs every step
        Physics.UpdateTrailerUnloadState();
        EXPECT_NEAR(t.fSteering, sign * c.want, 1e-4f) << c.yaw;
        for (int i = 0; i < TruckWheelCount(&t); ++i) {
            strTruckWheelInfo info;
            ASSERT_TRUE(GetTruckWheelInfo(&t, i, &info));
            EXPECT_NEAR(info.fSteering, info.bFront ? sign * c.want : -sign * c.want, 1e-4f) << c.yaw << " " << i;
        }
    }
    t.hRearPartner = nullptr;
    tractor->hTruck->hRearPartner = nullptr;
}

} // namespace
