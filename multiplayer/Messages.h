// The multiplayer message records: what the players of one game send each
// other, each a fixed-size record on the wire (little-endian, packed, at fixed
// offsets) and a plain record in memory.
//
// Every record has its type number (TYPE), its exact wire size (SIZE), a
// writer that fills SIZE bytes field by field (texts cut at their field's last
// byte, unused bytes zero) and one reader that fills the plain record field by
// field and checks it whole before any handler sees it: the exact size, every
// f32 and f64 finite, player slots 0 to 2, lengths and counts within their
// arrays, texts cut at their field's last byte. A record that fails is dropped
// with the reader's line for the multiplayer console.
//
// Pure functions over bytes: the multiplayer client and the listen server send
// what the writers fill and hand what arrives to RouteMessage and the readers.
#pragma once

#include "core/objects/Object.h"
#include "platform/math/VMath.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint32_t MULTI_SLOTS = 3;              // player slots 0 to 2
constexpr size_t MSG_TICKET_BYTES = 1024;        // an authentication ticket's room
constexpr size_t MSG_SERVER_NAME = 128;          // type 1's server name
constexpr size_t MSG_MESH_NAME = 128;            // type 10's mesh file names
constexpr size_t MSG_OBJECT_NAME = 32;           // type 10's engine object names
constexpr size_t MSG_PLAYER_NAME = 32;           // type 516's persona name
constexpr uint32_t MSG_FIELD_PAIRS = 160;        // type 9's field pairs
constexpr uint32_t MSG_FIELD_CELLS = 50;         // type 11's plant cells
constexpr uint32_t MSG_ORCHARD_TREES = 22;       // type 12's tree records
constexpr uint32_t MSG_TREE_WORDS = 11;          // one tree record, 32-bit words
constexpr uint32_t MSG_EFFECT_ENTRIES = 127;     // type 515's entry arrays
constexpr uint32_t MSG_EFFECT_ENTRIES_MAX = 126; // type 515's largest entry count

// The player's state: as a client sends it (strMultiPlayerUpdate, inside type
// 503) and as the listen server keeps and sends it per slot
// (strMultiPlayerState, inside type 4). Both are 324 bytes on the wire and
// differ only in where the two flag bytes sit.
struct strMultiPlayerUpdate {
    static constexpr size_t SIZE = 324;
    vm::Float3 vPosition{};          // the player object
    vm::Float3 vRearPosition{};      // the object hitched at the rear of the driven vehicle
    vm::Float3 vFrontPosition{};     // the object hitched at the front (or the header)
    vm::Float3 vRearBodyPosition{};  // the rear-hitched vehicle's second rigid body
    vm::Float3 vForward{};           // the driven vehicle, or the walking player
    vm::Float3 vRearForward{};
    vm::Float3 vFrontForward{};
    vm::Float3 vRearBodyForward{};
    uint8_t bMoving = 0;             // 1 while the walking player moves
    uint8_t bDriving = 0;            // 1 while the player drives a vehicle
    vm::Float3 vWheels[4]{};         // the driven vehicle's first four wheels
    vm::Float3 vRearWheels[4]{};     // the rear-hitched vehicle's first four wheels
    vm::Float4 qWheels[4]{};
    vm::Float4 qRearWheels[4]{};
};
struct strMultiPlayerState : strMultiPlayerUpdate {};

// Where the flag bytes and the wheel arrays sit in the two layouts.
void PutPlayerUpdate(uint8_t* out, const strMultiPlayerUpdate& update);
void GetPlayerUpdate(const uint8_t* in, strMultiPlayerUpdate* update);
void PutPlayerState(uint8_t* out, const strMultiPlayerState& state);
void GetPlayerState(const uint8_t* in, strMultiPlayerState* state);
// Every float of the state is finite.
bool IsPlayerStateFinite(const strMultiPlayerUpdate& state);

// ---- Server (or host game) to one client --------------------------------------

struct MsgServerConnectInfo_t {
    static constexpr uint32_t TYPE = 1;
    static constexpr size_t SIZE = 141;
    uint64_t ulServerId = 0;                 // the game server's identity
    uint8_t bSecure = 0;
    char szServerName[MSG_SERVER_NAME] = {};
};

