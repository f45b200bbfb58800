// Mesh sockets: the sample socket, the file grammar, names found ignoring
// case, several files of one mesh, points through an object's world matrix
// (hand-computed), and damaged folders and files (too many files or
// sockets, overlong lines and names) logged and bounded.
#include "render/meshes/MeshSockets.h"
#include "tests/core/objects/ObjectTestSupport.h"
#include "tests/platform/MathExpect.h"
#include "tests/render/meshes/MeshTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using meshtest::CLogMark;
using meshtest::Native;

constexpr char FOLDER[] = "scripts\\mesh_sockets\\";

void WriteSocketFile(const std::string& name, const std::string& text)
{
    meshtest::WriteGameFile((FOLDER + name).c_str(), text);
}

// The socket files of the sample folder (the machines' and the pallet box's).
uint32_t SampleFiles()
{
    uint32_t n = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(testsupport::AssembledGameFolder() + "/scripts/mesh_sockets"))
        n += entry.is_regular_file() ? 1u : 0u;
    return n;
}

// Scale (2, 1, 0.5), a quarter turn about y, at (10, 20, 30): the world
// matrix rows are (0, 0, -2), (0, 1, 0), (0.5, 0, 0), (10, 20, 30).
// Every test starts from the sample folder, so a run of all tests in one
// program sees the same files as a run of one.
class MeshSockets : public EngineObjects {
protected:
    void SetUp() override
    {
        EngineObjects::SetUp();
        std::filesystem::remove_all(Native("scripts\\mesh_sockets"));
        testsupport::CopyTree(testsupport::AssembledGameFolder() + "/scripts/mesh_sockets", Native("scripts\\mesh_sockets"));
    }

    HOBJECT AddPlaced(const char* file, uint8_t type = OBJECT_MESH)
    {
        HOBJECT object = Add(type, file);
        const vm::Float3 scale{2.0f, 1.0f, 0.5f};
        const vm::Float3 place{10.0f, 20.0f, 30.0f};
        strOrientation turn;
        SetOrientationEuler(&turn, vm::PI_DIV2, 0.0f, 0.0f);
        SetObjectScale(&scale, object);
        SetObjectOrientation(object, &turn);
        SetObjectPosition(&place, object, false);
        return object;
    }
};

struct SocketCase {
    const char* name;
    bool found;
    vm::Float3 offset;
    vm::Float3 world;
};

void ExpectSockets(HOBJECT object, std::initializer_list<SocketCase> cases)
{
    for (const SocketCase& c : cases) {
        SCOPED_TRACE(c.name);
        vm::Float3 offset{7.0f, 7.0f, 7.0f};
        vm::Float3 world{7.0f, 7.0f, 7.0f};
        EXPECT_EQ(MeshSocketsMgr::GetSocketOffset(object, c.name, &offset), c.found);
        EXPECT_EQ(MeshSocketsMgr::GetSocketPosition(object, c.name, &world), c.found);
        if (!c.found)
            continue;
        ExpectNear3(offset, c.offset.x, c.offset.y, c.offset.z);
        ExpectNear3(world, c.world.x, c.world.y, c.world.z);
    }
}

TEST_F(MeshSockets, TheSamplePalletBoxHasItsLoadingSocket)
{
    EXPECT_EQ(MeshSocketsMgr::LoadAll(), SampleFiles());
    HOBJECT box = AddPlaced("Prefabs\\Pojazdy\\PalletBox\\PALLETBOX.x");
    // Written 0 0 -0.3: the floor's top, 0.3 below the crate's centre.
    ExpectSockets(box, {{"Loading", true, {0.0f, -0.3f, 0.0f}, {10.0f, 19.7f, 30.0f}}});
}

