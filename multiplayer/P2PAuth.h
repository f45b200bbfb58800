// Peer authentication between the players: every guest checks the host (the
// player in slot 0) and the host checks each guest (slots 1 and 2) with the
// online layer's tickets, sent player to player as type 601 through the
// listen server. The client's frame asks each check whether it failed: the
// host kicks a failed guest, a guest whose check of the host fails goes back
// to the main menu.
//
// The stamps are whole seconds of the engine's world time. The "P2P::" lines
// go to the operating system's debug output (the error stream), not to the
// consoles. Main thread only.
#pragma once

#include "multiplayer/Messages.h"
#include "platform/online/Online.h"

#include <cstdint>
#include <memory>

// The player-to-player plumbing of the check: session requests and the
// sending of tickets.
class CNetworkTransport {
public:
    explicit CNetworkTransport(plat::OnlinePeer* layer) : m_pLayer(layer) {}

    // Whoever asks for a session gets it.
    void OnP2PSessionRequest(plat::OnlineId peer);
    // Sends a 601 with at most 1024 ticket bytes reliably to `peer`; whether
    // the layer took it.
    bool SendTicket(uint32_t length, const uint8_t* ticket, plat::OnlineId own, plat::OnlineId peer);
    plat::OnlinePeer* Layer() const { return m_pLayer; }

private:
    plat::OnlinePeer* m_pLayer = nullptr;
};

// The check of one peer.
class CP2PAuthPlayer {
public:
    CP2PAuthPlayer(CNetworkTransport* transport, plat::OnlineId peer, plat::OnlineId own);
    ~CP2PAuthPlayer();
    CP2PAuthPlayer(const CP2PAuthPlayer&) = delete;
    CP2PAuthPlayer& operator=(const CP2PAuthPlayer&) = delete;

    void SendAuthTicket();
    // The peer's ticket: handed to the layer for checking; the own ticket
    // answers it when not sent yet.
    void ReceiveTicket(const MsgP2PTicket_t& msg);
    bool IsAuthOk() const;
    void EndSession();
    // The layer's verdict on a ticket of `sender` (ignored for another peer).
    void OnBeginAuthResponse(plat::OnlineId sender, uint32_t verdict);

    plat::OnlineId Peer() const { return m_ulPeer; }
    bool TicketSent() const { return m_bTicketSent != 0; }
    bool TicketReceived() const { return m_bTicketReceived != 0; }
    bool AnswerReceived() const { return m_bAnswerReceived != 0; }

private:
    plat::OnlineId m_ulPeer = 0;
    plat::OnlineId m_ulOwn = 0;
    uint8_t m_bTicketSent = 0;
    uint8_t m_bTicketReceived = 0;
    uint8_t m_bAnswerReceived = 0;
    int64_t m_lCreated = 0;
    int64_t m_lSentAt = 0;
    int64_t m_lAnsweredAt = 0;
    uint32_t m_dwOwnTicketLength = 0;
    uint8_t m_OwnTicket[MSG_TICKET_BYTES] = {};
    uint32_t m_dwReceivedTicketLength = 0;
    uint8_t m_ReceivedTicket[MSG_TICKET_BYTES] = {};
    uint32_t m_dwOwnTicketHandle = 0;
    uint32_t m_dwBeginResult = 0;
    uint32_t m_dwVerdict = 0;
    CNetworkTransport* m_pTransport = nullptr;
};

// The checks of one client: a record per player slot and up to three tickets
// that came before their peer's record.
class CP2PAuthGroup {
public:
    CP2PAuthGroup(plat::OnlinePeer* layer, plat::OnlineId own);
    ~CP2PAuthGroup();
    CP2PAuthGroup(const CP2PAuthGroup&) = delete;
    CP2PAuthGroup& operator=(const CP2PAuthGroup&) = delete;

    // A world update's player identities: starts and ends the records (a
    // guest checks slot 0, the host slots 1 and 2).
    void OnWorldUpdate(const uint64_t ids[MULTI_SLOTS], bool host);
    void StartAuthPlayer(uint32_t slot, bool sendNow, plat::OnlineId peer);
    // A ticket from `sender` (the layer's stamp, already checked against the
    // record's own sender field): false when the queue is full.
    bool HandleMessage(const MsgP2PTicket_t& msg, plat::OnlineId sender);
    void OnAuthVerdict(plat::OnlineId sender, uint32_t verdict);
    void EndAll();
    // Ends and deletes the record of a slot.
    void EndPlayer(uint32_t slot);

    const CP2PAuthPlayer* Player(uint32_t slot) const { return slot < MULTI_SLOTS ? m_pPlayers[slot].get() : nullptr; }
    CNetworkTransport* Transport() { return &m_Transport; }
    uint32_t QueuedTickets() const;

private:
    CNetworkTransport m_Transport;
    plat::OnlineId m_ulOwn = 0;
    std::unique_ptr<CP2PAuthPlayer> m_pPlayers[MULTI_SLOTS];
    MsgP2PTicket_t m_Queued[MULTI_SLOTS];
    uint8_t m_bQueued[MULTI_SLOTS] = {};
    uint64_t m_Remembered[MULTI_SLOTS] = {};
};

// The client's receive loop's part for a record from another player: a 601
// is read whole; one naming another identity than its layer-stamped sender
// is dropped. False when nobody took the record (the loop's line follows).
bool HandleMessage(CP2PAuthGroup& group, uint32_t type, const uint8_t* data, size_t size, plat::OnlineId sender);
