// The console commands on the object table, on a table of named objects:
// "list" by name mask, ListObjects by distance from the camera, Teleport and
// "goto" finding an object by name.
#include "core/console/Console.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "tests/core/objects/StandInMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct strNamedObject {
    uint8_t type;
    const char* name;
    const char* file;
    vm::Float3 position;
};

// Camera at (0, 0, 0); distances 5, 10, 25, 50, 12 and 3.
const strNamedObject TABLE[] = {
    {OBJECT_MESH, "YardGate", "models\\gate.x", {3.0f, 0.0f, 4.0f}},
    {OBJECT_MESH, "yard_house", "models\\house.x", {0.0f, 6.0f, 8.0f}},
    {OBJECT_MESH, "orchard", "models\\tree.x", {0.0f, 0.0f, 25.0f}},
    {OBJECT_MESH, "barn", "models\\barn.x", {30.0f, 0.0f, 40.0f}},
    {OBJECT_SKINMESH, "farmhand", "models\\figure.x", {12.0f, 0.0f, 0.0f}},
    {OBJECT_LIGHT, "yard_lamp", "", {0.0f, 3.0f, 0.0f}},
};
// A sprite (slots the name searches never visit) written into the table.
constexpr int32_t SPRITE_SLOT = FIRST_SPRITE + 3;

class ConsoleObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Saved = g_Settings;
        g_Camera.vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
        Player.m_vPosition = vm::Float3{0.0f, 0.0f, 0.0f};
        for (const strNamedObject& o : TABLE) {
            strObjectParams params;
            params.ObjectType = o.type;
            params.vPosition = o.position;
            std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", o.file);
            HOBJECT object = Engine.AddObject(&params);
            ASSERT_NE(object, nullptr) << o.name;
            std::snprintf(object->szName, sizeof(object->szName), "%s", o.name);
        }
        strObject& sprite = Engine.m_hObjects[SPRITE_SLOT];
        sprite.bActive = 1;
        sprite.ObjectType = OBJECT_SPRITE;
        std::snprintf(sprite.szName, sizeof(sprite.szName), "%s", "yard_sparkle");
        std::snprintf(sprite.szFileName, sizeof(sprite.szFileName), "%s", "sprites\\sparkle.dds");
        sprite.vPosition = vm::Float3{1.0f, 1.0f, 1.0f};
    }
    void TearDown() override
    {
        Engine.m_hObjects[SPRITE_SLOT].bActive = 0;
        Engine.m_hObjects[SPRITE_SLOT].szName[0] = 0;
        Engine.DeleteAllObjects();
        g_Settings = m_Saved;
    }

    // Lines the console printed after the newest `mark` ring line.
    std::vector<std::string> Printed(const EConsole& console, const char* command)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < 128; ++i)
            lines.emplace_back(console.RingLine(i));
        auto at = std::find(lines.rbegin(), lines.rend(), std::string(command));
        if (at == lines.rend())
            return {};
        return std::vector<std::string>(at.base(), lines.end());
    }
    std::vector<std::string> Run(EConsole& console, const char* name, const char* value)
    {
        console.Print("-- mark --");
        console.SetVariable(name, value, 0);
        std::vector<std::string> lines = Printed(console, "-- mark --");
        // The console stores three colours after most commands; only the command's lines count.
        lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& l) { return l.empty(); }),
                    lines.end());
        return lines;
    }

    ScopedStandInMeshes m_Meshes;
    strEngineSettings m_Saved;
};

using Lines = std::vector<std::string>;

TEST_F(ConsoleObjects, ListByMaskAndByDistance)
{
    EConsole console;
    struct Case {
        const char* name;
        const char* value;
        Lines lines;
    };
    const Case cases[] = {
        // Every slot, lights and sprites too, names matched ignoring case.
        {"list", "yard",
         {"Objects with \"yard\":", "YardGate: models\\gate.x", "yard_house: models\\house.x", "yard_lamp: ",
          "yard_sparkle: sprites\\sparkle.dds"}},
        {"list", "BARN", {"Objects with \"BARN\":", "barn: models\\barn.x"}},
        {"list", "silo", {"Objects with \"silo\":"}},
        {"list", "", {"Use parametr as a name mask to shorten list, example: \"list road\""}},
        // Meshes and skinned meshes only, the file name first.
        {"ListObjects", "20", {"models\\gate.x: YardGate", "models\\house.x: yard_house", "models\\figure.x: farmhand"}},
        {"ListObjects", "10", {"models\\gate.x: YardGate", "models\\house.x: yard_house"}},
        {"ListObjects", "100",
         {"models\\gate.x: YardGate", "models\\house.x: yard_house", "models\\tree.x: orchard", "models\\barn.x: barn",
          "models\\figure.x: farmhand"}},
        {"ListObjects", "4", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(console, c.name, c.value), c.lines) << c.name << " " << c.value;

    // The distance is measured from where the camera is.
    g_Camera.vPosition = vm::Float3{15.0f, 0.0f, 32.0f};
    EXPECT_EQ(Run(console, "ListObjects", "20"), (Lines{"models\\tree.x: orchard", "models\\barn.x: barn"}));
}

TEST_F(ConsoleObjects, TeleportAndGotoFindTheObjectByName)
{
    EConsole console;
    // Teleport: the player goes 64 above the first object of that name.
    EXPECT_TRUE(Run(console, "Teleport", "BARN").empty());
    EXPECT_FLOAT_EQ(Player.m_vPosition.x, 30.0f);
    EXPECT_FLOAT_EQ(Player.m_vPosition.y, 64.0f);
    EXPECT_FLOAT_EQ(Player.m_vPosition.z, 40.0f);
    // A missing name, and a sprite's name, move nothing.
    for (const char* name : {"silo", "yard_sparkle"}) {
        EXPECT_TRUE(Run(console, "Teleport", name).empty()) << name;
        EXPECT_FLOAT_EQ(Player.m_vPosition.y, 64.0f) << name;
    }

    // goto works only in free flight, and puts the player (the free
    // camera) at the object itself.
    g_Settings.Mucha = 0;
    EXPECT_EQ(Run(console, "goto", "barn"), Lines{"Works only in NoClip mode!"});
    EXPECT_FLOAT_EQ(Player.m_vPosition.y, 64.0f);
    g_Settings.Mucha = 1;
    EXPECT_TRUE(Run(console, "goto", "yard_house").empty());
    EXPECT_FLOAT_EQ(Player.m_vPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(Player.m_vPosition.y, 6.0f);
    EXPECT_FLOAT_EQ(Player.m_vPosition.z, 8.0f);
    EXPECT_EQ(Run(console, "goto", "yard"), Lines{"Object \"yard\" not found"});
    EXPECT_EQ(Run(console, "goto", "yard_sparkle"), Lines{"Object \"yard_sparkle\" not found"});
    EXPECT_FLOAT_EQ(Player.m_vPosition.z, 8.0f);
}

} // namespace