TEST_F(MeshSockets, FilesAndLookups)
{
    WriteSocketFile("a_hooks.txt", "mesh_filename models\\first.x\r\n"
                                   "socket\thook   1  2\t3\r\n"
                                   "SOCKET Shared 4 5 6\r\n"
                                   "socket partial 7\r\n"
                                   "socket bad abc 1e1 -2\r\n"
                                   "  anything else 1 2 3\r\n"
                                   "Mesh_FileName Models\\Box.X\r\n");
    WriteSocketFile("b_more.txt", "mesh_filename models\\box.x\r\n"
                                  "socket shared 40 50 60\r\n"
                                  "socket only_later 1 1 1");   // no line break
    std::filesystem::create_directories(Native("scripts\\mesh_sockets\\folder"));
    WriteSocketFile("folder\\inside.txt", "mesh_filename models\\box.x\r\nsocket inside 1 1 1\r\n");
    EXPECT_EQ(MeshSocketsMgr::LoadAll(), SampleFiles() + 2u);   // the folder is passed over

    HOBJECT box = AddPlaced("models\\box.x");
    ExpectSockets(box, {
        // Written x y z, the socket lies at (x, z, y).
        {"HOOK", true, {1.0f, 3.0f, 2.0f}, {11.0f, 23.0f, 28.0f}},
        // The earlier file wins for a socket both define ...
        {"shared", true, {4.0f, 6.0f, 5.0f}, {12.5f, 26.0f, 22.0f}},
        // ... and one only the later file has is still found.
        {"Only_Later", true, {1.0f, 1.0f, 1.0f}, {10.5f, 21.0f, 28.0f}},
        // Missing and unreadable numbers read 0.
        {"partial", true, {7.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 16.0f}},
        {"bad", true, {0.0f, -2.0f, 10.0f}, {15.0f, 18.0f, 30.0f}},
        {"anything", false, {}, {}},
        {"inside", false, {}, {}},
    });
    // The last mesh line of a file names its mesh.
    ExpectSockets(AddPlaced("models\\first.x"), {{"hook", false, {}, {}}});
    // Skinned meshes have their sockets elsewhere.
    ExpectSockets(AddPlaced("models\\box.x", OBJECT_SKINMESH), {{"hook", false, {}, {}}});

    vm::Float3 out{};
    EXPECT_FALSE(MeshSocketsMgr::GetSocketPosition(nullptr, "hook", &out));
    EXPECT_FALSE(MeshSocketsMgr::GetSocketPosition(box, nullptr, &out));
    EXPECT_FALSE(MeshSocketsMgr::GetSocketPosition(box, "hook", nullptr));
    EXPECT_FALSE(MeshSocketsMgr::GetSocketOffset(box, "hook", nullptr));
}

// A mesh's files among other meshes' files: every one is searched in the
// table's order, after a new load of the folder and after a file read on its
// own; names differing outside A-Z are other meshes.
TEST_F(MeshSockets, EveryFileOfAMeshIsSearchedInOrder)
{
    WriteSocketFile("m1.txt", "mesh_filename models\\Frame.x\r\nsocket a 1 0 0\r\n");
    WriteSocketFile("m2.txt", "mesh_filename models\\other.x\r\nsocket a 2 0 0\r\nsocket b 2 0 0\r\n");
    WriteSocketFile("m3.txt", "mesh_filename MODELS\\FRAME.X\r\nsocket a 3 0 0\r\nsocket b 3 0 0\r\n");
    WriteSocketFile("m4.txt", "mesh_filename models\\frame.x\r\nsocket c 4 0 0\r\n");
    WriteSocketFile("m5.txt", "mesh_filename models\\\xC9.x\r\nsocket a 5 0 0\r\n");
    ASSERT_EQ(MeshSocketsMgr::LoadAll(), SampleFiles() + 5u);
    HOBJECT frame = AddPlaced("models\\frame.x");
    ExpectSockets(frame, {{"a", true, {1.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 28.0f}},
                          {"b", true, {3.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 24.0f}},
                          {"c", true, {4.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 22.0f}}});
    // 0xC9 and 0xE9 are a letter pair of the text tables, not of names.
    ExpectSockets(AddPlaced("models\\\xE9.x"), {{"a", false, {}, {}}});
    ExpectSockets(AddPlaced("models\\\xC9.x"), {{"a", true, {5.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 20.0f}}});

    // Loaded again without the first file: the next one of the mesh answers.
    std::filesystem::remove(Native("scripts\\mesh_sockets\\m1.txt"));
    ASSERT_EQ(MeshSocketsMgr::LoadAll(), SampleFiles() + 4u);
    ExpectSockets(frame, {{"a", true, {3.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 24.0f}}});
    // A file read on its own joins the end of the table.
    std::filesystem::create_directories(Native("scripts\\mesh_sockets\\late"));
    WriteSocketFile("late\\m6.txt", "mesh_filename models\\frame.x\r\nsocket d 6 0 0\r\nsocket c 6 0 0\r\n");
    ASSERT_TRUE(MeshSocketsMgr::ReadFile("scripts\\mesh_sockets\\late\\m6.txt"));
    ExpectSockets(frame, {{"d", true, {6.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 18.0f}},
                          {"c", true, {4.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 22.0f}}});
}

TEST_F(MeshSockets, AFileHoldsSixtySocketsAndStopsThere)
{
    for (uint32_t count : {MAX_SOCKETS_IN_ONE_FILE, MAX_SOCKETS_IN_ONE_FILE + 1}) {
        SCOPED_TRACE(count);
        std::string text = "mesh_filename models\\many.x\r\n";
        for (uint32_t i = 0; i < count; ++i)
            text += "socket s" + std::to_string(i) + " " + std::to_string(i) + " 0 0\r\n";
        text += "mesh_filename models\\other.x\r\n";   // never read
        WriteSocketFile("many.txt", text);
        const CLogMark mark("sixty sockets");
        MeshSocketsMgr::LoadAll();
        EXPECT_TRUE(mark.LoggedSince("ERROR in  MeshSocketsMgr: MAX_SOCKETS_IN_ONE_FILE exceeded!"));
        ExpectSockets(AddPlaced("models\\many.x"), {{"s0", true, {0.0f, 0.0f, 0.0f}, {10.0f, 20.0f, 30.0f}},
                                                    {"s59", true, {59.0f, 0.0f, 0.0f}, {10.0f, 20.0f, -88.0f}},
                                                    {"s60", false, {}, {}}});
    }
}

