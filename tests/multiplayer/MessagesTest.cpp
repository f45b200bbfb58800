// The multiplayer message records: sizes, byte images written by hand from the
// records' offsets, and the readers' verdicts with their console lines.
#include "multiplayer/Messages.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// A record's bytes as the wire carries them, placed by hand at literal offsets.
class Image {
public:
    // Every byte starts at zero, so an offset a test leaves unset is an expectation too: the
    // writer must put zero in gaps and in fields without a value.
    explicit Image(size_t size) : m_Bytes(size, 0) {}
    // The setters return the image so that calls chain, and they go through at(), so an offset
    // past the record's size throws and fails the test instead of writing outside the buffer.
    Image& U8(size_t at, uint8_t v)
    {
        m_Bytes.at(at) = v;
        return *this;
    }
    // Least significant byte first, by shifting, so the image is the same whatever the host's byte
    // order. Type 503 is 0x1F7 and becomes F7 01 00 00.
    Image& U32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
        return *this;
    }
    Image& U64(size_t at, uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            m_Bytes.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
        return *this;
    }
    // The float's bit pattern goes through the integer setter, which keeps one byte order for all
    // fields and lets NaN and infinity be placed unchanged.
    Image& F32(size_t at, float v) { return U32(at, std::bit_cast<uint32_t>(v)); }
    Image& F64(size_t at, double v) { return U64(at, std::bit_cast<uint64_t>(v)); }
    // Copies the characters without the terminator; the zero fill ends the text, so the bytes
    // after it must not have been set before.
    Image& Text(size_t at, const char* text)
    {
        for (size_t i = 0; text[i]; ++i)
            m_Bytes.at(at + i) = static_cast<uint8_t>(text[i]);
        return *this;
    }
    const uint8_t* Data() const { return m_Bytes.data(); }
    size_t Size() const { return m_Bytes.size(); }
    std::vector<uint8_t> Bytes() const { return m_Bytes; }
    // Gives a copy cut short or extended with zeros and leaves the image as it was, so one valid
    // image can serve for many wrong sizes.
    std::vector<uint8_t> Resized(size_t size) const
    {
        std::vector<uint8_t> bytes = m_Bytes;
        bytes.resize(size, 0);
        return bytes;
    }

private:
    std::vector<uint8_t> m_Bytes;
};

// The buffer is filled with 0xCD before the write. A byte the writer skips keeps that value and
// differs from the zero in the hand image, so unwritten padding shows up as a failure.
template <class MSG>
std::vector<uint8_t> Written(const MSG& msg)
{
    std::vector<uint8_t> bytes(MSG::SIZE, 0xCD);
    WriteMessage(msg, bytes.data());
    return bytes;
}

// The record's writer gives the hand image, and its reader takes the image
// and gives back every field the writer places (so a field read from the
// wrong offset shows).
template <class MSG>
void ExpectGolden(const MSG& record, const Image& image)
{
    // The writer is compared with the hand image first. The last check below writes the read
    // record again, so it relies on this one: with a correct writer, a difference there comes from
    // the reader.
    EXPECT_EQ(Written(record), image.Bytes()) << "type " << MSG::TYPE;
    MSG read;
    // An accepted record must also carry an empty console line, which is why both parts of the
    // verdict are checked.
    const strMsgVerdict verdict = ReadMessage(image.Data(), image.Size(), &read);
    EXPECT_TRUE(verdict.bTaken) << "type " << MSG::TYPE;
    EXPECT_EQ(verdict.Line, "") << "type " << MSG::TYPE;
    EXPECT_EQ(Written(read), image.Bytes()) << "type " << MSG::TYPE;
}

// A distinct value for the float at a Part offset.
float At(size_t offset) { return static_cast<float>(offset) + 0.25f; }
// Components lie 4 bytes apart, so At3(100) is 100.25, 104.25, 108.25. Quarter fractions at these
// small values are exact in a float, so tests may compare with equality.
vm::Float3 At3(size_t offset) { return {At(offset), At(offset + 4), At(offset + 8)}; }
vm::Float4 At4(size_t offset) { return {At(offset), At(offset + 4), At(offset + 8), At(offset + 12)}; }

// The player's state with every float valued by its offset in the client's
// layout and its two flags; and its two images.
strMultiPlayerUpdate Pose()
{
    strMultiPlayerUpdate s;
    // The order of this table is the order on the wire: entry i starts at byte 12 * i, so the
    // eight vectors fill bytes 0 to 95 and vRearBodyForward starts at 84.
    vm::Float3* head[8] = {&s.vPosition, &s.vRearPosition, &s.vFrontPosition, &s.vRearBodyPosition,
                           &s.vForward, &s.vRearForward, &s.vFrontForward, &s.vRearBodyForward};
    for (int i = 0; i < 8; ++i)
        *head[i] = At3(12 * i);
    s.bMoving = 1;
    s.bDriving = 2;   // a value of its own, so that swapped flags show
    for (int w = 0; w < 4; ++w) {
        // The four wheel arrays follow each other without gaps: two of 4 * 12 = 48 bytes at 100
        // and 148, then two of 4 * 16 = 64 bytes at 196 and 260, which end at 324.
        s.vWheels[w] = At3(100 + 12 * w);
        s.vRearWheels[w] = At3(148 + 12 * w);
        s.qWheels[w] = At4(196 + 16 * w);
        s.qRearWheels[w] = At4(260 + 16 * w);
    }
    return s;
}
// In the client's layout: flags at 96 and 97, wheels from 100.
void PutUpdateImage(Image& image, size_t at)
{
    // The loop covers the eight leading vectors, 24 floats in all. The parameter at shifts the
    // whole block, so the same helper serves a bare state and one inside a message.
    for (size_t off = 0; off < 96; off += 4)
        image.F32(at + off, At(off));
    // Bytes 98 and 99 are left at zero. They fill the gap up to the wheels at 100, and the writer
    // has to clear them.
    image.U8(at + 96, 1).U8(at + 97, 2);
    for (size_t off = 100; off < 324; off += 4)
        image.F32(at + off, At(off));
}
// In the server's layout: wheels from 96, flags at 320 and 322.
void PutStateImage(Image& image, size_t at)
{
    // The first 96 bytes are the same in both layouts; the two differ only from there on.
    for (size_t off = 0; off < 96; off += 4)
        image.F32(at + off, At(off));
    // Values stay named after the client's offsets, since Pose() fills the record that way. Byte
    // 96 here holds At(100), and the last float, at 316, holds At(320).
    for (size_t off = 96; off < 320; off += 4)
        image.F32(at + off, At(off + 4));   // the client's offset is 4 further on
    // The flags sit two bytes apart, so bytes 321 and 323 stay zero.
    image.U8(at + 320, 1).U8(at + 322, 2);
}

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// ---- Sizes and offsets -------------------------------------------------------------