// The records that hold their type alone.
template <uint32_t Type>
struct MsgTypeOnly {
    static constexpr uint32_t TYPE = Type;
    static constexpr size_t SIZE = 4;
};
using MsgServerAuthFailed_t = MsgTypeOnly<2>;
using MsgServerExiting_t = MsgTypeOnly<5>;
using MsgServerPingReply_t = MsgTypeOnly<6>;
using MsgServerInfoPola_t = MsgTypeOnly<8>;
using MsgClientConnectionAttempt_t = MsgTypeOnly<501>;
using MsgClientLeavingServer_t = MsgTypeOnly<504>;
using MsgClientPing_t = MsgTypeOnly<505>;

struct MsgServerAcceptConnection_t {
    static constexpr uint32_t TYPE = 3;
    static constexpr size_t SIZE = 8;
    uint32_t dwSlot = 0;
};

struct MsgServerWorldUpdate_t {
    static constexpr uint32_t TYPE = 4;
    static constexpr size_t SIZE = 1012;
    uint32_t dwServerState = 0;
    uint8_t bConnected[MULTI_SLOTS] = {};
    strMultiPlayerState States[MULTI_SLOTS]{};
    uint64_t ulPlayerIds[MULTI_SLOTS] = {};
};

struct MsgServerInfo_t {
    static constexpr uint32_t TYPE = 7;
    static constexpr size_t SIZE = 236;
    uint32_t dwDayOfYear = 0;
    uint32_t dwDayOfMonth = 0;
    uint32_t dwMonth = 0;
    uint32_t dwYear = 0;
    uint32_t dwCurrentPora = 0;
    float fPora = 0.0f;
    float fPoraElapsed = 0.0f;
    float fPoraBlend = 0.0f;
    float fPoraTimeMultiplier = 0.0f;
    int32_t iSiloBins[6] = {};
    float fSiloGoods[10] = {};
    int32_t iFruitUpgrades[13] = {};
    int32_t iAnimals[6] = {};
    float fDung = 0.0f;
    float fAnimalStock = 0.0f;
    float fManure = 0.0f;
    float fGrass = 0.0f;
    float fSilage = 0.0f;
    strPesel DrivenVehicles[MULTI_SLOTS] = {};
};

struct MsgServerInfoPol_t {
    static constexpr uint32_t TYPE = 9;
    static constexpr size_t SIZE = 324;
    uint8_t bBought[MSG_FIELD_PAIRS] = {};
    uint8_t bOrchard[MSG_FIELD_PAIRS] = {};
};

// One vehicle set: the vehicle, what hangs at its rear and at its front.
// Arrays of three hold vehicle, rear object, front object.
struct MsgServerInfoPojazdu {
    static constexpr uint32_t TYPE = 10;
    static constexpr size_t SIZE = 948;
    char szMesh[MSG_MESH_NAME] = {};
    char szName[MSG_OBJECT_NAME] = {};
    strPesel Pesel{};
    uint8_t bRear = 0;
    uint8_t bRearThreePoint = 0;
    char szRearMesh[MSG_MESH_NAME] = {};
    char szRearName[MSG_OBJECT_NAME] = {};
    strPesel RearPesel{};
    uint8_t bFront = 0;
    char szFrontMesh[MSG_MESH_NAME] = {};
    char szFrontName[MSG_OBJECT_NAME] = {};
    strPesel FrontPesel{};
    uint8_t bOwned[3] = {};
    vm::Float3 vPosition[3]{};
    vm::Float4 qRotation[3]{};
    float fFuel[3] = {};
    float fDirt[3] = {};
    float fWear[3] = {};
    uint8_t bWorking = 0;     // the vehicle's work state: lowered,
    uint8_t bPipeOut = 0;     // pipe out,
    uint8_t bUnloading = 0;   // unloading (CmdCtrl2On),
    uint8_t bOnOff = 0;       // on/off
    uint8_t bWorkState5 = 0;  // and the fifth work-state byte
    uint8_t bRearLights = 0;
    uint8_t bFrontLights = 0;
    uint8_t bBackLights = 0;
    float fAttach1 = 0.0f;
    float fAttach2 = 0.0f;
    double dTankFill[3] = {};
    double dTankCapacity[3] = {};
    double dBalerFill[3] = {};
    double dCargo2[3] = {};
    double dCargo[3] = {};
    int32_t iLift[3] = {};
    int32_t iBales[3] = {};
    int32_t iState1[3] = {};
    int32_t iPloughSide[3] = {};
    int32_t iState2[3] = {};
    int32_t iState3[3] = {};
    int32_t iState4[3] = {};
    int32_t iTipping[3] = {};
    int32_t iState5[3] = {};
    int32_t iState6[3] = {};
    int32_t iCargoKind[3] = {};
};

