// The tablet's animals page (85) without a device: prices and button states
// by herd, sales, and the left column through the drawing recorder. Places
// are worked by hand at the recorder's 1280 x 720 (SX 1.25, SY 0.9375): the
// items centred on 512 SX + 300 SY = 921.25, the text column at
// 512 SX - 640 SY + 180 SY = 208.75, headings 20 SY further right.
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "farm/AnimalMgr.h"
#include "tests/TextKeysScope.h"
#include "tests/ui/HudRecorder.h"
#include "tests/ui/TabletPage.h"
#include "ui/Menu.h"
#include "ui/MenuTablet.h"
#include "ui/Panel.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float SY = CHudRecorder::SY;
constexpr uint32_t C0 = TABLET_TEST_COLORS[0], C4 = TABLET_TEST_COLORS[4];
constexpr int32_t COW_BUTTON = 13, DUCK_BUTTON = 15, HEN_BUTTON = 17;
constexpr size_t FRAME_CALLS = 7;   // boxes, title, money, currency icon

class MenuTabletAnimals : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Keys.Add({">MP105=Cow", ">MP106=Duck", ">MP107=Hen", ">MP107a=Horse", ">MP107b=Goat", ">MP107c=Sheep",
                    ">MP108=Sell cow", ">MP109=Sell duck", ">MP110=Sell hen", ">M09=EUR", ">MP101=A",
                    ">MP88=Stocks", ">MP66=Animals", ">MP75=Grass", ">PT10=Silage", ">MP76=Feed", ">MP89=Manure", ">PT05=Dung",
                    ">MS30=l", ">MP80=of", ">MP98=Cows", ">MP99=Ducks", ">MP100=Hens", ">MP100a=Horses",
                    ">MP100b=Goats", ">MP100c=Sheep", ">MP90=G0", ">MP91=G6", ">MP92=G12", ">MP93=G18",
                    ">MP94=G24", ">MP95=G30"});
        for (int s = 0; s < ANIMAL_SPECIES; ++s)
            Herd(s, {});
        g_GameState.Money = 1000;
    }
    void TearDown() override
    {
        Menu.Off();
        CAnimalMgr::Reset();
        CAnimalMgr::CountAnimals();
    }
    // The species' table holds exactly these ages.
    static void Herd(int species, std::initializer_list<int> ages)
    {
        strAnimal* table = CAnimalMgr::Table(species);
        for (int i = 0; i < CAnimalMgr::TableSize(species); ++i)
            table[i] = strAnimal{};
        int i = 0;
        for (int age : ages) {
            table[i].bInUse = 1;
            table[i++].iAge = age;
        }
        CAnimalMgr::CountAnimals();
    }
    static void Open(float priceLevel)
    {
        OpenMenuPage(PAGE_TABLET_ANIMALS);
        if (::testing::Test::HasFatalFailure())
            return;
        Menu.PriceLevel = priceLevel;
        ShowPageNow(Menu, PAGE_TABLET_ANIMALS);
    }
    static const EMenuItem& Item(int32_t id) { return TabletItem(id); }
    static void Act(int32_t id) { ClickMenuItem(id); }
    // The recorded calls after the frame.
    std::vector<strHudCall> PageCalls()
    {
        const std::vector<strHudCall>& calls = m_Scope.Recorder().Calls();
        if (calls.size() < FRAME_CALLS)
            return {};
        return {calls.begin() + FRAME_CALLS, calls.end()};
    }

    CTabletPageScope m_Scope;
    testsupport::CTextKeysScope m_Keys;
};

