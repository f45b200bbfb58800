#include "tests/multiplayer/OnlineTestSupport.h"

#include "platform/Log.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace onlinetest {

namespace {

std::atomic<uint64_t> g_Now{1000000};
// The log hook below is a lambda without captures, so it finds the active capture through this
// pointer. That allows for one active LogCapture at a time.
LogCapture* g_Capture = nullptr;

// Binds to loopback; port 0 lets the system choose a free one, which PortOf then reads back.
// Returns -1 when the socket can't be opened or the port is taken.
int OpenUdp(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(LOOPBACK);
    a.sin_port = htons(port);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    // Forward and Receive read until the socket has nothing left; on a blocking socket that last
    // read would hang the test.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

uint16_t PortOf(int fd)
{
    // Stays zeroed if the call fails, so a bad descriptor gives port 0.
    sockaddr_in a{};
    socklen_t n = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

void SendUdp(int fd, uint16_t port, const uint8_t* data, size_t size)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(LOOPBACK);
    a.sin_port = htons(port);
    sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
}

} // namespace

uint64_t FakeNow() { return g_Now.load(); }
void Advance(uint64_t ms) { g_Now += ms; }

uint16_t FreePortPair()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int a = OpenUdp(0);
        const uint16_t port = a >= 0 ? PortOf(a) : 0;
        // The first socket stays open while its neighbour is probed. The limit keeps port + 1 in
        // range: the highest pair is 65533 and 65534.
        const int b = port > 0 && port < 65534 ? OpenUdp(static_cast<uint16_t>(port + 1)) : -1;
        if (a >= 0)
            close(a);
        // Both probes are closed by now, so the caller can bind the two ports itself. After 200
        // failed attempts the result is 0.
        if (b >= 0) {
            close(b);
            return port;
        }
    }
    return 0;
}

plat::OnlineStartOptions Options(uint16_t gamePort, plat::OnlineId identity)
{
    plat::OnlineStartOptions o;
    o.settings.gamePort = gamePort;
    // Replaces the broadcast default: searches go only to this machine, on the query port, one
    // above the game port.
    o.settings.lan = {{LOOPBACK, static_cast<uint16_t>(gamePort + 1)}};
    o.clock = FakeNow;
    o.loopback = true;
    o.identity = identity;
    return o;
}

LogCapture::LogCapture()
{
    g_Capture = this;
    plat::SetPlatformLog([](const char* line) {
        if (g_Capture)
            g_Capture->lines.emplace_back(line);
    });
}

LogCapture::~LogCapture()
{
    // The hook goes first, then the pointer it reads.
    plat::SetPlatformLog(nullptr);
    g_Capture = nullptr;
}

bool LogCapture::Has(const std::string& line) const
{
    // Compares whole lines, including a trailing newline, whereas Count looks for a part and
    // counts each matching line once.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int LogCapture::Count(const std::string& part) const
{
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

int EventLog::Count(plat::OnlineEventKind kind) const
{
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [kind](const plat::OnlineEvent& e) { return e.kind == kind; }));
}

// Gives the first event of the kind, or null. The pointer leads into the vector, so recording more
// events may invalidate it.
const plat::OnlineEvent* EventLog::Find(plat::OnlineEventKind kind) const
{
    for (const plat::OnlineEvent& e : events)
        if (e.kind == kind)
            return &e;
    return nullptr;
}

LossyProxy::LossyProxy(uint16_t serverPort, uint32_t seed, double dropShare, int holdEvery, uint16_t port)
    : m_ServerPort(serverPort), m_Random(seed), m_Drop(dropShare), m_HoldEvery(holdEvery)
{
    // The client talks to the front socket as if it were the server; the server sees the back
    // socket as the client.
    m_Front = OpenUdp(port);
    m_Back = OpenUdp(0);
    m_Port = PortOf(m_Front);
}

LossyProxy::~LossyProxy()
{
    close(m_Front);
    close(m_Back);
}

void LossyProxy::Forward(int fromSocket, int toSocket, uint32_t, uint16_t port, Held& held, bool toServer)
{
    uint8_t data[2048];
    // The bound ends the pass even if datagrams keep arriving; the rest wait for the next step.
    for (int i = 0; i < 256; ++i) {
        sockaddr_in from{};
        socklen_t n = sizeof(from);
        const ssize_t got = recvfrom(fromSocket, data, sizeof(data), 0, reinterpret_cast<sockaddr*>(&from), &n);
        if (got < 0)
            return;
        // Only the server's own port may send to the client through the back socket.
        if (!toServer && ntohs(from.sin_port) != m_ServerPort)
            continue;
        // The client's port is learnt from its latest datagram. Until one has come it is 0, and
        // datagrams from the server are discarded below.
        if (toServer)
            m_ClientPort = ntohs(from.sin_port);
        const uint16_t to = toServer ? m_ServerPort : m_ClientPort;
        if (to == 0)
            continue;
        (toServer ? bytesToServer : bytesToClient) += static_cast<uint64_t>(got);
        // One random number is drawn per datagram, so the same seed and the same order of
        // datagrams give the same losses.
        if (std::uniform_real_distribution<double>(0.0, 1.0)(m_Random) < m_Drop) {
            ++dropped;
            continue;
        }
        ++passed;
        // The count covers both directions and also rises while one is held; a datagram whose turn
        // comes then goes straight through. With holdEvery 3 and traffic one way, 1 to 5 leave as
        // 1, 2, 4, 3, 5. Zero turns holding off.
        if (m_HoldEvery > 0 && ++m_Count % static_cast<uint32_t>(m_HoldEvery) == 0 && !held.valid) {
            held.valid = true;
            held.data.assign(data, data + got);
            ++this->held;
            continue;
        }
        SendUdp(toSocket, to, data, static_cast<size_t>(got));
        // The held datagram follows the newer one, which swaps their order. If nothing more comes
        // in this direction, it stays held.
        if (held.valid) {
            SendUdp(toSocket, to, held.data.data(), held.data.size());
            held.valid = false;
        }
    }
    (void)port;
}

void LossyProxy::Step()
{
    // The client's side goes first, so its port is known before the server's datagrams are moved
    // in the same step.
    Forward(m_Front, m_Back, LOOPBACK, m_ServerPort, m_HeldUp, true);
    Forward(m_Back, m_Front, LOOPBACK, m_ClientPort, m_HeldDown, false);
}

UdpSocket::UdpSocket() : fd(OpenUdp(0)) {}
UdpSocket::~UdpSocket() { close(fd); }

void UdpSocket::SendTo(uint16_t port, const std::vector<uint8_t>& data) const
{
    SendUdp(fd, port, data.data(), data.size());
}

bool UdpSocket::Receive(std::vector<uint8_t>* data) const
{
    uint8_t buffer[2048];
    const ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
    // Only an error, such as nothing waiting, gives false; an empty datagram gives true with empty
    // data.
    if (got < 0)
        return false;
    data->assign(buffer, buffer + got);
    return true;
}

} // namespace onlinetest
