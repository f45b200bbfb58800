// Header bar parts and sprayers on fixture vehicles built from box meshes,
// GL-free: the bar parts made with a header and moved along its bars, and
// the sprayers' ticks (nozzle effects, the sprayed strip, the tank), with
// the boom parts and the sprayer posed by hand so that every point is worked
// out from the socket lines.
#include "tests/multiplayer/SentRecords.h"
#include "tests/physics/world/PhysicsTestSupport.h"

#include "tests/multiplayer/SentRecords.h"

#include "core/base/Orientation.h"
#include "core/engine/StandInCalls.h"
#include "environment/FX.h"
#include "farm/PlantMgr.h"
#include "multiplayer/Multi.h"
#include "physics/vehicles/Truck.h"
#include "ui/Menu.h"

#include <cmath>

namespace {

using namespace physicstest;

// Socket lines give x, then z (along), then y (up).
const std::pair<const char*, const char*> kSocketFiles[] = {
    {"models\\hb_combine.x", "socket s 0 0 0\r\n"},
    {"models\\hb_v2.x", "socket bar_start -3 1 0.5\r\nsocket bar_end 3 1 0.5\r\n"},
    {"models\\hb_v3.x", "socket bar_start_left -4 1 0.5\r\nsocket bar_end_left -1 1 0.5\r\n"
                        "socket bar_start_right 1 1 0.5\r\nsocket bar_end_right 4 1 0.5\r\n"},
    {"models\\hb_both.x", "socket bar_start -3 1 0.5\r\nsocket bar_end 3 1 0.5\r\n"},
    {"models\\hb_bare.x", "socket s 0 0 0\r\n"},
    {"models\\hb_lost.x", "socket s 0 0 0\r\n"},
    {"models\\hb_sprayer.x", "socket s 0 0 0\r\n"},
    {"models\\hb_boomless.x", "socket s 0 0 0\r\n"},
    {"models\\hb_empty.x", "socket s 0 0 0\r\n"},
    {"models\\hb_tractor.x", "socket s 0 0 0\r\n"},
    {"models\\hb_boom1.x", "socket spryskiwacz 0 0 0.5\r\n"},
    {"models\\hb_boom2.x", "socket sl0 -1 0 0\r\nsocket sr3 1 0 0\r\nsocket s19 0 -1 0\r\n"},
};

const std::pair<const char*, const char*> kVehicles[] = {
    {"Kombajn", "prefab models\\hb_combine.x\nkombajn\nMass 6000\n"},
    {"HederV2", "prefab models\\hb_v2.x\nheder\nMass 900\nheder_V2 models\\hb_part2.x\n"},
    {"HederV3", "prefab models\\hb_v3.x\nheder\nMass 900\nheder_V3 models\\hb_part3.x\n"},
    {"HederObie", "prefab models\\hb_both.x\nheder\nMass 900\nheder_V2 models\\hb_part2.x\n"
                  "heder_V3 models\\hb_part3.x\n"},
    {"HederGoly", "prefab models\\hb_bare.x\nheder\nMass 900\n"},
    {"HederBrak", "prefab models\\hb_lost.x\nheder\nMass 900\nheder_V2 models\\hb_part2.x\n"},
    // Booms: a nozzle bar, a part with three nozzle sockets, a part with
    // none, and a nozzle bar that does not fold.
    {"Opryskiwacz", "prefab models\\hb_sprayer.x\nprzyczepa\nsprayer\nMass 900\ngrain_capacity 1\n"
                    "rotate_cmd4 1.0\nattachment models\\hb_boom1.x s\nrotate_cmd4 1.0\nattachment models\\hb_boom2.x s\n"
                    "rotate_cmd4 1.0\nattachment models\\hb_boom3.x s\nattachment models\\hb_boom1.x s\n"},
    {"Bezbomowy", "prefab models\\hb_boomless.x\nprzyczepa\nsprayer\nbez_spryskiwaczy\nMass 900\n"
                  "grain_capacity 1\nworking_FX afx_spray s\nworking_FX afx_spray s\n"},
    {"Pusty", "prefab models\\hb_empty.x\nprzyczepa\nsprayer\nbez_spryskiwaczy\nMass 900\ngrain_capacity 0\n"},
    {"Ciagnik", "prefab models\\hb_tractor.x\nplayer_can_drive\nMass 3000\n"},
};

constexpr uint32_t kField = 4;

class HeaderBarSprayers : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        LoadSocketFiles("headerbar", std::vector<std::pair<const char*, const char*>>(std::begin(kSocketFiles),
                                                                                       std::end(kSocketFiles)));
        std::string script;
        for (const auto& [name, lines] : kVehicles)
            script += std::string("Vehicle ") + name + "\n" + lines;
        LoadFixtureVehicles("headerbar.txt", script);
        g_Settings.UpdateFX = 1;
        FX.RemoveAllEffects();
        FX.RebuildFreeList();
        FX.ClearCache();
        strFXDef& def = FX.m_FXCache[0];
        InitFxDefinition(&def);
        std::snprintf(def.m_szName, sizeof(def.m_szName), "%s", "afx_spray");
        def.m_dwType = FX_TYPE_SPRITE;
        std::snprintf(def.m_szFiles[0], sizeof(def.m_szFiles[0]), "%s", "spark.tga");
        def.m_dwFiles = 1;
        def.m_fLifeTime = 100.0f;
        PlantMgr.m_dwToolQueue = 0;
        PlantMgr.m_dwCurrentField = kField;
        Multi.m_bMultiOn = 0;
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        Physics.m_fDt = 0.05f;
        ClearStandInCalls();
    }
    void TearDown() override
    {
        FX.RemoveAllEffects();
        FX.ClearCache();
        PlantMgr.m_dwToolQueue = 0;
        PlantMgr.m_dwCurrentField = MAX_GRASS;
        Panel.m_dwWarning = 0;
        Panel.m_fWarningTime = 0.0f;
        PhysicsWorld::TearDown();
        Physics.m_dwVehicleDsc = 0;
    }

    static std::vector<vm::Float3> Sprays()
    {
        std::vector<std::pair<uint32_t, vm::Float3>> found;
        for (int i = 1; i < MAX_FX_INSTANCES; ++i)
            if (FX.m_Instances[i].m_bUsed)
                found.emplace_back(FX.m_Instances[i].m_dwNumber, FX.m_Instances[i].m_vStartPos);
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<vm::Float3> points;
        for (const auto& entry : found)
            points.push_back(entry.second);
        return points;
    }

    static std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (int i = 0; i < StandInCallCount(); ++i)
            calls.push_back(std::string(StandInCallName(i)) + " " + StandInCallText(i));
        return calls;
    }

    static int ActiveObjects()
    {
        int n = 0;
        for (const strObject& object : Engine.m_hObjects)
            n += object.bActive ? 1 : 0;
        return n;
    }
};

