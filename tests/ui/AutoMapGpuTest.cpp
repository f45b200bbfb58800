// The GPS map drawn on the headless device into its own target, on a world
// the test writes by direct call (no terrain): stations, fields with their
// box objects and owned bytes, the player's pose. The target is read back
// (rows top first): the clear colour (184, 134, 11) where nothing lies, the
// player's arrow in the GPS view, a kept picture while the player stands
// still, and in the tablet view the icons where the map's own rule puts
// them and the field covers over their boxes.
#include "tests/render/frame/FrameTestSupport.h"

#include "core/actions/ActionContext.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "farm/PlantMgr.h"
#include "farm/Stations.h"
#include "multiplayer/Multi.h"
#include "platform/gpu/Context.h"
#include "player/Player.h"
#include "ui/AutoMap.h"
#include "ui/Menu.h"
#include "ui/MenuTablet.h"
#include "ui/Panel.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 180;
constexpr int SIZE = static_cast<int>(AUTOMAP_SIZE);
// The sample icons' plaque colours: the bank's and the machine store's.
constexpr uint8_t BANK_RGB[3] = {40, 140, 70};
constexpr uint8_t STORE_RGB[3] = {230, 120, 20};
// The field covers (alpha 128) over the clear colour: owned (40, 120, 230)
// and the others (90, 90, 90), each c x 128/255 + clear x 127/255.
constexpr uint8_t OWNED_COVER_RGB[3] = {112, 127, 121};
constexpr uint8_t OTHER_COVER_RGB[3] = {137, 112, 51};
constexpr uint8_t WHITE_RGB[3] = {255, 255, 255};
// The target's badge ("hud_car_target.tga").
constexpr uint8_t TARGET_RGB[3] = {200, 60, 60};

bool Near(const uint8_t* pixel, const uint8_t rgb[3], int tolerance)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(pixel[c]) - int(rgb[c])) > tolerance)
            return false;
    return true;
}

// Where pixels of a colour lie on the picture.
struct strSpot {
    int count = 0;
    float x = 0.0f, y = 0.0f;     // the centroid
    int top = SIZE, bottom = -1;  // rows
};

