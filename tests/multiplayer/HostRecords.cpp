/*
 * Runs a hosting game and raw guest peers in one process, stepped by hand on the fake clock. The
 * constructor brings up the host's connection, then admits guests one by one; these waits and the
 * one in Sent go through StepUntil. The host is the global Multi, so the destructor clears its
 * pointers and avatars.
 */
#include "tests/multiplayer/HostRecords.h"

#include "multiplayer/Multi.h"
#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiServer.h"

namespace multitest {

namespace {

constexpr int STEP_LIMIT = 4000;          // frames a wait may take at most
// Must match the 0.005 s Step passes to RunFrame; 4000 steps give a wait 20 s of fake time.
constexpr uint64_t STEP_MS = 5;
constexpr uint32_t MARKER_TYPE = 8;        // read by type alone: marks the end of what was sent

} // namespace

HostRecords::HostRecords(uint32_t guests)
{
    m_Port = onlinetest::FreePortPair();
    m_pLayer = plat::OnlineClient::Start(onlinetest::Options(m_Port));
    Multi.m_pGameClient = std::make_unique<CMultiClient>(m_pLayer.get(), onlinetest::Options(m_Port));
    Multi.m_bMultiOn = 1;
    Multi.m_bHost = 1;
    Multi.m_pGameClient->RequestServerStart();
    m_bReady = StepUntil([](HostRecords&, void*) { return Multi.m_pGameClient->ConnectionState() == CONNECTION_CONNECTED; },
                         nullptr);
    CMultiServer* server = Multi.m_pGameClient->Server();
    // The first guest that fails ends the loop and leaves m_bReady false.
    for (uint32_t g = 0; g < guests && m_bReady && server; ++g) {
        m_Guests.push_back(std::make_unique<RawPeer>(m_Port, server->ServerId()));
        m_bReady = Admit(*m_Guests.back());
        Multi.m_Avatars[g + 1].bActive = 1;
    }
    m_bReady = m_bReady && server;
}

HostRecords::~HostRecords()
{
    // Guests and game client go before m_pLayer, because the client was given its raw pointer.
    m_Guests.clear();
    Multi.m_pServer = nullptr;
    Multi.m_pGameClient.reset();
    m_pLayer.reset();
    for (strMultiAvatar& a : Multi.m_Avatars)
        a = strMultiAvatar{};
}

void HostRecords::Step()
{
    onlinetest::Advance(STEP_MS);
    Multi.m_pGameClient->RunFrame(nullptr, 0.005f);
    for (auto& guest : m_Guests)
        guest->Pump();
}

bool HostRecords::StepUntil(bool (*done)(HostRecords&, void*), void* context)
{
    // Tested before each step, so a condition already true costs no frame.
    for (int i = 0; i < STEP_LIMIT && !done(*this, context); ++i)
        Step();
    return done(*this, context);
}

bool HostRecords::Admit(RawPeer& peer)
{
    peer.Send(Record(501, 4));
    if (!StepUntil([](HostRecords&, void* p) { return !static_cast<RawPeer*>(p)->OfType(1).empty(); }, &peer))
        return false;
    // The ticket's length goes at offset 4, its bytes from 8, at most 1024.
    Bytes ticket = Record(502, 1040);
    uint32_t length = 0;
    peer.layer->GetTicket(&ticket[8], 1024, &length);
    PutU32(ticket, 4, length);
    peer.Send(ticket);
    return StepUntil([](HostRecords&, void* p) { return !static_cast<RawPeer*>(p)->OfType(3).empty(); }, &peer);
}

std::vector<Bytes> HostRecords::Sent(uint32_t slot)
{
    std::vector<Bytes> out;
    if (slot == 0 || slot > m_Guests.size())
        return out;
    RawPeer& guest = *m_Guests[slot - 1];
    // A marker sent reliably after everything else arrives after it.
    const Bytes marker = Record(MARKER_TYPE, 4);
    Multi.SendToClientSlot(slot, marker.data(), static_cast<uint32_t>(marker.size()), true);
    StepUntil([](HostRecords&, void* p) { return !static_cast<RawPeer*>(p)->OfType(MARKER_TYPE).empty(); }, &guest);
    for (const Bytes& b : guest.received) {
        // A record under 4 bytes counts as type 0 and is dropped, so SentOfType can read every
        // type.
        const uint32_t type = b.size() >= 4 ? GetU32(b, 0) : 0;
        if (type > 6 && type != MARKER_TYPE)
            out.push_back(b);
    }
    // Also removes the marker, which would otherwise end the next call's wait at once.
    guest.received.clear();
    return out;
}

std::vector<Bytes> HostRecords::SentOfType(uint32_t slot, uint32_t type)
{
    std::vector<Bytes> out;
    // Sent empties the inbox, so records of other types are lost to later calls.
    for (Bytes& b : Sent(slot))
        if (GetU32(b, 0) == type)
            out.push_back(std::move(b));
    return out;
}

} // namespace multitest
