// The tablet's frame, tab bar and tab action, and page 80 (the overview).
// The tablet is laid out in vertical units (ScaleY) around the screen's
// middle column (512 ScaleX), so that it keeps its proportions on wide
// screens.
#include "ui/MenuTablet.h"

#include "core/app/App.h"
#include "core/base/NumberText.h"
#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "player/Player.h"
#include "ui/AutoMap.h"
#include "ui/Menu.h"
#include "ui/Panel.h"
#include "ui/TaskNews.h"
#include "world/GameState.h"
#include "ui/UiScale.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float CENTRE_X = 512.0f;       // ScaleX units
constexpr float HALF_WIDTH = 480.0f;     // ScaleY units from here on
constexpr float TOP = 64.0f;
constexpr float BOTTOM = 704.0f;
constexpr float WIDTH = 960.0f;
constexpr float HEIGHT = 640.0f;
constexpr float AREA_HALF_WIDTH = 640.0f;   // the cursor area's reference width is twice this
constexpr float TAB_FIRST_EDGE = 432.0f;    // left of the centre
constexpr float TAB_HALF = 54.0f;
constexpr float TAB_Y = 74.0f;
constexpr float TAB_BOX_FRACTION = 0.54f;
constexpr float HEADER = 36.0f;
constexpr float TITLE_BAR = 22.0f;
constexpr float TITLE_SIZE = 15.0f;
constexpr float TRANSLUCENT_SHARE = 0.6f;   // the left three fifths of the body
constexpr int TITLE_CHARS = 256;
constexpr float NEWS_X = 156.0f;            // right of the centre
constexpr float NEWS_Y = 154.0f;
constexpr float NEWS_INDENT = 20.0f;
constexpr float NEWS_ROW = 24.0f;
constexpr int SKILLS = PLAYER_STATISTICS;
constexpr int SKILL_LINE_CHARS = 256;

// By tab: the tab's text and the title of its page.
const char* const TAB_TEXTS[TABLET_TABS] = {">MP00", ">MP01", ">MP02", ">MP23", ">NT16", ">MP66", ">MP116", ">HCN0"};
const char* const PAGE_TITLES[TABLET_TABS] = {">MINFO", ">MP01", ">MP02", ">MP23", ">NT16", ">MP66", ">MP116", ">HCN0"};
const char* const SKILL_LABELS[SKILLS] = {">MO06", ">MO07", ">MO08", ">MO09", ">MO10", ">MO11",
                                          ">MO12", ">MO13", ">MO14", ">MO15", ">MO16"};

float Left() { return CENTRE_X * SX() - HALF_WIDTH * SY(); }
float Right() { return CENTRE_X * SX() + HALF_WIDTH * SY(); }
// The cursor area's and the text column's reference left edge and width.
float AreaLeft() { return CENTRE_X * SX() - AREA_HALF_WIDTH * SY(); }
float AreaWidth() { return 2.0f * AREA_HALF_WIDTH * SY(); }

} // namespace

void DrawTabletText(const char* text, float x, float y, float size)
{
    if (text && text[0])
        DrawScreenText(text, PanelColors[0], x, y, size, false, false);
}

void AddTabletTabs(EMenu& menu)
{
    const float sy = SY();
    for (int32_t k = 0; k < TABLET_TABS; ++k) {
        const float x = CENTRE_X * SX() - TAB_FIRST_EDGE * sy + TAB_HALF * sy * static_cast<float>(2 * k + 1);
        const uint32_t box = PAGE_TABLET_OVERVIEW + k == menu.m_iPage ? PanelColors[4] : PanelColors[1];
        menu.AddItem(MENU_BUTTON, TextMgr.GetText(TAB_TEXTS[k]), x, TAB_Y * sy, 1.0f, true, 0, false, false,
                     TAB_BOX_FRACTION, 0, box);
    }
}