TEST(MessageRecords, TypesAndSizes)
{
    // Pairs what the record declares with the literal expected, so a changed constant fails here
    // even if the writer and reader agree with each other.
    struct Row {
        uint32_t type;
        size_t size;
        uint32_t expectType;
        size_t expectSize;
    };
// Reads TYPE and SIZE from the record named in the row, so a row can't pair one record's type with
// another's size.
#define ROW(MSG, type, size) Row{MSG::TYPE, MSG::SIZE, type, size}
    // The sizes are those of the wire, not of the C++ structs, and several are odd because nothing
    // pads the end. For type 515 it is 4 for the type, 12 for the machine, 2 single bytes and 3 *
    // 127 for the arrays: 399.
    const Row rows[] = {
        ROW(MsgServerConnectInfo_t, 1, 141),       ROW(MsgServerAuthFailed_t, 2, 4),
        ROW(MsgServerAcceptConnection_t, 3, 8),    ROW(MsgServerWorldUpdate_t, 4, 1012),
        ROW(MsgServerExiting_t, 5, 4),             ROW(MsgServerPingReply_t, 6, 4),
        ROW(MsgServerInfo_t, 7, 236),              ROW(MsgServerInfoPola_t, 8, 4),
        ROW(MsgServerInfoPol_t, 9, 324),           ROW(MsgServerInfoPojazdu, 10, 948),
        ROW(MsgServerSyncField_t, 11, 1016),       ROW(MsgServerSyncOrchard_t, 12, 984),
        ROW(MsgClientConnectionAttempt_t, 501, 4), ROW(MsgClientAuthTicket_t, 502, 1040),
        ROW(MsgClientUpdate_t, 503, 332),          ROW(MsgClientLeavingServer_t, 504, 4),
        ROW(MsgClientPing_t, 505, 4),              ROW(MsgClientWsiadz_t, 506, 20),
        ROW(MsgClientWysiadz_t, 507, 20),          ROW(MsgClientZaczep_t, 508, 33),
        ROW(MsgClientOdczep_t, 509, 32),           ROW(MsgClientZaczepP_t, 510, 32),
        ROW(MsgClientOdczepP_t, 511, 32),          ROW(MsgClientImplementAction_t, 512, 21),
        ROW(MsgClientBuyField_t, 513, 9),          ROW(MsgClientFieldWork_t, 514, 44),
        ROW(MsgClientWorkingEffects_t, 515, 399),  ROW(MsgClientUpAndRunning_t, 516, 41),
        ROW(MsgClientTruckSynchroMulti_t, 517, 72), ROW(MsgP2PTicket_t, 601, 1040),
    };
#undef ROW
    for (const Row& row : rows) {
        EXPECT_EQ(row.type, row.expectType);
        EXPECT_EQ(row.size, row.expectSize) << "type " << row.type;
    }
    EXPECT_EQ(strMultiPlayerUpdate::SIZE, 324u);
}

// The player's state: the two flag layouts around the same positions.
TEST(MessageRecords, PlayerStateLayouts)
{
    const strMultiPlayerUpdate pose = Pose();
    Image update(324);
    PutUpdateImage(update, 0);
    // Filled with 0xCD so that the two gap bytes at 98 and 99 pass only if the writer really
    // clears them.
    std::vector<uint8_t> bytes(324, 0xCD);
    PutPlayerUpdate(bytes.data(), pose);
    EXPECT_EQ(bytes, update.Bytes());

    Image state(324);
    PutStateImage(state, 0);
    // The buffer still holds the client layout on purpose. Bytes 321 and 323 were part of the
    // float At(320) and are not zero, so the state writer must overwrite them for the comparison
    // to hold.
    PutPlayerState(bytes.data(), strMultiPlayerState{pose});
    EXPECT_EQ(bytes, state.Bytes());

    strMultiPlayerState read;
    GetPlayerState(state.Data(), &read);
    EXPECT_EQ(read.bMoving, 1);
    EXPECT_EQ(read.bDriving, 2);
    // The first wheel float is at byte 96 in this layout but carries the value named after the
    // client's 100; the last one is at 316 and carries At(320). A reader using the client's
    // offsets would be 4 bytes off.
    EXPECT_EQ(read.vWheels[0].x, At(100));
    EXPECT_EQ(read.qRearWheels[3].w, At(320));
    strMultiPlayerUpdate readUpdate;
    GetPlayerUpdate(update.Data(), &readUpdate);
    // Offset 92 is the last float before the flags and 196 the first quaternion float, so the two
    // checks cover both sides of the flag bytes.
    EXPECT_EQ(readUpdate.vRearBodyForward.z, At(92));
    EXPECT_EQ(readUpdate.qWheels[0].x, At(196));
}

// ---- Golden records ------------------------------------------------------------------

