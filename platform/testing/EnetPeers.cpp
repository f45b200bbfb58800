/*
 * Drives ENet hosts over the loopback address from a single thread, by polling them with a zero
 * timeout. The echo pair owns both ends: Open connects them by servicing each in turn, and
 * RoundTrip then bounces a reliable packet off the server. The lone peer owns a client host only;
 * its constructor starts a connection, and its state changes only when Service takes events. Open
 * must have succeeded before RoundTrip is called.
 */
#include "platform/testing/EnetPeers.h"

#include <enet/enet.h>

namespace plat::enettest {

namespace {
// Host byte order; ENet addresses want network order, so each use converts it.
constexpr uint32_t LOOPBACK = 0x7F000001u;
} // namespace

// Defined here so that the header needs no ENet types. The constructors and destructors stand in
// this file too, because unique_ptr needs the complete type there.
struct EnetEchoPair::Hosts {
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* toServer = nullptr;
};

EnetEchoPair::EnetEchoPair() = default;

bool EnetEchoPair::Open(uint16_t port)
{
    if (enet_initialize() != 0)
        return false;
    m_pHosts = std::make_unique<Hosts>();
    ENetAddress address;
    address.host = ENET_HOST_TO_NET_32(LOOPBACK);
    address.port = port;
    m_pHosts->server = enet_host_create(&address, 8, 2, 0, 0);
    m_pHosts->client = enet_host_create(nullptr, 8, 2, 0, 0);
    // A host that was created stays in m_pHosts for the destructor to free.
    if (!m_pHosts->server || !m_pHosts->client)
        return false;
    m_pHosts->toServer = enet_host_connect(m_pHosts->client, &address, 2, 0);
    bool up = false, accepted = false;
    ENetEvent event;
    // The handshake needs both ends to answer, so neither may block waiting for the other. Each
    // side reports its own connect event, and both are required; the iteration count bounds a
    // connection that never comes up.
    for (int i = 0; i < 10000000 && !(up && accepted); ++i) {
        if (enet_host_service(m_pHosts->client, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            up = true;
        if (enet_host_service(m_pHosts->server, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
            accepted = true;
    }
    return up && accepted;
}

EnetEchoPair::~EnetEchoPair()
{
    if (!m_pHosts)
        return;
    // Destroying a host also frees its peers, so toServer needs no cleanup of its own.
    if (m_pHosts->client)
        enet_host_destroy(m_pHosts->client);
    if (m_pHosts->server)
        enet_host_destroy(m_pHosts->server);
}

bool EnetEchoPair::RoundTrip(const uint8_t* data, size_t size)
{
    enet_peer_send(m_pHosts->toServer, 0, enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE));
    ENetEvent event;
    for (int i = 0; i < 100000000; ++i) {
        if (enet_host_service(m_pHosts->server, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            // The echo copies the received bytes, so the original can be destroyed after it. A
            // sent packet belongs to ENet from then on, while a received one is the receiver's to
            // destroy.
            ENetPacket* echo = enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE);
            enet_peer_send(event.peer, 0, echo);
            enet_packet_destroy(event.packet);
        }
        // The first packet to reach the client counts as the echo. Its bytes are not compared, so
        // one trip should be finished before the next begins.
        if (enet_host_service(m_pHosts->client, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
            return true;
        }
    }
    return false;
}

struct RawEnetPeer::Host {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
};

// Only starts the connection. Connected turns true in a later Service, once the other side has
// answered, and without a host the peer stays null.
RawEnetPeer::RawEnetPeer(uint16_t port) : m_pHost(std::make_unique<Host>())
{
    m_pHost->host = enet_host_create(nullptr, 1, 2, 0, 0);
    ENetAddress a;
    a.host = ENET_HOST_TO_NET_32(LOOPBACK);
    a.port = port;
    if (m_pHost->host)
        m_pHost->peer = enet_host_connect(m_pHost->host, &a, 2, 0);
}

RawEnetPeer::~RawEnetPeer()
{
    if (m_pHost->host)
        enet_host_destroy(m_pHost->host);
}

void RawEnetPeer::Service()
{
    if (!m_pHost->host)
        return;
    ENetEvent e;
    // The zero timeout takes what is there and returns, so a test can call this in its own loop.
    while (enet_host_service(m_pHost->host, &e, 0) > 0) {
        if (e.type == ENET_EVENT_TYPE_CONNECT)
            m_bConnected = true;
        if (e.type == ENET_EVENT_TYPE_DISCONNECT)
            m_bDisconnected = true;
        if (e.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(e.packet);
    }
    // Sends what is queued now rather than at the next call to Service.
    enet_host_flush(m_pHost->host);
}

void RawEnetPeer::SendLayer(const uint8_t* data, size_t size)
{
    // Without a peer the bytes are dropped silently. Otherwise they are only queued here and leave
    // with the next Service.
    if (m_pHost->peer)
        enet_peer_send(m_pHost->peer, 1, enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE));
}

} // namespace plat::enettest