TEST_F(MeshSockets, OverlongLinesAndNamesAreBounded)
{
    const std::string name43(MESH_SOCKET_NAME - 1, 'a');
    const std::string name44(MESH_SOCKET_NAME, 'b');
    std::string padded = "socket padded 1 2 3";
    padded.resize(MESH_SOCKET_LINE_CHARS, ' ');
    std::string cut = "socket cut 1 2 3";
    cut.resize(MESH_SOCKET_LINE_CHARS, ' ');
    cut += "Xsocket tail 4 5 6";   // past the line's end: X is dropped, the rest is a line
    WriteSocketFile("long.txt", "mesh_filename models\\long.x\r\n"
                                "socket " + name43 + " 1 2 3\r\n"
                                "socket " + name44 + " 1 2 3\r\n" +
                                padded + "\r\n" + cut + "\r\n" +
                                "mesh_filename models\\" + std::string(MESH_SOCKET_FILE_NAME, 'c') + ".x\r\n");
    const CLogMark mark("overlong");
    MeshSocketsMgr::LoadAll();
    EXPECT_TRUE(mark.LoggedSince("socket name too long"));
    EXPECT_TRUE(mark.LoggedSince("mesh file name too long"));
    ExpectSockets(AddPlaced("models\\long.x"), {{name43.c_str(), true, {1.0f, 3.0f, 2.0f}, {11.0f, 23.0f, 28.0f}},
                                                {name44.c_str(), false, {}, {}},
                                                {name44.substr(1).c_str(), false, {}, {}},
                                                {"padded", true, {1.0f, 3.0f, 2.0f}, {11.0f, 23.0f, 28.0f}},
                                                {"cut", true, {1.0f, 3.0f, 2.0f}, {11.0f, 23.0f, 28.0f}},
                                                {"tail", true, {4.0f, 6.0f, 5.0f}, {12.5f, 26.0f, 22.0f}}});
}

TEST_F(MeshSockets, TooManyFilesAreLoggedAndTheRestLeftOut)
{
    char name[32];
    for (uint32_t i = 0; i <= MAX_FILES_WITH_SOCKETS; ++i) {
        std::snprintf(name, sizeof(name), "0%03u", i);
        WriteSocketFile(std::string(name) + ".txt", "mesh_filename models\\" + std::string(name) + ".x\r\nsocket s 1 2 3\r\n");
    }
    const CLogMark mark("too many files");
    EXPECT_EQ(MeshSocketsMgr::LoadAll(), MAX_FILES_WITH_SOCKETS);
    EXPECT_EQ(MAX_FILES_WITH_SOCKETS, 640u);
    EXPECT_TRUE(mark.LoggedSince("ERROR in  MeshSocketsMgr: MAX_FILES_WITH_SOCKETS exceeded!"));
    vm::Float3 out{};
    std::snprintf(name, sizeof(name), "models\\0%03u.x", MAX_FILES_WITH_SOCKETS - 1);
    EXPECT_TRUE(MeshSocketsMgr::GetSocketOffset(AddPlaced(name), "s", &out));
    std::snprintf(name, sizeof(name), "models\\0%03u.x", MAX_FILES_WITH_SOCKETS);
    EXPECT_FALSE(MeshSocketsMgr::GetSocketOffset(AddPlaced(name), "s", &out));
    // The sample files sort after them (digits before letters) and were left out too.
    EXPECT_FALSE(MeshSocketsMgr::GetSocketOffset(AddPlaced("prefabs\\pojazdy\\palletbox\\palletbox.x"), "loading", &out));
    // Reading one more file into the full table is refused.
    EXPECT_FALSE(MeshSocketsMgr::ReadFile("scripts\\mesh_sockets\\palletbox.txt"));
}

TEST_F(MeshSockets, AnEmptyOrMissingFolderKeepsTheTable)
{
    ASSERT_EQ(MeshSocketsMgr::LoadAll(), SampleFiles());
    HOBJECT box = AddPlaced("prefabs\\pojazdy\\palletbox\\palletbox.x");
    for (const auto& entry : std::filesystem::directory_iterator(Native("scripts\\mesh_sockets")))
        std::filesystem::remove(entry.path());
    EXPECT_EQ(MeshSocketsMgr::LoadAll(), 0u);
    std::filesystem::remove_all(Native("scripts\\mesh_sockets"));
    EXPECT_EQ(MeshSocketsMgr::LoadAll(), 0u);
    ExpectSockets(box, {{"loading", true, {0.0f, -0.3f, 0.0f}, {10.0f, 19.7f, 30.0f}}});
    // A file that cannot be opened takes no entry.
    EXPECT_FALSE(MeshSocketsMgr::ReadFile("scripts\\mesh_sockets\\missing.txt"));
    EXPECT_FALSE(MeshSocketsMgr::ReadFile(nullptr));
}

} // namespace
