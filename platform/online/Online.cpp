// The online layer's facade: the calls forward to the endpoint, and a null
// endpoint (the network could not start) refuses everything.

#include "platform/online/Online.h"

#include "platform/online/OnlineEndpoint.h"

namespace plat {

// Stand-in until the ENet endpoint lands: every start gives the null form.
class OnlineEndpoint {};

OnlinePeer::OnlinePeer(std::unique_ptr<OnlineEndpoint> endpoint) : m_pEndpoint(std::move(endpoint)) {}
OnlinePeer::~OnlinePeer() = default;

bool OnlinePeer::LoggedOn() const { return m_pEndpoint != nullptr; }
OnlineId OnlinePeer::Identity() const { return 0; }
bool OnlinePeer::Send(OnlineId, const void*, uint32_t, bool) { return false; }
bool OnlinePeer::PacketAvailable(uint32_t* size)
{
    if (size)
        *size = 0;
    return false;
}
bool OnlinePeer::ReadPacket(void*, uint32_t, uint32_t*, OnlineId*) { return false; }
bool OnlinePeer::AcceptSession(OnlineId) { return false; }
bool OnlinePeer::CloseSession(OnlineId) { return false; }
bool OnlinePeer::GetSessionState(OnlineId, OnlineSessionState*) const { return false; }
uint32_t OnlinePeer::GetTicket(void*, uint32_t, uint32_t* length)
{
    if (length)
        *length = 0;
    return 0;
}
void OnlinePeer::CancelTicket(uint32_t) {}
uint32_t OnlinePeer::BeginAuth(const void*, uint32_t, OnlineId) { return 1; }
void OnlinePeer::EndAuth(OnlineId) {}
void OnlinePeer::Pump(OnlineEventFn, void*) {}

std::unique_ptr<OnlineClient> OnlineClient::Start(const OnlineStartOptions&)
{
    return std::unique_ptr<OnlineClient>(new OnlineClient(nullptr));
}
const std::string& OnlineClient::PersonaName() const
{
    static const std::string empty;
    return empty;
}
void OnlineClient::SetRichPresence(const char*, const char*) {}
const char* OnlineClient::RichPresence(const char*) const { return ""; }
bool OnlineClient::ConnectToServer(OnlineAddress, OnlineId) { return false; }
uint32_t OnlineClient::RequestLanList() { return 0; }
uint32_t OnlineClient::RequestInternetList(const OnlineAddress*) { return 0; }
void OnlineClient::ReleaseRequest() {}
bool OnlineClient::RequestRunning() const { return false; }
uint32_t OnlineClient::PingServer(OnlineAddress) { return 0; }

std::unique_ptr<OnlineListenServer> OnlineListenServer::Start(const OnlineStartOptions&)
{
    return std::unique_ptr<OnlineListenServer>(new OnlineListenServer(nullptr));
}
void OnlineListenServer::SetDetails(const OnlineDetails&) {}
uint16_t OnlineListenServer::GamePort() const { return 0; }
uint16_t OnlineListenServer::QueryPort() const { return 0; }

OnlineSettings ParseOnlineSettings(const char*, size_t) { return {}; }
OnlineSettings LoadOnlineSettings(const std::string&) { return {}; }

} // namespace plat
