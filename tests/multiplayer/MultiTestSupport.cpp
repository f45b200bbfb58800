#include "tests/multiplayer/MultiTestSupport.h"

#include "multiplayer/Multi.h"
#include "multiplayer/MultiClock.h"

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

} // namespace multitest
