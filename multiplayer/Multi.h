// The game's single multiplayer object: switched on by the menu as host or
// guest, it starts the listen server or the connection when a world is
// entered, runs the multiplayer frame (the client, the avatars, the host's
// sync of joining players), keeps the eight-line multiplayer console, draws
// the status panel and detects network steps that stall the game (the HUD's
// delay warning). Without the online layer every entry point does nothing.
#pragma once

#include "core/objects/ObjectHandle.h"
#include "multiplayer/Messages.h"
#include "platform/math/VMath.h"

#include <cstdint>
#include <memory>

class CMultiClient;
class CMultiServer;

constexpr int MULTI_CONSOLE_LINES = 8;
constexpr int MULTI_CONSOLE_CHARS = 256;
constexpr int MULTI_SERVER_NAME_CHARS = 256;
constexpr float MULTI_WARNING_TIME = 2.0f;

// Writes a line to the multiplayer console (and the engine console).
void MultiConsole(const char* text);
// Sees every multiplayer console text as written (tests); null removes it.
void SetMultiConsoleHook(void (*hook)(const char* text));

// The delay check of one multiplayer frame: whether a network step of `step`
// seconds, `read` of them reading packets and `wait` asking for them, is slow.
bool IsSlowNetworkStep(double step, double read, double wait, bool worldRunning);

namespace plat {
class OnlineClient;
struct OnlineEvent;
} // namespace plat

constexpr int MULTI_AVATARS = 3;
constexpr int AVATAR_NAME_CHARS = 34;
constexpr int AVATAR_NAME_MAX = 31;                 // longest persona name kept or sent
constexpr int AVATAR_WHEELS = 8;                    // four of the vehicle, four of its rear-hitched vehicle
constexpr uint32_t MULTI_DEFAULT_COLOR = 0xFFFDE201u;
constexpr uint32_t MAX_MULTI_INFO_POJAZDOW = 512;   // vehicle sets a guest takes in one world

struct MsgServerWorldUpdate_t;
struct MsgClientUpAndRunning_t;

// One player slot's avatar: what the world updates and the get-in and
// get-out messages report of that player, the objects that show him here,
// and the name and colour he announced. The own slot's record exists too but
// is never shown.
struct strMultiAvatar {
    uint8_t bActive = 0;       // connected, as the last world update said
    uint8_t bRegistered = 0;   // the player announced his name
    char szName[AVATAR_NAME_CHARS] = {};
    vm::Float3 vPosition{};
    vm::Float3 vRearPosition{};
    vm::Float3 vFrontPosition{};
    vm::Float3 vRearBodyPosition{};
    vm::Float3 vForward{};
    vm::Float3 vRearForward{};
    vm::Float3 vFrontForward{};
    vm::Float3 vRearBodyForward{};
    uint8_t bMoving = 0;
    uint8_t bPrevMoving = 0;
    HOBJECT hObject = nullptr;   // the driver figure while walking
    uint32_t dwColor = MULTI_DEFAULT_COLOR;
    uint8_t bInVehicle = 0;      // set by get-in and the game state, cleared by get-out
    uint8_t bDriving = 0;        // the reported driving flag
    HOBJECT hVehicle = nullptr;  // the vehicle the player sits in
    vm::Float3 vWheels[AVATAR_WHEELS]{};
    vm::Float4 qWheels[AVATAR_WHEELS]{};
    uint32_t dwFrames = 0;       // frames since the slot became active
    // The host's sync of a joining player.
    uint8_t bServerInfoSent = 0;
    uint8_t bFieldListSent = 0;
    uint8_t bSeatAnnounced = 0;
    int32_t iVehicleCountdown = 0;
};

// The colour of this player's name from "scripts\multi_color.txt" (three
// lines: red, green, blue, each 0 to 255; another value counts as 255), or
// MULTI_DEFAULT_COLOR without the file.
uint32_t ReadMultiColor();
// One step of a remote object towards its reported place: first no farther
// than 1.2 from the target, then halfway there.
vm::Float3 StepTowards(const vm::Float3& current, const vm::Float3& target);
// The announcement of a player: slot, the name cut to 31 characters, colour.
MsgClientUpAndRunning_t MakeUpAndRunning(uint32_t slot, const char* name, uint32_t colour);

// The host's marks of the vehicle sets sent to the slot, on every mesh
// object, cleared (the slot's player left: a returning one gets them again).
void ClearSentToSlot(uint32_t slot);

class CMulti {
public:
    CMulti();
    virtual ~CMulti();
    CMulti(const CMulti&) = delete;
    CMulti& operator=(const CMulti&) = delete;

