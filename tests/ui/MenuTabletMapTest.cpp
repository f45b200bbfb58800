// The tablet's map pages (81 fields, 82 vehicles) and the map cursor without
// a device: the map-to-world rule and its inverse, page 82's vehicle choice,
// the pages' lines through the drawing recorder, the direction pointer and
// the remote order. Places are worked by hand at the recorder's 1280 x 720
// (SX 1.25, SY 0.9375): the map picture spans x 216.953125 .. 760.703125
// (40 + 151/1024 x 1200 .. 40 + 615/1024 x 1200) and y 116.25 .. 634.21875
// (60 + 3/32 x 600 .. 60 + 245/256 x 600); the right column starts at
// 512 SX + 156 SY = 786.25, 144 SY = 135.
#include "core/actions/ActionContext.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/PlantMgr.h"
#include "farm/Stations.h"
#include "farm/TreeDefs.h"
#include "multiplayer/Multi.h"
#include "physics/Physics.h"
#include "tests/TestSupport.h"
#include "tests/TextKeysScope.h"
#include "tests/ui/HudRecorder.h"
#include "tests/ui/OwnVehicle.h"
#include "tests/ui/TabletPage.h"
#include "ui/AutoMap.h"
#include "ui/Menu.h"
#include "ui/MenuTablet.h"
#include "ui/Panel.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::LoggedCount;

constexpr float MAP_LEFT = 216.953125f, MAP_RIGHT = 760.703125f;
constexpr float MAP_TOP = 116.25f, MAP_BOTTOM = 634.21875f;
constexpr float MAP_MIDDLE_X = (MAP_LEFT + MAP_RIGHT) / 2.0f, MAP_MIDDLE_Y = (MAP_TOP + MAP_BOTTOM) / 2.0f;
constexpr float COLUMN_X = 786.25f, COLUMN_Y = 135.0f;
constexpr uint32_t C0 = 0xCF252525u, HIGHLIGHT = 0xFFFBFBA5u;
constexpr size_t FRAME_CALLS = 7;   // boxes, title, money, currency icon

class MenuTabletMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Settings = g_Settings;
        m_GameState = g_GameState;
        std::memcpy(m_Colors, PanelColors, sizeof(m_Colors));
        const uint32_t colors[PANEL_COLORS] = {C0, 0xCF3C797Eu, 0x80FFFFFFu, 0xCFE0E0E0u, 0xCF3CA531u};
        std::memcpy(PanelColors, colors, sizeof(colors));
        m_Recorder = std::make_unique<CHudRecorder>();
        m_Keys.Add({">MP01=Fields", ">MP02=Vehicles", ">MO05=Map", ">G37=Field", ">G37a=Orchard", ">G38=Owner", ">G41=Yours", ">G39=Not yours",
                    ">MS90=Area", ">MS91=ha", ">MS98=Soil", ">MP03=Ploughed", ">MP04=Cultivated", ">MP05=Sown",
                    ">MP06=Treated", ">MP08=Crops", ">MP09=Growing", ">MP10=Cut", ">MP11=No vehicle",
                    ">MP12=Drive", ">MP13=Click to drive", ">MS59=Tractor", ">MS60=Combine", ">MS67=hp",
                    ">MS69=Gearbox", ">MS70=CVT", ">MS71=CVT two", ">MS72=Manual", ">CMDMButton0=Left button",
                    ">MS23=order from the shop"});
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
        Engine.m_FrameTime = 1.0f / 30.0f;
        g_GameState.FreePlayFlag = 1;
        Env.m_dwYear = 0;
        CPAutoMap::m_fZoom = 1.0f;
        CPAutoMap::m_vCenter = vm::Float3{0.0f, 0.0f, 0.0f};
        CPAutoMap::m_szHoverLabel[0] = '\0';
        TABLET_MAP_EXTENT = TABLET_MAP_EXTENT_DEFAULT;
        Mouse.m_State.buttons[1] = 0;
        g_ActionContext.bDirectionPointerActive = 0;
        CStations::m_dwStations = 0;
        Physics.m_dwTrucks = 0;
        Multi.m_bMultiOn = 0;
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        Menu.m_pChosenVehicle = nullptr;
        Menu.m_bRightLatch = 0;
        Mouse.m_State.buttons[1] = 0;
        g_ActionContext.bDirectionPointerActive = 0;
        CStations::m_dwStations = 0;
        Physics.m_dwTrucks = 0;
        Multi.m_bMultiOn = 0;
        Env.m_dwYear = 0;
        PlantMgr.m_FieldState[0].pFieldMesh = nullptr;
        PlantMgr.m_dwGrass = 0;
        m_Recorder.reset();
        std::memcpy(PanelColors, m_Colors, sizeof(m_Colors));
        TABLET_MAP_EXTENT = TABLET_MAP_EXTENT_DEFAULT;
        CPAutoMap::m_fZoom = 1.0f;
        CPAutoMap::m_vCenter = vm::Float3{0.0f, 0.0f, 0.0f};
        g_GameState = m_GameState;
        g_Settings = m_Settings;
    }
    static void Open(int32_t page, float cx, float cy)
    {
        Menu.Off();
        OpenMenuPage(page);
        Menu.m_fCursorX = cx;
        Menu.m_fCursorY = cy;
        Menu.m_MapRect = TabletMapRect();
    }
    std::vector<strHudCall> PageCalls()
    {
        const std::vector<strHudCall>& calls = m_Recorder->Calls();
        if (calls.size() < FRAME_CALLS)
            return {};
        return {calls.begin() + FRAME_CALLS, calls.end()};
    }
    // A field whose square covers x and z from -50 to 50 (field 0).
    void OneField(uint8_t bought)
    {
        m_FieldMesh = std::make_unique<strObject>();
        strObject& mesh = *m_FieldMesh;
        mesh.bActive = 1;
        mesh.ObjectType = OBJECT_MESH;
        const vm::Matrix world = vm::MatrixScaling(100.0f, 1.0f, 100.0f);
        vm::StoreFloat4x4(mesh.mWorld, world);
        vm::StoreFloat4x4(mesh.mWorldInv, vm::MatrixInverse(world, nullptr));
        ResetFieldState(&PlantMgr.m_FieldState[0], &mesh);
        PlantMgr.m_Grass[0].bBought = bought;
        PlantMgr.m_Grass[0].bySoilClass = 1;
        PlantMgr.m_Orchards[0] = strOrchard{};
        PlantMgr.m_FieldState[0].fAreaHa = 2.5f;
        PlantMgr.m_dwGrass = 1;
    }
    static strHudCall Column(const std::string& text, float indent, float row)
    {
        return HudText(text, COLUMN_X + indent * CHudRecorder::SY, COLUMN_Y + row * CHudRecorder::SY, C0, 12, 0);
    }
    static strHudCall MapTitle() { return HudText("Map", 226.0f, 615.0f, HIGHLIGHT, 12, 0); }

    strEngineSettings m_Settings;
    strGameState m_GameState;
    uint32_t m_Colors[PANEL_COLORS] = {};
    std::unique_ptr<CHudRecorder> m_Recorder;
    std::unique_ptr<strObject> m_FieldMesh;
    testsupport::CTextKeysScope m_Keys;
};

