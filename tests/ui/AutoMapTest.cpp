// The GPS map's rules without a device: the tablet view's centre limits, the
// GPS view's re-render decision, the icon sizes, the hover label under the
// tablet's map cursor, and the tablet's wheel and edge scrolling.
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "farm/Stations.h"
#include "multiplayer/Multi.h"
#include "player/Player.h"
#include "tests/TextKeysScope.h"
#include "ui/AutoMap.h"
#include "ui/Menu.h"
#include "ui/MenuTablet.h"
#include "ui/Panel.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// These tests run the GPS map and the tablet's map page by calling their code directly, with no
// device. Map state is held in statics of CPAutoMap and in globals such as Menu, Multi, Player and
// g_Settings, so a test writes its inputs there, makes one call and reads the result back from the
// same places. Because that state outlives a test, SetUp gives each one a known start and TearDown
// clears what could reach other suites. m_bDrawnForTablet links the parts: a tablet render sets
// it, while zooming, scrolling or showing the page clears it to ask for a new picture.
class AutoMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before the first change below, so TearDown can put back the whole struct,
        // including the UI scales that the scrolling test alters.
        m_Settings = g_Settings;
        ClearStations();
        CPAutoMap::m_iZoomLevel = 0;
        CPAutoMap::m_fZoom = 1.0f;
        CPAutoMap::m_vCenter = {0.0f, 0.0f, 0.0f};
        CPAutoMap::m_fPulse = 0.0f;
        CPAutoMap::m_bTabletView = 0;
        CPAutoMap::m_szHoverLabel[0] = 0;
        TABLET_MAP_EXTENT = TABLET_MAP_EXTENT_DEFAULT;
        g_Settings.WorldIndex = 0;
        g_Settings.FruitWorldStarted = 0;
        Multi.m_bMultiOn = 0;
        Multi.m_iLocalPlayer = 0;
        // Slot 0 is cleared too, although m_iLocalPlayer makes it the player's own slot.
        for (strMultiAvatar& a : Multi.m_Avatars)
            a = strMultiAvatar{};
        Panel.m_bPanelsHidden = 0;
        Menu.m_bMapOnPage = 0;
        Menu.m_vMapCursor = {0.0f, 0.0f, 0.0f};
        MainGame.m_StartupFrames = 0;
        Player.m_vPosition = {0.0f, 0.0f, 0.0f};
        Player.m_vPrevForward = {0.0f, 0.0f, 1.0f};
    }

    void TearDown() override
    {
        ClearStations();
        for (strMultiAvatar& a : Multi.m_Avatars)
            a = strMultiAvatar{};
        Multi.m_bMultiOn = 0;
        Menu.m_bMapOnPage = 0;
        MainGame.m_StartupFrames = 0;
        TABLET_MAP_EXTENT = TABLET_MAP_EXTENT_DEFAULT;
        CPAutoMap::m_iZoomLevel = 0;
        CPAutoMap::m_fZoom = 1.0f;
        CPAutoMap::m_vCenter = {0.0f, 0.0f, 0.0f};
        CPAutoMap::m_bTabletView = 0;
        g_Settings = m_Settings;
    }

    static void ClearStations()
    {
        for (strStation& s : CStations::m_Stations)
            s = strStation{};
    }

    // The station gets a non-null object from the engine's pool, a different one for each slot.
    // The object itself is not set up; kind and position come from the station entry.
    static void AddStation(int slot, int32_t kind, float x, float z)
    {
        strStation& s = CStations::m_Stations[slot];
        s.hObject = &Engine.m_hObjects[100 + slot];
        s.kind = kind;
        s.vPosition = {x, 0.0f, z};
    }

    // One tablet render at the zoom level with the cursor at (x, z).
    static std::string HoverAt(int32_t level, float x, float z)
    {
        // This flag makes Render draw the tablet view even with the panels hidden. It stays set
        // after the call.
        Menu.m_bMapOnPage = 1;
        // Only the level is set: Render derives the factor from it, which is why the label ranges
        // in the tests shrink as the level rises.
        CPAutoMap::m_iZoomLevel = level;
        Menu.m_vMapCursor = {x, 0.0f, z};
        CPAutoMap::Render();
        // Returned as a std::string, so the text survives the next Render, which rewrites the
        // buffer.
        return CPAutoMap::m_szHoverLabel;
    }

    strEngineSettings m_Settings;
};

