// Helpers of the online layer's tests: a clock the test drives, free port
// pairs on 127.0.0.1, captured log lines and a lossy UDP relay.
#pragma once

#include "platform/online/Online.h"

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace onlinetest {

constexpr uint32_t LOOPBACK = 0x7F000001u;

// The fake clock: milliseconds the test advances.
uint64_t FakeNow();
void Advance(uint64_t ms);

// A game port whose next port is free too (both probed by binding).
uint16_t FreePortPair();

// Options of an endpoint on loopback with the fake clock.
plat::OnlineStartOptions Options(uint16_t gamePort, plat::OnlineId identity = 0);

// Records the platform's log lines while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    bool Has(const std::string& line) const;
    int Count(const std::string& part) const;
    std::vector<std::string> lines;
};

// Events of pumps, kept for the test to inspect.
struct EventLog {
    std::vector<plat::OnlineEvent> events;
    static void Record(const plat::OnlineEvent& e, void* self) { static_cast<EventLog*>(self)->events.push_back(e); }
    int Count(plat::OnlineEventKind kind) const;
    const plat::OnlineEvent* Find(plat::OnlineEventKind kind) const;
};

// A UDP relay between one client and a server port: drops a share of the
// datagrams each way and holds back every n-th until the next one in its
// direction has gone, from a fixed seed. It listens on `port` (0: any free one).
class LossyProxy {
public:
    LossyProxy(uint16_t serverPort, uint32_t seed, double dropShare, int holdEvery, uint16_t port = 0);
    ~LossyProxy();
    uint16_t Port() const { return m_Port; }
    void Step();   // moves what waits, never blocks
    uint32_t dropped = 0, held = 0, passed = 0;
    // The bytes of every datagram that reached the relay, dropped or not:
    // what each side put on the wire.
    uint64_t bytesToServer = 0, bytesToClient = 0;

private:
    struct Held {
        bool valid = false;
        std::vector<uint8_t> data;
    };
    void Forward(int fromSocket, int toSocket, uint32_t ip, uint16_t port, Held& held, bool toServer);
    int m_Front = -1;      // the client's side
    int m_Back = -1;       // towards the server
    uint16_t m_Port = 0;
    uint16_t m_ServerPort = 0;
    uint16_t m_ClientPort = 0;
    std::mt19937 m_Random;
    double m_Drop;
    int m_HoldEvery;
    uint32_t m_Count = 0;
    Held m_HeldUp, m_HeldDown;
};

// A plain UDP socket on 127.0.0.1 for hand-made queries.
class UdpSocket {
public:
    UdpSocket();
    ~UdpSocket();
    void SendTo(uint16_t port, const std::vector<uint8_t>& data) const;
    bool Receive(std::vector<uint8_t>* data) const;   // never blocks
    int fd = -1;
};

} // namespace onlinetest
