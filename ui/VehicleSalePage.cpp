// Page 54, the vehicle sale: the player's own vehicles standing within twice
// the machine shop's radius, listed when the menu opens and after every sale,
// five rows at a time. A sale gets the player out of the vehicle, breaks
// every hitch it is part of, lets go of what it holds, removes it, pays its
// price and raises the dealer bonus. Nothing is sold in a career's first
// year. The page shares its tab bar with the machine store (page 50).
#include "ui/StationPages.h"

#include "core/base/Log.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "farm/Stations.h"
#include "physics/Physics.h"
#include "physics/vehicles/Truck.h"
#include "physics/vehicles/VehicleDsc.h"
#include "player/Player.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"
#include "ui/UiScale.h"

#include <cstdio>
#include <string>

namespace {

// Keeps a sale list in the menu object and turns it into page items, pictures and sales.
// BuildCarSaleList fills the entries from the front, so the first one without a pDsc ends the
// list, and m_dwSaleFirst is the entry shown in the top row. BuildVehicleSalePage adds the items
// in a fixed order and ActOnVehicleSalePage reads the clicked item's id by that same order, so the
// two must change together. Entries hold bare object pointers, which is why the list is built
// again as soon as a sale has deleted an object.
constexpr uint32_t ROWS = 5;
constexpr uint32_t ROW_ITEMS = 3;            // two lines and the sell button
constexpr int32_t FIRST_ROW_ID = 4;
// These shares meet in VehicleSalePrice: with no discount and a wear of 0.5, a list price of
// 100000 gives 100000 * 0.7 * (1 - 0.5 * 0.5) = 52500.
constexpr float PRICE_SHARE = 0.7f;           // of the list price
constexpr float WEAR_SHARE = 0.5f;            // of the wear taken off
constexpr float BONUS_RAISE = 0.25f;          // the most the dealer bonus adds
constexpr float BONUS_BASE_SHARE = 0.75f;     // of the list price the bonus grows by
constexpr float BONUS_FACTOR = 0.2f;
constexpr float ICON_SIZE = 64.0f;
const vm::Float3 RELEASE_PUSH{0.0f, -100.0f, 0.0f};

// Layout in ScaleY units from the panel's left edge and the screen's top.
constexpr float TAB_Y = 130.0f;
constexpr float TAB_STORE_X = 160.0f, TAB_SALE_X = 330.0f;
constexpr float TAB_BOX = 0.7f;
constexpr float MESSAGE_X = 450.0f;            // the centred notes of an empty list
constexpr float MESSAGE_Y = 250.0f, MESSAGE_ROW = 30.0f;
constexpr float ARROWS_X = 860.0f, DOWN_Y = 560.0f, UP_Y = 200.0f;
constexpr float ARROWS_BOX = 0.5f;
constexpr float PICTURE_X = 30.0f, FIRST_ROW_Y = 180.0f, ROW_HEIGHT = 90.0f, PICTURE_SIDE = 72.0f;
constexpr float TEXT_X = 115.0f, LINE_2_DROP = 24.0f;
constexpr float SELL_X = 740.0f, SELL_DROP = 48.0f, SELL_BOX = 0.6f;
constexpr float ROW_TEXT_SCALE = 0.8f;

// The panel's left edge is added unscaled, so it is already in pixels. The offset uses the
// vertical factor for x too, which keeps the proportions of the layout when the screen gets wider.
float PanelX(float x) { return StationPanelLeft({}) + x * SY(); }

// Years count from 0, and free play is exempt from the rule.
bool FirstCareerYear() { return g_GameState.FreePlayFlag == 0 && Env.m_dwYear == 0; }

strTruck* Record(HOBJECT object) { return object ? object->hTruck : nullptr; }

void AddTab(EMenu& menu, const char* key, float x, uint32_t boxColour)
{
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(key), PanelX(x), TAB_Y * SY(), 1.0f, true, 0, false, false, TAB_BOX,
                 0, boxColour);
}