// The picture stands for the shown extent around the centre: a quarter of
// the way in from the top-left corner is a quarter of the extent left of and
// above (+z) the centre; the inverse gives the cursor back. The edges give
// no world point.
TEST_F(MenuTabletMap, MapToWorldAndBack)
{
    const strScreenRect rect = TabletMapRect();
    EXPECT_FLOAT_EQ(rect.left, MAP_LEFT);
    EXPECT_FLOAT_EQ(rect.right, MAP_RIGHT);
    EXPECT_FLOAT_EQ(rect.top, MAP_TOP);
    EXPECT_FLOAT_EQ(rect.bottom, MAP_BOTTOM);
    const float cx = MAP_LEFT + 0.25f * (MAP_RIGHT - MAP_LEFT), cy = MAP_TOP + 0.25f * (MAP_BOTTOM - MAP_TOP);
    const struct {
        float extent, zoom, centreX, centreZ;
        float x, z;
    } cases[] = {
        {3800.0f, 1.0f, 0.0f, 0.0f, -950.0f, 950.0f},
        {3800.0f, 4.0f, 0.0f, 0.0f, -237.5f, 237.5f},
        {2340.0f, 1.0f, 0.0f, 0.0f, -585.0f, 585.0f},
        {2340.0f, 4.0f, 0.0f, 0.0f, -146.25f, 146.25f},
        {3800.0f, 4.0f, 100.0f, -200.0f, -137.5f, 37.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extent << " zoom " << c.zoom << " centre " << c.centreX);
        TABLET_MAP_EXTENT = c.extent;
        CPAutoMap::m_fZoom = c.zoom;
        CPAutoMap::m_vCenter = vm::Float3{c.centreX, 0.0f, c.centreZ};
        vm::Float3 world{7.0f, 7.0f, 7.0f};
        ASSERT_TRUE(TabletMapToWorld(rect, cx, cy, world));
        EXPECT_NEAR(world.x, c.x, 1e-3f);
        EXPECT_EQ(world.y, 0.0f);
        EXPECT_NEAR(world.z, c.z, 1e-3f);
        float bx = 0.0f, by = 0.0f;
        WorldToTabletMap(rect, world, bx, by);
        EXPECT_NEAR(bx, cx, 1e-3f);
        EXPECT_NEAR(by, cy, 1e-3f);
    }
    const struct {
        float x, y;
    } edges[] = {{MAP_LEFT, MAP_MIDDLE_Y}, {MAP_RIGHT, MAP_MIDDLE_Y}, {MAP_MIDDLE_X, MAP_TOP},
                 {MAP_MIDDLE_X, MAP_BOTTOM}, {MAP_LEFT - 1.0f, MAP_MIDDLE_Y}};
    for (const auto& e : edges) {
        vm::Float3 world{7.0f, 7.0f, 7.0f};
        EXPECT_FALSE(TabletMapToWorld(rect, e.x, e.y, world)) << e.x << ", " << e.y;
        EXPECT_EQ(world.x, 7.0f);
    }
}

// Page 82's choice from the vehicle list: the nearest qualifying one in the
// ground plane, nearer than 40; the earlier slot on a tie.
TEST_F(MenuTabletMap, VehicleChoice)
{
    enum Flag { NONE = 0, AI = 1, NOT_OWNED = 2, REMOTE = 4, NOT_DRIVABLE = 8, INACTIVE = 16 };
    struct Vehicle {
        float distance;   // from the point, along a direction of its own
        int flags;
    };
    const struct {
        const char* what;
        std::vector<Vehicle> list;
        bool multiplayer;
        int expected;   // index into the list, -1 none
    } cases[] = {
        {"10 against 30", {{30.0f, NONE}, {10.0f, NONE}}, false, 1},
        {"only one at 40", {{40.0f, NONE}}, false, -1},
        {"one at 39.9", {{39.9f, NONE}}, false, 0},
        {"computer-driven", {{10.0f, AI}, {30.0f, NONE}}, false, 1},
        {"not owned", {{10.0f, NOT_OWNED}, {30.0f, NONE}}, false, 1},
        {"not drivable", {{10.0f, NOT_DRIVABLE}, {30.0f, NONE}}, false, 1},
        {"inactive", {{10.0f, INACTIVE}, {30.0f, NONE}}, false, 1},
        {"remote-driven in multiplayer", {{10.0f, REMOTE}, {30.0f, NONE}}, true, 1},
        {"remote byte alone", {{10.0f, REMOTE}, {30.0f, NONE}}, false, 0},
        {"tie", {{20.0f, NONE}, {20.0f, NONE}}, false, 0},
    };
    const vm::Float3 point{100.0f, 0.0f, -50.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<strOwnVehicle>> vehicles;
        Physics.m_dwTrucks = 0;
        for (size_t i = 0; i < c.list.size(); ++i) {
            const Vehicle& v = c.list[i];
            auto own = std::make_unique<strOwnVehicle>();
            strObject& object = *own->object;
            // Each in a direction of its own, high above the point: only the
            // ground plane counts.
            const float dx[] = {1.0f, 0.0f, -1.0f, 0.0f}, dz[] = {0.0f, 1.0f, 0.0f, -1.0f};
            object.vPosition = vm::Float3{point.x + v.distance * dx[i % 4], 300.0f, point.z + v.distance * dz[i % 4]};
            object.bActive = v.flags & INACTIVE ? 0 : 1;
            object.bAIVehicle = v.flags & AI ? 1 : 0;
            object.bPlayerInside = v.flags & REMOTE ? 1 : 0;
            own->truck.bOwned = v.flags & NOT_OWNED ? 0 : 1;
            own->truck.player_can_drive = v.flags & NOT_DRIVABLE ? 0 : 1;
            Physics.m_hTrucks[Physics.m_dwTrucks++] = &object;
            vehicles.push_back(std::move(own));
        }
        Multi.m_bMultiOn = c.multiplayer ? 1 : 0;
        strObject* chosen = ChooseTabletVehicle(point);
        EXPECT_EQ(chosen, c.expected < 0 ? nullptr : vehicles[static_cast<size_t>(c.expected)]->object.get());
        Physics.m_dwTrucks = 0;
    }
}

