// Pages 8 (grain silo), 9 (its bin upgrades) and 11 (potato and beet
// store). Pages 8 and 11 show the current silo's goods and ask the silo
// manager to load one of them into the trailer hitched to the player's
// vehicle once the menu is closed; a good is offered only when that trailer
// takes bulk goods, is nearly empty or holds the same good below 99 %, and
// the silo holds some of it. Page 9 sells the bins of the silo within reach
// of the loading spout, charging the price only when the silo manager built
// the upgrade; with no silo in reach its rows show no bin and nothing can be
// bought.
#include "ui/StationPages.h"

#include "core/base/NumberText.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "farm/SiloMgr.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"

#include <algorithm>
#include <cstdio>

namespace {

// Reference units.
constexpr float BLANK_Y = 108.0f;
constexpr float TAB_Y = 128.0f;
constexpr float FIRST_TAB_X = 120.0f;   // ScaleX units right of the panel's left
constexpr float SECOND_TAB_X = 240.0f;
constexpr float TAB_BOX = 0.7f;
constexpr float FIRST_ROW_Y = 190.0f;
constexpr float ROW = 70.0f;
constexpr float NOTE_LINE = 20.0f;
constexpr float MONEY_RAISE = 0.75f;    // of a row, above the row after the last
constexpr float HELP_DROP = 30.0f;
constexpr float ICON_X = 60.0f;
constexpr float FIRST_ICON_Y = 180.0f;
constexpr float ICON_SIZE = 56.0f;
constexpr int LINE_CHARS = 256;

constexpr int32_t GRAIN_GOODS[SILO_BINS] = {0, 1, 2, 3, 4, 5};   // the grain silo's bins
constexpr int32_t ROOT_GOODS[] = {8, 9};                          // the potato and beet store
constexpr float SILO_MIN_STOCK = 0.00001f;            // what page 8 can load from
constexpr float STORE_MIN_STOCK = 0.001f;             // page 11
constexpr double EMPTY_TRAILER = 0.01;
constexpr double FULL_TRAILER = 0.99;
constexpr int32_t LAST_LEVEL = SILO_UPGRADES - 1;

enum : int32_t { TAB_GOODS = 1, TAB_UPGRADES = 2, FIRST_ROW_ID = 3 };

float Left() { return StationPanelLeft({}); }
float Sy() { return g_Settings.UIScaleY; }

// The trailer hitched behind the vehicle the player drives; null on foot or
// without one.
const strTruck* HitchedTrailer()
{
    if (!Player.m_bJazda || !Player.m_hObject || !Player.m_hObject->hTruck)
        return nullptr;
    const HOBJECT rear = Player.m_hObject->hTruck->hRearPartner;
    return rear && rear->hTruck && rear->hTruck->pDsc ? rear->hTruck : nullptr;
}

// A good can be loaded into the trailer: it takes bulk goods, is nearly
// empty or holds this good below 99 %, and the silo holds at least
// minStock of it.
bool CanLoad(const strTruck* trailer, int32_t good, float stock, float minStock)
{
    if (!trailer || !trailer->pDsc->grain || stock < minStock)
        return false;
    return trailer->CargoFill < EMPTY_TRAILER || (trailer->iCargoKind == good && trailer->CargoFill < FULL_TRAILER);
}

const strSilo& CurrentSilo()
{
    return SiloMgr::m_Silos[std::min(SiloMgr::m_dwCurrentSilo, static_cast<uint32_t>(MAX_SILO - 1))];
}

// The silo within reach of the loading spout; null when none.
strSilo* SiloInReach()
{
    uint32_t index = 0;
    if (!SiloMgr::FindLoadingSilo(&index) || index >= static_cast<uint32_t>(MAX_SILO))
        return nullptr;
    return &SiloMgr::m_Silos[index];
}

float RowY(int row) { return FIRST_ROW_Y + ROW * static_cast<float>(row); }

// Ids 0-2: the blank line and the two tabs, the shown one in
// PanelColors[4]; page 11 offers no second tab (plain items, text scale -1).
void AddTabs(EMenu& menu, int32_t page)
{
    AddStationLabel(menu, " ", BLANK_Y);
    const float sx = g_Settings.UIScaleX;
    const float y = TAB_Y * Sy();
    if (page == PAGE_SILO_OTHER) {
        menu.AddItem(MENU_BUTTON, TextMgr.GetText(">MS02"), Left() + FIRST_TAB_X * sx, y, -1.0f, true, -1, false,
                     false, TAB_BOX, 0, 0);
        menu.AddItem(MENU_LABEL, " ", Left() + SECOND_TAB_X * sx, y, -1.0f, true, -1, false, false, TAB_BOX, 0, 0);
        return;
    }
    const bool goods = page == PAGE_SILO;
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">MS02"), Left() + FIRST_TAB_X * sx, y, 1.0f, true, 0, false, false,
                 TAB_BOX, 0, PanelColors[goods ? 4 : 0]);
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(">MS03"), Left() + SECOND_TAB_X * sx, y, 1.0f, true, 0, false, false,
                 TAB_BOX, 0, PanelColors[goods ? 0 : 4]);
}