void AddMessage(EMenu& menu, const char* text, float y)
{
    menu.AddItem(MENU_LABEL, text, PanelX(MESSAGE_X), y * SY(), 1.0f, true, -1, false, false, 1.0f, PanelColors[0],
                 0);
}

void AddArrow(EMenu& menu, const char* key, float y)
{
    menu.AddItem(MENU_BUTTON, TextMgr.GetText(key), PanelX(ARROWS_X), y * SY(), 0.9f, true, 0, false, false,
                 ARROWS_BOX, 0, 0);
}

// The vehicle the player drives loses the hitch it has with the sold one.
void DetachFromDrivenVehicle(HOBJECT sold)
{
    // The driven vehicle's record is looked up afresh here, after Sell has got the player out of
    // the sold vehicle. On foot there is nothing to do.
    strTruck* driven = Player.m_bJazda ? Record(Player.m_hObject) : nullptr;
    if (!driven)
        return;
    if (driven->hRearPartner == sold) {
        LogLine("Player.m_hObject ma zaczepienie, odczepiam");
        Physics.DetachHitched(Player.m_hObject, true);
    }
    if (driven->hFrontPartner == sold) {
        LogLine("Player.m_hObject ma zaczepienie P, odczepiam");
        Physics.OdczepP(Player.m_hObject);
    }
    // The rear link is read again because the calls above work on the same record; if the first
    // detach cleared it, this test fails and nothing more happens.
    if (driven->hRearPartner == sold) {
        LogLine("Player.m_hObject ma zaczepienie, odczepiam");
        Physics.DetachHitched(Player.m_hObject, true);
    }
}

// Every hitch of the sold vehicle broken, what it holds let go of, and the
// header trolley carrying it (a header) emptied.
void Release(HOBJECT sold)
{
    // The caller has checked that the sold object has a record. The object must still exist here,
    // since the calls below work through its links.
    strTruck* t = sold->hTruck;
    if (t->hRearPartner) {
        LogLine("Jest zaczepienie, odczepiam");
        Physics.DetachHitched(sold, true);
    } else {
        LogLine("Nie ma zaczepienia #1.");
    }
    // The condition in the call groups as (kombajn || traktor) ? sold : front, so it picks which
    // of the two objects OdczepP is called on.
    if (HOBJECT front = t->hFrontPartner) {
        LogLine("Jest zaczepienie, odczepiam");
        // A combine or tractor drops its header or front implement; anything
        // else is dropped by the vehicle carrying it.
        Physics.OdczepP(t->kombajn || t->traktor ? sold : front);
    } else {
        LogLine("Nie ma zaczepienia #1.");
    }
    // A rear link that outlived the first detach is now broken from the partner's side, before the
    // sold object is deleted and the link would point at nothing.
    if (HOBJECT rear = t->hRearPartner) {
        LogLine("Dalej jest zaczepienie, odczepiam");
        Physics.DetachHitched(rear, true);
    } else {
        LogLine("Nie ma zaczepienia #2.");
    }
    // A bale still tied to the press is deleted with it. The handle is cleared at once so that
    // nothing later in the sale can reach the deleted bale.
    if (t->prasa && t->hEjectedBale) {
        Engine.DeleteObject(t->hEjectedBale);
        t->hEjectedBale = nullptr;
    }
    // The held object is kept in a local first, because it is needed for the push after the
    // release, when the record's field may no longer name it. The push acts at the object's own
    // position.
    if (HOBJECT held = t->GrabbedObject) {
        Physics.ReleaseGrabbedObject(sold);
        Physics.PushObjectAtPoint(&held->vPosition, held, &RELEASE_PUSH);
    }
    if (t->heder)
        Physics.ReleaseCarriedHeader(sold);
}

