// The online layer's server lists: queries answered by a listen server,
// list requests and pings of a client.

#include "platform/online/OnlineEndpoint.h"

#include "platform/Log.h"
#include "platform/os/Os.h"

#include <enet/enet.h>

#include <cstdio>
#include <cstring>

namespace plat {

namespace {

constexpr uint32_t MAX_QUERY_ADDRESSES = 1024;

// ENet keeps an address's host in network byte order but its port in host order, so only the IP is
// converted here. ServiceQueries makes the opposite conversion on receipt.
void SendDatagram(int socket, OnlineAddress to, const uint8_t* data, size_t size)
{
    ENetAddress address;
    address.host = ENET_HOST_TO_NET_32(to.ip);
    address.port = to.port;
    ENetBuffer buffer;
    buffer.data = const_cast<uint8_t*>(data);
    buffer.dataLength = size;
    enet_socket_send(socket, &address, &buffer, 1);
}

} // namespace

// Drains the query socket for one pump. A listen server reads each datagram only as a query and
// any other endpoint reads it only as an answer; what the reader rejects is dropped without a
// reply.
void OnlineEndpoint::ServiceQueries()
{
    uint8_t data[2048];
    // At most 512 datagrams are taken per call, so a steady stream of them can't hold up the rest
    // of the pump. What remains waits in the socket for the next call.
    for (int budget = 512; budget > 0; --budget) {
        ENetAddress from;
        ENetBuffer buffer;
        buffer.data = data;
        buffer.dataLength = sizeof(data);
        const int got = enet_socket_receive(m_QuerySocket, &from, &buffer, 1);
        if (got <= 0)
            break;
        const uint32_t ip = ENET_NET_TO_HOST_32(from.host);
        if (m_bListenServer) {
            OnlineQuery query;
            if (ReadQuery(data, static_cast<size_t>(got), &query))
                AnswerQuery(query, ip, from.port);
        } else {
            OnlineAnswer answer;
            if (ReadAnswer(data, static_cast<size_t>(got), &answer))
                OnAnswer(answer, ip, from.port);
        }
    }
}

// Counts a query against two fixed one-second windows, one for its address and one for all
// addresses, and tells whether both are still within their limits. A window that starts at 5000 ms
// still holds a query at 5999, while one at 6000 opens a new window.
bool OnlineEndpoint::CountQuery(uint32_t ip)
{
    const uint64_t now = Now();
    if (now - m_AllQueries.startMs >= 1000)
        m_AllQueries = {now, 0};
    // The table is pruned only once it is full, so the usual query doesn't pay for a walk over it.
    // If no window has expired, a new address is refused below without being counted, which keeps
    // the table at 1024 entries.
    if (m_QueriesByIp.size() >= MAX_QUERY_ADDRESSES)
        std::erase_if(m_QueriesByIp, [now](const auto& e) { return now - e.second.startMs >= 1000; });
    auto it = m_QueriesByIp.find(ip);
    if (it == m_QueriesByIp.end()) {
        if (m_QueriesByIp.size() >= MAX_QUERY_ADDRESSES)
            return false;
        it = m_QueriesByIp.emplace(ip, Window{now, 0}).first;
    } else if (now - it->second.startMs >= 1000) {
        it->second = {now, 0};
    }
    // Both counts rise before the limits are tested, so refused queries also use up the window.
    ++m_AllQueries.count;
    ++it->second.count;
    return it->second.count <= ONLINE_QUERIES_PER_ADDRESS && m_AllQueries.count <= ONLINE_QUERIES_IN_ALL;
}

void OnlineEndpoint::AnswerQuery(const OnlineQuery& query, uint32_t ip, uint16_t port)
{
    if (!CountQuery(ip))
        return;
    OnlineAnswer answer;
    answer.version = ONLINE_PROTOCOL_VERSION;
    answer.token = query.token;
    answer.identity = m_Identity;
    answer.players = m_Details.players;
    answer.maxPlayers = m_Details.maxPlayers;
    // snprintf cuts a long text to its field and still terminates it, which WriteAnswer relies on
    // when it measures the text.
    std::snprintf(answer.name, sizeof(answer.name), "%s", m_Details.name.c_str());
    std::snprintf(answer.map, sizeof(answer.map), "%s", m_Details.map.c_str());
    for (size_t i = 0; i < ONLINE_ANSWER_PLAYERS && i < m_Details.playerNames.size(); ++i)
        std::snprintf(answer.player[i], sizeof(answer.player[i]), "%s", m_Details.playerNames[i].c_str());
    uint8_t out[ONLINE_ANSWER_SIZE];
    static_assert(ONLINE_ANSWER_SIZE <= ONLINE_QUERY_SIZE, "an answer is never larger than its query");
    SendDatagram(m_QuerySocket, {ip, port}, out, WriteAnswer(out, answer));
}

// Matches an answer to the running list or ping by its token, then turns it into one event for
// that request. Answers that match neither are dropped, so a request that has ended or been
// replaced gets no further events.
void OnlineEndpoint::OnAnswer(const OnlineAnswer& answer, uint32_t ip, uint16_t port)
{
    // Zero is the token of a released request and must match nothing. Port 0 would make the game
    // port below wrap to 65535.
    if (answer.token == 0 || port == 0)
        return;
    Request* request = nullptr;
    OnlineEventKind kind = OnlineEventKind::ServerResponded;
    if (m_List.running && answer.token == m_List.token) {
        request = &m_List;
    } else if (m_Ping.running && answer.token == m_Ping.token) {
        request = &m_Ping;
        kind = OnlineEventKind::PingResponded;
    } else {
        return;   // a stale token or a late answer
    }
    // The size test comes first so that the set can't grow past its limit. The insert then drops
    // repeats: a server that answers several tries has the same address, port and identity each
    // time and is reported once.
    if (request->listed.size() >= ONLINE_MAX_LIST_ENTRIES ||
        !request->listed.insert({static_cast<uint64_t>(ip) << 16 | port, answer.identity}).second)
        return;
    OnlineEvent event = MakeEvent(kind, 0);
    event.identity = answer.identity;
    event.request = request->id;
    OnlineServerEntry& e = event.entry;
    e.address = {ip, port};
    e.queryPort = port;
    // The query port is the game port plus one, so an answer from port 27016 belongs to a game on
    // 27015. RequestList and PingServer add the one that is taken off here.
    e.gamePort = static_cast<uint16_t>(port - 1);
    e.pingMs = static_cast<int32_t>(Now() - request->startMs);
    e.identity = answer.identity;
    e.version = answer.version;
    e.name = answer.name;
    e.map = answer.map;
    e.players = answer.players;
    e.maxPlayers = answer.maxPlayers;
    // The player count may exceed the names carried: 10 players give 3 names, 1 player gives 1.
    for (size_t i = 0; i < ONLINE_ANSWER_PLAYERS && i < answer.players; ++i)
        e.playerNames.push_back(answer.player[i]);
    e.secure = answer.secure;
    e.password = answer.password;
    // Records the game address under the server's identity; an answer without an identity has no
    // key to store it under.
    if (answer.identity)
        m_Book[answer.identity] = {ip, e.gamePort};
    Queue(std::move(event));
    // The first answer ends a ping, which stops its further tries and keeps StepRequests from also
    // reporting PingFailed. A list keeps running until its time is up.
    if (request == &m_Ping)
        m_Ping.running = false;
}

// Sends the query to all targets once for each try that is due. Try n, counted from 0, is due n *
// ONLINE_QUERY_TRY_MS after the start, so a late pump may send several in one call. The tries
// share one token, so an answer to any of them matches.
void OnlineEndpoint::SendTries(Request& request, bool force)
{
    const uint64_t now = Now();
    while (request.running && request.triesSent < ONLINE_QUERY_TRIES &&
           (force || now - request.startMs >= static_cast<uint64_t>(request.triesSent) * ONLINE_QUERY_TRY_MS)) {
        force = false;
        uint8_t query[ONLINE_QUERY_SIZE];
        WriteQuery(query, {ONLINE_QUERY_MAGIC, ONLINE_PROTOCOL_VERSION, request.token});
        for (const OnlineAddress& to : request.targets)
            SendDatagram(m_QuerySocket, to, query, sizeof(query));
        ++request.triesSent;
    }
}

// Sends the tries that are due and ends requests whose time is up. Pump calls this after
// ServiceQueries, so answers already read are queued ahead of the completion event.
void OnlineEndpoint::StepRequests()
{
    const uint64_t now = Now();
    SendTries(m_List, false);
    SendTries(m_Ping, false);
    if (m_List.running && now - m_List.startMs >= ONLINE_REFRESH_MS) {
        m_List.running = false;
        OnlineEvent event = MakeEvent(OnlineEventKind::RefreshComplete, 0);
        event.request = m_List.id;
        Queue(std::move(event));
    }
    if (m_Ping.running && now - m_Ping.startMs >= ONLINE_REFRESH_MS) {
        m_Ping.running = false;
        OnlineEvent event = MakeEvent(OnlineEventKind::PingFailed, 0);
        event.request = m_Ping.id;
        Queue(std::move(event));
    }
}

// Starts a new list and returns its id. The previous list is overwritten without a RefreshComplete
// event, and since the new one has its own token, late answers to the old one no longer match.
uint32_t OnlineEndpoint::RequestList(bool lan, const OnlineAddress* extra)
{
    Request request;
    request.id = m_NextRequest++;
    request.startMs = Now();
    request.running = true;
    if (!GetRandomBytes(&request.token, sizeof(request.token)) || request.token == 0)
        request.token = RandomNonZeroU64();
    auto add = [&](OnlineAddress query) {
        if (AllowedAddress(query.ip))
            request.targets.push_back(query);
    };
    if (lan) {
        // LAN targets already hold query ports, while the server list and `extra` hold game ports
        // and need the one added.
        for (const OnlineAddress& a : m_Settings.lan)
            add(a);
    } else {
        for (const OnlineAddress& a : m_Settings.servers)
            add({a.ip, static_cast<uint16_t>(a.port + 1)});
        if (extra)
            add({extra->ip, static_cast<uint16_t>(extra->port + 1)});
    }
    m_List = std::move(request);
    SendTries(m_List, true);
    return m_List.id;
}

// Ends the list at once: no tries, answers or RefreshComplete follow for it.
void OnlineEndpoint::ReleaseRequest()
{
    m_List.running = false;
    m_List.token = 0;
}

uint32_t OnlineEndpoint::PingServer(OnlineAddress gameAddress)
{
    // Port 65535 is refused because the query port after it would not fit in 16 bits. The result 0
    // means that no ping was started and no event will come.
    if (!AllowedAddress(gameAddress.ip) || gameAddress.port == 0 || gameAddress.port == 65535)
        return 0;
    Request request;
    request.id = m_NextRequest++;
    request.startMs = Now();
    request.running = true;
    request.token = RandomNonZeroU64();
    request.targets.push_back({gameAddress.ip, static_cast<uint16_t>(gameAddress.port + 1)});
    m_Ping = std::move(request);
    SendTries(m_Ping, true);
    return m_Ping.id;
}

} // namespace plat
