/*
 * Runs one player's side of a multiplayer session, and on the host also owns the listen server.
 * RunFrame drives it all: it reads packets, checks for silence, handles the online layer's events,
 * advances the game state and sends the local player's place. A join goes from an optional ping to
 * a connection attempt, then the server's connect info, a ticket in reply, and an accept that
 * assigns the slot. Two variables track this separately: m_dwGameState is what the player is
 * doing, m_dwConnection how far the server has let him in. m_ulServerId decides whose packets are
 * treated as the server's.
 */
#include "multiplayer/MultiClient.h"

#include "core/actions/ActionContext.h"
#include "core/app/App.h"
#include "core/base/Log.h"
#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "multiplayer/Multi.h"
#include "multiplayer/MultiClock.h"
#include "multiplayer/MultiHandlers.h"
#include "multiplayer/MultiServer.h"
#include "platform/os/Os.h"
#include "physics/vehicles/Truck.h"
#include "player/Player.h"

#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// Replaces the engine's tick as the time source while it is set; MultiNow falls back to the tick
// when it is null.
MultiClockFn s_Clock = nullptr;

// The first octet sits in the highest byte, the order ParseGameAddress also builds.
constexpr uint32_t LOOPBACK_IP = 0x7F000001u;

// Loading alone is not enough: the world must have been started too.
bool WorldRunning() { return Engine.m_bWorldLoaded && g_ActionContext.bWorldStarted; }

double Seconds(int64_t from, int64_t to)
{
    return static_cast<double>(to - from) / static_cast<double>(plat::CounterFrequency());
}

// States without a text give null, and OnGameStateChanged then leaves the last published status
// standing.
const char* StatusText(uint32_t state)
{
    switch (state) {
    case CLIENT_IN_GAME: return "In match";
    case CLIENT_MAIN_MENU: return "Main menu";
    case CLIENT_FIND_INTERNET: return "Finding an internet game";
    case CLIENT_FIND_LAN: return "Finding a LAN game";
    default: return nullptr;
    }
}

// "a.b.c.d:port" as five numbers.
bool ParseGameAddress(const char* text, plat::OnlineAddress* address)
{
    // All five numbers must be found, otherwise the result is false and the caller's address stays
    // untouched. Octets 10, 0, 0 and 5 become 0x0A000005. Null text counts as no address.
    int a = 0, b = 0, c = 0, d = 0, port = 0;
    if (!text || std::sscanf(text, "%d.%d.%d.%d:%d", &a, &b, &c, &d, &port) != 5)
        return false;
    address->ip = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(c) << 8 |
                  static_cast<uint32_t>(d);
    address->port = static_cast<uint16_t>(port);
    return true;
}

} // namespace

// The state times and time-outs in this file are all taken from this one clock, so a replaced
// clock moves them together.
uint64_t MultiNow() { return s_Clock ? s_Clock() : Engine.GetTickMs(); }
void SetMultiClock(MultiClockFn clock) { s_Clock = clock; }

// ---- Join strings ----------------------------------------------------------------

void ParseConnectCommand(const char* text, const char** address, const char** lobby)
{
    *address = nullptr;
    *lobby = nullptr;
    // Both results point into the given text, so it has to outlive them. They stay null when the
    // text is null or holds no "+connect".
    if (!text)
        return;
    const char* found = std::strstr(text, "+connect");
    if (!found)
        return;
    const size_t length = std::strlen(text);
    const size_t at = static_cast<size_t>(found - text);
    // Skips the 8 characters of "+connect" and one space. With "+connect_lobby 77" this points at
    // "lobby 77", which ParseGameAddress refuses because it does not start with a number.
    if (at + 9 < length)
        *address = text + at + 9;
    // Skips the 14 characters of "+connect_lobby" and one space, which leaves "77" in the same
    // example. The strict comparison leaves the pointer null when nothing follows.
    if (at + 15 < length)
        *lobby = text + at + 15;
}

// ---- Life ------------------------------------------------------------------------