// One plant cell of a field chunk.
struct strMsgPlantCell {
    float fX = 0.0f, fY = 0.0f, fZ = 0.0f;
    uint32_t PlantFlags = 0;
    int32_t iGrowth = 0;
};

struct MsgServerSyncField_t {
    static constexpr uint32_t TYPE = 11;
    static constexpr size_t SIZE = 1016;
    uint32_t dwField = 0;
    uint32_t dwFirstCell = 0;
    uint32_t dwCells = 0;   // 1 to 50
    strMsgPlantCell Cells[MSG_FIELD_CELLS]{};
};

// Tree records as the orchard stores them, eleven 32-bit words each: words 2
// to 4 the position, 8 the angle and 9 the distance (floats); words 6 and 7
// the sender's tree and fruit objects, which the reader sets to zero.
struct MsgServerSyncOrchard_t {
    static constexpr uint32_t TYPE = 12;
    static constexpr size_t SIZE = 984;
    uint32_t dwField = 0;
    uint32_t dwFirstTree = 0;
    uint32_t dwTrees = 0;   // 1 to 22
    uint32_t Trees[MSG_ORCHARD_TREES][MSG_TREE_WORDS] = {};
};

// ---- Client to server ------------------------------------------------------------

struct MsgClientAuthTicket_t {
    static constexpr uint32_t TYPE = 502;
    static constexpr size_t SIZE = 1040;
    uint32_t dwTicketLength = 0;   // 0 to 1024
    uint8_t Ticket[MSG_TICKET_BYTES] = {};
};

struct MsgClientUpdate_t {
    static constexpr uint32_t TYPE = 503;
    static constexpr size_t SIZE = 332;
    strMultiPlayerUpdate Update{};
};

// The records of a player's slot and one vehicle: get into (506) or out of
// (507) a vehicle, unhitch at the rear (509) or at the front (511; 12 unused
// bytes follow). A client sends the slot of 506 and 507 as zero; the server
// fills in the sender's slot when it forwards them.
template <uint32_t Type, size_t Size>
struct MsgClientSlotVehicle {
    static constexpr uint32_t TYPE = Type;
    static constexpr size_t SIZE = Size;
    uint32_t dwSlot = 0;
    strPesel Vehicle{};
};
using MsgClientWsiadz_t = MsgClientSlotVehicle<506, 20>;
using MsgClientWysiadz_t = MsgClientSlotVehicle<507, 20>;
using MsgClientOdczep_t = MsgClientSlotVehicle<509, 32>;
using MsgClientOdczepP_t = MsgClientSlotVehicle<511, 32>;

struct MsgClientZaczep_t {
    static constexpr uint32_t TYPE = 508;
    static constexpr size_t SIZE = 33;
    uint32_t dwSlot = 0;
    strPesel Vehicle{};
    strPesel Towed{};
    uint8_t bThreePoint = 0;
};

struct MsgClientZaczepP_t {
    static constexpr uint32_t TYPE = 510;
    static constexpr size_t SIZE = 32;
    uint32_t dwSlot = 0;
    strPesel Vehicle{};
    strPesel Implement{};
};

struct MsgClientImplementAction_t {
    static constexpr uint32_t TYPE = 512;
    static constexpr size_t SIZE = 21;
    uint32_t dwSlot = 0;
    strPesel Machine{};
    uint8_t bAction = 0;   // 0 lower or raise, 1 pipe, 2 unload, 3 on/off, 4 fold
};

struct MsgClientBuyField_t {
    static constexpr uint32_t TYPE = 513;
    static constexpr size_t SIZE = 9;
    uint32_t dwField = 0;
    uint8_t bOrchard = 0;
};