// The map picture: the menu's white rectangle at the map's place, then the
// title; with the cursor off the picture nothing else on page 81, ">MP11"
// on page 82.
TEST_F(MenuTabletMap, CursorOffThePicture)
{
    // The menu's white rectangle as if made (no device here).
    ERect& picture = Menu.m_Darken;
    auto made = [&picture] {
        std::snprintf(picture.m_TextureName, sizeof(picture.m_TextureName), "bialy.tga");
        picture.m_bCreated = 1;
    };
    Open(PAGE_TABLET_FIELDS, MAP_RIGHT + 10.0f, MAP_MIDDLE_Y);
    made();
    EXPECT_EQ(Menu.m_bMapOnPage, 1);
    Menu.m_MapRect = strScreenRect{};
    m_Recorder->Clear();
    DrawTabletFields(Menu);
    EXPECT_FLOAT_EQ(Menu.m_MapRect.left, MAP_LEFT);
    const strHudCall map = HudPicture("bialy.tga", MAP_LEFT, MAP_TOP, MAP_RIGHT, MAP_BOTTOM, 0xFFFFFFFFu);
    ExpectCalls(PageCalls(), {map, MapTitle()}, "page 81");

    Open(PAGE_TABLET_VEHICLES, MAP_RIGHT + 10.0f, MAP_MIDDLE_Y);
    made();
    m_Recorder->Clear();
    DrawTabletVehicles(Menu);
    ExpectCalls(PageCalls(), {map, MapTitle(), Column("No vehicle", 0, 0)}, "page 82");
    picture.m_bCreated = 0;

    // Without the rectangle the map's place is still stored.
    Menu.m_MapRect = strScreenRect{};
    m_Recorder->Clear();
    DrawTabletVehicles(Menu);
    EXPECT_FLOAT_EQ(Menu.m_MapRect.bottom, MAP_BOTTOM);
    ExpectCalls(PageCalls(), {MapTitle(), Column("No vehicle", 0, 0)}, "no rectangle");
}

