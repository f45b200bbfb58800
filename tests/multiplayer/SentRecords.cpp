/*
 * Captures the records the game sends as a guest. The constructor puts a client of its own into
 * the global Multi and connects it over loopback to a bare listen server; the test then lets the
 * game send, and Take or OfType returns what arrived since the last call. The destructor gives
 * Multi its former client and flags back.
 */
#include "tests/multiplayer/SentRecords.h"

#include "multiplayer/Multi.h"
#include "multiplayer/MultiClient.h"
#include "platform/online/Online.h"
#include "tests/multiplayer/OnlineTestSupport.h"

#include <algorithm>

namespace multitest {

namespace {

// Follows everything the game sent: once it is in, so is the rest (one
// reliable, ordered channel; loopback keeps the flush's order).
constexpr uint32_t SENTINEL_TYPE = 0xFFFFFFFFu;
constexpr int MAX_PUMPS = 20000;

} // namespace

SentRecords::SentRecords()
{
    const uint16_t port = onlinetest::FreePortPair();
    m_pServer = plat::OnlineListenServer::Start(onlinetest::Options(port));
    m_pLayer = plat::OnlineClient::Start(onlinetest::Options(port));
    m_pLayer->ConnectToServer({onlinetest::LOOPBACK, port}, m_pServer->Identity());

    auto client = std::make_unique<CMultiClient>(m_pLayer.get(), onlinetest::Options(port));
    m_pClient = client.get();
    m_pSavedClient = std::move(Multi.m_pGameClient);
    // Multi owns the client from here on; m_pClient is a plain pointer, valid while Multi holds
    // it.
    Multi.m_pGameClient = std::move(client);
    m_bSavedMultiOn = Multi.m_bMultiOn;
    m_bSavedHost = Multi.m_bHost;
    Multi.m_bMultiOn = 1;
    Multi.m_bHost = 0;
    Multi.m_pServer = nullptr;
    // The client's connection attempt names the server; it is not a record
    // of the test's.
    m_pClient->ConnectToServerID(m_pServer->Identity());
    Take();
}

SentRecords::~SentRecords()
{
    // Destroys the test's client while m_pLayer, which it was built on, still exists: members go
    // after this body.
    Multi.m_pGameClient = std::move(m_pSavedClient);
    Multi.m_pServer = nullptr;
    Multi.m_bMultiOn = m_bSavedMultiOn;
    Multi.m_bHost = m_bSavedHost;
}

void SentRecords::Pump()
{
    onlinetest::Advance(1);
    // The server has to accept the client's session request here; it is passed as the context
    // pointer because the callback captures nothing.
    m_pServer->Pump(
        [](const plat::OnlineEvent& event, void* server) {
            if (event.kind == plat::OnlineEventKind::SessionRequest)
                static_cast<plat::OnlineListenServer*>(server)->AcceptSession(event.identity);
        },
        m_pServer.get());
    m_pLayer->Pump([](const plat::OnlineEvent&, void*) {}, nullptr);
}

// Sends the sentinel behind the game's records and pumps until it arrives, or until MAX_PUMPS
// rounds are over.
std::vector<SentRecord> SentRecords::Take()
{
    const uint32_t sentinel = SENTINEL_TYPE;
    m_pLayer->Send(m_pServer->Identity(), &sentinel, sizeof(sentinel), true);
    bool done = false;
    for (int i = 0; i < MAX_PUMPS && !done; ++i) {
        Pump();
        uint8_t data[plat::ONLINE_MAX_PAYLOAD];
        uint32_t size = 0;
        plat::OnlineId from = 0;
        SentRecord record;
        while (!done && m_pServer->ReadPacket(data, sizeof(data), &size, &from, &record.reliable)) {
            record.bytes.assign(data, data + std::min<uint32_t>(size, sizeof(data)));
            record.type = record.U32(0);
            // Size and type must both match, so a longer record that begins with the same four
            // bytes is kept.
            if (size == sizeof(sentinel) && record.type == SENTINEL_TYPE)
                done = true;
            else
                m_Arrived.push_back(record);
        }
    }
    std::vector<SentRecord> arrived = std::move(m_Arrived);
    // A moved-from vector has no specified content, so it is emptied explicitly for the next call.
    m_Arrived.clear();
    return arrived;
}

// Takes everything that arrived and drops the other types, so a second call for another type finds
// just what was sent in between. Use Take to look at several types.
std::vector<SentRecord> SentRecords::OfType(uint32_t type)
{
    std::vector<SentRecord> kept;
    for (SentRecord& record : Take())
        if (record.type == type)
            kept.push_back(std::move(record));
    return kept;
}

} // namespace multitest
