// Fields and orchards kept alike between the players, on a small world of
// hand-made fields: the listen server's stream of a bought field to a guest
// who comes near it (on the fake clock, to raw players on 127.0.0.1), the
// guest's chunks and the relayed purchase, tool work and working effects
// (received by direct calls, sent as read on the layer), and records whose
// counts or indices lie beyond this world's tables.
#include "tests/farm/FarmTestSupport.h"
#include "tests/multiplayer/MultiTestSupport.h"
#include "tests/multiplayer/SentRecords.h"
#include "tests/physics/world/PhysicsTestSupport.h"

#include "farm/PlantMgr.h"
#include "multiplayer/Messages.h"
#include "multiplayer/Multi.h"
#include "multiplayer/MultiHandlers.h"
#include "multiplayer/MultiServer.h"
#include "physics/vehicles/Truck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <type_traits>
#include <string>
#include <vector>

using namespace multitest;

namespace {

// A cell's flag word by its column and row: every cell of a field differs.
uint32_t FlagsAt(uint32_t c, uint32_t r) { return PF_EXISTS | (c << 4) | (r << 12); }

constexpr float CELL = 1.3f;

class FieldSync : public physicstest::PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        ClearWorld();
    }
    void TearDown() override
    {
        ClearWorld();
        PhysicsWorld::TearDown();
    }
    static void ClearWorld()
    {
        PlantMgr.ReleaseOrchardTrees();
        farmtest::FreeFieldArrays();
        for (uint32_t f = 0; f < static_cast<uint32_t>(MAX_GRASS); ++f) {
            strField& rec = PlantMgr.m_Grass[f];
            rec.bBought = 0;
            rec.bEnabled = 0;
            rec.dwPlants = 0;
            rec.szMeshes[0][0] = 0;
            PlantMgr.m_Coverings[f].vCentre = vm::Float3{};
            PlantMgr.m_Coverings[f].bPainted = 1;
            PlantMgr.m_Coverings[f].dwRepaints = 0;
        }
        PlantMgr.m_dwGrass = 0;
        PlantMgr.m_dwToolQueue = 0;
        for (strMultiAvatar& avatar : Multi.m_Avatars)
            avatar = strMultiAvatar{};
    }

    // A field of szer x wys cells from (x0, z0), its covering's centre at
    // `centre`, bought or not.
    static void GiveField(uint32_t field, uint32_t szer, uint32_t wys, vm::Float3 centre, bool bought)
    {
        farmtest::GiveFieldCells(field, szer, wys, centre.x, 0.0f, centre.z, FlagsAt);
        strField& rec = PlantMgr.m_Grass[field];
        for (uint32_t i = 0; i < rec.dwPlants; ++i)
            rec.pPlants[i].iCellTag = static_cast<int32_t>(1000 + i);
        rec.bEnabled = 1;
        rec.bBought = bought ? 1 : 0;
        PlantMgr.m_Coverings[field].vCentre = centre;
    }

    // The field's defining mesh: an object of the name whose world box is
    // `extent` wide (x) at the field's centre.
    void GiveFieldMesh(uint32_t field, const char* name, float extent)
    {
        const std::string file = std::string(name) + ".x";
        meshes().SetBox(file.c_str(), {{-0.5f * extent, -1.0f, -10.0f}, {0.5f * extent, 0.0f, 10.0f}});
        HOBJECT mesh = Add(file.c_str(), PlantMgr.m_Coverings[field].vCentre);
        ASSERT_TRUE(mesh);
        std::snprintf(mesh->szName, sizeof(mesh->szName), "%s", name);
        // The field names it in capitals: compared ignoring case.
        std::string upper = name;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        std::snprintf(PlantMgr.m_Grass[field].szMeshes[0], FIELD_NAME_CHARS, "%s", upper.c_str());
    }
};

