#include "multiplayer/Messages.h"

#include "core/base/LittleEndian.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// ---- Fields ---------------------------------------------------------------------

void PutU64(uint8_t* p, uint64_t v)
{
    PutU32(p, static_cast<uint32_t>(v));
    PutU32(p + 4, static_cast<uint32_t>(v >> 32));
}
uint64_t GetU64(const uint8_t* p) { return GetU32(p) | static_cast<uint64_t>(GetU32(p + 4)) << 32; }
void PutDouble(uint8_t* p, double v) { PutU64(p, std::bit_cast<uint64_t>(v)); }
double GetDouble(const uint8_t* p) { return std::bit_cast<double>(GetU64(p)); }

void PutFloat3(uint8_t* p, const vm::Float3& v)
{
    PutFloat(p, v.x);
    PutFloat(p + 4, v.y);
    PutFloat(p + 8, v.z);
}
vm::Float3 GetFloat3(const uint8_t* p) { return {GetFloat(p), GetFloat(p + 4), GetFloat(p + 8)}; }
void PutFloat4(uint8_t* p, const vm::Float4& v)
{
    PutFloat(p, v.x);
    PutFloat(p + 4, v.y);
    PutFloat(p + 8, v.z);
    PutFloat(p + 12, v.w);
}
vm::Float4 GetFloat4(const uint8_t* p) { return {GetFloat(p), GetFloat(p + 4), GetFloat(p + 8), GetFloat(p + 12)}; }

void PutPesel(uint8_t* p, const strPesel& pesel)
{
    PutU32(p, pesel.dwTime);
    PutU32(p + 4, pesel.dwRand);
    PutU32(p + 8, pesel.dwSlot);
}
strPesel GetPesel(const uint8_t* p) { return {GetU32(p), GetU32(p + 4), GetU32(p + 8)}; }

// A text into its field of `capacity` bytes: cut at the field's last byte,
// the rest zero (the buffer is zero already).
void PutText(uint8_t* p, size_t capacity, const char* text)
{
    std::memcpy(p, text, strnlen(text, capacity - 1));
}
void GetText(const uint8_t* p, size_t capacity, char* text)
{
    std::memcpy(text, p, capacity);
    text[capacity - 1] = '\0';
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(double v) { return std::isfinite(v); }
bool Finite(const vm::Float3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const vm::Float4& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z) && Finite(v.w); }
template <class T, size_t N>
bool Finite(const T (&values)[N])
{
    for (const T& v : values)
        if (!Finite(v))
            return false;
    return true;
}

// Starts a record's bytes: all zero, then its type.
template <class MSG>
void Begin(uint8_t* out)
{
    std::memset(out, 0, MSG::SIZE);
    PutU32(out, MSG::TYPE);
}

// ---- Verdicts ---------------------------------------------------------------------

// The lines a type's own failures have always written; other types report
// by the common lines below.
const char* OwnLine(uint32_t type)
{
    switch (type) {
    case 1: return "Bad server info msg\n";
    case 3: return "Bad accept connection msg\n";
    case 4: return "Bad server world update msg\n";
    case 5: return "Bad server exiting msg\n";
    case 502: return "Bad connection attempt msg\n";
    case 503: return "Bad client update msg\n";
    case 504: return "Bad leaving server msg\n";
    default: return nullptr;
    }
}

strMsgVerdict Taken() { return {true, {}}; }

strMsgVerdict BadSize(uint32_t type, size_t size)
{
    if (const char* line = OwnLine(type))
        return {false, line};
    char line[80];
    std::snprintf(line, sizeof(line), "Bad message size: type %u, %u bytes\n", type, static_cast<unsigned>(size));
    return {false, line};
}

// A record of the right size whose values fail (a non-finite number, a slot,
// length or count outside its range).
strMsgVerdict BadValues(uint32_t type)
{
    if (const char* line = OwnLine(type))
        return {false, line};
    char line[64];
    std::snprintf(line, sizeof(line), "Bad message values: type %u\n", type);
    return {false, line};
}

strMsgVerdict Verdict(uint32_t type, bool whole) { return whole ? Taken() : BadValues(type); }

// Every reader of a fixed-size record starts here: the record empty, then
// the exact size.
template <class MSG>
bool Start(size_t size, MSG* msg, strMsgVerdict* verdict)
{
    *msg = MSG{};
    if (size == MSG::SIZE)
        return true;
    *verdict = BadSize(MSG::TYPE, size);
    return false;
}

// ---- Player state ---------------------------------------------------------------

