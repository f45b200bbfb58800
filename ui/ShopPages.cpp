// The shop's three tab pages: seed of the ten crops (page 60), fertiliser,
// animals, the weather station and two animal supplies (page 61) and tree
// seedlings (page 62). A price is its base price times the menu's price
// level L (1.5 for a remote order from the tablet map) times the dealer's
// r = 1 - 0.25 c. The purchases of page 61 grow the dealer bonus; seed and
// seedlings do not. A purchase that is not possible is a disabled button,
// and the action does not test again.
#include "ui/StationPages.h"

#include "core/base/NumberText.h"
#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "farm/AnimalMgr.h"
#include "farm/FBMgr.h"
#include "farm/PlantMgr.h"
#include "farm/Stations.h"
#include "farm/TreeDefs.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"
#include "ui/UiScale.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr float CENTRE_X = 512.0f;       // ScaleX units; the rest in ScaleY units
constexpr float HEAD_Y = 124.0f;
constexpr float TABS_Y = 160.0f;
constexpr float TAB_STEP = 200.0f;
constexpr float TAB_BOX = 0.7f;
constexpr float ROWS_Y = 200.0f;
constexpr float ROW = 48.0f;               // pages 60 and 62, closer when many rows
constexpr float ROWS_SPACE = 460.0f;
constexpr float ROW_TEXT_X = -330.0f;      // the two lines of a row, left aligned
constexpr float ROW_PRICE_BELOW = 18.0f;
constexpr float ROW_BUTTON_X = 300.0f;
constexpr float ROW_BUTTON_BELOW = 9.0f;
constexpr float ICON_X = -400.0f;
constexpr float ICON_SIZE = 36.0f;
constexpr float ANIMAL_ROW = 21.0f;        // page 61
constexpr float ANIMAL_BOX = 1.4f;
constexpr float FERTILISER_BOX = 1.0f;
constexpr int LINE_CHARS = 256;

constexpr float SEED_SHARE = 0.1f;         // of the seed base price, for 100 units
constexpr float SEED_BATCH = 100.0f;
constexpr float FERTILISER_BATCH = 100.0f;
constexpr float SEEDLING_PRICE_FACTOR = 10.0f;
constexpr int32_t SEEDLING_BATCH = 10;
constexpr float DEALER_DISCOUNT_SHARE = 0.25f;
constexpr int32_t WEATHER_STATION_PRICE = 10000;
constexpr int SEED_ROWS = STATION_SEED_KINDS;
constexpr int ICON_ROWS = 5;               // page 62 draws the first five fruit icons

enum : int32_t { SHOP_TITLE = 0, TAB_SEEDS, TAB_ORCHARD, TAB_ANIMALS, FIRST_ROW_ITEM };

const int32_t TAB_PAGES[] = {PAGE_SHOP_SEEDS, PAGE_SHOP_ORCHARD, PAGE_SHOP_ANIMALS};
const char* const TAB_KEYS[] = {">MP67", ">MP67a", ">MP68"};

float Discount() { return 1.0f - DEALER_DISCOUNT_SHARE * Player.DealerDiscount(); }
float ShopPrice(const EMenu& menu, float base) { return base * menu.PriceLevel * Discount(); }

float ColumnX(float offset) { return CENTRE_X * SX() + offset * SY(); }

void AddLeftLabel(EMenu& menu, const char* text, float x, float y)
{
    menu.AddItem(MENU_LABEL, text, ColumnX(x), y * SY(), 1.0f, false, -1, false, false, 1.0f, PanelColors[0], 0);
}
void AddButtonAt(EMenu& menu, const char* text, float x, float y, float box, bool disabled)
{
    menu.AddItem(MENU_BUTTON, text, ColumnX(x), y * SY(), 1.0f, true, 0, disabled, false, box, 0, 0);
}

