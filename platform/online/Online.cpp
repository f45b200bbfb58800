// The online layer's facade: the calls forward to the endpoint; without one
// (the network could not start) everything is refused.

#include "platform/online/Online.h"

#include "platform/Log.h"
#include "platform/online/OnlineEndpoint.h"

namespace plat {

// Forwards the calls of the client and the listen server to one owned endpoint, and answers them
// itself when there is none. The two Start functions wrap whatever OnlineEndpoint::Create returns,
// and the constructor takes ownership of it. None of these methods replaces the pointer
// afterwards, so an object is logged on for its whole life or not at all. Without an endpoint the
// answers are false, 0 or empty; BeginAuth is the exception, since there 0 would mean success.
OnlinePeer::OnlinePeer(std::unique_ptr<OnlineEndpoint> endpoint) : m_pEndpoint(std::move(endpoint)) {}
// Defined here because the header only declares OnlineEndpoint, and the unique_ptr needs the
// complete type to delete it.
OnlinePeer::~OnlinePeer() = default;

bool OnlinePeer::LoggedOn() const { return m_pEndpoint != nullptr; }
OnlineId OnlinePeer::Identity() const { return m_pEndpoint ? m_pEndpoint->Identity() : 0; }

bool OnlinePeer::Send(OnlineId to, const void* data, uint32_t size, bool reliable)
{
    return m_pEndpoint && m_pEndpoint->Send(to, data, size, reliable);
}

bool OnlinePeer::PacketAvailable(uint32_t* size)
{
    if (m_pEndpoint)
        return m_pEndpoint->PacketAvailable(size);
    if (size)
        *size = 0;
    return false;
}

// Without an endpoint the output arguments are left untouched, so they mean nothing unless the
// call returns true.
bool OnlinePeer::ReadPacket(void* out, uint32_t capacity, uint32_t* size, OnlineId* from, bool* reliable)
{
    return m_pEndpoint && m_pEndpoint->ReadPacket(out, capacity, size, from, reliable);
}

bool OnlinePeer::AcceptSession(OnlineId peer) { return m_pEndpoint && m_pEndpoint->AcceptSession(peer); }
bool OnlinePeer::CloseSession(OnlineId peer) { return m_pEndpoint && m_pEndpoint->CloseSession(peer); }

// The state is cleared first, so a caller without an endpoint reads an inactive session. Unlike
// the size in PacketAvailable, the pointer must not be null.
bool OnlinePeer::GetSessionState(OnlineId peer, OnlineSessionState* state) const
{
    *state = {};
    return m_pEndpoint && m_pEndpoint->GetSessionState(peer, state);
}

uint32_t OnlinePeer::GetTicket(void* out, uint32_t capacity, uint32_t* length)
{
    if (m_pEndpoint)
        return m_pEndpoint->GetTicket(out, capacity, length);
    if (length)
        *length = 0;
    return 0;
}

void OnlinePeer::CancelTicket(uint32_t handle)
{
    if (m_pEndpoint)
        m_pEndpoint->CancelTicket(handle);
}

uint32_t OnlinePeer::BeginAuth(const void* ticket, uint32_t length, OnlineId sender)
{
    // 1 stands for a refusal, so test the result against 0. No verdict follows it, as Pump then
    // delivers nothing.
    return m_pEndpoint ? m_pEndpoint->BeginAuth(ticket, length, sender) : 1;
}

void OnlinePeer::EndAuth(OnlineId sender)
{
    if (m_pEndpoint)
        m_pEndpoint->EndAuth(sender);
}

// Without an endpoint fn is never called: code waiting for an event such as RefreshComplete must
// first check that its request was accepted.
void OnlinePeer::Pump(OnlineEventFn fn, void* user)
{
    if (m_pEndpoint)
        m_pEndpoint->Pump(fn, user);
}

const OnlineRecordTallies& OnlinePeer::SentTallies() const
{
    // The method returns a reference, so the empty answer needs an object that outlives the call.
    // With an endpoint the caller sees its own tallies, valid no longer than this peer.
    static const OnlineRecordTallies none;
    return m_pEndpoint ? m_pEndpoint->m_Sent : none;
}

const OnlineRecordTallies& OnlinePeer::ReadTallies() const
{
    static const OnlineRecordTallies none;
    return m_pEndpoint ? m_pEndpoint->m_Read : none;
}

// ---- Client -------------------------------------------------------------------

std::unique_ptr<OnlineClient> OnlineClient::Start(const OnlineStartOptions& options)
{
    // Uses new because the inherited constructor is protected and make_unique could not call it.
    // The returned pointer is set even when Create gives null. The flag is false here and true for
    // the listen server.
    return std::unique_ptr<OnlineClient>(new OnlineClient(OnlineEndpoint::Create(options, false)));
}

const std::string& OnlineClient::PersonaName() const
{
    static const std::string none;
    return m_pEndpoint ? m_pEndpoint->m_Settings.persona : none;
}

void OnlineClient::SetRichPresence(const char* key, const char* value)
{
    if (!m_pEndpoint || !key)
        return;
    PlatformLog("Online layer: rich presence %s = \"%s\"", key, value ? value : "");
    // A null value is stored as an empty text and does not remove the key; RichPresence answers ""
    // in both cases.
    m_pEndpoint->m_Presence[key] = value ? value : "";
}

const char* OnlineClient::RichPresence(const char* key) const
{
    if (!m_pEndpoint || !key)
        return "";
    auto it = m_pEndpoint->m_Presence.find(key);
    // The text belongs to the stored entry: copy it if it must survive another SetRichPresence of
    // that key or the client itself.
    return it == m_pEndpoint->m_Presence.end() ? "" : it->second.c_str();
}

bool OnlineClient::ConnectToServer(OnlineAddress address, OnlineId expected)
{
    return m_pEndpoint && m_pEndpoint->ConnectToServer(address, expected);
}

// True asks for the LAN list, which takes no extra address; 0 means that no request was made.
uint32_t OnlineClient::RequestLanList() { return m_pEndpoint ? m_pEndpoint->RequestList(true, nullptr) : 0; }

uint32_t OnlineClient::RequestInternetList(const OnlineAddress* extra)
{
    return m_pEndpoint ? m_pEndpoint->RequestList(false, extra) : 0;
}

void OnlineClient::ReleaseRequest()
{
    if (m_pEndpoint)
        m_pEndpoint->ReleaseRequest();
}

bool OnlineClient::RequestRunning() const { return m_pEndpoint && m_pEndpoint->RequestRunning(); }
uint32_t OnlineClient::PingServer(OnlineAddress gameAddress)
{
    return m_pEndpoint ? m_pEndpoint->PingServer(gameAddress) : 0;
}

// ---- Listen server ---------------------------------------------------------------

std::unique_ptr<OnlineListenServer> OnlineListenServer::Start(const OnlineStartOptions& options)
{
    return std::unique_ptr<OnlineListenServer>(new OnlineListenServer(OnlineEndpoint::Create(options, true)));
}

void OnlineListenServer::SetDetails(const OnlineDetails& details)
{
    // Replaces the details as a whole, so pass the full set each time. Without an endpoint they
    // are dropped, not kept for later.
    if (m_pEndpoint)
        m_pEndpoint->m_Details = details;
}

uint16_t OnlineListenServer::GamePort() const { return m_pEndpoint ? m_pEndpoint->m_GamePort : 0; }
uint16_t OnlineListenServer::QueryPort() const { return m_pEndpoint ? m_pEndpoint->m_QueryPort : 0; }

} // namespace plat
