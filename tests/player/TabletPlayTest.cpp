// The tablet played through the game's own window, input and device on the
// sample world in free play: the tablet key opens the overview, the mouse
// visits every tab and back, and each page does its work by a click as a
// player does it. Pictures of the pages go to the output folder.
#include "tests/player/MenuPointer.h"
#include "tests/player/PlayTestSupport.h"

#include "core/actions/ActionContext.h"
#include "core/app/App.h"
#include "farm/AnimalMgr.h"
#include "farm/FBMgr.h"
#include "farm/RuchAI.h"
#include "tests/TestSupport.h"
#include "ui/MenuTablet.h"
#include "ui/Panel.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace playtest {

// Drawn frames: the tablet's drawers set where the cursor may go.
void Frames(int count) { DrawFrames(count); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 800;
constexpr int HEIGHT = 450;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr uint32_t SEED = 23;
constexpr int CMD_TABLET = 17;
constexpr int32_t MONEY = 500000;
// The tab buttons' texts, tab k showing page 80 + k.
constexpr std::array<const char*, TABLET_TABS> TAB_KEYS = {">MP00", ">MP01", ">MP02", ">MP23",
                                                           ">NT16", ">MP66", ">MP116", ">HCN0"};

class TabletPlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane tablet play test", SEED, WIDTH, HEIGHT, FRAME_TIME));
        g_GameState.FreePlayFlag = 1;   // the quest script stands still
        g_GameState.Money = MONEY;
        ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
        ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
    }
    void TearDown() override { CloseSampleGame(); }

    // The tablet key tapped in the world: the overview opens.
    static void OpenTablet()
    {
        ClearLog();
        Tap(sdltest::SC_M, CMD_TABLET, 2);
        EXPECT_GE(FramesUntil(10, [] { return Menu.m_bOn && Menu.m_iPage == PAGE_TABLET_OVERVIEW; }), 0);
        EXPECT_TRUE(testsupport::Logged("CMenu::On()"));
    }

    // The tab clicked: its page shows.
    static void ClickTab(int tab)
    {
        ASSERT_NO_FATAL_FAILURE(Click(TAB_KEYS[tab]));
        const int32_t page = PAGE_TABLET_OVERVIEW + tab;
        EXPECT_GE(FramesUntil(10, [&] { return Menu.m_bOn && Menu.m_iPage == page; }), 0) << "page " << page;
    }

    static std::string Output(const char* name) { return std::string(PLAYER_TEST_OUTPUT_DIR) + "/tablet_" + name; }
};

// The tablet's body on the screen (pixels): the part every page draws its
// own, below the tab bar.
struct BodyBox {
    int left, top, right, bottom;
};

BodyBox TabletBody(const Picture& p)
{
    const float sx = static_cast<float>(p.w) / 1024.0f, sy = static_cast<float>(p.h) / 768.0f;
    return {static_cast<int>(512.0f * sx - 440.0f * sy), static_cast<int>(120.0f * sy),
            static_cast<int>(512.0f * sx + 440.0f * sy), static_cast<int>(690.0f * sy)};
}

// The cursor put on the map picture over the world point.
void PointAtWorld(const vm::Float3& at)
{
    float x = 0.0f, y = 0.0f;
    WorldToTabletMap(TabletMapRect(), at, x, y);
    ASSERT_NO_FATAL_FAILURE(PointAtPixel(x, y));
}

// The left button clicked where the cursor is.
void ClickHere()
{
    SetLeftMouseButton(true);
    Frames(2);
    SetLeftMouseButton(false);
    Frames(2);
}

// The texts one drawn frame shows (recorded instead of drawn).
std::vector<std::string> s_Texts;

std::vector<std::string> TextsOfAFrame()
{
    s_Texts.clear();
    SetScreenTextHook([](const char* text, uint32_t, float, float, float, bool, bool) { s_Texts.emplace_back(text); });
    Frames(1);
    SetScreenTextHook(nullptr);
    return s_Texts;
}

bool Shows(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

size_t DifferingInBody(const Picture& a, const Picture& b)
{
    const BodyBox box = TabletBody(a);
    size_t n = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x) {
            const size_t i = (static_cast<size_t>(y) * a.w + x) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 24) {
                    ++n;
                    break;
                }
        }
    return n;
}