// Ids 0-3 of every shop page: the quest's continuation, the shop's name and
// the three tabs, the shown one highlighted.
void AddShopHead(EMenu& menu, int32_t shown)
{
    ContinueShopQuest();
    char name[LINE_CHARS];
    std::snprintf(name, sizeof(name), "%s", TextMgr.GetText(">MS53"));
    name[0] = ToUpperChar(name[0]);
    AddStationLabel(menu, name, HEAD_Y, PanelColors[0]);
    for (int tab = 0; tab < 3; ++tab) {
        const uint32_t tint = TAB_PAGES[tab] == shown ? PanelColors[4] : PanelColors[0];
        menu.AddItem(MENU_BUTTON, TextMgr.GetText(TAB_KEYS[tab]), ColumnX((tab - 1) * TAB_STEP), TABS_Y * SY(),
                     1.0f, true, 0, false, false, TAB_BOX, 0, tint);
    }
}

// The tabs' action: another page's tab shows it (true for every tab id).
bool ActOnShopTab(EMenu& menu, int32_t id)
{
    if (id < TAB_SEEDS || id > TAB_ANIMALS)
        return false;
    const int32_t page = TAB_PAGES[id - TAB_SEEDS];
    if (page != menu.m_iPage)
        ShowPageNow(menu, page);
    return true;
}

// A row of pages 60 and 62: "<name>. <stock>: <count> <unit>." and
// "<price key>: <price> <currency>.", then the buy button, disabled when
// the money is below the price's whole part.
struct strBuyRow {
    const char* name;
    int count;
    const char* unitKey;
    const char* priceKey;
    float price;
    const char* buttonKey;
};

// The top of a row of pages 60 and 62 among rows.
float RowY(int row, int rows) { return ROWS_Y + row * std::min(ROW, ROWS_SPACE / static_cast<float>(rows)); }

void AddBuyRow(EMenu& menu, int row, int rows, const strBuyRow& r)
{
    const float y = RowY(row, rows);
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%.*s. %s: %i %s.", TREE_DEF_NAME_CHARS - 1, r.name, TextMgr.GetText(">MS55"),
                  r.count, TextMgr.GetText(r.unitKey));
    AddLeftLabel(menu, line, ROW_TEXT_X, y);
    std::snprintf(line, sizeof(line), "%s: %s %s.", TextMgr.GetText(r.priceKey), FormatMoney(r.price),
                  TextMgr.GetText(">M09"));
    AddLeftLabel(menu, line, ROW_TEXT_X, y + ROW_PRICE_BELOW);
    AddButtonAt(menu, TextMgr.GetText(r.buttonKey), ROW_BUTTON_X, y + ROW_BUTTON_BELOW, 1.0f,
                g_GameState.Money < MoneyAmount(r.price));
}

float SeedPrice(const EMenu& menu, int crop)
{
    return ShopPrice(menu, PlantMgr.m_fCropShopPrice[crop] * SEED_SHARE * PlantMgr.m_fCropPriceFactor[crop]);
}

float SeedlingPrice(const EMenu& menu, int kind)
{
    return Discount() * (TreeDefs::Defs[kind].fPrice * SEEDLING_PRICE_FACTOR * menu.PriceLevel);
}

// Pages 60 and 62: the tabs' action, else the row of a clicked buy button
// (-1 for any other item or a row beyond the rows).
int ClickedRow(EMenu& menu, const EMenuItem& item, int rows)
{
    if (ActOnShopTab(menu, item.m_iId))
        return -1;
    const int32_t k = item.m_iId - FIRST_ROW_ITEM;
    return k >= 0 && k % 3 == 2 && k / 3 < rows ? k / 3 : -1;
}

// Page 62 has a row per tree definition.
int OrchardRows() { return static_cast<int>(std::min<uint32_t>(TreeDefs::dwDefs, MAX_TREE_DEFS)); }

// Page 61's goods: the base price, how a button tests the money (as floats
// or truncated), the limit reached, and what a purchase adds.
struct strAnimalGood {
    float base;
    bool floatTest;
    bool (*full)();
    void (*add)();
};

int32_t BuildingLevel(int32_t kind) { return g_FBMgr.m_UpgradeLevels[kind]; }
int32_t HerdLimit(int32_t kind, int32_t level0, int32_t level1, int32_t level2)
{
    const int32_t level = BuildingLevel(kind);
    return level <= 0 ? level0 : level == 1 ? level1 : level2;
}
int32_t CowLimit() { return HerdLimit(FB_KIND_COWSHED, 5, 20, 50); }
int32_t HenLimit() { return HerdLimit(FB_KIND_HENHOUSE, 10, 50, 100); }
int32_t HorseLimit() { return HerdLimit(FB_KIND_STABLE, 5, 10, 30); }
int32_t SheepLimit() { return HerdLimit(FB_KIND_SHEEP_BARN, 10, 20, 50); }
int32_t Count(int species) { return CAnimalMgr::m_iCount[species]; }