// One tool-work item of the plant manager.
struct MsgClientFieldWork_t {
    static constexpr uint32_t TYPE = 514;
    static constexpr size_t SIZE = 44;
    uint8_t bWorkKind = 0;
    uint8_t bField = 0;
    vm::Float3 vFrom{};        // the worked segment's ends
    vm::Float3 vTo{};
    vm::Float3 vDirection{};   // the item's third point: the forward axis
    uint8_t bCrop = 0;
    uint8_t bNotify = 0;
};

struct MsgClientWorkingEffects_t {
    static constexpr uint32_t TYPE = 515;
    static constexpr size_t SIZE = 399;
    strPesel Machine{};
    uint8_t bField = 0;
    uint8_t bEntries = 0;   // 1 to 126
    uint8_t Effect[MSG_EFFECT_ENTRIES] = {};
    uint8_t Mark[MSG_EFFECT_ENTRIES] = {};      // covering mark value plus one; 0 none
    uint8_t Reverse[MSG_EFFECT_ENTRIES] = {};
};

struct MsgClientUpAndRunning_t {
    static constexpr uint32_t TYPE = 516;
    static constexpr size_t SIZE = 41;
    uint8_t bSlot = 0;
    char szName[MSG_PLAYER_NAME] = {};
    uint32_t dwColor = 0;   // 0xAARRGGBB
};

struct MsgClientTruckSynchroMulti_t {
    static constexpr uint32_t TYPE = 517;
    static constexpr size_t SIZE = 72;
    strPesel Vehicle{};
    float fFuel = 0.0f;
    int32_t iCargoKind = 0;
    double dCargo2 = 0.0;
    double dCargo = 0.0;
    double dBalerFill = 0.0;
    double dTankFill = 0.0;
    double dTankCapacity = 0.0;
    float fDirt = 0.0f;
    float fWear = 0.0f;
};

// ---- Client to client --------------------------------------------------------------

struct MsgP2PTicket_t {
    static constexpr uint32_t TYPE = 601;
    static constexpr size_t SIZE = 1040;
    uint32_t dwTicketLength = 0;   // at most 1024
    uint8_t Ticket[MSG_TICKET_BYTES] = {};
    uint64_t ulSender = 0;
};

// ---- Writers and readers ---------------------------------------------------------

// What a reader decided: whether a handler may take the record, and the line
// for the multiplayer console (empty when none). A dropped record's line is
// its type's own where it has one ("Bad server info msg\n" for 1, "Bad
// accept connection msg\n" for 3, ...), else "Bad message size: type %u, %u
// bytes\n" or, for a value out of range, "Bad message values: type %u\n". A
// record that is taken may still bring a line (type 5 of another size than 4).
// Types 2 and 8 read only their type, at any size of 4 bytes or more.
struct strMsgVerdict {
    bool bTaken = false;
    std::string Line;
};

// Each writer fills exactly MSG::SIZE bytes of `out`; each reader fills `msg`.
void WriteMessage(const MsgServerConnectInfo_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerConnectInfo_t* msg);
void WriteMessage(const MsgServerAuthFailed_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerAuthFailed_t* msg);
void WriteMessage(const MsgServerAcceptConnection_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerAcceptConnection_t* msg);
void WriteMessage(const MsgServerWorldUpdate_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerWorldUpdate_t* msg);
void WriteMessage(const MsgServerExiting_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerExiting_t* msg);
void WriteMessage(const MsgServerPingReply_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerPingReply_t* msg);
void WriteMessage(const MsgServerInfo_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerInfo_t* msg);
void WriteMessage(const MsgServerInfoPola_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerInfoPola_t* msg);
void WriteMessage(const MsgServerInfoPol_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerInfoPol_t* msg);
void WriteMessage(const MsgServerInfoPojazdu& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerInfoPojazdu* msg);
void WriteMessage(const MsgServerSyncField_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerSyncField_t* msg);
void WriteMessage(const MsgServerSyncOrchard_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerSyncOrchard_t* msg);
void WriteMessage(const MsgClientConnectionAttempt_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientConnectionAttempt_t* msg);
void WriteMessage(const MsgClientAuthTicket_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientAuthTicket_t* msg);
void WriteMessage(const MsgClientUpdate_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientUpdate_t* msg);
void WriteMessage(const MsgClientLeavingServer_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientLeavingServer_t* msg);
void WriteMessage(const MsgClientPing_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientPing_t* msg);
void WriteMessage(const MsgClientWsiadz_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientWsiadz_t* msg);
void WriteMessage(const MsgClientWysiadz_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientWysiadz_t* msg);
void WriteMessage(const MsgClientZaczep_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientZaczep_t* msg);
void WriteMessage(const MsgClientOdczep_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientOdczep_t* msg);
void WriteMessage(const MsgClientZaczepP_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientZaczepP_t* msg);
void WriteMessage(const MsgClientOdczepP_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientOdczepP_t* msg);
void WriteMessage(const MsgClientImplementAction_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientImplementAction_t* msg);
void WriteMessage(const MsgClientBuyField_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientBuyField_t* msg);
void WriteMessage(const MsgClientFieldWork_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientFieldWork_t* msg);
void WriteMessage(const MsgClientWorkingEffects_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientWorkingEffects_t* msg);
void WriteMessage(const MsgClientUpAndRunning_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientUpAndRunning_t* msg);
void WriteMessage(const MsgClientTruckSynchroMulti_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientTruckSynchroMulti_t* msg);
void WriteMessage(const MsgP2PTicket_t& msg, uint8_t* out);
strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgP2PTicket_t* msg);

