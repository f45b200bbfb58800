// Page 85 of the tablet: the farm's animals. On the left the five stocks of
// the animal keeping and, per species, the herd by age group; on the right a
// price line and a sell button per species. A sale takes the oldest animal
// of the species and pays its price (times the menu's price level) at once.
#include "ui/MenuTablet.h"

#include "core/app/App.h"
#include "core/base/NumberText.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "farm/AnimalMgr.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"

#include <cstdio>

namespace {

constexpr float CENTRE_X = 512.0f;      // ScaleX units
constexpr float ITEMS_X = 300.0f;       // right of the centre, ScaleY units from here on
constexpr float LABEL_Y = 142.0f;
constexpr float LABEL_ROW = 18.0f;
constexpr float PRICE_Y = 226.0f;
constexpr float BUTTON_BELOW = 24.0f;
constexpr float NEXT_PRICE_BELOW = 36.0f;
constexpr float TEXT_LEFT = 640.0f - 180.0f;   // left of the centre
constexpr float TEXT_TOP = 64.0f + 70.0f;
constexpr float HEADING_INDENT = 20.0f;
constexpr float LINE_ROW = 12.0f;
constexpr float GAP = 9.0f;
constexpr float GROUP_CUT = 576.0f;     // group lines of the species after the cows stop here
constexpr float TEXT_SIZE = 11.0f;
constexpr int SELLABLE_AGE_MIN = 6;
constexpr int SELLABLE_AGE_MAX = 100;
constexpr int LINE_CHARS = 256;

// The sell side, in the order of the buttons.
struct strAnimalSale {
    int species;
    const char* priceKey;
    float price;
    const char* buttonKey;
    void (*sell)();
};
const strAnimalSale SALES[ANIMAL_SPECIES] = {
    {ANIMAL_COW, ">MP105", 2500.0f, ">MP108", &CAnimalMgr::SellCow},
    {ANIMAL_DUCK, ">MP106", 20.0f, ">MP109", &CAnimalMgr::SellDuck},
    {ANIMAL_HEN, ">MP107", 25.0f, ">MP110", &CAnimalMgr::SellHen},
    {ANIMAL_HORSE, ">MP107a", 5000.0f, ">MP110a", &CAnimalMgr::SellHorse},
    {ANIMAL_GOAT, ">MP107b", 250.0f, ">MP110b", &CAnimalMgr::SellGoat},
    {ANIMAL_SHEEP, ">MP107c", 350.0f, ">MP110c", &CAnimalMgr::SellSheep},
};
constexpr int32_t FIRST_PRICE_ITEM = TABLET_TABS + 4;   // after the tabs and the four labels

// Headings of the left column by species index (cows, hens, ducks, horses, goats, sheep).
const char* const HEADING_KEYS[ANIMAL_SPECIES] = {">MP98", ">MP100", ">MP99", ">MP100a", ">MP100b", ">MP100c"};

struct strAgeGroup {
    const char* key;
    int first, last;   // months
};
const strAgeGroup AGE_GROUPS[] = {{">MP90", 0, 5},   {">MP91", 6, 11},  {">MP92", 12, 17},
                                  {">MP93", 18, 23}, {">MP94", 24, 29}, {">MP95", 30, 100}};

struct strStock {
    const char* key;
    const float* amount;
    const float* capacity;
};
const strStock STOCKS[] = {
    {">MP75", &CAnimalMgr::m_fGrass, &CAnimalMgr::m_fGrassCapacity},
    {">PT10", &CAnimalMgr::m_fSilage, &CAnimalMgr::m_fSilageCapacity},
    {">MP76", &CAnimalMgr::m_fPoultryFeed, &CAnimalMgr::m_fPoultryFeedCapacity},
    {">MP89", &CAnimalMgr::m_fManure, &CAnimalMgr::m_fManureCapacity},
    {">PT05", &CAnimalMgr::m_fDung, &CAnimalMgr::m_fDungCapacity},
};

// Animals of the species in use with an age within [first, last] months.
int CountAged(int species, int first, int last)
{
    const strAnimal* table = CAnimalMgr::Table(species);
    int n = 0;
    for (int i = 0; i < CAnimalMgr::TableSize(species); ++i)
        n += table[i].bInUse && table[i].iAge >= first && table[i].iAge <= last ? 1 : 0;
    return n;
}

} // namespace