    // Creates the multiplayer client (game start) when the online layer runs.
    void Init();
    // Game end, before the online layer closes: the client and its listen
    // server go.
    void Shutdown();
    // The multiplayer frame; runs when forced (server-list pages, the
    // "+connect" search) or while multiplayer is on.
    void Update(int force);
    // The delay check of one frame's network step (seconds) and the
    // warning's countdown.
    void UpdateDelayWarning(double step, double read, double wait, bool worldRunning, float frameTime);
    void OnEnterWorld();
    // The remote players' avatars (MultiAvatars.cpp).
    void RemoveAllAvatars();
    void UpdateAvatars();
    // The frame's avatar work once the own slot (m_iLocalPlayer) is known.
    void UpdateAvatarObjects(const char* persona);
    void CopyWorldUpdate(const MsgServerWorldUpdate_t& update);
    // A player's name and colour (516); a slot above 2 is ignored.
    void RegisterPlayer(uint32_t slot, const char* name, uint32_t colour);
    void AddAvatar(uint32_t slot);
    void RemoveAvatar(uint32_t slot);
    void SendPlayerNames();
    // Server lists (multiplayer/MultiServerLists.cpp): a new internet or LAN
    // request, the menu's list emptied first; without the client only a log
    // line. The "+connect" address, while its join is pending, is asked too.
    void CreateInternetServers();
    void CreateLANServers();
    // The game picked on a server-list page: its listen server's identity,
    // multiplayer on (host stays off), the name copied.
    void SetServerToJoin(const char* name, uint64_t server);
    // List and ping events of the client's pump.
    void OnServerListEvent(const plat::OnlineEvent& event);
    // The client reports that it is up and running in the world.
    void SendUpAndRunning();

    // The multiplayer client and listen server.
    const char* LocalPersonaName() const;   // "" without client
    bool SendToServer(const void* data, uint32_t size, bool reliable);
    bool SendToClientSlot(uint32_t slot, const void* data, uint32_t size, bool reliable);
    // A record written out whole and sent (a refused send is reported by the
    // client's or the listen server's send).
    template <class MSG>
    bool SendRecordToServer(const MSG& msg, bool reliable)
    {
        uint8_t bytes[MSG::SIZE];
        WriteMessage(msg, bytes);
        return SendToServer(bytes, MSG::SIZE, reliable);
    }
    template <class MSG>
    bool SendRecordToSlot(uint32_t slot, const MSG& msg, bool reliable)
    {
        uint8_t bytes[MSG::SIZE];
        WriteMessage(msg, bytes);
        return SendToClientSlot(slot, bytes, MSG::SIZE, reliable);
    }
    bool HasListenServer() const;
    uint32_t OwnSlot() const;
    plat::OnlineClient* OnlineLayer();      // null without the client
    // Starts a game server under the name (the menu's host check box).
    void StartServer(const char* name);
    // The multiplayer status panel over the game.
    void DrawStatus();
    // ---- Relayed vehicle actions (MultiRelay.cpp) ----
    // What the player did to a vehicle here goes to the other players, who
    // repeat it unsent. Without the client nothing is sent; with multiplayer
    // off the client sends nothing. Get in (506; the player argument is not
    // sent: the server fills in the sender's slot) and out (507) of an active
    // vehicle with its record.
    void SendWsiadz(HOBJECT vehicle, int32_t player);
    void SendWysiadz(HOBJECT vehicle);
    // Hitching: a rear hitch (508; kind 1 the three-point linkage, else the
    // general hitch), a front implement or header mounted (510, implement
    // first), a rear or front hitch broken (509, 511).
    void SendZaczep(HOBJECT vehicle, HOBJECT towed, int32_t kind);
    void SendZaczepP(HOBJECT implement, HOBJECT vehicle);
    void SendOdczep(HOBJECT vehicle);
    void SendOdczepP(HOBJECT vehicle);
    // A vehicle's running values (517): its Pesel and its record's
    // SyncedState block, reliably.
    void SendTruckSynchroMulti(HOBJECT vehicle);
    // A machine action (512: 0 lower/raise, 1 pipe, 2 unload, 3 on/off, 4
    // fold) done here on the vehicle.
    void SendImplementAction(HOBJECT vehicle, int32_t action);
    // ---- Field and orchard sync (MultiFieldSync.cpp) ----
    // A tool-work item queued here goes to the other players (514: work
    // kind, field, the segment's ends, the forward axis, crop, notify flag),
    // reliably, while a multiplayer game runs.
    void SendFieldWork(uint8_t workKind, uint8_t field, const vm::Float3& a, const vm::Float3& b, const vm::Float3& c,
                       uint8_t crop, uint8_t notify);
    // The working effects of one machine pass (515): opened for the machine
    // on a field (a new opening drops an unsent batch), one entry per
    // effect (effect number, covering mark plus one, reverse; at most 126)
    // and sent reliably when it holds at least one.
    void BeginFieldCells(HOBJECT machine, uint32_t field);
    void AddFieldCell(uint32_t effect, uint8_t paint, uint8_t reverse);
    void SendFieldCells();
    // The field row bought here goes to the other players (513) with its
    // orchard flag.
    void SendBuyField(int32_t field);
    // The machine works the fields in this world (its cutting, spraying,
    // spreading, their items and batches, its state messages): where its
    // driver is (a hired worker's here), or the driver of the vehicle it
    // hangs on; an undriven machine on the host; every machine outside a
    // multiplayer game.
    bool WorksHere(HOBJECT machine) const;
    uint8_t m_bFieldCellsOpen = 0;
    MsgClientWorkingEffects_t m_FieldCells{};
    // The vehicle is driven by another player of the game: its remote-driver
    // byte (MultiRelay.cpp).
    bool IsDrivenByOtherPlayer(HOBJECT vehicle) const;

