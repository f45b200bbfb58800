#include "tests/multiplayer/MultiTestSupport.h"

#include "multiplayer/Multi.h"
#include "multiplayer/MultiClock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace multitest {

namespace {

Scope* g_Scope = nullptr;

} // namespace

Scope::Scope()
{
    g_Scope = this;
    SetMultiClock(onlinetest::FakeNow);
    SetMultiConsoleHook([](const char* text) {
        if (g_Scope)
            g_Scope->texts.emplace_back(text);
    });
    Multi.m_bMultiOn = 1;
}

Scope::~Scope()
{
    Multi.m_bMultiOn = 0;
    Multi.m_bHost = 0;
    SetMultiConsoleHook(nullptr);
    SetMultiClock(nullptr);
    g_Scope = nullptr;
}

bool Scope::Has(const std::string& text) const { return Count(text) > 0; }

int Scope::Count(const std::string& text) const
{
    return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

Bytes Record(uint32_t type, size_t size)
{
    Bytes b(size, 0);
    if (size >= 4)
        PutU32(b, 0, type);
    else
        std::memcpy(b.data(), &type, size);
    return b;
}

RawPeer::RawPeer(uint16_t gamePort, plat::OnlineId serverId) : server(serverId)
{
    layer = plat::OnlineClient::Start(onlinetest::Options(gamePort));
    layer->ConnectToServer({onlinetest::LOOPBACK, gamePort}, serverId);
}

bool RawPeer::Send(const Bytes& bytes, bool reliable)
{
    return layer->Send(server, bytes.data(), static_cast<uint32_t>(bytes.size()), reliable);
}

void ReadAll(plat::OnlinePeer& peer, std::vector<Bytes>* out)
{
    uint32_t size = 0;
    while (peer.PacketAvailable(&size)) {
        Bytes b(size);
        plat::OnlineId from = 0;
        peer.ReadPacket(b.data(), size, &size, &from);
        out->push_back(std::move(b));
    }
}

void RawPeer::Pump()
{
    layer->Pump([](const plat::OnlineEvent&, void*) {}, nullptr);
    ReadAll(*layer, &received);
}

std::vector<Bytes> RawPeer::OfType(uint32_t type) const
{
    std::vector<Bytes> out;
    for (const Bytes& b : received)
        if (b.size() >= 4 && GetU32(b, 0) == type)
            out.push_back(b);
    return out;
}

ServerNet::ServerNet() : port(onlinetest::FreePortPair()), server(onlinetest::Options(port), nullptr) {}

RawPeer& ServerNet::AddPeer()
{
    peers.push_back(std::make_unique<RawPeer>(port, server.ServerId()));
    return *peers.back();
}

void ServerNet::Step()
{
    onlinetest::Advance(5);
    server.RunFrame(0.005f);
    server.ReceiveNetworkData();
    for (auto& p : peers)
        p->Pump();
}

bool ServerNet::StepUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 4000 && !done(); ++i)
        Step();
    return done();
}

uint32_t ServerNet::Admit(RawPeer& peer)
{
    peer.Send(Record(501, 4));
    EXPECT_TRUE(StepUntil([&] { return !peer.OfType(1).empty(); }));
    Bytes ticket = Record(502, 1040);
    uint32_t length = 0;
    peer.layer->GetTicket(&ticket[8], 1024, &length);
    PutU32(ticket, 4, length);
    peer.Send(ticket);
    EXPECT_TRUE(StepUntil([&] { return !peer.OfType(3).empty(); }));
    return peer.OfType(3).empty() ? 99 : GetU32(peer.OfType(3).front(), 4);
}

void ServerNet::SendAndSettle(RawPeer& from, const Bytes& bytes)
{
    from.Send(bytes);
    // A marker after it: once its answer (6) is back, the record has been handled.
    const size_t pings = from.OfType(6).size();
    from.Send(Record(505, 4));
    StepUntil([&] { return from.OfType(6).size() > pings; });
    for (int i = 0; i < 20; ++i)
        Step();
    std::erase(scope.texts, std::string("Server going active after waiting for players\n"));
}

} // namespace multitest