TEST_F(TabletPlay, TheTabletKeyOpensTheOverviewTheTabsShowEveryPageAndTheKeyClosesIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenTablet());
    std::array<Picture, TABLET_TABS> pages;
    for (int tab : {1, 2, 3, 4, 5, 6, 7, 0}) {
        SCOPED_TRACE(tab);
        ASSERT_NO_FATAL_FAILURE(ClickTab(tab));
        Frames(2);
        char name[32];
        std::snprintf(name, sizeof(name), "page%d.png", PAGE_TABLET_OVERVIEW + tab);
        pages[tab] = Shoot(Output(name), true, true);
        ASSERT_EQ(pages[tab].w, WIDTH);
    }
    // Each page's body differs from every other's.
    for (int a = 0; a < TABLET_TABS; ++a)
        for (int b = a + 1; b < TABLET_TABS; ++b) {
            EXPECT_GT(DifferingInBody(pages[a], pages[b]), 200u) << "pages " << 80 + a << " and " << 80 + b;
        }

    // Closed by the key, the tablet opens again by the key held down, and the
    // held key closes it only once the page is half a second old (15 frames
    // of 1/30 s).
    SetKey(sdltest::SC_M, CMD_TABLET, true);
    EXPECT_GE(FramesUntil(10, [] { return Menu.m_bOn == 0; }), 0);
    SetKey(sdltest::SC_M, CMD_TABLET, false);
    Frames(2);
    SetKey(sdltest::SC_M, CMD_TABLET, true);
    ASSERT_GE(FramesUntil(10, [] { return Menu.m_bOn != 0; }), 0);
    const int open = FramesUntil(60, [] { return Menu.m_bOn == 0; });
    EXPECT_GE(open, 14);
    EXPECT_LE(open, 17);
    SetKey(sdltest::SC_M, CMD_TABLET, false);
}

TEST_F(TabletPlay, TheMapPagesDescribeAFieldSeatThePlayerAndHireAWorkerAndTheServicesFillHisTank)
{
    const HOBJECT field = Engine.FindObjectByName("field01", false, false);
    const HOBJECT tractor = Engine.FindObjectByName("tractor01", false, false);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(tractor, nullptr);
    int32_t index = -1;
    ASSERT_TRUE(PlantMgr.FindFieldAt(field->vBoundingCentre, &index));
    PlantMgr.m_Grass[index].bBought = 1;

    // Page 81 over the field: its title and its shares.
    ASSERT_NO_FATAL_FAILURE(OpenTablet());
    ASSERT_NO_FATAL_FAILURE(ClickTab(1));
    ASSERT_NO_FATAL_FAILURE(PointAtWorld(field->vBoundingCentre));
    const std::vector<std::string> texts = TextsOfAFrame();
    EXPECT_TRUE(Shows(texts, TextMgr.GetText(">G37")));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.rfind(std::string(TextMgr.GetText(">MP03")) + ": ", 0) == 0;
    }));
    Shoot(Output("fields_over_field01.png"), true, true);

    // A right click there sets the direction pointer on the ground.
    ClearLog();
    constexpr int SDL_RIGHT = 3;
    sdltest::PushMouseButton(SDL_RIGHT, true);
    EXPECT_TRUE(frametest::HandleMessagesUntil([] { return Mouse.m_State.buttons[1] == 1; }));
    Frames(2);
    sdltest::PushMouseButton(SDL_RIGHT, false);
    EXPECT_TRUE(frametest::HandleMessagesUntil([] { return Mouse.m_State.buttons[1] == 0; }));
    Frames(1);
    EXPECT_TRUE(testsupport::Logged("Jest promien do ziemi, ustawiam!"));
    EXPECT_EQ(g_ActionContext.bDirectionPointerActive, 1);

    // Page 83 near home: ploughing the field is hired at the shown price.
    ASSERT_NO_FATAL_FAILURE(ClickTab(3));
    ASSERT_EQ(Menu.m_bContractsAvailable, 1);
    ASSERT_NO_FATAL_FAILURE(Click(">MP32"));
    EXPECT_EQ(Menu.m_iOrderKind, 0);
    ASSERT_NO_FATAL_FAILURE(PointAtWorld(field->vBoundingCentre));
    const float z = std::clamp(Player.m_fStatistics[10] * 0.01f, 0.0f, 1.0f);
    const int32_t price = static_cast<int32_t>((1.0f - 0.5f * z) * PlantMgr.m_FieldState[index].fAreaHa * 200.0f);
    const int32_t before = g_GameState.Money;
    ClickHere();
    EXPECT_EQ(Menu.m_bOn, 0);
    EXPECT_EQ(g_GameState.Money, before - price);
    EXPECT_TRUE(std::any_of(std::begin(CRuchAI::m_Jobs), std::end(CRuchAI::m_Jobs),
                            [&](const strRuchAIJob& job) { return job.bActive && job.iField == index; }));

    // Back in the world the HUD points at the marker set on the map.
    Shoot(Output("hud_marker.png"), true, true);
    EXPECT_EQ(Panel.m_bTargetValid, 1);
    EXPECT_NEAR(Panel.m_vTarget.x, g_ActionContext.vDirectionPointer.x, 0.01f);
    EXPECT_NEAR(Panel.m_vTarget.z, g_ActionContext.vDirectionPointer.z, 0.01f);
    EXPECT_LT(HorizontalDistance(Panel.m_vTarget, field->vBoundingCentre), 40.0f);

    // Page 82 over the tractor: a click seats the player in it.
    ASSERT_NO_FATAL_FAILURE(OpenTablet());
    ASSERT_NO_FATAL_FAILURE(ClickTab(2));
    ASSERT_NO_FATAL_FAILURE(PointAtWorld(tractor->vPosition));
    ClickHere();
    EXPECT_GE(FramesUntil(30, [&] { return Player.m_bJazda && Player.m_hObject == tractor; }), 0);
    Shoot(Output("driving_gps.png"), true, true);

    // Page 84 fills the driven tractor's tank at 4 a unit.
    strTruck* truck = tractor->hTruck;
    truck->fFuel = truck->pDsc->Tank - 25.0f;
    ASSERT_NO_FATAL_FAILURE(OpenTablet());
    ASSERT_NO_FATAL_FAILURE(ClickTab(4));
    const int32_t full = g_GameState.Money;
    ASSERT_NO_FATAL_FAILURE(PointAt(Menu.FindItem(20)));
    ClickHere();
    EXPECT_EQ(Menu.m_bOn, 0);
    EXPECT_NEAR(truck->fFuel, truck->pDsc->Tank, 0.01f);   // the running engine burns a little since
    EXPECT_EQ(g_GameState.Money, full - 100);
}

