// The online layer's links: the ENet host, hellos, records on channel 0,
// relays, sessions and tickets.

#include "platform/online/OnlineEndpoint.h"

#include "platform/Log.h"
#include "platform/os/Os.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

constexpr uint32_t LOOPBACK_IP = 0x7F000001u;

// The static local runs enet_initialize once, on the first call, and keeps the outcome, so a
// failed start is not tried again by a later Create.
bool EnetReady()
{
    static const bool ready = enet_initialize() == 0;
    return ready;
}

// ENet wants the host in network byte order but the port in host order, so the ip is swapped and
// the port is copied as it is. FromEnet is the exact reverse.
ENetAddress ToEnet(OnlineAddress a)
{
    ENetAddress e;
    e.host = ENET_HOST_TO_NET_32(a.ip);
    e.port = a.port;
    return e;
}

OnlineAddress FromEnet(const ENetAddress& e)
{
    return {ENET_NET_TO_HOST_32(e.host), e.port};
}

// The peer's data pointer carries the link's serial as a plain number and is not an address to
// follow. Serials count from 1, so a null pointer reads as 0 and means that no link belongs to
// this peer.
uint32_t SerialOf(const ENetPeer* peer)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer->data));
}

// Counts a record under its peer, its type and its reliability. The type is the first four bytes,
// read little-endian whatever the machine: 01 02 00 00 gives 0x0201, or 513. A record shorter than
// four bytes is counted as type 0.
void Tally(OnlineRecordTallies& tallies, OnlineId peer, const void* data, size_t size, bool reliable)
{
    uint32_t type = 0;
    if (size >= 4) {
        const auto* p = static_cast<const uint8_t*>(data);
        // The top byte is widened to unsigned before the shift, since as an int a value of 128 or
        // more would be shifted into the sign bit.
        type = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    OnlineRecordTally& tally = tallies[{peer, type, reliable}];
    ++tally.records;
    tally.bytes += size;
}

void ConfigurePeer(ENetPeer* peer)
{
    // Deceleration 0: a lossy moment does not slow the link down for good.
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
    // The 0 keeps ENet's default retry limit. A peer that leaves reliable data unacknowledged can
    // be given up after 15 s at the earliest and is given up after 60 s at the latest.
    enet_peer_timeout(peer, 0, ONLINE_TIMEOUT_MIN_MS, ONLINE_TIMEOUT_MAX_MS);
}

} // namespace

// Builds the endpoint step by step inside a unique_ptr, so an early return runs the destructor,
// which closes whatever was opened by then. A listen server gets fixed ports, while a client
// leaves both ports at 0 and lets the system choose.
std::unique_ptr<OnlineEndpoint> OnlineEndpoint::Create(const OnlineStartOptions& options, bool listenServer)
{
    if (!EnetReady()) {
        PlatformLog("Online layer: the network library could not start");
        return nullptr;
    }
    std::unique_ptr<OnlineEndpoint> e(new OnlineEndpoint());
    e->m_Settings = options.settings;
    if (e->m_Settings.persona.size() > 31)
        e->m_Settings.persona.resize(31);
    e->m_bListenServer = listenServer;
    const char* loop = GetEnv("TILLVANE_NET_LOOPBACK");
    e->m_bLoopback = options.loopback || (loop && std::strcmp(loop, "1") == 0);
    e->m_Clock = options.clock;
    // An identity of 0 stands for "none" throughout the links, so a random one must not be zero,
    // and a 0 here means the random source failed.
    e->m_Identity = options.identity ? options.identity : RandomNonZeroU64();
    // A magic of 0 in the options keeps the default set in the class.
    if (options.helloMagic)
        e->m_HelloMagic = options.helloMagic;
    e->m_Version = options.protocolVersion;
    if (e->m_Identity == 0) {
        PlatformLog("Online layer: no random source for an identity");
        return nullptr;
    }
    enet_time_set(static_cast<enet_uint32>(e->Now()));

    const uint32_t bindIp = e->m_bLoopback ? LOOPBACK_IP : 0;
    if (listenServer) {
        e->m_GamePort = options.settings.gamePort;
        // The query socket sits one port above the game: game port 7000 gives query port 7001.
        e->m_QueryPort = static_cast<uint16_t>(options.settings.gamePort + 1);
        const ENetAddress address = ToEnet({bindIp, e->m_GamePort});
        e->m_pHost = enet_host_create(&address, ONLINE_PEERS, 2, 0, 0);
    } else {
        const ENetAddress address = ToEnet({bindIp, 0});
        // The two channels are 0 for game records and 1 for the layer's own messages (hello,
        // relay, cancel). A client outside loopback passes no address and so is not tied to an
        // interface or a port.
        e->m_pHost = enet_host_create(e->m_bLoopback ? &address : nullptr, ONLINE_PEERS, 2, 0, 0);
    }
    if (!e->m_pHost) {
        PlatformLog("Online layer: cannot open UDP port %u", static_cast<unsigned>(e->m_GamePort));
        return nullptr;
    }
    e->m_pHost->maximumPacketSize = ONLINE_ENET_PACKET_LIMIT;
    e->m_pHost->maximumWaitingData = ONLINE_ENET_WAITING_DATA;
    e->m_pHost->duplicatePeers = ONLINE_PEERS_PER_ADDRESS;

    e->m_QuerySocket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (e->m_QuerySocket == ENET_SOCKET_NULL) {
        PlatformLog("Online layer: cannot open the query socket");
        return nullptr;
    }
    // Without this, a read with nothing waiting would block the calling thread.
    enet_socket_set_option(e->m_QuerySocket, ENET_SOCKOPT_NONBLOCK, 1);
    if (!e->m_bLoopback)
        enet_socket_set_option(e->m_QuerySocket, ENET_SOCKOPT_BROADCAST, 1);
    const ENetAddress queryAddress = ToEnet({bindIp, e->m_QueryPort});
    if (enet_socket_bind(e->m_QuerySocket, &queryAddress) < 0) {
        PlatformLog("Online layer: cannot open UDP port %u", static_cast<unsigned>(e->m_QueryPort));
        return nullptr;
    }
    return e;
}

