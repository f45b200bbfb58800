// The online layer's engine behind OnlinePeer: one ENet host and its links,
// the query socket, tickets and list requests. Only the layer's own files
// include this; ENet's types stay in the .cpp files.
#pragma once

#include "platform/online/Online.h"
#include "platform/online/OnlineWire.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;
struct _ENetPacket;

namespace plat {

// The limits of a link.
constexpr uint32_t ONLINE_PEERS = 8;                    // connections of one host
constexpr uint32_t ONLINE_PEERS_PER_ADDRESS = 6;
constexpr uint32_t ONLINE_ENET_PACKET_LIMIT = 1300;
constexpr uint32_t ONLINE_ENET_WAITING_DATA = 64 * 1024;
constexpr uint32_t ONLINE_TIMEOUT_MIN_MS = 15000;
constexpr uint32_t ONLINE_TIMEOUT_MAX_MS = 60000;
constexpr uint32_t ONLINE_HELLO_MS = 2000;
constexpr uint32_t ONLINE_MAX_WAITING_PACKETS = 4096;   // unread records of one link
constexpr uint32_t ONLINE_RECEIVE_BUDGET = 1024 * 1024; // unread bytes of one link
constexpr uint32_t ONLINE_MAX_PENDING_ACCEPT = 8;
constexpr uint32_t ONLINE_MAX_OUTBOX = 256;             // records waiting for a hello
constexpr uint32_t ONLINE_QUERY_TRIES = 3;
constexpr uint32_t ONLINE_QUERY_TRY_MS = 250;
constexpr uint32_t ONLINE_REFRESH_MS = 1000;
constexpr uint32_t ONLINE_QUERIES_PER_ADDRESS = 10;     // answered a second
constexpr uint32_t ONLINE_QUERIES_IN_ALL = 100;
constexpr uint32_t ONLINE_MAX_NONCES = 4096;            // cancelled and seen nonces kept

inline OnlineEvent MakeEvent(OnlineEventKind kind, OnlineId identity)
{
    OnlineEvent event;
    event.kind = kind;
    event.identity = identity;
    return event;
}

class OnlineEndpoint {
public:
    // Null (logged) when the host or a socket cannot be made.
    static std::unique_ptr<OnlineEndpoint> Create(const OnlineStartOptions& options, bool listenServer);
    ~OnlineEndpoint();

    OnlineId Identity() const { return m_Identity; }
    bool Send(OnlineId to, const void* data, uint32_t size, bool reliable);
    bool PacketAvailable(uint32_t* size);
    bool ReadPacket(void* out, uint32_t capacity, uint32_t* size, OnlineId* from, bool* reliable);
    bool AcceptSession(OnlineId peer);
    bool CloseSession(OnlineId peer);
    bool GetSessionState(OnlineId peer, OnlineSessionState* state) const;
    uint32_t GetTicket(void* out, uint32_t capacity, uint32_t* length);
    void CancelTicket(uint32_t handle);
    uint32_t BeginAuth(const void* ticket, uint32_t length, OnlineId sender);
    void EndAuth(OnlineId sender);
    void Pump(OnlineEventFn fn, void* user);

    bool ConnectToServer(OnlineAddress address, OnlineId expected);
    uint32_t RequestList(bool lan, const OnlineAddress* extra);
    void ReleaseRequest();
    bool RequestRunning() const { return m_List.running; }
    uint32_t PingServer(OnlineAddress gameAddress);

