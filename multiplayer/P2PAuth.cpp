/*
 * Checks the identity of the other players by exchanging tickets with them and judging the
 * answers. World updates drive it: OnWorldUpdate compares the reported ids with the remembered
 * ones and starts or ends one record for a changed slot. The guest sends its ticket first and the
 * host answers with its own when that one arrives; each side hands the received ticket to the
 * layer, whose verdict comes later through OnAuthVerdict. Tickets that arrive before their sender
 * has a record wait in the group's queue. IsAuthOk turns the flags and stamps gathered on the way
 * into a pass or fail.
 */
#include "multiplayer/P2PAuth.h"

#include "core/engine/Engine.h"
#include "multiplayer/Multi.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// A stamp older than this many whole seconds (or in the future) fails.
constexpr int64_t AUTH_MAX_AGE = 30;

// The operating system's debug output: the error stream here.
void DebugOutput(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

// The low 32 bits of an identity, as the lines print it.
int Account(plat::OnlineId id) { return static_cast<int>(static_cast<uint32_t>(id)); }

// Whole seconds of the engine's world time.
int64_t GameClock() { return static_cast<int64_t>(Engine.m_WorldClock); }

// With a stamp of 100, a clock of 130 still passes; 131 is too old, and 99 fails because the age
// is negative.
bool TooOld(int64_t now, int64_t stamp)
{
    const int64_t age = now - stamp;
    return age < 0 || age > AUTH_MAX_AGE;
}

} // namespace

// ---- Transport -------------------------------------------------------------------

void CNetworkTransport::OnP2PSessionRequest(plat::OnlineId peer) { m_pLayer->AcceptSession(peer); }

bool CNetworkTransport::SendTicket(uint32_t length, const uint8_t* ticket, plat::OnlineId own, plat::OnlineId peer)
{
    MsgP2PTicket_t msg;
    // The bound keeps the copy inside the message; a longer ticket would go out cut to
    // MSG_TICKET_BYTES.
    msg.dwTicketLength = length < MSG_TICKET_BYTES ? length : static_cast<uint32_t>(MSG_TICKET_BYTES);
    std::memcpy(msg.Ticket, ticket, msg.dwTicketLength);
    msg.ulSender = own;
    uint8_t bytes[MsgP2PTicket_t::SIZE];
    WriteMessage(msg, bytes);
    return m_pLayer->Send(peer, bytes, MsgP2PTicket_t::SIZE, true);
}

// ---- One peer --------------------------------------------------------------------

CP2PAuthPlayer::CP2PAuthPlayer(CNetworkTransport* transport, plat::OnlineId peer, plat::OnlineId own)
    : m_ulPeer(peer), m_ulOwn(own), m_lCreated(GameClock()), m_pTransport(transport)
{
}

// EndSession reaches the layer through the transport, so both must outlive the record.
CP2PAuthPlayer::~CP2PAuthPlayer() { EndSession(); }

void CP2PAuthPlayer::SendAuthTicket()
{
    plat::OnlinePeer* layer = m_pTransport->Layer();
    // The ticket is fetched once and reused by a later send; a length still 0 makes the next call
    // ask again.
    if (m_dwOwnTicketLength == 0)
        m_dwOwnTicketHandle = layer->GetTicket(m_OwnTicket, MSG_TICKET_BYTES, &m_dwOwnTicketLength);
    // A failed send leaves the flag at 0, so ReceiveTicket tries again when the peer's ticket
    // arrives.
    m_bTicketSent = m_pTransport->SendTicket(m_dwOwnTicketLength, m_OwnTicket, m_ulOwn, m_ulPeer) ? 1 : 0;
    m_lSentAt = GameClock();
}