TEST_F(AutoMap, TheCentreStaysWhereTheViewKeepsInsideTheWorld)
{
    // Level and factor are both given because ClampCenter runs here without a Render to bring them
    // into step. The limit is (extent - extent / zoom) / 2 either way on x and z; height passes
    // through except at level 0.
    struct strCase {
        int32_t level;
        float zoom, extent;
        vm::Float3 centre, expected;
    };
    const strCase cases[] = {
        // Level 0 always looks at the origin.
        {0, 1.0f, 3800.0f, {500.0f, 7.0f, -300.0f}, {0.0f, 0.0f, 0.0f}},
        // Factor 4: L = (3800 - 950) / 2 = 1425; (2340 - 585) / 2 = 877.5.
        {6, 4.0f, 3800.0f, {5000.0f, 7.0f, -5000.0f}, {1425.0f, 7.0f, -1425.0f}},
        {6, 4.0f, 3800.0f, {-1400.0f, 0.0f, 1000.0f}, {-1400.0f, 0.0f, 1000.0f}},
        {6, 4.0f, 2340.0f, {-5000.0f, 0.0f, 900.0f}, {-877.5f, 0.0f, 877.5f}},
        // Factor 2: (3800 - 1900) / 2 = 950.
        {2, 2.0f, 3800.0f, {1000.0f, 0.0f, -949.0f}, {950.0f, 0.0f, -949.0f}},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.level);
        CPAutoMap::m_iZoomLevel = c.level;
        CPAutoMap::m_fZoom = c.zoom;
        TABLET_MAP_EXTENT = c.extent;
        CPAutoMap::m_vCenter = c.centre;
        // Clamps m_vCenter in place, each axis on its own: in the last case x is cut from 1000 to
        // 950 while z stays at -949, just inside.
        CPAutoMap::ClampCenter();
        EXPECT_FLOAT_EQ(CPAutoMap::m_vCenter.x, c.expected.x);
        EXPECT_FLOAT_EQ(CPAutoMap::m_vCenter.y, c.expected.y);
        EXPECT_FLOAT_EQ(CPAutoMap::m_vCenter.z, c.expected.z);
    }
}