void DrawTabletFrame(EMenu& menu)
{
    const float sy = SY();
    const float left = Left(), right = Right(), top = TOP * sy, bottom = BOTTOM * sy;
    if (menu.m_iPage == PAGE_TABLET_BUILDINGS) {
        Panel.DrawBox(left, top, right, bottom, PanelColors[2]);
    } else {
        const float split = left + TRANSLUCENT_SHARE * WIDTH * sy;
        Panel.DrawBox(left, top, split, bottom, PanelColors[2]);
        Panel.DrawBox(split, top, right, bottom, PanelColors[3]);
    }
    Panel.DrawBox(left, top, right, top + HEADER * sy, PanelColors[3]);
    Panel.DrawBox(left, top - TITLE_BAR * sy, right, top, PanelColors[0]);
    ERect::EndDraw();
    if (EMenu::IsTabletPage(menu.m_iPage)) {
        char title[TITLE_CHARS];
        std::snprintf(title, sizeof(title), "%s", TextMgr.GetText(PAGE_TITLES[menu.m_iPage - PAGE_TABLET_OVERVIEW]));
        ToUpperString(title);
        if (title[0])
            DrawScreenText(title, PanelColors[3], left + 20.0f * sy, top - 19.0f * sy, TITLE_SIZE, false, false);
    }
    DrawScreenText(FormatThousands(g_GameState.Money), PanelColors[3], right - 46.0f * sy, top - 19.0f * sy,
                   TITLE_SIZE, false, true);
    ERect::BeginDraw();
    if (Panel.m_Currency.m_bCreated) {
        Panel.m_Currency.SetRect(right - 40.0f * sy, top - 18.0f * sy, right - 24.0f * sy, top - 5.0f * sy);
        Panel.m_Currency.Draw(true);
    }
}

void SetTabletArea(EMenu& menu)
{
    const float sy = SY();
    menu.m_fTabletLeft = AreaLeft() + 0.11f * AreaWidth();
    menu.m_fTabletRight = AreaLeft() + 0.89f * AreaWidth();
    menu.m_fTabletTop = TOP * sy;
    menu.m_fTabletBottom = TOP * sy + 0.96f * HEIGHT * sy;
}

float TabletTextX() { return AreaLeft() + 0.155f * AreaWidth(); }

bool ActOnTabletTab(EMenu& menu, int32_t id, bool rebuildShown)
{
    if (id < 0 || id >= TABLET_TABS)
        return false;
    const int32_t page = PAGE_TABLET_OVERVIEW + id;
    if (page != menu.m_iPage || rebuildShown)
        ShowPageNow(menu, page);
    return true;
}

void ShowMapUnderTablet(EMenu& menu)
{
    menu.m_bMapOnPage = 1;
    CPAutoMap::m_bDrawnForTablet = 0;
}

void BuildTabletOverview(EMenu& menu)
{
    ShowMapUnderTablet(menu);
    AddTabletTabs(menu);
    const float sy = SY();
    const float x = CENTRE_X * SX() + NEWS_X * sy;
    float y = NEWS_Y * sy;
    menu.AddItem(MENU_LABEL, TextMgr.GetText(">G02"), x, y, 1.0f, false, -1, false, false, 1.0f, PanelColors[0], 0);
    y += NEWS_ROW * sy;
    bool first = true;
    for (const char* line : TaskNews::s_News) {
        if (!line[0])
            continue;
        // The first line highlights under the cursor (a button without an action).
        menu.AddItem(first ? MENU_BUTTON : MENU_LABEL, line, x + NEWS_INDENT * sy, y, 1.0f, false, -1, false, false,
                     1.0f, PanelColors[0], 0);
        first = false;
        y += NEWS_ROW * sy;
    }
}

void ActOnTabletOverview(EMenu& menu, const EMenuItem& item) { ActOnTabletTab(menu, item.m_iId, false); }

void DrawTabletOverview(EMenu& menu)
{
    DrawTabletFrame(menu);
    SetTabletArea(menu);
    const float sy = SY();
    ERect::EndDraw();
    DrawTabletText(TextMgr.GetText(">G06"), CENTRE_X * SX() + NEWS_X * sy, 324.0f * sy, 12.0f);
    const float x = TabletTextX();
    float y = TOP * sy + 0.125f * HEIGHT * sy;
    DrawTabletText(TextMgr.GetText(">MO00"), x, y, 14.0f);
    y += 22.5f * sy;
    for (const char* key : {">MO01", ">MO02", ">MO03"}) {
        DrawTabletText(TextMgr.GetText(key), x, y, 11.0f);
        y += 18.0f * sy;
    }
    y += 18.0f * sy;
    for (int skill = 0; skill < SKILLS; ++skill) {
        DrawTabletText(TextMgr.GetText(SKILL_LABELS[skill]), x, y, 11.0f);
        y += 14.4f * sy;
        const float value = Player.m_fStatistics[skill];
        const float whole = std::floor(value);
        char line[SKILL_LINE_CHARS];
        std::snprintf(line, sizeof(line), "%s %u. %s %u%%.", TextMgr.GetText(">MO04"),
                      static_cast<unsigned>(whole) + 1u, TextMgr.GetText(">MO17"),
                      static_cast<unsigned>(std::floor((value - whole) * 100.0f)));
        DrawTabletText(line, x, y, 11.0f);
        y += 21.6f * sy;
    }
    ERect::BeginDraw();
}