// Page 81 over a field and over an orchard (cursor on the picture's middle,
// the world's origin): the lines 16 SY apart, crop lines 20 SY further in.
TEST_F(MenuTabletMap, FieldLines)
{
    OneField(1);
    Open(PAGE_TABLET_FIELDS, MAP_MIDDLE_X, MAP_MIDDLE_Y);
    PlantMgr.m_FieldState[0].fPloughed = 0.5f;
    m_Recorder->Clear();
    DrawTabletFields(Menu);
    ExpectCalls(PageCalls(),
                {MapTitle(), Column("Field", 0, 0), Column("Owner: Yours", 20, 16), Column("Area: 2.50 ha", 20, 32),
                 Column("Soil: B", 20, 48), Column("Ploughed: 50.00%", 20, 64), Column("Cultivated: 0.00%", 20, 80),
                 Column("Treated: 0.00% / 0.00%", 20, 96), Column("Sown: 0.00%", 20, 112)},
                "half ploughed");

    std::snprintf(Menu.m_szGoodNames[2], MENU_TEXT_CHARS, "Barley");
    FieldState& state = PlantMgr.m_FieldState[0];
    state.fCrop[2] = 0.25f;
    state.fRipe = 0.1f;
    state.fCut = 0.05f;
    state.fTreated = 0.5f;
    state.fZero = 0.125f;
    m_Recorder->Clear();
    DrawTabletFields(Menu);
    std::vector<strHudCall> calls = PageCalls();
    ASSERT_EQ(calls.size(), 13u);
    ExpectCalls({calls.begin() + 7, calls.end()},
                {Column("Treated: 50.00% / 12.50%", 20, 96), Column("Sown: 0.00%", 20, 112),
                 Column("Crops:", 20, 128), Column("Barley: 25.00%", 40, 144), Column("Growing: 10.00%", 20, 160),
                 Column("Cut: 5.00%", 20, 176)},
                "crops");

    // An orchard: 12 trees of kind 0, 3 of kind 2, one of kind 8 (not
    // counted though defined) and empty slots.
    OneField(0);
    PlantMgr.m_Orchards[0].bIsOrchard = 1;
    std::vector<strDrzewko> trees(20);
    for (size_t i = 0; i < trees.size(); ++i)
        trees[i].byKind = i < 12 ? 0 : (i < 15 ? 2 : (i == 15 ? 8 : NO_TREE));
    PlantMgr.m_pOrchardTrees[0] = trees.data();
    PlantMgr.m_Orchards[0].dwTrees = static_cast<uint32_t>(trees.size());
    const uint32_t defs = TreeDefs::dwDefs;
    TreeDefs::dwDefs = 9;
    std::snprintf(TreeDefs::Defs[0].szName, TREE_DEF_NAME_CHARS, "Apple");
    std::snprintf(TreeDefs::Defs[2].szName, TREE_DEF_NAME_CHARS, "Cherry");
    m_Recorder->Clear();
    DrawTabletFields(Menu);
    ExpectCalls(PageCalls(),
                {MapTitle(), Column("Orchard", 0, 0), Column("Owner: Not yours", 20, 16),
                 Column("Area: 2.50 ha", 20, 32), Column("Soil: B", 20, 48),
                 Column("Treated: 0.00% / 0.00%", 20, 64), Column("Crops:", 20, 80), Column("Apple: 12", 20, 96),
                 Column("Cherry: 3", 20, 112)},
                "orchard");
    PlantMgr.m_pOrchardTrees[0] = nullptr;
    PlantMgr.m_Orchards[0] = strOrchard{};
    TreeDefs::Defs[0].szName[0] = TreeDefs::Defs[2].szName[0] = '\0';
    TreeDefs::dwDefs = defs;
}

// Page 82 over an own tractor: its lines, and a click chooses it.
TEST_F(MenuTabletMap, VehicleLinesAndClick)
{
    strOwnVehicle tractor;
    std::snprintf(tractor.dsc->name, sizeof(tractor.dsc->name), "Tractor01");
    tractor.dsc->BHP = 120.7f;
    tractor.dsc->CVT = 1;
    tractor.truck.traktor = 1;
    tractor.truck.bOwned = 1;
    tractor.truck.player_can_drive = 1;
    tractor.object->bActive = 1;
    tractor.object->vPosition = vm::Float3{5.0f, 0.0f, 5.0f};
    Physics.m_hTrucks[0] = tractor.object.get();
    Physics.m_dwTrucks = 1;
    Open(PAGE_TABLET_VEHICLES, MAP_MIDDLE_X, MAP_MIDDLE_Y);
    const float lines = COLUMN_X + 20.0f * CHudRecorder::SY + 80.0f * CHudRecorder::SX;
    const struct {
        uint8_t cvt, cvt2;
        const char* gearbox;
    } gearboxes[] = {{0, 1, "Gearbox: Manual."}, {1, 0, "Gearbox: CVT."}, {1, 1, "Gearbox: CVT two."}};
    for (const auto& g : gearboxes) {
        tractor.dsc->CVT = g.cvt;
        tractor.dsc->CVT2 = g.cvt2;
        m_Recorder->Clear();
        DrawTabletVehicles(Menu);
        ExpectCalls(PageCalls(),
                    {MapTitle(), Column("Drive Tractor01.", 0, 0), HudText("Tractor.", lines, 180.0f, C0, 12, 0),
                     HudText("120 hp.", lines, 202.5f, C0, 12, 0), HudText(g.gearbox, lines, 225.0f, C0, 12, 0),
                     HudText("Click to drive", COLUMN_X + 20.0f * CHudRecorder::SY, 270.0f, C0, 12, 0)},
                    g.gearbox);
    }
    EXPECT_EQ(Menu.m_pChosenVehicle, nullptr);
    // Held from an earlier frame: no click.
    Menu.m_bButtonDown = 1;
    Menu.m_bButtonWasDown = 1;
    DrawTabletVehicles(Menu);
    EXPECT_EQ(Menu.m_pChosenVehicle, nullptr);
    // A click over an empty map area changes nothing.
    Menu.m_bButtonWasDown = 0;
    Menu.m_fCursorX = MAP_LEFT + 1.0f;
    DrawTabletVehicles(Menu);
    EXPECT_EQ(Menu.m_pChosenVehicle, nullptr);
    Menu.m_fCursorX = MAP_MIDDLE_X;
    DrawTabletVehicles(Menu);
    EXPECT_EQ(Menu.m_pChosenVehicle, tractor.object.get());
    Menu.m_bButtonDown = 0;
    Physics.m_hTrucks[0] = nullptr;
}