void BuildTabletAnimals(EMenu& menu)
{
    ShowMapUnderTablet(menu);
    AddTabletTabs(menu);
    const float sy = g_Settings.UIScaleY;
    const float x = CENTRE_X * g_Settings.UIScaleX + ITEMS_X * sy;
    float y = LABEL_Y;
    for (const char* key : {">MP101", ">MP102", ">MP103", ">MP104"}) {
        menu.AddItem(MENU_LABEL, TextMgr.GetText(key), x, y * sy, 1.0f, true, -1, false, false, 1.0f, PanelColors[0],
                     0);
        y += LABEL_ROW;
    }
    y = PRICE_Y;
    for (const strAnimalSale& sale : SALES) {
        char line[LINE_CHARS];
        std::snprintf(line, sizeof(line), "%s: %s %s.", TextMgr.GetText(sale.priceKey),
                      FormatMoney(menu.PriceLevel * sale.price), TextMgr.GetText(">M09"));
        menu.AddItem(MENU_LABEL, line, x, y * sy, 1.0f, true, -1, false, false, 1.0f, PanelColors[0], 0);
        y += BUTTON_BELOW;
        const bool none = CountAged(sale.species, SELLABLE_AGE_MIN, SELLABLE_AGE_MAX) == 0;
        menu.AddItem(MENU_BUTTON, TextMgr.GetText(sale.buttonKey), x, y * sy, 1.0f, true, 0, none, false, 1.0f, 0,
                     PanelColors[4]);
        y += NEXT_PRICE_BELOW;
    }
}

void ActOnTabletAnimals(EMenu& menu, const EMenuItem& item)
{
    const int32_t id = item.m_iId;
    if (ActOnTabletTab(menu, id, true))
        return;
    const int32_t k = id - FIRST_PRICE_ITEM;
    if (k < 0 || k % 2 != 1 || k / 2 >= ANIMAL_SPECIES)
        return;
    const strAnimalSale& sale = SALES[k / 2];
    // Paid only for an animal that really left: one may have died since the
    // page was built, leaving nothing to sell.
    CAnimalMgr::CountAnimals();
    const int32_t before = CAnimalMgr::m_iCount[sale.species];
    sale.sell();
    if (CAnimalMgr::m_iCount[sale.species] < before)
        g_GameState.Money += static_cast<int32_t>(sale.price * menu.PriceLevel);
    ShowPageNow(menu, PAGE_TABLET_ANIMALS);
}

void DrawTabletAnimals(EMenu& menu)
{
    DrawTabletFrame(menu);
    SetTabletArea(menu);
    const float sy = g_Settings.UIScaleY;
    const float x0 = CENTRE_X * g_Settings.UIScaleX - TEXT_LEFT * sy;
    char line[LINE_CHARS];
    float y = TEXT_TOP;   // ScaleY units
    ERect::EndDraw();
    std::snprintf(line, sizeof(line), "%s:", TextMgr.GetText(">MP88"));
    DrawTabletText(line, x0 + HEADING_INDENT * sy, y * sy, TEXT_SIZE);
    y += LINE_ROW;
    for (const strStock& stock : STOCKS) {
        const char* unit = TextMgr.GetText(">MS30");
        std::snprintf(line, sizeof(line), "%s: %i %s (%s %i %s).", TextMgr.GetText(stock.key),
                      static_cast<int>(*stock.amount), unit, TextMgr.GetText(">MP80"),
                      static_cast<int>(*stock.capacity), unit);
        DrawTabletText(line, x0, y * sy, TEXT_SIZE);
        y += LINE_ROW;
    }
    y += GAP;
    for (int species = 0; species < ANIMAL_SPECIES; ++species) {
        std::snprintf(line, sizeof(line), "%s %i.", TextMgr.GetText(HEADING_KEYS[species]),
                      CAnimalMgr::m_iCount[species]);
        DrawTabletText(line, x0 + HEADING_INDENT * sy, y * sy, TEXT_SIZE);
        y += LINE_ROW;
        for (const strAgeGroup& group : AGE_GROUPS) {
            const int n = CountAged(species, group.first, group.last);
            if (n <= 0 || (species != ANIMAL_COW && y >= GROUP_CUT))
                continue;
            std::snprintf(line, sizeof(line), "%s: %i", TextMgr.GetText(group.key), n);
            DrawTabletText(line, x0, y * sy, TEXT_SIZE);
            y += LINE_ROW;
        }
        y += GAP;
    }
    ERect::BeginDraw();
}