void Pose(HOBJECT object, vm::Float3 at, vm::Float3 forward)
{
    strOrientation o;
    SetOrientationDirection(&forward, &o);
    Engine.SetObjectTransform(object, &at, &o, false, false);
}

// Two parts for "heder_V2", sixteen of the "heder_V3" mesh (also when both
// are given), none without either; they go with their header.
TEST_F(HeaderBarSprayers, BarPartsAreMadeWithTheHeader)
{
    const struct {
        const char* fixture;
        uint32_t parts;
        const char* mesh;
    } rows[] = {{"HederV2", 2, "models\\hb_part2.x"},
                {"HederV3", 16, "models\\hb_part3.x"},
                {"HederObie", 16, "models\\hb_part3.x"},
                {"HederGoly", 0, ""},
                {"Kombajn", 0, ""}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fixture);
        const int before = ActiveObjects();
        HOBJECT header = FixtureVehicle(row.fixture, {0.0f, 1.0f, 0.0f});
        ASSERT_TRUE(header);
        const strTruck& t = *header->hTruck;
        for (uint32_t i = 0; i < static_cast<uint32_t>(TRUCK_BAR_PARTS); ++i) {
            SCOPED_TRACE(i);
            const HOBJECT part = t.BarParts[i];
            ASSERT_EQ(part != nullptr, i < row.parts);
            if (!part)
                continue;
            EXPECT_STREQ(part->szFileName, row.mesh);
            EXPECT_EQ(part->ObjectType, OBJECT_MESH);
            EXPECT_EQ(part->dwFlags & 0x81u, 0x81u);
            EXPECT_EQ(part->dwFlags2, 0x18000000u);
        }
        Engine.DeleteObject(header);
        EXPECT_EQ(ActiveObjects(), before);
    }
}

