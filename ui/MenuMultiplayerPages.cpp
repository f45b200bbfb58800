// The multiplayer pages: the entry page (LAN or internet game), the server
// lists (page 170 internet, page 180 LAN) and the menu's game-server list
// that the server browser fills. A list page asks for a new list when it is
// built, shows eight rows of it, scrolls it with the mouse wheel and joins
// the clicked row's game.
#include "core/app/App.h"
#include "core/base/Log.h"
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "core/input/Mouse.h"
#include "multiplayer/Multi.h"
#include "multiplayer/ServerBrowser.h"
#include "ui/Menu.h"
#include "ui/MenuMainPages.h"
#include "ui/Panel.h"

#include <cmath>
#include <cstdlib>

namespace {

enum MultiplayerItem : int32_t { MULTI_LAN = 1, MULTI_INTERNET = 2 };
enum ServerListItem : int32_t { LIST_BLANK = 0, LIST_REFRESH = 1, LIST_BACK = 2 };

constexpr float CENTRE_X = 512.0f;
constexpr uint32_t WHITE = 0xFFFFFFFFu;

// The server lists' layout, reference units.
constexpr float FRAME_LEFT = 100.0f, FRAME_TOP = 90.0f, FRAME_RIGHT = 924.0f, FRAME_BOTTOM = 720.0f;
constexpr int32_t SHOWN_ROWS = 8;
constexpr float ROW_X = 120.0f, ROW_RIGHT = 720.0f, ROWS_TOP = 200.0f, ROW_STEP = 20.0f;
constexpr float ROW_TEXT_SIZE = 16.0f;
constexpr uint32_t ROW_COLOUR = 0xFFBBE8F2u, ROW_HOVER_COLOUR = 0xFFE0B33Au;
constexpr float DELAY_Y = 688.0f, DELAY_DETAIL_Y = 704.0f, DELAY_TEXT_SIZE = 10.0f;
constexpr float JOIN_PAGE_AGE = 1.4f;   // a click earlier in the page's life does nothing

void CentredItem(EMenu& menu, int32_t type, const char* key, float y)
{
    const bool button = type == MENU_BUTTON;
    menu.AddItem(type, TextMgr.GetText(key), CENTRE_X * g_Settings.UIScaleX, y * g_Settings.UIScaleY, 1.0f, true,
                 button ? 1 : -1, false, false, button ? 1.6f : 1.0f, 0, 0);
}

void ListItem(EMenu& menu, int32_t type, const char* text, float y)
{
    menu.AddItem(type, text, CENTRE_X * g_Settings.UIScaleX, y * g_Settings.UIScaleY, 1.0f, true,
                 type == MENU_BUTTON ? 0 : -1, false, false, 1.0f, 0, 0);
}

// A new request of the page's list (its builder and its refresh button).
void RequestServerList(const EMenu& menu)
{
    if (menu.m_iPage == PAGE_SERVERS_LAN)
        Multi.CreateLANServers();
    else
        Multi.CreateInternetServers();
}

// One wheel step moves the first row shown one node toward the older end
// (wheel grown) or the newer end; it stays at the ends.
void ScrollServers(EMenu& menu)
{
    const float wheel = static_cast<float>(Mouse.m_State.wheel);
    if (std::fabs(wheel - menu.m_fLastWheel) < 1.0f)
        return;
    LogLine("Scroll Game Servers");
    strGameServerNode* top = menu.m_pServerTop;
    strGameServerNode* next = wheel > menu.m_fLastWheel ? top->pNext : top->pPrev;
    if (next)
        menu.m_pServerTop = next;
    menu.m_fLastWheel = wheel;
    LogLine("exit Scroll Game Servers");
}

} // namespace

void BuildMultiplayerPage(EMenu& menu)
{
    CentredItem(menu, MENU_LABEL, ">MI05", 260.0f);
    CentredItem(menu, MENU_BUTTON, ">MI06", 332.0f);
    CentredItem(menu, MENU_BUTTON, ">MI07", 380.0f);
}

