// The online layer's own messages, written and read field by field
// (little-endian). Every reader checks the whole message before it fills its
// record; the layer acts only on what a reader accepted.
//
// Layer messages travel on channel 1 and begin with a kind byte:
//   hello    17 bytes: kind 1, u32 magic, u32 protocol version, u64 identity
//   relay    kind 2, u64 origin, u64 target, the record (1..1,200 bytes):
//            a client's record for another client, sent to the listen server
//   relayed  kind 3, u64 origin, the record: the listen server passing it on
//            with the origin of the connection it came from
//   cancel   17 bytes: kind 4, the 16-byte nonce of a cancelled ticket
// List queries and answers are single datagrams on the query port:
//   query    256 bytes: u32 query magic, u32 version, u64 token, zeros
//   answer   220 bytes: u32 answer magic, u32 version, u64 token (the
//            query's), u64 identity, u8 players, u8 max players, u8 secure,
//            u8 password, char name[64], char map[32], char player[3][32]
// A ticket is 24 bytes: u64 identity, then a 16-byte nonce.
#pragma once

#include "platform/online/Online.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace plat {

constexpr uint32_t ONLINE_HELLO_MAGIC = 0x4C4E5654u;    // "TVNL"
constexpr uint32_t ONLINE_QUERY_MAGIC = 0x51515654u;    // "TVQQ"
constexpr uint32_t ONLINE_ANSWER_MAGIC = 0x41515654u;   // "TVQA"

enum OnlineLayerKind : uint8_t {
    ONLINE_MSG_HELLO = 1,
    ONLINE_MSG_RELAY = 2,
    ONLINE_MSG_RELAYED = 3,
    ONLINE_MSG_CANCEL = 4,
};

constexpr size_t ONLINE_HELLO_SIZE = 17;
constexpr size_t ONLINE_RELAY_HEADER = 17;
constexpr size_t ONLINE_RELAYED_HEADER = 9;
constexpr size_t ONLINE_CANCEL_SIZE = 17;
constexpr size_t ONLINE_QUERY_SIZE = 256;
constexpr size_t ONLINE_ANSWER_SIZE = 220;
constexpr size_t ONLINE_ANSWER_NAME = 64;
constexpr size_t ONLINE_ANSWER_MAP = 32;
constexpr size_t ONLINE_ANSWER_PLAYER = 32;
constexpr size_t ONLINE_ANSWER_PLAYERS = 3;
constexpr size_t ONLINE_NONCE_SIZE = 16;

using OnlineNonce = std::array<uint8_t, ONLINE_NONCE_SIZE>;

struct OnlineHello {
    uint32_t magic = 0;
    uint32_t version = 0;
    OnlineId identity = 0;
};

// A relay (origin, target) or relayed (origin) message; `record` points into
// the message read.
struct OnlineRelay {
    OnlineId origin = 0;
    OnlineId target = 0;
    const uint8_t* record = nullptr;
    uint32_t size = 0;
};

struct OnlineQuery {
    uint32_t magic = 0;
    uint32_t version = 0;
    uint64_t token = 0;
};

struct OnlineAnswer {
    uint32_t version = 0;
    uint64_t token = 0;
    OnlineId identity = 0;
    uint8_t players = 0;
    uint8_t maxPlayers = 0;
    bool secure = false;
    bool password = false;
    char name[ONLINE_ANSWER_NAME] = {};          // always terminated
    char map[ONLINE_ANSWER_MAP] = {};
    char player[ONLINE_ANSWER_PLAYERS][ONLINE_ANSWER_PLAYER] = {};
};

struct OnlineTicket {
    OnlineId identity = 0;
    OnlineNonce nonce{};
};

// Writers give the message's size (the buffers are at least that large).
size_t WriteHello(uint8_t* out, const OnlineHello& hello);
size_t WriteRelay(uint8_t* out, OnlineLayerKind kind, OnlineId origin, OnlineId target, const void* record,
                  uint32_t size);
size_t WriteCancel(uint8_t* out, const OnlineNonce& nonce);
size_t WriteQuery(uint8_t* out, const OnlineQuery& query);
size_t WriteAnswer(uint8_t* out, const OnlineAnswer& answer);
size_t WriteTicket(uint8_t* out, const OnlineTicket& ticket);

// Readers: true when the message has the kind and size of its form (the
// magic and version of a hello are the caller's to judge: it names them in
// its refusal). A relay or relayed record is 1..ONLINE_MAX_PAYLOAD bytes.
bool ReadHello(const uint8_t* data, size_t size, OnlineHello* hello);
bool ReadRelay(const uint8_t* data, size_t size, OnlineRelay* relay);
bool ReadRelayed(const uint8_t* data, size_t size, OnlineRelay* relay);
bool ReadCancel(const uint8_t* data, size_t size, OnlineNonce* nonce);
// A query to answer: exactly 256 bytes with the query magic and this version.
bool ReadQuery(const uint8_t* data, size_t size, OnlineQuery* query);
// An answer: exactly 220 bytes with the answer magic and this version; texts
// are cut at their field's last byte.
bool ReadAnswer(const uint8_t* data, size_t size, OnlineAnswer* answer);
// A well-formed ticket: exactly 24 bytes naming a non-zero identity.
bool ReadTicket(const uint8_t* data, size_t size, OnlineTicket* ticket);

} // namespace plat
