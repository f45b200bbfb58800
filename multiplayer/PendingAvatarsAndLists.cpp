// Stand-ins until the avatars part lands (player avatars and names) and
// until the lists part lands (the server browser and its lists). The
// multiplayer frame and the client call them; each does the least.
#include "multiplayer/Multi.h"

#include "platform/online/Online.h"

#include <cstdio>

// Stand-in until the avatars part lands.
void CMulti::UpdateAvatars() {}
// Stand-in until the avatars part lands.
void CMulti::CopyWorldUpdate(const MsgServerWorldUpdate_t&) {}
// Stand-in until the avatars part lands: the slot's name is kept.
void CMulti::RegisterPlayer(uint32_t slot, const char* name, uint32_t)
{
    if (slot < MULTI_AVATARS)
        std::snprintf(m_Avatars[slot].szName, sizeof(m_Avatars[slot].szName), "%s", name ? name : "");
}
// Stand-in until the avatars part lands.
void CMulti::AddAvatar(uint32_t) {}
// Stand-in until the avatars part lands.
void CMulti::RemoveAvatar(uint32_t) {}
// Stand-in until the avatars part lands.
void CMulti::RemoveAllAvatars() {}
// Stand-in until the avatars part lands.
void CMulti::SendUpAndRunning() {}
// Stand-in until the avatars part lands.
void CMulti::SendPlayerNames() {}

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