// Links are closed before the host is destroyed, because the peers they point to live inside the
// host.
OnlineEndpoint::~OnlineEndpoint()
{
    if (m_pHost) {
        // The peers hear of the end at once rather than by their time-out.
        for (auto& [serial, link] : m_Links)
            if (link.peer)
                enet_peer_disconnect_now(link.peer, 0);
        enet_host_flush(m_pHost);
        enet_host_destroy(m_pHost);
    }
    if (m_QuerySocket != ENET_SOCKET_NULL)
        enet_socket_destroy(m_QuerySocket);
}

uint64_t OnlineEndpoint::Now() const
{
    return m_Clock ? m_Clock() : TickMs();
}

bool OnlineEndpoint::AllowedAddress(uint32_t ip) const
{
    if (!m_bLoopback || (ip >> 24) == 127)
        return true;
    PlatformLog("Online layer: loopback only, %u.%u.%u.%u refused", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255,
                ip & 255);
    return false;
}

// ---- Links -------------------------------------------------------------------

void OnlineEndpoint::Service()
{
    // ENet's own clock (retransmissions, time-outs) follows the layer's.
    enet_time_set(static_cast<enet_uint32>(Now()));
    ENetEvent event;
    // One look at the socket, then what it brought, without asking it again.
    int got = enet_host_service(m_pHost, &event, 0);
    for (uint32_t budget = 16384; budget > 0 && got > 0; --budget, got = enet_host_check_events(m_pHost, &event)) {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            OnConnect(event.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            OnReceive(event.peer, event.channelID, event.packet->data, event.packet->dataLength,
                      (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0);
            // A received packet belongs to the receiver. It can go now because Deliver has copied
            // the bytes it keeps.
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            OnDisconnect(event.peer);
            break;
        default:
            break;
        }
    }
    const uint64_t now = Now();
    // The serials are gathered first, since Drop erases from m_Links and would break the loop that
    // walks it. The age counts from openedMs, which for a client is the call to ConnectToServer,
    // so the time spent connecting is part of the 2 s.
    std::vector<uint32_t> late;
    for (auto& [serial, link] : m_Links)
        if (!link.helloDone && now - link.openedMs > ONLINE_HELLO_MS)
            late.push_back(serial);
    for (uint32_t serial : late)
        Drop(serial, "no hello in 2 s");
    // Sends the hellos, relays and cancels queued during this pass now instead of at the next
    // call.
    enet_host_flush(m_pHost);
}

// Runs on both ends once ENet has a connection. A client's peer already carries the serial
// ConnectToServer gave it, while an unknown peer on the listen server gets a new link here. Then
// each side sends its hello without waiting for the other's.
void OnlineEndpoint::OnConnect(ENetPeer* peer)
{
    uint32_t serial = SerialOf(peer);
    if (serial == 0) {
        // Only the listen server takes connections it did not ask for.
        if (!m_bListenServer) {
            enet_peer_reset(peer);
            return;
        }
        uint32_t pending = 0;
        // A link counts as waiting until AcceptSession, so one whose hello is done but which the
        // game has not accepted still takes a place.
        for (const auto& [s, l] : m_Links)
            pending += l.accepted ? 0 : 1;
        if (pending >= ONLINE_MAX_PENDING_ACCEPT) {
            PlatformLog("Online layer: too many connections waiting, one refused");
            enet_peer_disconnect_now(peer, 0);
            return;
        }
        serial = m_NextSerial++;
        peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(serial));
        Link& link = m_Links[serial];
        link.peer = peer;
        link.remote = FromEnet(peer->address);
        link.openedMs = Now();
    }
    auto it = m_Links.find(serial);
    if (it == m_Links.end())
        return;
    ConfigurePeer(peer);
    uint8_t hello[ONLINE_HELLO_SIZE];
    WriteHello(hello, {m_HelloMagic, m_Version, m_Identity});
    SendOn(it->second, 1, hello, sizeof(hello), true);
}