// ---- Dispatch ---------------------------------------------------------------------

// Who reads a datagram: the client (from its game server: types 1 to 12 and
// 506 to 517) or the listen server (types 501 to 517).
enum class EMsgSide : uint8_t { Client, Server };

// A datagram's type and whether this side has a reader for it. A datagram
// shorter than 4 bytes and a type this side does not read bring their line
// ("Got garbage on ... socket, too short\n", "Unhandled message from
// server\n", "Invalid message %x\n").
struct strMsgRoute {
    uint32_t dwType = 0;
    bool bReader = false;
    std::string Line;
};
strMsgRoute RouteMessage(EMsgSide side, const uint8_t* data, size_t size);

// Calls visit(&record) with an empty record of the type's kind; false for a
// type without a record.
template <class Visit>
bool VisitMessageRecord(uint32_t type, Visit&& visit)
{
    auto with = [&visit](auto record) {
        visit(&record);
        return true;
    };
    switch (type) {
    case 1: return with(MsgServerConnectInfo_t{});
    case 2: return with(MsgServerAuthFailed_t{});
    case 3: return with(MsgServerAcceptConnection_t{});
    case 4: return with(MsgServerWorldUpdate_t{});
    case 5: return with(MsgServerExiting_t{});
    case 6: return with(MsgServerPingReply_t{});
    case 7: return with(MsgServerInfo_t{});
    case 8: return with(MsgServerInfoPola_t{});
    case 9: return with(MsgServerInfoPol_t{});
    case 10: return with(MsgServerInfoPojazdu{});
    case 11: return with(MsgServerSyncField_t{});
    case 12: return with(MsgServerSyncOrchard_t{});
    case 501: return with(MsgClientConnectionAttempt_t{});
    case 502: return with(MsgClientAuthTicket_t{});
    case 503: return with(MsgClientUpdate_t{});
    case 504: return with(MsgClientLeavingServer_t{});
    case 505: return with(MsgClientPing_t{});
    case 506: return with(MsgClientWsiadz_t{});
    case 507: return with(MsgClientWysiadz_t{});
    case 508: return with(MsgClientZaczep_t{});
    case 509: return with(MsgClientOdczep_t{});
    case 510: return with(MsgClientZaczepP_t{});
    case 511: return with(MsgClientOdczepP_t{});
    case 512: return with(MsgClientImplementAction_t{});
    case 513: return with(MsgClientBuyField_t{});
    case 514: return with(MsgClientFieldWork_t{});
    case 515: return with(MsgClientWorkingEffects_t{});
    case 516: return with(MsgClientUpAndRunning_t{});
    case 517: return with(MsgClientTruckSynchroMulti_t{});
    case 601: return with(MsgP2PTicket_t{});
    default: return false;
    }
}

// Runs the reader of `type` over the datagram into a record of its own and
// gives its verdict (the check a relay makes before it forwards the bytes).
// A type without a record: not taken, no line.
strMsgVerdict CheckMessage(uint32_t type, const uint8_t* data, size_t size);