constexpr float GRASS_BATCH = 100.0f;
constexpr float POULTRY_FEED_BATCH = 10.0f;
// A supply purchase is capped at the capacity (and charged in full).
void AddSupply(float& stock, float capacity, float batch) { stock = std::min(stock + batch, capacity); }

enum : int32_t {
    ANIMALS_FERTILISER = 5,
    ANIMALS_COWS = 9,
    ANIMALS_HENS = 11,
    ANIMALS_DUCKS = 13,
    ANIMALS_HORSES = 15,
    ANIMALS_GOATS = 17,
    ANIMALS_SHEEP = 19,
    ANIMALS_WEATHER_STATION = 21,
    ANIMALS_GRASS = 23,
    ANIMALS_POULTRY_FEED = 25,
};

const strAnimalGood* AnimalGood(int32_t id)
{
    static const strAnimalGood FERTILISER = {24.0f, false, [] { return false; },
                                             [] { CStations::m_fFertiliser += FERTILISER_BATCH; }};
    static const strAnimalGood COWS = {1500.0f, false, [] { return Count(ANIMAL_COW) >= CowLimit(); },
                                       [] { CAnimalMgr::AddCows(1); }};
    static const strAnimalGood HENS = {100.0f, true, [] { return Count(ANIMAL_HEN) >= HenLimit(); },
                                       [] { CAnimalMgr::AddHens(5); }};
    static const strAnimalGood DUCKS = {75.0f, false, [] { return Count(ANIMAL_DUCK) >= HenLimit(); },
                                        [] { CAnimalMgr::AddDucks(5); }};
    static const strAnimalGood HORSES = {800.0f, false, [] { return Count(ANIMAL_HORSE) >= HorseLimit(); },
                                         [] { CAnimalMgr::AddHorses(1); }};
    static const strAnimalGood GOATS = {500.0f, true, [] { return Count(ANIMAL_GOAT) >= SheepLimit(); },
                                        [] { CAnimalMgr::AddGoats(5); }};
    static const strAnimalGood SHEEP = {750.0f, false, [] { return Count(ANIMAL_SHEEP) >= SheepLimit(); },
                                        [] { CAnimalMgr::AddSheep(5); }};
    static const strAnimalGood GRASS = {
        100.0f, true, [] { return CAnimalMgr::m_fGrass >= CAnimalMgr::m_fGrassCapacity; },
        [] { AddSupply(CAnimalMgr::m_fGrass, CAnimalMgr::m_fGrassCapacity, GRASS_BATCH); }};
    static const strAnimalGood POULTRY_FEED = {
        50.0f, true, [] { return CAnimalMgr::m_fPoultryFeed >= CAnimalMgr::m_fPoultryFeedCapacity; },
        [] { AddSupply(CAnimalMgr::m_fPoultryFeed, CAnimalMgr::m_fPoultryFeedCapacity, POULTRY_FEED_BATCH); }};
    switch (id) {
    case ANIMALS_FERTILISER: return &FERTILISER;
    case ANIMALS_COWS: return &COWS;
    case ANIMALS_HENS: return &HENS;
    case ANIMALS_DUCKS: return &DUCKS;
    case ANIMALS_HORSES: return &HORSES;
    case ANIMALS_GOATS: return &GOATS;
    case ANIMALS_SHEEP: return &SHEEP;
    case ANIMALS_GRASS: return &GRASS;
    case ANIMALS_POULTRY_FEED: return &POULTRY_FEED;
    default: return nullptr;
    }
}

// The money test of a page 61 button: some compare the price as a float,
// the others its truncated amount.
bool CannotPay(const strAnimalGood& good, float price)
{
    const int32_t money = g_GameState.Money;
    return good.floatTest ? price > static_cast<float>(money) : money < MoneyAmount(price);
}