void OnlineEndpoint::OnDisconnect(ENetPeer* peer)
{
    // Drop and CloseSession clear the peer's data when they give up a link, so a disconnect that
    // arrives afterwards reads serial 0, finds no link and raises no second event.
    const uint32_t serial = SerialOf(peer);
    peer->data = nullptr;
    auto it = m_Links.find(serial);
    if (it == m_Links.end())
        return;
    // A client's link that fails before its hello is reported under the identity it asked for. A
    // server's link in that state has neither identity, so the game hears nothing of it.
    const OnlineId who = it->second.identity ? it->second.identity : it->second.expected;
    if (who)
        Queue(MakeEvent(OnlineEventKind::SessionFailed, who));
    m_Links.erase(it);
}

// Closes a link at once and erases it. References to that Link are dead afterwards, so callers
// holding one must return without touching it. An unknown serial does nothing.
void OnlineEndpoint::Drop(uint32_t serial, const char* why)
{
    auto it = m_Links.find(serial);
    if (it == m_Links.end())
        return;
    Link& link = it->second;
    const OnlineAddress a = link.remote;
    PlatformLog("Online layer: connection %u.%u.%u.%u:%u closed: %s", a.ip >> 24, (a.ip >> 16) & 255,
                (a.ip >> 8) & 255, a.ip & 255, static_cast<unsigned>(a.port), why);
    const OnlineId who = link.identity ? link.identity : link.expected;
    if (who)
        Queue(MakeEvent(OnlineEventKind::SessionFailed, who));
    if (link.peer) {
        // Cleared so that a later connection using the same ENet peer slot is not taken for this
        // link.
        link.peer->data = nullptr;
        enet_peer_disconnect_now(link.peer, 0);
    }
    m_Links.erase(it);
}

