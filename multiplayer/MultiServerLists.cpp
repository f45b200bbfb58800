// The multiplayer object's server lists: the menu's server-list pages and the
// "+connect" join start a request of the server browser here, and a game
// picked in a list becomes the server to join.
#include "multiplayer/Multi.h"

#include "core/base/Log.h"
#include "multiplayer/ServerBrowser.h"
#include "platform/online/Online.h"
#include "ui/Menu.h"

#include <cstdio>

void CMulti::CreateInternetServers()
{
    plat::OnlineClient* layer = OnlineLayer();
    if (!layer) {
        LogLine("CMulti::CreateInternetServers - !m_pGameClient");
        return;
    }
    Menu.DeleteGameServers();
    ServerBrowser.ReleaseRequest(layer);
    plat::OnlineAddress address;
    const bool extra = PendingConnectAddress(&address);
    ServerBrowser.RefreshInternetServers(layer, extra ? &address : nullptr);
}

void CMulti::CreateLANServers()
{
    plat::OnlineClient* layer = OnlineLayer();
    if (!layer) {
        LogLine("CMulti::CreateLANServers - !m_pGameClient");
        return;
    }
    Menu.DeleteGameServers();
    ServerBrowser.ReleaseRequest(layer);
    ServerBrowser.RefreshLANServers(layer);
}

void CMulti::SetServerToJoin(const char* name, uint64_t server)
{
    m_ServerToJoin = server;
    m_bMultiOn = 1;
    std::snprintf(m_szServerName, sizeof(m_szServerName), "%s", name ? name : "");
}

void CMulti::OnServerListEvent(const plat::OnlineEvent& event)
{
    // Pings answer the client's own query (connecting by address), not a list.
    ServerBrowser.OnListEvent(event);
}
