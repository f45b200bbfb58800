/*
 * Runs the listen server's side of a multiplayer game: it admits players, keeps them in numbered
 * slots and passes their records on to one another. RunFrame drives the timed work (layer events,
 * details, time-outs, state, world updates), while ReceiveNetworkData drains the incoming packets
 * into HandlePacket. A player goes from a ticket to a pending record, and on a good verdict to a
 * connected slot, which then indexes the player, state and field streaming tables alike. Records
 * are tied to a slot by the identity the layer reports.
 */
#include "multiplayer/MultiServer.h"

#include "core/base/Log.h"
#include "core/base/TextCase.h"
#include "core/base/TextMgr.h"
#include "core/engine/Engine.h"
#include "multiplayer/Multi.h"
#include "multiplayer/MultiClient.h"
#include "multiplayer/MultiClock.h"
#include "multiplayer/MultiHandlers.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace {

constexpr const char* SEND_FAILED = "Failed sending data to a client\n";
constexpr const char* NO_MATCHING_CLIENT = "Got a client data update, but couldn't find a matching client\n";

} // namespace

// Matches without regard to case, and the first hit wins: "Highland" gives "1", a name holding
// both "alp" and "land" gives "0", and a name with neither gives "2".
const char* ServerMapName(const char* worldName)
{
    if (ContainsNoCase(worldName, "alp"))
        return "0";
    if (ContainsNoCase(worldName, "land"))
        return "1";
    return "2";
}

// The client pointer is stored before the body runs because the server name built further down
// uses it. A null client is allowed and leads to a fixed name.
CMultiServer::CMultiServer(const plat::OnlineStartOptions& options, CMultiClient* client) : m_pClient(client)
{
    LogLine("CMultiServer create");
    m_pLayer = plat::OnlineListenServer::Start(options);
    if (m_pLayer->LoggedOn()) {
        LogLine("Listen server start OK!");
        LogLine("Listen server interface OK!");
    } else {
        MultiConsole("Listen server start call failed\n");
    }
    // The counters and the state must be set before the logged-on calls below, since
    // OnSteamServersConnected publishes details that include the player count.
    m_dwPlayerCount = 0;
    m_dwServerState = SERVER_STATE_WAITING;
    m_ulStateTime = MultiNow();
    // Zero makes the first world update due as soon as the clock itself has reached
    // SERVER_WORLD_UPDATE_MS.
    m_ulLastWorldUpdate = 0;
    // The layer is logged on from its start: the answers the server waits
    // for come at once.
    if (m_pLayer->LoggedOn()) {
        OnSteamServersConnected();
        OnPolicyResponse();
    }
}

CMultiServer::~CMultiServer()
{
    // Closing the layer tells every connected player.
    m_pLayer.reset();
}

plat::OnlineId CMultiServer::ServerId() const { return m_pLayer->Identity(); }
uint16_t CMultiServer::GamePort() const { return m_pLayer->GamePort(); }

void CMultiServer::OnSteamServersConnected()
{
    MultiConsole("TillvaneServer connected to the online layer successfully\n");
    m_bLoggedOn = 1;
    SendUpdatedServerDetails();
}

void CMultiServer::OnPolicyResponse()
{
    MultiConsole(m_pLayer->Secure() ? "Game Server is secure!\n" : "Game Server is not secure!\n");
    char line[64];
    std::snprintf(line, sizeof(line), "Game server identity: %llu\n", static_cast<unsigned long long>(ServerId()));
    LogLine(line);
}

void CMultiServer::OnP2PSessionRequest(plat::OnlineId user)
{
    // Anybody may talk to the server; the tickets decide who plays.
    m_pLayer->AcceptSession(user);
}

// Frees each connected slot held by this identity. The player count is not touched here; RunFrame
// counts the slots afresh after it has pumped the events.
void CMultiServer::OnP2PSessionConnectFail(plat::OnlineId user)
{
    for (uint32_t slot = 0; slot < SERVER_MAX_PLAYERS; ++slot) {
        if (m_Players[slot].bConnected && m_Players[slot].ulId == user) {
            MultiConsole("Disconnected dropped user\n");
            RemovePlayerFromServer(slot);
        }
    }
}

