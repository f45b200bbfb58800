/*
 * Turns the online layer's messages into bytes and back, field by field at fixed offsets, so that
 * neither struct padding nor the machine's byte order reaches the wire. Each writer and its reader
 * repeat the same offsets by hand, so a change of layout must be made in both and in the size
 * constants. Readers test the size before they touch a byte, and nothing here allocates or keeps
 * state. Relay records are the one part not copied on reading: they point into the caller's
 * buffer.
 */
#include "platform/online/OnlineWire.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {

// The lowest byte goes first: 0x51515654 is written as 54 56 51 51, which reads "TVQQ" in a dump.
void Put32(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

void Put64(uint8_t* out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const uint8_t* in)
{
    uint32_t v = 0;
    // The cast comes before the shift because a plain uint8_t would be promoted to a signed int,
    // and a byte of 0x80 or more shifted by 24 doesn't fit in one.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(in[i]) << (8 * i);
    return v;
}

uint64_t Get64(const uint8_t* in)
{
    uint64_t v = 0;
    // Here the cast must be to 64 bits, since shifts of up to 56 go past the width of an int.
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(in[i]) << (8 * i);
    return v;
}

// Copies a text into a fixed field, cut so that its last byte stays zero.
void PutText(uint8_t* out, size_t field, const char* text)
{
    // Clearing the whole field first keeps leftover buffer contents out of the message when the
    // text is short.
    std::memset(out, 0, field);
    const size_t n = strnlen(text, field - 1);
    std::memcpy(out, text, n);
}

// The last byte of the field is ignored and replaced by a zero, so the result is terminated even
// if the sender filled the field to its end.
void GetText(char* out, const uint8_t* in, size_t field)
{
    std::memcpy(out, in, field - 1);
    out[field - 1] = 0;
}

} // namespace

size_t WriteHello(uint8_t* out, const OnlineHello& hello)
{
    out[0] = ONLINE_MSG_HELLO;
    Put32(out + 1, hello.magic);
    Put32(out + 5, hello.version);
    Put64(out + 9, hello.identity);
    return ONLINE_HELLO_SIZE;
}

// Writes both forms of a forwarded record. Only a relay carries the target; for a relayed message
// the argument is ignored and the record starts 8 bytes earlier. A 100-byte record thus gives 117
// or 109 bytes, and `out` must have room for that.
size_t WriteRelay(uint8_t* out, OnlineLayerKind kind, OnlineId origin, OnlineId target, const void* record,
                  uint32_t size)
{
    out[0] = kind;
    Put64(out + 1, origin);
    size_t header = ONLINE_RELAYED_HEADER;
    if (kind == ONLINE_MSG_RELAY) {
        Put64(out + 9, target);
        header = ONLINE_RELAY_HEADER;
    }
    std::memcpy(out + header, record, size);
    return header + size;
}

size_t WriteCancel(uint8_t* out, const OnlineNonce& nonce)
{
    out[0] = ONLINE_MSG_CANCEL;
    std::memcpy(out + 1, nonce.data(), nonce.size());
    return ONLINE_CANCEL_SIZE;
}

size_t WriteQuery(uint8_t* out, const OnlineQuery& query)
{
    // Only the first 16 bytes carry data; the rest is zero padding, which makes a query larger
    // than the answer it asks for.
    std::memset(out, 0, ONLINE_QUERY_SIZE);
    Put32(out, query.magic);
    Put32(out + 4, query.version);
    Put64(out + 8, query.token);
    return ONLINE_QUERY_SIZE;
}

// The texts follow one another without gaps: the name at 28 takes 64 bytes, the map at 92 takes
// 32, and three players of 32 from 124 end at 220. Every byte is written, so the buffer needs no
// clearing first.
size_t WriteAnswer(uint8_t* out, const OnlineAnswer& answer)
{
    Put32(out, ONLINE_ANSWER_MAGIC);
    Put32(out + 4, answer.version);
    Put64(out + 8, answer.token);
    Put64(out + 16, answer.identity);
    out[24] = answer.players;
    out[25] = answer.maxPlayers;
    out[26] = answer.secure ? 1 : 0;
    out[27] = answer.password ? 1 : 0;
    PutText(out + 28, ONLINE_ANSWER_NAME, answer.name);
    PutText(out + 92, ONLINE_ANSWER_MAP, answer.map);
    for (size_t i = 0; i < ONLINE_ANSWER_PLAYERS; ++i)
        PutText(out + 124 + i * ONLINE_ANSWER_PLAYER, ONLINE_ANSWER_PLAYER, answer.player[i]);
    return ONLINE_ANSWER_SIZE;
}

