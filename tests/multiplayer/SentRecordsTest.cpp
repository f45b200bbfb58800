// The fixture that reads what the game sent to its server.
#include "tests/multiplayer/SentRecords.h"

#include "multiplayer/Multi.h"
#include "multiplayer/MultiClient.h"
#include "platform/online/Online.h"
#include "tests/multiplayer/OnlineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using multitest::SentRecord;
using multitest::SentRecords;

TEST(SentRecords, RecordsArriveInOrderWithTheirBytesAndSendMode)
{
    const uint8_t before = Multi.m_bMultiOn;
    {
        SentRecords sent;
        EXPECT_EQ(Multi.m_pGameClient.get(), &sent.Client());
        EXPECT_EQ(Multi.m_bMultiOn, 1);
        EXPECT_TRUE(sent.Take().empty());   // the connection attempt is not the test's

        const uint8_t first[8] = {0x09, 0x02, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};   // type 521
        const uint8_t second[5] = {0x0A, 0x02, 0, 0, 0x7F};                     // type 522
        EXPECT_TRUE(Multi.SendToServer(first, sizeof(first), true));
        EXPECT_TRUE(Multi.SendToServer(second, sizeof(second), false));
        const std::vector<SentRecord> records = sent.Take();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].type, 521u);
        EXPECT_EQ(records[0].bytes, std::vector<uint8_t>(first, first + 8));
        EXPECT_TRUE(records[0].reliable);
        EXPECT_EQ(records[1].type, 522u);
        EXPECT_EQ(records[1].Byte(4), 0x7F);
        EXPECT_FALSE(records[1].reliable);
        EXPECT_TRUE(sent.Take().empty());   // each record is taken once

        // Multiplayer off: the client reports success and sends nothing.
        Multi.m_bMultiOn = 0;
        EXPECT_TRUE(Multi.SendToServer(first, sizeof(first), true));
        Multi.m_bMultiOn = 1;
        EXPECT_TRUE(Multi.SendToServer(second, sizeof(second), true));
        const std::vector<SentRecord> only = sent.OfType(521);
        EXPECT_TRUE(only.empty());
    }
    EXPECT_EQ(Multi.m_pGameClient, nullptr);
    EXPECT_EQ(Multi.m_bMultiOn, before);
}

// A record the layer refuses (the client knows no way to its server) is
// reported on the multiplayer console, once per send.
TEST(SentRecords, ARefusedSendIsReported)
{
    std::vector<std::string> lines;
    static std::vector<std::string>* s_Lines = nullptr;
    s_Lines = &lines;
    SetMultiConsoleHook([](const char* text) { s_Lines->emplace_back(text); });
    {
        SentRecords sent;
        auto layer = plat::OnlineClient::Start(onlinetest::Options(onlinetest::FreePortPair()));
        std::unique_ptr<CMultiClient> connected = std::move(Multi.m_pGameClient);
        Multi.m_pGameClient = std::make_unique<CMultiClient>(layer.get(), onlinetest::Options(0));
        Multi.m_pGameClient->ConnectToServerID(0x1234);   // refused too: the first report
        strObject machine{};
        Multi.SendImplementAction(&machine, 3);
        const auto reports = std::count(lines.begin(), lines.end(), std::string("Failed sending data to server\n"));
        EXPECT_EQ(reports, 2);
        Multi.m_pGameClient = std::move(connected);
        EXPECT_TRUE(sent.Take().empty());
    }
    SetMultiConsoleHook(nullptr);
    s_Lines = nullptr;
}