// The parts stand still while the combine is off (half a bar apart for
// "heder_V2"), travel at dt a second while it is on, one fifth of that for
// "heder_V3" with its two bars in step, and wrap past 1.
TEST_F(HeaderBarSprayers, BarPartsTravelAlongTheBar)
{
    HOBJECT combine = FixtureVehicle("Kombajn", {0.0f, 1.0f, 10.0f});
    HOBJECT v2 = FixtureVehicle("HederV2", {0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(combine && v2);
    strTruck& t = *v2->hTruck;
    t.hFrontPartner = combine;
    Physics.m_fDt = 0.1f;
    // The bar runs from (-3, 1.5, 1) to (3, 1.5, 1): x = -3 + 6 e.
    for (int frame = 0; frame < 3; ++frame) {
        Physics.UpdateHeaderBar(v2);
        ExpectNear3(t.BarParts[0]->vPosition, {-3.0f, 1.5f, 1.0f}, "off: the start");
        ExpectNear3(t.BarParts[1]->vPosition, {0.0f, 1.5f, 1.0f}, "off: half a bar on");
    }
    combine->hTruck->CmdWorkOn = 1;
    const struct {
        float phase, after, x0, x1;
    } steps[] = {{0.0f, 0.1f, -2.4f, 0.6f}, {0.6f, 0.7f, 1.2f, -1.8f}, {0.95f, 0.05f, -2.7f, 0.3f}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.phase);
        t.BarPhase = s.phase;
        Physics.UpdateHeaderBar(v2);
        EXPECT_NEAR(t.BarPhase, s.after, 1e-5f);
        EXPECT_NEAR(t.BarParts[0]->vPosition.x, s.x0, 1e-4f);
        EXPECT_NEAR(t.BarParts[1]->vPosition.x, s.x1, 1e-4f);
    }
    // The parts take the header's orientation.
    Pose(v2, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    Physics.UpdateHeaderBar(v2);
    ExpectNear3(t.BarParts[0]->Orientation.vForward, {1.0f, 0.0f, 0.0f}, "turned with the header");

    // "heder_V3": 0.2 x 0.5 s; left x = -4 + 3 e, right x = 1 + 3 e, e
    // eighths apart; an e of exactly 1 stays at the end.
    HOBJECT v3 = FixtureVehicle("HederV3", {0.0f, 1.0f, 0.0f});
    strTruck& t3 = *v3->hTruck;
    t3.hFrontPartner = combine;
    Physics.m_fDt = 0.5f;
    Physics.UpdateHeaderBar(v3);
    EXPECT_NEAR(t3.BarPhase, 0.1f, 1e-6f);
    const std::pair<int, float> eighths[] = {{0, 0.1f}, {3, 0.475f}, {7, 0.975f}};
    for (const auto& [i, e] : eighths) {
        ExpectNear3(t3.BarParts[i]->vPosition, {-4.0f + 3.0f * e, 1.5f, 1.0f}, "left " + std::to_string(i));
        ExpectNear3(t3.BarParts[i + 8]->vPosition, {1.0f + 3.0f * e, 1.5f, 1.0f}, "right " + std::to_string(i));
    }
    t3.BarPhase = 0.4f;
    Physics.UpdateHeaderBar(v3);
    EXPECT_NEAR(t3.BarParts[4]->vPosition.x, -1.0f, 1e-4f);
    EXPECT_NEAR(t3.BarParts[12]->vPosition.x, 4.0f, 1e-4f);
    EXPECT_NEAR(t3.BarParts[5]->vPosition.x, -4.0f + 3.0f * 0.125f, 1e-4f);

    // Both lines: eight parts on the one bar at the "heder_V2" rate.
    HOBJECT both = FixtureVehicle("HederObie", {0.0f, 1.0f, 0.0f});
    strTruck& tb = *both->hTruck;
    tb.hFrontPartner = combine;
    const vm::Float3 made = tb.BarParts[8]->vPosition;
    Physics.m_fDt = 0.1f;
    Physics.UpdateHeaderBar(both);
    EXPECT_NEAR(tb.BarPhase, 0.1f, 1e-6f);
    EXPECT_NEAR(tb.BarParts[0]->vPosition.x, -3.0f + 6.0f * 0.1f, 1e-4f);
    EXPECT_NEAR(tb.BarParts[7]->vPosition.x, -3.0f + 6.0f * 0.975f, 1e-4f);
    ExpectNear3(tb.BarParts[8]->vPosition, made, "the ninth is not moved");

    // Missing sockets are logged; a header without bar parts does nothing.
    HOBJECT lost = FixtureVehicle("HederBrak", {0.0f, 1.0f, 0.0f});
    plat::RemoveFile("!console.txt");
    Physics.UpdateHeaderBar(lost);
    EXPECT_TRUE(Logged("models\\hb_lost.x - failed to read socket bar_start"));
    EXPECT_TRUE(Logged("models\\hb_lost.x - failed to read socket bar_end"));
    HOBJECT bare = FixtureVehicle("HederGoly", {0.0f, 1.0f, 0.0f});
    bare->hTruck->hFrontPartner = combine;
    Physics.UpdateHeaderBar(bare);
    EXPECT_FLOAT_EQ(bare->hTruck->BarPhase, 0.02f) << "the phase runs, nothing is placed";
}

// A sprayer facing +x at (10, 0, 20): right (0, 0, -1), forward (1, 0, 0).
// Nozzle effects on its unfolded booms, a 20 m strip 4 m behind, 0.4 of its
// tank of 1 each tick: three ticks, then switched off on the fourth.
TEST_F(HeaderBarSprayers, SprayerSpraysItsStripUntilEmpty)
{
    HOBJECT sprayer = FixtureVehicle("Opryskiwacz", {10.0f, 1.0f, 20.0f});
    HOBJECT tractor = FixtureVehicle("Kombajn", {0.0f, 1.0f, 30.0f});
    ASSERT_TRUE(sprayer && tractor);
    strTruck& t = *sprayer->hTruck;
    ASSERT_TRUE(t.hAttachments[0] && t.hAttachments[1] && t.hAttachments[2] && t.hAttachments[3]);
    ASSERT_EQ(t.FoldAngle[3], 0.0f);
    Pose(t.hAttachments[0], {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    Pose(t.hAttachments[1], {5.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    Pose(t.hAttachments[2], {9.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    Pose(t.hAttachments[3], {12.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    sprayer->vPosition = {10.0f, 0.0f, 20.0f};
    const vm::Float3 forward{1.0f, 0.0f, 0.0f};
    SetOrientationDirection(&forward, &sprayer->Orientation);
    ExpectNear3(sprayer->Orientation.vRight, {0.0f, 0.0f, -1.0f}, "right axis");
    t.hRearPartner = tractor;
    t.CmdWorkOn = 1;
    ASSERT_DOUBLE_EQ(t.dTankContent, 1.0);

    // Every frame of 0.05 s is a tick.
    const double tank[] = {0.6, 0.2, 0.0};
    for (int tick = 0; tick < 3; ++tick) {
        SCOPED_TRACE(tick);
        Physics.UpdateSprayerBars(sprayer);
        EXPECT_NEAR(t.dTankContent, tank[tick], 1e-12);
        EXPECT_NEAR(t.dFillFactor, tank[tick], 1e-12);
        EXPECT_EQ(Panel.m_dwWarning, tick == 2 ? 10u : 0u);
        EXPECT_EQ(t.CmdWorkOn, 1);
    }
    // Each tick: the nozzle bar's four (S = (0, 1.5, 0), S -+ 2X, S -+
    // 0.75X), then "sl0", "sr3", "s19" of the second boom.
    const vm::Float3 nozzles[] = {{0.0f, 1.5f, 2.0f}, {0.0f, 1.5f, 0.75f}, {0.0f, 1.5f, -0.75f},
                                  {0.0f, 1.5f, -2.0f}, {4.0f, 1.0f, 0.0f},   {6.0f, 1.0f, 0.0f},
                                  {5.0f, 1.0f, -1.0f}};
    const std::vector<vm::Float3> sprays = Sprays();
    ASSERT_EQ(sprays.size(), 21u);
    for (size_t i = 0; i < sprays.size(); ++i)
        ExpectNear3(sprays[i], nozzles[i % 7], "spray " + std::to_string(i));
    // Standing still it sprays the same strip each tick: queued once.
    ASSERT_EQ(PlantMgr.m_dwToolQueue, 1u);
    {
        const ToolWorkItem& item = PlantMgr.m_ToolQueue[0];
        ExpectNear3(item.vA, {6.0f, 0.0f, 10.0f}, "A");
        ExpectNear3(item.vB, {6.0f, 0.0f, 30.0f}, "B");
        ExpectNear3(item.vC, forward, "direction");
        EXPECT_EQ(item.WorkKind, WK_SPRAY);
        EXPECT_EQ(item.byField, kField);
        EXPECT_EQ(item.byCrop, 0);
        EXPECT_EQ(item.bNotify, 1);
    }

    // The fourth tick finds it empty: the warning again, switched off and sent.
    Panel.m_dwWarning = 0;
    multitest::SentRecords sent;
    Multi.m_bHost = 1;   // the host works a machine nobody drives
    ClearStandInCalls();
    Physics.UpdateSprayerBars(sprayer);
    EXPECT_EQ(t.CmdWorkOn, 0);
    EXPECT_EQ(Panel.m_dwWarning, 10u);
    EXPECT_FLOAT_EQ(Panel.m_fWarningTime, 5.0f);
    // The switch-off runs in the one world that sprays: sent, as action 3 of
    // the sprayer (type 512, the Pesel at 8, the action at 20).
    const std::vector<multitest::SentRecord> switched = sent.OfType(512);
    ASSERT_EQ(switched.size(), 1u);
    EXPECT_TRUE(switched[0].PeselAt(8) == sprayer->Pesel);
    EXPECT_EQ(switched[0].Byte(20), 3);
    EXPECT_EQ(PlantMgr.m_dwToolQueue, 1u);
    EXPECT_EQ(Sprays().size(), 21u);

    // At 0.02 s a frame it ticks on frames 1, 4 and 7 (driving on, so each
    // tick's strip is a new one).
    t.CmdWorkOn = 1;
    t.dTankContent = 10.0;
    t.SprayTimer = 0.0f;
    PlantMgr.m_dwToolQueue = 0;
    Physics.m_fDt = 0.02f;
    const uint32_t queued[] = {1, 1, 1, 2, 2, 2, 3};
    for (const uint32_t q : queued) {
        sprayer->vPosition.x += 0.5f;
        Physics.UpdateSprayerBars(sprayer);
        EXPECT_EQ(PlantMgr.m_dwToolQueue, q);
    }

    // Unhitched while on: off at the next frame, nothing sprayed.
    t.hRearPartner = nullptr;
    Physics.UpdateSprayerBars(sprayer);
    EXPECT_EQ(t.CmdWorkOn, 0);
    EXPECT_EQ(PlantMgr.m_dwToolQueue, 3u);
}

// Without booms: the working effects in one field-cells message, a 10 m
// strip 0.4 m behind; of no capacity: a share of 0.
TEST_F(HeaderBarSprayers, BoomlessSprayerAndNoCapacity)
{
    HOBJECT sprayer = FixtureVehicle("Bezbomowy", {10.0f, 1.0f, 20.0f});
    HOBJECT tractor = FixtureVehicle("Kombajn", {0.0f, 1.0f, 30.0f});
    ASSERT_TRUE(sprayer && tractor);
    strTruck& t = *sprayer->hTruck;
    sprayer->vPosition = {10.0f, 0.0f, 20.0f};
    const vm::Float3 forward{1.0f, 0.0f, 0.0f};
    SetOrientationDirection(&forward, &sprayer->Orientation);
    t.hRearPartner = tractor;
    t.CmdWorkOn = 1;
    {
        // On the host, which works an undriven sprayer: its two effects go
        // as one batch (515: Pesel at 4, field at 16, count at 17, effects
        // at 18, marks at 145, reverse flags at 272).
        multitest::SentRecords sent;
        Multi.m_bHost = 1;
        Physics.UpdateBoomlessSprayer(sprayer);
        const std::vector<multitest::SentRecord> batches = sent.OfType(515);
        ASSERT_EQ(batches.size(), 1u);
        const multitest::SentRecord& b = batches[0];
        EXPECT_EQ(std::memcmp(&b.bytes[4], &sprayer->Pesel, 12), 0);
        EXPECT_EQ(b.Byte(16), kField);
        EXPECT_EQ(b.Byte(17), 2);
        EXPECT_EQ(b.Byte(18), 0);
        EXPECT_EQ(b.Byte(19), 1);
        EXPECT_EQ(b.Byte(145) + b.Byte(146) + b.Byte(272) + b.Byte(273), 0);
    }
    ASSERT_EQ(PlantMgr.m_dwToolQueue, 1u);
    ExpectNear3(PlantMgr.m_ToolQueue[0].vA, {9.6f, 0.0f, 15.0f}, "A");
    ExpectNear3(PlantMgr.m_ToolQueue[0].vB, {9.6f, 0.0f, 25.0f}, "B");
    EXPECT_EQ(PlantMgr.m_ToolQueue[0].WorkKind, WK_SPRAY);
    EXPECT_NEAR(t.dTankContent, 0.6, 1e-12);
    EXPECT_EQ(Sprays().size(), 2u) << "its two working effects, no nozzles of its own";

    HOBJECT empty = FixtureVehicle("Pusty", {30.0f, 1.0f, 0.0f});
    strTruck& e = *empty->hTruck;
    e.hRearPartner = tractor;
    e.CmdWorkOn = 1;
    e.dTankContent = 1.0;
    Physics.UpdateBoomlessSprayer(empty);
    EXPECT_NEAR(e.dTankContent, 0.6, 1e-12);
    EXPECT_EQ(e.dFillFactor, 0.0);
}

// In a multiplayer game the sprayer sprays in one world: where the tractor
// it hangs on is driven, or on the host while nobody drives it. Elsewhere its
// tick does nothing and sends nothing (its cells arrive by 514 and 515, its
// tank by its state message, which the world it works in sends).
TEST_F(HeaderBarSprayers, ASprayerWorksOnlyInTheWorldOfItsTractorsDriver)
{
    HOBJECT sprayer = FixtureVehicle("Bezbomowy", {10.0f, 1.0f, 20.0f});
    HOBJECT tractor = FixtureVehicle("Ciagnik", {0.0f, 1.0f, 30.0f});
    ASSERT_TRUE(sprayer && tractor);
    strTruck& t = *sprayer->hTruck;
    t.hRearPartner = tractor;
    enum Driver { NOBODY, HERE, GUEST_A };
    const struct {
        const char* name;
        bool host;
        Driver driver;
        bool works;
    } cases[] = {
        {"guest, driven by guest A", false, GUEST_A, false}, {"host, driven by guest A", true, GUEST_A, false},
        {"guest, driven here", false, HERE, true},           {"host, driven here", true, HERE, true},
        {"guest, undriven", false, NOBODY, false},           {"host, undriven", true, NOBODY, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        multitest::SentRecords sent;
        Multi.m_bHost = c.host ? 1 : 0;
        Player.m_bJazda = c.driver == HERE ? 1 : 0;
        Player.m_hObject = c.driver == HERE ? tractor : nullptr;
        tractor->bPlayerInside = c.driver == GUEST_A ? 1 : 0;
        t.CmdWorkOn = 1;
        t.SprayTimer = 0.0f;
        t.dTankContent = 1.0;
        t.fFuel = 40.0f;
        t.SyncedState.Fuel = 0.0f;
        PlantMgr.m_dwToolQueue = 0;
        // The machine's frame: the sprayer's tick and its state message.
        Physics.UpdateMachine(sprayer);
        EXPECT_EQ(PlantMgr.m_dwToolQueue, c.works ? 1u : 0u);
        EXPECT_NEAR(t.dTankContent, c.works ? 0.6 : 1.0, 1e-12);
        EXPECT_FLOAT_EQ(t.SyncedState.Fuel, c.works ? 40.0f : 0.0f) << "the state is sent from the working world";
        std::vector<uint32_t> types;
        for (const multitest::SentRecord& r : sent.Take())
            if (r.type == 514 || r.type == 515)
                types.push_back(r.type);
        EXPECT_EQ(types, c.works ? (std::vector<uint32_t>{515, 514}) : std::vector<uint32_t>{});
    }
    Player.m_bJazda = 0;
    Player.m_hObject = nullptr;
    tractor->bPlayerInside = 0;
    t.hRearPartner = nullptr;
}

// Only a trailed sprayer switches itself off without a tractor; one that is
// no trailer sprays on by itself.
TEST_F(HeaderBarSprayers, OnlyATrailedSprayerNeedsItsTractor)
{
    HOBJECT sprayer = FixtureVehicle("Bezbomowy", {10.0f, 1.0f, 20.0f});
    ASSERT_TRUE(sprayer);
    strTruck& t = *sprayer->hTruck;
    t.przyczepa = 0;
    t.CmdWorkOn = 1;
    t.dTankContent = 1.0;
    Physics.UpdateBoomlessSprayer(sprayer);
    EXPECT_EQ(t.CmdWorkOn, 1);
    EXPECT_NEAR(t.dTankContent, 0.6, 1e-12);
    t.przyczepa = 1;
    Physics.UpdateBoomlessSprayer(sprayer);
    EXPECT_EQ(t.CmdWorkOn, 0);
    EXPECT_NEAR(t.dTankContent, 0.6, 1e-12);
}

} // namespace
