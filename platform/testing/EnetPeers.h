// Bare ENet on 127.0.0.1, the reference the online layer is measured against:
// a connected pair of hosts that echo reliable packets on channel 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace onlinetest {

class EnetEchoPair {
public:
    EnetEchoPair();
    // Connects a client host to a server host on `port`; false when it cannot.
    bool Open(uint16_t port);
    ~EnetEchoPair();
    // Sends `size` bytes reliably from the client, echoes them at the server
    // and waits (spinning, never sleeping) until the echo is back.
    bool RoundTrip(const uint8_t* data, size_t size);

private:
    struct Hosts;
    std::unique_ptr<Hosts> m_pHosts;
};

} // namespace onlinetest