// The two layouts of the player's state: where its wheel arrays begin and
// where its two flag bytes sit.
struct strPoseLayout {
    size_t Arrays, Moving, Driving;
};
constexpr strPoseLayout UPDATE_LAYOUT{100, 96, 97};
constexpr strPoseLayout STATE_LAYOUT{96, 320, 322};

void PutPose(uint8_t* out, const strMultiPlayerUpdate& s, const strPoseLayout& layout)
{
    std::memset(out, 0, strMultiPlayerUpdate::SIZE);
    const vm::Float3* head[8] = {&s.vPosition, &s.vRearPosition, &s.vFrontPosition, &s.vRearBodyPosition,
                                 &s.vForward, &s.vRearForward, &s.vFrontForward, &s.vRearBodyForward};
    for (int i = 0; i < 8; ++i)
        PutFloat3(out + 12 * i, *head[i]);
    out[layout.Moving] = s.bMoving;
    out[layout.Driving] = s.bDriving;
    uint8_t* p = out + layout.Arrays;
    for (int w = 0; w < 4; ++w) {
        PutFloat3(p + 12 * w, s.vWheels[w]);
        PutFloat3(p + 48 + 12 * w, s.vRearWheels[w]);
        PutFloat4(p + 96 + 16 * w, s.qWheels[w]);
        PutFloat4(p + 160 + 16 * w, s.qRearWheels[w]);
    }
}

void GetPose(const uint8_t* in, strMultiPlayerUpdate* s, const strPoseLayout& layout)
{
    vm::Float3* head[8] = {&s->vPosition, &s->vRearPosition, &s->vFrontPosition, &s->vRearBodyPosition,
                           &s->vForward, &s->vRearForward, &s->vFrontForward, &s->vRearBodyForward};
    for (int i = 0; i < 8; ++i)
        *head[i] = GetFloat3(in + 12 * i);
    s->bMoving = in[layout.Moving];
    s->bDriving = in[layout.Driving];
    const uint8_t* p = in + layout.Arrays;
    for (int w = 0; w < 4; ++w) {
        s->vWheels[w] = GetFloat3(p + 12 * w);
        s->vRearWheels[w] = GetFloat3(p + 48 + 12 * w);
        s->qWheels[w] = GetFloat4(p + 96 + 16 * w);
        s->qRearWheels[w] = GetFloat4(p + 160 + 16 * w);
    }
}

// The records that carry a sender's slot take slots 0 to 2 only.
bool SlotOk(uint32_t slot) { return slot < MULTI_SLOTS; }

// Type-only records: the exact size, except that 2 and 8 read only their type
// at any size and 5 is taken at any size, writing its line first when the
// size is not 4.
template <uint32_t Type>
strMsgVerdict ReadTypeOnly(size_t size)
{
    if (size < 4)
        return BadSize(Type, size);
    if (size == 4 || Type == 2 || Type == 8)
        return Taken();
    if (Type == 5)
        return {true, OwnLine(5)};
    return BadSize(Type, size);
}

} // namespace

void PutPlayerUpdate(uint8_t* out, const strMultiPlayerUpdate& update) { PutPose(out, update, UPDATE_LAYOUT); }
void GetPlayerUpdate(const uint8_t* in, strMultiPlayerUpdate* update) { GetPose(in, update, UPDATE_LAYOUT); }
void PutPlayerState(uint8_t* out, const strMultiPlayerState& state) { PutPose(out, state, STATE_LAYOUT); }
void GetPlayerState(const uint8_t* in, strMultiPlayerState* state) { GetPose(in, state, STATE_LAYOUT); }

bool IsPlayerStateFinite(const strMultiPlayerUpdate& s)
{
    return Finite(s.vPosition) && Finite(s.vRearPosition) && Finite(s.vFrontPosition) &&
           Finite(s.vRearBodyPosition) && Finite(s.vForward) && Finite(s.vRearForward) && Finite(s.vFrontForward) &&
           Finite(s.vRearBodyForward) && Finite(s.vWheels) && Finite(s.vRearWheels) && Finite(s.qWheels) &&
           Finite(s.qRearWheels);
}

// ---- Type-only records ------------------------------------------------------------

#define TYPE_ONLY_RECORD(MSG)                                                                                   \
    void WriteMessage(const MSG&, uint8_t* out) { Begin<MSG>(out); }                                           \
    strMsgVerdict ReadMessage(const uint8_t*, size_t size, MSG*) { return ReadTypeOnly<MSG::TYPE>(size); }