    uint8_t m_bMultiOn = 0;   // set while a multiplayer game runs
    uint8_t m_bHost = 0;      // this machine hosts the game (a guest is on and not host)
    uint8_t m_bConsoleLinesShown = 0;   // the multiplayer console lines (F5)
    int32_t m_iLocalPlayer = 0;   // the local player's index (0 outside a multiplayer game)
    // Every player slot's avatar record.
    strMultiAvatar m_Avatars[MULTI_AVATARS];
    // Update delays the multiplayer frame detects (the HUD warns of them):
    // any delay, delays waiting for packets and delays reading them.
    uint8_t m_bDelay = 0;
    uint8_t m_bWaitDelay = 0;
    uint8_t m_bReadDelay = 0;

    // ---- The frame, the console and the status panel ----
    char m_szServerName[MULTI_SERVER_NAME_CHARS] = {};   // shown as "Connected to: %s."
    char m_szConsole[MULTI_CONSOLE_LINES][MULTI_CONSOLE_CHARS] = {};   // line 0 the newest
    std::unique_ptr<CMultiClient> m_pGameClient;   // null without the online layer
    CMultiServer* m_pServer = nullptr;             // the client's listen server, copied every frame
    uint64_t m_ServerToJoin = 0;                   // the game server chosen in the menu
    uint8_t m_bShowStatus = 1;
    float m_fNamesTimer = 0.0f;                    // seconds to the host's next player names
    float m_fWarningTime = 0.0f;                   // seconds the delay flag stays on

    // ---- The host's sync of joining players and the guest's vehicle sets (MultiHostSync.cpp) ----
    // Once a frame on the host: per guest slot the game state, the field
    // list after 60 frames of its avatar, the owned vehicles one set per
    // 0.1-0.3 s, then the host's seat and the game state to everybody.
    void UpdateHostSync();
    // The game state (7), the field list (9) and one vehicle set (10) to
    // slot 1 or 2; nothing for a higher slot or without the listen server.
    void SendServerInfo(uint32_t slot);
    void SendServerInfoPol(uint32_t slot);
    void SendServerInfoPojazdu(uint32_t slot, HOBJECT vehicle);
    // The host sends the game state to every active guest (the morning after
    // a sleep, the menu closing, the tablet's services); nothing outside a
    // multiplayer game or on a guest.
    void SendServerInfoToAll();
    // Guest: a received vehicle set joins the queue (512 a world); once a
    // frame the oldest queued set is built.
    void QueueInfoPojazdu(const MsgServerInfoPojazdu& msg);
    void UpdateInfoPojazdow();
    void OnReceiveServerInfoPojazdu(uint32_t index);
    // World entry and leave: the queue empty, its count 0.
    void ClearVehicleInfoQueue();
    // The sets waiting in the queue to be built (tests).
    uint32_t QueuedInfoPojazdow() const;
    uint32_t m_dwInfoPojazdow = 0;                  // sets queued since the world was entered
    float m_fVehiclePacing[MULTI_AVATARS] = {};    // per guest slot, seconds to its next vehicle set

private:
    struct strMultiInfoPojazdu {
        uint8_t bUsed = 0;
        MsgServerInfoPojazdu Msg;
    };
    std::unique_ptr<strMultiInfoPojazdu[]> m_pInfoPojazdow;   // MAX_MULTI_INFO_POJAZDOW, made on first use

    void PlaceDrivenVehicle(uint32_t slot);
    void ForgetAvatar(uint32_t slot);
};

extern CMulti& Multi;