// Rebuilds the whole public description from the current tables, so it can be called at any time.
// RunFrame repeats it on a timer, which is how later changes of world, count or names get
// published.
void CMultiServer::SendUpdatedServerDetails()
{
    char name[256];
    if (m_pClient)
        std::snprintf(name, sizeof(name), "%s: %s", TextMgr.GetText(">MI03"), m_pClient->GetLocalPersonaName());
    else
        std::snprintf(name, sizeof(name), "%s", "Tillvane2016");
    // The name is kept because the answer to a connection attempt sends it too. With a client it
    // is a translated text, a colon and the host's persona name, cut to fit 255 characters.
    m_ServerName = name;

    plat::OnlineDetails details;
    details.name = m_ServerName;
    details.maxPlayers = SERVER_MAX_PLAYERS;
    // This is the count last made by RunFrame or KickPlayer, while the names below are read from
    // the slots now. A connected player who has no name yet is counted but not listed, so the list
    // can be shorter than the count.
    details.players = static_cast<uint8_t>(m_dwPlayerCount);
    details.map = ServerMapName(Engine.m_CurrentWorld);
    // The names the connected players announced.
    for (uint32_t slot = 0; slot < SERVER_MAX_PLAYERS; ++slot)
        if (m_Players[slot].bConnected && Multi.m_Avatars[slot].szName[0])
            details.playerNames.emplace_back(Multi.m_Avatars[slot].szName);
    m_pLayer->SetDetails(details);
}

// SERVER_MAX_PLAYERS stands for "not found", so callers must test the result with < before using
// it as an index.
uint32_t CMultiServer::ConnectedSlot(plat::OnlineId user) const
{
    for (uint32_t slot = 0; slot < SERVER_MAX_PLAYERS; ++slot)
        if (m_Players[slot].bConnected && m_Players[slot].ulId == user)
            return slot;
    return SERVER_MAX_PLAYERS;
}

// Searches the players still waiting for their verdict, with the same "not found" value as
// ConnectedSlot. A pending index is separate from a player slot: pending record 0 may end up in
// player slot 2.
uint32_t CMultiServer::PendingSlotOf(plat::OnlineId user) const
{
    for (uint32_t slot = 0; slot < SERVER_MAX_PLAYERS; ++slot)
        if (m_Pending[slot].bInUse && m_Pending[slot].ulId == user)
            return slot;
    return SERVER_MAX_PLAYERS;
}

// Each change restarts the clock that RunFrame measures SERVER_STATE_WAIT_MS against, so setting
// the same state again would prolong the wait.
void CMultiServer::SetState(uint32_t state)
{
    m_dwServerState = state;
    m_ulStateTime = MultiNow();
}

// ---- Frame ---------------------------------------------------------------------

namespace {

// A plain function, because the layer's pump takes a callback with a context pointer. That pointer
// must be the server itself, as RunFrame passes it.
void ServerEvent(const plat::OnlineEvent& event, void* self)
{
    auto* server = static_cast<CMultiServer*>(self);
    switch (event.kind) {
    case plat::OnlineEventKind::SessionRequest: server->OnP2PSessionRequest(event.identity); break;
    case plat::OnlineEventKind::SessionFailed: server->OnP2PSessionConnectFail(event.identity); break;
    case plat::OnlineEventKind::AuthVerdict: server->OnValidateAuthTicketResponse(event.identity, event.code); break;
    default: break;
    }
}

} // namespace