TYPE_ONLY_RECORD(MsgServerAuthFailed_t)
TYPE_ONLY_RECORD(MsgServerExiting_t)
TYPE_ONLY_RECORD(MsgServerPingReply_t)
TYPE_ONLY_RECORD(MsgServerInfoPola_t)
TYPE_ONLY_RECORD(MsgClientConnectionAttempt_t)
TYPE_ONLY_RECORD(MsgClientLeavingServer_t)
TYPE_ONLY_RECORD(MsgClientPing_t)
#undef TYPE_ONLY_RECORD

// ---- 1: connect info ---------------------------------------------------------------

void WriteMessage(const MsgServerConnectInfo_t& msg, uint8_t* out)
{
    Begin<MsgServerConnectInfo_t>(out);
    PutU64(out + 4, msg.ulServerId);
    out[12] = msg.bSecure;
    PutText(out + 13, MSG_SERVER_NAME, msg.szServerName);
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerConnectInfo_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->ulServerId = GetU64(data + 4);
    msg->bSecure = data[12];
    GetText(data + 13, MSG_SERVER_NAME, msg->szServerName);
    return Taken();
}

// ---- 3: accept connection ----------------------------------------------------------

void WriteMessage(const MsgServerAcceptConnection_t& msg, uint8_t* out)
{
    Begin<MsgServerAcceptConnection_t>(out);
    PutU32(out + 4, msg.dwSlot);
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerAcceptConnection_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->dwSlot = GetU32(data + 4);
    // The slot indexes the avatar records: above 2 the record is refused.
    return Verdict(3, SlotOk(msg->dwSlot));
}

// ---- 4: world update ---------------------------------------------------------------

void WriteMessage(const MsgServerWorldUpdate_t& msg, uint8_t* out)
{
    Begin<MsgServerWorldUpdate_t>(out);
    PutU32(out + 4, msg.dwServerState);
    for (uint32_t i = 0; i < MULTI_SLOTS; ++i) {
        out[8 + i] = msg.bConnected[i];
        PutPlayerState(out + 12 + strMultiPlayerState::SIZE * i, msg.States[i]);
        PutU64(out + 988 + 8 * i, msg.ulPlayerIds[i]);
    }
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerWorldUpdate_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->dwServerState = GetU32(data + 4);
    bool finite = true;
    for (uint32_t i = 0; i < MULTI_SLOTS; ++i) {
        msg->bConnected[i] = data[8 + i];
        GetPlayerState(data + 12 + strMultiPlayerState::SIZE * i, &msg->States[i]);
        finite = finite && IsPlayerStateFinite(msg->States[i]);
        msg->ulPlayerIds[i] = GetU64(data + 988 + 8 * i);
    }
    return Verdict(4, finite);
}

// ---- 7: server info ----------------------------------------------------------------

void WriteMessage(const MsgServerInfo_t& msg, uint8_t* out)
{
    Begin<MsgServerInfo_t>(out);
    PutU32(out + 4, msg.dwDayOfYear);
    PutU32(out + 8, msg.dwDayOfMonth);
    PutU32(out + 12, msg.dwMonth);
    PutU32(out + 16, msg.dwYear);
    PutU32(out + 20, msg.dwCurrentPora);
    PutFloat(out + 24, msg.fPora);
    PutFloat(out + 28, msg.fPoraElapsed);
    PutFloat(out + 32, msg.fPoraBlend);
    PutFloat(out + 36, msg.fPoraTimeMultiplier);
    for (int i = 0; i < 6; ++i)
        PutI32(out + 40 + 4 * i, msg.iSiloBins[i]);
    for (int i = 0; i < 10; ++i)
        PutFloat(out + 64 + 4 * i, msg.fSiloGoods[i]);
    for (int i = 0; i < 13; ++i)
        PutI32(out + 104 + 4 * i, msg.iFruitUpgrades[i]);
    for (int i = 0; i < 6; ++i)
        PutI32(out + 156 + 4 * i, msg.iAnimals[i]);
    PutFloat(out + 180, msg.fDung);
    PutFloat(out + 184, msg.fAnimalStock);
    PutFloat(out + 188, msg.fManure);
    PutFloat(out + 192, msg.fGrass);
    PutFloat(out + 196, msg.fSilage);
    for (uint32_t i = 0; i < MULTI_SLOTS; ++i)
        PutPesel(out + 200 + 12 * i, msg.DrivenVehicles[i]);
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerInfo_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->dwDayOfYear = GetU32(data + 4);
    msg->dwDayOfMonth = GetU32(data + 8);
    msg->dwMonth = GetU32(data + 12);
    msg->dwYear = GetU32(data + 16);
    msg->dwCurrentPora = GetU32(data + 20);
    msg->fPora = GetFloat(data + 24);
    msg->fPoraElapsed = GetFloat(data + 28);
    msg->fPoraBlend = GetFloat(data + 32);
    msg->fPoraTimeMultiplier = GetFloat(data + 36);
    for (int i = 0; i < 6; ++i)
        msg->iSiloBins[i] = GetI32(data + 40 + 4 * i);
    for (int i = 0; i < 10; ++i)
        msg->fSiloGoods[i] = GetFloat(data + 64 + 4 * i);
    for (int i = 0; i < 13; ++i)
        msg->iFruitUpgrades[i] = GetI32(data + 104 + 4 * i);
    for (int i = 0; i < 6; ++i)
        msg->iAnimals[i] = GetI32(data + 156 + 4 * i);
    msg->fDung = GetFloat(data + 180);
    msg->fAnimalStock = GetFloat(data + 184);
    msg->fManure = GetFloat(data + 188);
    msg->fGrass = GetFloat(data + 192);
    msg->fSilage = GetFloat(data + 196);
    for (uint32_t i = 0; i < MULTI_SLOTS; ++i)
        msg->DrivenVehicles[i] = GetPesel(data + 200 + 12 * i);
    const float stocks[] = {msg->fPora, msg->fPoraElapsed, msg->fPoraBlend, msg->fPoraTimeMultiplier, msg->fDung,
                            msg->fAnimalStock, msg->fManure, msg->fGrass, msg->fSilage};
    return Verdict(7, Finite(stocks) && Finite(msg->fSiloGoods));
}