// The index counts from the start of the list, not from the top row. An index past the end, or an
// entry whose object has no vehicle description, sells nothing and pays nothing.
void Sell(EMenu& menu, uint32_t index)
{
    if (index >= menu.m_dwSaleCount)
        return;
    HOBJECT sold = menu.m_SaleEntries[index].hObject;
    const strTruck* t = Record(sold);
    if (!t || !t->pDsc)
        return;
    // Price, list price and discount are read before anything is changed. After DeleteObject
    // neither sold nor t may be used, and GrowDealerBonus comes last so that the sale is paid at
    // the discount it was listed with.
    const float price = VehicleSalePrice(*sold);
    const float listPrice = t->pDsc->Price;
    const float c = Player.DealerDiscount();
    // The player leaves the vehicle before its hitches are broken and the object is removed, so
    // that he is not left sitting in a deleted object.
    if (Player.m_bJazda && Player.m_hObject == sold)
        Player.GetOut(nullptr);
    DetachFromDrivenVehicle(sold);
    Release(sold);
    LogStr2("Kasuje obiekt ", sold->szFileName);
    Engine.DeleteObject(sold);
    PayMoney(price);
    // For a list price of 100000 and a discount value of 0.4 the amount passed on is 100000 * 0.75
    // * (1 + 0.25 * 0.4) = 82500. Wear plays no part in it.
    GrowDealerBonus(listPrice * BONUS_BASE_SHARE * (1.0f + BONUS_RAISE * c), BONUS_FACTOR);
    // The list keeps its place, one row back when it can.
    const uint32_t first = menu.m_dwSaleFirst;
    // Rebuilding sets m_dwSaleFirst back to 0, hence the copy taken before it. With seven vehicles
    // and the top row at 2, the sale leaves six and the top row at 1, so the five rows stay
    // filled.
    menu.BuildCarSaleList();
    if (first != 0 && menu.m_dwSaleCount != 0)
        menu.m_dwSaleFirst = first - 1;
}

} // namespace

// Both the listed line and the sale itself use this formula, so a change here reaches the two
// together. A discount value of 1 raises the price by a quarter. An object without a vehicle
// record or description is worth 0.
float VehicleSalePrice(const strObject& object)
{
    const strTruck* t = object.hTruck;
    if (!t || !t->pDsc)
        return 0.0f;
    const float c = Player.DealerDiscount();
    return (1.0f + BONUS_RAISE * c) * (t->pDsc->Price * PRICE_SHARE) * (1.0f - object.fWear * WEAR_SHARE);
}

void EMenu::ClearCarSaleList()
{
    // The whole table is emptied, not just the used part, because the page loops stop at the first
    // empty pDsc. Pictures are released here, before AddCarSaleEntry creates new ones in the same
    // entries.
    for (strCarSaleEntry& entry : m_SaleEntries) {
        entry.m_Picture.Release();
        entry.pDsc = nullptr;
        entry.hObject = nullptr;
        entry.m_szLine1[0] = 0;
        entry.m_szLine2[0] = 0;
    }
    m_dwSaleCount = 0;
    m_dwSaleFirst = 0;
}

