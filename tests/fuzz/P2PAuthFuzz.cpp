// The players' ticket checks, one datagram per input, handed over as the
// client's receive loop hands a record from another player: first from a
// stranger, then from the checked peer (on a guest: the host; on the host: a
// guest). A stranger never reaches the peer's check, the queue never holds
// more than its three places, and nothing else is harmed.
#include "tests/fuzz/FuzzTarget.h"

#include "multiplayer/MultiClock.h"
#include "multiplayer/P2PAuth.h"

#include <memory>
#include <vector>

namespace {

constexpr plat::OnlineId HOST_ID = 0x4848484848484848ull;
constexpr plat::OnlineId GUEST_ID = 0x4747474747474747ull;
constexpr plat::OnlineId STRANGER_ID = 0x1234;

uint64_t s_Now = 1000;
uint64_t Now() { return s_Now; }

struct Fixture {
    Fixture()
    {
        fuzz::EnterFixture();
        SetMultiClock(Now);
        plat::OnlineStartOptions o;
        o.clock = Now;
        o.loopback = true;
        layer = plat::OnlineClient::Start(o);
        host = std::make_unique<CP2PAuthGroup>(layer.get(), HOST_ID);
        guest = std::make_unique<CP2PAuthGroup>(layer.get(), GUEST_ID);
    }
    std::unique_ptr<plat::OnlineClient> layer;
    std::unique_ptr<CP2PAuthGroup> host, guest;
};

void Deliver(CP2PAuthGroup& group, uint32_t slot, plat::OnlineId peer, const std::vector<uint8_t>& datagram)
{
    // A fresh check of the peer, so that each input meets one.
    group.EndPlayer(slot);
    group.StartAuthPlayer(slot, slot == 0, peer);
    const CP2PAuthPlayer* check = group.Player(slot);
    FUZZ_CHECK(check != nullptr && check->Peer() == peer && !check->TicketReceived());
    const uint32_t type = datagram.size() >= 4 ? static_cast<uint32_t>(datagram[0]) |
                                                     static_cast<uint32_t>(datagram[1]) << 8 |
                                                     static_cast<uint32_t>(datagram[2]) << 16 |
                                                     static_cast<uint32_t>(datagram[3]) << 24
                                               : 0;
    HandleMessage(group, type, datagram.data(), datagram.size(), STRANGER_ID);
    FUZZ_CHECK(!check->TicketReceived());
    FUZZ_CHECK(group.QueuedTickets() <= 3);
    HandleMessage(group, type, datagram.data(), datagram.size(), peer);
    FUZZ_CHECK(group.QueuedTickets() <= 3);
    (void)check->IsAuthOk();
}

} // namespace

FUZZ_TARGET(p2p_ticket)(const uint8_t* data, size_t size)
{
    static Fixture f;
    const std::vector<uint8_t> datagram(data, data + size);
    Deliver(*f.guest, 0, HOST_ID, datagram);
    Deliver(*f.host, 1, GUEST_ID, datagram);
    // The verdicts of the tickets handed over, and a full queue emptied now and then.
    f.layer->Pump(
        [](const plat::OnlineEvent& e, void* self) {
            if (e.kind != plat::OnlineEventKind::AuthVerdict)
                return;
            static_cast<Fixture*>(self)->host->OnAuthVerdict(e.identity, e.code);
            static_cast<Fixture*>(self)->guest->OnAuthVerdict(e.identity, e.code);
        },
        &f);
    if (++s_Now % 64 == 0) {
        f.host = std::make_unique<CP2PAuthGroup>(f.layer.get(), HOST_ID);
        f.guest = std::make_unique<CP2PAuthGroup>(f.layer.get(), GUEST_ID);
    }
}