// The right column: labels, then a price line and its button per species,
// 24 SY and 36 SY apart; prices at the menu's price level.
TEST_F(MenuTabletAnimals, PriceLinesAndButtons)
{
    Herd(ANIMAL_COW, {6});
    Open(1.0f);
    EXPECT_EQ(Menu.m_bMapOnPage, 1);
    const EMenuItem& label = Item(8);
    EXPECT_EQ(std::string(label.m_szText), "A");
    EXPECT_FLOAT_EQ(label.m_fAnchorX, 921.25f);
    EXPECT_FLOAT_EQ(label.m_fY, 133.125f);   // 142 SY
    EXPECT_FLOAT_EQ(Item(11).m_fY, 183.75f); // 196 SY
    EXPECT_EQ(std::string(Item(12).m_szText), "Cow: 2 500  EUR.");
    EXPECT_FLOAT_EQ(Item(12).m_fY, 211.875f);   // 226 SY
    EXPECT_EQ(Item(12).m_iType, MENU_LABEL);
    EXPECT_EQ(Item(12).m_dwTextColor, C0);
    const EMenuItem& button = Item(COW_BUTTON);
    EXPECT_EQ(std::string(button.m_szText), "Sell cow");
    EXPECT_EQ(button.m_iType, MENU_BUTTON);
    EXPECT_FLOAT_EQ(button.m_fY, 234.375f);   // 250 SY
    EXPECT_EQ(button.m_dwBoxColor, C4);
    EXPECT_EQ(button.m_bDisabled, 0);
    EXPECT_FLOAT_EQ(Item(22).m_fY, 493.125f);   // sheep: 526 SY
    EXPECT_FLOAT_EQ(Item(23).m_fY, 515.625f);   // 550 SY
    EXPECT_EQ(Menu.FindItem(24), nullptr);

    Open(1.5f);
    EXPECT_EQ(std::string(Item(12).m_szText), "Cow: 3 750  EUR.");
    EXPECT_EQ(std::string(Item(14).m_szText), "Duck: 30 EUR.");
    EXPECT_EQ(std::string(Item(16).m_szText), "Hen: 37.50 EUR.");
}

// Only animals aged 6 to 100 months can be sold.
TEST_F(MenuTabletAnimals, SellableAges)
{
    const struct {
        int age;
        bool sellable;
    } cases[] = {{5, false}, {6, true}, {100, true}, {101, false}};
    for (const auto& c : cases) {
        Herd(ANIMAL_COW, {c.age});
        Open(1.0f);
        EXPECT_EQ(Item(COW_BUTTON).m_bDisabled, c.sellable ? 0 : 1) << c.age;
    }
}

// A sale pays the price times the level, cut to whole money, removes the
// oldest animal and rebuilds the page, so the last sale disables its button.
TEST_F(MenuTabletAnimals, Sales)
{
    const struct {
        float level;
        int species;
        int32_t button;
        int32_t paid;
    } cases[] = {{1.0f, ANIMAL_COW, COW_BUTTON, 2500},
                 {1.5f, ANIMAL_COW, COW_BUTTON, 3750},
                 {1.5f, ANIMAL_DUCK, DUCK_BUTTON, 30},
                 {1.5f, ANIMAL_HEN, HEN_BUTTON, 37}};
    for (const auto& c : cases) {
        Herd(c.species, {7, 20});
        g_GameState.Money = 1000;
        Open(c.level);
        Act(c.button);
        EXPECT_EQ(g_GameState.Money, 1000 + c.paid) << c.button;
        EXPECT_EQ(CAnimalMgr::m_iCount[c.species], 1);
        EXPECT_EQ(CAnimalMgr::Table(c.species)[0].bInUse, 1);   // the younger stays
        EXPECT_EQ(Item(c.button).m_bDisabled, 0);
        Menu.m_fPageTimer = 0.25f;
        Act(c.button);
        EXPECT_EQ(g_GameState.Money, 1000 + 2 * c.paid) << c.button;
        EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_ANIMALS);
        EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
        EXPECT_EQ(Item(c.button).m_bDisabled, 1) << c.button;
        Herd(c.species, {});
    }
}

// An animal that died after the page was built is not paid for.
TEST_F(MenuTabletAnimals, NoPayWhenNothingLeft)
{
    Herd(ANIMAL_COW, {6});
    Open(1.0f);
    ASSERT_EQ(Item(COW_BUTTON).m_bDisabled, 0);
    CAnimalMgr::RemoveAnimal(&CAnimalMgr::m_Cows[0]);
    Act(COW_BUTTON);
    EXPECT_EQ(g_GameState.Money, 1000);
    EXPECT_EQ(Item(COW_BUTTON).m_bDisabled, 1);
}

