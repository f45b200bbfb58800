// The sample worlds of the assembled game folder: "worlds\land.w" (the farm
// yard that "ar.cfg" starts) and "worlds\test.w". Their files keep CR LF line
// ends, every mesh they place loads through the mesh manager with textures
// that exist, the objects stand on the ground or on each other, and each
// world has its "home" marker; vehicles stand on the ground by their wheels.
#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "render/meshes/MeshMgr.h"
#include "render/meshes/MeshSockets.h"
#include "tests/TestSupport.h"
#include "tests/world/SampleTerrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* LAND = "worlds\\land.w";
constexpr const char* TEST_WORLD = "worlds\\test.w";
constexpr const char* FIELD_SQUARE = "models\\fields\\field_square.x";
// The meadow under the blowing leaves: grass laid over the rolling ground
// south of field01, its corners following the terrain.
constexpr const char* MEADOW = "models\\meadow\\meadow01.x";

std::string GameFile(const char* gamePath) { return testsupport::ReadWholeFile(plat::NativePath(gamePath)); }

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// One object section of a world file, as far as these tests need it.
struct strPlaced {
    std::string kind;   // "mesh", "skinmesh", "light" or "projector"
    std::string file;
    std::string name;
    float pos[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float angles[3] = {0.0f, 0.0f, 0.0f};
    bool invisible = false;
    bool road = false;   // "road_mesh": lies on the rolling ground (SampleRoadTest checks it)
};

std::vector<strPlaced> ReadSections(const std::string& text)
{
    std::vector<strPlaced> placed;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "mesh" || keyword == "skinmesh" || keyword == "light" || keyword == "projector") {
            placed.push_back(strPlaced{});
            placed.back().kind = keyword;
            words >> placed.back().file;
            continue;
        }
        if (placed.empty())
            continue;
        strPlaced& o = placed.back();
        if (keyword == "name")
            words >> o.name;
        else if (keyword == "xpos" || keyword == "ypos" || keyword == "zpos")
            words >> o.pos[keyword[0] - 'x'];
        else if (keyword == "scaling_axis")
            words >> o.scale[0] >> o.scale[1] >> o.scale[2];
        else if (keyword == "rotation_angles")
            words >> o.angles[0] >> o.angles[1] >> o.angles[2];
        else if (keyword == "road_mesh")
            o.road = true;
        else if (keyword == "invisible_in_game") {
            int value = 0;
            words >> value;
            o.invisible = value != 0;
        }
    }
    return placed;
}

// Texture names as the texture table finds them: the ".dds" files anywhere
// below the game folder, by file name ignoring case.
std::set<std::string> DdsFilesOfGameFolder()
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(plat::StartFolder()))
        if (entry.is_regular_file() && Lower(entry.path().extension().string()) == ".dds")
            names.insert(Lower(entry.path().filename().string()));
    return names;
}

// A texture asked for under any ending is read from the ".dds" of its name.
std::string DdsName(const char* texture)
{
    std::string name = texture;
    if (name.size() >= 4)
        name.resize(name.size() - 4);
    return Lower(name + ".dds");
}

TEST(SampleWorld, FilesKeepCrLfLineEnds)
{
    for (const char* path : {LAND, TEST_WORLD, "worlds\\land.bzr", "ar.cfg", "scripts\\textures\\yard.txt"}) {
        SCOPED_TRACE(path);
        const std::string text = GameFile(path);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "LF without CR at byte " << i;
            }
            if (text[i] == '\r') {
                ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "CR without LF at byte " << i;
            }
        }
    }
}

TEST(SampleWorld, EveryMeshLoadsAndItsTexturesExist)
{
    const std::set<std::string> textures = DdsFilesOfGameFolder();
    auto meshes = std::make_unique<EMeshMgr>();
    for (const char* world : {LAND, TEST_WORLD}) {
        int count = 0;
        for (const strPlaced& o : ReadSections(GameFile(world))) {
            if (o.kind != "mesh")
                continue;
            SCOPED_TRACE(std::string(world) + ": " + o.file);
            ++count;
            ASSERT_TRUE(plat::FileExists(o.file.c_str()));
            const strMesh* mesh = meshes->GetMesh(o.file.c_str());
            ASSERT_NE(mesh, nullptr);
            EXPECT_GT(mesh->dwNumFaces, 0u);
            for (uint32_t s = 0; s < mesh->dwNumSubsets; ++s)
                EXPECT_TRUE(textures.count(DdsName(mesh->SubsetTextures[s])))
                    << "texture " << mesh->SubsetTextures[s] << " is missing";
        }
        EXPECT_GT(count, 0) << world;
    }
}

