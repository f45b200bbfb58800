// The bank of the sample world through the game's own window, input and
// frames (fixed frame time and seed, free play): the player stands at
// "shop_bank01", Enter opens page 40, a click takes the 50 000 loan and
// another pays the whole loan back. Pictures go to the output folder.
#include "tests/player/MenuPointer.h"

#include "core/base/TextMgr.h"
#include "core/objects/Object.h"
#include "farm/PlantMgr.h"
#include "farm/Stations.h"
#include "player/Player.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace playtest {

void Frames(int count) { MainLoopFrames(count, std::chrono::milliseconds(1)); }

} // namespace playtest

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 1.0 / 30.0;
constexpr int SECOND = 30;   // frames

// The player put beside the station until it is current, Money 20 000 and no
// loan; Enter opens the station's page (pictures before and after).
void OpenByEnter(HOBJECT station, int32_t kind, int32_t page, const std::string& name)
{
    if (Menu.m_bOn)
        Menu.Off();
    vm::Float3 at = station->vPosition;
    at.x += 1.0f;
    Player.TeleportTo(&at);
    ASSERT_GE(FramesUntil(5 * SECOND, [&] { return CurrentStationKind() == kind; }), 0)
        << "the player at " << Player.m_hObject->vPosition.x << ", " << Player.m_hObject->vPosition.z;
    g_GameState.Money = 20000;
    g_GameState.Loan = 0;

    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    const Picture before = Shoot(output + "/" + name + "_before_enter.png");
    sdltest::PushKey(sdltest::SC_RETURN, true);
    const int opened = FramesUntil(10, [] { return Menu.m_bOn != 0; });
    sdltest::PushKey(sdltest::SC_RETURN, false);
    HandleMessages();
    ASSERT_GE(opened, 0);
    ExpectPage(page);
    Frames(SECOND);
    const Picture shown = Shoot(output + "/" + name + "_page.png");
    EXPECT_GT(DifferingPixels(before, shown, 16), static_cast<size_t>(WIDTH * HEIGHT / 4));
}

class BankPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane bank play test", 29, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { CloseSampleGame(); }
};

TEST_F(BankPlay, ALoanIsTakenAndPaidBackAtTheBank)
{
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_NEW_GAME) + 2));
    g_GameState.FreePlayFlag = 1;   // the quest script stands still; the small loans are offered
    const HOBJECT bank = Engine.FindObjectByName("shop_bank01", false, false);
    ASSERT_TRUE(bank);
    bool registered = false;
    for (uint32_t i = 0; i < CStations::m_dwStations; ++i)
        if (CStations::m_Stations[i].hObject == bank) {
            registered = true;
            EXPECT_EQ(CStations::m_Stations[i].kind, STATION_BANK);
            EXPECT_FLOAT_EQ(CStations::m_Stations[i].fRadius, 5.0f);
        }
    EXPECT_TRUE(registered);

    ASSERT_NO_FATAL_FAILURE(OpenByEnter(bank, STATION_BANK, PAGE_BANK, "bank"));

    const std::string loan = std::string(TextMgr.GetText(">MS49")) + " 50 000 " + TextMgr.GetText(">M09");
    ASSERT_NO_FATAL_FAILURE(Click(loan.c_str()));
    EXPECT_EQ(g_GameState.Loan, 50000);
    EXPECT_EQ(g_GameState.Money, 70000);
    ExpectPage(PAGE_BANK);
    ASSERT_NO_FATAL_FAILURE(Click(">MS50"));
    EXPECT_EQ(g_GameState.Loan, 0);
    EXPECT_EQ(g_GameState.Money, 20000);
    Shoot(std::string(PLAYER_TEST_OUTPUT_DIR) + "/bank_paid_back.png");
}

TEST_F(BankPlay, SeedIsBoughtAtTheAgriculturalShop)
{
    g_GameState.FreePlayFlag = 1;
    Player.m_fStatistics[SKILL_DEALER] = 0.0f;
    const HOBJECT shop = Engine.FindObjectByName("shop_agro01", false, false);
    ASSERT_TRUE(shop);
    ASSERT_NO_FATAL_FAILURE(OpenByEnter(shop, STATION_AGRO_SHOP, PAGE_SHOP_SEEDS, "shop"));

    // The top row's button buys crop 0's seed.
    const std::string buy = TextMgr.GetText(">MS52");
    const EMenuItem* top = nullptr;
    for (const EMenuItem* item = Menu.m_pItems; item; item = item->m_pNext)
        if (item->m_iType != MENU_LABEL && buy == item->m_szText && (!top || item->m_fY < top->m_fY))
            top = item;
    ASSERT_NE(top, nullptr);
    const float seedBefore = CStations::m_fSeeds[0];
    ASSERT_NO_FATAL_FAILURE(PointAt(top));
    SetLeftMouseButton(true);
    Frames(2);
    SetLeftMouseButton(false);
    Frames(2);
    EXPECT_EQ(g_GameState.Money, 20000 - static_cast<int32_t>(50.0f * PlantMgr.m_fCropPriceFactor[0]));
    EXPECT_GT(CStations::m_fSeeds[0], seedBefore);
    Shoot(std::string(PLAYER_TEST_OUTPUT_DIR) + "/shop_seed_bought.png");
}

} // namespace