// The left column: stocks as whole numbers, one cow aged 5 months.
TEST_F(MenuTabletAnimals, StocksAndOneYoungCow)
{
    using M = CAnimalMgr;
    const struct {
        float *amount, *capacity;
        float a, c;
    } stocks[] = {{&M::m_fGrass, &M::m_fGrassCapacity, 79999.9f, 80000.0f},
                  {&M::m_fSilage, &M::m_fSilageCapacity, 0.0f, 30000.0f},
                  {&M::m_fPoultryFeed, &M::m_fPoultryFeedCapacity, 12.5f, 5000.0f},
                  {&M::m_fManure, &M::m_fManureCapacity, 3.0f, 50000.0f},
                  {&M::m_fDung, &M::m_fDungCapacity, 1000.0f, 30000.0f}};
    for (const auto& s : stocks) {
        *s.amount = s.a;
        *s.capacity = s.c;
    }
    Herd(ANIMAL_COW, {5});
    Open(1.0f);
    EXPECT_EQ(Item(COW_BUTTON).m_bDisabled, 1);
    m_Scope.Recorder().Clear();
    DrawTabletAnimals(Menu);
    const float x = 208.75f, h = 227.5f;
    std::vector<strHudCall> want = {
        HudText("Stocks:", h, 134 * SY, C0, 11, 0),
        HudText("Grass: 79999 l (of 80000 l).", x, 146 * SY, C0, 11, 0),
        HudText("Silage: 0 l (of 30000 l).", x, 158 * SY, C0, 11, 0),
        HudText("Feed: 12 l (of 5000 l).", x, 170 * SY, C0, 11, 0),
        HudText("Manure: 3 l (of 50000 l).", x, 182 * SY, C0, 11, 0),
        HudText("Dung: 1000 l (of 30000 l).", x, 194 * SY, C0, 11, 0),
        HudText("Cows 1.", h, 215 * SY, C0, 11, 0),
        HudText("G0: 1", x, 227 * SY, C0, 11, 0),
        HudText("Hens 0.", h, 248 * SY, C0, 11, 0),
        HudText("Ducks 0.", h, 269 * SY, C0, 11, 0),
        HudText("Horses 0.", h, 290 * SY, C0, 11, 0),
        HudText("Goats 0.", h, 311 * SY, C0, 11, 0),
        HudText("Sheep 0.", h, 332 * SY, C0, 11, 0),
    };
    ExpectCalls(PageCalls(), want, "one young cow");
}

// Every species with one animal per age group (cows also one of 101 months,
// in no group): group lines after the cows stop at 576 SY, headings go on.
TEST_F(MenuTabletAnimals, GroupLinesStopAt576)
{
    for (int s = 0; s < ANIMAL_SPECIES; ++s)
        Herd(s, {0, 6, 12, 18, 24, 30});
    Herd(ANIMAL_COW, {0, 6, 12, 18, 24, 30, 101});
    Open(1.0f);
    m_Scope.Recorder().Clear();
    DrawTabletAnimals(Menu);
    const float x = 208.75f, h = 227.5f;
    const char* const headings[] = {"Cows 7.", "Hens 6.", "Ducks 6.", "Horses 6."};
    const char* const groups[] = {"G0: 1", "G6: 1", "G12: 1", "G18: 1", "G24: 1", "G30: 1"};
    std::vector<strHudCall> want;
    float y = 215;   // after the stocks: 134 + 6 x 12 + 9
    for (const char* heading : headings) {
        want.push_back(HudText(heading, h, y * SY, C0, 11, 0));
        for (const char* group : groups)
            want.push_back(HudText(group, x, (y += 12) * SY, C0, 11, 0));
        y += 21;
    }
    // Horses' last group at 566; goats' heading at 587, sheep's at 608.
    want.push_back(HudText("Goats 6.", h, 587 * SY, C0, 11, 0));
    want.push_back(HudText("Sheep 6.", h, 608 * SY, C0, 11, 0));
    std::vector<strHudCall> got = PageCalls();
    if (got.size() >= 6) {
        got.erase(got.begin(), got.begin() + 6);   // the stock lines
    }
    ExpectCalls(got, want, "herds");
}

// The page's own tab rebuilds it; another tab leaves.
TEST_F(MenuTabletAnimals, Tabs)
{
    Open(1.0f);
    Menu.m_fPageTimer = 0.25f;
    Act(5);
    EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_ANIMALS);
    EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
    Act(0);
    EXPECT_EQ(Menu.m_iPage, PAGE_TABLET_OVERVIEW);
}

} // namespace