TEST_F(AutoMap, TheGpsViewKeepsItsPictureOnlyWhileThePlayerStandsStillAfterFrame40)
{
    // moved is the player's x against a last x of 0, and turned is the x part of the heading
    // against a last one of 0.
    struct strCase {
        const char* what;
        uint32_t frame;
        float moved, turned;
        bool multi, keeps;
    };
    const strCase cases[] = {
        {"frame 41, still", 41, 0.0f, 0.0f, false, true},
        {"frame 41, small moves", 41, 0.09f, 0.03f, false, true},
        {"frame 40", 40, 0.0f, 0.0f, false, false},
        {"moved 0.1", 41, 0.1f, 0.0f, false, false},
        {"turned 0.04", 41, 0.0f, 0.04f, false, false},
        {"multiplayer", 41, 0.0f, 0.0f, true, false},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.what);
        MainGame.m_StartupFrames = c.frame;
        Multi.m_bMultiOn = c.multi ? 1 : 0;
        // The last x is 0 so that the difference is exactly the table's value. Starting from 100,
        // 100.1 - 100 rounds to slightly less than 0.1 in float and would blur the limit.
        CPAutoMap::m_vLastPos = {0.0f, 5.0f, 200.0f};
        CPAutoMap::m_vLastDir = {0.0f, 0.0f, 1.0f};
        EXPECT_EQ(CPAutoMap::KeepsGpsPicture({c.moved, 5.0f, 200.0f}, {c.turned, 0.0f, 1.0f}), c.keeps);
    }
    Multi.m_bMultiOn = 0;

    // Through a frame: a kept picture leaves the last place, a render takes
    // the new one; the heading is measured in the ground plane.
    Player.m_vPrevForward = {0.0f, -3.0f, 2.0f};
    // The step of 0.05 is small enough to keep the picture, so the frame number alone decides
    // between the two passes.
    for (uint32_t frame : {41u, 40u}) {
        MainGame.m_StartupFrames = frame;
        CPAutoMap::m_vLastPos = {100.0f, 5.0f, 200.0f};
        CPAutoMap::m_vLastDir = {0.0f, 0.0f, 1.0f};
        Player.m_vPosition = {100.05f, 5.0f, 200.0f};
        CPAutoMap::Render();
        EXPECT_FLOAT_EQ(CPAutoMap::m_vLastPos.x, frame == 41 ? 100.0f : 100.05f) << frame;
        // Without its height the forward (0, -3, 2) becomes (0, 0, 2), and at unit length (0, 0,
        // 1). With the height left in, z would be 2 / sqrt(13), about 0.55, and frame 41 would
        // count as a turn.
        EXPECT_FLOAT_EQ(CPAutoMap::m_vLastDir.z, 1.0f);
    }
    // Panels hidden and no tablet page: nothing at all.
    Panel.m_bPanelsHidden = 1;
    // The frame is still 40 and the player is 200 away, so any GPS render would take the new
    // place; the old x proves that Render left early.
    Player.m_vPosition = {300.0f, 5.0f, 200.0f};
    CPAutoMap::Render();
    EXPECT_FLOAT_EQ(CPAutoMap::m_vLastPos.x, 100.05f);
    // A tablet render asks the next GPS view to render.
    Menu.m_bMapOnPage = 1;
    CPAutoMap::Render();
    // A last x of 9999 lies far from the player, so the next comparison sees a large move and
    // draws.
    EXPECT_FLOAT_EQ(CPAutoMap::m_vLastPos.x, 9999.0f);
    EXPECT_EQ(CPAutoMap::m_bDrawnForTablet, 1);
}

TEST_F(AutoMap, IconSizesByViewAndWorldTheTabletDividingByTheZoom)
{
    struct strCase {
        bool tablet;
        int32_t world;
        bool fruit;
        float pulse;
        EMapIcon icon;
        float size;
    };
    // The sine is 1 here, so the arrow shows its full swing: 60 at pulse 0 and 70 at this one,
    // which fits 60 + 10 x sin(pulse).
    const float halfPi = 1.5707964f;
    // The GPS rows change world to show that it has no effect there. On the tablet, Place is 52 on
    // world 0 and 40 on the others, while Vehicle keeps 52 on world 1.
    const strCase cases[] = {
        {false, 0, false, 0.0f, EMapIcon::PlayerArrow, 8.0f},
        {false, 2, true, 0.0f, EMapIcon::Target, 8.0f},
        {false, 0, false, 0.0f, EMapIcon::Place, 10.0f},
        {true, 0, false, 0.0f, EMapIcon::PlayerArrow, 60.0f},
        {true, 0, false, halfPi, EMapIcon::PlayerArrow, 70.0f},
        {true, 0, false, 0.0f, EMapIcon::Target, 64.0f},
        {true, 2, true, 0.0f, EMapIcon::Target, 40.0f},
        {true, 0, false, 0.0f, EMapIcon::Place, 52.0f},
        {true, 1, false, 0.0f, EMapIcon::Place, 40.0f},
        {true, 2, true, 0.0f, EMapIcon::Place, 40.0f},
        {true, 1, false, 0.0f, EMapIcon::Vehicle, 52.0f},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tablet << " world " << c.world << " icon " << int(c.icon));
        CPAutoMap::m_bTabletView = c.tablet ? 1 : 0;
        g_Settings.WorldIndex = c.world;
        g_Settings.FruitWorldStarted = c.fruit ? 1 : 0;
        CPAutoMap::m_fPulse = c.pulse;
        EXPECT_FLOAT_EQ(CPAutoMap::IconSize(c.icon), c.size);
    }
    CPAutoMap::m_fZoom = 4.0f;
    CPAutoMap::m_bTabletView = 1;
    // 52 / 4 = 13, so an icon keeps its size on screen as the map grows. The GPS view below
    // ignores the factor, which is still 4.
    EXPECT_FLOAT_EQ(CPAutoMap::DrawnHalfSize(52.0f), 13.0f);
    CPAutoMap::m_bTabletView = 0;
    EXPECT_FLOAT_EQ(CPAutoMap::DrawnHalfSize(10.0f), 10.0f);
}