// The listen server with the host (slot 0) and guests A (slot 1) and B
// (slot 2) admitted; guest A may be streamed to, standing at the origin.
struct StreamNet : ServerNet {
    StreamNet()
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Admit(AddPeer()), static_cast<uint32_t>(i));
        // The admission's frames left the field-sync timer anywhere: a step
        // with nobody to stream to starts it at 0.
        server.UpdateFieldSync(1.0f);
        Ready(1, {0.0f, 0.0f, 0.0f});
    }
    RawPeer& Guest(uint32_t slot) { return *peers[slot]; }
    // The host sent the slot its field list, its avatar is 50 frames old and
    // the player stands at the point.
    void Ready(uint32_t slot, vm::Float3 at)
    {
        Multi.m_Avatars[slot].bFieldListSent = 1;
        Multi.m_Avatars[slot].dwFrames = 50;
        strMultiPlayerUpdate state;
        state.vPosition = at;
        server.OnReceiveClientUpdate(state, slot);
    }
    // The stream's step of one frame, then what it sent is delivered (the
    // server's frame of no time moves the layer without a field-sync step).
    void SyncStep(float frameTime)
    {
        server.UpdateFieldSync(frameTime);
        for (int i = 0; i < 30; ++i) {
            onlinetest::Advance(1);
            server.RunFrame(0.0f);
            for (auto& p : peers)
                p->Pump();
        }
    }
};

std::set<uint32_t> FieldsOf(const std::vector<Bytes>& chunks)
{
    std::set<uint32_t> fields;
    for (const Bytes& b : chunks)
        fields.insert(GetU32(b, 4));
    return fields;
}

// A chunk of the field's cells as the wire carries it (offsets by hand).
void ExpectFieldChunk(const Bytes& b, uint32_t field, uint32_t first, uint32_t count, uint32_t szer)
{
    ASSERT_EQ(b.size(), 1016u);
    EXPECT_EQ(GetU32(b, 0), 11u);
    EXPECT_EQ(GetU32(b, 4), field);
    EXPECT_EQ(GetU32(b, 8), first);
    EXPECT_EQ(GetU32(b, 12), count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t k = first + i, c = k % szer, r = k / szer;
        float x = 0.0f;
        std::memcpy(&x, &b[16 + 20 * i], 4);
        EXPECT_FLOAT_EQ(x, static_cast<float>(c) * CELL) << k;
        EXPECT_EQ(GetU32(b, 16 + 20 * i + 12), FlagsAt(c, r)) << k;
        EXPECT_EQ(GetU32(b, 16 + 20 * i + 16), 1000 + k) << k;
    }
    // Unused cells are zero.
    EXPECT_TRUE(std::all_of(b.begin() + 16 + 20 * count, b.end(), [](uint8_t v) { return v == 0; }));
}

} // namespace

// ---- The listen server's stream ----------------------------------------------------------

TEST_F(FieldSync, A120CellFieldStreamsAsFiftyFiftyTwentyEveryFiftyMilliseconds)
{
    GiveField(0, 12, 10, {0.0f, 0.0f, 0.0f}, true);
    StreamNet net;
    RawPeer& a = net.Guest(1);
    RawPeer& b = net.Guest(2);
    net.scope.Clear();

    // 0.02 s frames: the step runs on every third frame (0.06 s); the first
    // starts the stream, the next three send 50, 50 and 20 cells.
    std::vector<size_t> chunksAfter;
    for (int frame = 1; frame <= 15; ++frame) {
        net.SyncStep(0.02f);
        chunksAfter.push_back(a.OfType(11).size());
    }
    EXPECT_EQ(chunksAfter, (std::vector<size_t>{0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}));
    const std::vector<Bytes> chunks = a.OfType(11);
    ASSERT_EQ(chunks.size(), 3u);
    ExpectFieldChunk(chunks[0], 0, 0, 50, 12);
    ExpectFieldChunk(chunks[1], 0, 50, 50, 12);
    ExpectFieldChunk(chunks[2], 0, 100, 20, 12);
    EXPECT_EQ(net.scope.Count("Start synchronising field"), 1);
    EXPECT_EQ(net.scope.Count("Field synchronised"), 1);
    EXPECT_TRUE(b.OfType(11).empty()) << "guest B has no field list yet";

    // Streamed once to A. B's avatar at 49 frames is too young; at 50 B
    // gets the field too.
    net.Ready(2, {100.0f, 0.0f, 0.0f});
    Multi.m_Avatars[2].dwFrames = 49;
    for (int frame = 0; frame < 10; ++frame)
        net.SyncStep(0.05f);
    EXPECT_TRUE(b.OfType(11).empty());
    Multi.m_Avatars[2].dwFrames = 50;
    for (int frame = 0; frame < 10; ++frame)
        net.SyncStep(0.05f);
    EXPECT_EQ(b.OfType(11).size(), 3u);
    EXPECT_EQ(a.OfType(11).size(), 3u);
}

