// The game's connection to a multiplayer game: connects to a listen server by
// address or by identity, shows it the online layer's ticket, reports the
// local player's state 33 times a second, reads and dispatches everything the
// server sends and publishes the "connect" and "status" rich presence. On the
// host it also owns and runs the listen server (CMultiServer), to which the
// host's game connects like any other player. Main thread only.
#pragma once

#include "multiplayer/Messages.h"
#include "multiplayer/P2PAuth.h"
#include "platform/online/Online.h"

#include <cstdint>
#include <memory>

class CMultiServer;

// The client's states (the log line "Game state == " shows the numbers).
enum : uint32_t {
    CLIENT_START_SERVER = 0,
    CLIENT_IN_GAME = 1,
    CLIENT_WAITING = 2,
    CLIENT_MAIN_MENU = 3,
    CLIENT_SERVER_JOINED = 7,
    CLIENT_SERVER_STATE3 = 8,
    CLIENT_CONNECTING = 9,
    CLIENT_FAILED = 10,
    CLIENT_FIND_INTERNET = 11,
    CLIENT_IN_LOBBY = 14,
    CLIENT_JOIN_LOBBY = 16,
    CLIENT_FIND_LAN = 17,
    CLIENT_DISCONNECTED = 21,
    CLIENT_LOG_NONE = 26,
    CLIENT_LAST_STATE = 26,
};

// Connection states.
enum : uint32_t {
    CONNECTION_NONE = 0,
    CONNECTION_AUTHENTICATING = 1,
    CONNECTION_CONNECTED = 2,
};

constexpr uint64_t CLIENT_TIMEOUT_MS = 300000;
constexpr float CLIENT_UPDATE_PERIOD = 0.03f;

// The durations of the frame's network stages, seconds (the delay warning).
struct strMultiStageTimes {
    double fWait = 0.0;   // asking whether packets wait
    double fRead = 0.0;   // reading them
};

// The first "+connect" of a text: the address text begins 9 characters after
// it and the lobby text 15 after it, each null when outside the text.
void ParseConnectCommand(const char* text, const char** address, const char** lobby);

class CMultiClient {
public:
    // `layer` (not owned) is the started online layer; `serverOptions` the
    // options a listen server starts with on the host.
    CMultiClient(plat::OnlineClient* layer, const plat::OnlineStartOptions& serverOptions);
    ~CMultiClient();
    CMultiClient(const CMultiClient&) = delete;
    CMultiClient& operator=(const CMultiClient&) = delete;

    void Init();
    void SetGameState(uint32_t state);
    void RequestServerStart();
    void InitiateServerConnection(uint32_t ip, uint16_t port);
    void ConnectToServerID(plat::OnlineId server);
    void JoinLobby(uint64_t lobby, uint32_t state);
    void ExecConnectCommand(const char* address, const char* lobby);
    void DisconnectFromServer();
    // The per-frame step; `times`, when not null, receives the stage times.
    void RunFrame(strMultiStageTimes* times, float frameTime);
    void SendLocalUpdate(float frameTime);
    void UpdateRichPresenceConnect();
    const char* GetLocalPersonaName() const;

    // One record from `from`, as the receive loop hands it on.
    void HandlePacket(const uint8_t* data, size_t size, plat::OnlineId from);
    void OnReceiveServerConnectInfo(const MsgServerConnectInfo_t& msg);
    void OnReceiveServerAuthResult(bool accepted, uint32_t slot);
    void OnReceiveServerWorldUpdate(const MsgServerWorldUpdate_t& msg);
    void OnReceiveServerExiting();
    void OnP2PSessionConnectFail(plat::OnlineId peer);
    void OnPingAnswer(const plat::OnlineEvent& event);
    bool SendToServer(const void* msg, uint32_t size, bool reliable);

    uint32_t GameState() const { return m_dwGameState; }
    uint32_t ConnectionState() const { return m_dwConnection; }
    uint32_t PlayerSlot() const { return m_dwPlayerSlot; }
    plat::OnlineId ServerId() const { return m_ulServerId; }
    plat::OnlineId OwnId() const { return m_ulOwnId; }
    CMultiServer* Server() const { return m_pServer.get(); }
    plat::OnlineClient* Layer() const { return m_pLayer; }
    CP2PAuthGroup* Auth() const { return m_pAuth.get(); }
    uint64_t StateTime() const { return m_ulStateTime; }
    void StampLastData(uint64_t now) { m_ulLastData = now; }
    void StampStateTime(uint64_t now) { m_ulStateTime = now; }

private:
    void ReceiveNetworkData(strMultiStageTimes* times);
    void Pump();
    static void OnEvent(const plat::OnlineEvent& event, void* self);
    void OnGameStateChanged();
    void RunStateMachine();
    void LeaveLobby();
    template <class MSG>
    bool SendRecord(const MSG& msg, bool reliable);

    float m_fUpdateTimer = 0.0f;
    std::unique_ptr<CMultiServer> m_pServer;
    plat::OnlineId m_ulOwnId = 0;
    uint32_t m_dwPlayerSlot = 0;
    uint32_t m_dwGameState = CLIENT_START_SERVER;
    uint32_t m_dwLoggedState = CLIENT_LOG_NONE;
    uint8_t m_bStateChanged = 0;
    uint64_t m_ulStateTime = 0;
    uint64_t m_ulConnectTime = 0;
    uint64_t m_ulLastData = 0;
    uint64_t m_ulPingTime = 0;
    plat::OnlineId m_ulServerId = 0;
    plat::OnlineAddress m_ServerAddress;
    uint32_t m_dwTicket = 0;
    uint32_t m_dwPingQuery = 0;      // the pending ping of a connection by address; 0 none
    uint32_t m_dwConnection = CONNECTION_NONE;
    uint64_t m_ulLobby = 0;
    uint8_t m_bLobbyEnterPending = 0;
    std::unique_ptr<CP2PAuthGroup> m_pAuth;
    uint8_t m_bMenuMode = 0;

    plat::OnlineClient* m_pLayer = nullptr;
    plat::OnlineStartOptions m_ServerOptions;
};