class AutoMapGpu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(frametest::CSceneDevice::Open("Tillvane GPS map test", WIDTH, HEIGHT, false));
    }
    static void TearDownTestSuite() { frametest::CSceneDevice::Close(); }

    void SetUp() override
    {
        m_World.Enter();
        m_Settings = g_Settings;
        g_Settings.WorldIndex = 0;
        g_Settings.FruitWorldStarted = 0;
        TABLET_MAP_EXTENT = TABLET_MAP_EXTENT_DEFAULT;
        ClearWorld();
        Player.m_vPosition = {0.0f, 0.0f, 0.0f};
        Player.m_vPrevForward = {0.0f, 0.0f, 1.0f};
        Panel.m_bPanelsHidden = 0;
        Menu.m_bMapOnPage = 0;
        Multi.m_bMultiOn = 0;
        g_ActionContext.bDirectionPointerActive = 0;
        CPAutoMap::Init();
    }

    void TearDown() override
    {
        if (CPAutoMap::m_hMarker)
            Engine.DeleteObject(CPAutoMap::m_hMarker);
        CPAutoMap::m_hMarker = nullptr;
        CPAutoMap::Release();
        ClearWorld();
        Menu.m_bMapOnPage = 0;
        g_Settings = m_Settings;
        m_World.Leave();
    }

    static void ClearWorld()
    {
        for (strStation& s : CStations::m_Stations)
            s = strStation{};
        for (int f = 0; f < MAX_GRASS; ++f) {
            PlantMgr.m_FieldState[f].pFieldMesh.store(nullptr);
            PlantMgr.m_Grass[f].bBought = 0;
            PlantMgr.m_Orchards[f].bIsOrchard = 0;
        }
    }

    static void AddStation(int slot, int32_t kind, float x, float z)
    {
        static strObject s_Objects[4] = {};
        strStation& s = CStations::m_Stations[slot];
        s.hObject = &s_Objects[slot];
        s.kind = kind;
        s.vPosition = {x, 0.0f, z};
    }

    // A field whose box object covers min..max (x, z) up to height 5.
    static void AddField(int field, float x0, float z0, float x1, float z1, bool owned)
    {
        static strObject s_Boxes[4] = {};
        strObject& box = s_Boxes[field];
        box = strObject{};
        box.bActive = 1;
        box.vWorldMin = {x0, 0.0f, z0};
        box.vWorldMax = {x1, 5.0f, z1};
        PlantMgr.m_FieldState[field].pFieldMesh.store(&box);
        PlantMgr.m_Grass[field].bBought = owned ? 1 : 0;
    }

    static std::vector<uint8_t> Render()
    {
        CPAutoMap::Render();
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(pImmediateContext->ReadTexture(CPAutoMap::m_pMapTex, 0, 0, &rgba));
        EXPECT_EQ(rgba.size(), size_t(SIZE) * SIZE * 4);
        if (rgba.size() != size_t(SIZE) * SIZE * 4)
            rgba.assign(size_t(SIZE) * SIZE * 4, 0);
        return rgba;
    }

    static const uint8_t* Pixel(const std::vector<uint8_t>& rgba, int x, int y)
    {
        return &rgba[(size_t(y) * SIZE + x) * 4];
    }

    static strSpot Find(const std::vector<uint8_t>& rgba, const uint8_t rgb[3], int tolerance)
    {
        strSpot spot;
        for (int y = 0; y < SIZE; ++y)
            for (int x = 0; x < SIZE; ++x)
                if (Near(Pixel(rgba, x, y), rgb, tolerance)) {
                    ++spot.count;
                    spot.x += float(x);
                    spot.y += float(y);
                    spot.top = std::min(spot.top, y);
                    spot.bottom = std::max(spot.bottom, y);
                }
        if (spot.count) {
            spot.x /= float(spot.count);
            spot.y /= float(spot.count);
        }
        return spot;
    }

    // The widest run of the colour on a row.
    static int RowWidth(const std::vector<uint8_t>& rgba, int y, const uint8_t rgb[3])
    {
        int count = 0;
        for (int x = 0; x < SIZE; ++x)
            count += Near(Pixel(rgba, x, y), rgb, 8) ? 1 : 0;
        return count;
    }

    // Where the map's rule puts a world point on the whole target.
    static void OnTarget(const vm::Float3& world, float& x, float& y)
    {
        strScreenRect rect;
        rect.left = 0.0f, rect.top = 0.0f, rect.right = float(SIZE), rect.bottom = float(SIZE);
        WorldToTabletMap(rect, world, x, y);
    }

    frametest::CLoadedWorld m_World;
    strEngineSettings m_Settings;
};

TEST_F(AutoMapGpu, TheGpsViewDrawsThePlayersArrowBelowTheMiddlePointingUp)
{
    ASSERT_NE(CPAutoMap::m_pMapTex, nullptr);
    ASSERT_NE(CPAutoMap::m_hMarker, nullptr);
    MainGame.m_StartupFrames = 10;
    // Facing +x: the picture turns with the player, the arrow still points up.
    for (const vm::Float3 forward : {vm::Float3{0.0f, 0.0f, 1.0f}, vm::Float3{1.0f, -0.5f, 0.0f}}) {
        SCOPED_TRACE(forward.x);
        Player.m_vPrevForward = forward;
        const std::vector<uint8_t> target = Render();
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{SIZE - 1, 0}, std::pair{0, SIZE - 1}})
            EXPECT_TRUE(Near(Pixel(target, x, y), AUTOMAP_CLEAR_RGB, 0)) << x << ", " << y;
        const strSpot arrow = Find(target, WHITE_RGB, 8);
        ASSERT_GT(arrow.count, 200);
        EXPECT_NEAR(arrow.x, SIZE / 2.0f, 8.0f);
        EXPECT_GT(arrow.top, SIZE / 2);
        // The head (wide) above the shaft (narrow).
        const int mid = (arrow.top + arrow.bottom) / 2;
        int head = 0, shaft = 0;
        for (int y = arrow.top; y <= arrow.bottom; ++y) {
            int& widest = y < mid ? head : shaft;
            widest = std::max(widest, RowWidth(target, y, WHITE_RGB));
        }
        EXPECT_GT(head, shaft * 2) << head << " " << shaft;
    }
}

