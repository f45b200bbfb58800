/*
 * Converts multiplayer records to and from their wire bytes and sorts arriving datagrams by type
 * number. On the way out, WriteMessage clears the buffer, puts the type in the first four bytes
 * and lets the record's Fields list place the values from offset 4 on. On the way in, RouteMessage
 * decides from the type whether this side has a reader; ReadMessage then checks the size, fills
 * the record through the same Fields list and ends with the record's Whole check. The functions
 * share no state, so the order that matters is the one inside each read: size before bytes, values
 * before verdict.
 */
#include "multiplayer/Messages.h"

#include "core/base/LittleEndian.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// ---- Fields ---------------------------------------------------------------------

// The two directions of a record's field list: each record names its fields
// once, at their offsets, and the writer and the reader walk the same list.
class CFieldWriter {
public:
    // Holds a borrowed pointer and checks no bounds, so the buffer must have room for the whole
    // record before the first field is put.
    explicit CFieldWriter(uint8_t* out) : m_p(out) {}
    void U8(size_t at, uint8_t v) { m_p[at] = v; }
    void U32(size_t at, uint32_t v) { PutU32(m_p + at, v); }
    void I32(size_t at, int32_t v) { PutI32(m_p + at, v); }
    // The low half goes first, so the eight bytes together are little-endian like the 32-bit
    // fields.
    void U64(size_t at, uint64_t v)
    {
        PutU32(m_p + at, static_cast<uint32_t>(v));
        PutU32(m_p + at + 4, static_cast<uint32_t>(v >> 32));
    }
    void F32(size_t at, float v) { PutFloat(m_p + at, v); }
    void F64(size_t at, double v) { U64(at, std::bit_cast<uint64_t>(v)); }
    void F3(size_t at, const vm::Float3& v)
    {
        F32(at, v.x);
        F32(at + 4, v.y);
        F32(at + 8, v.z);
    }
    void F4(size_t at, const vm::Float4& v)
    {
        F32(at, v.x);
        F32(at + 4, v.y);
        F32(at + 8, v.z);
        F32(at + 12, v.w);
    }
    void Pesel(size_t at, const strPesel& v)
    {
        U32(at, v.dwTime);
        U32(at + 4, v.dwRand);
        U32(at + 8, v.dwSlot);
    }
    // A text cut at its field's last byte; the rest stays zero.
    template <size_t N>
    void Text(size_t at, const char (&text)[N])
    {
        // At most N - 1 characters are copied, so a 32-byte name field takes 31. No end mark is
        // written here: the zero after the text comes from the memset done before the field list
        // runs.
        std::memcpy(m_p + at, text, strnlen(text, N - 1));
    }
    template <size_t N>
    void Bytes(size_t at, const uint8_t (&bytes)[N])
    {
        std::memcpy(m_p + at, bytes, N);
    }

private:
    uint8_t* m_p;
};

// Offers the same method names and offsets as CFieldWriter, but takes references to fill; this is
// what lets one Fields template serve both directions. It checks no bounds either, so the size
// must be verified before a reader walks the data.
class CFieldReader {
public:
    explicit CFieldReader(const uint8_t* in) : m_p(in) {}
    void U8(size_t at, uint8_t& v) { v = m_p[at]; }
    void U32(size_t at, uint32_t& v) { v = GetU32(m_p + at); }
    void I32(size_t at, int32_t& v) { v = GetI32(m_p + at); }
    // The high half is widened before the shift; shifting it as a 32-bit value by 32 would be
    // undefined.
    void U64(size_t at, uint64_t& v) { v = GetU32(m_p + at) | static_cast<uint64_t>(GetU32(m_p + at + 4)) << 32; }
    void F32(size_t at, float& v) { v = GetFloat(m_p + at); }
    void F64(size_t at, double& v)
    {
        uint64_t bits = 0;
        U64(at, bits);
        v = std::bit_cast<double>(bits);
    }
    void F3(size_t at, vm::Float3& v)
    {
        F32(at, v.x);
        F32(at + 4, v.y);
        F32(at + 8, v.z);
    }
    void F4(size_t at, vm::Float4& v)
    {
        F32(at, v.x);
        F32(at + 4, v.y);
        F32(at + 8, v.z);
        F32(at + 12, v.w);
    }
    void Pesel(size_t at, strPesel& v)
    {
        U32(at, v.dwTime);
        U32(at + 4, v.dwRand);
        U32(at + 8, v.dwSlot);
    }
    // A text ended at its field's last byte.
    template <size_t N>
    void Text(size_t at, char (&text)[N])
    {
        // The whole field is copied, whatever it holds, and the last byte is then overwritten, so
        // a text that arrives without an end mark still ends inside its array.
        std::memcpy(text, m_p + at, N);
        text[N - 1] = '\0';
    }
    template <size_t N>
    void Bytes(size_t at, uint8_t (&bytes)[N])
    {
        std::memcpy(bytes, m_p + at, N);
    }

private:
    const uint8_t* m_p;
};