void ActOnMultiplayerPage(EMenu& menu, const EMenuItem& item)
{
    if (item.m_iId != MULTI_LAN && item.m_iId != MULTI_INTERNET)
        return;
    menu.m_iRequestedPage = item.m_iId == MULTI_LAN ? PAGE_SERVERS_LAN : PAGE_SERVERS_INTERNET;
    menu.m_bClearOnBuild = 1;
}

void BuildServerListPage(EMenu& menu)
{
    ListItem(menu, MENU_LABEL, " ", 120.0f);
    ListItem(menu, MENU_BUTTON, TextMgr.GetText(menu.m_iPage == PAGE_SERVERS_LAN ? ">MI06" : ">MI07"), 600.0f);
    ListItem(menu, MENU_BUTTON, TextMgr.GetText(">MBack"), 640.0f);
    menu.m_fLastWheel = static_cast<float>(Mouse.m_State.wheel);
    RequestServerList(menu);
}

void ActOnServerListPage(EMenu& menu, const EMenuItem& item)
{
    if (item.m_iId == LIST_REFRESH)
        ShowPageNow(menu, menu.m_iPage);   // its builder asks for the list again
    else if (item.m_iId == LIST_BACK)
        RequestPage(menu, PAGE_MAIN);
}

void DrawServerListPage(EMenu& menu)
{
    const float sx = g_Settings.UIScaleX, sy = g_Settings.UIScaleY;
    ERect& frame = menu.m_Frames[1];
    frame.SetColor(WHITE);
    frame.SetRect(FRAME_LEFT * sx, FRAME_TOP * sy, FRAME_RIGHT * sx, FRAME_BOTTOM * sy);
    frame.Draw(true);
    if (!menu.m_pServers)
        return;
    ScrollServers(menu);

    // The texts go to the font kit outside the pictures' drawing.
    ERect::EndDraw();
    const bool released = menu.m_bButtonWasDown && !menu.m_bButtonDown;
    const strGameServerEntry* picked = nullptr;
    const strGameServerNode* node = menu.m_pServerTop;
    for (int32_t r = 0; r < SHOWN_ROWS && node; ++r, node = node->pNext) {
        const float y = (ROWS_TOP + ROW_STEP * static_cast<float>(r)) * sy;
        const bool hovered = menu.m_fCursorX >= ROW_X * sx && menu.m_fCursorX < ROW_RIGHT * sx &&
                             menu.m_fCursorY >= y && menu.m_fCursorY < y + ROW_STEP * sy;
        DrawScreenText(node->pEntry->m_szRowText, hovered ? ROW_HOVER_COLOUR : ROW_COLOUR, ROW_X * sx, y,
                       ROW_TEXT_SIZE * sy, false, false);
        if (hovered)
            picked = node->pEntry;
    }
    if (picked && released && menu.m_fPageTimer > JOIN_PAGE_AGE) {
        menu.StartNewGame(std::atoi(picked->m_szMap));
        Multi.SetServerToJoin(picked->m_szName, picked->m_ServerId);
    }
    DrawDelayLines(DELAY_Y * sy, DELAY_DETAIL_Y * sy, DELAY_TEXT_SIZE * sy);
    ERect::BeginDraw();
}

void EMenu::DeleteGameServers()
{
    LogLine("Delete Game Servers");
    FreeGameServers();
    LogLine("exiting Delete Game Servers");
}

void EMenu::FreeGameServers()
{
    while (m_pServers) {
        strGameServerNode* node = m_pServers;
        m_pServers = node->pNext;
        delete node->pEntry;
        delete node;
    }
    m_pServerTop = nullptr;
    m_iServerCount = 0;
}

void EMenu::AddGameServer(const plat::OnlineServerEntry* details)
{
    if (!details)
        return;
    LogLine("Add Game Server");
    auto* node = new strGameServerNode;
    node->pEntry = new strGameServerEntry;
    node->pNext = m_pServers;
    if (m_pServers)
        m_pServers->pPrev = node;
    m_pServers = node;
    ++m_iServerCount;
    BuildGameServerEntry(*node->pEntry, *details);
    if (!m_pServerTop)
        m_pServerTop = node;
    LogLine("exit Add Game Server");
}