    OnlineSettings m_Settings;
    std::map<std::string, std::string> m_Presence;
    OnlineDetails m_Details;
    OnlineRecordTallies m_Sent, m_Read;
    uint16_t m_GamePort = 0;
    uint16_t m_QueryPort = 0;

private:
    struct Incoming {
        std::vector<uint8_t> data;
        OnlineId from = 0;
        uint32_t link = 0;
        bool reliable = false;
    };
    struct Outgoing {
        std::vector<uint8_t> data;
        bool reliable = false;
    };
    struct Link {
        _ENetPeer* peer = nullptr;
        OnlineAddress remote;
        OnlineId identity = 0;     // bound by the hello
        OnlineId expected = 0;     // a client's: the identity asked for
        uint64_t openedMs = 0;
        bool helloDone = false;
        bool accepted = false;
        std::deque<Incoming> held; // before the hello or the accept
        std::vector<Outgoing> outbox;
        uint32_t waitingPackets = 0;
        uint32_t waitingBytes = 0;
    };
    struct Check {
        OnlineId sender = 0;
        uint32_t link = 0;         // the connection the sender's records come on; 0 none
        OnlineTicket ticket;
    };
    struct Window {
        uint64_t startMs = 0;
        uint32_t count = 0;
    };
    struct Request {
        uint32_t id = 0;
        uint64_t token = 0;
        uint64_t startMs = 0;
        uint32_t triesSent = 0;
        bool running = false;
        std::vector<OnlineAddress> targets;   // query ports
        std::set<std::pair<uint64_t, OnlineId>> listed;
    };

    OnlineEndpoint() = default;
    uint64_t Now() const;
    bool AllowedAddress(uint32_t ip) const;
    void Service();
    void OnConnect(_ENetPeer* peer);
    void OnReceive(_ENetPeer* peer, uint8_t channel, const uint8_t* data, size_t size, bool reliable);
    void OnDisconnect(_ENetPeer* peer);
    void OnHello(uint32_t serial, Link& link, const uint8_t* data, size_t size);
    void Deliver(uint32_t serial, Link& link, OnlineId from, const uint8_t* data, size_t size, bool reliable);
    void Release(uint32_t serial, Link& link);
    void Drop(uint32_t serial, const char* why);
    bool SendRecord(OnlineId to, const void* data, uint32_t size, bool reliable);
    bool SendOn(Link& link, uint8_t channel, const void* data, size_t size, bool reliable);
    Link* FindBound(OnlineId identity);
    const Link* FindBound(OnlineId identity) const;
    Link* ServerLink();
    void Queue(OnlineEvent event) { m_Events.push_back(std::move(event)); }
    void RememberNonce(std::deque<OnlineNonce>& order, const OnlineNonce& nonce);
    // Lists (OnlineLists.cpp).
    void ServiceQueries();
    void AnswerQuery(const OnlineQuery& query, uint32_t ip, uint16_t port);
    void OnAnswer(const OnlineAnswer& answer, uint32_t ip, uint16_t port);
    void SendTries(Request& request, bool force);
    void StepRequests();
    bool CountQuery(uint32_t ip);

    _ENetHost* m_pHost = nullptr;
    int m_QuerySocket = -1;
    bool m_bListenServer = false;
    bool m_bLoopback = false;
    OnlineClock m_Clock = nullptr;
    OnlineId m_Identity = 0;
    uint32_t m_HelloMagic = ONLINE_HELLO_MAGIC;
    uint32_t m_Version = ONLINE_PROTOCOL_VERSION;

    std::map<uint32_t, Link> m_Links;   // by serial (the ENet peer's data)
    uint32_t m_NextSerial = 1;
    std::deque<Incoming> m_Inbox;
    std::deque<OnlineEvent> m_Events;

    std::map<uint32_t, OnlineNonce> m_OwnTickets;
    uint32_t m_NextTicket = 1;
    std::set<OnlineNonce> m_Cancelled;
    std::deque<OnlineNonce> m_CancelledOrder;
    std::map<OnlineNonce, uint32_t> m_Seen;   // nonce -> the connection it was first shown on
    std::deque<OnlineNonce> m_SeenOrder;
    std::vector<Check> m_Checks;

    Window m_AllQueries;
    std::map<uint32_t, Window> m_QueriesByIp;
    Request m_List;
    Request m_Ping;
    uint32_t m_NextRequest = 1;
    std::map<OnlineId, OnlineAddress> m_Book;   // listen servers' game addresses from answers
};

} // namespace plat
