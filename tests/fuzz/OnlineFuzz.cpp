// The online layer's readers of network input and of "online.cfg". Any
// bytes read without harm; what a reader accepts is whole (written again it
// gives the same bytes) and within its limits.
#include "tests/fuzz/FuzzTarget.h"

#include "platform/online/Online.h"
#include "platform/online/OnlineWire.h"

#include <cstring>

using namespace plat;

namespace {

bool SameBytes(const uint8_t* a, const uint8_t* b, size_t size) { return std::memcmp(a, b, size) == 0; }

} // namespace

FUZZ_TARGET(online_hello)(const uint8_t* data, size_t size)
{
    // The reader only fills the struct, so hello stays unset when it returns false and must not be
    // used past the early return.
    OnlineHello hello;
    if (!ReadHello(data, size, &hello))
        return;
    FUZZ_CHECK(size == ONLINE_HELLO_SIZE);
    uint8_t out[ONLINE_HELLO_SIZE];
    // The length is compared first, so SameBytes never runs over more of out than was written. A
    // byte that the reader let through without keeping it in the struct would show up here as a
    // difference.
    FUZZ_CHECK(WriteHello(out, hello) == size && SameBytes(out, data, size));
}

// A client's relay (its origin, the target, the record: a 601 on its way to
// another player) and the listen server's relayed form.
FUZZ_TARGET(online_relay)(const uint8_t* data, size_t size)
{
    OnlineRelay relay;
    // One buffer serves both forms below. The bound on relay.size is checked before each write,
    // because out has room for a header and ONLINE_MAX_PAYLOAD bytes only.
    uint8_t out[ONLINE_RELAY_HEADER + ONLINE_MAX_PAYLOAD];
    if (ReadRelay(data, size, &relay)) {
        FUZZ_CHECK(relay.size >= 1 && relay.size <= ONLINE_MAX_PAYLOAD);
        // The record is a pointer into the input, not a copy, so it lives only as long as data
        // does.
        FUZZ_CHECK(relay.record == data + ONLINE_RELAY_HEADER && relay.size == size - ONLINE_RELAY_HEADER);
        const size_t n = WriteRelay(out, ONLINE_MSG_RELAY, relay.origin, relay.target, relay.record, relay.size);
        FUZZ_CHECK(n == size && SameBytes(out, data, size));
    }
    if (ReadRelayed(data, size, &relay)) {
        FUZZ_CHECK(relay.size >= 1 && relay.size <= ONLINE_MAX_PAYLOAD);
        FUZZ_CHECK(relay.record == data + ONLINE_RELAYED_HEADER && relay.size == size - ONLINE_RELAYED_HEADER);
        // The relayed form is written with target 0 and must still match the input, so an accepted
        // datagram cannot carry a target that would be lost here.
        const size_t n = WriteRelay(out, ONLINE_MSG_RELAYED, relay.origin, 0, relay.record, relay.size);
        FUZZ_CHECK(n == size && SameBytes(out, data, size));
    }
    OnlineNonce nonce;
    if (ReadCancel(data, size, &nonce))
        FUZZ_CHECK(size == ONLINE_CANCEL_SIZE);
}

FUZZ_TARGET(online_query)(const uint8_t* data, size_t size)
{
    OnlineQuery query;
    if (ReadQuery(data, size, &query)) {
        FUZZ_CHECK(size == ONLINE_QUERY_SIZE && query.magic == ONLINE_QUERY_MAGIC);
        FUZZ_CHECK(query.version == ONLINE_PROTOCOL_VERSION);
    }
    OnlineAnswer answer;
    if (ReadAnswer(data, size, &answer)) {
        FUZZ_CHECK(size == ONLINE_ANSWER_SIZE);
        FUZZ_CHECK(fuzz::IsTerminated(answer.name, sizeof(answer.name)));
        FUZZ_CHECK(fuzz::IsTerminated(answer.map, sizeof(answer.map)));
        // Each row decays to a plain pointer in this loop, so sizeof(player) would give the
        // pointer's size. The field's length has to come from the constant.
        for (const char* player : answer.player)
            FUZZ_CHECK(fuzz::IsTerminated(player, ONLINE_ANSWER_PLAYER));
        // The buffer has the query's size on purpose: an answer may not be longer than the query
        // it replies to. The bytes are not compared with the input here.
        uint8_t out[ONLINE_QUERY_SIZE];
        FUZZ_CHECK(WriteAnswer(out, answer) <= ONLINE_QUERY_SIZE);
    }
}

FUZZ_TARGET(online_ticket)(const uint8_t* data, size_t size)
{
    OnlineTicket ticket;
    if (!ReadTicket(data, size, &ticket))
        return;
    // Identity 0 must be refused by the reader, even in a ticket of the right size.
    FUZZ_CHECK(size == ONLINE_TICKET_SIZE && ticket.identity != 0);
    uint8_t out[ONLINE_TICKET_SIZE];
    FUZZ_CHECK(WriteTicket(out, ticket) == size && SameBytes(out, data, size));
}

FUZZ_TARGET(online_cfg)(const uint8_t* data, size_t size)
{
    const OnlineSettings s = ParseOnlineSettings(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(s.persona.size() <= 31);
    // Port 65535 is left out at the top, so gamePort + 1 still fits in 16 bits: 65534 gives 65535.
    FUZZ_CHECK(s.gamePort >= 1 && s.gamePort <= 65534);
    // This holds for an empty file too, so the LAN list needs a default. The server list may be
    // empty.
    FUZZ_CHECK(!s.lan.empty());
    for (const OnlineAddress& a : s.lan)
        FUZZ_CHECK(a.port != 0);
    for (const OnlineAddress& a : s.servers)
        FUZZ_CHECK(a.port != 0);
    // A second parse of the same bytes must give equal settings, which would fail if the first one
    // left state behind or a field were never set.
    const OnlineSettings again = ParseOnlineSettings(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(again.persona == s.persona && again.gamePort == s.gamePort && again.lan == s.lan &&
               again.servers == s.servers);
}