// ---- 9: bought fields --------------------------------------------------------------

void WriteMessage(const MsgServerInfoPol_t& msg, uint8_t* out)
{
    Begin<MsgServerInfoPol_t>(out);
    for (uint32_t i = 0; i < MSG_FIELD_PAIRS; ++i) {
        out[4 + 2 * i] = msg.bBought[i];
        out[5 + 2 * i] = msg.bOrchard[i];
    }
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerInfoPol_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    for (uint32_t i = 0; i < MSG_FIELD_PAIRS; ++i) {
        msg->bBought[i] = data[4 + 2 * i];
        msg->bOrchard[i] = data[5 + 2 * i];
    }
    return Taken();
}

// ---- 10: one vehicle set -----------------------------------------------------------

void WriteMessage(const MsgServerInfoPojazdu& msg, uint8_t* out)
{
    Begin<MsgServerInfoPojazdu>(out);
    PutText(out + 4, MSG_MESH_NAME, msg.szMesh);
    PutText(out + 132, MSG_OBJECT_NAME, msg.szName);
    PutPesel(out + 164, msg.Pesel);
    out[176] = msg.bRear;
    out[177] = msg.bRearThreePoint;
    PutText(out + 178, MSG_MESH_NAME, msg.szRearMesh);
    PutText(out + 306, MSG_OBJECT_NAME, msg.szRearName);
    PutPesel(out + 338, msg.RearPesel);
    out[350] = msg.bFront;
    PutText(out + 351, MSG_MESH_NAME, msg.szFrontMesh);
    PutText(out + 479, MSG_OBJECT_NAME, msg.szFrontName);
    PutPesel(out + 511, msg.FrontPesel);
    for (int i = 0; i < 3; ++i) {
        out[523 + i] = msg.bOwned[i];
        PutFloat3(out + 526 + 12 * i, msg.vPosition[i]);
        PutFloat4(out + 562 + 16 * i, msg.qRotation[i]);
        PutFloat(out + 610 + 4 * i, msg.fFuel[i]);
        PutFloat(out + 622 + 4 * i, msg.fDirt[i]);
        PutFloat(out + 634 + 4 * i, msg.fWear[i]);
        PutDouble(out + 672 + 8 * i, msg.dTankFill[i]);
        PutDouble(out + 696 + 8 * i, msg.dTankCapacity[i]);
        PutDouble(out + 720 + 8 * i, msg.dBalerFill[i]);
        PutDouble(out + 744 + 8 * i, msg.dCargo2[i]);
        PutDouble(out + 768 + 8 * i, msg.dCargo[i]);
        PutI32(out + 792 + 4 * i, msg.iLift[i]);
        PutI32(out + 804 + 4 * i, msg.iBales[i]);
        PutI32(out + 816 + 4 * i, msg.iState1[i]);
        PutI32(out + 828 + 4 * i, msg.iPloughSide[i]);
        PutI32(out + 840 + 4 * i, msg.iState2[i]);
        PutI32(out + 852 + 4 * i, msg.iState3[i]);
        PutI32(out + 864 + 4 * i, msg.iState4[i]);
        PutI32(out + 876 + 4 * i, msg.iTipping[i]);
        PutI32(out + 888 + 4 * i, msg.iState5[i]);
        PutI32(out + 924 + 4 * i, msg.iState6[i]);
        PutI32(out + 936 + 4 * i, msg.iCargoKind[i]);
    }
    out[646] = msg.bWorking;
    out[649] = msg.bPipeOut;
    out[652] = msg.bUnloading;
    out[655] = msg.bOnOff;
    out[658] = msg.bWorkState5;
    out[661] = msg.bRearLights;
    out[662] = msg.bFrontLights;
    out[663] = msg.bBackLights;
    PutFloat(out + 664, msg.fAttach1);
    PutFloat(out + 668, msg.fAttach2);
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerInfoPojazdu* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    GetText(data + 4, MSG_MESH_NAME, msg->szMesh);
    GetText(data + 132, MSG_OBJECT_NAME, msg->szName);
    msg->Pesel = GetPesel(data + 164);
    msg->bRear = data[176];
    msg->bRearThreePoint = data[177];
    GetText(data + 178, MSG_MESH_NAME, msg->szRearMesh);
    GetText(data + 306, MSG_OBJECT_NAME, msg->szRearName);
    msg->RearPesel = GetPesel(data + 338);
    msg->bFront = data[350];
    GetText(data + 351, MSG_MESH_NAME, msg->szFrontMesh);
    GetText(data + 479, MSG_OBJECT_NAME, msg->szFrontName);
    msg->FrontPesel = GetPesel(data + 511);
    for (int i = 0; i < 3; ++i) {
        msg->bOwned[i] = data[523 + i];
        msg->vPosition[i] = GetFloat3(data + 526 + 12 * i);
        msg->qRotation[i] = GetFloat4(data + 562 + 16 * i);
        msg->fFuel[i] = GetFloat(data + 610 + 4 * i);
        msg->fDirt[i] = GetFloat(data + 622 + 4 * i);
        msg->fWear[i] = GetFloat(data + 634 + 4 * i);
        msg->dTankFill[i] = GetDouble(data + 672 + 8 * i);
        msg->dTankCapacity[i] = GetDouble(data + 696 + 8 * i);
        msg->dBalerFill[i] = GetDouble(data + 720 + 8 * i);
        msg->dCargo2[i] = GetDouble(data + 744 + 8 * i);
        msg->dCargo[i] = GetDouble(data + 768 + 8 * i);
        msg->iLift[i] = GetI32(data + 792 + 4 * i);
        msg->iBales[i] = GetI32(data + 804 + 4 * i);
        msg->iState1[i] = GetI32(data + 816 + 4 * i);
        msg->iPloughSide[i] = GetI32(data + 828 + 4 * i);
        msg->iState2[i] = GetI32(data + 840 + 4 * i);
        msg->iState3[i] = GetI32(data + 852 + 4 * i);
        msg->iState4[i] = GetI32(data + 864 + 4 * i);
        msg->iTipping[i] = GetI32(data + 876 + 4 * i);
        msg->iState5[i] = GetI32(data + 888 + 4 * i);
        msg->iState6[i] = GetI32(data + 924 + 4 * i);
        msg->iCargoKind[i] = GetI32(data + 936 + 4 * i);
    }
    msg->bWorking = data[646];
    msg->bPipeOut = data[649];
    msg->bUnloading = data[652];
    msg->bOnOff = data[655];
    msg->bWorkState5 = data[658];
    msg->bRearLights = data[661];
    msg->bFrontLights = data[662];
    msg->bBackLights = data[663];
    msg->fAttach1 = GetFloat(data + 664);
    msg->fAttach2 = GetFloat(data + 668);
    const float attach[] = {msg->fAttach1, msg->fAttach2};
    const bool finite = Finite(msg->vPosition) && Finite(msg->qRotation) && Finite(msg->fFuel) &&
                        Finite(msg->fDirt) && Finite(msg->fWear) && Finite(attach) && Finite(msg->dTankFill) &&
                        Finite(msg->dTankCapacity) && Finite(msg->dBalerFill) && Finite(msg->dCargo2) &&
                        Finite(msg->dCargo);
    return Verdict(10, finite);
}