// Appends one vehicle and silently drops it when the table is full or the object is no described
// vehicle. It checks neither ownership nor distance; BuildCarSaleList does that before calling.
void EMenu::AddCarSaleEntry(strObject* object)
{
    const strTruck* t = Record(object);
    if (!t || !t->pDsc || m_dwSaleCount >= CAR_LIST_ENTRIES)
        return;
    // Refusing here keeps the count at 0 for the whole first year, so there is nothing a sell
    // button could point to.
    if (FirstCareerYear())
        return;
    const strVehicleDsc& dsc = *t->pDsc;
    strCarSaleEntry& entry = m_SaleEntries[m_dwSaleCount];
    // A vehicle without an icon keeps an uncreated picture, which the drawing skips. The position
    // given here is provisional; DrawVehicleSalePage sets the real one.
    if (dsc.icon[0])
        entry.m_Picture.Create(dsc.icon, 0.0f, 0.0f, ICON_SIZE, ICON_SIZE, 0xFFFFFFFFu);
    entry.pDsc = &dsc;
    entry.hObject = object;
    char price[32];
    // The line shows the price rounded to a whole number, while Sell pays the unrounded value.
    std::snprintf(price, sizeof(price), "%.0f", static_cast<double>(VehicleSalePrice(*object)));
    // The line is put together in a string of free length and then cut to the entry's buffer, so a
    // long name shortens the text instead of overrunning it.
    const std::string line = std::string(dsc.tag) + " " + dsc.name + ". " + TextMgr.GetText(">MS57") + ": " + price +
                             ". ";
    std::snprintf(entry.m_szLine1, sizeof(entry.m_szLine1), "%s", line.c_str());
    VehicleFiguresLine(dsc, entry.m_szLine2, sizeof(entry.m_szLine2));
    // The count goes up last, once the entry is complete.
    ++m_dwSaleCount;
}

void EMenu::BuildCarSaleList()
{
    // Clearing comes before the station test, so away from a station the list ends up empty rather
    // than stale.
    ClearCarSaleList();
    // m_iCurrentStation is used as an index just after this call has reported a station; without
    // that it may not name one.
    if (!CStations::GetCurrentStation(nullptr))
        return;
    const strStation& station = CStations::m_Stations[CStations::m_iCurrentStation];
    // With a radius of 10 a vehicle counts up to and including a distance of 20, height difference
    // included.
    const float reach = 2.0f * station.fRadius;
    // Vehicles are listed in the order of their object slots. When more qualify than the table
    // holds, the later slots are left out.
    for (int32_t slot = 0; slot < END_MESHES; ++slot) {
        strObject& o = Engine.m_hObjects[slot];
        if (!o.bActive || !o.hTruck || !o.hTruck->bOwned)
            continue;
        if (vm::Length(vm::Sub(o.vPosition, station.vPosition)) <= reach)
            AddCarSaleEntry(&o);
    }
}

void EMenu::ScrollVehicleSale() { ScrollStationList(*this, m_dwSaleFirst, m_dwSaleCount, PAGE_VEHICLE_SALE); }

void BuildVehicleSalePage(EMenu& menu)
{
    ContinueShopQuest();
    menu.m_iListWheel = static_cast<int32_t>(Mouse.m_State.wheel);
    const bool firstYear = FirstCareerYear();
    // Both branches add exactly two items, which take ids 0 and 1. The tabs therefore get 2 and 3
    // whether or not there is a list, and the rows begin at FIRST_ROW_ID.
    if (firstYear || menu.m_dwSaleCount == 0) {
        AddMessage(menu, TextMgr.GetText(firstYear ? ">NT49" : ">NT48"), MESSAGE_Y);
        // The first year has no second note, but the blank label still has to be added to keep the
        // ids of the tabs in place.
        AddMessage(menu, firstYear ? " " : TextMgr.GetText(">NT50"), MESSAGE_Y + MESSAGE_ROW);
    } else {
        AddArrow(menu, ">Dn", DOWN_Y);
        AddArrow(menu, ">Up", UP_Y);
    }
    // The store's tab goes first because id 2 opens the store. This page's own tab has the other
    // box colour.
    AddTab(menu, ">NT40", TAB_STORE_X, PanelColors[1]);
    AddTab(menu, ">NT41", TAB_SALE_X, PanelColors[4]);
    if (firstYear || menu.m_dwSaleCount == 0)
        return;
    LogUnsigned("m_dwCarSaleNr == ", menu.m_dwSaleFirst);
    const float sy = SY();
    uint32_t rows = 0;
    // i walks the list and rows walks the screen. The loop ends after five rows, at the end of the
    // table or at the first empty entry; the third row, for example, lies at 180 + 90 * 2 = 360
    // units.
    for (uint32_t i = menu.m_dwSaleFirst; rows < ROWS && i < CAR_LIST_ENTRIES && menu.m_SaleEntries[i].pDsc;
         ++i, ++rows) {
        const strCarSaleEntry& entry = menu.m_SaleEntries[i];
        const float y = (FIRST_ROW_Y + ROW_HEIGHT * static_cast<float>(rows)) * sy;
        menu.AddItem(MENU_LABEL, entry.m_szLine1, PanelX(TEXT_X), y, ROW_TEXT_SCALE, false, -1, false, false, 1.0f,
                     0, 0);
        menu.AddItem(MENU_LABEL, entry.m_szLine2, PanelX(TEXT_X), y + LINE_2_DROP * sy, ROW_TEXT_SCALE, false, -1,
                     false, false, 1.0f, 0, 0);
        // The sell button must stay the last of the row's three items, since a click is recognised
        // by that place.
        menu.AddItem(MENU_BUTTON, TextMgr.GetText(">NT39"), PanelX(SELL_X), y + SELL_DROP * sy, 0.9f, true, 0, false,
                     false, SELL_BOX, 0, 0);
    }
    if (rows < ROWS)
        LogLine("!p->pDsc - wychodze");
}