TEST_F(FieldSync, OnlyBoughtFieldsWithCellsWithin500AndTheirReachStream)
{
    struct Case {
        const char* name;
        float distance;
        float meshExtent;   // 0: no defining mesh (reach 200)
        bool bought, cells, streamed;
    };
    const Case cases[] = {
        {"250 away, mesh 300 wide", 250.0f, 300.0f, true, true, true},
        {"450 away, mesh 300 wide", 450.0f, 300.0f, true, true, false},
        {"250 away, no mesh", 250.0f, 0.0f, true, true, false},
        {"150 away, no mesh", 150.0f, 0.0f, true, true, true},
        {"not bought", 150.0f, 0.0f, false, true, false},
        {"no cells", 150.0f, 0.0f, true, false, false},
        {"480 away, mesh 600 wide", 480.0f, 600.0f, true, true, true},
        {"520 away, mesh 600 wide", 520.0f, 600.0f, true, true, false},
    };
    std::set<uint32_t> expected;
    for (uint32_t f = 0; f < std::size(cases); ++f) {
        const Case& c = cases[f];
        // Each field in its own direction from the player at the origin.
        const float angle = 0.7f * static_cast<float>(f);
        const vm::Float3 centre{c.distance * std::cos(angle), 0.0f, c.distance * std::sin(angle)};
        GiveField(f, 4, 3, centre, c.bought);
        if (!c.cells)
            PlantMgr.m_Grass[f].bEnabled = 0;
        if (c.meshExtent > 0.0f)
            GiveFieldMesh(f, ("pole_" + std::to_string(f)).c_str(), c.meshExtent);
        if (c.streamed)
            expected.insert(f);
    }
    StreamNet net;
    for (int frame = 0; frame < 40; ++frame)
        net.SyncStep(0.05f);
    EXPECT_EQ(FieldsOf(net.Guest(1).OfType(11)), expected);
}

// The host turns the field into an orchard while it streams: that stream
// ends, the field is not counted as sent, and it streams again as an
// orchard (words 6 and 7 the host's tree and fruit objects).
TEST_F(FieldSync, AFieldTurnedIntoAnOrchardMidStreamStreamsAgainAsAnOrchard)
{
    GiveField(0, 12, 14, {0.0f, 0.0f, 0.0f}, true);   // 168 cells; as an orchard 10 x 4 trees
    StreamNet net;
    RawPeer& a = net.Guest(1);
    net.scope.Clear();
    net.SyncStep(0.05f);
    net.SyncStep(0.05f);
    EXPECT_EQ(a.OfType(11).size(), 1u);

    PlantMgr.ZamienPoleNaSad(0);
    ASSERT_EQ(PlantMgr.m_Orchards[0].dwTrees, 40u);
    PlantMgr.m_pOrchardTrees[0][23].hDrzewko = 1234;
    PlantMgr.m_pOrchardTrees[0][23].hFruit = 5678;
    for (int frame = 0; frame < 10; ++frame)
        net.SyncStep(0.05f);
    EXPECT_EQ(a.OfType(11).size(), 1u);
    EXPECT_EQ(net.scope.texts, (std::vector<std::string>{"Start synchronising field", "Field synch aborted - !orchard",
                                                        "Start synchronising orchard", "Orchard synchronised"}));
    const std::vector<Bytes> trees = a.OfType(12);
    ASSERT_EQ(trees.size(), 2u);
    for (size_t i = 0; i < trees.size(); ++i) {
        ASSERT_EQ(trees[i].size(), 984u);
        EXPECT_EQ(GetU32(trees[i], 4), 0u);
        EXPECT_EQ(GetU32(trees[i], 8), 22u * i);
        EXPECT_EQ(GetU32(trees[i], 12), i == 0 ? 22u : 18u);
    }
    // Tree 23 is the second record of the second chunk: kind at its first
    // byte, words 6 and 7 at 24 and 28.
    const size_t tree = 16 + 44 * 1;
    EXPECT_EQ(trees[1][tree], NO_TREE);
    EXPECT_EQ(GetU32(trees[1], tree + 24), 1234u);
    EXPECT_EQ(GetU32(trees[1], tree + 28), 5678u);
    PlantMgr.m_pOrchardTrees[0][23].hDrzewko = 0;
    PlantMgr.m_pOrchardTrees[0][23].hFruit = 0;
}