bool Finite(float v) { return std::isfinite(v); }
bool Finite(double v) { return std::isfinite(v); }
bool Finite(const vm::Float3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const vm::Float4& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z) && Finite(v.w); }
// Takes arrays of whatever has a Finite overload above, such as the Float4 wheel rotations. The
// overloads must stay above this template: lookup for a plain float would not find one declared
// later.
template <class T, size_t N>
bool Finite(const T (&values)[N])
{
    for (const T& v : values)
        if (!Finite(v))
            return false;
    return true;
}
// Every value finite.
template <class... T>
bool AllFinite(const T&... values)
{
    // Stops at the first value that fails. Arrays bind by reference and keep their length, so a
    // whole array can be passed as one argument.
    return (Finite(values) && ...);
}

// The records that carry a sender's slot take slots 0 to 2 only.
bool SlotOk(uint32_t slot) { return slot < MULTI_SLOTS; }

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

// Used for a wrong size only; a type with a line of its own gets that line, without the number of
// bytes.
strMsgVerdict BadSize(uint32_t type, size_t size)
{
    if (const char* line = OwnLine(type))
        return {false, line};
    // The longest result, with two ten-digit numbers, is 52 characters. The text is copied into
    // the verdict's string, so the local buffer may end with the function.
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

// ---- Player state ---------------------------------------------------------------

// The two layouts of the player's state: where its wheel arrays begin and
// where its two flag bytes sit.
struct strPoseLayout {
    // Offsets count from the start of the state, not of the message. The arrays take 224 bytes: in
    // the update layout they fill 100 to 323 after the flags at 96 and 97, in the state layout
    // they fill 96 to 319 with the flags behind them at 320 and 322. Both end at 324, and the
    // bytes between are unused.
    size_t Arrays, Moving, Driving;
};
constexpr strPoseLayout UPDATE_LAYOUT{100, 96, 97};
constexpr strPoseLayout STATE_LAYOUT{96, 320, 322};

// The base offset `at` lets the same list serve a state on its own (0), the one inside type 503
// (8) and the three inside type 4.
template <class IO, class S>
void PoseFields(IO& io, size_t at, S& s, const strPoseLayout& layout)
{
    // Eight vectors of 12 bytes fill offsets 0 to 95 in both layouts; only what follows differs.
    io.F3(at + 0, s.vPosition);
    io.F3(at + 12, s.vRearPosition);
    io.F3(at + 24, s.vFrontPosition);
    io.F3(at + 36, s.vRearBodyPosition);
    io.F3(at + 48, s.vForward);
    io.F3(at + 60, s.vRearForward);
    io.F3(at + 72, s.vFrontForward);
    io.F3(at + 84, s.vRearBodyForward);
    io.U8(at + layout.Moving, s.bMoving);
    io.U8(at + layout.Driving, s.bDriving);
    const size_t arrays = at + layout.Arrays;
    // Four blocks lie one after the other, each holding four wheels: positions at 0 and 48,
    // rotations at 96 and 160. Rear wheel 2, for example, has its position at 48 + 24 = 72 and its
    // rotation at 160 + 32 = 192 from the start of the arrays.
    for (size_t w = 0; w < 4; ++w) {
        io.F3(arrays + 12 * w, s.vWheels[w]);
        io.F3(arrays + 48 + 12 * w, s.vRearWheels[w]);
        io.F4(arrays + 96 + 16 * w, s.qWheels[w]);
        io.F4(arrays + 160 + 16 * w, s.qRearWheels[w]);
    }
}

// ---- Field lists ------------------------------------------------------------------
// Fields(io, record) names every field of a record at its offset after the
// type; Whole(record) is the reader's check of the filled record.

template <class IO>
void Fields(IO& io, MsgServerConnectInfo_t& m)
{
    // Fields are packed without alignment: the flag at 12 puts the text at 13, and its 128 bytes
    // end at 141, the record's SIZE.
    io.U64(4, m.ulServerId);
    io.U8(12, m.bSecure);
    io.Text(13, m.szServerName);
}
// Nothing here can fail: there are no floats, slots or counts, and the reader has already ended
// the text.
bool Whole(const MsgServerConnectInfo_t&) { return true; }

template <class IO>
void Fields(IO& io, MsgServerAcceptConnection_t& m)
{
    io.U32(4, m.dwSlot);
}
// The slot indexes the avatar records: above 2 the record is refused.
bool Whole(const MsgServerAcceptConnection_t& m) { return SlotOk(m.dwSlot); }

template <class IO>
void Fields(IO& io, MsgServerWorldUpdate_t& m)
{
    io.U32(4, m.dwServerState);
    // The flags take bytes 8 to 10 and byte 11 stays unused. The states start at 12, 336 and 660
    // and end at 984; four more unused bytes follow before the ids at 988, 996 and 1004.
    for (size_t i = 0; i < MULTI_SLOTS; ++i) {
        io.U8(8 + i, m.bConnected[i]);
        PoseFields(io, 12 + strMultiPlayerState::SIZE * i, m.States[i], STATE_LAYOUT);
        io.U64(988 + 8 * i, m.ulPlayerIds[i]);
    }
}
bool Whole(const MsgServerWorldUpdate_t& m)
{
    // All three states are checked whatever bConnected says, so one non-finite float in an
    // unconnected slot refuses the whole record.
    return IsPlayerStateFinite(m.States[0]) && IsPlayerStateFinite(m.States[1]) && IsPlayerStateFinite(m.States[2]);
}

template <class IO>
void Fields(IO& io, MsgServerInfo_t& m)
{
    io.U32(4, m.dwDayOfYear);
    io.U32(8, m.dwDayOfMonth);
    io.U32(12, m.dwMonth);
    io.U32(16, m.dwYear);
    io.U32(20, m.dwCurrentPora);
    io.F32(24, m.fPora);
    io.F32(28, m.fPoraElapsed);
    io.F32(32, m.fPoraBlend);
    io.F32(36, m.fPoraTimeMultiplier);
    // Each array's length fixes where the next one starts: 6 words from 40 end at 64, 10 from
    // there at 104, 13 at 156 and 6 at 180. Changing a count moves everything behind it and
    // changes SIZE.
    for (size_t i = 0; i < 6; ++i)
        io.I32(40 + 4 * i, m.iSiloBins[i]);
    for (size_t i = 0; i < 10; ++i)
        io.F32(64 + 4 * i, m.fSiloGoods[i]);
    for (size_t i = 0; i < 13; ++i)
        io.I32(104 + 4 * i, m.iFruitUpgrades[i]);
    for (size_t i = 0; i < 6; ++i)
        io.I32(156 + 4 * i, m.iAnimals[i]);
    io.F32(180, m.fDung);
    io.F32(184, m.fAnimalStock);
    io.F32(188, m.fManure);
    io.F32(192, m.fGrass);
    io.F32(196, m.fSilage);
    for (size_t i = 0; i < MULTI_SLOTS; ++i)
        io.Pesel(200 + 12 * i, m.DrivenVehicles[i]);
}
bool Whole(const MsgServerInfo_t& m)
{
    // Only the floats are checked; the dates, counts and vehicle identities pass as sent.
    return AllFinite(m.fPora, m.fPoraElapsed, m.fPoraBlend, m.fPoraTimeMultiplier, m.fSiloGoods, m.fDung,
                     m.fAnimalStock, m.fManure, m.fGrass, m.fSilage);
}

template <class IO>
void Fields(IO& io, MsgServerInfoPol_t& m)
{
    // The two arrays are interleaved on the wire though they are separate in memory: pair 0 sits
    // at bytes 4 and 5, pair 159 at 322 and 323, the last of the record.
    for (size_t i = 0; i < MSG_FIELD_PAIRS; ++i) {
        io.U8(4 + 2 * i, m.bBought[i]);
        io.U8(5 + 2 * i, m.bOrchard[i]);
    }
}
bool Whole(const MsgServerInfoPol_t&) { return true; }

template <class IO>
void Fields(IO& io, MsgServerInfoPojazdu& m)
{
    io.Text(4, m.szMesh);
    io.Text(132, m.szName);
    io.Pesel(164, m.Pesel);
    io.U8(176, m.bRear);
    io.U8(177, m.bRearThreePoint);
    io.Text(178, m.szRearMesh);
    io.Text(306, m.szRearName);
    io.Pesel(338, m.RearPesel);
    io.U8(350, m.bFront);
    io.Text(351, m.szFrontMesh);
    io.Text(479, m.szFrontName);
    io.Pesel(511, m.FrontPesel);
    // Every array here has three entries, so each next array starts three element sizes further
    // on: 12 bytes for 32-bit values, 24 for doubles. The integers leave a gap: iState5 ends at
    // 900 and iState6 starts at 924, with the 24 bytes between written as zero and not read.
    for (size_t i = 0; i < 3; ++i) {
        io.U8(523 + i, m.bOwned[i]);
        io.F3(526 + 12 * i, m.vPosition[i]);
        io.F4(562 + 16 * i, m.qRotation[i]);
        io.F32(610 + 4 * i, m.fFuel[i]);
        io.F32(622 + 4 * i, m.fDirt[i]);
        io.F32(634 + 4 * i, m.fWear[i]);
        io.F64(672 + 8 * i, m.dTankFill[i]);
        io.F64(696 + 8 * i, m.dTankCapacity[i]);
        io.F64(720 + 8 * i, m.dBalerFill[i]);
        io.F64(744 + 8 * i, m.dCargo2[i]);
        io.F64(768 + 8 * i, m.dCargo[i]);
        io.I32(792 + 4 * i, m.iLift[i]);
        io.I32(804 + 4 * i, m.iBales[i]);
        io.I32(816 + 4 * i, m.iState1[i]);
        io.I32(828 + 4 * i, m.iPloughSide[i]);
        io.I32(840 + 4 * i, m.iState2[i]);
        io.I32(852 + 4 * i, m.iState3[i]);
        io.I32(864 + 4 * i, m.iState4[i]);
        io.I32(876 + 4 * i, m.iTipping[i]);
        io.I32(888 + 4 * i, m.iState5[i]);
        io.I32(924 + 4 * i, m.iState6[i]);
        io.I32(936 + 4 * i, m.iCargoKind[i]);
    }
    // These five flags stand three bytes apart, at 646, 649, 652, 655 and 658. The two bytes after
    // each belong to no field: the writer leaves them zero and the reader skips them. The light
    // flags from 661 on are adjacent again.
    io.U8(646, m.bWorking);
    io.U8(649, m.bPipeOut);
    io.U8(652, m.bUnloading);
    io.U8(655, m.bOnOff);
    io.U8(658, m.bWorkState5);
    io.U8(661, m.bRearLights);
    io.U8(662, m.bFrontLights);
    io.U8(663, m.bBackLights);
    io.F32(664, m.fAttach1);
    io.F32(668, m.fAttach2);
}
bool Whole(const MsgServerInfoPojazdu& m)
{
    // The position and rotation arrays go in whole, so the entries for the rear and front objects
    // must be finite even when bRear or bFront is 0.
    return AllFinite(m.vPosition, m.qRotation, m.fFuel, m.fDirt, m.fWear, m.fAttach1, m.fAttach2, m.dTankFill,
                     m.dTankCapacity, m.dBalerFill, m.dCargo2, m.dCargo);
}

template <class IO>
void Fields(IO& io, MsgServerSyncField_t& m)
{
    io.U32(4, m.dwField);
    io.U32(8, m.dwFirstCell);
    io.U32(12, m.dwCells);
    // All 50 cells travel, however few dwCells counts; the record's size is fixed at 16 + 20 * 50
    // = 1016.
    for (size_t i = 0; i < MSG_FIELD_CELLS; ++i) {
        const size_t at = 16 + 20 * i;
        io.F32(at, m.Cells[i].fX);
        io.F32(at + 4, m.Cells[i].fY);
        io.F32(at + 8, m.Cells[i].fZ);
        io.U32(at + 12, m.Cells[i].PlantFlags);
        io.I32(at + 16, m.Cells[i].iGrowth);
    }
}
bool Whole(const MsgServerSyncField_t& m)
{
    // Cells past dwCells are checked too, so a sender must leave finite values in them; the zeros
    // of a fresh record pass.
    for (const strMsgPlantCell& cell : m.Cells)
        if (!AllFinite(cell.fX, cell.fY, cell.fZ))
            return false;
    // An empty chunk is refused, as is one that counts more cells than the array holds.
    return m.dwCells >= 1 && m.dwCells <= MSG_FIELD_CELLS;
}

template <class IO>
void Fields(IO& io, MsgServerSyncOrchard_t& m)
{
    io.U32(4, m.dwField);
    io.U32(8, m.dwFirstTree);
    io.U32(12, m.dwTrees);
    // A tree takes 11 * 4 = 44 bytes, so tree 1 starts at 60 and the last word of tree 21 is at 16
    // + 924 + 40 = 980. Words are carried as raw bits, including those that hold floats.
    for (size_t t = 0; t < MSG_ORCHARD_TREES; ++t)
        for (size_t w = 0; w < MSG_TREE_WORDS; ++w)
            io.U32(16 + 44 * t + 4 * w, m.Trees[t][w]);
}
bool Whole(const MsgServerSyncOrchard_t& m)
{
    constexpr size_t FLOAT_WORDS[] = {2, 3, 4, 8, 9};   // position, angle, distance
    // The bits are viewed as floats only for this check. As with the plant cells, all 22 trees are
    // looked at, not just the first dwTrees.
    for (const auto& tree : m.Trees)
        for (size_t w : FLOAT_WORDS)
            if (!Finite(std::bit_cast<float>(tree[w])))
                return false;
    return m.dwTrees >= 1 && m.dwTrees <= MSG_ORCHARD_TREES;
}

template <class IO>
void Fields(IO& io, MsgClientAuthTicket_t& m)
{
    // The ticket's whole 1024-byte room is copied, whatever the length says. It ends at 1032, and
    // the last eight bytes of the 1040 are unused here; type 601 has its sender there.
    io.U32(4, m.dwTicketLength);
    io.Bytes(8, m.Ticket);
}
// Length 0 is accepted. The limit keeps a handler that reads dwTicketLength bytes inside the
// Ticket array.
bool Whole(const MsgClientAuthTicket_t& m) { return m.dwTicketLength <= MSG_TICKET_BYTES; }

template <class IO>
void Fields(IO& io, MsgP2PTicket_t& m)
{
    io.U32(4, m.dwTicketLength);
    io.Bytes(8, m.Ticket);
    io.U64(1032, m.ulSender);
}
bool Whole(const MsgP2PTicket_t& m) { return m.dwTicketLength <= MSG_TICKET_BYTES; }

template <class IO>
void Fields(IO& io, MsgClientUpdate_t& m)
{
    // The state starts at 8, leaving bytes 4 to 7 unused, and ends at 332.
    PoseFields(io, 8, m.Update, UPDATE_LAYOUT);
}
bool Whole(const MsgClientUpdate_t& m) { return IsPlayerStateFinite(m.Update); }

// One list serves types 506, 507, 509 and 511, which differ only in TYPE and SIZE. Its fields end
// at byte 20, so the longer two go out with zeros behind them.
template <class IO, uint32_t Type, size_t Size>
void Fields(IO& io, MsgClientSlotVehicle<Type, Size>& m)
{
    io.U32(4, m.dwSlot);
    io.Pesel(8, m.Vehicle);
}
template <uint32_t Type, size_t Size>
bool Whole(const MsgClientSlotVehicle<Type, Size>& m)
{
    return SlotOk(m.dwSlot);
}

template <class IO>
void Fields(IO& io, MsgClientZaczep_t& m)
{
    io.U32(4, m.dwSlot);
    io.Pesel(8, m.Vehicle);
    io.Pesel(20, m.Towed);
    io.U8(32, m.bThreePoint);
}
bool Whole(const MsgClientZaczep_t& m) { return SlotOk(m.dwSlot); }

template <class IO>
void Fields(IO& io, MsgClientZaczepP_t& m)
{
    io.U32(4, m.dwSlot);
    io.Pesel(8, m.Vehicle);
    io.Pesel(20, m.Implement);
}
bool Whole(const MsgClientZaczepP_t& m) { return SlotOk(m.dwSlot); }

template <class IO>
void Fields(IO& io, MsgClientImplementAction_t& m)
{
    io.U32(4, m.dwSlot);
    io.Pesel(8, m.Machine);
    io.U8(20, m.bAction);
}
bool Whole(const MsgClientImplementAction_t& m) { return SlotOk(m.dwSlot); }

template <class IO>
void Fields(IO& io, MsgClientBuyField_t& m)
{
    io.U32(4, m.dwField);
    io.U8(8, m.bOrchard);
}
bool Whole(const MsgClientBuyField_t&) { return true; }

template <class IO>
void Fields(IO& io, MsgClientFieldWork_t& m)
{
    io.U8(4, m.bWorkKind);
    io.U8(5, m.bField);
    // The two leading bytes put the three points at 6, 18 and 30, off any four-byte boundary; the
    // wire layout is not the layout of the struct in memory.
    io.F3(6, m.vFrom);
    io.F3(18, m.vTo);
    io.F3(30, m.vDirection);
    io.U8(42, m.bCrop);
    io.U8(43, m.bNotify);
}
bool Whole(const MsgClientFieldWork_t& m) { return AllFinite(m.vFrom, m.vTo, m.vDirection); }

template <class IO>
void Fields(IO& io, MsgClientWorkingEffects_t& m)
{
    io.Pesel(4, m.Machine);
    io.U8(16, m.bField);
    io.U8(17, m.bEntries);
    // Three arrays of 127 bytes follow each other from 18, 145 and 272 and end at 399.
    io.Bytes(18, m.Effect);
    io.Bytes(145, m.Mark);
    io.Bytes(272, m.Reverse);
}
bool Whole(const MsgClientWorkingEffects_t& m) { return m.bEntries >= 1 && m.bEntries <= MSG_EFFECT_ENTRIES_MAX; }

template <class IO>
void Fields(IO& io, MsgClientUpAndRunning_t& m)
{
    io.U8(4, m.bSlot);
    io.Text(5, m.szName);
    io.U32(37, m.dwColor);
}
// The slot is a single byte on the wire and widens to 32 bits for the common slot check.
bool Whole(const MsgClientUpAndRunning_t& m) { return SlotOk(m.bSlot); }

template <class IO>
void Fields(IO& io, MsgClientTruckSynchroMulti_t& m)
{
    io.Pesel(4, m.Vehicle);
    io.F32(16, m.fFuel);
    io.I32(20, m.iCargoKind);
    io.F64(24, m.dCargo2);
    io.F64(32, m.dCargo);
    io.F64(40, m.dBalerFill);
    io.F64(48, m.dTankFill);
    io.F64(56, m.dTankCapacity);
    io.F32(64, m.fDirt);
    io.F32(68, m.fWear);
}
bool Whole(const MsgClientTruckSynchroMulti_t& m)
{
    return AllFinite(m.fFuel, m.dCargo2, m.dCargo, m.dBalerFill, m.dTankFill, m.dTankCapacity, m.fDirt, m.fWear);
}

// What a reader does to a filled record before its check: most nothing; an
// orchard chunk drops the sender's tree and fruit objects (words 6 and 7),
// which mean nothing here.
template <class MSG>
void AfterRead(MSG&)
{
}
// Overload resolution prefers this plain function to the template above. It must stay ahead of
// ReadRecord: declared later, it would not be found and the template that does nothing would be
// used silently.
void AfterRead(MsgServerSyncOrchard_t& m)
{
    for (auto& tree : m.Trees) {
        tree[6] = 0;
        tree[7] = 0;
    }
}

// ---- Writing and reading a record ---------------------------------------------------

template <class MSG>
void WriteRecord(const MSG& msg, uint8_t* out)
{
    // The field lists skip unused bytes and the ends of short texts, so without this clearing the
    // buffer's earlier contents would be sent in them.
    std::memset(out, 0, MSG::SIZE);
    PutU32(out, MSG::TYPE);
    MSG fields = msg;   // the field lists take records to fill as well as to write
    CFieldWriter writer(out);
    Fields(writer, fields);
}

// The record's Fields and Whole must be declared above this template to be found. The message type
// in the data is not compared with MSG::TYPE; choosing the right record is up to the caller.
template <class MSG>
strMsgVerdict ReadRecord(const uint8_t* data, size_t size, MSG* msg)
{
    *msg = MSG{};
    // Must come before any field is read, since CFieldReader trusts its offsets. On a wrong size
    // the record keeps its defaults.
    if (size != MSG::SIZE)
        return BadSize(MSG::TYPE, size);
    CFieldReader reader(data);
    Fields(reader, *msg);
    AfterRead(*msg);
    // A record refused here stays filled with the values that failed, so callers must go by bTaken
    // and not by the record's contents.
    return Whole(*msg) ? Taken() : BadValues(MSG::TYPE);
}

// Type-only records: the exact size, except that 2 and 8 read only their type
// at any size and 5 is taken at any size, writing its line first when the
// size is not 4.
template <uint32_t Type>
strMsgVerdict ReadTypeOnly(size_t size)
{
    // Too short even for a type number, so this is refused for every type, including 2, 5 and 8.
    if (size < 4)
        return BadSize(Type, size);
    if (size == 4 || Type == 2 || Type == 8)
        return Taken();
    // With type 5, 12 bytes give a verdict that is taken and still carries a line; 3 bytes give
    // the same line but are refused above.
    if (Type == 5)
        return {true, OwnLine(5)};
    return BadSize(Type, size);
}

} // namespace

