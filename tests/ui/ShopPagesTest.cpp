// The shop's pages (60 seed, 61 animals and supplies, 62 seedlings) without
// a device: prices worked by hand from the base prices, the price level and
// the dealer's discount; the money tests at their edges; the herd limits by
// building level; what a purchase adds and charges; the dealer bonus's
// growth; the tabs; the pages' panel through the recorder.
#include "core/base/TextMgr.h"
#include "farm/AnimalMgr.h"
#include "farm/FBMgr.h"
#include "farm/PlantMgr.h"
#include "farm/Stations.h"
#include "farm/TreeDefs.h"
#include "player/Player.h"
#include "tests/ui/StationDrawing.h"
#include "tests/ui/TabletPage.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "ui/StationPages.h"
#include "world/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

constexpr int32_t TAB_SEEDS = 1, TAB_ORCHARD = 2, TAB_ANIMALS = 3;
constexpr int32_t FERTILISER = 5, COWS = 9, HENS = 11, DUCKS = 13, HORSES = 15, GOATS = 17, SHEEP = 19;
constexpr int32_t WEATHER_STATION = 21, GRASS = 23, POULTRY_FEED = 25;
constexpr float SEED_BASE[STATION_SEED_KINDS] = {500, 400, 450, 610, 850, 680, 650, 360, 200, 310};

std::string T(const char* key) { return TextMgr.GetText(key); }

class ShopPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_GameState = g_GameState;
        m_Bonus = Player.m_fStatistics[SKILL_DEALER];
        std::copy(std::begin(CStations::m_fSeeds), std::end(CStations::m_fSeeds), m_Seeds);
        m_Fertiliser = CStations::m_fFertiliser;
        Menu.Off();
        Engine.m_bWorldLoaded = 0;
        for (int crop = 0; crop < STATION_SEED_KINDS; ++crop) {
            PlantMgr.m_fCropShopPrice[crop] = SEED_BASE[crop];
            PlantMgr.m_fCropPriceFactor[crop] = 1.0f;
            CStations::m_fSeeds[crop] = 0.0f;
        }
        CStations::m_fFertiliser = 0.0f;
        CAnimalMgr::Reset();
        for (int32_t& level : g_FBMgr.m_UpgradeLevels)
            level = 0;
        TreeDefs::Reset();
        std::fill(std::begin(TreeDefs::SeedlingStock), std::end(TreeDefs::SeedlingStock), 0);
        Player.m_fStatistics[SKILL_DEALER] = 0.0f;
        Panel.m_bWorkNotice = 0;
        g_GameState.WeatherStationOwned = 0;
    }
    void TearDown() override
    {
        Menu.Off();
        Engine.m_bQuit = 0;
        CAnimalMgr::Reset();
        TreeDefs::Reset();
        std::fill(std::begin(TreeDefs::SeedlingStock), std::end(TreeDefs::SeedlingStock), 0);
        for (int32_t& level : g_FBMgr.m_UpgradeLevels)
            level = 0;
        std::copy(std::begin(m_Seeds), std::end(m_Seeds), CStations::m_fSeeds);
        CStations::m_fFertiliser = m_Fertiliser;
        Player.m_fStatistics[SKILL_DEALER] = m_Bonus;
        Panel.m_bWorkNotice = 0;
        g_GameState = m_GameState;
    }
    // Opens the page as the shop's use key does (the price level 1), then
    // sets the level (a remote order's 1.5) and builds the page again.
    static void Open(int32_t page, int32_t money, float bonus, float level = 1.0f)
    {
        g_GameState.Money = money;
        Player.m_fStatistics[SKILL_DEALER] = bonus;
        Menu.Off();
        OpenMenuPage(page);
        Menu.PriceLevel = level;
        ShowPageNow(Menu, page);
    }
    static const EMenuItem& Item(int32_t id)
    {
        static const EMenuItem none{};
        const EMenuItem* item = Menu.FindItem(id);
        EXPECT_NE(item, nullptr) << id;
        return item ? *item : none;
    }
    static bool Enabled(int32_t id) { return !Item(id).m_bDisabled; }
    static void SetHerd(int species, int count)
    {
        strAnimal* table = CAnimalMgr::Table(species);
        for (int i = 0; i < CAnimalMgr::TableSize(species); ++i)
            table[i].bInUse = i < count ? 1 : 0;
        CAnimalMgr::CountAnimals();
    }
    static float Bonus() { return Player.m_fStatistics[SKILL_DEALER]; }

    strGameState m_GameState;
    float m_Bonus = 0.0f;
    float m_Seeds[STATION_SEED_KINDS] = {};
    float m_Fertiliser = 0.0f;
};