// A player who leaves frees his slot; the next player in it is streamed the
// fields again.
TEST_F(FieldSync, ANewPlayerInAFreedSlotIsStreamedTheFieldsAgain)
{
    GiveField(0, 12, 10, {0.0f, 0.0f, 0.0f}, true);
    StreamNet net;
    for (int frame = 0; frame < 8; ++frame)
        net.SyncStep(0.05f);
    EXPECT_EQ(net.Guest(1).OfType(11).size(), 3u);

    net.server.RemovePlayerFromServer(1);
    RawPeer& next = net.AddPeer();
    EXPECT_EQ(net.Admit(next), 1u);
    net.Ready(1, {0.0f, 0.0f, 0.0f});
    for (int frame = 0; frame < 8; ++frame)
        net.SyncStep(0.05f);
    EXPECT_EQ(next.OfType(11).size(), 3u);
}

// ---- The guest's chunks ---------------------------------------------------------------------

TEST_F(FieldSync, ChunksReplaceTheGuestsCellsAndTreesWithinTheirFields)
{
    GiveField(0, 12, 10, {0.0f, 0.0f, 0.0f}, false);   // 120 cells
    GiveField(1, 12, 14, {300.0f, 0.0f, 0.0f}, false);
    PlantMgr.ZamienPoleNaSad(1);                          // an orchard here
    GiveField(2, 12, 14, {600.0f, 0.0f, 0.0f}, false);
    PlantMgr.m_dwToolQueue = 0;

    // Cells 100 to 119 of a chunk from 100 of 50: the rest lies beyond the field.
    MsgServerSyncField_t chunk;
    chunk.dwField = 0;
    chunk.dwFirstCell = 100;
    chunk.dwCells = 50;
    for (uint32_t i = 0; i < MSG_FIELD_CELLS; ++i)
        chunk.Cells[i] = strMsgPlantCell{7.0f, 8.0f, 9.0f, 0xABC0u + i, -1};
    PlantMgr.m_Coverings[0].bPainted = 1;
    OnReceiveServerSyncField(chunk);
    const strField& rec = PlantMgr.m_Grass[0];
    EXPECT_EQ(rec.pPlants[99].PlantFlags, FlagsAt(99 % 12, 99 / 12));
    EXPECT_EQ(rec.pPlants[100].PlantFlags, 0xABC0u);
    EXPECT_EQ(rec.pPlants[119].PlantFlags, 0xABC0u + 19);
    EXPECT_EQ(rec.pPlants[119].fX, 7.0f);
    EXPECT_EQ(rec.pPlants[119].iCellTag, -1);
    // The covering is painted again and the cells rebuilt by an item that is
    // not sent (multiplayer off: nothing could be, the queue shows it).
    EXPECT_EQ(PlantMgr.m_Coverings[0].bPainted, 0);
    ASSERT_EQ(PlantMgr.m_dwToolQueue, 1u);
    EXPECT_EQ(PlantMgr.m_ToolQueue[0].WorkKind, WK_NONE);

    // The orchard here becomes a plain field for a field chunk.
    chunk.dwField = 1;
    chunk.dwFirstCell = 0;
    OnReceiveServerSyncField(chunk);
    EXPECT_EQ(PlantMgr.m_Orchards[1].bIsOrchard, 0);
    EXPECT_EQ(PlantMgr.m_Grass[1].pPlants[49].PlantFlags, 0xABC0u + 49);

    // A plain field becomes an orchard for trees; the trees' object words are
    // cleared on receipt; a tree shown here goes.
    MsgServerSyncOrchard_t trees;
    trees.dwField = 2;
    trees.dwFirstTree = 22;
    trees.dwTrees = 22;
    for (uint32_t i = 0; i < MSG_ORCHARD_TREES; ++i) {
        trees.Trees[i][0] = 3;   // kind 3
        trees.Trees[i][6] = 77;
        trees.Trees[i][7] = 78;
    }
    OnReceiveServerSyncOrchard(trees);
    ASSERT_EQ(PlantMgr.m_Orchards[2].bIsOrchard, 1);
    ASSERT_EQ(PlantMgr.m_Orchards[2].dwTrees, 40u);
    const strDrzewko* t = PlantMgr.m_pOrchardTrees[2];
    EXPECT_EQ(t[21].byKind, NO_TREE);
    EXPECT_EQ(t[22].byKind, 3);
    EXPECT_EQ(t[39].byKind, 3) << "trees 22 to 39; the chunk's last four lie beyond the orchard";
    EXPECT_EQ(t[39].hDrzewko, 0u);
    EXPECT_EQ(t[39].hFruit, 0u);
}

