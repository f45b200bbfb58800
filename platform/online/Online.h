// The online layer: a small peer-to-peer service on UDP for the game's
// multiplayer, in the shapes the game's client and listen server need.
//
// - Every process (and every listen-server start) has an identity: a random,
//   non-zero u64. Connections begin with a hello (magic, protocol version,
//   identity); a peer with another magic or version is refused.
// - The peer channel carries whole records (at most ONLINE_MAX_PAYLOAD bytes)
//   to an identity, reliably (once, in order) or unreliably. Clients talk to
//   the listen server directly; a record for another client goes through the
//   listen server, which stamps the origin from the connection it came on.
// - A listen server answers list queries on its query port (game port + 1)
//   with its details; clients ask the LAN targets or the listed servers.
// - Tickets are an identity and a 16-byte nonce, nothing secret: the check
//   only says that the sender is who the ticket names and that the ticket was
//   neither cancelled nor shown on another connection.
//
// Play is for trusted local networks: nothing is encrypted, anyone on the
// network can read the game or pose as a player.
//
// Nothing blocks and everything runs on the caller's thread. Events (session
// requests, verdicts, list answers) are delivered only inside Pump. When the
// network cannot be started, Start gives the null form: not logged on, every
// send refused, no events; the game plays alone.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {

using OnlineId = uint64_t;   // an identity; 0 is none

constexpr uint32_t ONLINE_PROTOCOL_VERSION = 1;
constexpr uint32_t ONLINE_MAX_PAYLOAD = 1200;       // largest record either way
constexpr uint32_t ONLINE_MAX_TICKET = 1024;        // largest ticket a caller may pass
constexpr uint32_t ONLINE_TICKET_SIZE = 24;         // identity + 16-byte nonce
constexpr uint16_t ONLINE_DEFAULT_GAME_PORT = 27015;
constexpr uint32_t ONLINE_MAX_LIST_ENTRIES = 256;
constexpr uint32_t ONLINE_CHANNEL_RECORDS = 0;

// Milliseconds of a monotonic clock. Tests install their own.
using OnlineClock = uint64_t (*)();

// One IPv4 address and port, the address in host order (a.b.c.d = a << 24 | ...).
struct OnlineAddress {
    uint32_t ip = 0;
    uint16_t port = 0;
    bool operator==(const OnlineAddress&) const = default;
};

// "online.cfg" in the per-user folder.
struct OnlineSettings {
    std::string persona;                           // empty: the caller's default (the profile's name)
    uint16_t gamePort = ONLINE_DEFAULT_GAME_PORT;  // queries on gamePort + 1
    std::vector<OnlineAddress> lan;                // query targets; default the broadcast address
    std::vector<OnlineAddress> servers;            // game addresses asked for the internet list
};

// Reads the text of "online.cfg": lines "key value", '#' starts a comment.
// Keys: persona (the rest of the line, cut at 31 characters), game_port
// (1..65534), lan and servers (numeric IPv4 addresses, "a.b.c.d" or
// "a.b.c.d:port", separated by spaces or commas; lan ports default to the
// query port, servers' to the game port). A bad line is logged and skipped.
OnlineSettings ParseOnlineSettings(const char* text, size_t size);
// Reads the file at a native path; a missing file gives the defaults.
OnlineSettings LoadOnlineSettings(const std::string& nativePath);

// What a session looks like to the caller.
struct OnlineSessionState {
    bool connecting = false;
    bool active = false;       // hello done
    OnlineAddress remote;      // the peer's address (for a relayed peer, the listen server's)
};

// One answer to a list query or a ping.
struct OnlineServerEntry {
    OnlineAddress address;     // where the answer came from (the query port)
    uint16_t gamePort = 0;     // address.port - 1
    uint16_t queryPort = 0;
    int32_t pingMs = 0;
    OnlineId identity = 0;     // the listen server's identity
    uint32_t version = 0;
    std::string name;          // at most 63 characters
    std::string map;           // at most 31 characters
    uint8_t players = 0;
    uint8_t maxPlayers = 0;
    std::vector<std::string> playerNames;   // at most 3, each at most 31 characters
    bool secure = false;       // always false
    bool password = false;     // always false
};

enum class OnlineEventKind : uint8_t {
    SessionRequest,    // a new identity wants to talk: AcceptSession or CloseSession
    SessionFailed,     // a session ended (silence, refusal, close by the peer)
    AuthVerdict,       // the answer to BeginAuth: code 0 valid
    ServerResponded,   // a list request found a server (entry)
    RefreshComplete,   // a list request has ended
    PingResponded,     // PingServer's answer (entry)
    PingFailed,        // PingServer had no answer
};

// Verdict codes of AuthVerdict.
enum OnlineAuthVerdict : uint32_t {
    ONLINE_AUTH_OK = 0,
    ONLINE_AUTH_OTHER_IDENTITY = 1,   // the ticket names someone else than the sender
    ONLINE_AUTH_CANCELLED = 2,        // its owner cancelled it
    ONLINE_AUTH_REPLAYED = 3,         // shown before on another connection
};

struct OnlineEvent {
    OnlineEventKind kind = OnlineEventKind::SessionFailed;
    OnlineId identity = 0;       // session events and verdicts: whose
    uint32_t code = 0;           // AuthVerdict: OnlineAuthVerdict
    uint32_t request = 0;        // list and ping events: the request they answer
    OnlineServerEntry entry;     // ServerResponded, PingResponded
};