// 100 units of crop 0's seed: 500 x 0.1 = 50 at bonus 0; 37.5 shown and 37
// charged at bonus 100; 75 ordered from the tablet map. Seed never grows
// the bonus.
TEST_F(ShopPages, SeedPricesAndPurchase)
{
    const struct {
        float bonus, level;
        const char* shown;
        int32_t charged;
    } cases[] = {{0.0f, 1.0f, "50", 50}, {100.0f, 1.0f, "37.50", 37}, {0.0f, 1.5f, "75", 75}};
    for (const auto& c : cases) {
        CStations::m_fSeeds[0] = 250.0f;
        Open(PAGE_SHOP_SEEDS, 1000, c.bonus, c.level);
        EXPECT_EQ(Menu.m_iItemCount, 4 + 3 * STATION_SEED_KINDS);
        const std::string currency = T(">M09");
        EXPECT_EQ(std::string(Item(4).m_szText), std::string(Menu.m_szGoodNames[0]) + ". " + T(">MS55") + ": 250 " +
                                                     T(">MS30") + ".");
        EXPECT_EQ(std::string(Item(5).m_szText), T(">MS51") + ": " + c.shown + " " + currency + ".");
        EXPECT_EQ(Item(6).m_iType, MENU_BUTTON);
        ClickMenuItem(6);
        EXPECT_EQ(g_GameState.Money, 1000 - c.charged) << c.bonus << " " << c.level;
        EXPECT_EQ(CStations::m_fSeeds[0], 350.0f);
        EXPECT_EQ(Bonus(), c.bonus);
        EXPECT_EQ(Menu.m_iPage, PAGE_SHOP_SEEDS);
        EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
    }
    // Crop 9: 310 x 0.1 x 1.4 = 43.4; the button needs 43.
    PlantMgr.m_fCropPriceFactor[9] = 1.4f;
    Open(PAGE_SHOP_SEEDS, 43, 0.0f);
    EXPECT_TRUE(Enabled(4 + 3 * 9 + 2));
    EXPECT_FALSE(Enabled(4 + 3 * 3 + 2));   // crop 3: 61
    Open(PAGE_SHOP_SEEDS, 42, 0.0f);
    EXPECT_FALSE(Enabled(4 + 3 * 9 + 2));
}

// Cowshed, henhouse, stable and sheep barn: 5/20/50 cows, 10/50/100 hens and
// ducks, 5/10/30 horses, 10/20/50 goats and sheep at levels 0, 1 and 2 or
// more; a herd at its limit cannot grow.
TEST_F(ShopPages, HerdLimitsByBuildingLevel)
{
    const struct {
        int32_t building;
        int species;
        int32_t button;
        int limits[3];
    } herds[] = {
        {FB_KIND_COWSHED, ANIMAL_COW, COWS, {5, 20, 50}},      {FB_KIND_HENHOUSE, ANIMAL_HEN, HENS, {10, 50, 100}},
        {FB_KIND_HENHOUSE, ANIMAL_DUCK, DUCKS, {10, 50, 100}}, {FB_KIND_STABLE, ANIMAL_HORSE, HORSES, {5, 10, 30}},
        {FB_KIND_SHEEP_BARN, ANIMAL_GOAT, GOATS, {10, 20, 50}}, {FB_KIND_SHEEP_BARN, ANIMAL_SHEEP, SHEEP, {10, 20, 50}},
    };
    for (const auto& h : herds) {
        for (int32_t level : {0, 1, 2, 3}) {
            g_FBMgr.m_UpgradeLevels[h.building] = level;
            const int limit = h.limits[std::min(level, 2)];
            for (int count : {limit - 1, limit}) {
                SetHerd(h.species, count);
                Open(PAGE_SHOP_ANIMALS, 100000, 0.0f);
                EXPECT_EQ(Enabled(h.button), count < limit)
                    << "species " << h.species << " level " << level << " count " << count;
            }
        }
        g_FBMgr.m_UpgradeLevels[h.building] = 0;
    }
}