// Writes the bare state without a type number, so `out` needs 324 bytes and the offsets start at
// 0.
void PutPlayerUpdate(uint8_t* out, const strMultiPlayerUpdate& update)
{
    std::memset(out, 0, strMultiPlayerUpdate::SIZE);
    strMultiPlayerUpdate fields = update;
    CFieldWriter writer(out);
    PoseFields(writer, 0, fields, UPDATE_LAYOUT);
}
void GetPlayerUpdate(const uint8_t* in, strMultiPlayerUpdate* update)
{
    // There is no size argument and no check of the values: `in` must hold 324 bytes, and a caller
    // that needs finite floats asks IsPlayerStateFinite afterwards.
    CFieldReader reader(in);
    PoseFields(reader, 0, *update, UPDATE_LAYOUT);
}
void PutPlayerState(uint8_t* out, const strMultiPlayerState& state)
{
    std::memset(out, 0, strMultiPlayerState::SIZE);
    strMultiPlayerState fields = state;
    CFieldWriter writer(out);
    // Must be paired with GetPlayerState. Read with the update layout, the flags would come from
    // bytes 96 and 97, which here belong to the first wheel's position.
    PoseFields(writer, 0, fields, STATE_LAYOUT);
}
void GetPlayerState(const uint8_t* in, strMultiPlayerState* state)
{
    CFieldReader reader(in);
    PoseFields(reader, 0, *state, STATE_LAYOUT);
}