// Receives the events of one Pump, in order.
using OnlineEventFn = void (*)(const OnlineEvent& event, void* user);

struct OnlineStartOptions {
    OnlineSettings settings;
    OnlineClock clock = nullptr;   // null: the platform's monotonic milliseconds
    bool loopback = false;         // also forced by TILLVANE_NET_LOOPBACK=1: 127.0.0.1 only
    // Tests only: a fixed identity (0: random) and another hello.
    OnlineId identity = 0;
    uint32_t helloMagic = 0;       // 0: the layer's own
    uint32_t protocolVersion = ONLINE_PROTOCOL_VERSION;
};

struct OnlineDetails {
    std::string name;
    std::string map;
    uint8_t maxPlayers = 0;
    uint8_t players = 0;
    std::vector<std::string> playerNames;   // the first 3 are answered
};

// The records of the peer channel that one side sent or read, counted by
// peer, record type (the record's first four bytes, little-endian; 0 for a
// shorter one) and reliability: what tests and benchmarks compare between
// the two ends of a link.
struct OnlineRecordKey {
    OnlineId peer = 0;      // sent: the identity sent to; read: the sender
    uint32_t type = 0;
    bool reliable = false;
    auto operator<=>(const OnlineRecordKey&) const = default;
};
struct OnlineRecordTally {
    uint64_t records = 0;
    uint64_t bytes = 0;     // the records' own bytes
};
using OnlineRecordTallies = std::map<OnlineRecordKey, OnlineRecordTally>;

class OnlineEndpoint;

// The peer channel and tickets, shared by the client and the listen server.
class OnlinePeer {
public:
    virtual ~OnlinePeer();

    // True once started (the null form never is).
    bool LoggedOn() const;
    OnlineId Identity() const;

    // Sends a record (1..ONLINE_MAX_PAYLOAD bytes) on channel 0. False when
    // refused: too large, no way to reach the identity, or the link's queue full.
    // A client reaches a listen server it connected to (records wait for the
    // hello), one a list answer or ping named (it connects by itself), and
    // other clients through its listen server.
    bool Send(OnlineId to, const void* data, uint32_t size, bool reliable);
    // Size of the next record waiting (0 when none).
    bool PacketAvailable(uint32_t* size);
    // Takes the next record: copies up to `capacity` bytes, gives its whole size
    // and sender, and when asked whether it came reliably. False when none waits.
    bool ReadPacket(void* out, uint32_t capacity, uint32_t* size, OnlineId* from, bool* reliable = nullptr);
    bool AcceptSession(OnlineId peer);
    bool CloseSession(OnlineId peer);
    bool GetSessionState(OnlineId peer, OnlineSessionState* state) const;

    // Tickets: GetTicket fills up to `capacity` bytes and returns its handle
    // (0 when none). BeginAuth answers 0 when the ticket is well-formed, its
    // verdict comes at the next Pump; EndAuth forgets the check.
    uint32_t GetTicket(void* out, uint32_t capacity, uint32_t* length);
    void CancelTicket(uint32_t handle);
    uint32_t BeginAuth(const void* ticket, uint32_t length, OnlineId sender);
    void EndAuth(OnlineId sender);

    // Runs the network and delivers the events queued since the last Pump.
    void Pump(OnlineEventFn fn, void* user);

    // Every record Send took and every record ReadPacket gave, since the start.
    const OnlineRecordTallies& SentTallies() const;
    const OnlineRecordTallies& ReadTallies() const;

protected:
    explicit OnlinePeer(std::unique_ptr<OnlineEndpoint> endpoint);
    std::unique_ptr<OnlineEndpoint> m_pEndpoint;   // null in the null form
};

// The client side of a game: connects to listen servers, reads server lists.
class OnlineClient : public OnlinePeer {
public:
    // Starts the layer; never null: the null form when the network is missing.
    static std::unique_ptr<OnlineClient> Start(const OnlineStartOptions& options);

    const std::string& PersonaName() const;
    // Kept and logged; nothing else reads it.
    void SetRichPresence(const char* key, const char* value);
    const char* RichPresence(const char* key) const;

    // Opens a connection to a listen server's game port. `expected` non-zero:
    // a server answering with another identity is closed. Records sent to the
    // server's identity before the hello wait for it.
    bool ConnectToServer(OnlineAddress address, OnlineId expected);

    // Server lists: each request replaces the previous one; answers come as
    // ServerResponded, then one RefreshComplete. Returns the request number.
    uint32_t RequestLanList();
    uint32_t RequestInternetList(const OnlineAddress* extra);   // extra: the "+connect" game address
    void ReleaseRequest();
    bool RequestRunning() const;
    // Asks one game address; PingResponded or PingFailed follows.
    uint32_t PingServer(OnlineAddress gameAddress);

private:
    using OnlinePeer::OnlinePeer;
};

// The listen server inside the hosting game.
class OnlineListenServer : public OnlinePeer {
public:
    // Listens on the game port and answers queries on the next one; the null
    // form when either cannot be bound. A new identity each start.
    static std::unique_ptr<OnlineListenServer> Start(const OnlineStartOptions& options);

    bool Secure() const { return false; }
    void SetDetails(const OnlineDetails& details);
    uint16_t GamePort() const;
    uint16_t QueryPort() const;

private:
    using OnlinePeer::OnlinePeer;
};

} // namespace plat