// At bonus 50 (r = 0.875) the prices are fractional: hens 87.5, goats
// 437.5 and both supplies (87.5, 43.75) compare as floats; fertiliser 21,
// cows 1312.5, ducks 65.625, horses 700 and sheep 656.25 compare
// truncated.
TEST_F(ShopPages, MoneyTestsAtTheEdge)
{
    const struct {
        int32_t button;
        int32_t money;
        bool enabled;
    } cases[] = {
        {FERTILISER, 21, true}, {FERTILISER, 20, false}, {COWS, 1312, true},     {COWS, 1311, false},
        {HENS, 88, true},       {HENS, 87, false},       {DUCKS, 65, true},      {DUCKS, 64, false},
        {HORSES, 700, true},    {HORSES, 699, false},    {GOATS, 438, true},     {GOATS, 437, false},
        {SHEEP, 656, true},     {SHEEP, 655, false},     {GRASS, 88, true},      {GRASS, 87, false},
        {POULTRY_FEED, 44, true}, {POULTRY_FEED, 43, false},
    };
    SetHerd(ANIMAL_COW, 0);
    SetHerd(ANIMAL_HEN, 0);
    SetHerd(ANIMAL_DUCK, 0);
    CAnimalMgr::m_fGrass = 0.0f;
    CAnimalMgr::m_fPoultryFeed = 0.0f;
    for (const auto& c : cases) {
        Open(PAGE_SHOP_ANIMALS, c.money, 50.0f);
        EXPECT_EQ(Enabled(c.button), c.enabled) << "button " << c.button << " money " << c.money;
    }
    Open(PAGE_SHOP_ANIMALS, 1000, 50.0f);
    EXPECT_EQ(std::string(Item(HENS).m_szText),
              T(">NT14") + " 5 " + T(">MP70") + " " + T(">M33") + " 87.50 " + T(">M09") + ".");
}

// Each purchase adds its goods, charges the truncated price and grows the
// bonus by price x 0.0001 x (1 - bonus / 100).
TEST_F(ShopPages, AnimalShopPurchases)
{
    SetHerd(ANIMAL_COW, 0);
    SetHerd(ANIMAL_HEN, 0);
    SetHerd(ANIMAL_DUCK, 0);
    SetHerd(ANIMAL_HORSE, 0);
    SetHerd(ANIMAL_GOAT, 0);
    SetHerd(ANIMAL_SHEEP, 0);
    const struct {
        int32_t button;
        int species;     // -1 a stock
        int added;
        int32_t price;   // at bonus 0, level 1
    } cases[] = {
        {FERTILISER, -1, 100, 24}, {COWS, ANIMAL_COW, 1, 1500},    {HENS, ANIMAL_HEN, 5, 100},
        {DUCKS, ANIMAL_DUCK, 5, 75}, {HORSES, ANIMAL_HORSE, 1, 800}, {GOATS, ANIMAL_GOAT, 5, 500},
        {SHEEP, ANIMAL_SHEEP, 5, 750},
    };
    for (const auto& c : cases) {
        Open(PAGE_SHOP_ANIMALS, 5000, 0.0f);
        ClickMenuItem(c.button);
        EXPECT_EQ(g_GameState.Money, 5000 - c.price) << c.button;
        EXPECT_NEAR(Bonus(), c.price * 0.0001f, 1e-6f) << c.button;
        if (c.species >= 0) {
            EXPECT_EQ(CAnimalMgr::m_iCount[c.species], c.added) << c.button;
        } else {
            EXPECT_EQ(CStations::m_fFertiliser, 100.0f);
        }
        EXPECT_EQ(Menu.m_iPage, PAGE_SHOP_ANIMALS);
        EXPECT_EQ(Menu.m_fPageTimer, 1.0f);
    }
    // A supply is capped at its capacity and charged in full: grass 950 of
    // 1000 takes 100, poultry feed 4995 of 5000 takes 10.
    CAnimalMgr::m_fGrass = 950.0f;
    CAnimalMgr::m_fGrassCapacity = 1000.0f;
    CAnimalMgr::m_fPoultryFeed = 4995.0f;
    CAnimalMgr::m_fPoultryFeedCapacity = 5000.0f;
    Open(PAGE_SHOP_ANIMALS, 1000, 0.0f);
    ClickMenuItem(GRASS);
    EXPECT_EQ(CAnimalMgr::m_fGrass, 1000.0f);
    EXPECT_EQ(g_GameState.Money, 900);
    EXPECT_FALSE(Enabled(GRASS));
    Player.m_fStatistics[SKILL_DEALER] = 0.0f;   // the grass grew it by 0.01
    ClickMenuItem(POULTRY_FEED);
    EXPECT_EQ(CAnimalMgr::m_fPoultryFeed, 5000.0f);
    EXPECT_EQ(g_GameState.Money, 850);
    EXPECT_FALSE(Enabled(POULTRY_FEED));
}