void CP2PAuthPlayer::ReceiveTicket(const MsgP2PTicket_t& msg)
{
    // The length was written by the peer, so it is bounded before it sizes the copy.
    m_dwReceivedTicketLength = msg.dwTicketLength < MSG_TICKET_BYTES ? msg.dwTicketLength
                                                                     : static_cast<uint32_t>(MSG_TICKET_BYTES);
    std::memcpy(m_ReceivedTicket, msg.Ticket, m_dwReceivedTicketLength);
    m_dwBeginResult = m_pTransport->Layer()->BeginAuth(m_ReceivedTicket, m_dwReceivedTicketLength, m_ulPeer);
    m_bTicketReceived = 1;
    DebugOutput("P2P:: ReceivedTicket from account=%d \n", Account(m_ulPeer));
    // This is how the host's side answers: its records start without sending, while a guest has
    // normally sent already and skips this.
    if (!m_bTicketSent)
        SendAuthTicket();
}

void CP2PAuthPlayer::OnBeginAuthResponse(plat::OnlineId sender, uint32_t verdict)
{
    // The group passes a verdict to all its records, so each one picks out its own peer's.
    if (sender != m_ulPeer)
        return;
    DebugOutput("P2P:: Received steam response for account=%d\n", Account(m_ulPeer));
    m_lAnsweredAt = GameClock();
    m_bAnswerReceived = 1;
    m_dwVerdict = verdict;
}

// True means that nothing has failed so far, not that the check is complete: a record still
// waiting within its time limits passes as well. A result or verdict of 0 is the good one.
bool CP2PAuthPlayer::IsAuthOk() const
{
    if (m_ulPeer == 0)
        return true;
    const int64_t now = GameClock();
    // Neither side has sent yet, so the wait counts from the record's creation; once our ticket is
    // out, the last test counts from its sending instead.
    if (!m_bTicketSent && !m_bTicketReceived && TooOld(now, m_lCreated)) {
        DebugOutput("P2P:: Nothing received for account=%d\n", Account(m_ulPeer));
        return false;
    }
    if (m_bTicketReceived && m_dwBeginResult != 0) {
        DebugOutput("P2P:: Ticket from account=%d was bad\n", Account(m_ulPeer));
        return false;
    }
    if (m_bAnswerReceived && m_dwVerdict != 0) {
        DebugOutput("P2P:: Steam response for account=%d was bad\n", Account(m_ulPeer));
        return false;
    }
    if (m_bTicketSent && !m_bTicketReceived && TooOld(now, m_lSentAt)) {
        DebugOutput("P2P:: No ticket received for account=%d\n", Account(m_ulPeer));
        return false;
    }
    return true;
}

void CP2PAuthPlayer::EndSession()
{
    plat::OnlinePeer* layer = m_pTransport->Layer();
    // Clearing the flags keeps a second call, such as the destructor's, from cancelling the ticket
    // or ending the check twice.
    if (m_bTicketSent) {
        layer->CancelTicket(m_dwOwnTicketHandle);
        m_bTicketSent = 0;
    }
    if (m_bTicketReceived) {
        layer->EndAuth(m_ulPeer);
        m_bTicketReceived = 0;
    }
    if (m_ulPeer != 0)
        layer->CloseSession(m_ulPeer);
}

// ---- The group -------------------------------------------------------------------

CP2PAuthGroup::CP2PAuthGroup(plat::OnlinePeer* layer, plat::OnlineId own) : m_Transport(layer), m_ulOwn(own) {}

CP2PAuthGroup::~CP2PAuthGroup() = default;

void CP2PAuthGroup::EndPlayer(uint32_t slot)
{
    // The record's end runs its session's end.
    if (slot < MULTI_SLOTS)
        m_pPlayers[slot].reset();
}

void CP2PAuthGroup::EndAll()
{
    for (uint32_t slot = 0; slot < MULTI_SLOTS; ++slot)
        EndPlayer(slot);
    // The next world update starts the checks afresh (a guest joining the
    // same host again checks it again).
    std::memset(m_Remembered, 0, sizeof(m_Remembered));
}