// The order matters: events come first so that players admitted or dropped by them are already in
// the slots for the count, and the state step precedes the world update so that the update carries
// the new state.
void CMultiServer::RunFrame(float frameTime)
{
    // 1. The layer's events.
    m_pLayer->Pump(ServerEvent, this);

    // 2. Details.
    m_fDetailsTimer += frameTime;
    if (m_fDetailsTimer > SERVER_DETAILS_PERIOD) {
        SendUpdatedServerDetails();
        m_fDetailsTimer = 0.0f;
    }

    // 3. Time-outs.
    const uint64_t now = MultiNow();
    uint32_t count = 0;
    for (uint32_t slot = 0; slot < SERVER_MAX_PLAYERS; ++slot) {
        if (!m_Players[slot].bConnected)
            continue;
        // The subtraction is unsigned, so the current time is taken after the pump: a slot stamped
        // during the events would otherwise lie ahead of it and the difference would wrap to a
        // huge value. Admission, player updates, get-ins and get-outs renew the stamp; a ping does
        // not.
        if (now - m_Players[slot].ulLastData <= SERVER_PLAYER_TIMEOUT_MS) {
            ++count;
        } else {
            MultiConsole("Timing out player connection\n");
            RemovePlayerFromServer(slot);
        }
    }
    m_dwPlayerCount = count;

    // 4. State step.
    switch (m_dwServerState) {
    case SERVER_STATE_WAITING:
        // With nobody connected the server stays in the waiting state and tests again on the next
        // frame, so the first player to arrive after the wait makes it active at once.
        if (now - m_ulStateTime >= SERVER_STATE_WAIT_MS) {
            bool first = true;
            for (const strServerPlayerSlot& player : m_Players) {
                if (!player.bConnected)
                    continue;
                MultiConsole("Server going active after waiting for players\n");
                // The state is set for the first connected slot only, which starts the state clock
                // once.
                if (first)
                    SetState(SERVER_STATE_ACTIVE);
                first = false;
            }
        }
        break;
    case SERVER_STATE_JOINED:
        // A joined state lasts one waiting period and then falls back to active without any
        // further condition.
        if (now - m_ulStateTime >= SERVER_STATE_WAIT_MS)
            SetState(SERVER_STATE_ACTIVE);
        break;
    case SERVER_STATE_ACTIVE:
    case 3:
    case 4: break;
    default: MultiConsole("Unhandled game state in CMultiServer::RunFrame\n"); break;
    }

    // 5. World update.
    SendWorldUpdate();
    // 6. Field and orchard streaming.
    UpdateFieldSync(frameTime);
}

// Sends the server state and the state of every slot to all connected players, at most once per
// SERVER_WORLD_UPDATE_MS. Calling it each frame is fine, as early calls return at once.
void CMultiServer::SendWorldUpdate()
{
    const uint64_t now = MultiNow();
    if (now - m_ulLastWorldUpdate < SERVER_WORLD_UPDATE_MS)
        return;
    // The next period counts from this send, not from when it was due, so a long frame causes no
    // burst of updates to catch up.
    m_ulLastWorldUpdate = now;
    MsgServerWorldUpdate_t update;
    update.dwServerState = m_dwServerState;
    for (uint32_t slot = 0; slot < SERVER_MAX_PLAYERS; ++slot) {
        update.bConnected[slot] = m_Players[slot].bConnected;
        update.States[slot] = m_States[slot];
        // An empty slot is sent with identity 0, whatever its record holds.
        update.ulPlayerIds[slot] = m_Players[slot].bConnected ? m_Players[slot].ulId : 0;
    }
    uint8_t bytes[MsgServerWorldUpdate_t::SIZE];
    // Written once and sent to each player as the same bytes.
    WriteMessage(update, bytes);
    for (uint32_t slot = 0; slot < SERVER_MAX_PLAYERS; ++slot) {
        if (!m_Players[slot].bConnected)
            continue;
        // Unreliable, because each update holds the full picture and the next one makes up for a
        // lost one.
        if (!m_pLayer->Send(m_Players[slot].ulId, bytes, sizeof(bytes), false)) {
            MultiConsole(SEND_FAILED);
            LogInt("Failed to send update data to client! size of data == ", static_cast<int32_t>(sizeof(bytes)));
        }
    }
}