// The right button over the map acts once per press: it removes an active
// pointer; with none it probes the ground, and a missed probe sets nothing.
TEST_F(MenuTabletMap, RightClickOncePerPress)
{
    Open(PAGE_TABLET_FIELDS, MAP_MIDDLE_X, MAP_MIDDLE_Y);
    g_ActionContext.bDirectionPointerActive = 1;
    Mouse.m_State.buttons[1] = 1;
    const int removed = LoggedCount("Usuwam IngameDirectionPointer");
    const int wanted = LoggedCount("Chce ustawic IngameDirectionPointer");
    const int hit = LoggedCount("Jest promien do ziemi, ustawiam!");
    Menu.UpdateTabletMapCursor();
    EXPECT_EQ(g_ActionContext.bDirectionPointerActive, 0);
    EXPECT_EQ(LoggedCount("Usuwam IngameDirectionPointer"), removed + 1);
    Menu.UpdateTabletMapCursor();   // still held
    EXPECT_EQ(LoggedCount("Chce ustawic IngameDirectionPointer"), wanted);
    Mouse.m_State.buttons[1] = 0;
    Menu.UpdateTabletMapCursor();
    EXPECT_EQ(Menu.m_bRightLatch, 0);
    // No world: the probe finds nothing.
    Mouse.m_State.buttons[1] = 1;
    g_ActionContext.vDirectionPointer = vm::Float3{1.0f, 2.0f, 3.0f};
    Menu.UpdateTabletMapCursor();
    EXPECT_EQ(LoggedCount("Chce ustawic IngameDirectionPointer"), wanted + 1);
    EXPECT_EQ(LoggedCount("Jest promien do ziemi, ustawiam!"), hit);
    EXPECT_EQ(g_ActionContext.bDirectionPointerActive, 0);
    EXPECT_EQ(g_ActionContext.vDirectionPointer.x, 1.0f);
    EXPECT_EQ(Menu.m_bRightLatch, 1);
}