TEST_F(TabletPlay, TheBuildingsPageBuysTheShed)
{
    ASSERT_EQ(g_FBMgr.m_UpgradeLevels[FB_KIND_SHED], 0);
    ASSERT_NO_FATAL_FAILURE(OpenTablet());
    ASSERT_NO_FATAL_FAILURE(ClickTab(6));
    const BuildingEntry* shed = nullptr;
    for (uint32_t i = 0; i < Menu.m_dwBuildingEntries; ++i)
        if (std::string(Menu.m_BuildingEntries[i].m_szTitle) == TextMgr.GetText(">MP119"))
            shed = &Menu.m_BuildingEntries[i];
    ASSERT_NE(shed, nullptr);
    ASSERT_NO_FATAL_FAILURE(Click(shed->m_szPrice));
    EXPECT_EQ(g_GameState.Money, MONEY - 20000);
    EXPECT_EQ(g_FBMgr.m_UpgradeLevels[FB_KIND_SHED], 1);
}

TEST_F(TabletPlay, AnimalsSellACowAndHelpShowsATopic)
{
    // A cow of six months, the youngest that may be sold.
    CAnimalMgr::AddCows(1);
    strAnimal* cows = CAnimalMgr::Table(ANIMAL_COW);
    for (int i = 0; i < CAnimalMgr::TableSize(ANIMAL_COW); ++i)
        if (cows[i].bInUse)
            cows[i].iAge = 6;
    CAnimalMgr::CountAnimals();
    const int32_t cowsBefore = CAnimalMgr::m_iCount[ANIMAL_COW];

    ASSERT_NO_FATAL_FAILURE(OpenTablet());
    ASSERT_NO_FATAL_FAILURE(ClickTab(5));
    ASSERT_NO_FATAL_FAILURE(Click(">MP108"));
    EXPECT_EQ(g_GameState.Money, MONEY + 2500);
    EXPECT_EQ(CAnimalMgr::m_iCount[ANIMAL_COW], cowsBefore - 1);

    ASSERT_NO_FATAL_FAILURE(ClickTab(7));
    ASSERT_GT(Menu.m_iHelpTopicCount, 1);
    const int32_t shown = Menu.m_iHelpTopicShown;
    const int32_t other = shown == 0 ? 1 : 0;
    ASSERT_NO_FATAL_FAILURE(Click(Menu.m_HelpTopics[other].m_szTitle));
    EXPECT_EQ(Menu.m_iHelpTopicShown, other);
    Shoot(Output("help_topic.png"), true, true);
}

} // namespace