// A vehicle's body keeps its origin on the ground and its wheels are meshes
// of their own: it stands by the bottom of each wheel (socket height less the
// radius), a vehicle without wheels by its chassis box. The lowest of them.
float VehicleBottom(const strVehicleDsc& dsc, const strPlaced& o, EMeshMgr& meshes)
{
    if (dsc.dwWheels == 0)
        return o.pos[1] + dsc.przesuniecie_fizyki_gora - dsc.mnoznik_fizyki_y;
    auto probe = std::make_unique<strObject>();
    probe->bActive = 1;
    probe->ObjectType = OBJECT_MESH;
    std::snprintf(probe->szFileName, sizeof(probe->szFileName), "%s", o.file.c_str());
    float bottom = 1.0e9f;
    for (uint32_t k = 0; k < dsc.dwWheels; ++k) {
        const strDscWheel& wheel = dsc.wheel[k];
        vm::Float3 socket{0.0f, 1.0e9f, 0.0f};
        EXPECT_TRUE(MeshSocketsMgr::GetSocketOffset(probe.get(), wheel.socket, &socket)) << wheel.socket;
        const strMesh* mesh = meshes.GetMesh(wheel.mesh);
        EXPECT_NE(mesh, nullptr) << wheel.mesh;
        const float radius = mesh ? 0.5f * std::fabs(mesh->vBoxMax.y - mesh->vBoxMin.y) * wheel.scale : 0.0f;
        const float wheelBottom = o.pos[1] + socket.y - radius;
        EXPECT_NEAR(wheelBottom, o.pos[1], 0.02f) << o.name << " wheel " << wheel.socket;
        bottom = std::min(bottom, wheelBottom);
    }
    return bottom;
}

// The reader centres every mesh on its box, so a world file places a mesh by
// its box centre: the bottom of each visible upright mesh must be at the
// yard's level (0), on the top of another object, or, beyond the yard, on the
// hills under its origin (its foot sunk up to a metre into a slope), never
// floating. The
// field squares are flat and never drawn: they lie on the rolling ground
// around the yard at its height at their centres; so does the road mesh,
// its points in world coordinates, and the meadow, which follows the ground.
TEST(SampleWorld, ObjectsStandOnTheGroundOrOnEachOther)
{
    constexpr float TOLERANCE = 0.02f;
    constexpr float SUNK_INTO_SLOPE = 1.0f;
    const sampleworld::SampleTerrain land(GameFile("scripts\\terrain\\land.bin"));
    ASSERT_TRUE(land.Ok());
    auto meshes = std::make_unique<EMeshMgr>();
    Physics.ReadVehicleScripts();
    MeshSocketsMgr::LoadAll();
    int vehicles = 0;
    for (const char* world : {LAND, TEST_WORLD}) {
        struct strSpan {
            std::string name;
            float bottom, top, x, z;
        };
        std::vector<strSpan> spans;
        for (const strPlaced& o : ReadSections(GameFile(world))) {
            if (o.kind != "mesh" || o.invisible || o.angles[0] != 0.0f || o.angles[2] != 0.0f ||
                o.file == FIELD_SQUARE || o.file == MEADOW || o.road)
                continue;
            const strMesh* mesh = meshes->GetMesh(o.file.c_str());
            ASSERT_NE(mesh, nullptr) << o.file;
            float bottom = o.pos[1] + mesh->vBoxMin.y * o.scale[1];
            if (const strVehicleDsc* dsc = FindVehicleDsc(o.file.c_str())) {
                bottom = VehicleBottom(*dsc, o, *meshes);
                ++vehicles;
            }
            spans.push_back({o.name, bottom, o.pos[1] + mesh->vBoxMax.y * o.scale[1], o.pos[0], o.pos[2]});
        }
        ASSERT_FALSE(spans.empty()) << world;
        for (const strSpan& s : spans) {
            bool supported = std::fabs(s.bottom) < TOLERANCE;
            if (std::string(world) == LAND) {
                const float ground = land.Height(s.x, s.z);
                supported = supported || (s.bottom < ground + TOLERANCE && s.bottom > ground - SUNK_INTO_SLOPE);
            }
            for (const strSpan& under : spans)
                if (&under != &s && std::fabs(under.top - s.bottom) < TOLERANCE &&
                    std::hypot(under.x - s.x, under.z - s.z) < 1.0f)
                    supported = true;
            EXPECT_TRUE(supported) << world << ": " << s.name << " has its bottom at " << s.bottom;
        }
    }
    EXPECT_GE(vehicles, 3);   // the yard's tractor, trailer and plough
    Physics.m_dwVehicleDsc = 0;
}

TEST(SampleWorld, WorldsHaveHomeAndArCfgStartsTheYard)
{
    for (const char* world : {LAND, TEST_WORLD}) {
        SCOPED_TRACE(world);
        const std::vector<strPlaced> placed = ReadSections(GameFile(world));
        const auto home = std::find_if(placed.begin(), placed.end(), [](const strPlaced& o) { return o.name == "home"; });
        ASSERT_NE(home, placed.end());
        EXPECT_EQ(home->kind, "mesh");
        EXPECT_TRUE(home->invisible);
        EXPECT_GT(home->pos[1], 1.0f);   // at eye height above the ground
        EXPECT_LT(home->pos[1], 3.0f);
    }

    const std::string bezier = GameFile("worlds\\land.bzr");
    size_t nodes = 0;
    for (size_t at = bezier.find("bezier_node "); at != std::string::npos; at = bezier.find("bezier_node ", at + 1))
        ++nodes;
    EXPECT_GE(nodes, 2u);

    // The sample opens the front end; the tests' copy of the folder starts
    // straight into the yard, the rest of the file as it was.
    const std::string sample = testsupport::ReadWholeFile(testsupport::AssembledGameFolder() + "/ar.cfg");
    const std::string config = GameFile("ar.cfg");
    EXPECT_NE(config.find("\r\nrunworld worlds\\land.w\r\n"), std::string::npos);
    ASSERT_TRUE(testsupport::HasLine(sample, "StartMenu 1\r"));
    std::string expected = sample;
    expected.replace(expected.find("StartMenu 1\r"), 11, "StartMenu 0");
    EXPECT_EQ(config, expected);
}

} // namespace
