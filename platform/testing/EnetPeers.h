// Bare ENet on 127.0.0.1 for the online layer's tests and benchmark, behind
// headers of our own (only the platform library sees ENet): a connected pair
// of hosts that echo reliable packets (the reference the layer is measured
// against), and a lone peer that says what a test wants on the layer's port.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat::enettest {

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

// A bare ENet client connecting to 127.0.0.1:`port` with two channels.
class RawEnetPeer {
public:
    explicit RawEnetPeer(uint16_t port);
    ~RawEnetPeer();
    RawEnetPeer(const RawEnetPeer&) = delete;
    RawEnetPeer& operator=(const RawEnetPeer&) = delete;
    // Takes the waiting events (connected, disconnected; received packets are
    // dropped) and flushes what was sent.
    void Service();
    // Sends the bytes reliably on channel 1, the layer's own.
    void SendLayer(const uint8_t* data, size_t size);
    bool Connected() const { return m_bConnected; }
    bool Disconnected() const { return m_bDisconnected; }

private:
    struct Host;
    std::unique_ptr<Host> m_pHost;
    bool m_bConnected = false;
    bool m_bDisconnected = false;
};

} // namespace plat::enettest