// Takes the base type, so it serves the per-slot strMultiPlayerState as well. The two flag bytes
// are not looked at.
bool IsPlayerStateFinite(const strMultiPlayerUpdate& s)
{
    return AllFinite(s.vPosition, s.vRearPosition, s.vFrontPosition, s.vRearBodyPosition, s.vForward, s.vRearForward,
                     s.vFrontForward, s.vRearBodyForward, s.vWheels, s.vRearWheels, s.qWheels, s.qRearWheels);
}

// Defines the WriteMessage and ReadMessage pair that the header declares for a record without
// fields. The reader ignores the data pointer, because the size alone decides.
#define TYPE_ONLY_RECORD(MSG)                                                                                   \
    void WriteMessage(const MSG&, uint8_t* out)                                                                \
    {                                                                                                           \
        std::memset(out, 0, MSG::SIZE);                                                                         \
        PutU32(out, MSG::TYPE);                                                                                 \
    }                                                                                                           \
    strMsgVerdict ReadMessage(const uint8_t*, size_t size, MSG* msg)                                           \
    {                                                                                                           \
        *msg = MSG{};                                                                                           \
        return ReadTypeOnly<MSG::TYPE>(size);                                                                   \
    }
// A new record needs a line in this list or the next, its declarations and a VisitMessageRecord
// case in the header, and a place in the type ranges below. As an example of the output,
// MsgServerPingReply_t writes the bytes 6, 0, 0, 0.
TYPE_ONLY_RECORD(MsgServerAuthFailed_t)
TYPE_ONLY_RECORD(MsgServerExiting_t)
TYPE_ONLY_RECORD(MsgServerPingReply_t)
TYPE_ONLY_RECORD(MsgServerInfoPola_t)
TYPE_ONLY_RECORD(MsgClientConnectionAttempt_t)
TYPE_ONLY_RECORD(MsgClientLeavingServer_t)
TYPE_ONLY_RECORD(MsgClientPing_t)
#undef TYPE_ONLY_RECORD