// ---- Sending -------------------------------------------------------------------

bool CMultiServer::SendTo(plat::OnlineId user, const void* msg, uint32_t size, bool reliable)
{
    if (m_pLayer->Send(user, msg, size, reliable))
        return true;
    MultiConsole(SEND_FAILED);
    return false;
}

// Checks the range of the slot but not whether it is in use. The caller must make sure a player is
// connected there, since the identity is taken straight from the slot.
bool CMultiServer::SendToClient(uint32_t slot, const void* msg, uint32_t size, bool reliable)
{
    if (slot >= SERVER_MAX_PLAYERS)
        return false;
    return SendTo(m_Players[slot].ulId, msg, size, reliable);
}

// Passes a record to every connected player but its sender, who has already done the action. It is
// reliable because these records are single events that no later record repeats.
void CMultiServer::RelayToClients(uint32_t senderSlot, const void* msg, uint32_t size)
{
    for (uint32_t slot = 0; slot < SERVER_MAX_PLAYERS; ++slot)
        if (slot != senderSlot && m_Players[slot].bConnected)
            SendToClient(slot, msg, size, true);
}

// The buffer has the record's SIZE, the length WriteMessage produces, and not sizeof(MSG), which
// may include padding.
template <class MSG>
bool CMultiServer::SendRecord(uint32_t slot, const MSG& msg, bool reliable)
{
    uint8_t bytes[MSG::SIZE];
    WriteMessage(msg, bytes);
    return SendToClient(slot, bytes, MSG::SIZE, reliable);
}

// Addresses an identity instead of a slot, for those who have none: players asking to connect,
// refused players and a player just kicked.
template <class MSG>
void CMultiServer::SendRecordTo(plat::OnlineId user, const MSG& msg, bool reliable)
{
    uint8_t bytes[MSG::SIZE];
    WriteMessage(msg, bytes);
    SendTo(user, bytes, MSG::SIZE, reliable);
}

// ---- Admission -----------------------------------------------------------------

void CMultiServer::OnClientBeginAuthentication(const uint8_t* ticket, uint32_t length, plat::OnlineId sender)
{
    // A player who already has a slot gets no second admission and no answer.
    if (ConnectedSlot(sender) < SERVER_MAX_PLAYERS)
        return;
    uint32_t users = 0;
    for (uint32_t slot = 0; slot < SERVER_MAX_PLAYERS; ++slot)
        users += (m_Players[slot].bConnected ? 1 : 0) + (m_Pending[slot].bInUse ? 1 : 0);
    // Connected and pending players both count, so that waiting ones hold their place. Two
    // connected and none pending give 2 and the newcomer goes on; two connected and one pending
    // give 3 and he is refused.
    if (users > 2) {
        SendRecordTo(sender, MsgServerAuthFailed_t{}, true);
        return;
    }
    for (strServerPendingSlot& pending : m_Pending) {
        if (pending.bInUse)
            continue;
        pending.ulAuthStart = MultiNow();
        // Zero means the check has begun. The record is marked in use only after that, so a ticket
        // refused here leaves it free for the next player.
        if (m_pLayer->BeginAuth(ticket, length, sender) != 0) {
            SendRecordTo(sender, MsgServerAuthFailed_t{}, true);
            return;
        }
        pending.ulId = sender;
        pending.bInUse = 1;
        return;
    }
}

// The verdict arrives later as a layer event and is matched by identity. One for a player who is
// no longer pending, such as one who left meanwhile, is dropped.
void CMultiServer::OnValidateAuthTicketResponse(plat::OnlineId user, uint32_t code)
{
    const uint32_t pending = PendingSlotOf(user);
    if (pending >= SERVER_MAX_PLAYERS)
        return;
    if (code != plat::ONLINE_AUTH_OK) {
        MultiConsole("Auth failed for a client\n");
        OnAuthCompleted(pending, false);
    } else {
        MultiConsole("Auth completed for a client\n");
        OnAuthCompleted(pending, true);
    }
}

