// The multiplayer object's server lists: the menu's server-list pages and the
// "+connect" join start a request of the server browser here, and a game
// picked in a list becomes the server to join.
#include "multiplayer/Multi.h"

#include "core/app/App.h"
#include "core/base/Log.h"
#include "multiplayer/ServerBrowser.h"
#include "platform/online/Online.h"
#include "ui/Menu.h"

#include <cstdio>

namespace {

// The "+connect" game address while its join is pending; false when there is
// none or it is not a usable address (each number a byte, a port with a
// query port after it).
bool ConnectAddress(plat::OnlineAddress* address)
{
    uint32_t ip = 0;
    int32_t port = 0;
    int a = 0, b = 0, c = 0, d = 0;
    if (!g_bPendingConnect || !ReadServerAddress(g_pServerToConnect, &ip, &port) ||
        std::sscanf(g_pServerToConnect, "%d.%d.%d.%d", &a, &b, &c, &d) != 4)
        return false;
    for (int byte : {a, b, c, d})
        if (byte < 0 || byte > 255)
            return false;
    if (port <= 0 || port >= 65535)
        return false;
    *address = {ip, static_cast<uint16_t>(port)};
    return true;
}

} // namespace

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
    const bool extra = ConnectAddress(&address);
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