// ---- 11, 12: field and orchard chunks ------------------------------------------------

void WriteMessage(const MsgServerSyncField_t& msg, uint8_t* out)
{
    Begin<MsgServerSyncField_t>(out);
    PutU32(out + 4, msg.dwField);
    PutU32(out + 8, msg.dwFirstCell);
    PutU32(out + 12, msg.dwCells);
    for (uint32_t i = 0; i < MSG_FIELD_CELLS; ++i) {
        uint8_t* p = out + 16 + 20 * i;
        PutFloat(p, msg.Cells[i].fX);
        PutFloat(p + 4, msg.Cells[i].fY);
        PutFloat(p + 8, msg.Cells[i].fZ);
        PutU32(p + 12, msg.Cells[i].PlantFlags);
        PutI32(p + 16, msg.Cells[i].iGrowth);
    }
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerSyncField_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->dwField = GetU32(data + 4);
    msg->dwFirstCell = GetU32(data + 8);
    msg->dwCells = GetU32(data + 12);
    bool finite = true;
    for (uint32_t i = 0; i < MSG_FIELD_CELLS; ++i) {
        const uint8_t* p = data + 16 + 20 * i;
        strMsgPlantCell& cell = msg->Cells[i];
        cell = {GetFloat(p), GetFloat(p + 4), GetFloat(p + 8), GetU32(p + 12), GetI32(p + 16)};
        finite = finite && Finite(cell.fX) && Finite(cell.fY) && Finite(cell.fZ);
    }
    return Verdict(11, finite && msg->dwCells >= 1 && msg->dwCells <= MSG_FIELD_CELLS);
}