// Ends the pending stage either way: a refused player is told so and forgotten, an accepted one
// moves to the first free player slot.
void CMultiServer::OnAuthCompleted(uint32_t pending, bool accepted)
{
    if (pending >= SERVER_MAX_PLAYERS || !m_Pending[pending].bInUse) {
        MultiConsole("Got auth completed callback for client who is not pending\n");
        return;
    }
    strServerPendingSlot& record = m_Pending[pending];
    if (!accepted) {
        // The record is a reference into the table, so it is cleared only after its identity has
        // served both calls.
        m_pLayer->EndAuth(record.ulId);
        SendRecordTo(record.ulId, MsgServerAuthFailed_t{}, true);
        record = {};
        return;
    }
    for (uint32_t slot = 0; slot < SERVER_MAX_PLAYERS; ++slot) {
        strServerPlayerSlot& player = m_Players[slot];
        if (player.bConnected)
            continue;
        player.bConnected = 1;
        player.ulId = record.ulId;
        // A new player in the slot: every field is to be streamed to him.
        std::fill(std::begin(m_FieldSyncDone[slot]), std::end(m_FieldSyncDone[slot]), uint8_t{0});
        // Starts the time-out afresh; without it the slot's old stamp would be measured and could
        // drop the newcomer in the next frame.
        player.ulLastData = MultiNow();
        // The identity has been copied to the player slot by now, and SendRecord below finds its
        // address there.
        record = {};
        MsgServerAcceptConnection_t accept;
        accept.dwSlot = slot;
        // Reliable: a lost acceptance would stall the join until the time-out.
        SendRecord(slot, accept, true);
        uint32_t connected = 0;
        for (const strServerPlayerSlot& p : m_Players)
            connected += p.bConnected;
        // Applies when the second player joins a running game. With one player in an active
        // server, a join makes the count 2 and the state goes to joined, then back to active after
        // the wait; a third player makes it 3 and changes nothing.
        if (connected == 2 && m_dwServerState != SERVER_STATE_WAITING && m_dwServerState != SERVER_STATE_JOINED)
            SetState(SERVER_STATE_JOINED);
        return;
    }
}

// ---- Removal -------------------------------------------------------------------

void CMultiServer::RemovePlayerFromServer(uint32_t slot)
{
    if (slot >= SERVER_MAX_PLAYERS) {
        MultiConsole("Trying to remove player at invalid position\n");
        return;
    }
    MultiConsole("Removing player\n");
    // Must come before the slot is cleared, which wipes the identity.
    m_pLayer->EndAuth(m_Players[slot].ulId);
    m_Players[slot] = {};
    // A freed slot streams no field contents to a later player.
    for (uint8_t& done : m_FieldSyncDone[slot])
        done = 1;
}

// Removes the player and recounts the rest in the same pass. An unknown identity removes nobody
// and just refreshes the count.
void CMultiServer::KickPlayer(plat::OnlineId user)
{
    uint32_t count = 0;
    for (uint32_t slot = 0; slot < SERVER_MAX_PLAYERS; ++slot) {
        if (!m_Players[slot].bConnected)
            continue;
        if (m_Players[slot].ulId == user) {
            MultiConsole("Kicking player\n");
            RemovePlayerFromServer(slot);
            // Sent by identity, because the slot is already empty at this point. The kicked player
            // gets the same record as one refused at admission.
            SendRecordTo(user, MsgServerAuthFailed_t{}, true);
        } else {
            ++count;
        }
    }
    m_dwPlayerCount = count;
}

// ---- Player messages -------------------------------------------------------------

void CMultiServer::OnReceiveClientUpdate(const strMultiPlayerUpdate& update, uint32_t slot)
{
    if (slot >= SERVER_MAX_PLAYERS || !m_Players[slot].bConnected)
        return;
    m_Players[slot].ulLastData = MultiNow();
    // The cast replaces just the part of the slot's state that a player reports; anything else
    // kept in it stays. The next world update sends it to the others.
    static_cast<strMultiPlayerUpdate&>(m_States[slot]) = update;
}