// Page 61's items below the head, top to bottom.
struct strAnimalRows {
    EMenu& menu;
    float y = ROWS_Y - ANIMAL_ROW;
    void Label(const char* text, bool disabled = false)
    {
        menu.AddItem(MENU_LABEL, text, CENTRE_X * SX(), (y += ANIMAL_ROW) * SY(), 1.0f, true, -1, disabled, false,
                     1.0f, PanelColors[0], 0);
    }
    void Button(const char* text, float box, bool disabled)
    {
        AddStationButton(menu, text, y += ANIMAL_ROW, box, disabled);
    }
};

void CountLine(strAnimalRows& rows, const char* key, int species)
{
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s: %i.", TextMgr.GetText(key), Count(species));
    rows.Label(line);
}

// "Buy <n> <what> for <price> <currency>." of an animal or supply button.
void BuyButton(EMenu& menu, strAnimalRows& rows, int32_t id, int n, const char* whatKey)
{
    const strAnimalGood& good = *AnimalGood(id);
    const float price = ShopPrice(menu, good.base);
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s %i %s %s %s %s.", TextMgr.GetText(">NT14"), n, TextMgr.GetText(whatKey),
                  TextMgr.GetText(">M33"), FormatMoney(price), TextMgr.GetText(">M09"));
    rows.Button(line, ANIMAL_BOX, CannotPay(good, price) || good.full());
}

void SupplyLine(strAnimalRows& rows, const char* key, float stock, float capacity)
{
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s: %i %s (%s: %i).", TextMgr.GetText(key), static_cast<int>(stock),
                  TextMgr.GetText(">MS30"), TextMgr.GetText(">MP80"), static_cast<int>(capacity));
    rows.Label(line);
}

// The panel without darkening, its title and the money.
void DrawShopPage(EMenu& menu)
{
    DrawStationPage(menu, ">MS23", false, nullptr);
    DrawStationMoney();
}

// The icons beside the first count of rows of pages 60 and 62.
void DrawRowIcons(ERect* icons, int count, int rows)
{
    const float sy = SY();
    for (int row = 0; row < count; ++row) {
        ERect& icon = icons[row];
        if (!icon.m_bCreated)
            continue;
        const float y = RowY(row, rows) * sy;
        icon.SetRect(ColumnX(ICON_X), y, ColumnX(ICON_X + ICON_SIZE), y + ICON_SIZE * sy);
        icon.Draw(true);
    }
}

} // namespace

void BuildSeedShopPage(EMenu& menu)
{
    AddShopHead(menu, PAGE_SHOP_SEEDS);
    for (int crop = 0; crop < SEED_ROWS; ++crop)
        AddBuyRow(menu, crop, SEED_ROWS,
                  {menu.m_szGoodNames[crop], static_cast<int>(CStations::m_fSeeds[crop]), ">MS30", ">MS51",
                   SeedPrice(menu, crop), ">MS52"});
}

void ActOnSeedShopPage(EMenu& menu, const EMenuItem& item)
{
    const int crop = ClickedRow(menu, item, SEED_ROWS);
    if (crop < 0)
        return;
    CStations::m_fSeeds[crop] += SEED_BATCH;
    ChargeMoney(SeedPrice(menu, crop));
    ShowPageNow(menu, PAGE_SHOP_SEEDS);
}

void DrawSeedShopPage(EMenu& menu)
{
    DrawShopPage(menu);
    DrawRowIcons(Panel.m_CropIcons, SEED_ROWS, SEED_ROWS);
}

void BuildOrchardShopPage(EMenu& menu)
{
    AddShopHead(menu, PAGE_SHOP_ORCHARD);
    for (int kind = 0; kind < OrchardRows(); ++kind)
        AddBuyRow(menu, kind, OrchardRows(),
                  {TreeDefs::Defs[kind].szName, TreeDefs::SeedlingStock[kind], ">MS30b", ">MS51a",
                   SeedlingPrice(menu, kind), ">MS52a"});
}

void ActOnOrchardShopPage(EMenu& menu, const EMenuItem& item)
{
    const int kind = ClickedRow(menu, item, OrchardRows());
    if (kind < 0)
        return;
    TreeDefs::SeedlingStock[kind] += SEEDLING_BATCH;
    ChargeMoney(SeedlingPrice(menu, kind));
    ShowPageNow(menu, PAGE_SHOP_ORCHARD);
}

