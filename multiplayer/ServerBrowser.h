// The server browser: asks the online layer for the listen servers of this
// game on the internet (the "servers" of "online.cfg" and the "+connect"
// address) or on the local network (the "lan" targets) and turns every
// answer into an entry of the menu's game-server list (EMenu::AddGameServer),
// from which the player picks a game to join. One request at a time: a
// refresh while one runs does nothing; the layer's RefreshComplete ends it.
// Main thread only; the answers arrive through the client's pump
// (CMulti::OnServerListEvent).
#pragma once

#include <cstdint>

namespace plat {
class OnlineClient;
struct OnlineAddress;
struct OnlineEvent;
struct OnlineServerEntry;
} // namespace plat

constexpr int GAME_SERVER_MAP_CHARS = 32;
constexpr int GAME_SERVER_TEXT_CHARS = 64;
constexpr int GAME_SERVER_ROW_CHARS = 128;

// One game of the menu's game-server list, built from a list answer.
struct strGameServerEntry {
    uint32_t m_dwIP = 0;           // a.b.c.d as a << 24 | b << 16 | c << 8 | d
    uint16_t m_wConnectionPort = 0;
    uint16_t m_wQueryPort = 0;
    int32_t m_iPing = 0;           // milliseconds
    char m_szMap[GAME_SERVER_MAP_CHARS] = {};          // the world number as text: "0", "1", "2"
    char m_szDescription[GAME_SERVER_TEXT_CHARS] = {};
    int32_t m_iPlayers = 0;
    int32_t m_iMaxPlayers = 0;
    int32_t m_iBots = 0;
    uint8_t m_bPassword = 0;
    uint8_t m_bSecure = 0;
    int32_t m_iServerVersion = 0;
    char m_szName[GAME_SERVER_TEXT_CHARS] = {};        // the server's name, or its address text
    char m_szRowText[GAME_SERVER_ROW_CHARS] = {};      // the line the list shows
    uint64_t m_ServerId = 0;       // the listen server's identity, used to join
};

// "%u.%u.%u.%u:%i": the address's four bytes, most significant first, and
// the port, written into the next of four buffers used in turn (up to four
// results can be used at the same time).
const char* FormatServerAddress(uint32_t ip, uint16_t port);

// Fills a new entry from a list answer (EMenu::AddGameServer calls it): the
// figures, the name (the address text when the answer has none), and the
// row text "name (players / max) address, ping. world." whose world is the
// text of ">MAlps", ">MEurope" or ">Mfruit" for the maps 0, 1 and 2, and the
// map's own text for any other map.
void BuildGameServerEntry(strGameServerEntry& entry, const plat::OnlineServerEntry& details);

// Reads "a.b.c.d:port" (five numbers): the address as a << 24 | b << 16 |
// c << 8 | d and the port as read. False unless all five are read.
bool ReadServerAddress(const char* text, uint32_t* ip, int32_t* port);

// The "+connect" game address while its join is pending; false when there is
// none or it is not a usable address (each number a byte, a port with a
// query port after it).
bool PendingConnectAddress(plat::OnlineAddress* address);

class CServerBrowser {
public:
    // Start a request: nothing while one runs; otherwise the previous one is
    // released, the menu's list emptied and the layer asked. The internet
    // request also asks `extra` (a game address) when given.
    void RefreshInternetServers(plat::OnlineClient* layer, const plat::OnlineAddress* extra);
    void RefreshLANServers(plat::OnlineClient* layer);
    // Forgets the running request (a new one may start) and tells the layer.
    void ReleaseRequest(plat::OnlineClient* layer);
    // A list event of the layer's pump: a responding server of this game goes
    // to the menu; the end of the request clears the busy flag. Events of
    // another request than the current one are ignored.
    void OnListEvent(const plat::OnlineEvent& event);
    bool Busy() const { return m_bBusy != 0; }
    uint32_t Request() const { return m_hRequest; }

private:
    void ServerResponded(const plat::OnlineServerEntry& details);
    void RefreshComplete();

    uint8_t m_bBusy = 0;           // 1 while a request runs
    uint32_t m_hRequest = 0;       // the layer's number of the current request (0 none)
};

extern CServerBrowser& ServerBrowser;