void CP2PAuthGroup::OnWorldUpdate(const uint64_t ids[MULTI_SLOTS], bool host)
{
    // The host checks the slots from 1 up, its own being slot 0; a guest checks slot 0 alone, so
    // guests do not check one another.
    const uint32_t first = host ? 1 : 0;
    const uint32_t last = host ? MULTI_SLOTS : 1;
    for (uint32_t slot = first; slot < last; ++slot) {
        const uint64_t reported = ids[slot];
        if (reported == m_ulOwn || reported == m_Remembered[slot])
            continue;
        // A slot going from player A to player B ends A's record and then starts B's; going from A
        // to 0 just ends A's.
        if (m_Remembered[slot] != 0) {
            if (!host)
                MultiConsole("Server player slot 0 has disconnected - but thats the server owner.\n");
            EndPlayer(slot);
        }
        if (reported != 0)
            StartAuthPlayer(slot, !host, reported);
    }
    // The whole array is remembered, and an id that stays the same in the next update does not
    // restart its check.
    std::memcpy(m_Remembered, ids, sizeof(m_Remembered));
}

void CP2PAuthGroup::StartAuthPlayer(uint32_t slot, bool sendNow, plat::OnlineId peer)
{
    if (slot >= MULTI_SLOTS || peer == 0)
        return;
    DebugOutput("P2P:: StartAuthPlayer slot=%d account=%d \n", static_cast<int>(slot), Account(peer));
    // An old record still in the slot would end after the new one is built, closing its session
    // last; OnWorldUpdate avoids this by emptying the slot first.
    m_pPlayers[slot] = std::make_unique<CP2PAuthPlayer>(&m_Transport, peer, m_ulOwn);
    if (sendNow)
        m_pPlayers[slot]->SendAuthTicket();
    // The peer's ticket may have come before the world update that names the peer. Taking it here
    // also makes a host's record send its own ticket in return.
    for (uint32_t i = 0; i < MULTI_SLOTS; ++i) {
        if (!m_bQueued[i] || m_Queued[i].ulSender != peer)
            continue;
        m_pPlayers[slot]->ReceiveTicket(m_Queued[i]);
        DebugOutput("P2P:: Consumed queued message \n");
        m_bQueued[i] = 0;
    }
}

bool CP2PAuthGroup::HandleMessage(const MsgP2PTicket_t& msg, plat::OnlineId sender)
{
    for (const auto& player : m_pPlayers) {
        if (player && player->Peer() == sender) {
            player->ReceiveTicket(msg);
            return true;
        }
    }
    for (uint32_t i = 0; i < MULTI_SLOTS; ++i) {
        if (m_bQueued[i])
            continue;
        DebugOutput("P2P:: HandleMessage queueing message \n");
        m_Queued[i] = msg;
        // StartAuthPlayer finds queued tickets by this field, so it must hold the id the caller
        // vouches for.
        m_Queued[i].ulSender = sender;
        m_bQueued[i] = 1;
        return true;
    }
    // With all queue places taken the ticket is not kept, and false tells the caller so.
    return false;
}

void CP2PAuthGroup::OnAuthVerdict(plat::OnlineId sender, uint32_t verdict)
{
    for (const auto& player : m_pPlayers)
        if (player)
            player->OnBeginAuthResponse(sender, verdict);
}

uint32_t CP2PAuthGroup::QueuedTickets() const
{
    uint32_t n = 0;
    for (const uint8_t queued : m_bQueued)
        n += queued;
    return n;
}

// ---- The receive loop's part -----------------------------------------------------

bool HandleMessage(CP2PAuthGroup& group, uint32_t type, const uint8_t* data, size_t size, plat::OnlineId sender)
{
    if (type != MsgP2PTicket_t::TYPE)
        return false;
    MsgP2PTicket_t msg;
    const strMsgVerdict verdict = ReadMessage(data, size, &msg);
    if (!verdict.Line.empty())
        MultiConsole(verdict.Line.c_str());
    // A record of this type that could not be read still counts as handled, so the caller does not
    // try it as another message.
    if (!verdict.bTaken)
        return true;
    // The sender is the layer's stamp; a ticket naming anybody else is
    // dropped (else a player could pass a ticket as another's).
    if (sender == 0 || msg.ulSender != sender)
        return true;
    // False can therefore also mean a full queue, not just another message type.
    return group.HandleMessage(msg, sender);
}
