// Helpers of the multiplayer client and listen server tests: the fake clock
// for the multiplayer code and the layer, the multiplayer console's texts,
// hand-made records and raw players that speak bytes to a listen server.
#pragma once

#include "multiplayer/MultiServer.h"
#include "platform/online/Online.h"
#include "tests/multiplayer/OnlineTestSupport.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace multitest {

using Bytes = std::vector<uint8_t>;

// While alive: the multiplayer code runs on the fake clock, multiplayer is
// on and every console text is kept.
class Scope {
public:
    Scope();
    ~Scope();
    bool Has(const std::string& text) const;
    int Count(const std::string& text) const;
    void Clear() { texts.clear(); }
    std::vector<std::string> texts;
};

// A record of `size` bytes with its type and zeros.
Bytes Record(uint32_t type, size_t size);
inline void PutU32(Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }   // little-endian hosts
inline uint32_t GetU32(const Bytes& b, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, &b[at], 4);
    return v;
}
inline void PutF32(Bytes& b, size_t at, float v) { std::memcpy(&b[at], &v, 4); }

// Takes every waiting record of a peer of the layer.
void ReadAll(plat::OnlinePeer& peer, std::vector<Bytes>* out);

// A player made of the bare online layer: sends bytes to the server and
// keeps what arrives.
class RawPeer {
public:
    RawPeer(uint16_t gamePort, plat::OnlineId server);
    bool Send(const Bytes& bytes, bool reliable = true);
    void Pump();   // the layer's events and every waiting record
    std::vector<Bytes> OfType(uint32_t type) const;
    std::unique_ptr<plat::OnlineClient> layer;
    plat::OnlineId server = 0;
    std::vector<Bytes> received;
};

// A listen server on 127.0.0.1 with raw players, stepped on the fake clock.
struct ServerNet {
    ServerNet();
    RawPeer& AddPeer();
    // 5 ms: the server's frame, its receive loop, every player's pump.
    void Step();
    // Steps until done (at most 4000 steps); whether it is.
    bool StepUntil(const std::function<bool()>& done);
    // 501, the connect info, the ticket and the verdict: the given slot.
    uint32_t Admit(RawPeer& peer);
    // Sends and steps until the other peers had time to receive anything;
    // the state texts of the waiting server are left out of the texts.
    void SendAndSettle(RawPeer& from, const Bytes& bytes);

    Scope scope;
    uint16_t port;
    CMultiServer server;
    std::vector<std::unique_ptr<RawPeer>> peers;
};

} // namespace multitest
