// The online layer's own messages against byte images written by hand from
// their layouts (OnlineWire.h).
#include "platform/online/OnlineWire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace plat;

namespace {

// Lowest byte first, made by shifts so that the image doesn't depend on the machine's byte order:
// 0x1111 gives 11 11 and six zeros.
std::vector<uint8_t> Le64(uint64_t v)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& more) { to.insert(to.end(), more.begin(), more.end()); }

} // namespace

TEST(OnlineWire, HelloIsKindMagicVersionIdentity)
{
    // One kind byte, four letters, the version in four bytes and the identity in eight, both
    // lowest byte first: 17 bytes in all.
    const std::vector<uint8_t> image = {0x01, 'T',  'V',  'N',  'L',  0x01, 0x00, 0x00, 0x00,
                                        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    uint8_t out[ONLINE_HELLO_SIZE];
    ASSERT_EQ(WriteHello(out, {ONLINE_HELLO_MAGIC, 1, 0x0102030405060708ull}), image.size());
    EXPECT_EQ(std::vector<uint8_t>(out, out + sizeof(out)), image);

    OnlineHello hello;
    ASSERT_TRUE(ReadHello(image.data(), image.size(), &hello));
    EXPECT_EQ(hello.magic, ONLINE_HELLO_MAGIC);
    EXPECT_EQ(hello.version, 1u);
    EXPECT_EQ(hello.identity, 0x0102030405060708ull);
    // The size must match exactly: 16 and 18 bytes are both refused, even though the longer one
    // starts with a valid hello.
    std::vector<uint8_t> longer = image;
    longer.push_back(0);
    EXPECT_FALSE(ReadHello(image.data(), image.size() - 1, &hello));
    EXPECT_FALSE(ReadHello(longer.data(), longer.size(), &hello));
    // Right size and right magic, but another message's kind in the first byte.
    std::vector<uint8_t> otherKind = image;
    otherKind[0] = ONLINE_MSG_RELAY;
    EXPECT_FALSE(ReadHello(otherKind.data(), otherKind.size(), &hello));
}

TEST(OnlineWire, RelayCarriesOriginTargetAndRecord)
{
    // The header is 1 + 8 + 8 = 17 bytes, and the record takes the rest. Its first two bytes, 0x59
    // 0x02, read as 0x0259 = 601.
    std::vector<uint8_t> image = {0x02};
    Append(image, Le64(0x1111));
    Append(image, Le64(0x2222));
    Append(image, {0x59, 0x02, 0x00, 0x00});   // a record: type 601
    OnlineRelay relay;
    ASSERT_TRUE(ReadRelay(image.data(), image.size(), &relay));
    EXPECT_EQ(relay.origin, 0x1111u);
    EXPECT_EQ(relay.target, 0x2222u);
    // The record's size isn't stored in the message; it is what remains after the header, 21 - 17
    // = 4.
    ASSERT_EQ(relay.size, 4u);
    EXPECT_EQ(relay.record[0], 0x59);
    // The same bytes fail as a relayed message, whose kind is 0x03.
    EXPECT_FALSE(ReadRelayed(image.data(), image.size(), &relay));
    // No record, or one over 1,200 bytes: refused.
    EXPECT_FALSE(ReadRelay(image.data(), 17, &relay));
    // A record of 1,201 zero bytes, one too many. Passing one byte less to the second read below
    // gives exactly 1,200, which is accepted, so the limit itself is allowed.
    std::vector<uint8_t> big(17 + 1201, 0);
    big[0] = 0x02;
    EXPECT_FALSE(ReadRelay(big.data(), big.size(), &relay));
    EXPECT_TRUE(ReadRelay(big.data(), big.size() - 1, &relay));

    uint8_t out[ONLINE_RELAYED_HEADER + 4];
    const uint8_t record[4] = {0x59, 0x02, 0x00, 0x00};
    // The relayed form carries no target, so the 0 passed here leaves no trace: 1 + 8 + 4 = 13
    // bytes are written.
    ASSERT_EQ(WriteRelay(out, ONLINE_MSG_RELAYED, 0x1111, 0, record, 4), sizeof(out));
    std::vector<uint8_t> relayed = {0x03};
    Append(relayed, Le64(0x1111));
    Append(relayed, {0x59, 0x02, 0x00, 0x00});
    EXPECT_EQ(std::vector<uint8_t>(out, out + sizeof(out)), relayed);
}

TEST(OnlineWire, QueryIsPaddedTo256Bytes)
{
    std::vector<uint8_t> image = {'T', 'V', 'Q', 'Q', 0x01, 0x00, 0x00, 0x00};
    Append(image, Le64(0xA1B2C3D4E5F60718ull));
    // Magic, version and token fill 16 bytes; the other 240 are zero, and the comparison below
    // checks them too.
    image.resize(256, 0);
    uint8_t out[ONLINE_QUERY_SIZE];
    ASSERT_EQ(WriteQuery(out, {ONLINE_QUERY_MAGIC, 1, 0xA1B2C3D4E5F60718ull}), 256u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 256), image);

    // Only exactly 256 bytes are read. The last two cases keep that size but spoil one byte: byte
    // 0 belongs to the magic, byte 4 to the version, where 1 becomes 0x41.
    struct Case {
        size_t size;
        int byte;       // a byte to change, -1 none
        bool read;
    } cases[] = {{256, -1, true}, {255, -1, false}, {200, -1, false}, {257, -1, false}, {256, 0, false}, {256, 4, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> q = image;
        // Shortens the image or lengthens it with zeros, so the sizes differ while the leading
        // fields stay valid.
        q.resize(c.size, 0);
        if (c.byte >= 0)
            q[static_cast<size_t>(c.byte)] ^= 0x40;
        OnlineQuery query;
        EXPECT_EQ(ReadQuery(q.data(), q.size(), &query), c.read) << c.size << " " << c.byte;
        if (c.read) {
            EXPECT_EQ(query.token, 0xA1B2C3D4E5F60718ull);
        }
    }
}

TEST(OnlineWire, AnswerFieldsAtTheirOffsets)
{
    // The fields follow each other without gaps except for bytes 26 and 27, which stay zero. The
    // name has 64 bytes from 28, the map 32 from 92, and the player names 32 each from 124, which
    // leaves room for three up to 220.
    std::vector<uint8_t> image(220, 0);
    const uint8_t head[] = {'T', 'V', 'Q', 'A', 0x01, 0, 0, 0};
    std::memcpy(image.data(), head, sizeof(head));
    const std::vector<uint8_t> token = Le64(0x55), identity = Le64(0x0102030405060708ull);
    std::copy(token.begin(), token.end(), image.begin() + 8);
    std::copy(identity.begin(), identity.end(), image.begin() + 16);
    image[24] = 2;   // players
    image[25] = 3;   // max players
    std::memcpy(&image[28], "Farm: Anna", 10);
    image[92] = '1';
    std::memcpy(&image[124], "Anna", 4);
    std::memcpy(&image[156], "Piotr", 5);

    OnlineAnswer answer;
    answer.version = 1;
    answer.token = 0x55;
    answer.identity = 0x0102030405060708ull;
    answer.players = 2;
    answer.maxPlayers = 3;
    std::strcpy(answer.name, "Farm: Anna");
    std::strcpy(answer.map, "1");
    std::strcpy(answer.player[0], "Anna");
    std::strcpy(answer.player[1], "Piotr");
    uint8_t out[ONLINE_ANSWER_SIZE];
    ASSERT_EQ(WriteAnswer(out, answer), 220u);
    // Compares every byte, so the writer must also leave zeros after each text, in the gap and in
    // the unused third player name.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 220), image);

    OnlineAnswer read;
    ASSERT_TRUE(ReadAnswer(image.data(), image.size(), &read));
    EXPECT_EQ(read.token, 0x55u);
    EXPECT_EQ(read.identity, 0x0102030405060708ull);
    EXPECT_EQ(read.players, 2);
    EXPECT_EQ(read.maxPlayers, 3);
    EXPECT_STREQ(read.name, "Farm: Anna");
    EXPECT_STREQ(read.map, "1");
    EXPECT_STREQ(read.player[1], "Piotr");

    // A name filling its field is cut at the field's last byte.
    std::memset(&image[28], 'x', 64);
    // The 64 letters leave no terminator in the field. The reader must still end the text itself,
    // which leaves 63 characters, and must not run on into the map name.
    ASSERT_TRUE(ReadAnswer(image.data(), image.size(), &read));
    EXPECT_EQ(std::strlen(read.name), 63u);
    EXPECT_FALSE(ReadAnswer(image.data(), 219, &read));
    // With the size right again, the wrong first letter of the magic is enough to have the answer
    // refused.
    image[0] = 'X';
    EXPECT_FALSE(ReadAnswer(image.data(), image.size(), &read));
}

TEST(OnlineWire, TicketIsIdentityAndNonce)
{
    // Eight bytes of identity and sixteen of nonce, 24 in all. The nonce runs from 0xF0 to 0xFF,
    // so its last byte, checked below, shows that it was copied to the end.
    std::vector<uint8_t> image = Le64(0x0A0B);
    for (uint8_t i = 0; i < 16; ++i)
        image.push_back(static_cast<uint8_t>(0xF0 + i));
    OnlineTicket ticket;
    ASSERT_TRUE(ReadTicket(image.data(), image.size(), &ticket));
    EXPECT_EQ(ticket.identity, 0x0A0Bu);
    EXPECT_EQ(ticket.nonce[15], 0xFF);
    uint8_t out[ONLINE_TICKET_SIZE];
    ASSERT_EQ(WriteTicket(out, ticket), 24u);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 24), image);
    EXPECT_FALSE(ReadTicket(image.data(), 23, &ticket));
    EXPECT_FALSE(ReadTicket(image.data(), 0, &ticket));
    // The size is right here, but identity 0 stands for nobody, so the ticket is refused.
    std::vector<uint8_t> nobody(24, 0);
    EXPECT_FALSE(ReadTicket(nobody.data(), nobody.size(), &ticket));
}