TEST_F(AutoMap, TheHoverLabelNamesTheNearestIconUnderTheCursor)
{
    testsupport::CTextKeysScope keys;
    // The texts begin in lower case on purpose: the label raises the first letter of a station's
    // name, but shows a player's name as it is.
    keys.Add({">MS21=bank of the valley", ">MS22=machine store", ">SI22=barn"});
    // Zoom level 2 (factor 2): within 26 of the cursor on the alps world.
    AddStation(0, STATION_BANK, 20.0f, 0.0f);
    // 15 away against the bank's 20, so the later table entry wins by distance.
    AddStation(1, STATION_MACHINE_STORE, 0.0f, -15.0f);
    EXPECT_EQ(HoverAt(2, 0.0f, 0.0f), "Machine store");
    // A tie: the earlier in the table.
    AddStation(1, STATION_MACHINE_STORE, -20.0f, 0.0f);
    EXPECT_EQ(HoverAt(2, 0.0f, 0.0f), "Bank of the valley");
    // 26 away is not nearer than the size; at level 0 it is (52).
    EXPECT_EQ(HoverAt(2, 46.0f, 0.0f), "");
    // The bank at x 20 is 26 from the cursor: not below 52 / 2 = 26, but below 52 / 1.
    EXPECT_EQ(HoverAt(0, 46.0f, 0.0f), "Bank of the valley");
    // On another world the size is 40 / zoom.
    g_Settings.WorldIndex = 1;
    // 40 / 2 = 20, and the bank is 20.5 away here, then 19.5.
    EXPECT_EQ(HoverAt(2, 40.5f, 0.0f), "");
    EXPECT_EQ(HoverAt(2, 39.5f, 0.0f), "Bank of the valley");
    g_Settings.WorldIndex = 0;
    // A workshop has no icon and no name.
    ClearStations();
    AddStation(0, STATION_HOME_WORKSHOP, 0.0f, 0.0f);
    EXPECT_EQ(HoverAt(0, 0.0f, 0.0f), "");

    // A remote player in range replaces the station's name; the own slot
    // never shows, and outside multiplayer no player does.
    AddStation(1, STATION_STORAGE, 5.0f, 0.0f);
    Multi.m_Avatars[1] = strMultiAvatar{};
    Multi.m_Avatars[1].bActive = 1;
    std::snprintf(Multi.m_Avatars[1].szName, AVATAR_NAME_CHARS, "%s", "anna");
    Multi.m_Avatars[1].vPosition = {0.0f, 0.0f, 20.0f};
    // The own slot copies an active player and is then put 1 from the cursor, nearer than anyone
    // else, so only the rule about the own slot can keep it out.
    Multi.m_Avatars[0] = Multi.m_Avatars[1];
    std::snprintf(Multi.m_Avatars[0].szName, AVATAR_NAME_CHARS, "%s", "self");
    Multi.m_Avatars[0].vPosition = {0.0f, 0.0f, 1.0f};
    EXPECT_EQ(HoverAt(0, 0.0f, 0.0f), "Barn");
    Multi.m_bMultiOn = 1;
    // Anna is 20 away and the barn 5: a player wins over a nearer station.
    EXPECT_EQ(HoverAt(0, 0.0f, 0.0f), "anna");
    // Anna is now 53 away and out of range; the barn, about 33.4 away, is still within 52.
    EXPECT_EQ(HoverAt(0, 0.0f, -33.0f), "Barn");
}