// The server records the new driver in its own tables first and then tells the others. The record
// is forwarded even if the vehicle is not found here, since each receiver looks up the Pesel in
// its own world.
void CMultiServer::OnClientWsiadz(const strPesel& vehicle, uint32_t slot)
{
    if (!StartVehicleAction(slot))
        return;
    ApplyClientWsiadz(vehicle, slot);
    ForwardVehicleAction<MsgClientWsiadz_t>(vehicle, slot);
}

// The server's own part goes by the vehicle recorded for the avatar, not by the one named here;
// the named one is for the receivers.
void CMultiServer::OnClientWysiadz(const strPesel& vehicle, uint32_t slot)
{
    if (!StartVehicleAction(slot))
        return;
    ApplyClientWysiadz(vehicle, slot);
    ForwardVehicleAction<MsgClientWysiadz_t>(vehicle, slot);
}

// The common start of a get-in and a get-out, and false means that nothing may be done for this
// slot. It also counts as a sign of life for the time-out.
bool CMultiServer::StartVehicleAction(uint32_t slot)
{
    if (slot >= SERVER_MAX_PLAYERS || !m_Players[slot].bConnected)
        return false;
    m_Players[slot].ulLastData = MultiNow();
    // World updates show the player as not moving until his next own update replaces the state.
    m_States[slot].bMoving = 0;
    return true;
}

// Forwarded with the sender's slot to every other player.
template <class MSG>
void CMultiServer::ForwardVehicleAction(const strPesel& vehicle, uint32_t slot)
{
    // A fresh record is built because the sender leaves the slot blank; the receivers need it to
    // know whose avatar to seat or remove.
    MSG forward;
    forward.dwSlot = slot;
    forward.Vehicle = vehicle;
    uint8_t bytes[MSG::SIZE];
    WriteMessage(forward, bytes);
    RelayToClients(slot, bytes, sizeof(bytes));
}

// ---- Receive loop ------------------------------------------------------------------

void CMultiServer::ReceiveNetworkData()
{
    // The layer carries no record larger than its payload limit.
    uint8_t buffer[plat::ONLINE_MAX_PAYLOAD];
    uint32_t size = 0;
    // Empties the queue in one call, so packets do not pile up from frame to frame.
    while (m_pLayer->PacketAvailable(&size)) {
        plat::OnlineId from = 0;
        // Stops at a failed read instead of trying again, which could spin on the same packet.
        if (!m_pLayer->ReadPacket(buffer, sizeof(buffer), &size, &from))
            break;
        if (size <= sizeof(buffer))
            HandlePacket(buffer, size, from);
    }
}