// Pages 8 and 11: a row per good (name, stock and capacity in tonnes, the
// load button), then the two notes.
void BuildGoodsPage(EMenu& menu, int32_t page, const int32_t* goods, int count, float minStock)
{
    ContinueShopQuest();
    AddTabs(menu, page);
    const strSilo& silo = CurrentSilo();
    const strTruck* trailer = HitchedTrailer();
    const char* tonnes = TextMgr.GetText(">MS05");
    for (int i = 0; i < count; ++i) {
        const int32_t g = goods[i];
        const float y = RowY(i);
        char line[LINE_CHARS];
        std::snprintf(line, sizeof(line), "%s: %.2f %s (%s: %.2f %s).", TextMgr.GetText(">MS04"),
                      silo.fContents[g] / 1000.0f, tonnes, TextMgr.GetText(">MS06"), silo.fCapacity[g] / 1000.0f,
                      tonnes);
        AddGoodsRow(menu, Left(), y, menu.m_szGoodNames[g], line, TextMgr.GetText(">MS07"),
                    !CanLoad(trailer, g, silo.fContents[g], minStock));
    }
    const float notes = RowY(count);
    AddStationLabel(menu, TextMgr.GetText(">MS08"), notes, PanelColors[0]);
    AddStationLabel(menu, TextMgr.GetText(">MS09"), notes + NOTE_LINE, PanelColors[0]);
}

// The goods pages close and leave the loading to the silo manager.
void ActOnGoodsPage(EMenu& menu, const EMenuItem& item, const int32_t* goods, int count)
{
    const int row = GoodsRowOfButton(item.m_iId, FIRST_ROW_ID, count);
    if (row < 0)
        return;
    menu.Off();
    SiloMgr::StartLoading(goods[row]);
}

} // namespace

void BuildSiloPage(EMenu& menu)
{
    BuildGoodsPage(menu, PAGE_SILO, GRAIN_GOODS, SILO_BINS, SILO_MIN_STOCK);
}

void ActOnSiloPage(EMenu& menu, const EMenuItem& item)
{
    if (item.m_iId == TAB_UPGRADES) {
        ShowPageNow(menu, PAGE_SILO_UPGRADES);
        return;
    }
    ActOnGoodsPage(menu, item, GRAIN_GOODS, SILO_BINS);
}

void BuildRootCropStorePage(EMenu& menu) { BuildGoodsPage(menu, PAGE_SILO_OTHER, ROOT_GOODS, 2, STORE_MIN_STOCK); }

void ActOnRootCropStorePage(EMenu& menu, const EMenuItem& item) { ActOnGoodsPage(menu, item, ROOT_GOODS, 2); }

void BuildSiloUpgradesPage(EMenu& menu)
{
    AddTabs(menu, PAGE_SILO_UPGRADES);
    const strSilo* silo = SiloInReach();
    const char* currency = TextMgr.GetText(">M09");
    for (int b = 0; b < SILO_BINS; ++b) {
        const float y = RowY(b);
        const int32_t level = silo ? silo->iLevel[b] : -1;
        char line[LINE_CHARS];
        if (level >= 0 && level <= LAST_LEVEL)
            std::snprintf(line, sizeof(line), "%s: %i %s 4 (%s: %.2f %s).", TextMgr.GetText(">MS10"), level + 1,
                          TextMgr.GetText(">MS11"), TextMgr.GetText(">MS06"), silo->fCapacity[b] / 1000.0f,
                          TextMgr.GetText(">MS05"));
        else
            std::snprintf(line, sizeof(line), "%s", TextMgr.GetText(">MS12"));
        char button[LINE_CHARS];
        bool disabled = true;
        if (level >= LAST_LEVEL) {
            std::snprintf(button, sizeof(button), "%s", TextMgr.GetText(">MS16"));
        } else {
            const int32_t price = SILO_UPGRADE_PRICE[std::max(level + 1, 0)];
            std::snprintf(button, sizeof(button), "%s (%s %s)", TextMgr.GetText(level >= 0 ? ">MS13" : ">MS17"),
                          FormatThousands(price), currency);
            disabled = !silo || g_GameState.Money < price;
        }
        AddGoodsRow(menu, Left(), y, menu.m_szGoodNames[b], line, button, disabled);
    }
    const float money = RowY(SILO_BINS) - MONEY_RAISE * ROW;
    char line[LINE_CHARS];
    std::snprintf(line, sizeof(line), "%s: %s %s.", TextMgr.GetText(">M04"), FormatThousands(g_GameState.Money),
                  currency);
    AddStationLabel(menu, line, money, PanelColors[0]);
    AddStationLabel(menu, TextMgr.GetText(">MS14"), money + HELP_DROP, PanelColors[0]);
    AddStationLabel(menu, TextMgr.GetText(">MS15"), money + HELP_DROP + NOTE_LINE, PanelColors[0]);
}

void ActOnSiloUpgradesPage(EMenu& menu, const EMenuItem& item)
{
    if (item.m_iId == TAB_GOODS) {
        ShowPageNow(menu, PAGE_SILO);
        return;
    }
    const int bin = GoodsRowOfButton(item.m_iId, FIRST_ROW_ID, SILO_BINS);
    strSilo* silo = SiloInReach();
    if (bin < 0 || !silo)
        return;
    const int32_t upgrade = std::max(silo->iLevel[bin] + 1, 0);
    // The price is taken only for an upgrade the silo manager built.
    if (upgrade <= LAST_LEVEL && SiloMgr::Dokup(silo->hSilo, bin, upgrade))
        g_GameState.Money -= SILO_UPGRADE_PRICE[upgrade];
    ShowPageNow(menu, PAGE_SILO_UPGRADES);
}

void DrawSiloPage(EMenu& menu)
{
    DrawStationPage(menu, ">MS01", true, nullptr);
    if (menu.m_iPage == PAGE_SILO_OTHER)
        DrawCropIcons(ROOT_GOODS[0], 2, Left(), ICON_X, FIRST_ICON_Y, ROW, ICON_SIZE);
    else
        DrawCropIcons(0, SILO_BINS, Left(), ICON_X, FIRST_ICON_Y, ROW, ICON_SIZE);
}
