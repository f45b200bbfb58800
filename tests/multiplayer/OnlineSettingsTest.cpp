// "online.cfg": the four settings, their defaults and the lines skipped.
#include "platform/online/Online.h"

#include <gtest/gtest.h>

#include <string>

using namespace plat;

namespace {

// Passes the text's own length along with the pointer, so the parser is given an explicit size.
OnlineSettings Parse(const std::string& text) { return ParseOnlineSettings(text.data(), text.size()); }

constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

} // namespace

TEST(OnlineSettings, DefaultsWhenEmpty)
{
    const OnlineSettings s = Parse("");
    EXPECT_EQ(s.persona, "");
    EXPECT_EQ(s.gamePort, 27015);
    ASSERT_EQ(s.lan.size(), 1u);
    EXPECT_EQ(s.lan[0], (OnlineAddress{0xFFFFFFFFu, 27016}));
    EXPECT_TRUE(s.servers.empty());
}

TEST(OnlineSettings, ReadsEverySetting)
{
    // Mixes a comment line, CRLF line ends, a double and a trailing blank around the name, and
    // lists split by a comma or a blank. The name keeps its inner blank but loses the outer ones.
    const OnlineSettings s = Parse("# my farm\r\npersona  Anna Kowalska \r\ngame_port 30000\r\n"
                                   "lan 192.168.1.255, 10.0.0.7:4000\r\nservers 192.168.1.20 192.168.1.21:31000\r\n");
    EXPECT_EQ(s.persona, "Anna Kowalska");
    EXPECT_EQ(s.gamePort, 30000);
    ASSERT_EQ(s.lan.size(), 2u);
    EXPECT_EQ(s.lan[0], (OnlineAddress{Ip(192, 168, 1, 255), 30001}));   // the query port
    EXPECT_EQ(s.lan[1], (OnlineAddress{Ip(10, 0, 0, 7), 4000}));
    ASSERT_EQ(s.servers.size(), 2u);
    EXPECT_EQ(s.servers[0], (OnlineAddress{Ip(192, 168, 1, 20), 30000}));   // the game port
    EXPECT_EQ(s.servers[1], (OnlineAddress{Ip(192, 168, 1, 21), 31000}));
}

TEST(OnlineSettings, BadLinesAreSkipped)
{
    struct Case {
        const char* text;
        uint16_t port;
        size_t servers;
    } cases[] = {
        {"game_port 0", 27015, 0},          {"game_port 65535", 27015, 0},     {"game_port 27a", 27015, 0},
        {"game_port 65534", 65534, 0},      {"servers example.com", 27015, 0}, {"servers 1.2.3", 27015, 0},
        {"servers 1.2.3.256", 27015, 0},    {"servers 1.2.3.4:0", 27015, 0},   {"servers 1.2.3.4:70000", 27015, 0},
        {"servers 1.2.3.4 x", 27015, 0},    {"servers 1.2.3.4.5", 27015, 0},   {"servers 1.2.3.4", 27015, 1},
        {"colour red\ngame_port 5", 5, 0},  {"servers", 27015, 0},
    };
    for (const Case& c : cases) {
        const OnlineSettings s = Parse(c.text);
        EXPECT_EQ(s.gamePort, c.port) << c.text;
        EXPECT_EQ(s.servers.size(), c.servers) << c.text;
    }
}

TEST(OnlineSettings, PersonaCutAt31Characters)
{
    const OnlineSettings s = Parse("persona " + std::string(40, 'p'));
    EXPECT_EQ(s.persona, std::string(31, 'p'));
}
