// A listen server's answer as the online layer hands it to the server
// browser: its game address (the answer came from the next port), the
// figures it announces and its identity.
#pragma once

#include "platform/online/Online.h"

#include <cstdint>
#include <string>

inline plat::OnlineServerEntry GameServerDetails(uint32_t ip, uint16_t gamePort, const char* map, int players,
                                                 int maxPlayers, const char* name = "", uint64_t identity = 0,
                                                 int32_t pingMs = 0)
{
    plat::OnlineServerEntry e;
    e.address = {ip, static_cast<uint16_t>(gamePort + 1)};
    e.gamePort = gamePort;
    e.queryPort = static_cast<uint16_t>(gamePort + 1);
    e.pingMs = pingMs;
    e.identity = identity;
    e.version = plat::ONLINE_PROTOCOL_VERSION;
    e.name = name;
    e.map = map;
    e.players = static_cast<uint8_t>(players);
    e.maxPlayers = static_cast<uint8_t>(maxPlayers);
    return e;
}