#define FIELD_RECORD(MSG)                                                                                       \
    void WriteMessage(const MSG& msg, uint8_t* out) { WriteRecord(msg, out); }                                 \
    strMsgVerdict ReadMessage(const uint8_t* data, size_t size, MSG* msg) { return ReadRecord(data, size, msg); }
FIELD_RECORD(MsgServerConnectInfo_t)
FIELD_RECORD(MsgServerAcceptConnection_t)
FIELD_RECORD(MsgServerWorldUpdate_t)
FIELD_RECORD(MsgServerInfo_t)
FIELD_RECORD(MsgServerInfoPol_t)
FIELD_RECORD(MsgServerInfoPojazdu)
FIELD_RECORD(MsgServerSyncField_t)
FIELD_RECORD(MsgServerSyncOrchard_t)
FIELD_RECORD(MsgClientAuthTicket_t)
FIELD_RECORD(MsgClientUpdate_t)
FIELD_RECORD(MsgClientWsiadz_t)
FIELD_RECORD(MsgClientWysiadz_t)
FIELD_RECORD(MsgClientZaczep_t)
FIELD_RECORD(MsgClientOdczep_t)
FIELD_RECORD(MsgClientZaczepP_t)
FIELD_RECORD(MsgClientOdczepP_t)
FIELD_RECORD(MsgClientImplementAction_t)
FIELD_RECORD(MsgClientBuyField_t)
FIELD_RECORD(MsgClientFieldWork_t)
FIELD_RECORD(MsgClientWorkingEffects_t)
FIELD_RECORD(MsgClientUpAndRunning_t)
FIELD_RECORD(MsgClientTruckSynchroMulti_t)
FIELD_RECORD(MsgP2PTicket_t)
#undef FIELD_RECORD