size_t WriteTicket(uint8_t* out, const OnlineTicket& ticket)
{
    Put64(out, ticket.identity);
    std::memcpy(out + 8, ticket.nonce.data(), ticket.nonce.size());
    return ONLINE_TICKET_SIZE;
}

bool ReadHello(const uint8_t* data, size_t size, OnlineHello* hello)
{
    if (size != ONLINE_HELLO_SIZE || data[0] != ONLINE_MSG_HELLO)
        return false;
    hello->magic = Get32(data + 1);
    hello->version = Get32(data + 5);
    hello->identity = Get64(data + 9);
    return true;
}

// A message that is only a header is refused, so an accepted record has at least one byte. The
// record isn't copied and is valid only while `data` is.
bool ReadRelay(const uint8_t* data, size_t size, OnlineRelay* relay)
{
    if (size <= ONLINE_RELAY_HEADER || size > ONLINE_RELAY_HEADER + ONLINE_MAX_PAYLOAD || data[0] != ONLINE_MSG_RELAY)
        return false;
    relay->origin = Get64(data + 1);
    relay->target = Get64(data + 9);
    relay->record = data + ONLINE_RELAY_HEADER;
    relay->size = static_cast<uint32_t>(size - ONLINE_RELAY_HEADER);
    return true;
}

bool ReadRelayed(const uint8_t* data, size_t size, OnlineRelay* relay)
{
    if (size <= ONLINE_RELAYED_HEADER || size > ONLINE_RELAYED_HEADER + ONLINE_MAX_PAYLOAD ||
        data[0] != ONLINE_MSG_RELAYED)
        return false;
    relay->origin = Get64(data + 1);
    // The relayed form has no target field; 0 is set so that no older value stays in the record.
    relay->target = 0;
    relay->record = data + ONLINE_RELAYED_HEADER;
    relay->size = static_cast<uint32_t>(size - ONLINE_RELAYED_HEADER);
    return true;
}

bool ReadCancel(const uint8_t* data, size_t size, OnlineNonce* nonce)
{
    if (size != ONLINE_CANCEL_SIZE || data[0] != ONLINE_MSG_CANCEL)
        return false;
    // The size test above leaves exactly the 16 nonce bytes after the kind byte.
    std::memcpy(nonce->data(), data + 1, nonce->size());
    return true;
}

// The fields are filled before magic and version are judged, so after a false result `query` may
// hold values that must not be used.
bool ReadQuery(const uint8_t* data, size_t size, OnlineQuery* query)
{
    if (size != ONLINE_QUERY_SIZE)
        return false;
    query->magic = Get32(data);
    query->version = Get32(data + 4);
    query->token = Get64(data + 8);
    return query->magic == ONLINE_QUERY_MAGIC && query->version == ONLINE_PROTOCOL_VERSION;
}

bool ReadAnswer(const uint8_t* data, size_t size, OnlineAnswer* answer)
{
    // The size is tested first, which keeps the reads of magic and version inside the buffer.
    // `answer` is untouched on failure.
    if (size != ONLINE_ANSWER_SIZE || Get32(data) != ONLINE_ANSWER_MAGIC || Get32(data + 4) != ONLINE_PROTOCOL_VERSION)
        return false;
    answer->version = Get32(data + 4);
    answer->token = Get64(data + 8);
    answer->identity = Get64(data + 16);
    answer->players = data[24];
    answer->maxPlayers = data[25];
    answer->secure = data[26] != 0;
    answer->password = data[27] != 0;
    GetText(answer->name, data + 28, ONLINE_ANSWER_NAME);
    GetText(answer->map, data + 92, ONLINE_ANSWER_MAP);
    for (size_t i = 0; i < ONLINE_ANSWER_PLAYERS; ++i)
        GetText(answer->player[i], data + 124 + i * ONLINE_ANSWER_PLAYER, ONLINE_ANSWER_PLAYER);
    return true;
}

// Identity 0 is refused only after the fields are filled, so `ticket` counts only when the result
// is true.
bool ReadTicket(const uint8_t* data, size_t size, OnlineTicket* ticket)
{
    if (size != ONLINE_TICKET_SIZE || data == nullptr)
        return false;
    ticket->identity = Get64(data);
    std::memcpy(ticket->nonce.data(), data + 8, ticket->nonce.size());
    return ticket->identity != 0;
}

} // namespace plat
