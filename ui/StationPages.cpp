/*
 * Supplies the frame, item rows, list scrolling and money arithmetic that the station pages share.
 * Callers pass reference units, which are scaled here: the screen's middle uses UIScaleX, but
 * widths and offsets from it use UIScaleY, so a panel keeps its proportions on a wide screen. The
 * drawing functions are entered with ERect drawing begun, end it around their text and begin it
 * again before returning. AddGoodsRow and GoodsRowOfButton depend on the same three-item layout
 * and have to change together.
 */
#include "ui/StationPages.h"

#include "core/app/App.h"
#include "core/base/MathUtil.h"
#include "core/base/NumberText.h"
#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "physics/vehicles/VehicleDsc.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "world/GameState.h"
#include "world/QuestSystem.h"

#include <cstdio>

namespace {

constexpr float CENTRE_X = 512.0f;          // ScaleX units
constexpr uint32_t DARK_OVERLAY = 0xA0000008u;
constexpr uint32_t WHITE_ICON = 0xFFFFFFFFu;
constexpr float TITLE_INDENT = 20.0f;
constexpr float TITLE_DROP = 2.0f;
constexpr float TITLE_SIZE = 15.0f;
constexpr float LINE_DROP = 32.0f;          // the line below the body's top
constexpr float LINE_SIZE = 13.0f;
constexpr int TITLE_CHARS = 256;
constexpr uint32_t STATION_LIST_ROWS = 5;
// The money's right end and the currency picture, left of the panel's right
// edge (ScaleY units), and the picture's top and bottom below the bar's top.
constexpr float MONEY_RIGHT = 46.0f;
constexpr float CURRENCY_LEFT = 40.0f, CURRENCY_RIGHT = 24.0f;
constexpr float CURRENCY_TOP = 6.0f, CURRENCY_BOTTOM = 19.0f;
constexpr float GOODS_TEXT_X = 60.0f + 80.0f;   // the goods rows, from the panel's left
constexpr float GOODS_BUTTON_X = 60.0f + 580.0f;
constexpr float GOODS_LINE = 20.0f;
constexpr float GOODS_BUTTON_DROP = 14.0f;

float CentreX() { return CENTRE_X * g_Settings.UIScaleX; }

} // namespace

void ContinueShopQuest()
{
    QuestCommand* waiting = g_QuestSystem.pCurrent;
    // Builders call this on every build, so the command is tested each time: a quest waiting for
    // anything else must not be moved on.
    if (waiting && waiting->command == QC_ENTER_SHOP)
        QuestSystem::Execute(waiting->next);
}

float StationPanelLeft(const strStationPanel& panel) { return CentreX() - panel.halfWidth * g_Settings.UIScaleY; }

namespace {

float StationPanelRight(const strStationPanel& panel)
{
    // With both scales at 1, halfWidth 465 and rightWidth 387.5 give a panel from 47 to 899.5; a
    // rightWidth of 0 mirrors the left side.
    return CentreX() + (panel.rightWidth > 0.0f ? panel.rightWidth : panel.halfWidth) * g_Settings.UIScaleY;
}

} // namespace

void DrawStationPage(EMenu& menu, const char* titleKey, bool darken, const char* line, const strStationPanel& panel)
{
    const float sy = g_Settings.UIScaleY;
    const float left = StationPanelLeft(panel);
    const float right = StationPanelRight(panel);
    if (darken) {
        // The menu's darkening rectangle already covers the screen and its margin.
        menu.m_Darken.SetColor(DARK_OVERLAY);
        menu.m_Darken.Draw(true);
    }
    Panel.DrawBox(left, panel.barTop * sy, right, panel.bodyTop * sy, PanelColors[0]);
    Panel.DrawBox(left, panel.bodyTop * sy, right, panel.bottom * sy, PanelColors[2]);
    // The boxes are finished before the text goes over them; the BeginDraw at the end restores the
    // state the caller had.
    ERect::EndDraw();
    char title[TITLE_CHARS];
    // ToUpperString changes its argument in place, so it works on a local copy, cut to 255 bytes,
    // and the text table keeps its own spelling.
    std::snprintf(title, sizeof(title), "%s", TextMgr.GetText(titleKey));
    ToUpperString(title);
    if (title[0])
        DrawScreenText(title, PanelColors[3], left + TITLE_INDENT * sy, (panel.barTop + TITLE_DROP) * sy,
                       TITLE_SIZE, false, false);
    if (line && line[0])
        DrawScreenText(line, PanelColors[0], CentreX(), (panel.bodyTop + LINE_DROP) * sy, LINE_SIZE, true, false);
    ERect::BeginDraw();
}

void DrawCropIcons(int first, int count, float left, float x, float top, float step, float size)
{
    const float sy = g_Settings.UIScaleY;
    // A range running past the HUD's pictures is cut short; first itself must not be negative.
    for (int i = 0; i < count && first + i < PANEL_CROP_ICONS; ++i) {
        ERect& icon = Panel.m_CropIcons[first + i];
        const float y = (top + step * static_cast<float>(i)) * sy;
        icon.SetRect(left + x * sy, y, left + (x + size) * sy, y + size * sy);
        icon.SetColor(WHITE_ICON);
        icon.Draw(true);
    }
}