// The weather station costs a flat 10 000 at any bonus and price level;
// once owned its button stays disabled.
TEST_F(ShopPages, WeatherStation)
{
    Open(PAGE_SHOP_ANIMALS, 9999, 0.0f);
    EXPECT_FALSE(Enabled(WEATHER_STATION));
    Open(PAGE_SHOP_ANIMALS, 10000, 100.0f, 1.5f);
    EXPECT_EQ(std::string(Item(WEATHER_STATION).m_szText), T(">MP60") + " (10 000 " + T(">M09") + ").");
    EXPECT_TRUE(Enabled(WEATHER_STATION));
    Player.m_fStatistics[SKILL_DEALER] = 0.0f;
    Menu.PriceLevel = 1.0f;
    ClickMenuItem(WEATHER_STATION);
    EXPECT_EQ(g_GameState.Money, 0);
    EXPECT_EQ(g_GameState.WeatherStationOwned, 1);
    EXPECT_FALSE(Enabled(WEATHER_STATION));
    g_GameState.Money = 50000;
    ShowPageNow(Menu, PAGE_SHOP_ANIMALS);
    EXPECT_FALSE(Enabled(WEATHER_STATION));
}

// The dealer bonus's growth: a cow at 0 (+0.15); a 100 000 machine at 50
// (0.2 of it, halved: 51, the skill's notice); the floor of 0.05 at 99.5;
// 100 and 120 become 100; a cow at -10 (-9.85, a new whole number); the
// weather station at 0 and level 1 (1.0, the notice).
TEST_F(ShopPages, DealerBonusGrowth)
{
    const struct {
        float bonus;
        int32_t button;   // 0: a 100 000 machine
        float after;
        bool notice;
    } cases[] = {
        {0.0f, COWS, 0.15f, false},
        {50.0f, 0, 51.0f, true},
        {99.5f, WEATHER_STATION, 99.5f + 10000.0f * 0.75125f * 0.0001f * 0.05f, false},
        {100.0f, COWS, 100.0f, false},
        {120.0f, COWS, 100.0f, false},
        {-10.0f, COWS, -9.85f, true},
        {0.0f, WEATHER_STATION, 1.0f, true},
    };
    SetHerd(ANIMAL_COW, 0);
    for (const auto& c : cases) {
        g_GameState.WeatherStationOwned = 0;
        Panel.m_bWorkNotice = 0;
        Open(PAGE_SHOP_ANIMALS, 20000, c.bonus);
        if (c.button) {
            ClickMenuItem(c.button);
        } else {
            GrowDealerBonus(100000.0f, 0.2f);
        }
        EXPECT_NEAR(Bonus(), c.after, 1e-4f) << c.bonus << " " << c.button;
        EXPECT_EQ(Panel.m_bWorkNotice != 0, c.notice) << c.bonus << " " << c.button;
        if (c.notice) {
            EXPECT_EQ(Panel.m_dwWorkNotice, SKILL_DEALER);
        }
    }
}