// ---- Dispatch ----------------------------------------------------------------------------

namespace {

// The client also reads 506 to 517, the player actions that the server forwards. 501 to 505 are
// left to the server alone, and 601 is in neither range, so RouteMessage finds no reader for it on
// either side.
bool ClientReads(uint32_t type) { return (type >= 1 && type <= 12) || (type >= 506 && type <= 517); }
bool ServerReads(uint32_t type) { return type >= 501 && type <= 517; }

} // namespace

strMsgRoute RouteMessage(EMsgSide side, const uint8_t* data, size_t size)
{
    strMsgRoute route;
    const bool client = side == EMsgSide::Client;
    // Must precede GetU32, which needs four bytes. The route then returns with type 0 and no
    // reader.
    if (size < 4) {
        route.Line = client ? "Got garbage on client socket, too short\n" : "Got garbage on server socket, too short\n";
        return route;
    }
    route.dwType = GetU32(data);
    // Only the type is judged here; a datagram with a reader may still fail on its size or values
    // in ReadMessage.
    route.bReader = client ? ClientReads(route.dwType) : ServerReads(route.dwType);
    if (!route.bReader && client) {
        route.Line = "Unhandled message from server\n";
    } else if (!route.bReader) {
        // The type is printed in hexadecimal, so 601 appears as "Invalid message 259". With eight
        // digits the text is 25 characters and fits the buffer.
        char line[32];
        std::snprintf(line, sizeof(line), "Invalid message %x\n", route.dwType);
        route.Line = line;
    }
    return route;
}

strMsgVerdict CheckMessage(uint32_t type, const uint8_t* data, size_t size)
{
    strMsgVerdict verdict;
    // The visitor supplies an empty record of the right kind, and its type selects the ReadMessage
    // overload. The record ends with the visit, so only the verdict is kept; for an unknown type
    // the lambda does not run and the default verdict, not taken, is returned.
    VisitMessageRecord(type, [&](auto* msg) { verdict = ReadMessage(data, size, msg); });
    return verdict;
}