// ENet copies the bytes, so callers may pass stack buffers. On success the packet belongs to ENet;
// on failure it is still ours and must be destroyed here. Unreliable records go unsequenced and
// may arrive out of order.
bool OnlineEndpoint::SendOn(Link& link, uint8_t channel, const void* data, size_t size, bool reliable)
{
    ENetPacket* packet = enet_packet_create(data, size,
                                            reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
    if (!packet)
        return false;
    if (enet_peer_send(link.peer, channel, packet) < 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

// Finds a link by the identity its hello proved to carry. Links still waiting for a hello are
// skipped, so an expected identity does not match here.
OnlineEndpoint::Link* OnlineEndpoint::FindBound(OnlineId identity)
{
    for (auto& [serial, link] : m_Links)
        if (link.helloDone && link.identity == identity)
            return &link;
    return nullptr;
}

const OnlineEndpoint::Link* OnlineEndpoint::FindBound(OnlineId identity) const
{
    return const_cast<OnlineEndpoint*>(this)->FindBound(identity);
}

// For a client: the first link in serial order with a finished hello, taken as the way to the
// other players.
OnlineEndpoint::Link* OnlineEndpoint::ServerLink()
{
    for (auto& [serial, link] : m_Links)
        if (link.helloDone)
            return &link;
    return nullptr;
}

// Sorts a packet by channel. Channel 0 holds bare game records; on channel 1 the first byte names
// the message. Messages that are malformed or come in the wrong state are ignored, except a bad
// hello, which closes the link.
void OnlineEndpoint::OnReceive(ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size, bool reliable)
{
    const uint32_t serial = SerialOf(peer);
    auto it = m_Links.find(serial);
    if (it == m_Links.end())
        return;
    Link& link = it->second;
    if (channel == 0) {
        if (size == 0 || size > ONLINE_MAX_PAYLOAD) {
            PlatformLog("Online layer: a record of %zu bytes refused", size);
            return;
        }
        // ENet keeps order only within a channel, so a record can overtake the hello on channel 1.
        // The identity is then still 0, and Release fills it in later. Deliver may drop the link,
        // so nothing may use it after this call.
        Deliver(serial, link, link.identity, data, size, reliable);
        return;
    }
    if (size == 0)
        return;
    switch (data[0]) {
    case ONLINE_MSG_HELLO:
        OnHello(serial, link, data, size);
        return;
    case ONLINE_MSG_RELAY: {
        OnlineRelay relay;
        // Only a listen server relays, and only for a sender that the game has accepted.
        if (!m_bListenServer || !link.helloDone || !link.accepted || !ReadRelay(data, size, &relay))
            return;
        // The origin must be the identity bound to this link, or one client could send records in
        // another's name.
        if (relay.origin != link.identity) {
            PlatformLog("Online layer: a relayed record with a forged origin dropped");
            return;
        }
        // A relay aimed at the server itself is delivered here, as if it had come directly on
        // channel 0.
        if (relay.target == m_Identity) {
            Deliver(serial, link, relay.origin, relay.record, relay.size, reliable);
            return;
        }
        Link* target = FindBound(relay.target);
        if (!target)
            return;
        uint8_t out[ONLINE_RELAYED_HEADER + ONLINE_MAX_PAYLOAD];
        // The target is told the origin taken from the link, and the record keeps the reliability
        // it arrived with.
        const size_t n = WriteRelay(out, ONLINE_MSG_RELAYED, link.identity, 0, relay.record, relay.size);
        SendOn(*target, 1, out, n, reliable);
        return;
    }
    case ONLINE_MSG_RELAYED: {
        OnlineRelay relay;
        if (m_bListenServer || !link.helloDone || !ReadRelayed(data, size, &relay))
            return;
        // The sender is the player named by the server, but the record counts against the server
        // link's waiting limits, because that is the connection it came on.
        Deliver(serial, link, relay.origin, relay.record, relay.size, reliable);
        return;
    }
    case ONLINE_MSG_CANCEL: {
        OnlineNonce nonce;
        if (!link.helloDone || !ReadCancel(data, size, &nonce))
            return;
        // A nonce enters the order queue only when it is new to the set, so a repeated cancel does
        // not leave duplicates there.
        if (m_Cancelled.insert(nonce).second)
            RememberNonce(m_CancelledOrder, nonce);
        // Clients are linked to the server and not to each other, so the server passes the cancel
        // on to the rest, leaving out the link it came from.
        if (m_bListenServer)
            for (auto& [s, other] : m_Links)
                if (s != serial && other.helloDone)
                    SendOn(other, 1, data, size, true);
        return;
    }
    default:
        return;
    }
}

// Binds an identity to a link. The checks run before anything is stored, so a refused link never
// becomes visible to FindBound. A second hello on a bound link is ignored, which keeps an identity
// from changing midway.
void OnlineEndpoint::OnHello(uint32_t serial, Link& link, const uint8_t* data, size_t size)
{
    OnlineHello hello;
    if (link.helloDone)
        return;
    if (!ReadHello(data, size, &hello)) {
        Drop(serial, "a bad hello");
        return;
    }
    if (hello.magic != m_HelloMagic || hello.version != m_Version) {
        PlatformLog("Refused: protocol version %u, this game speaks %u", hello.version, m_Version);
        // Closed after what is queued (our own hello) has gone, so the peer
        // can name the mismatch too.
        link.peer->data = nullptr;
        enet_peer_disconnect_later(link.peer, 0);
        // Copied out first, because the erase below destroys the link it is read from.
        const OnlineId who = link.expected;
        m_Links.erase(serial);
        if (who)
            Queue(MakeEvent(OnlineEventKind::SessionFailed, who));
        return;
    }
    // The identity must be non-zero, not our own and not bound to another link. When two
    // connections claim the same one, the earlier link stays and the newcomer is closed.
    if (hello.identity == 0 || hello.identity == m_Identity || FindBound(hello.identity)) {
        Drop(serial, "its identity is taken");
        return;
    }
    if (link.expected && hello.identity != link.expected) {
        Drop(serial, "the server answered with another identity");
        return;
    }
    link.identity = hello.identity;
    link.helloDone = true;
    // A server asks the game and holds the link's records until AcceptSession. A client chose this
    // server itself, so it accepts at once and sends what Send had queued, in the order it was
    // queued.
    if (m_bListenServer) {
        Queue(MakeEvent(OnlineEventKind::SessionRequest, hello.identity));
    } else {
        link.accepted = true;
        for (Outgoing& out : link.outbox)
            SendOn(link, 0, out.data.data(), out.data.size(), out.reliable);
        link.outbox.clear();
    }
    Release(serial, link);
}

// Takes a copy of a record and puts it in the inbox, or in the link's held queue while the hello
// or the accept is missing. Both count against the link until ReadPacket takes the record out:
// with 4096 unread, the next one closes the connection, as does passing 1 MiB of unread bytes.
void OnlineEndpoint::Deliver(uint32_t serial, Link& link, OnlineId from, const uint8_t* data, size_t size,
                             bool reliable)
{
    Incoming in{std::vector<uint8_t>(data, data + size), from, serial, reliable};
    if (link.waitingPackets + 1 > ONLINE_MAX_WAITING_PACKETS ||
        link.waitingBytes + size > ONLINE_RECEIVE_BUDGET) {
        // Nothing is dropped quietly: a peer that floods loses its connection.
        Drop(serial, "too many records waiting");
        return;
    }
    ++link.waitingPackets;
    link.waitingBytes += static_cast<uint32_t>(size);
    if (link.helloDone && link.accepted)
        m_Inbox.push_back(std::move(in));
    else
        link.held.push_back(std::move(in));
}

// Moves held records to the inbox in arrival order once the link is both bound and accepted;
// before that it does nothing. OnHello and AcceptSession both call it, since either may complete
// the pair. The waiting counts stay, because the records are still unread.
void OnlineEndpoint::Release(uint32_t, Link& link)
{
    if (!link.helloDone || !link.accepted)
        return;
    for (Incoming& in : link.held) {
        if (in.from == 0)
            in.from = link.identity;
        m_Inbox.push_back(std::move(in));
    }
    link.held.clear();
}

// ---- The peer channel ---------------------------------------------------------

bool OnlineEndpoint::Send(OnlineId to, const void* data, uint32_t size, bool reliable)
{
    if (!SendRecord(to, data, size, reliable))
        return false;
    // Counted under the final target even if the record goes through the server, and also when it
    // is merely waiting in an outbox.
    Tally(m_Sent, to, data, size, reliable);
    return true;
}

// Tries the routes in order: a bound link, a link still waiting for its hello, a new connection to
// a known listen server, then a relay through the current server. A listen server has only the
// first, so it fails for a peer without a link.
bool OnlineEndpoint::SendRecord(OnlineId to, const void* data, uint32_t size, bool reliable)
{
    if (size == 0 || data == nullptr || to == 0)
        return false;
    if (size > ONLINE_MAX_PAYLOAD) {
        PlatformLog("Online layer: a record of %u bytes not sent", size);
        return false;
    }
    if (Link* link = FindBound(to))
        return SendOn(*link, 0, data, size, reliable);
    if (!m_bListenServer) {
        Link* waiting = nullptr;
        for (auto& [serial, link] : m_Links)
            if (!link.helloDone && link.expected == to)
                waiting = &link;
        if (!waiting) {
            // The book maps identities to game addresses learnt from server answers, so a client
            // can send to a listed server without connecting first.
            auto known = m_Book.find(to);
            if (known != m_Book.end() && ConnectToServer(known->second, to))
                for (auto& [serial, link] : m_Links)
                    if (!link.helloDone && link.expected == to)
                        waiting = &link;
        }
        if (waiting) {
            // A full outbox refuses the new record and keeps the 256 older ones.
            if (waiting->outbox.size() >= ONLINE_MAX_OUTBOX)
                return false;
            const auto* p = static_cast<const uint8_t*>(data);
            waiting->outbox.push_back({std::vector<uint8_t>(p, p + size), reliable});
            return true;
        }
        // Another client: through the listen server.
        if (Link* server = ServerLink()) {
            uint8_t out[ONLINE_RELAY_HEADER + ONLINE_MAX_PAYLOAD];
            const size_t n = WriteRelay(out, ONLINE_MSG_RELAY, m_Identity, to, data, size);
            return SendOn(*server, 1, out, n, reliable);
        }
    }
    return false;
}

// The network is looked at only when the inbox is empty, so records already received are read
// without another pass. With nothing to read, size is set to 0.
bool OnlineEndpoint::PacketAvailable(uint32_t* size)
{
    if (m_Inbox.empty())
        Service();
    if (size)
        *size = m_Inbox.empty() ? 0 : static_cast<uint32_t>(m_Inbox.front().data.size());
    return !m_Inbox.empty();
}

bool OnlineEndpoint::ReadPacket(void* out, uint32_t capacity, uint32_t* size, OnlineId* from, bool* reliable)
{
    if (!PacketAvailable(nullptr))
        return false;
    Incoming in = std::move(m_Inbox.front());
    m_Inbox.pop_front();
    // The link may be gone while its records are still in the inbox, and they can still be read.
    // Serials count upwards, so the lookup does not hit a newer link by mistake.
    auto it = m_Links.find(in.link);
    if (it != m_Links.end()) {
        it->second.waitingPackets -= 1;
        it->second.waitingBytes -= static_cast<uint32_t>(in.data.size());
    }
    // Too small a buffer cuts the record: 100 bytes read into 64 copies 64 but reports a size of
    // 100, and the remaining 36 are lost, since the record has already left the queue.
    if (out)
        std::memcpy(out, in.data.data(), std::min<size_t>(capacity, in.data.size()));
    if (size)
        *size = static_cast<uint32_t>(in.data.size());
    if (from)
        *from = in.from;
    if (reliable)
        *reliable = in.reliable;
    Tally(m_Read, in.from, in.data.data(), in.data.size(), in.reliable);
    return true;
}

bool OnlineEndpoint::AcceptSession(OnlineId peer)
{
    for (auto& [serial, link] : m_Links) {
        if (link.helloDone && link.identity == peer) {
            link.accepted = true;
            Release(serial, link);
            return true;
        }
    }
    // A client's other players come through its server: nothing to accept.
    return !m_bListenServer;
}

// Closes a bound link, or a client's attempt still under way. With the peer's data cleared, ENet's
// later disconnect event finds no link, so the game gets no SessionFailed for a close it asked
// for.
bool OnlineEndpoint::CloseSession(OnlineId peer)
{
    for (auto& [serial, link] : m_Links) {
        if ((link.helloDone && link.identity == peer) || (!link.helloDone && link.expected == peer)) {
            link.peer->data = nullptr;
            enet_peer_disconnect(link.peer, 0);
            m_Links.erase(serial);
            return true;
        }
    }
    return !m_bListenServer;
}

// Looks for the peer's own link first. A client without one reports its server link instead, so
// remote is then the server's address and not the player's. When false is returned, state is left
// unwritten.
bool OnlineEndpoint::GetSessionState(OnlineId peer, OnlineSessionState* state) const
{
    for (const auto& [serial, link] : m_Links) {
        if ((link.helloDone && link.identity == peer) || (!link.helloDone && link.expected == peer)) {
            state->connecting = !link.helloDone;
            state->active = link.helloDone;
            state->remote = link.remote;
            return true;
        }
    }
    if (!m_bListenServer) {
        for (const auto& [serial, link] : m_Links) {
            if (link.helloDone) {
                state->connecting = false;
                state->active = true;
                state->remote = link.remote;
                return true;
            }
        }
    }
    return false;
}

// Starts a connection and returns without waiting for it; true means under way, not connected. The
// link is usable once Service has seen the connect and the server's hello.
bool OnlineEndpoint::ConnectToServer(OnlineAddress address, OnlineId expected)
{
    if (m_bListenServer || !AllowedAddress(address.ip) || address.port == 0)
        return false;
    // Asking again for the same address reuses the link. An expected identity of 0 matches
    // whatever link goes there; otherwise the bound or the expected identity must agree.
    for (auto& [serial, link] : m_Links)
        if (link.remote == address && (expected == 0 || link.identity == expected || link.expected == expected))
            return true;
    const ENetAddress to = ToEnet(address);
    const uint32_t serial = m_NextSerial++;
    ENetPeer* peer = enet_host_connect(m_pHost, &to, 2, 0);
    if (!peer)
        return false;
    // Set before the next Service, so OnConnect finds the link by this serial instead of treating
    // the peer as a stranger and resetting it.
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(serial));
    Link& link = m_Links[serial];
    link.peer = peer;
    link.remote = address;
    link.expected = expected;
    link.openedMs = Now();
    return true;
}

} // namespace plat