CMultiClient::CMultiClient(plat::OnlineClient* layer, const plat::OnlineStartOptions& serverOptions)
    : m_pLayer(layer), m_ServerOptions(serverOptions)
{
    Init();
}

// Defined here, where the included headers make CMultiServer a complete type, which destroying
// m_pServer requires.
CMultiClient::~CMultiClient() = default;

void CMultiClient::Init()
{
    // The online layer is logged on from its start.
    if (m_pLayer && m_pLayer->LoggedOn()) {
        m_ulOwnId = m_pLayer->Identity();
        m_dwGameState = CLIENT_MAIN_MENU;
    }
    m_dwLoggedState = CLIENT_LOG_NONE;
    // Makes the first RunFrame carry out the entry actions of the starting state, although
    // SetGameState was never called.
    m_bStateChanged = 1;
    m_ulStateTime = 1;
    m_dwPlayerSlot = 0;
    m_dwConnection = CONNECTION_NONE;
    m_ulLastData = 0;
    m_ulPingTime = 0;
    m_ServerAddress = {};
    m_dwTicket = 0;
    m_bMenuMode = 0;
    m_pServer.reset();
    // The time of day seeds the game's generator ("--seed" keeps its own).
    const plat::LocalTime t = plat::GetLocalTime();
    // Milliseconds since midnight: 01:02:03.004 gives 3723004. The largest value, 86399999, fits
    // in 32 bits.
    GameSrand(static_cast<uint32_t>(((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond));
    // Created after m_ulOwnId has been read, because the group receives the identity in its
    // constructor.
    m_pAuth = std::make_unique<CP2PAuthGroup>(m_pLayer, m_ulOwnId);
}

// Records the change and its time, but the entry actions wait for step 4 of RunFrame; after
// several changes before that, only the last state's actions run. Setting the current state again
// does nothing, so it does not restart a running time-out.
void CMultiClient::SetGameState(uint32_t state)
{
    if (state == m_dwGameState)
        return;
    m_bStateChanged = 1;
    m_ulStateTime = MultiNow();
    m_dwGameState = state;
    UpdateRichPresenceConnect();
}

// Only asks for a server. RunStateMachine creates it and connects to it once it is logged on.
void CMultiClient::RequestServerStart()
{
    SetGameState(CLIENT_START_SERVER);
    // The state time is set here as well, since SetGameState leaves it alone when the state was
    // already CLIENT_START_SERVER.
    m_ulLastData = m_ulStateTime = MultiNow();
}

const char* CMultiClient::GetLocalPersonaName() const
{
    return m_pLayer ? m_pLayer->PersonaName().c_str() : "";
}

// Publishes the text with which others can join, in the form ParseConnectCommand and
// ParseGameAddress read back. The server's address is used only once the connection is accepted;
// without a server or a lobby the text is empty.
void CMultiClient::UpdateRichPresenceConnect()
{
    char text[64] = "";
    if (m_dwConnection == CONNECTION_CONNECTED && m_ServerAddress.ip != 0) {
        const uint32_t ip = m_ServerAddress.ip;
        std::snprintf(text, sizeof(text), "+connect %u.%u.%u.%u:%u", ip >> 24, ip >> 16 & 0xFF, ip >> 8 & 0xFF,
                      ip & 0xFF, static_cast<unsigned>(m_ServerAddress.port));
    } else if (m_ulLobby != 0) {
        std::snprintf(text, sizeof(text), "+connect_lobby %llu", static_cast<unsigned long long>(m_ulLobby));
    }
    m_pLayer->SetRichPresence("connect", text);
}

// ---- Connecting ------------------------------------------------------------------

void CMultiClient::LeaveLobby()
{
    // Tests the current state, so callers must run this before they switch to the next one.
    if (m_dwGameState == CLIENT_IN_LOBBY && m_ulLobby != 0)
        m_ulLobby = 0;
}

// Only pings the address, since a connection needs the server's identity and that comes with the
// answer. OnPingAnswer then carries on with ConnectToServerID.
void CMultiClient::InitiateServerConnection(uint32_t ip, uint16_t port)
{
    LeaveLobby();
    SetGameState(CLIENT_CONNECTING);
    m_ulConnectTime = m_ulLastData = MultiNow();
    m_ServerAddress = {ip, port};
    m_dwPingQuery = m_pLayer->PingServer({ip, port});
}

void CMultiClient::OnPingAnswer(const plat::OnlineEvent& event)
{
    // A failed ping, or one without an identity, changes no state here; the time-out of
    // CLIENT_CONNECTING ends the attempt.
    m_dwPingQuery = 0;
    if (event.kind == plat::OnlineEventKind::PingResponded && event.entry.identity != 0)
        ConnectToServerID(event.entry.identity);
}

void CMultiClient::ConnectToServerID(plat::OnlineId server)
{
    LeaveLobby();
    // After a ping the state is CLIENT_CONNECTING already, so its time-out still counts from the
    // ping and covers both stages.
    SetGameState(CLIENT_CONNECTING);
    // Must be set before the send below, which goes to this identity, and HandlePacket accepts the
    // server's replies only from it.
    m_ulServerId = server;
    m_ulConnectTime = m_ulLastData = MultiNow();
    // Reliable: a lost attempt would stall the join until the time-out.
    SendRecord(MsgClientConnectionAttempt_t{}, true);
}

void CMultiClient::JoinLobby(uint64_t, uint32_t state)
{
    // The online layer has no lobbies: the answer, in the next frame's
    // events, is a failure.
    m_ulLobby = 0;
    // Reported by Pump and not here, so the caller sees the joining state first, as with a real
    // answer that comes later.
    m_bLobbyEnterPending = 1;
    SetGameState(state);
}

void CMultiClient::ExecConnectCommand(const char* address, const char* lobby)
{
    plat::OnlineAddress server;
    if (ParseGameAddress(address, &server)) {
        LogLine("Wolam InitiateServerConnection bez uruchomionego swiata");
        InitiateServerConnection(server.ip, server.port);
    }
    unsigned long long id = 0;
    if (lobby && std::sscanf(lobby, "%llu", &id) == 1 && id != 0)
        JoinLobby(id, CLIENT_JOIN_LOBBY);
}

// Closes whatever is still open and can be called again without effect, as each part tests its own
// handle. It does not change the game state; that is left to the callers.
void CMultiClient::DisconnectFromServer()
{
    if (m_dwConnection != CONNECTION_NONE) {
        if (m_dwTicket) {
            m_pLayer->CancelTicket(m_dwTicket);
            m_dwTicket = 0;
        }
        // Goes out before m_ulServerId is cleared below, because the send needs it. It is not
        // reliable: a server that misses it gets no second one.
        SendRecord(MsgClientLeavingServer_t{}, false);
        m_dwConnection = CONNECTION_NONE;
    }
    m_pAuth->EndAll();
    if (m_ulServerId != 0) {
        m_pLayer->CloseSession(m_ulServerId);
        m_ulServerId = 0;
    }
}

// ---- Sending ---------------------------------------------------------------------

bool CMultiClient::SendToServer(const void* msg, uint32_t size, bool reliable)
{
    // With multiplayer off, dropping the record counts as success, so callers do not see a
    // failure.
    if (!Multi.m_bMultiOn)
        return true;
    if (m_pLayer->Send(m_ulServerId, msg, size, reliable))
        return true;
    MultiConsole("Failed sending data to server\n");
    return false;
}

template <class MSG>
bool CMultiClient::SendRecord(const MSG& msg, bool reliable)
{
    // What is sent is the layout WriteMessage produces, at the fixed size of the record type, and
    // not the structure's own memory.
    uint8_t bytes[MSG::SIZE];
    WriteMessage(msg, bytes);
    return SendToServer(bytes, MSG::SIZE, reliable);
}

namespace {

// The first four wheels of a vehicle (no more than it has): places and
// rotations.
void CopyWheels(const strTruck* truck, vm::Float3* places, vm::Float4* rotations)
{
    const uint32_t count = truck->dwWheels < 4 ? truck->dwWheels : 4;
    for (uint32_t i = 0; i < count; ++i) {
        // A missing wheel leaves its entry as the caller had it.
        if (const HOBJECT wheel = truck->hWheels[i]) {
            places[i] = wheel->vPosition;
            rotations[i] = wheel->Orientation.qRotation;
        }
    }
}

// The local player's state: on foot the hero, driving the vehicle with what
// hangs at its rear and front.
void FillLocalUpdate(strMultiPlayerUpdate* u)
{
    // The hero's object supplies place and heading; without one the values kept in Player are sent
    // instead.
    const HOBJECT object = Player.m_hObject;
    u->vPosition = object ? object->vPosition : Player.m_vPosition;
    u->vForward = object ? object->Orientation.vForward : Player.m_vPrevForward;
    u->bMoving = Player.m_bMoving;
    // An object without hTruck is a player on foot, for whom the place, heading and moving flag
    // are enough.
    const strTruck* truck = object ? object->hTruck : nullptr;
    if (!truck)
        return;
    if (Player.m_bJazda) {
        u->bDriving = 1;
        // Without a rear or front partner the matching fields keep the values the record was
        // created with.
        if (const HOBJECT rear = truck->hRearPartner) {
            u->vRearPosition = rear->vPosition;
            u->vRearForward = rear->Orientation.vForward;
            if (rear->hTruck) {
                CopyWheels(rear->hTruck, u->vRearWheels, u->qRearWheels);
                // A drawbar trailer's second body: its drawbar.
                if (const HOBJECT drawbar = rear->hTruck->m_hZaczep) {
                    u->vRearBodyPosition = drawbar->vPosition;
                    u->vRearBodyForward = drawbar->Orientation.vForward;
                }
            }
        }
        if (const HOBJECT front = truck->hFrontPartner) {
            u->vFrontPosition = front->vPosition;
            u->vFrontForward = front->Orientation.vForward;
        }
    }
    CopyWheels(truck, u->vWheels, u->qWheels);
}

} // namespace

void CMultiClient::SendLocalUpdate(float frameTime)
{
    m_fUpdateTimer += frameTime;
    if (m_fUpdateTimer < CLIENT_UPDATE_PERIOD)
        return;
    // Set to zero and not reduced by the period, so one long frame never leads to a burst of
    // updates. It is also reset when the checks below prevent sending, which puts the next try a
    // full period later.
    m_fUpdateTimer = 0.0f;
    // Not while getting into or out of a vehicle.
    if (!WorldRunning() || m_dwConnection != CONNECTION_CONNECTED || Player.m_bTransition)
        return;
    MsgClientUpdate_t msg;
    FillLocalUpdate(&msg.Update);
    // Not reliable, because the next update replaces a lost one anyway.
    SendRecord(msg, false);
}

// ---- Receiving -------------------------------------------------------------------

void CMultiClient::ReceiveNetworkData(strMultiStageTimes* times)
{
    // The layer carries no record larger than its payload limit.
    uint8_t buffer[plat::ONLINE_MAX_PAYLOAD];
    // Empties the queue in one go. The times are optional and add up over the loop, split into
    // asking for a packet and reading it.
    for (;;) {
        uint32_t size = 0;
        const int64_t t0 = plat::CounterNow();
        const bool waiting = m_pLayer->PacketAvailable(&size);
        const int64_t t1 = plat::CounterNow();
        if (times)
            times->fWait += Seconds(t0, t1);
        if (!waiting)
            break;
        plat::OnlineId from = 0;
        const bool read = m_pLayer->ReadPacket(buffer, sizeof(buffer), &size, &from);
        if (times)
            times->fRead += Seconds(t1, plat::CounterNow());
        if (!read)
            break;
        if (size <= sizeof(buffer))
            HandlePacket(buffer, size, from);
    }
    // The listen server reads its own packets after the client's, still before this frame's
    // watchdog check.
    if (m_pServer)
        m_pServer->ReceiveNetworkData();
}

// Sorts by sender first: anything not from the current server can only be peer authentication. The
// server's records are then routed by type, read whole and handed to the handler for that type.
void CMultiClient::HandlePacket(const uint8_t* data, size_t size, plat::OnlineId from)
{
    if (from == 0 || from != m_ulServerId) {
        // Another player: only the peer tickets travel between players.
        if (size < 4)
            return;
        // The type is the first four bytes of a record, lowest byte first, so the bytes 1, 2, 0, 0
        // mean 513.
        const uint32_t type = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                              static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
        // A world update from someone who is not the current server is dropped without a console
        // line; other unknown types are reported.
        if (!HandleMessage(*m_pAuth, type, data, size, from) && type != MsgServerWorldUpdate_t::TYPE) {
            char line[48];
            std::snprintf(line, sizeof(line), "unknown P2P message %u \n", type);
            MultiConsole(line);
        }
        return;
    }

    // Any packet from the server counts as a sign of life for the watchdog in RunFrame, even if it
    // is refused below.
    m_ulLastData = MultiNow();
    // Drops records that still arrive after a disconnect. While connecting they must pass, since
    // the connect info comes before m_dwConnection is set.
    if (m_dwConnection == CONNECTION_NONE && m_dwGameState != CLIENT_CONNECTING)
        return;
    const strMsgRoute route = RouteMessage(EMsgSide::Client, data, size);
    if (size < 4) {
        MultiConsole(route.Line.c_str());
        return;
    }
    if (!WorldRunning())
        LogInt("Mam pakiet z servera: ", static_cast<int32_t>(route.dwType));
    if (!route.bReader) {
        MultiConsole(route.Line.c_str());
        return;
    }

    // Every record is read whole before its handler sees it.
    VisitMessageRecord(route.dwType, [&](auto* msg) {
        using MSG = std::remove_pointer_t<decltype(msg)>;
        // The lambda is compiled once per record type, which is why the handler is chosen with if
        // constexpr. A type without a branch is still read and checked, then ignored.
        const strMsgVerdict verdict = ReadMessage(data, size, msg);
        if (!verdict.Line.empty())
            MultiConsole(verdict.Line.c_str());
        if (!verdict.bTaken)
            return;
        if constexpr (std::is_same_v<MSG, MsgServerConnectInfo_t>) {
            OnReceiveServerConnectInfo(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgServerAuthFailed_t>) {
            OnReceiveServerAuthResult(false, 0);
        } else if constexpr (std::is_same_v<MSG, MsgServerAcceptConnection_t>) {
            OnReceiveServerAuthResult(true, msg->dwSlot);
        } else if constexpr (std::is_same_v<MSG, MsgServerWorldUpdate_t>) {
            OnReceiveServerWorldUpdate(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgServerExiting_t>) {
            OnReceiveServerExiting();
        } else if constexpr (std::is_same_v<MSG, MsgServerPingReply_t>) {
            char line[64];
            std::snprintf(line, sizeof(line), "Round-trip ping time to server %d ms\n",
                          static_cast<int>(MultiNow() - m_ulPingTime));
            MultiConsole(line);
            m_ulPingTime = 0;
        } else if constexpr (std::is_same_v<MSG, MsgServerInfo_t>) {
            OnReceiveServerInfo(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgServerInfoPola_t>) {
            OnReceiveServerInfoPola(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgServerInfoPol_t>) {
            OnReceiveServerInfoPol(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgServerInfoPojazdu>) {
            QueueInfoPojazdu(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgServerSyncField_t>) {
            OnReceiveServerSyncField(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgServerSyncOrchard_t>) {
            OnReceiveServerSyncOrchard(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgClientWsiadz_t>) {
            OnReceiveClientWsiadz(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgClientWysiadz_t>) {
            OnReceiveClientWysiadz(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgClientZaczep_t>) {
            OnReceiveClientZaczep(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgClientOdczep_t>) {
            OnReceiveClientOdczep(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgClientZaczepP_t>) {
            OnReceiveClientZaczepP(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgClientOdczepP_t>) {
            OnReceiveClientOdczepP(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgClientImplementAction_t>) {
            OnReceiveClientImplementAction(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgClientBuyField_t>) {
            OnReceiveBuyField(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgClientFieldWork_t>) {
            OnReceiveFieldWork(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgClientWorkingEffects_t>) {
            OnReceiveClientFieldCells(*msg);
        } else if constexpr (std::is_same_v<MSG, MsgClientUpAndRunning_t>) {
            Multi.RegisterPlayer(msg->bSlot, msg->szName, msg->dwColor);
        } else if constexpr (std::is_same_v<MSG, MsgClientTruckSynchroMulti_t>) {
            OnReceiveTruckSynchroMulti(*msg);
        }
    });
}

// The server has answered the attempt; the reply is the ticket that proves who this player is. The
// connection is only marked as authenticating, so no join address is published yet.
void CMultiClient::OnReceiveServerConnectInfo(const MsgServerConnectInfo_t& msg)
{
    m_dwConnection = CONNECTION_AUTHENTICATING;
    m_ulServerId = msg.ulServerId;
    plat::OnlineSessionState session;
    if (m_pLayer->GetSessionState(m_ulServerId, &session))
        m_ServerAddress = session.remote;
    UpdateRichPresenceConnect();
    MsgClientAuthTicket_t ticket;
    m_dwTicket = m_pLayer->GetTicket(ticket.Ticket, MSG_TICKET_BYTES, &ticket.dwTicketLength);
    // An empty ticket is only reported; the record is sent all the same and the answer comes as an
    // accept or a failure.
    if (ticket.dwTicketLength == 0)
        MultiConsole("Warning: Looks like GetAuthSessionTicket didn't give us a good ticket\n");
    // Reliable: a lost ticket would stall the join until the time-out.
    SendRecord(ticket, true);
}

void CMultiClient::OnReceiveServerAuthResult(bool accepted, uint32_t slot)
{
    if (!accepted) {
        MultiConsole("Connection failure.\nMultiplayer authentication failed\n");
        SetGameState(CLIENT_FAILED);
        DisconnectFromServer();
        return;
    }
    // A repeated accept for the same slot is ignored, so it starts no second ping. A different
    // slot is taken over.
    if (m_dwConnection == CONNECTION_CONNECTED && m_dwPlayerSlot == slot)
        return;
    m_dwPlayerSlot = slot;
    m_dwConnection = CONNECTION_CONNECTED;
    UpdateRichPresenceConnect();
    // The start of the round-trip time that HandlePacket prints when the ping reply comes in.
    m_ulPingTime = MultiNow();
    SendRecord(MsgClientPing_t{}, false);
}

void CMultiClient::OnReceiveServerWorldUpdate(const MsgServerWorldUpdate_t& msg)
{
    // A late update must not pull a player out of the main menu. Elsewhere the game state follows
    // the server's; an unknown number leaves it as it is.
    if (m_dwGameState != CLIENT_MAIN_MENU) {
        switch (msg.dwServerState) {
        case 0: SetGameState(CLIENT_WAITING); break;
        case 1: SetGameState(CLIENT_IN_GAME); break;
        case 2: SetGameState(CLIENT_SERVER_JOINED); break;
        case 3: SetGameState(CLIENT_SERVER_STATE3); break;
        // The switch to the main menu also ends the connection, through the entry actions in the
        // next frame's step 4.
        case 4: SetGameState(CLIENT_MAIN_MENU); break;
        default: break;
        }
    }
    // The flag tells the group whether this machine is the host, judged by whether a listen server
    // exists.
    m_pAuth->OnWorldUpdate(msg.ulPlayerIds, m_pServer != nullptr);
    Multi.CopyWorldUpdate(msg);
}

void CMultiClient::OnReceiveServerExiting()
{
    m_pAuth->EndAll();
    if (m_dwTicket) {
        m_pLayer->CancelTicket(m_dwTicket);
        m_dwTicket = 0;
    }
    // Outside a running match only the authentication is ended here. The connection mark stays
    // set, and the watchdog then fails the connection once the server has been silent for long
    // enough.
    if (m_dwGameState != CLIENT_IN_GAME)
        return;
    m_dwConnection = CONNECTION_NONE;
    MultiConsole("Game server has exited.");
    MultiConsole("OFFLINE - Game server has exited.");
    SetGameState(CLIENT_FAILED);
}

void CMultiClient::OnP2PSessionConnectFail(plat::OnlineId peer)
{
    // m_ulServerId is 0 without a server, so a zero peer has to be refused before the comparison,
    // or it would match.
    if (peer == 0 || peer != m_ulServerId)
        return;
    MultiConsole("Failed to make P2P connection, quiting server\n");
    OnReceiveServerExiting();
}

// ---- Frame -----------------------------------------------------------------------

void CMultiClient::OnEvent(const plat::OnlineEvent& event, void* self)
{
    // The layer calls back through a plain function pointer; self is the client that Pump passed
    // along.
    auto* client = static_cast<CMultiClient*>(self);
    switch (event.kind) {
    case plat::OnlineEventKind::SessionFailed: client->OnP2PSessionConnectFail(event.identity); break;
    case plat::OnlineEventKind::SessionRequest: {
        client->m_pAuth->Transport()->OnP2PSessionRequest(event.identity);
        break;
    }
    case plat::OnlineEventKind::PingResponded:
    case plat::OnlineEventKind::PingFailed:
        // The join and the server list both use pings. The request number tells them apart, and
        // everything that is not the join's ping goes to the list.
        if (client->m_dwPingQuery != 0 && event.request == client->m_dwPingQuery)
            client->OnPingAnswer(event);
        else
            Multi.OnServerListEvent(event);
        break;
    case plat::OnlineEventKind::ServerResponded:
    case plat::OnlineEventKind::RefreshComplete: Multi.OnServerListEvent(event); break;
    case plat::OnlineEventKind::AuthVerdict: client->m_pAuth->OnAuthVerdict(event.identity, event.code); break;
    }
}

void CMultiClient::Pump()
{
    m_pLayer->Pump(OnEvent, this);
    // The flag is cleared in any case, but the failure counts only if the player is still waiting
    // for the lobby and has not moved on.
    if (m_bLobbyEnterPending) {
        m_bLobbyEnterPending = 0;
        if (m_dwGameState == CLIENT_JOIN_LOBBY) {
            MultiConsole("Failed to enter lobby");
            SetGameState(CLIENT_FAILED);
        }
    }
}

void CMultiClient::OnGameStateChanged()
{
    switch (m_dwGameState) {
    case CLIENT_MAIN_MENU:
        // Leaves the server while the host's own one still exists; only then is that one
        // destroyed.
        DisconnectFromServer();
        m_pServer.reset();
        break;
    case CLIENT_FIND_INTERNET: {
        // The "+connect" address is asked too.
        plat::OnlineAddress extra;
        m_pLayer->RequestInternetList(ParseGameAddress(g_pServerToConnect, &extra) ? &extra : nullptr);
        break;
    }
    case CLIENT_FIND_LAN: m_pLayer->RequestLanList(); break;
    default: break;
    }
    if (const char* status = StatusText(m_dwGameState))
        m_pLayer->SetRichPresence("status", status);
}

void CMultiClient::RunStateMachine()
{
    const uint64_t now = MultiNow();
    switch (m_dwGameState) {
    case CLIENT_START_SERVER:
        // Created once; the following frames come back here until it has logged on.
        if (!m_pServer)
            m_pServer = std::make_unique<CMultiServer>(m_ServerOptions, this);
        if (m_pServer->IsLoggedOn()) {
            // The host's game reaches its own server on this machine.
            m_pLayer->ConnectToServer({LOOPBACK_IP, m_pServer->GamePort()}, m_pServer->ServerId());
            ConnectToServerID(m_pServer->ServerId());
        }
        break;
    case CLIENT_CONNECTING:
        // In whole milliseconds this is the same limit as the plain "greater than" used for the
        // lobby below.
        if (now - m_ulStateTime >= CLIENT_TIMEOUT_MS + 1) {
            m_pAuth->EndAll();
            // A ping answer that comes in after the time-out no longer matches and cannot start a
            // join.
            m_dwPingQuery = 0;
            MultiConsole("Timed out connecting to game server");
            SetGameState(CLIENT_FAILED);
        }
        break;
    case CLIENT_IN_LOBBY:
        if (m_pServer && m_pServer->IsLoggedOn()) {
            LogUnsigned("Odpalam SetLobbyGameServer ", Engine.m_FrameNumber);
            ConnectToServerID(m_pServer->ServerId());
        }
        break;
    case CLIENT_JOIN_LOBBY:
        LogUnsigned("Joining lobby ", Engine.m_FrameNumber);
        if (now - m_ulStateTime > CLIENT_TIMEOUT_MS) {
            MultiConsole("Timed out connecting to lobby.");
            SetGameState(CLIENT_FAILED);
        }
        break;
    default:
        // Known states without work of their own pass silently; only numbers beyond the last state
        // are reported.
        if (m_dwGameState > CLIENT_LAST_STATE)
            MultiConsole("Unhandled game state in CMultiClient::RunFrame\n");
        break;
    }
}

// The order of the steps matters. Reading comes before the watchdog, so packets that were already
// waiting count as contact. Events come before the entry actions, so a state they set is entered
// in the same frame, while one set by the state machine is entered in the next.
void CMultiClient::RunFrame(strMultiStageTimes* times, float frameTime)
{
    // 1. Receive.
    ReceiveNetworkData(times);
    // 2. Watchdog.
    if (m_dwConnection != CONNECTION_NONE && MultiNow() - m_ulLastData > CLIENT_TIMEOUT_MS) {
        MultiConsole("Game server connection failure.");
        DisconnectFromServer();
        SetGameState(CLIENT_FAILED);
    }
    // 3. The layer's events.
    Pump();
    // 4. Entry actions.
    if (m_bStateChanged) {
        // Cleared before the call, so that a state change made during the entry actions would not
        // be lost.
        m_bStateChanged = 0;
        OnGameStateChanged();
    }
    // 5. The state in the log while no world runs.
    if (!WorldRunning() && m_dwGameState != m_dwLoggedState) {
        LogInt("Game state == ", static_cast<int32_t>(m_dwGameState));
        m_dwLoggedState = m_dwGameState;
    }
    // 6. The controller's menu mode (the online layer has no controller
    // modes: the flag only follows the state).
    m_bMenuMode = m_dwGameState == CLIENT_MAIN_MENU ? 1 : 0;
    // 7. State machine.
    RunStateMachine();
    // 8. The local player's state.
    SendLocalUpdate(frameTime);
    // 9. Peer authentication.
    if (m_pServer) {
        // Slot 0 is the host himself, so the check begins at 1. A slot without an authentication
        // entry is passed over.
        for (uint32_t slot = 1; slot < MULTI_SLOTS; ++slot)
            if (const CP2PAuthPlayer* peer = m_pAuth->Player(slot); peer && !peer->IsAuthOk())
                m_pServer->KickPlayer(peer->Peer());
    } else if (const CP2PAuthPlayer* host = m_pAuth->Player(0);
               host && !host->IsAuthOk() && m_dwGameState != CLIENT_MAIN_MENU) {
        // A guest leaves when the host's check does not hold. The disconnect itself follows in the
        // next frame's entry actions.
        SetGameState(CLIENT_MAIN_MENU);
    }
    // 10. The listen server.
    if (m_pServer)
        m_pServer->RunFrame(frameTime);
}