// Over ground the pointer goes 2 above the hit, in free play only; a career
// game only logs.
TEST_F(MenuTabletMap, PointerOnTheGroundInFreePlayOnly)
{
    Physics.Create();
    strObject ground{};
    ground.ObjectType = OBJECT_MESH;
    ground.bActive = 1;
    ground.bTerrain = 1;
    ground.vPosition = vm::Float3{0.0f, -990.0f, 0.0f};   // the top at y 10
    ground.vScale = vm::Float3{1.0f, 1.0f, 1.0f};
    InitOrientation(&ground.Orientation);
    ground.vMeshMin = vm::Float3{-1000.0f, -1000.0f, -1000.0f};
    ground.vMeshMax = vm::Float3{1000.0f, 1000.0f, 1000.0f};
    Physics.AddBoxBody(&ground);
    // The world point a quarter in from the top-left: (-950, 0, 950) at zoom 1,
    // within the ground at zoom 4: (-237.5, 0, 237.5).
    CPAutoMap::m_fZoom = 4.0f;
    Open(PAGE_TABLET_FIELDS, MAP_LEFT + 0.25f * (MAP_RIGHT - MAP_LEFT), MAP_TOP + 0.25f * (MAP_BOTTOM - MAP_TOP));
    const int hit = LoggedCount("Jest promien do ziemi, ustawiam!");
    for (int freePlay : {0, 1}) {
        SCOPED_TRACE(freePlay);
        g_GameState.FreePlayFlag = freePlay;
        Menu.m_bRightLatch = 0;
        Mouse.m_State.buttons[1] = 1;
        Menu.UpdateTabletMapCursor();
        EXPECT_EQ(LoggedCount("Jest promien do ziemi, ustawiam!"), hit + 1 + freePlay);
        EXPECT_EQ(g_ActionContext.bDirectionPointerActive, freePlay);
    }
    EXPECT_NEAR(g_ActionContext.vDirectionPointer.x, -237.5f, 1e-3f);
    EXPECT_NEAR(g_ActionContext.vDirectionPointer.y, 12.0f, 1e-3f);
    EXPECT_NEAR(g_ActionContext.vDirectionPointer.z, 237.5f, 1e-3f);
    EXPECT_EQ(g_ActionContext.hDirectionPointer, nullptr);
    EXPECT_EQ(g_ActionContext.szDirectionPointer[0], '\0');
    EXPECT_NEAR(Menu.m_vMapCursor.x, -237.5f, 1e-3f);
    Physics.RemoveObjectBody(&ground);
    Physics.Delete();
}

// The remote order: within 40 of the seed shop, after the first career year
// or in free play, the line shows and a click opens page 60 at level 1.5.
TEST_F(MenuTabletMap, RemoteOrder)
{
    const struct {
        const char* what;
        int freePlay;
        uint32_t year;
        float shopX;
        int32_t kind;
        bool offered;
    } cases[] = {
        {"career, first year", 0, 0, 10.0f, 5, false},
        {"career, second year", 0, 1, 10.0f, 5, true},
        {"free play", 1, 0, 39.9f, 5, true},
        {"40 from the shop", 1, 0, 40.0f, 5, false},
        {"another station", 1, 0, 10.0f, 4, false},
    };
    const strHudCall line = HudText("Left button: order from the shop.", COLUMN_X, 638.0f * CHudRecorder::SY, C0, 12, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_GameState.FreePlayFlag = c.freePlay;
        Env.m_dwYear = c.year;
        CStations::m_Stations[0] = strStation{nullptr, vm::Float3{c.shopX, 50.0f, 0.0f}, c.kind, 5.0f};
        CStations::m_dwStations = 1;
        Open(PAGE_TABLET_FIELDS, MAP_MIDDLE_X, MAP_MIDDLE_Y);
        m_Recorder->Clear();
        Menu.UpdateTabletMapCursor();
        std::vector<strHudCall> want;
        if (c.offered)
            want.push_back(line);
        ExpectCalls(m_Recorder->Calls(), want, c.what);
        Menu.m_bButtonDown = 1;
        Menu.m_bButtonWasDown = 0;
        Menu.UpdateTabletMapCursor();
        Menu.m_bButtonDown = 0;
        EXPECT_EQ(Menu.m_iPage, c.offered ? PAGE_SHOP_SEEDS : PAGE_TABLET_FIELDS);
        EXPECT_EQ(Menu.PriceLevel, c.offered ? 1.5f : 1.0f);
        if (c.offered) {
            EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
        }
        Menu.Off();
    }
}

// The hover label is drawn above the cursor, on the picture or off it.
TEST_F(MenuTabletMap, HoverLabel)
{
    std::snprintf(CPAutoMap::m_szHoverLabel, sizeof(CPAutoMap::m_szHoverLabel), "Shop");
    Open(PAGE_TABLET_FIELDS, MAP_RIGHT + 10.0f, 300.0f);
    m_Recorder->Clear();
    Menu.UpdateTabletMapCursor();
    ExpectCalls(m_Recorder->Calls(), {HudText("Shop", MAP_RIGHT + 10.0f, 300.0f - 22.5f, HIGHLIGHT, 12, 1)}, "label");
    CPAutoMap::m_szHoverLabel[0] = '\0';
}

} // namespace