// ---- Counts and indices beyond this world's tables -------------------------------------------

namespace {

// A record as a guest reads it: the reader, then the handler of its type.
void Receive(const Bytes& bytes)
{
    const uint32_t type = GetU32(bytes, 0);
    VisitMessageRecord(type, [&](auto* msg) {
        using MSG = std::remove_pointer_t<decltype(msg)>;
        if (!ReadMessage(bytes.data(), bytes.size(), msg).bTaken)
            return;
        if constexpr (std::is_same_v<MSG, MsgServerSyncField_t>)
            OnReceiveServerSyncField(*msg);
        else if constexpr (std::is_same_v<MSG, MsgServerSyncOrchard_t>)
            OnReceiveServerSyncOrchard(*msg);
        else if constexpr (std::is_same_v<MSG, MsgClientBuyField_t>)
            OnReceiveBuyField(*msg);
        else if constexpr (std::is_same_v<MSG, MsgClientFieldWork_t>)
            OnReceiveFieldWork(*msg);
        else if constexpr (std::is_same_v<MSG, MsgClientWorkingEffects_t>)
            OnReceiveClientFieldCells(*msg);
    });
}

} // namespace

TEST_F(FieldSync, CountsAndIndicesBeyondTheTablesChangeNothing)
{
    const std::pair<const char*, const char*> vehicles[] = {
        {"Rozsiewacz", "prefab models\\fs_machine.x\nprzyczepa\nMass 900\nworking_FX afx_spray s\n"}};
    LoadSocketFiles("fieldsync", {{"models\\fs_machine.x", "socket s 0 0 0\r\n"}});
    LoadFixtureVehicles("fieldsync.txt", std::string("Vehicle ") + vehicles[0].first + "\n" + vehicles[0].second);
    HOBJECT machine = FixtureVehicle("Rozsiewacz", {0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(machine);

    GiveField(0, 12, 10, {0.0f, 0.0f, 0.0f}, false);
    GiveField(1, 12, 14, {300.0f, 0.0f, 0.0f}, false);
    PlantMgr.ZamienPoleNaSad(1);
    PlantMgr.m_dwToolQueue = 0;
    PlantMgr.m_Coverings[0].bPainted = 1;
    PlantMgr.m_Coverings[1].bPainted = 1;

    // Chunks of cells (11) and trees (12): field, first, count at 4, 8, 12.
    auto chunk = [](uint32_t type, uint32_t index, uint32_t first, uint32_t count) {
        Bytes b = Record(type, type == 11 ? 1016 : 984);
        PutU32(b, 4, index);
        PutU32(b, 8, first);
        PutU32(b, 12, count);
        return b;
    };
    auto field = [&](uint32_t index, uint32_t first, uint32_t count) { return chunk(11, index, first, count); };
    auto orchard = [&](uint32_t index, uint32_t first, uint32_t count) { return chunk(12, index, first, count); };
    auto effects = [&](uint32_t index, uint32_t count, uint8_t effect) {
        Bytes b = Record(515, 399);
        std::memcpy(&b[4], &machine->Pesel, 12);
        b[16] = static_cast<uint8_t>(index);
        b[17] = static_cast<uint8_t>(count);
        b[18] = effect;
        b[145] = 1;   // a covering mark
        return b;
    };
    auto work = [](uint8_t index) {
        Bytes b = Record(514, 44);
        b[4] = WK_PLOUGH;
        b[5] = index;
        return b;
    };
    auto buy = [](uint32_t index) {
        Bytes b = Record(513, 9);
        PutU32(b, 4, index);
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        bool exceeded;   // "PlantMgr.m_dwGrass EXCEEDED!" logged
    };
    const Case cases[] = {
        {"11: no cells", field(0, 0, 0), false},
        {"11: 51 cells", field(0, 0, 51), false},
        {"11: first cell at the count", field(0, 120, 1), false},
        {"11: first cell far past it", field(0, 0xFFFFFFF0u, 50), false},
        {"11: field past the fields", field(2, 0, 50), true},
        {"11: field 200", field(200, 0, 50), true},
        {"12: no trees", orchard(1, 0, 0), false},
        {"12: 23 trees", orchard(1, 0, 23), false},
        {"12: first tree at the count", orchard(1, 40, 1), false},
        {"12: field past the fields", orchard(2, 0, 22), true},
        {"515: no entries", effects(0, 0, 0), false},
        {"515: 127 entries", effects(0, 127, 0), false},
        {"515: field past the fields", effects(2, 1, 0), false},
        {"515: effect past the machine's", effects(0, 1, 1), false},
        {"514: field past the fields", work(2), false},
        {"513: field past the fields", buy(2), false},
        {"513: field 200", buy(200), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int exceeded = physicstest::CountLogged("PlantMgr.m_dwGrass EXCEEDED!");
        Receive(c.bytes);
        EXPECT_EQ(physicstest::CountLogged("PlantMgr.m_dwGrass EXCEEDED!") - exceeded, c.exceeded ? 1 : 0);
        EXPECT_EQ(PlantMgr.m_Grass[0].pPlants[0].PlantFlags, FlagsAt(0, 0));
        EXPECT_EQ(PlantMgr.m_Orchards[1].bIsOrchard, 1);
        EXPECT_EQ(PlantMgr.m_Coverings[0].bPainted + PlantMgr.m_Coverings[1].bPainted, 2);
        EXPECT_EQ(PlantMgr.m_dwToolQueue, 0u);
        EXPECT_EQ(PlantMgr.m_Grass[0].bBought + PlantMgr.m_Grass[1].bBought, 0);
        EXPECT_EQ(PlantMgr.m_Coverings[0].dwRepaints, 0u);
    }
    // The machine's one effect marks the covering: machine and field were found.
    Receive(effects(0, 1, 0));
    EXPECT_EQ(PlantMgr.m_Coverings[0].dwRepaints, 1u);
    PlantMgr.m_Coverings[0].dwRepaints = 0;
}

// ---- What this game sends, and what it does with what others send -----------------------------

// A tool-work item queued here goes to the others as 514 (offsets by hand);
// the same item received is queued once, with its last byte 0, and sent
// again by nobody.
TEST_F(FieldSync, ToolWorkIsSentOnceAndAReceivedItemIsQueuedUnsent)
{
    GiveField(0, 12, 10, {0.0f, 0.0f, 0.0f}, true);
    SentRecords sent;
    const vm::Float3 a{1.0f, 2.0f, 3.0f}, b{4.0f, 5.0f, 6.0f}, c{0.0f, 0.0f, 1.0f};
    PlantMgr.QueueToolWork(WK_SOW | WK_CULTIVATE, 0, &a, &b, &c, 3, 1);
    const std::vector<SentRecord> work = sent.Take();
    ASSERT_EQ(work.size(), 1u);
    const SentRecord& w = work[0];
    EXPECT_EQ(w.type, 514u);
    EXPECT_EQ(w.bytes.size(), 44u);
    EXPECT_TRUE(w.reliable);
    EXPECT_EQ(w.Byte(4), WK_SOW | WK_CULTIVATE);
    EXPECT_EQ(w.Byte(5), 0);
    const float points[] = {1, 2, 3, 4, 5, 6, 0, 0, 1};
    for (size_t i = 0; i < std::size(points); ++i)
        EXPECT_EQ(w.F32(6 + 4 * i), points[i]) << i;
    EXPECT_EQ(w.Byte(42), 3);
    EXPECT_EQ(w.Byte(43), 1);

    PlantMgr.m_dwToolQueue = 0;
    Receive(w.bytes);
    ASSERT_EQ(PlantMgr.m_dwToolQueue, 1u);
    const ToolWorkItem& item = PlantMgr.m_ToolQueue[0];
    EXPECT_EQ(item.WorkKind, WK_SOW | WK_CULTIVATE);
    EXPECT_EQ(item.byField, 0);
    EXPECT_EQ(item.byCrop, 3);
    EXPECT_EQ(item.vB.z, 6.0f);
    EXPECT_EQ(item.bNotify, 0) << "not the player's own work here";
    EXPECT_TRUE(sent.Take().empty());
}

// A purchase goes as 513 with the field's orchard flag; received, the field
// is bought and becomes what the buyer made of it.
TEST_F(FieldSync, APurchaseIsSentWithItsOrchardFlagAndAppliedWhereReceived)
{
    GiveField(0, 12, 10, {0.0f, 0.0f, 0.0f}, false);
    GiveField(1, 12, 14, {300.0f, 0.0f, 0.0f}, false);
    PlantMgr.ZamienPoleNaSad(1);
    {
        SentRecords sent;
        Multi.SendBuyField(1);
        Multi.SendBuyField(2);    // no such field
        Multi.SendBuyField(-1);
        const std::vector<SentRecord> bought = sent.OfType(513);
        ASSERT_EQ(bought.size(), 1u);
        EXPECT_EQ(bought[0].bytes, (Bytes{0x01, 0x02, 0, 0, 1, 0, 0, 0, 1}));
        EXPECT_TRUE(bought[0].reliable);
    }
    // Field 0 bought as an orchard elsewhere, field 1 as a plain field.
    Bytes buy = Record(513, 9);
    buy[8] = 1;
    Receive(buy);
    EXPECT_EQ(PlantMgr.m_Grass[0].bBought, 1);
    EXPECT_EQ(PlantMgr.m_Orchards[0].bIsOrchard, 1);
    EXPECT_TRUE(physicstest::Logged("OnReceiveBuyField 0"));
    buy[4] = 1;
    buy[8] = 0;
    Receive(buy);
    EXPECT_EQ(PlantMgr.m_Grass[1].bBought, 1);
    EXPECT_EQ(PlantMgr.m_Orchards[1].bIsOrchard, 0);
}

// A machine pass's working effects: one batch of at most 126 entries, sent
// when it holds any; a new opening drops the unsent one; no machine, no batch.
TEST_F(FieldSync, WorkingEffectsGoAsOneBatchOfAtMost126)
{
    HOBJECT machine = Add("models\\fs_batch.x", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(machine);
    machine->Pesel = strPesel{0x11111111u, 0x22222222u, 0x33333333u};
    SentRecords sent;
    Multi.BeginFieldCells(machine, 7);
    for (uint32_t n = 0; n < 130; ++n)
        Multi.AddFieldCell(n, static_cast<uint8_t>(n % 3), static_cast<uint8_t>(n % 2));
    Multi.SendFieldCells();
    std::vector<SentRecord> batches = sent.Take();
    ASSERT_EQ(batches.size(), 1u);
    const SentRecord& b = batches[0];
    EXPECT_EQ(b.type, 515u);
    EXPECT_EQ(b.bytes.size(), 399u);
    EXPECT_TRUE(b.reliable);
    EXPECT_EQ(b.U32(4), 0x11111111u);
    EXPECT_EQ(b.U32(12), 0x33333333u);
    EXPECT_EQ(b.Byte(16), 7);
    EXPECT_EQ(b.Byte(17), 126);
    EXPECT_EQ(b.Byte(18 + 125), 125);
    EXPECT_EQ(b.Byte(145 + 125), 125 % 3);
    EXPECT_EQ(b.Byte(272 + 125), 125 % 2);
    EXPECT_EQ(b.Byte(18 + 126), 0) << "entries 127 to 130 dropped";

    // Nothing added: nothing sent. Opened again before sending: the first
    // batch goes nowhere. Without a machine nothing opens.
    Multi.BeginFieldCells(machine, 7);
    Multi.SendFieldCells();
    Multi.BeginFieldCells(machine, 1);
    Multi.AddFieldCell(5, 1, 0);
    Multi.BeginFieldCells(machine, 2);
    Multi.AddFieldCell(6, 1, 1);
    Multi.SendFieldCells();
    Multi.SendFieldCells();
    Multi.BeginFieldCells(nullptr, 2);
    Multi.AddFieldCell(7, 1, 1);
    Multi.SendFieldCells();
    batches = sent.Take();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].Byte(16), 2);
    EXPECT_EQ(batches[0].Byte(17), 1);
    EXPECT_EQ(batches[0].Byte(18), 6);
}