void ActOnVehicleSalePage(EMenu& menu, const EMenuItem& item)
{
    const int32_t id = item.m_iId;
    // Ids 0 and 1 are the arrows. At either end of the list the click returns early, so the page
    // is not built again for nothing.
    if (id == 0) {
        if (!StationListCanGoDown(menu.m_dwSaleFirst, menu.m_dwSaleCount))
            return;
        ++menu.m_dwSaleFirst;
    } else if (id == 1) {
        if (menu.m_dwSaleFirst == 0)
            return;
        --menu.m_dwSaleFirst;
    } else if (id == 2) {
        ShowPageNow(menu, PAGE_MACHINE_STORE);
        return;
    } else if (id >= FIRST_ROW_ID && (id - FIRST_ROW_ID) % ROW_ITEMS == ROW_ITEMS - 1 &&
               id < FIRST_ROW_ID + static_cast<int32_t>(ROWS * ROW_ITEMS)) {
        // Row r's sell button has the id 4 + 3r + 2: ids 6, 9, 12, 15 and 18. With the top row at
        // entry 2, id 9 gives (9 - 4) / 3 = 1 and so sells entry 3.
        Sell(menu, menu.m_dwSaleFirst + static_cast<uint32_t>(id - FIRST_ROW_ID) / ROW_ITEMS);
    } else {
        return;
    }
    // The items carry the texts of the old rows, so a scroll or a sale shows through building the
    // page again.
    ShowPageNow(menu, PAGE_VEHICLE_SALE);
}

void DrawVehicleSalePage(EMenu& menu)
{
    DrawStationPage(menu, ">MS22", true, nullptr);
    DrawStationMoney();
    const float sy = SY();
    // The pictures are not menu items, so they are placed here with the same row formula as the
    // texts. A change to the row height or the first row must suit both.
    for (uint32_t n = 0; n < ROWS; ++n) {
        const uint32_t i = menu.m_dwSaleFirst + n;
        if (i >= CAR_LIST_ENTRIES || !menu.m_SaleEntries[i].pDsc)
            break;
        ERect& picture = menu.m_SaleEntries[i].m_Picture;
        // A missing picture skips just its own row, unlike an empty entry, which ends the list.
        if (!picture.m_bCreated)
            continue;
        const float left = PanelX(PICTURE_X);
        const float top = (FIRST_ROW_Y + ROW_HEIGHT * static_cast<float>(n)) * sy;
        picture.SetRect(left, top, left + PICTURE_SIDE * sy, top + PICTURE_SIDE * sy);
        picture.Draw(true);
    }
}
