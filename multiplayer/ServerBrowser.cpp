/*
 * Runs one server-list request at a time against the online layer and passes the answers to the
 * menu. A refresh stores the layer's request number in m_hRequest, and OnListEvent lets through
 * only events that carry it. RefreshComplete and ReleaseRequest both clear the number and the busy
 * flag together, which opens the way for the next refresh. The address helpers keep no browser
 * state: they turn packed addresses into text and back, and BuildGameServerEntry uses them for the
 * texts of a row.
 */
#include "multiplayer/ServerBrowser.h"

#include "core/app/App.h"
#include "core/base/Log.h"
#include "core/base/TextMgr.h"
#include "platform/online/Online.h"
#include "ui/Menu.h"

#include <cstdio>

namespace {

constexpr int ADDRESS_BUFFERS = 4;
constexpr int ADDRESS_CHARS = 64;

CServerBrowser s_Browser;

// The operating system's debug output: the error stream here.
void DebugOutput(const char* text) { std::fputs(text, stderr); }

// The world text of a map: the text of its world's key for the maps 0, 1 and
// 2; any other map shows its own text.
const char* WorldText(const char* map)
{
    static const char* const WORLD_KEYS[] = {">MAlps", ">MEurope", ">Mfruit"};
    int world = -1;
    // Reads only the leading number: "2" gives the text of ">Mfruit", while "7" or a name without
    // a number falls through and returns the caller's own pointer.
    if (std::sscanf(map, "%d", &world) == 1 && world >= 0 && world <= 2)
        return TextMgr.GetText(WORLD_KEYS[world]);
    return map;
}

} // namespace

CServerBrowser& ServerBrowser = s_Browser;

const char* FormatServerAddress(uint32_t ip, uint16_t port)
{
    static char buffers[ADDRESS_BUFFERS][ADDRESS_CHARS];
    static int next = 0;
    char* text = buffers[next];
    next = (next + 1) % ADDRESS_BUFFERS;
    std::snprintf(text, ADDRESS_CHARS, "%u.%u.%u.%u:%i", ip >> 24, (ip >> 16) & 0xFFu, (ip >> 8) & 0xFFu, ip & 0xFFu,
                  static_cast<int>(port));
    return text;
}

void BuildGameServerEntry(strGameServerEntry& entry, const plat::OnlineServerEntry& details)
{
    entry.m_dwIP = details.address.ip;
    entry.m_wConnectionPort = details.gamePort;
    entry.m_wQueryPort = details.queryPort;
    entry.m_iPing = details.pingMs;
    // The map must be copied before the row text is built, because WorldText reads it from the
    // entry.
    std::snprintf(entry.m_szMap, sizeof(entry.m_szMap), "%s", details.map.c_str());
    entry.m_szDescription[0] = 0;   // the layer announces no game description
    entry.m_iPlayers = details.players;
    entry.m_iMaxPlayers = details.maxPlayers;
    entry.m_iBots = 0;
    entry.m_bPassword = details.password ? 1 : 0;
    entry.m_bSecure = details.secure ? 1 : 0;
    entry.m_iServerVersion = static_cast<int32_t>(details.version);
    entry.m_ServerId = details.identity;

    const char* address = FormatServerAddress(entry.m_dwIP, entry.m_wConnectionPort);
    std::snprintf(entry.m_szName, sizeof(entry.m_szName), "%s", details.name.empty() ? address : details.name.c_str());
    // Cut at the row's last byte: a long name with long texts would not fit.
    std::snprintf(entry.m_szRowText, sizeof(entry.m_szRowText), "%s (%s %i %s %i) %s %s, %s %d. %s: %s.",
                  entry.m_szName, TextMgr.GetText(">MI08"), entry.m_iPlayers, TextMgr.GetText(">MI09"),
                  entry.m_iMaxPlayers, TextMgr.GetText(">MI10"), address, TextMgr.GetText(">MI11"), entry.m_iPing,
                  TextMgr.GetText(">MI12"), WorldText(entry.m_szMap));
}

bool ReadServerAddress(const char* text, uint32_t* ip, int32_t* port)
{
    int a = 0, b = 0, c = 0, d = 0, p = 0;
    // All five numbers must be read before anything is written, so on failure the caller's values
    // stay as they were. Ranges are not checked here; PendingConnectAddress does that.
    if (!text || std::sscanf(text, "%d.%d.%d.%d:%d", &a, &b, &c, &d, &p) != 5)
        return false;
    // Unsigned arithmetic: a first number of 128 or more must not overflow.
    *ip = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8 |
          static_cast<uint32_t>(d);
    *port = p;
    return true;
}

bool PendingConnectAddress(plat::OnlineAddress* address)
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
    // 65535 is refused too, since the query port after it would not fit in 16 bits.
    if (port <= 0 || port >= 65535)
        return false;
    *address = {ip, static_cast<uint16_t>(port)};
    return true;
}

void CServerBrowser::RefreshInternetServers(plat::OnlineClient* layer, const plat::OnlineAddress* extra)
{
    if (m_bBusy)
        return;
    // Must come before m_bBusy is set, because releasing also clears that flag.
    ReleaseRequest(layer);
    LogLine("RefreshInternetServers");
    DebugOutput("Refreshing internet servers\n");
    m_bBusy = 1;
    Menu.DeleteGameServers();
    m_hRequest = layer ? layer->RequestInternetList(extra) : 0;
}

void CServerBrowser::RefreshLANServers(plat::OnlineClient* layer)
{
    if (m_bBusy)
        return;
    ReleaseRequest(layer);
    DebugOutput("Refreshing LAN servers\n");
    m_bBusy = 1;
    Menu.DeleteGameServers();
    m_hRequest = layer ? layer->RequestLanList() : 0;
}

void CServerBrowser::ReleaseRequest(plat::OnlineClient* layer)
{
    if (m_hRequest && layer)
        layer->ReleaseRequest();
    // Cleared even without a layer, so late events of the old request no longer match in
    // OnListEvent.
    m_hRequest = 0;
    m_bBusy = 0;
}

void CServerBrowser::OnListEvent(const plat::OnlineEvent& event)
{
    // 0 means no request, so the first test keeps an event numbered 0 from passing while the
    // browser is idle.
    if (!m_hRequest || event.request != m_hRequest)
        return;
    if (event.kind == plat::OnlineEventKind::ServerResponded)
        ServerResponded(event.entry);
    else if (event.kind == plat::OnlineEventKind::RefreshComplete)
        RefreshComplete();
}

void CServerBrowser::ServerResponded(const plat::OnlineServerEntry& details)
{
    // A server of another game (or another version of this one) is ignored.
    if (details.version != plat::ONLINE_PROTOCOL_VERSION)
        return;
    Menu.AddGameServer(&details);
}

void CServerBrowser::RefreshComplete()
{
    LogLine("RefreshComplete");
    m_bBusy = 0;
    m_hRequest = 0;
}
