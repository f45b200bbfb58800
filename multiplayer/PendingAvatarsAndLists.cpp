// Stand-ins until the lists part lands (the server browser and its lists).
// The client's frame and the "+connect" search call them; each does the least.
#include "multiplayer/Multi.h"

#include "platform/online/Online.h"

#include <cstdio>

// Stand-in until the lists part lands.
void CMulti::CreateInternetServers() {}
// Stand-in until the lists part lands.
void CMulti::CreateLANServers() {}
// Stand-in until the lists part lands: the chosen server is kept.
void CMulti::SetServerToJoin(const char* name, uint64_t server)
{
    m_ServerToJoin = server;
    m_bMultiOn = 1;
    std::snprintf(m_szServerName, sizeof(m_szServerName), "%s", name ? name : "");
}
// Stand-in until the lists part lands.
void CMulti::OnServerListEvent(const plat::OnlineEvent&) {}