void WriteMessage(const MsgServerSyncOrchard_t& msg, uint8_t* out)
{
    Begin<MsgServerSyncOrchard_t>(out);
    PutU32(out + 4, msg.dwField);
    PutU32(out + 8, msg.dwFirstTree);
    PutU32(out + 12, msg.dwTrees);
    for (uint32_t t = 0; t < MSG_ORCHARD_TREES; ++t)
        for (uint32_t w = 0; w < MSG_TREE_WORDS; ++w)
            PutU32(out + 16 + 44 * t + 4 * w, msg.Trees[t][w]);
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgServerSyncOrchard_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->dwField = GetU32(data + 4);
    msg->dwFirstTree = GetU32(data + 8);
    msg->dwTrees = GetU32(data + 12);
    constexpr uint32_t FLOAT_WORDS[] = {2, 3, 4, 8, 9};
    bool finite = true;
    for (uint32_t t = 0; t < MSG_ORCHARD_TREES; ++t) {
        for (uint32_t w = 0; w < MSG_TREE_WORDS; ++w)
            msg->Trees[t][w] = GetU32(data + 16 + 44 * t + 4 * w);
        // The sender's engine objects mean nothing here.
        msg->Trees[t][6] = 0;
        msg->Trees[t][7] = 0;
        for (uint32_t w : FLOAT_WORDS)
            finite = finite && Finite(std::bit_cast<float>(msg->Trees[t][w]));
    }
    return Verdict(12, finite && msg->dwTrees >= 1 && msg->dwTrees <= MSG_ORCHARD_TREES);
}

// ---- 502, 601: tickets ---------------------------------------------------------------

void WriteMessage(const MsgClientAuthTicket_t& msg, uint8_t* out)
{
    Begin<MsgClientAuthTicket_t>(out);
    PutU32(out + 4, msg.dwTicketLength);
    std::memcpy(out + 8, msg.Ticket, MSG_TICKET_BYTES);
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientAuthTicket_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->dwTicketLength = GetU32(data + 4);
    std::memcpy(msg->Ticket, data + 8, MSG_TICKET_BYTES);
    return Verdict(502, msg->dwTicketLength <= MSG_TICKET_BYTES);
}

void WriteMessage(const MsgP2PTicket_t& msg, uint8_t* out)
{
    Begin<MsgP2PTicket_t>(out);
    PutU32(out + 4, msg.dwTicketLength);
    std::memcpy(out + 8, msg.Ticket, MSG_TICKET_BYTES);
    PutU64(out + 1032, msg.ulSender);
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgP2PTicket_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->dwTicketLength = GetU32(data + 4);
    std::memcpy(msg->Ticket, data + 8, MSG_TICKET_BYTES);
    msg->ulSender = GetU64(data + 1032);
    return Verdict(601, msg->dwTicketLength <= MSG_TICKET_BYTES);
}

// ---- 503: client update --------------------------------------------------------------

void WriteMessage(const MsgClientUpdate_t& msg, uint8_t* out)
{
    Begin<MsgClientUpdate_t>(out);
    PutPlayerUpdate(out + 8, msg.Update);
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientUpdate_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    GetPlayerUpdate(data + 8, &msg->Update);
    return Verdict(503, IsPlayerStateFinite(msg->Update));
}

