// Page 65, the sale point: the goods delivered within the station's reach
// (valued by the stations while the player stands there) are sold for their
// value and taken away, even when it is 0. Page 70, the field purchase: the
// field the player stands at, priced by its area and soil class less the
// dealer discount (at least 500), bought as a field or turned into an
// orchard; the other players are told. Neither page lets a waiting quest go
// on, and neither purchase raises the dealer bonus.
#include "ui/StationPages.h"

#include "core/base/NumberText.h"
#include "core/base/TextMgr.h"
#include "farm/PlantMgr.h"
#include "farm/Stations.h"
#include "multiplayer/Multi.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr float BLANK_Y = 130.0f;      // ScaleY units
constexpr float SALE_Y = 250.0f;
constexpr float AREA_Y = 200.0f, PRICE_Y = 240.0f;
constexpr float FIELD_Y = 320.0f, ORCHARD_Y = 370.0f;
constexpr float SALE_BOX = 1.0f, FIELD_BOX = 1.6f;
constexpr int LINE_CHARS = 256;

constexpr int32_t SALE_ACCEPT = 1;
constexpr int32_t BUY_FIELD = 3, BUY_ORCHARD = 4;

constexpr uint8_t LAST_SOIL_CLASS = 4;
constexpr float SOIL_FACTORS[LAST_SOIL_CLASS + 1] = {1.4f, 1.2f, 1.0f, 0.85f, 0.7f};
constexpr float PRICE_PER_HECTARE = 10000.0f;
constexpr float FIELD_DISCOUNT = 0.25f;   // the most the dealer bonus takes off
constexpr float LEAST_FIELD_PRICE = 500.0f;

const char* T(const char* key) { return TextMgr.GetText(key); }

bool IsFieldRow(uint32_t field) { return field < std::min<uint32_t>(PlantMgr.m_dwGrass.load(), MAX_GRASS); }

void BuyField(EMenu& menu, bool asOrchard)
{
    const uint32_t field = static_cast<uint32_t>(menu.m_dwFieldRow);
    ChargeMoney(menu.m_fFieldPrice);
    PlantMgr.m_Grass[field].bBought = 1;
    if (asOrchard)
        PlantMgr.ZamienPoleNaSad(field);
    Multi.SendBuyField(menu.m_dwFieldRow);
    menu.Off();
}

} // namespace

void BuildSalePointPage(EMenu& menu)
{
    // The title is drawn by the page's drawing.
    AddStationLabel(menu, " ", BLANK_Y);
    char text[LINE_CHARS];
    std::snprintf(text, sizeof(text), "%s %s %s.", T(CStations::m_bCratesDelivered ? ">NT34a" : ">NT34"),
                  FormatThousands(CStations::m_iDeliveredValue), T(">M09"));
    AddStationButton(menu, text, SALE_Y, SALE_BOX, false);
}

void ActOnSalePointPage(EMenu& menu, const EMenuItem& item)
{
    if (item.m_iId != SALE_ACCEPT)
        return;
    g_GameState.Money += CStations::m_iDeliveredValue;
    CStations::TakeDeliveredGoods();
    menu.Off();
}

void DrawSalePointPage(EMenu& menu)
{
    DrawStationPage(menu, ">NT33", true, nullptr);
    DrawStationMoney();
}

void BuildFieldPurchasePage(EMenu& menu)
{
    const uint32_t field = PlantMgr.m_dwCurrentField.load();
    if (!IsFieldRow(field)) {
        menu.Off();
        return;
    }
    menu.m_dwFieldRow = static_cast<int32_t>(field);
    const float area = PlantMgr.m_FieldState[field].fAreaHa;
    // The title is drawn by the page's drawing.
    AddStationLabel(menu, " ", BLANK_Y);
    char text[LINE_CHARS];
    std::snprintf(text, sizeof(text), "%s: %.2f %s. %s.", T(">MS90"), static_cast<double>(area), T(">MS91"),
                  PlantMgr.GetSoilClassText(field));
    AddStationLabel(menu, text, AREA_Y, PanelColors[0]);

    uint8_t& soil = PlantMgr.m_Grass[field].bySoilClass;
    soil = std::min(soil, LAST_SOIL_CLASS);
    const float discount = 1.0f - FIELD_DISCOUNT * Player.DealerDiscount();
    menu.m_fFieldPrice = std::max(discount * (area * PRICE_PER_HECTARE * SOIL_FACTORS[soil]), LEAST_FIELD_PRICE);
    const int32_t price = MoneyAmount(menu.m_fFieldPrice);
    // FormatThousands keeps one buffer: the price's text is copied first.
    const std::string priceText = FormatThousands(price);
    std::snprintf(text, sizeof(text), "%s: %s %s (%s: %s %s).", T(">MS92"), priceText.c_str(), T(">M09"), T(">M04"),
                  FormatThousands(g_GameState.Money), T(">M09"));
    AddStationLabel(menu, text, PRICE_Y);
    const bool tooDear = g_GameState.Money < price;
    AddStationButton(menu, T(">MS93"), FIELD_Y, FIELD_BOX, tooDear);
    AddStationButton(menu, T(">MS93a"), ORCHARD_Y, FIELD_BOX, tooDear);
}

void ActOnFieldPurchasePage(EMenu& menu, const EMenuItem& item)
{
    if (item.m_iId == BUY_FIELD || item.m_iId == BUY_ORCHARD)
        BuyField(menu, item.m_iId == BUY_ORCHARD);
}

void DrawFieldPurchasePage(EMenu& menu)
{
    DrawStationPage(menu, ">MS89", true, nullptr);
    DrawStationMoney();
}