// Seedlings: 10 at the definition's price x 10 x level x r; without
// definitions the page holds the title and the tabs only.
TEST_F(ShopPages, OrchardSeedlings)
{
    Open(PAGE_SHOP_ORCHARD, 1000, 0.0f);
    EXPECT_EQ(Menu.m_iItemCount, 4);
    TreeDefs::dwDefs = 2;
    std::snprintf(TreeDefs::Defs[0].szName, sizeof(TreeDefs::Defs[0].szName), "apple");
    TreeDefs::Defs[0].fPrice = 12.0f;
    TreeDefs::Defs[1].fPrice = 10.0f;
    TreeDefs::SeedlingStock[0] = 3;
    Open(PAGE_SHOP_ORCHARD, 1000, 100.0f, 1.5f);   // 12 x 10 x 1.5 x 0.75 = 135
    EXPECT_EQ(Menu.m_iItemCount, 4 + 3 * 2);
    EXPECT_EQ(std::string(Item(4).m_szText), "apple. " + T(">MS55") + ": 3 " + T(">MS30b") + ".");
    EXPECT_EQ(std::string(Item(5).m_szText), T(">MS51a") + ": 135  " + T(">M09") + ".");
    ClickMenuItem(6);
    EXPECT_EQ(TreeDefs::SeedlingStock[0], 13);
    EXPECT_EQ(g_GameState.Money, 865);
    EXPECT_EQ(Bonus(), 100.0f);
    Open(PAGE_SHOP_ORCHARD, 100, 0.0f);   // 10 x 10 = 100, then 120
    EXPECT_TRUE(Enabled(9));
    EXPECT_FALSE(Enabled(6));
}

// The tabs show the other pages; the shown page's tab is highlighted and
// does nothing. The head's name starts in upper case.
TEST_F(ShopPages, Tabs)
{
    const struct {
        int32_t tab, page;
    } tabs[] = {{TAB_SEEDS, PAGE_SHOP_SEEDS}, {TAB_ORCHARD, PAGE_SHOP_ORCHARD}, {TAB_ANIMALS, PAGE_SHOP_ANIMALS}};
    for (const auto& from : tabs) {
        for (const auto& to : tabs) {
            Open(from.page, 0, 0.0f);
            EXPECT_EQ(Item(to.tab).m_dwBoxColor, to.page == from.page ? PanelColors[4] : PanelColors[0]);
            EXPECT_EQ(Item(to.tab).m_fBoxFraction, 0.7f);
            Menu.m_fPageTimer = 0.5f;
            ClickMenuItem(to.tab);
            EXPECT_EQ(Menu.m_iPage, to.page);
            EXPECT_EQ(Menu.m_fPageTimer, to.page == from.page ? 0.5f : 1.0f);
        }
    }
    std::string name = T(">MS53");
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    EXPECT_EQ(std::string(Item(0).m_szText), name);
}

// The panel without darkening: bar, body and the upper-case title, then
// the money at the top right.
TEST_F(ShopPages, Drawing)
{
    CStationDrawing drawing;
    g_GameState.Money = 12345;
    for (auto draw : {DrawSeedShopPage, DrawAnimalShopPage, DrawOrchardShopPage}) {
        drawing.m_Recorder.Clear();
        draw(Menu);
        const auto& calls = drawing.m_Recorder.Calls();
        ExpectCalls(std::vector<strHudCall>(calls.begin(), calls.begin() + std::min<size_t>(calls.size(), 4)),
                    {CStationDrawing::Bar(), CStationDrawing::Body(),
                     CStationDrawing::Title(T(">MS23")),
                     HudText("12 345 ", 1061.875f - 46.0f * CStationDrawing::SY, 86.0f * CStationDrawing::SY,
                             CStationDrawing::COLOURS[3], 15.0f, 2)},
                    "shop");
    }
}

} // namespace