// ---- 506 to 512: vehicle actions -----------------------------------------------------

#define SEAT_RECORD(MSG)                                                                                        \
    void WriteMessage(const MSG& msg, uint8_t* out)                                                            \
    {                                                                                                           \
        Begin<MSG>(out);                                                                                        \
        PutU32(out + 4, msg.dwSlot);                                                                            \
        PutPesel(out + 8, msg.Vehicle);                                                                         \
    }                                                                                                           \
    strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MSG* msg)                                      \
    {                                                                                                           \
        strMsgVerdict verdict;                                                                                  \
        if (!Start(size, msg, &verdict))                                                                        \
            return verdict;                                                                                     \
        msg->dwSlot = GetU32(data + 4);                                                                         \
        msg->Vehicle = GetPesel(data + 8);                                                                      \
        return Verdict(MSG::TYPE, SlotOk(msg->dwSlot));                                                         \
    }
SEAT_RECORD(MsgClientWsiadz_t)
SEAT_RECORD(MsgClientWysiadz_t)
SEAT_RECORD(MsgClientOdczep_t)
SEAT_RECORD(MsgClientOdczepP_t)
#undef SEAT_RECORD

void WriteMessage(const MsgClientZaczep_t& msg, uint8_t* out)
{
    Begin<MsgClientZaczep_t>(out);
    PutU32(out + 4, msg.dwSlot);
    PutPesel(out + 8, msg.Vehicle);
    PutPesel(out + 20, msg.Towed);
    out[32] = msg.bThreePoint;
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientZaczep_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->dwSlot = GetU32(data + 4);
    msg->Vehicle = GetPesel(data + 8);
    msg->Towed = GetPesel(data + 20);
    msg->bThreePoint = data[32];
    return Verdict(508, SlotOk(msg->dwSlot));
}

void WriteMessage(const MsgClientZaczepP_t& msg, uint8_t* out)
{
    Begin<MsgClientZaczepP_t>(out);
    PutU32(out + 4, msg.dwSlot);
    PutPesel(out + 8, msg.Vehicle);
    PutPesel(out + 20, msg.Implement);
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientZaczepP_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->dwSlot = GetU32(data + 4);
    msg->Vehicle = GetPesel(data + 8);
    msg->Implement = GetPesel(data + 20);
    return Verdict(510, SlotOk(msg->dwSlot));
}

void WriteMessage(const MsgClientImplementAction_t& msg, uint8_t* out)
{
    Begin<MsgClientImplementAction_t>(out);
    PutU32(out + 4, msg.dwSlot);
    PutPesel(out + 8, msg.Machine);
    out[20] = msg.bAction;
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientImplementAction_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->dwSlot = GetU32(data + 4);
    msg->Machine = GetPesel(data + 8);
    msg->bAction = data[20];
    return Verdict(512, SlotOk(msg->dwSlot));
}

// ---- 513 to 515: fields ----------------------------------------------------------------

void WriteMessage(const MsgClientBuyField_t& msg, uint8_t* out)
{
    Begin<MsgClientBuyField_t>(out);
    PutU32(out + 4, msg.dwField);
    out[8] = msg.bOrchard;
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientBuyField_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->dwField = GetU32(data + 4);
    msg->bOrchard = data[8];
    return Taken();
}

void WriteMessage(const MsgClientFieldWork_t& msg, uint8_t* out)
{
    Begin<MsgClientFieldWork_t>(out);
    out[4] = msg.bWorkKind;
    out[5] = msg.bField;
    PutFloat3(out + 6, msg.vFrom);
    PutFloat3(out + 18, msg.vTo);
    PutFloat3(out + 30, msg.vDirection);
    out[42] = msg.bCrop;
    out[43] = msg.bNotify;
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientFieldWork_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->bWorkKind = data[4];
    msg->bField = data[5];
    msg->vFrom = GetFloat3(data + 6);
    msg->vTo = GetFloat3(data + 18);
    msg->vDirection = GetFloat3(data + 30);
    msg->bCrop = data[42];
    msg->bNotify = data[43];
    return Verdict(514, Finite(msg->vFrom) && Finite(msg->vTo) && Finite(msg->vDirection));
}