TEST_F(AutoMap, TheTabletWheelAndEdgesZoomAndScrollTheMap)
{
    const strEngineSettings settings = g_Settings;
    g_Settings.UIScaleX = 1.0f;
    g_Settings.UIScaleY = 1.0f;
    Menu.m_fTabletLeft = 100.0f, Menu.m_fTabletRight = 900.0f;
    Menu.m_fTabletTop = 50.0f, Menu.m_fTabletBottom = 650.0f;
    // The cursor is well inside the tablet, so no edge scrolls and the wheel alone can clear the
    // mark.
    Menu.m_fCursorX = 500.0f, Menu.m_fCursorY = 300.0f;
    Menu.m_fLastWheel = 0.0f;
    Engine.m_FrameTime = 0.1f;
    const double savedWheel = Mouse.m_State.wheel;

    // The wheel: one level a step of at least 1, within 0..6.
    struct strWheel {
        double wheel;
        int32_t level;
        bool marked;
    };
    // Steps are measured from the wheel value at the last zoom. 0.5 is too small and leaves that
    // value at 0, so 1.0 counts as a full step; 5.0 is 4 further but still moves one level. At
    // level 0 another step down changes nothing, yet still asks for a new picture.
    const strWheel steps[] = {{0.5, 0, false}, {1.0, 1, true}, {5.0, 2, true}, {4.5, 2, false},
                              {3.0, 1, true},  {0.0, 0, true}, {-1.0, 0, true}};
    for (const strWheel& s : steps) {
        SCOPED_TRACE(s.wheel);
        CPAutoMap::m_bDrawnForTablet = 1;
        Mouse.m_State.wheel = s.wheel;
        Menu.ScrollTabletMap();
        EXPECT_EQ(CPAutoMap::m_iZoomLevel, s.level);
        EXPECT_EQ(CPAutoMap::m_bDrawnForTablet, s.marked ? 0 : 1);
    }
    CPAutoMap::m_iZoomLevel = 6;
    Menu.m_fLastWheel = 0.0f;
    Mouse.m_State.wheel = 1.0;
    Menu.ScrollTabletMap();
    EXPECT_EQ(CPAutoMap::m_iZoomLevel, 6);

    // The edges: d = 0.1 x 900 / zoom 2 = 45; left and top within 16, right
    // and bottom within 24.
    CPAutoMap::m_fZoom = 2.0f;
    // The level is still 6, but the distance follows m_fZoom: a factor of 4 would give 22.5
    // instead of 45.
    struct strEdge {
        float x, y;
        float dx, dz;
    };
    // Each limit is tried on both sides: 116 is 16 from the left edge and scrolls, 117 does not;
    // 876 is 24 from the right edge and scrolls, 875 does not. The top edge raises z, the bottom
    // lowers it, and a corner moves both axes.
    const strEdge edges[] = {
        {116.0f, 300.0f, -45.0f, 0.0f}, {117.0f, 300.0f, 0.0f, 0.0f},  {500.0f, 66.0f, 0.0f, 45.0f},
        {876.0f, 300.0f, 45.0f, 0.0f},  {875.0f, 300.0f, 0.0f, 0.0f},  {500.0f, 626.0f, 0.0f, -45.0f},
        {100.0f, 50.0f, -45.0f, 45.0f},
    };
    for (const strEdge& e : edges) {
        SCOPED_TRACE(::testing::Message() << e.x << ", " << e.y);
        // Put back for each case, because scrolling adds to the centre.
        CPAutoMap::m_vCenter = {10.0f, 0.0f, 20.0f};
        // The wheel has not moved since the last call, so only an edge can clear this mark.
        CPAutoMap::m_bDrawnForTablet = 1;
        Menu.m_fCursorX = e.x, Menu.m_fCursorY = e.y;
        Menu.ScrollTabletMap();
        EXPECT_FLOAT_EQ(CPAutoMap::m_vCenter.x, 10.0f + e.dx);
        EXPECT_FLOAT_EQ(CPAutoMap::m_vCenter.z, 20.0f + e.dz);
        EXPECT_EQ(CPAutoMap::m_bDrawnForTablet, e.dx == 0.0f && e.dz == 0.0f ? 1 : 0);
    }

    // Showing the map under a tablet page asks for a new picture.
    CPAutoMap::m_bDrawnForTablet = 1;
    ShowMapUnderTablet(Menu);
    EXPECT_EQ(Menu.m_bMapOnPage, 1);
    EXPECT_EQ(CPAutoMap::m_bDrawnForTablet, 0);

    Mouse.m_State.wheel = savedWheel;
    Engine.m_FrameTime = 0.0f;
    g_Settings = settings;
}

} // namespace
