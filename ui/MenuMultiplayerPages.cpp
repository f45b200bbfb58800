// The multiplayer pages: the entry page (LAN or internet game) here; the
// server lists (pages 170 and 180) join this unit with the online layer and
// stay empty pages until then.
#include "core/base/TextMgr.h"
#include "core/engine/Settings.h"
#include "ui/Menu.h"
#include "ui/MenuMainPages.h"

namespace {

enum MultiplayerItem : int32_t { MULTI_LAN = 1, MULTI_INTERNET = 2 };

constexpr float CENTRE_X = 512.0f;

void CentredItem(EMenu& menu, int32_t type, const char* key, float y)
{
    const bool button = type == MENU_BUTTON;
    menu.AddItem(type, TextMgr.GetText(key), CENTRE_X * g_Settings.UIScaleX, y * g_Settings.UIScaleY, 1.0f, true,
                 button ? 1 : -1, false, false, button ? 1.6f : 1.0f, 0, 0);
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