// Decides by type what a packet may do. Connection attempts, tickets, pings and leaving are
// handled without a player slot; the other types act only for a connected sender.
void CMultiServer::HandlePacket(const uint8_t* data, size_t size, plat::OnlineId from)
{
    const strMsgRoute route = RouteMessage(EMsgSide::Server, data, size);
    // Without a reader for this side the packet is dropped, leaving only the route's line on the
    // console.
    if (!route.bReader) {
        MultiConsole(route.Line.c_str());
        return;
    }
    const uint32_t slot = ConnectedSlot(from);
    const bool connected = slot < SERVER_MAX_PLAYERS;
    // Every record is read whole before anything acts on it.
    auto read = [&](auto* msg) {
        const strMsgVerdict verdict = ReadMessage(data, size, msg);
        if (!verdict.Line.empty())
            MultiConsole(verdict.Line.c_str());
        return verdict.bTaken;
    };

    switch (route.dwType) {
    case MsgClientConnectionAttempt_t::TYPE: {
        MsgClientConnectionAttempt_t attempt;
        if (!read(&attempt))
            return;
        MsgServerConnectInfo_t info;
        info.ulServerId = ServerId();
        info.bSecure = m_pLayer->Secure() ? 1 : 0;
        // The stored name can be longer than the record's field and is cut to fit, with its end
        // mark kept.
        std::snprintf(info.szServerName, sizeof(info.szServerName), "%s", m_ServerName.c_str());
        SendRecordTo(from, info, true);
        return;
    }
    case MsgClientAuthTicket_t::TYPE: {
        MsgClientAuthTicket_t ticket;
        if (read(&ticket))
            OnClientBeginAuthentication(ticket.Ticket, ticket.dwTicketLength, from);
        return;
    }
    case MsgClientUpdate_t::TYPE: {
        MsgClientUpdate_t update;
        if (!read(&update))
            return;
        if (connected)
            OnReceiveClientUpdate(update.Update, slot);
        else
            MultiConsole(NO_MATCHING_CLIENT);
        return;
    }
    case MsgClientLeavingServer_t::TYPE: {
        MsgClientLeavingServer_t leaving;
        if (!read(&leaving))
            return;
        if (connected) {
            RemovePlayerFromServer(slot);
            return;
        }
        const uint32_t pending = PendingSlotOf(from);
        if (pending < SERVER_MAX_PLAYERS) {
            // A player may leave before his verdict. Clearing the record here makes a verdict that
            // still comes find nobody and do nothing.
            m_pLayer->EndAuth(from);
            m_Pending[pending] = {};
            return;
        }
        MultiConsole("Got a client leaving server msg, but couldn't find a matching client\n");
        return;
    }
    case MsgClientPing_t::TYPE: {
        MsgClientPing_t ping;
        if (read(&ping))
            SendRecordTo(from, MsgServerPingReply_t{}, false);
        return;
    }
    case MsgClientWsiadz_t::TYPE:
    case MsgClientWysiadz_t::TYPE: {
        // 506 and 507 share their layout; each is read by its own reader.
        MsgClientWsiadz_t in;
        MsgClientWysiadz_t out;
        const bool taken = route.dwType == MsgClientWsiadz_t::TYPE ? read(&in) : read(&out);
        if (!taken)
            return;
        if (!connected)
            MultiConsole(NO_MATCHING_CLIENT);
        else if (route.dwType == MsgClientWsiadz_t::TYPE)
            OnClientWsiadz(in.Vehicle, slot);
        else
            OnClientWysiadz(out.Vehicle, slot);
        return;
    }
    case MsgClientUpAndRunning_t::TYPE: {
        MsgClientUpAndRunning_t up;
        if (!read(&up) || !connected)
            return;
        // The sender's own slot: a player registers only itself.
        up.bSlot = static_cast<uint8_t>(slot);
        LogUnsigned("Rejestruje UpAndRunning klient ", slot);
        Multi.RegisterPlayer(slot, up.szName, up.dwColor);
        uint8_t bytes[MsgClientUpAndRunning_t::SIZE];
        // The record is written again because its slot was changed above; the received bytes would
        // still carry the sender's own number.
        WriteMessage(up, bytes);
        RelayToClients(slot, bytes, sizeof(bytes));
        LogUnsigned("Zarejestrowano UpAndRunning klient ", slot);
        return;
    }
    default: {
        // 508 to 515 and 517: forwarded from connected players at their
        // record's size once the record reads whole.
        const strMsgVerdict verdict = CheckMessage(route.dwType, data, size);
        if (!verdict.Line.empty())
            MultiConsole(verdict.Line.c_str());
        if (!verdict.bTaken || !connected)
            return;
        size_t recordSize = 0;
        // SIZE is known only per message type, so the visitor turns the type number into that
        // record's length. Bytes beyond it are not passed on.
        VisitMessageRecord(route.dwType, [&](auto* msg) { recordSize = std::remove_pointer_t<decltype(msg)>::SIZE; });
        RelayToClients(slot, data, static_cast<uint32_t>(recordSize));
        return;
    }
    }
}
