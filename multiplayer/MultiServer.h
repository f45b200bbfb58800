// The listen server inside the hosting game: admits up to three players by
// their tickets, keeps each player's state, sends every player's state to
// everybody every 50 ms, forwards the players' actions to the others and
// drops silent players. The host's own game is one of its players. Created
// and run by the multiplayer client (CMultiClient) on the main thread.
#pragma once

#include "multiplayer/Messages.h"
#include "platform/online/Online.h"

#include <cstdint>
#include <memory>
#include <string>

class CMultiClient;

constexpr uint32_t SERVER_FIELDS = 160;
constexpr uint32_t SERVER_FIELD_SYNC_IDLE = 160;      // the field-sync cursor's idle field
constexpr float SERVER_DETAILS_PERIOD = 10.0f;        // seconds between details
constexpr uint64_t SERVER_PLAYER_TIMEOUT_MS = 180000;
constexpr uint64_t SERVER_STATE_WAIT_MS = 4000;
constexpr uint64_t SERVER_WORLD_UPDATE_MS = 50;
constexpr uint32_t SERVER_MAX_PLAYERS = 3;

// Server states the world updates carry.
enum : uint32_t {
    SERVER_STATE_WAITING = 0,
    SERVER_STATE_ACTIVE = 1,
    SERVER_STATE_JOINED = 2,
};

struct strServerPlayerSlot {
    uint8_t bConnected = 0;
    plat::OnlineId ulId = 0;
    uint64_t ulLastData = 0;   // tick of the last data from the player
};

struct strServerPendingSlot {
    uint8_t bInUse = 0;
    plat::OnlineId ulId = 0;
    uint64_t ulAuthStart = 0;  // tick when the ticket's check began
};

// The map number the server lists announce for a world file name: "0" for
// an alpine world, "1" for the land, "2" for everything else.
const char* ServerMapName(const char* worldName);

class CMultiServer {
public:
    // Starts the listen server on the options' game port. `client` (may be
    // null) gives the host's persona name for the announced name.
    CMultiServer(const plat::OnlineStartOptions& options, CMultiClient* client);
    ~CMultiServer();
    CMultiServer(const CMultiServer&) = delete;
    CMultiServer& operator=(const CMultiServer&) = delete;

    // The per-frame step (the client's frame runs it on the host).
    void RunFrame(float frameTime);
    // Reads every waiting record and handles it (the end of the client's
    // receive loop).
    void ReceiveNetworkData();
    // One record from `from`, as the receive loop hands it on.
    void HandlePacket(const uint8_t* data, size_t size, plat::OnlineId from);

    bool SendToClient(uint32_t slot, const void* msg, uint32_t size, bool reliable);
    void RelayToClients(uint32_t senderSlot, const void* msg, uint32_t size);

    void OnClientBeginAuthentication(const uint8_t* ticket, uint32_t length, plat::OnlineId sender);
    void OnValidateAuthTicketResponse(plat::OnlineId user, uint32_t code);
    void OnAuthCompleted(uint32_t pending, bool accepted);
    void OnP2PSessionRequest(plat::OnlineId user);
    void OnP2PSessionConnectFail(plat::OnlineId user);
    void OnSteamServersConnected();
    void OnPolicyResponse();

    void RemovePlayerFromServer(uint32_t slot);
    void KickPlayer(plat::OnlineId user);

    void OnReceiveClientUpdate(const strMultiPlayerUpdate& update, uint32_t slot);
    void OnClientWsiadz(const strPesel& vehicle, uint32_t slot);
    void OnClientWysiadz(const strPesel& vehicle, uint32_t slot);

    void SendWorldUpdate();
    void SendUpdatedServerDetails();
    // The field and orchard streaming (MultiFieldSync.cpp): the frame's
    // step, a stream started for a slot, its next chunk of cells or trees.
    void UpdateFieldSync(float frameTime);
    void StartFieldSync(uint32_t slot, uint32_t field);
    void SendFieldChunk();
    void SendOrchardChunk();

    bool IsLoggedOn() const { return m_bLoggedOn != 0; }
    plat::OnlineId ServerId() const;
    uint16_t GamePort() const;
    plat::OnlineListenServer* Layer() const { return m_pLayer.get(); }
    uint32_t PlayerCount() const { return m_dwPlayerCount; }
    uint32_t State() const { return m_dwServerState; }
    const char* ServerName() const { return m_ServerName.c_str(); }
    const strServerPlayerSlot& PlayerSlot(uint32_t slot) const { return m_Players[slot]; }
    const strServerPendingSlot& PendingSlot(uint32_t slot) const { return m_Pending[slot]; }
    const strMultiPlayerState& PlayerState(uint32_t slot) const { return m_States[slot]; }

private:
    // The connected slot of a user; SERVER_MAX_PLAYERS when none.
    uint32_t ConnectedSlot(plat::OnlineId user) const;
    uint32_t PendingSlotOf(plat::OnlineId user) const;
    void SetState(uint32_t state);
    bool SendTo(plat::OnlineId user, const void* msg, uint32_t size, bool reliable);
    template <class MSG>
    bool SendRecord(uint32_t slot, const MSG& msg, bool reliable);
    template <class MSG>
    void SendRecordTo(plat::OnlineId user, const MSG& msg, bool reliable);
    // A get-in or get-out of a connected player: its time stamped, its
    // moving flag cleared. False for a slot without a player.
    bool StartVehicleAction(uint32_t slot);
    template <class MSG>
    void ForwardVehicleAction(const strPesel& vehicle, uint32_t slot);
    // The stream ends (the cursor idle); `done`: the field counts as sent
    // to its slot.
    void FinishFieldSync(bool done);
    // The stream's chunk of `count` cells or trees to its slot, the cursor
    // moved on; the field's last (of `total`) ends the stream with its text.
    void SendSyncChunk(const uint8_t* bytes, uint32_t size, uint32_t count, uint32_t total, const char* finished);

    uint8_t m_FieldSyncDone[SERVER_MAX_PLAYERS][SERVER_FIELDS] = {};
    uint32_t m_dwSyncField = SERVER_FIELD_SYNC_IDLE;
    uint32_t m_dwSyncNext = 0;
    uint32_t m_dwSyncSlot = 0;
    uint8_t m_bSyncOrchard = 0;
    float m_fFieldSyncTimer = 0.0f;
    float m_fDetailsTimer = SERVER_DETAILS_PERIOD;
    uint8_t m_bLoggedOn = 0;
    std::string m_ServerName;
    uint64_t m_ulStateTime = 0;
    uint64_t m_ulLastWorldUpdate = 0;
    uint32_t m_dwPlayerCount = 0;
    uint32_t m_dwServerState = SERVER_STATE_WAITING;
    strMultiPlayerState m_States[SERVER_MAX_PLAYERS]{};
    strServerPlayerSlot m_Players[SERVER_MAX_PLAYERS];
    strServerPendingSlot m_Pending[SERVER_MAX_PLAYERS];

    CMultiClient* m_pClient = nullptr;
    std::unique_ptr<plat::OnlineListenServer> m_pLayer;
};