TEST_F(AutoMapGpu, StandingStillAfterFrame40KeepsThePicture)
{
    AddStation(0, STATION_BANK, 0.0f, 60.0f);
    MainGame.m_StartupFrames = 41;
    const std::vector<uint8_t> first = Render();
    ASSERT_GT(Find(first, BANK_RGB, 3).count, 0);
    CStations::m_Stations[0].vPosition = {30.0f, 0.0f, 60.0f};
    EXPECT_EQ(Render(), first);
    // In frame 40 the same pose draws the station where it now is.
    MainGame.m_StartupFrames = 40;
    EXPECT_NE(Render(), first);
}

TEST_F(AutoMapGpu, TheTabletViewPutsIconsAndCoversWhereTheMapRuleSays)
{
    Menu.m_bMapOnPage = 1;
    AddStation(0, STATION_BANK, 1100.0f, 300.0f);
    AddStation(1, STATION_MACHINE_STORE, 1100.0f, -300.0f);
    AddField(0, -900.0f, -600.0f, -500.0f, -300.0f, true);
    AddField(1, -900.0f, 300.0f, -500.0f, 600.0f, false);
    struct strCase {
        int32_t level;
        vm::Float3 centre;
    };
    for (const strCase& c : {strCase{0, {0.0f, 0.0f, 0.0f}}, strCase{6, {1050.0f, 0.0f, 100.0f}}}) {
        SCOPED_TRACE(c.level);
        CPAutoMap::m_iZoomLevel = c.level;
        CPAutoMap::m_vCenter = c.centre;
        const std::vector<uint8_t> target = Render();
        EXPECT_EQ(CPAutoMap::m_bDrawnForTablet, 1);
        // The icon: 52 / zoom world units either side, a quarter of it on
        // the target is 52 / 3800 x 1024 / 4 pixels at every zoom.
        const float quarter = 52.0f / TABLET_MAP_EXTENT * float(SIZE) / 4.0f;
        float x = 0.0f, y = 0.0f;
        OnTarget(CStations::m_Stations[0].vPosition, x, y);
        const strSpot bank = Find(target, BANK_RGB, 3);
        ASSERT_GT(bank.count, 0);
        EXPECT_NEAR(bank.x, x, quarter);
        EXPECT_NEAR(bank.y, y, quarter);
        if (c.level != 0)
            continue;
        // No target while the pointer is off; placed on the map, at the
        // pointer's place.
        EXPECT_EQ(Find(target, TARGET_RGB, 3).count, 0);
        g_ActionContext.bDirectionPointerActive = 1;
        g_ActionContext.hDirectionPointer = nullptr;
        g_ActionContext.vDirectionPointer = {600.0f, 0.0f, -900.0f};
        const strSpot pointer = Find(Render(), TARGET_RGB, 3);
        g_ActionContext.bDirectionPointerActive = 0;
        OnTarget(g_ActionContext.vDirectionPointer, x, y);
        ASSERT_GT(pointer.count, 0);
        EXPECT_NEAR(pointer.x, x, quarter);
        EXPECT_NEAR(pointer.y, y, quarter);
        // North (+z) at the top.
        const strSpot store = Find(target, STORE_RGB, 3);
        ASSERT_GT(store.count, 0);
        EXPECT_LT(bank.y, store.y);
        // The covers over their boxes' middles.
        OnTarget({-700.0f, 0.0f, -450.0f}, x, y);
        EXPECT_TRUE(Near(Pixel(target, int(x), int(y)), OWNED_COVER_RGB, 3));
        OnTarget({-700.0f, 0.0f, 450.0f}, x, y);
        EXPECT_TRUE(Near(Pixel(target, int(x), int(y)), OTHER_COVER_RGB, 3));
        OnTarget({-1000.0f, 0.0f, -450.0f}, x, y);
        EXPECT_TRUE(Near(Pixel(target, int(x), int(y)), AUTOMAP_CLEAR_RGB, 0));
    }
}

} // namespace