TEST(MessageRecords, ServerToClientGolden)
{
    MsgServerConnectInfo_t info;
    // Eight different bytes, so a swapped byte order or a half written twice would change the
    // image.
    info.ulServerId = 0x1122334455667788ull;
    info.bSecure = 1;
    std::strcpy(info.szServerName, "Farm: Ann");
    // The flag at 12 pushes the text to the odd offset 13. With 128 bytes for the name the record
    // ends at 141.
    ExpectGolden(info, Image(141).U32(0, 1).U64(4, 0x1122334455667788ull).U8(12, 1).Text(13, "Farm: Ann"));

    // Type 3 byte by byte: 03 00 00 00, slot 2.
    MsgServerAcceptConnection_t accept;
    accept.dwSlot = 2;
    const std::vector<uint8_t> acceptBytes = {3, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(Written(accept), acceptBytes);

    MsgServerWorldUpdate_t world;
    world.dwServerState = 2;
    // Slots 0 and 2 are marked and slot 1 is not, so a writer that shifts or merges the three flag
    // bytes at 8 to 10 is noticed. Byte 11 stays zero.
    world.bConnected[0] = 1;
    world.bConnected[2] = 1;
    Image worldImage(1012);
    worldImage.U32(0, 4).U32(4, 2).U8(8, 1).U8(10, 1);
    for (int i = 0; i < 3; ++i) {
        // Each slot's state is expected on the wire, including that of slot 1, which is not marked
        // as connected. The states end at 12 + 3 * 324 = 984, and four zero bytes follow before
        // the ids at 988.
        world.States[i] = strMultiPlayerState{Pose()};
        world.ulPlayerIds[i] = 0xA000000000000000ull + i;
        PutStateImage(worldImage, 12 + 324 * i);
        worldImage.U64(988 + 8 * i, 0xA000000000000000ull + i);
    }
    ExpectGolden(world, worldImage);

    MsgServerInfo_t server;
    Image serverImage(236);
    serverImage.U32(0, 7);
    // Neighbouring integers get different values, so two swapped fields can't cancel out in the
    // comparison.
    server.dwDayOfYear = 181;
    server.dwDayOfMonth = 30;
    server.dwMonth = 5;
    server.dwYear = 3;
    server.dwCurrentPora = 17;
    serverImage.U32(4, 181).U32(8, 30).U32(12, 5).U32(16, 3).U32(20, 17);
    server.fPora = At(24);
    server.fPoraElapsed = At(28);
    server.fPoraBlend = At(32);
    server.fPoraTimeMultiplier = At(36);
    for (size_t off = 24; off < 40; off += 4)
        serverImage.F32(off, At(off));
    for (int i = 0; i < 6; ++i) {
        // Negative counts check that the sign survives: -1 travels as FF FF FF FF. The bins take
        // 40 to 63 and the animals 156 to 179, and the two loops below fill the bytes between
        // them.
        server.iSiloBins[i] = -1 - i;
        serverImage.U32(40 + 4 * i, static_cast<uint32_t>(-1 - i));
        server.iAnimals[i] = 600 + i;
        serverImage.U32(156 + 4 * i, 600 + i);
    }
    for (int i = 0; i < 10; ++i) {
        server.fSiloGoods[i] = At(64 + 4 * i);
        serverImage.F32(64 + 4 * i, At(64 + 4 * i));
    }
    for (int i = 0; i < 13; ++i) {
        server.iFruitUpgrades[i] = 100 + i;
        serverImage.U32(104 + 4 * i, 100 + i);
    }
    server.fDung = At(180);
    server.fAnimalStock = At(184);
    server.fManure = At(188);
    server.fGrass = At(192);
    server.fSilage = At(196);
    for (size_t off = 180; off < 200; off += 4)
        serverImage.F32(off, At(off));
    // The middle entry is left out, so bytes 212 to 223 must be zero; entries are 12 bytes apart
    // from 200.
    server.DrivenVehicles[0] = {0x10, 0x11, 0x12};
    server.DrivenVehicles[2] = {0x30, 0x31, 0x32};
    serverImage.U32(200, 0x10).U32(204, 0x11).U32(208, 0x12).U32(224, 0x30).U32(228, 0x31).U32(232, 0x32);
    ExpectGolden(server, serverImage);

    ExpectGolden(MsgServerInfoPola_t{}, Image(4).U32(0, 8));
    MsgServerInfoPol_t fields;
    // The two flags of a field are interleaved, not held in two blocks: bBought[i] is at 4 + 2 * i
    // and bOrchard[i] at 5 + 2 * i. So index 159 gives 322 and orchard 7 gives 19. The first and
    // last entries pin both ends of the table.
    fields.bBought[0] = 1;
    fields.bOrchard[0] = 1;
    fields.bBought[159] = 1;
    fields.bOrchard[7] = 1;
    ExpectGolden(fields, Image(324).U32(0, 9).U8(4, 1).U8(5, 1).U8(322, 1).U8(19, 1));

    MsgServerSyncField_t chunk;
    chunk.dwField = 12;
    chunk.dwFirstCell = 500;
    // 50 is the full chunk: 16 bytes of head and 50 cells of 20 bytes make 1016.
    chunk.dwCells = 50;
    Image chunkImage(1016);
    chunkImage.U32(0, 11).U32(4, 12).U32(8, 500).U32(12, 50);
    for (int i = 0; i < 50; ++i) {
        const size_t at = 16 + 20 * i;
        // The fourth word has its top bit set and the fifth is zero or negative, so a reader that
        // narrows either one, or treats it as a float, would not give the same bytes back.
        chunk.Cells[i] = {At(at), At(at + 4), At(at + 8), 0x80000000u + i, -i};
        chunkImage.F32(at, At(at)).F32(at + 4, At(at + 4)).F32(at + 8, At(at + 8));
        chunkImage.U32(at + 12, 0x80000000u + i).U32(at + 16, static_cast<uint32_t>(-i));
    }
    ExpectGolden(chunk, chunkImage);

    MsgServerSyncOrchard_t orchard;
    orchard.dwField = 3;
    orchard.dwFirstTree = 44;
    // 22 trees of 11 words, 44 bytes each, fill the record: 16 + 968 = 984.
    orchard.dwTrees = 22;
    Image orchardImage(984);
    orchardImage.U32(0, 12).U32(4, 3).U32(8, 44).U32(12, 22);
    for (uint32_t t = 0; t < 22; ++t)
        for (uint32_t w = 0; w < 11; ++w) {
            // The reader clears words 6 and 7. Any other value here would be lost when
            // ExpectGolden writes the read record again, and the comparison would fail.
            const bool objects = w == 6 || w == 7;   // the sender's objects: zero
            // The top byte is the tree's number plus one, 1 to 22, and the low byte the word's
            // index, so each value names its place. Seen as a float such a word is finite, which
            // matters since the reader refuses an orchard chunk with a non-finite float.
            orchard.Trees[t][w] = objects ? 0 : 0x01000000u * (t + 1) + w;
            orchardImage.U32(16 + 44 * t + 4 * w, objects ? 0 : 0x01000000u * (t + 1) + w);
        }
    ExpectGolden(orchard, orchardImage);

    // These records are nothing but their type, so only the writers are compared here; the tables
    // of the reader tests cover what is accepted.
    const Image bare[] = {Image(4).U32(0, 2), Image(4).U32(0, 5), Image(4).U32(0, 6)};
    EXPECT_EQ(Written(MsgServerAuthFailed_t{}), bare[0].Bytes());
    EXPECT_EQ(Written(MsgServerExiting_t{}), bare[1].Bytes());
    EXPECT_EQ(Written(MsgServerPingReply_t{}), bare[2].Bytes());
}

TEST(MessageRecords, VehicleSetGolden)
{
    MsgServerInfoPojazdu set;
    Image image(948);
    image.U32(0, 10);
    std::strcpy(set.szMesh, "models\\tractor01.x");
    std::strcpy(set.szName, "tractor01");
    set.Pesel = {1, 2, 3};
    // The mesh text has 128 bytes from 4 and the name 32 from 132, which puts the three numbers at
    // 164.
    image.Text(4, "models\\tractor01.x").Text(132, "tractor01").U32(164, 1).U32(168, 2).U32(172, 3);
    set.bRear = 1;
    set.bRearThreePoint = 1;
    std::strcpy(set.szRearMesh, "models\\plough.x");
    std::strcpy(set.szRearName, "plough02");
    set.RearPesel = {4, 5, 6};
    // Two single flags shift the rear block to 178, so its numbers start at 338, which is not a
    // multiple of 4. The front block has one flag and is shifted again, with its numbers at 511.
    image.U8(176, 1).U8(177, 1).Text(178, "models\\plough.x").Text(306, "plough02");
    image.U32(338, 4).U32(342, 5).U32(346, 6);
    set.bFront = 1;
    std::strcpy(set.szFrontMesh, "models\\header.x");
    std::strcpy(set.szFrontName, "header03");
    set.FrontPesel = {7, 8, 9};
    image.U8(350, 1).Text(351, "models\\header.x").Text(479, "header03");
    image.U32(511, 7).U32(515, 8).U32(519, 9);
    for (int i = 0; i < 3; ++i) {
        // The values 1, 2 and 3 tell the three entries apart, which plain ones would not.
        set.bOwned[i] = static_cast<uint8_t>(1 + i);
        image.U8(523 + i, static_cast<uint8_t>(1 + i));
        set.vPosition[i] = At3(526 + 12 * i);
        set.qRotation[i] = At4(562 + 16 * i);
        set.fFuel[i] = At(610 + 4 * i);
        set.fDirt[i] = At(622 + 4 * i);
        set.fWear[i] = At(634 + 4 * i);
        // Each double is its own offset plus a half: dTankFill[1] is 680.5 and sits at byte 680.
        // The image side of all five arrays is written by the single loop over d further down.
        set.dTankFill[i] = 672.5 + 8 * i;
        set.dTankCapacity[i] = 696.5 + 8 * i;
        set.dBalerFill[i] = 720.5 + 8 * i;
        set.dCargo2[i] = 744.5 + 8 * i;
        set.dCargo[i] = 768.5 + 8 * i;
        // The order of this list is the order on the wire. Array k starts at 792 + 12 * k and each
        // word holds its own offset, so iBales[2] is 812. The nine arrays end at 900; bytes 900 to
        // 923 stay zero before iState6 at 924.
        int32_t* words[] = {set.iLift, set.iBales, set.iState1, set.iPloughSide, set.iState2,
                            set.iState3, set.iState4, set.iTipping, set.iState5};
        for (int k = 0; k < 9; ++k) {
            words[k][i] = 792 + 12 * k + 4 * i;
            image.U32(792 + 12 * k + 4 * i, 792 + 12 * k + 4 * i);
        }
        set.iState6[i] = 924 + 4 * i;
        set.iCargoKind[i] = 936 + 4 * i;
        image.U32(924 + 4 * i, 924 + 4 * i).U32(936 + 4 * i, 936 + 4 * i);
        for (int d = 0; d < 5; ++d)
            image.F64(672 + 24 * d + 8 * i, 672.5 + 24 * d + 8 * i);
    }
    // One pass places the 30 floats of positions, rotations, fuel, dirt and wear, which lie side
    // by side from 526 to 645. It works because the record was filled with At() of the same
    // offsets.
    for (size_t off = 526; off < 646; off += 4)
        image.F32(off, At(off));
    // The five flags are 3 bytes apart, and the two bytes after each must be zero. Their values
    // differ, so an exchanged pair shows.
    set.bWorking = 1;
    set.bPipeOut = 2;
    set.bUnloading = 3;
    set.bOnOff = 4;
    set.bWorkState5 = 5;
    image.U8(646, 1).U8(649, 2).U8(652, 3).U8(655, 4).U8(658, 5);
    set.bRearLights = 1;
    set.bFrontLights = 1;
    set.bBackLights = 1;
    image.U8(661, 1).U8(662, 1).U8(663, 1);
    set.fAttach1 = At(664);
    set.fAttach2 = At(668);
    image.F32(664, At(664)).F32(668, At(668));
    ExpectGolden(set, image);
}

TEST(MessageRecords, ClientToServerGolden)
{
    MsgClientAuthTicket_t ticket;
    // A full ticket, the largest length the readers take. It fills bytes 8 to 1031, and the last 8
    // bytes of the record stay zero.
    ticket.dwTicketLength = 1024;
    Image ticketImage(1040);
    ticketImage.U32(0, 502).U32(4, 1024);
    for (int i = 0; i < 1024; ++i) {
        // The step of 7 goes through all 256 byte values before repeating, so a ticket copied with
        // a shift of a few bytes is caught.
        ticket.Ticket[i] = static_cast<uint8_t>(i * 7 + 1);
        ticketImage.U8(8 + i, static_cast<uint8_t>(i * 7 + 1));
    }
    ExpectGolden(ticket, ticketImage);

    MsgP2PTicket_t peer;
    peer.dwTicketLength = 24;
    // Only 24 bytes are set, yet the record keeps its fixed size: the rest of the ticket area must
    // go out as zeros and the sender stays at 1032.
    std::memset(peer.Ticket, 0x5A, 24);
    peer.ulSender = 0x0123456789ABCDEFull;
    Image peerImage(1040);
    peerImage.U32(0, 601).U32(4, 24).U64(1032, 0x0123456789ABCDEFull);
    for (int i = 0; i < 24; ++i)
        peerImage.U8(8 + i, 0x5A);
    ExpectGolden(peer, peerImage);

    MsgClientUpdate_t update;
    update.Update = Pose();
    Image updateImage(332);
    // The state starts at 8, not directly after the type; bytes 4 to 7 are zero and 8 + 324 gives
    // the 332 bytes.
    updateImage.U32(0, 503);
    PutUpdateImage(updateImage, 8);
    ExpectGolden(update, updateImage);

    EXPECT_EQ(Written(MsgClientConnectionAttempt_t{}), Image(4).U32(0, 501).Bytes());
    EXPECT_EQ(Written(MsgClientLeavingServer_t{}), Image(4).U32(0, 504).Bytes());
    EXPECT_EQ(Written(MsgClientPing_t{}), Image(4).U32(0, 505).Bytes());
}

TEST(MessageRecords, RelayedGolden)
{
    ExpectGolden(MsgClientWsiadz_t{1, {10, 11, 12}},
                 Image(20).U32(0, 506).U32(4, 1).U32(8, 10).U32(12, 11).U32(16, 12));
    ExpectGolden(MsgClientWysiadz_t{2, {10, 11, 12}},
                 Image(20).U32(0, 507).U32(4, 2).U32(8, 10).U32(12, 11).U32(16, 12));
    ExpectGolden(MsgClientZaczep_t{1, {1, 2, 3}, {4, 5, 6}, 1},
                 Image(33).U32(0, 508).U32(4, 1).U32(8, 1).U32(12, 2).U32(16, 3).U32(20, 4).U32(24, 5).U32(28, 6)
                     .U8(32, 1));
    // This record is as long as the one with two vehicles but carries one, so bytes 20 to 31 must
    // be zero.
    ExpectGolden(MsgClientOdczep_t{2, {1, 2, 3}},
                 Image(32).U32(0, 509).U32(4, 2).U32(8, 1).U32(12, 2).U32(16, 3));
    ExpectGolden(MsgClientZaczepP_t{1, {1, 2, 3}, {4, 5, 6}},
                 Image(32).U32(0, 510).U32(4, 1).U32(8, 1).U32(12, 2).U32(16, 3).U32(20, 4).U32(24, 5).U32(28, 6));
    ExpectGolden(MsgClientOdczepP_t{1, {7, 8, 9}},
                 Image(32).U32(0, 511).U32(4, 1).U32(8, 7).U32(12, 8).U32(16, 9));
    ExpectGolden(MsgClientImplementAction_t{2, {7, 8, 9}, 4},
                 Image(21).U32(0, 512).U32(4, 2).U32(8, 7).U32(12, 8).U32(16, 9).U8(20, 4));
    // Four different bytes in the number, stored as 04 03 02 01, show its byte order; the flag
    // follows at 8 without padding.
    ExpectGolden(MsgClientBuyField_t{0x01020304, 1}, Image(9).U32(0, 513).U32(4, 0x01020304).U8(8, 1));

    // 514: work kind 4, field 5, the segment's ends at 6 and 18, the direction
    // at 30, crop 42, notify 43.
    const MsgClientFieldWork_t work{0x81, 17, {1.5f, 2.5f, 3.5f}, {4.5f, 5.5f, 6.5f}, {0.0f, 0.0f, 1.0f}, 9, 1};
    const Image workImage = Image(44)
                                .U32(0, 514)
                                .U8(4, 0x81)
                                .U8(5, 17)
                                .F32(6, 1.5f)
                                .F32(10, 2.5f)
                                .F32(14, 3.5f)
                                .F32(18, 4.5f)
                                .F32(22, 5.5f)
                                .F32(26, 6.5f)
                                .F32(38, 1.0f)
                                .U8(42, 9)
                                .U8(43, 1);
    ExpectGolden(work, workImage);
    MsgClientFieldWork_t readWork;
    ASSERT_TRUE(ReadMessage(workImage.Data(), workImage.Size(), &readWork).bTaken);
    // Checked by member name as well: a round trip shows that the bytes come back, but not which
    // member holds which value.
    EXPECT_EQ(readWork.bField, 17);
    EXPECT_EQ(readWork.vDirection.z, 1.0f);
    EXPECT_EQ(readWork.bCrop, 9);
    EXPECT_EQ(readWork.bNotify, 1);

    MsgClientWorkingEffects_t effects;
    effects.Machine = {1, 2, 3};
    effects.bField = 40;
    // 126 is the largest count the reader accepts, although the arrays have 127 places.
    effects.bEntries = 126;
    Image effectsImage(399);
    effectsImage.U32(0, 515).U32(4, 1).U32(8, 2).U32(12, 3).U8(16, 40).U8(17, 126);
    // All 127 places are filled, one more than the count, because the arrays travel whole whatever
    // the count says. They start at 18, 145 and 272, and the third ends at 399.
    for (int i = 0; i < 127; ++i) {
        effects.Effect[i] = static_cast<uint8_t>(i);
        effects.Mark[i] = static_cast<uint8_t>(i + 1);
        effects.Reverse[i] = static_cast<uint8_t>(i & 1);
        effectsImage.U8(18 + i, static_cast<uint8_t>(i)).U8(145 + i, static_cast<uint8_t>(i + 1));
        effectsImage.U8(272 + i, static_cast<uint8_t>(i & 1));
    }
    ExpectGolden(effects, effectsImage);

    // 516 byte by byte: slot 1, "Ann", colour 0xFF102030.
    MsgClientUpAndRunning_t up;
    up.bSlot = 1;
    std::strcpy(up.szName, "Ann");
    up.dwColor = 0xFF102030u;
    std::vector<uint8_t> upBytes(41, 0);
    // Type 516 is 0x204, hence 04 02. The name starts at 5 and has 32 bytes, so the colour is at
    // 37, lowest byte first.
    const uint8_t head[] = {0x04, 0x02, 0, 0, 1, 'A', 'n', 'n'};
    std::memcpy(upBytes.data(), head, sizeof(head));
    const uint8_t colour[] = {0x30, 0x20, 0x10, 0xFF};
    std::memcpy(upBytes.data() + 37, colour, sizeof(colour));
    EXPECT_EQ(Written(up), upBytes);

    MsgClientTruckSynchroMulti_t synchro;
    synchro.Vehicle = {1, 2, 3};
    synchro.fFuel = 16.5f;
    // A negative kind must keep its sign and is FF FF FF FF on the wire. The floating point
    // members hold their offset plus a half.
    synchro.iCargoKind = -1;
    synchro.dCargo2 = 24.5;
    synchro.dCargo = 32.5;
    synchro.dBalerFill = 40.5;
    synchro.dTankFill = 48.5;
    synchro.dTankCapacity = 56.5;
    synchro.fDirt = 64.5f;
    synchro.fWear = 68.5f;
    ExpectGolden(synchro, Image(72)
                              .U32(0, 517)
                              .U32(4, 1)
                              .U32(8, 2)
                              .U32(12, 3)
                              .F32(16, 16.5f)
                              .U32(20, 0xFFFFFFFFu)
                              .F64(24, 24.5)
                              .F64(32, 32.5)
                              .F64(40, 40.5)
                              .F64(48, 48.5)
                              .F64(56, 56.5)
                              .F32(64, 64.5f)
                              .F32(68, 68.5f));
}

// Writers cut texts at their field's last byte; readers end them there.
TEST(MessageRecords, TextsCutAtTheFieldsLastByte)
{
    MsgClientUpAndRunning_t up;
    std::memset(up.szName, 'x', sizeof(up.szName));   // not terminated: 32 characters
    const std::vector<uint8_t> bytes = Written(up);
    // The name starts at byte 5. Of its 32 bytes the first 31 keep their characters, and the last
    // becomes zero even though the source had an x there.
    EXPECT_EQ(bytes[5 + 30], 'x');
    EXPECT_EQ(bytes[5 + 31], 0);

    Image name(41);
    name.U32(0, 516).U8(4, 2);
    for (int i = 0; i < 32; ++i)
        name.U8(5 + i, 'y');
    MsgClientUpAndRunning_t read;
    // Stops the test if the record is refused, since the text compared next would not have been
    // filled. The image has no zero in the name's 32 bytes, so the reader itself must end the
    // text; otherwise building the string would run past the array.
    ASSERT_TRUE(ReadMessage(name.Data(), name.Size(), &read).bTaken);
    EXPECT_EQ(std::string(read.szName), std::string(31, 'y'));

    Image info(141);
    info.U32(0, 1);
    for (int i = 0; i < 128; ++i)
        info.U8(13 + i, 'n');
    MsgServerConnectInfo_t readInfo;
    ASSERT_TRUE(ReadMessage(info.Data(), info.Size(), &readInfo).bTaken);
    EXPECT_EQ(std::string(readInfo.szServerName), std::string(127, 'n'));

    MsgServerInfoPojazdu set;
    std::memset(set.szMesh, 'm', sizeof(set.szMesh));
    std::memset(set.szFrontName, 'f', sizeof(set.szFrontName));
    const std::vector<uint8_t> setBytes = Written(set);
    EXPECT_EQ(setBytes[4 + 126], 'm');
    EXPECT_EQ(setBytes[4 + 127], 0);
    // Byte 510 is the front name's last and touches the numbers at 511, so a text not cut there
    // would run into them.
    EXPECT_EQ(setBytes[479 + 31], 0);
    MsgServerInfoPojazdu readSet;
    Image setImage(948);
    setImage.U32(0, 10);
    for (int i = 0; i < 32; ++i)
        setImage.U8(306 + i, 'r');
    ASSERT_TRUE(ReadMessage(setImage.Data(), setImage.Size(), &readSet).bTaken);
    EXPECT_EQ(std::string(readSet.szRearName), std::string(31, 'r'));
}

// ---- Readers ---------------------------------------------------------------------

struct ReaderCase {
    // A label for the failure message only; the verdict is compared with taken and line, and line
    // must match to the last character.
    const char* what;
    std::vector<uint8_t> bytes;
    bool taken;
    std::string line;
};

// A valid image of each type 1 to 6 and 501 to 505, by hand.
Image ValidImage(uint32_t type)
{
    switch (type) {
    // The smallest content each reader takes. The types without a case of their own are four bytes
    // long and share the default branch.
    case 1: return Image(141).U32(0, 1).U64(4, 77).Text(13, "Farm");
    case 3: return Image(8).U32(0, 3).U32(4, 2);
    case 4: {
        Image image(1012);
        image.U32(0, 4).U32(4, 1).U8(8, 1);
        for (int i = 0; i < 3; ++i)
            PutStateImage(image, 12 + 324 * i);
        return image;
    }
    case 502: return Image(1040).U32(0, 502).U32(4, 1024);
    case 503: {
        Image image(332);
        image.U32(0, 503);
        PutUpdateImage(image, 8);
        return image;
    }
    default: return Image(4).U32(0, type);
    }
}

// The float offsets of a valid image.
std::vector<size_t> FloatOffsets(uint32_t type)
{
    // In type 4 each slot has 80 floats before its flags at 320. In type 503 the flags lie in the
    // middle, so the word at 96 is skipped; a NaN pattern there would only set flag bytes. Other
    // types give an empty list.
    std::vector<size_t> offsets;
    if (type == 4)
        for (size_t slot = 0; slot < 3; ++slot)
            for (size_t off = 0; off < 320; off += 4)
                offsets.push_back(12 + 324 * slot + off);
    if (type == 503)
        for (size_t off = 0; off < 324; off += 4)
            if (off != 96)   // the flag bytes
                offsets.push_back(8 + off);
    return offsets;
}

// The line of a record of a wrong size.
std::string SizeLine(uint32_t type, size_t size)
{
    // Types 1, 3, 4, 5, 502, 503 and 504 have a fixed text that names no size, and it is also the
    // line for bad values. The others report the numbers, as in "Bad message size: type 505, 3
    // bytes".
    switch (type) {
    case 1: return "Bad server info msg\n";
    case 3: return "Bad accept connection msg\n";
    case 4: return "Bad server world update msg\n";
    case 5: return "Bad server exiting msg\n";
    case 502: return "Bad connection attempt msg\n";
    case 503: return "Bad client update msg\n";
    case 504: return "Bad leaving server msg\n";
    default: return "Bad message size: type " + std::to_string(type) + ", " + std::to_string(size) + " bytes\n";
    }
}

std::vector<ReaderCase> CasesOf(uint32_t type)
{
    const Image valid = ValidImage(type);
    const size_t size = valid.Size();
    std::vector<ReaderCase> cases;
    cases.push_back({"at size", valid.Bytes(), true, ""});
    // 2 reads only its type at any size; 5 too, writing its line first.
    const bool anySize = type == 2 || type == 5;
    const std::string otherSizeLine = type == 5 ? "Bad server exiting msg\n" : "";
    // One byte short is refused for every type, also for those that accept any greater size: with
    // a four byte record it leaves 3 bytes, too few for the type.
    cases.push_back({"size - 1", valid.Resized(size - 1), false, SizeLine(type, size - 1)});
    // Type 2 takes the extra byte silently, type 5 takes it but still reports its line, and the
    // rest refuse it.
    cases.push_back({"size + 1", valid.Resized(size + 1), anySize, anySize ? otherSizeLine : SizeLine(type, size + 1)});
    for (size_t n = 0; n < 4; ++n)
        cases.push_back({"0-3 bytes", valid.Resized(n), false, SizeLine(type, n)});
    for (size_t off : FloatOffsets(type)) {
        for (float bad : {NaN, Inf, -Inf}) {
            // A fresh copy for each case, so just one float is bad and each offset has to be
            // checked by the reader on its own. Type 4 gives 240 offsets with three bad values
            // each, 720 cases.
            Image broken = valid;
            broken.F32(off, bad);
            cases.push_back({"non-finite float", broken.Bytes(), false, SizeLine(type, size)});
        }
    }
    if (type == 3) {
        // Valid slots are 0 to 2. The valid image already uses 2, so these cases add the first
        // refused value and the lower end.
        cases.push_back({"slot 3", Image(8).U32(0, 3).U32(4, 3).Bytes(), false, "Bad accept connection msg\n"});
        cases.push_back({"slot 0", Image(8).U32(0, 3).U32(4, 0).Bytes(), true, ""});
    }
    if (type == 502) {
        // One more than the ticket area holds is refused, while a length of zero is accepted.
        cases.push_back({"ticket 1025", Image(1040).U32(0, 502).U32(4, 1025).Bytes(), false,
                         "Bad connection attempt msg\n"});
        cases.push_back({"ticket 0", Image(1040).U32(0, 502).Bytes(), true, ""});
    }
    return cases;
}

TEST(MessageReaders, TablesOfTheConnectionRecords)
{
    for (uint32_t type : {1u, 2u, 3u, 4u, 5u, 6u, 501u, 502u, 503u, 504u, 505u}) {
        for (const ReaderCase& c : CasesOf(type)) {
            // The type is passed in separately, so even the buffers of 0 to 3 bytes reach the
            // reader of that type. An empty vector may give a null pointer, so the size has to be
            // judged before any byte is read.
            const strMsgVerdict verdict = CheckMessage(type, c.bytes.data(), c.bytes.size());
            EXPECT_EQ(verdict.bTaken, c.taken) << "type " << type << ", " << c.what << ", " << c.bytes.size();
            EXPECT_EQ(verdict.Line, c.line) << "type " << type << ", " << c.what << ", " << c.bytes.size();
        }
    }
}

// The 2 of a full server and kick, and the 8, read only their type.
TEST(MessageReaders, TypeOnlyRecordsAtAnySize)
{
    const std::vector<uint8_t> long2 = Image(16).U32(0, 2).Bytes();
    EXPECT_TRUE(CheckMessage(2, long2.data(), long2.size()).bTaken);
    const std::vector<uint8_t> exiting = Image(8).U32(0, 5).Bytes();
    // Taken and reported at once: a line in the verdict does not by itself mean the record was
    // dropped.
    const strMsgVerdict verdict = CheckMessage(5, exiting.data(), exiting.size());
    EXPECT_TRUE(verdict.bTaken);
    EXPECT_EQ(verdict.Line, "Bad server exiting msg\n");
    const std::vector<uint8_t> pola = Image(300).U32(0, 8).Bytes();
    EXPECT_TRUE(CheckMessage(8, pola.data(), pola.size()).bTaken);
}

// The records 7 to 12 and 506 to 517: their exact size, their floats, slots
// and counts; each failure dropped with its line.
TEST(MessageReaders, RelayedAndSyncRecordsCheckedWhole)
{
    struct Row {
        uint32_t type;
        Image image;
        bool taken;
        const char* line;
    };
    const char* VALUES_515 = "Bad message values: type 515\n";
    // The rows sit at the edges: slot 2 passes and 3 fails, a count of 126 passes in type 515 and
    // 0 or 127 fails, 50 cells pass and 51 fail. In type 11 the count is 1 but the NaN is in cell
    // 49, at 16 + 980 + 8 = 1004, and it is still refused: floats are checked over the whole
    // record, not just the counted part.
    const Row rows[] = {
        {506, Image(20).U32(0, 506).U32(4, 2), true, ""},
        {506, Image(20).U32(0, 506).U32(4, 3), false, "Bad message values: type 506\n"},
        {506, Image(19).U32(0, 506), false, "Bad message size: type 506, 19 bytes\n"},
        {508, Image(34).U32(0, 508), false, "Bad message size: type 508, 34 bytes\n"},
        {510, Image(32).U32(0, 510).U32(4, 7), false, "Bad message values: type 510\n"},
        {512, Image(21).U32(0, 512).U32(4, 0xFFFFFFFF), false, "Bad message values: type 512\n"},
        {513, Image(8).U32(0, 513), false, "Bad message size: type 513, 8 bytes\n"},
        {514, Image(44).U32(0, 514).F32(30, NaN), false, "Bad message values: type 514\n"},
        {514, Image(44).U32(0, 514).F32(6, Inf), false, "Bad message values: type 514\n"},
        {515, Image(399).U32(0, 515).U8(17, 0), false, VALUES_515},
        {515, Image(399).U32(0, 515).U8(17, 127), false, VALUES_515},
        {515, Image(399).U32(0, 515).U8(17, 126), true, ""},
        {516, Image(41).U32(0, 516).U8(4, 3), false, "Bad message values: type 516\n"},
        {516, Image(40).U32(0, 516), false, "Bad message size: type 516, 40 bytes\n"},
        {517, Image(72).U32(0, 517).F64(56, -std::numeric_limits<double>::infinity()), false,
         "Bad message values: type 517\n"},
        {517, Image(72).U32(0, 517).F32(68, NaN), false, "Bad message values: type 517\n"},
        {7, Image(236).U32(0, 7).F32(196, NaN), false, "Bad message values: type 7\n"},
        {7, Image(236).U32(0, 7).F32(100, Inf), false, "Bad message values: type 7\n"},
        {9, Image(325).U32(0, 9), false, "Bad message size: type 9, 325 bytes\n"},
        {10, Image(948).U32(0, 10).F64(792 - 8, NaN), false, "Bad message values: type 10\n"},
        {10, Image(948).U32(0, 10).F32(526, Inf), false, "Bad message values: type 10\n"},
        {11, Image(1016).U32(0, 11).U32(12, 50), true, ""},
        {11, Image(1016).U32(0, 11).U32(12, 51), false, "Bad message values: type 11\n"},
        {11, Image(1016).U32(0, 11).U32(12, 1).F32(16 + 20 * 49 + 8, NaN), false, "Bad message values: type 11\n"},
        {12, Image(984).U32(0, 12).U32(12, 23), false, "Bad message values: type 12\n"},
        {12, Image(984).U32(0, 12).U32(12, 22).F32(16 + 44 * 21 + 36, Inf), false, "Bad message values: type 12\n"},
        {601, Image(1040).U32(0, 601).U32(4, 1025), false, "Bad message values: type 601\n"},
        {601, Image(1039).U32(0, 601), false, "Bad message size: type 601, 1039 bytes\n"},
    };
    for (const Row& row : rows) {
        // The verdict is for the image as a whole. A wrong size gives the line with the byte
        // count, and a bad value in a record of the right size gives the line with the type alone.
        const strMsgVerdict verdict = CheckMessage(row.type, row.image.Data(), row.image.Size());
        EXPECT_EQ(verdict.bTaken, row.taken) << "type " << row.type << ", " << row.image.Size() << " bytes";
        EXPECT_EQ(verdict.Line, row.line) << "type " << row.type << ", " << row.image.Size() << " bytes";
    }
}

// The receiver clears the sender's tree and fruit objects.
TEST(MessageReaders, OrchardChunkDropsTheSendersObjects)
{
    Image image(984);
    // Words 6 and 7 of the first tree are at 16 + 24 and 16 + 28. They get values that are not
    // zero, so the zeros checked below can only come from the reader.
    image.U32(0, 12).U32(12, 1).U32(16 + 24, 0xDEAD).U32(16 + 28, 0xBEEF);
    MsgServerSyncOrchard_t orchard;
    ASSERT_TRUE(ReadMessage(image.Data(), image.Size(), &orchard).bTaken);
    EXPECT_EQ(orchard.Trees[0][6], 0u);
    EXPECT_EQ(orchard.Trees[0][7], 0u);
}

TEST(MessageDispatch, RoutesByTypeAndSide)
{
    // The expected route: the type read from the first four bytes, whether a reader exists for it
    // on that side, and the console line if not.
    struct Row {
        EMsgSide side;
        std::vector<uint8_t> bytes;
        uint32_t type;
        bool reader;
        const char* line;
    };
    // Routing looks at the type only: a bare four byte type 1 is routed although its record has
    // 141 bytes, since the size is left to the reader. The rows stand at the ends of the ranges:
    // 1, 12, 506 and 517 pass on the client, 501 and 517 on the server. The server prints the
    // refused type in hexadecimal, so 518 appears as 206. Below four bytes the type is reported as
    // 0.
    const Row rows[] = {
        {EMsgSide::Client, {}, 0, false, "Got garbage on client socket, too short\n"},
        {EMsgSide::Client, {1, 0, 0}, 0, false, "Got garbage on client socket, too short\n"},
        {EMsgSide::Server, {0xF5, 1, 0}, 0, false, "Got garbage on server socket, too short\n"},
        {EMsgSide::Client, Image(4).U32(0, 1).Bytes(), 1, true, ""},
        {EMsgSide::Client, Image(4).U32(0, 12).Bytes(), 12, true, ""},
        {EMsgSide::Client, Image(4).U32(0, 13).Bytes(), 13, false, "Unhandled message from server\n"},
        {EMsgSide::Client, Image(4).U32(0, 501).Bytes(), 501, false, "Unhandled message from server\n"},
        {EMsgSide::Client, Image(4).U32(0, 506).Bytes(), 506, true, ""},
        {EMsgSide::Client, Image(4).U32(0, 517).Bytes(), 517, true, ""},
        {EMsgSide::Client, Image(4).U32(0, 601).Bytes(), 601, false, "Unhandled message from server\n"},
        {EMsgSide::Server, Image(4).U32(0, 501).Bytes(), 501, true, ""},
        {EMsgSide::Server, Image(4).U32(0, 517).Bytes(), 517, true, ""},
        {EMsgSide::Server, Image(4).U32(0, 4).Bytes(), 4, false, "Invalid message 4\n"},
        {EMsgSide::Server, Image(4).U32(0, 518).Bytes(), 518, false, "Invalid message 206\n"},
        {EMsgSide::Server, Image(8).U32(0, 0xABCDEF).Bytes(), 0xABCDEF, false, "Invalid message abcdef\n"},
    };
    for (const Row& row : rows) {
        // For the first row the vector is empty and its pointer may be null, so the length must be
        // tested before the type is read.
        const strMsgRoute route = RouteMessage(row.side, row.bytes.data(), row.bytes.size());
        EXPECT_EQ(route.dwType, row.type);
        EXPECT_EQ(route.bReader, row.reader) << row.type;
        EXPECT_EQ(route.Line, row.line) << row.type;
    }
}

} // namespace