void AddGoodsRow(EMenu& menu, float left, float y, const char* name, const char* line, const char* button,
                 bool disabled)
{
    const float sy = g_Settings.UIScaleY;
    char text[TITLE_CHARS];
    std::snprintf(text, sizeof(text), "%s.", name);
    const float x = left + GOODS_TEXT_X * sy;
    // These three calls take consecutive ids, and the button must stay last because
    // GoodsRowOfButton recognises it by that position.
    menu.AddItem(MENU_LABEL, text, x, y * sy, 1.0f, false, -1, false, false, 1.0f, PanelColors[0], 0);
    menu.AddItem(MENU_LABEL, line, x, (y + GOODS_LINE) * sy, 1.0f, false, -1, false, false, 1.0f, PanelColors[0], 0);
    menu.AddItem(MENU_BUTTON, button, left + GOODS_BUTTON_X * sy, (y + GOODS_BUTTON_DROP) * sy, 1.0f, true, 0,
                 disabled, false, 1.0f, 0, 0);
}

int GoodsRowOfButton(int32_t id, int32_t firstId, int count)
{
    constexpr int32_t IDS = 3;
    // With firstId 4 the buttons are 6, 9, 12 and so on: id 9 is 5 past the first, remainder 2,
    // row 1, while id 8 leaves remainder 1 and is a label.
    if (id < firstId || (id - firstId) % IDS != IDS - 1)
        return -1;
    const int32_t row = (id - firstId) / IDS;
    return row < count ? row : -1;
}

int32_t MoneyAmount(float amount) { return TruncateToInt32(amount); }

// The balance is not compared here, so a caller that refuses unaffordable purchases must do so
// first. Charging 99.9 takes 99, and paying 99.9 gives the same 99 back.
void ChargeMoney(float amount) { g_GameState.Money -= MoneyAmount(amount); }

void PayMoney(float amount) { g_GameState.Money += MoneyAmount(amount); }

int32_t AddStationLabel(EMenu& menu, const char* text, float y, uint32_t colour)
{
    return menu.AddItem(MENU_LABEL, text, CentreX(), y * g_Settings.UIScaleY, 1.0f, true, -1, false, false, 1.0f,
                        colour, 0);
}

int32_t AddStationButton(EMenu& menu, const char* text, float y, float boxFraction, bool disabled)
{
    return menu.AddItem(MENU_BUTTON, text, CentreX(), y * g_Settings.UIScaleY, 1.0f, true, 0, disabled, false,
                        boxFraction, 0, 0);
}

void DrawStationMoney(const strStationPanel& panel)
{
    const float sy = g_Settings.UIScaleY;
    const float right = StationPanelRight(panel);
    ERect::EndDraw();
    DrawScreenText(FormatThousands(g_GameState.Money), PanelColors[3], right - MONEY_RIGHT * sy,
                   (panel.barTop + TITLE_DROP) * sy, TITLE_SIZE, false, true);
    ERect::BeginDraw();
    // Without a created picture the amount still appears, with the space to its right left empty.
    if (Panel.m_Currency.m_bCreated) {
        Panel.m_Currency.SetRect(right - CURRENCY_LEFT * sy, (panel.barTop + CURRENCY_TOP) * sy,
                                 right - CURRENCY_RIGHT * sy, (panel.barTop + CURRENCY_BOTTOM) * sy);
        Panel.m_Currency.Draw(true);
    }
}

void VehicleFiguresLine(const strVehicleDsc& dsc, char* line, size_t size)
{
    if (!line || size == 0)
        return;
    // A machine that matches none of the rules below leaves this empty string as the result.
    line[0] = 0;
    const int capacity = static_cast<int>(dsc.grain_capacity);
    const int power = static_cast<int>(dsc.BHP);
    const int tank = static_cast<int>(dsc.Tank);
    // CVT2 counts only when CVT is set.
    const char* gearbox = TextMgr.GetText(!dsc.CVT ? ">MS72" : dsc.CVT2 ? ">MS71" : ">MS70");
    if (dsc.traktor)
        std::snprintf(line, size, "%s %i, %s: %i, %s: %s.", TextMgr.GetText(">MS67"), power,
                      TextMgr.GetText(">MS68"), tank, TextMgr.GetText(">MS69"), gearbox);
    if (dsc.kombajn)
        std::snprintf(line, size, "%s %i. %s %i, %s: %i, %s: %s.", TextMgr.GetText(">MS66"), capacity,
                      TextMgr.GetText(">MS67"), power, TextMgr.GetText(">MS68"), tank, TextMgr.GetText(">MS69"),
                      gearbox);
    // The rules are separate tests, not an else chain, and each writes from the start of the line:
    // a tractor that also has grain set ends up with its capacity alone.
    if (dsc.grain || dsc.nawoz || dsc.sprayer || dsc.siewnik)
        std::snprintf(line, size, "%s %i.", TextMgr.GetText(">MS66"), capacity);
}

bool StationListCanGoDown(uint32_t first, uint32_t count)
{
    // The size test comes first because the subtraction is unsigned and would wrap for a shorter
    // list. With 7 entries, first may go down from 0 and 1 but not from 2.
    return count >= STATION_LIST_ROWS && first < count - STATION_LIST_ROWS;
}

void ScrollStationList(EMenu& menu, uint32_t& first, uint32_t count, int32_t page)
{
    const int32_t wheel = static_cast<int32_t>(Mouse.m_State.wheel);
    if (wheel == menu.m_iListWheel)
        return;
    const bool down = wheel < menu.m_iListWheel;
    // The position is stored before the limit test, so turning the wheel at either end of the list
    // is used up rather than applied later. Several steps between two calls still move one row.
    menu.m_iListWheel = wheel;
    if (down ? !StationListCanGoDown(first, count) : first == 0)
        return;
    // This is the caller's own variable, and it has to change before BuildPage lays the rows out
    // again.
    first = down ? first + 1 : first - 1;
    RequestPage(menu, page);
    menu.BuildPage();
}