void WriteMessage(const MsgClientWorkingEffects_t& msg, uint8_t* out)
{
    Begin<MsgClientWorkingEffects_t>(out);
    PutPesel(out + 4, msg.Machine);
    out[16] = msg.bField;
    out[17] = msg.bEntries;
    std::memcpy(out + 18, msg.Effect, MSG_EFFECT_ENTRIES);
    std::memcpy(out + 145, msg.Mark, MSG_EFFECT_ENTRIES);
    std::memcpy(out + 272, msg.Reverse, MSG_EFFECT_ENTRIES);
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientWorkingEffects_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->Machine = GetPesel(data + 4);
    msg->bField = data[16];
    msg->bEntries = data[17];
    std::memcpy(msg->Effect, data + 18, MSG_EFFECT_ENTRIES);
    std::memcpy(msg->Mark, data + 145, MSG_EFFECT_ENTRIES);
    std::memcpy(msg->Reverse, data + 272, MSG_EFFECT_ENTRIES);
    return Verdict(515, msg->bEntries >= 1 && msg->bEntries <= MSG_EFFECT_ENTRIES_MAX);
}

// ---- 516, 517 ---------------------------------------------------------------------------

void WriteMessage(const MsgClientUpAndRunning_t& msg, uint8_t* out)
{
    Begin<MsgClientUpAndRunning_t>(out);
    out[4] = msg.bSlot;
    PutText(out + 5, MSG_PLAYER_NAME, msg.szName);
    PutU32(out + 37, msg.dwColor);
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientUpAndRunning_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->bSlot = data[4];
    GetText(data + 5, MSG_PLAYER_NAME, msg->szName);
    msg->dwColor = GetU32(data + 37);
    return Verdict(516, SlotOk(msg->bSlot));
}

void WriteMessage(const MsgClientTruckSynchroMulti_t& msg, uint8_t* out)
{
    Begin<MsgClientTruckSynchroMulti_t>(out);
    PutPesel(out + 4, msg.Vehicle);
    PutFloat(out + 16, msg.fFuel);
    PutI32(out + 20, msg.iCargoKind);
    PutDouble(out + 24, msg.dCargo2);
    PutDouble(out + 32, msg.dCargo);
    PutDouble(out + 40, msg.dBalerFill);
    PutDouble(out + 48, msg.dTankFill);
    PutDouble(out + 56, msg.dTankCapacity);
    PutFloat(out + 64, msg.fDirt);
    PutFloat(out + 68, msg.fWear);
}

strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MsgClientTruckSynchroMulti_t* msg)
{
    strMsgVerdict verdict;
    if (!Start(size, msg, &verdict))
        return verdict;
    msg->Vehicle = GetPesel(data + 4);
    msg->fFuel = GetFloat(data + 16);
    msg->iCargoKind = GetI32(data + 20);
    msg->dCargo2 = GetDouble(data + 24);
    msg->dCargo = GetDouble(data + 32);
    msg->dBalerFill = GetDouble(data + 40);
    msg->dTankFill = GetDouble(data + 48);
    msg->dTankCapacity = GetDouble(data + 56);
    msg->fDirt = GetFloat(data + 64);
    msg->fWear = GetFloat(data + 68);
    const float floats[] = {msg->fFuel, msg->fDirt, msg->fWear};
    const double doubles[] = {msg->dCargo2, msg->dCargo, msg->dBalerFill, msg->dTankFill, msg->dTankCapacity};
    return Verdict(517, Finite(floats) && Finite(doubles));
}

// ---- Dispatch ----------------------------------------------------------------------------

namespace {

bool ClientReads(uint32_t type) { return (type >= 1 && type <= 12) || (type >= 506 && type <= 517); }
bool ServerReads(uint32_t type) { return type >= 501 && type <= 517; }

} // namespace

strMsgRoute RouteMessage(EMsgSide side, const uint8_t* data, size_t size)
{
    strMsgRoute route;
    const bool client = side == EMsgSide::Client;
    if (size < 4) {
        route.Line = client ? "Got garbage on client socket, too short\n" : "Got garbage on server socket, too short\n";
        return route;
    }
    route.dwType = GetU32(data);
    route.bReader = client ? ClientReads(route.dwType) : ServerReads(route.dwType);
    if (!route.bReader) {
        char line[40];
        if (client)
            std::snprintf(line, sizeof(line), "Unhandled message from server\n");
        else
            std::snprintf(line, sizeof(line), "Invalid message %x\n", route.dwType);
        route.Line = line;
    }
    return route;
}

strMsgVerdict CheckMessage(uint32_t type, const uint8_t* data, size_t size)
{
    strMsgVerdict verdict;
    VisitMessageRecord(type, [&](auto* msg) { verdict = ReadMessage(data, size, msg); });
    return verdict;
}