void DrawOrchardShopPage(EMenu& menu)
{
    DrawShopPage(menu);
    DrawRowIcons(Panel.m_FruitIcons, std::min(ICON_ROWS, OrchardRows()), OrchardRows());
}

void BuildAnimalShopPage(EMenu& menu)
{
    AddShopHead(menu, PAGE_SHOP_ANIMALS);
    strAnimalRows rows{menu};
    const char* currency = TextMgr.GetText(">M09");
    char line[LINE_CHARS];
    const strAnimalGood& fertiliser = *AnimalGood(ANIMALS_FERTILISER);
    const float fertiliserPrice = ShopPrice(menu, fertiliser.base);
    std::snprintf(line, sizeof(line), "%s: %s %s. %s %i %s.", TextMgr.GetText(">MS54"), FormatMoney(fertiliserPrice),
                  currency, TextMgr.GetText(">MS56"), static_cast<int>(CStations::m_fFertiliser),
                  TextMgr.GetText(">MS30"));
    rows.Label(line);
    rows.Button(TextMgr.GetText(">MS52"), FERTILISER_BOX, CannotPay(fertiliser, fertiliserPrice));
    rows.Label(" ");
    rows.Label(" ", true);
    CountLine(rows, ">NT10", ANIMAL_COW);
    BuyButton(menu, rows, ANIMALS_COWS, 1, ">NT15");
    CountLine(rows, ">NT11", ANIMAL_HEN);
    BuyButton(menu, rows, ANIMALS_HENS, 5, ">MP70");
    CountLine(rows, ">NT12", ANIMAL_DUCK);
    BuyButton(menu, rows, ANIMALS_DUCKS, 5, ">MP71");
    CountLine(rows, ">NT10a", ANIMAL_HORSE);
    BuyButton(menu, rows, ANIMALS_HORSES, 1, ">NT15a");
    CountLine(rows, ">NT11a", ANIMAL_GOAT);
    BuyButton(menu, rows, ANIMALS_GOATS, 5, ">NT15b");
    CountLine(rows, ">NT12a", ANIMAL_SHEEP);
    BuyButton(menu, rows, ANIMALS_SHEEP, 5, ">NT15c");
    rows.Label(TextMgr.GetText(">In070"));
    std::snprintf(line, sizeof(line), "%s (10 000 %s).", TextMgr.GetText(">MP60"), currency);
    rows.Button(line, ANIMAL_BOX, g_GameState.Money < WEATHER_STATION_PRICE || g_GameState.WeatherStationOwned);
    SupplyLine(rows, ">MP75", CAnimalMgr::m_fGrass, CAnimalMgr::m_fGrassCapacity);
    BuyButton(menu, rows, ANIMALS_GRASS, 100, ">MS30");
    SupplyLine(rows, ">MP76", CAnimalMgr::m_fPoultryFeed, CAnimalMgr::m_fPoultryFeedCapacity);
    BuyButton(menu, rows, ANIMALS_POULTRY_FEED, 10, ">MS30");
}

void ActOnAnimalShopPage(EMenu& menu, const EMenuItem& item)
{
    const int32_t id = item.m_iId;
    if (ActOnShopTab(menu, id))
        return;
    if (id == ANIMALS_WEATHER_STATION) {
        // A flat charge; the bonus grows by the price the shop would ask.
        g_GameState.Money -= WEATHER_STATION_PRICE;
        g_GameState.WeatherStationOwned = 1;
        GrowDealerBonus(ShopPrice(menu, static_cast<float>(WEATHER_STATION_PRICE)), 1.0f);
        ShowPageNow(menu, PAGE_SHOP_ANIMALS);
        CreateMeteoStation();
        return;
    }
    const strAnimalGood* good = AnimalGood(id);
    if (!good)
        return;
    const float price = ShopPrice(menu, good->base);
    good->add();
    ChargeMoney(price);
    GrowDealerBonus(price, 1.0f);
    ShowPageNow(menu, PAGE_SHOP_ANIMALS);
}

void DrawAnimalShopPage(EMenu& menu) { DrawShopPage(menu); }
