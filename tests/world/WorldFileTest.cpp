// The world file reader: words of a line, the object keywords of each kind,
// the world-wide keywords, the odd-line rules, line ends, and the companion
// bezier file. Each case writes a small world file into the game folder and
// reads it with the global reader into the global engine's object table.
#include "core/console/Console.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineTrace.h"
#include "core/engine/Settings.h"
#include "core/objects/ObjectBlocks.h"
#include "environment/Env.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "render/Renderer.h"
#include "tests/core/objects/StandInMeshes.h"
#include "tests/TestSupport.h"
#include "world/WorldMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Absolute tolerance: a 90-degree turn leaves tiny non-zero sines and cosines. It still works for
// the largest component compared here, 100, where neighbouring floats lie about 7.6e-6 apart.
constexpr float kEps = 1e-5f;

// Round brackets matter here: std::string{n, c} would be read as a list of characters rather than
// a count and a fill character.
std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Shares the global engine, environment, settings, console targets and the two log files between
// cases. Tests that loop over a table also call SetUp and TearDown by hand for each row, on top of
// the calls made by gtest, so both must stand being run repeatedly.
class WorldFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both logs are searched for text, so a message left by an earlier case would satisfy a
        // later check.
        plat::RemoveFile("!console.txt");
        plat::RemoveFile("!error.txt");
        Engine.DeleteAllObjects();
        ResetConsoleTargets();
        // Taken before the world is read, because keywords such as skinmesh_skylight_coef write
        // straight into g_Settings.
        m_Settings = g_Settings;
        std::filesystem::create_directories(plat::NativePath("worlds"));
    }
    void TearDown() override
    {
        Engine.DeleteAllObjects();
        // The handle points into the engine's object table, so once the objects are deleted it
        // would name a slot that another object can take.
        Env.m_hSkyMesh = nullptr;
        g_Settings = m_Settings;
        ResetConsoleTargets();
        // Uses the current m_Path, so a test that picks another world name still gets its file
        // removed. Other files have to be removed by the test that wrote them.
        plat::RemoveFile(m_Path.c_str());
    }

    // Writes the text (lines joined with CR LF unless raw) and reads it.
    bool Load(const std::string& text, bool raw = false)
    {
        // A row's text is written with plain \n, and each one becomes two bytes in the file. Raw
        // mode leaves the bytes alone for tests that choose their own line ends. No line end is
        // added after the last line.
        std::string bytes = text;
        if (!raw) {
            bytes.clear();
            for (char c : text)
                bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        testsupport::WriteWholeFile(plat::NativePath(m_Path.c_str()), bytes);
        return WorldMgr.LoadWorld(m_Path.c_str());
    }

    // This and the helpers below are static, so the check lambdas in the tables can call them
    // without capturing the fixture.
    static HOBJECT Named(const char* name) { return Engine.FindObjectByName(name, false, false); }
    // Finds an object that may have no name: it walks the half-open slot range of the type and
    // takes the first active slot. The result is null both when the type has no range and when its
    // range holds no active object.
    static HOBJECT First(uint8_t type)
    {
        strSlotRange range;
        if (!GetObjectSlotRange(type, &range))
            return nullptr;
        for (int32_t i = range.first; i < range.end; ++i)
            if (Engine.m_hObjects[i].bActive)
                return &Engine.m_hObjects[i];
        return nullptr;
    }
    static bool Logged(const std::string& line) { return testsupport::Logged(line); }
    // Both lines in "!error.txt" and in the log (where an empty label adds no line).
    static bool TooLongLogged(const std::string& label)
    {
        // The two files differ for an empty label: the log must hold just the error line, while
        // "!error.txt" must hold the error line followed by a blank one. Both are substring
        // searches, so with an empty label the log part matches any error of this kind.
        const std::string error = "ERROR: safe_string_copy() Source String Too Long!\n";
        const std::string logged = label.empty() ? error : error + label + "\n";
        return testsupport::ReadWholeFile(plat::NativePath("!console.txt")).find(logged) != std::string::npos &&
               testsupport::ReadWholeFile(plat::NativePath("!error.txt")).find(error + label + "\n") !=
                   std::string::npos;
    }

    // Kept in the game's backslash form, which is what the reader receives; the helpers that write
    // the file directly convert it with NativePath first.
    std::string m_Path = "worlds\\reader_test.w";

private:
    // A member rather than a local of SetUp, so it lives from before the first SetUp until after
    // the last TearDown, across all rows of a table.
    ScopedStandInMeshes m_Meshes;
    strEngineSettings m_Settings;
};

// Uses non-fatal checks, so one failure reports every wrong component. The failure points into
// this helper, which is why the table loops add a SCOPED_TRACE naming the row.
void ExpectVector(const vm::Float3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, kEps);
    EXPECT_NEAR(v.y, y, kEps);
    EXPECT_NEAR(v.z, z, kEps);
}

// ---- Words of a line ------------------------------------------------------------

TEST_F(WorldFile, GetWordAndGetValueSplitAtRunsOfBlanks)
{
    const std::string longWord = Repeat('w', 5000);
    // n counts words from zero. In "  xpos   12.5  " word 1 is "12.5" and word 2 is empty, because
    // trailing blanks do not start another word. A negative index gives an empty text too.
    struct Case {
        std::string line;
        int n;
        std::string word;
    };
    const Case words[] = {
        {"  xpos   12.5  ", 0, "xpos"}, {"  xpos   12.5  ", 1, "12.5"}, {"  xpos   12.5  ", 2, ""},
        {"a b c", 2, "c"},           {"", 0, ""},                     {"a", -1, ""},
        // A word longer than the value buffer is cut to fit it.
        {"k " + longWord, 1, Repeat('w', WORLD_VALUE_BUFFER - 1)},
    };
    for (const Case& c : words)
        EXPECT_EQ(WorldMgr.GetWord(c.line.c_str(), c.n), c.word) << c.line << " / " << c.n;

    // GetValue returns all that follows the first word: the blanks around it are dropped, but the
    // two blanks inside "Big  barn" stay. A keyword with nothing but blanks after it gives an
    // empty text.
    const std::pair<std::string, std::string> values[] = {
        {"  name   Big  barn   ", "Big  barn"}, {"name", ""}, {"name    ", ""},
        {"k " + longWord, Repeat('w', WORLD_VALUE_BUFFER - 1)},
    };
    for (const auto& [line, rest] : values)
        EXPECT_EQ(WorldMgr.GetValue(line.c_str()), rest) << line;
}

// Unlike GetWord, which cuts a long word, this copy is all or nothing. The size of 32 includes the
// closing zero, so 31 characters fit, while 32 leave an empty text and log the label.
TEST_F(WorldFile, SafeStringCopyRefusesTextsThatDoNotFit)
{
    char out[32];
    safe_string_copy(Repeat('a', 31).c_str(), "label31", 32, out);
    EXPECT_EQ(std::string(out), Repeat('a', 31));
    // Both calls write to the same log, so each has its own label to tell their messages apart.
    EXPECT_FALSE(TooLongLogged("label31"));
    safe_string_copy(Repeat('b', 32).c_str(), "label32", 32, out);
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(TooLongLogged("label32"));
}

// ---- Keywords of the object kinds ------------------------------------------------

struct ObjectCase {
    // Goes first in the file, because the keywords in lines act on the object that was created
    // before them.
    const char* objectLine;
    // A std::string rather than a pointer, since some rows build their text from repeated
    // characters.
    std::string lines;
    std::function<void(HOBJECT)> check;
};

TEST_F(WorldFile, ObjectKeywordsSetTheirFields)
{
    // The longest name that fits; the row that adds one more character expects a refusal.
    const std::string name31 = Repeat('n', 31);
    // The longest road texture that fits. The lambdas that compare against these texts capture
    // them by value.
    const std::string tex65 = Repeat('t', 65);
    const ObjectCase cases[] = {
        {"mesh models\\box.x", "xpos 1.5\nypos -2\nzpos 3e1",
         [](HOBJECT o) { ExpectVector(o->vPosition, 1.5f, -2.0f, 30.0f); }},
        {"mesh models\\box.x", "rotation_angles 0 90 0",
         [](HOBJECT o) {
             ExpectVector(o->vRotationAngles, 0.0f, 90.0f, 0.0f);
             // Forward starts along +Z, so a second angle of 90 degrees turns it to +X. The
             // orientation in use and the one kept from the file both receive the result.
             ExpectVector(o->Orientation.vForward, 1.0f, 0.0f, 0.0f);
             ExpectVector(o->FileOrientation.vForward, 1.0f, 0.0f, 0.0f);
             EXPECT_EQ(o->bTieOrientation, 1);
         }},
        {"mesh models\\box.x", "rotation_angles 90 0 0",
         [](HOBJECT o) { ExpectVector(o->Orientation.vForward, 0.0f, -1.0f, 0.0f); }},
        {"mesh models\\box.x", "scaling_axis 2 3 4", [](HOBJECT o) { ExpectVector(o->vScale, 2, 3, 4); }},
        {"mesh models\\box.x", "flags 5", [](HOBJECT o) { EXPECT_EQ(o->dwFlags, 5u); }},
        {"mesh models\\box.x", "invisible_in_game 1",
         [](HOBJECT o) {
             // The keyword touches two words: it clears the lowest bit of dwFlags and sets a bit
             // in dwExtraFlags.
             EXPECT_EQ(o->dwFlags & 1u, 0u);
             EXPECT_EQ(o->dwExtraFlags & 0x20000u, 0x20000u);
         }},
        // Kept as the game has it: 0 clears the extra flag but the object stays undrawn.
        {"mesh models\\box.x", "invisible_in_game 1\ninvisible_in_game 0",
         [](HOBJECT o) {
             EXPECT_EQ(o->dwFlags & 1u, 0u);
             EXPECT_EQ(o->dwExtraFlags & 0x20000u, 0u);
         }},
        {"mesh models\\box.x", "invisible_in_edytor 1", [](HOBJECT o) { EXPECT_EQ(o->dwExtraFlags, 0x80000u); }},
        {"mesh models\\box.x", "invisible_in_edytor 1\ninvisible_in_edytor 0",
         [](HOBJECT o) { EXPECT_EQ(o->dwExtraFlags, 0u); }},
        {"mesh models\\box.x", "flag2 7", [](HOBJECT o) { EXPECT_EQ(o->dwFlags2, 7u); }},
        {"mesh models\\box.x", "editor_display_radius 12", [](HOBJECT o) { EXPECT_EQ(o->iEditorRadius, 12); }},
        {"mesh models\\box.x", "terrain_mesh\nroad_mesh",
         [](HOBJECT o) {
             EXPECT_EQ(o->bTerrain, 1);
             EXPECT_EQ(o->bRoad, 1);
         }},
        {"mesh models\\box.x", "disappear_range 300", [](HOBJECT o) { EXPECT_EQ(o->iLightRange, 300); }},
        {"mesh models\\box.x", "sound_for_mesh 40 sounds\\hum.wav\nsound_for_mes_ifset gate_open",
         [](HOBJECT o) {
             // The two keywords fill one sound record. The range comes before the file name on the
             // line, and the variable name is added by the second keyword.
             ASSERT_NE(o->pObjectSound, nullptr);
             EXPECT_STREQ(o->pObjectSound->szFile, "sounds\\hum.wav");
             EXPECT_FLOAT_EQ(o->pObjectSound->fRange, 40.0f);
             EXPECT_STREQ(o->pObjectSound->szVariable, "gate_open");
         }},
        {"mesh models\\box.x", "bush_sound 3 x.wav", [](HOBJECT o) { EXPECT_EQ(o->pObjectSound, nullptr); }},
        {"mesh models\\box.x", "is_it_tree 1\nitem_dropped 2",
         [](HOBJECT o) {
             EXPECT_EQ(o->bVegetation, 1);
             // Stored as a flag, not as a number: the 2 in the file becomes 1.
             EXPECT_EQ(o->bDroppedItem, 1);
         }},
        {"mesh models\\box.x", "plotek_use 1 0 2.5 3.5 0 1 4 5",
         [](HOBJECT o) {
             ASSERT_NE(o->pRoadParams, nullptr);
             const strRoadParams& r = *o->pRoadParams;
             EXPECT_EQ(r.bLeftFence, 1);
             EXPECT_EQ(r.bRightFence, 0);
             EXPECT_FLOAT_EQ(r.fFence[0], 2.5f);
             EXPECT_FLOAT_EQ(r.fFence[1], 3.5f);
             EXPECT_EQ(r.bLeftFlag, 0);
             EXPECT_EQ(r.bRightFlag, 1);
             EXPECT_FLOAT_EQ(r.fFence2[0], 4.0f);
             EXPECT_FLOAT_EQ(r.fFence2[1], 5.0f);
             // plotek_use names no texture, so this is the default given to a new road record.
             EXPECT_STREQ(r.szRoadTexture, "ter_road001.tga");
         }},
        {"mesh models\\box.x", "plotek_prefab 0 3 fence\\a.x\nplotek_prefab 1 9 fence\\b.x",
         [](HOBJECT o) {
             // The first number picks the side, 0 for left and 1 for right, and the second the
             // part. Index 9 is the last valid one, as the next row shows by having 10 ignored.
             ASSERT_NE(o->pRoadParams, nullptr);
             EXPECT_STREQ(o->pRoadParams->szLeftParts[3], "fence\\a.x");
             EXPECT_STREQ(o->pRoadParams->szRightParts[9], "fence\\b.x");
         }},
        // Another side, or an index outside the part table, changes no part
        // but still hands the record over.
        {"mesh models\\box.x", "plotek_prefab 2 1 c.x\nplotek_prefab 0 10 d.x\nplotek_prefab 1 -1 e.x",
         [](HOBJECT o) {
             ASSERT_NE(o->pRoadParams, nullptr);
             for (int i = 0; i < ROAD_FENCE_PARTS; ++i) {
                 EXPECT_STREQ(o->pRoadParams->szLeftParts[i], "");
                 EXPECT_STREQ(o->pRoadParams->szRightParts[i], "");
             }
         }},
        {"mesh models\\box.x", "plotek_road 1 1 1 2 3 4 " + tex65,
         [tex65](HOBJECT o) {
             ASSERT_NE(o->pRoadParams, nullptr);
             EXPECT_EQ(o->pRoadParams->bRoad, 1);
             EXPECT_EQ(o->pRoadParams->bRoadFlag, 1);
             EXPECT_FLOAT_EQ(o->pRoadParams->fRoad[3], 4.0f);
             EXPECT_EQ(o->pRoadParams->szRoadTexture, tex65);
         }},
        {"mesh models\\box.x", "plotek_road 1 0 1 2 3 4 " + tex65 + "x",
         [](HOBJECT o) {
             ASSERT_NE(o->pRoadParams, nullptr);
             // 66 characters are one too many. The refused copy leaves the texture empty instead
             // of keeping the default name or a cut one.
             EXPECT_STREQ(o->pRoadParams->szRoadTexture, "");
             EXPECT_TRUE(TooLongLogged("plotek_road"));
         }},
        {"mesh models\\box.x",
         "rigid_body_physics_general 2 100\nrigid_body_physics_friction_coef 0.5\n"
         "rigid_body_physics_not_important 1\nrigid_body_physics_construction_prefab_filename p\\c.x",
         [](HOBJECT o) {
             ASSERT_NE(o->pPhysics, nullptr);
             EXPECT_EQ(o->pPhysics->iBodyKind, 2);
             EXPECT_FLOAT_EQ(o->pPhysics->fMass, 100.0f);
             EXPECT_FLOAT_EQ(o->pPhysics->fFriction, 0.5f);
             EXPECT_EQ(o->pPhysics->bNotImportant, 1);
             EXPECT_STREQ(o->pPhysics->szPrefab, "p\\c.x");
             // Reading fills in the description alone; no physics body exists yet when the read
             // returns.
             EXPECT_EQ(o->pBody, nullptr);
         }},
        {"mesh models\\box.x", "rigid_body_physics_friction_coef 0.25",
         [](HOBJECT o) {
             ASSERT_NE(o->pPhysics, nullptr);
             // Any one physics keyword creates the whole record, so the fields not named in the
             // file show their defaults: kind 0 and a mass of 8.
             EXPECT_EQ(o->pPhysics->iBodyKind, 0);
             EXPECT_FLOAT_EQ(o->pPhysics->fMass, 8.0f);
             EXPECT_FLOAT_EQ(o->pPhysics->fFriction, 0.25f);
         }},
        {"mesh models\\box.x", "mesh_link_by_socket 1 tractor hitch",
         [](HOBJECT o) {
             // The link is kept as two names. Nothing called "tractor" exists in this world, and
             // the read still succeeds.
             ASSERT_NE(o->pPendingTieTarget, nullptr);
             EXPECT_STREQ(o->pPendingTieTarget, "tractor");
             EXPECT_STREQ(o->pPendingTieSocket, "hitch");
         }},
        // General keywords of any kind.
        {"mesh models\\box.x", "pesel 1 2 -3\ncontainer_pesel 4 5 6\nsector_idx 7",
         [](HOBJECT o) {
             // A negative number wraps into the unsigned field: -3 becomes 2^32 - 3, which is
             // 0xFFFFFFFD.
             EXPECT_EQ(o->Pesel, (strPesel{1u, 2u, 0xFFFFFFFDu}));
             EXPECT_EQ(o->ContainerPesel[0], 4);
             EXPECT_EQ(o->ContainerPesel[2], 6);
             EXPECT_EQ(o->bSector, 7);
         }},
        {"mesh models\\box.x", "blinking1 1 1 2 3 4 5 6",
         [](HOBJECT o) {
             ASSERT_NE(o->pBlinking, nullptr);
             EXPECT_EQ(o->pBlinking->bOn, 1);
             EXPECT_FLOAT_EQ(o->pBlinking->fValues[0], 1.0f);
             EXPECT_FLOAT_EQ(o->pBlinking->fValues[5], 6.0f);
         }},
        {"mesh models\\box.x", "link_by_socket 1 trailer hook",
         [](HOBJECT o) { EXPECT_STREQ(o->pPendingTieTarget, "trailer"); }},
        // Lights only / lights and projectors only.
        {"mesh models\\box.x", "ignore_calculating_player_visibility 1\nlight_linear_scatter 1",
         [](HOBJECT o) {
             // Paired with the next row, which gives the same two lines to a light: there they
             // take effect, while on a mesh they are passed over without failing the read.
             EXPECT_EQ(o->bIgnorePlayerVisibility, 0);
             EXPECT_EQ(o->bLinearScatter, 0);
         }},
        {"light", "ignore_calculating_player_visibility 1\nlight_linear_scatter 1",
         [](HOBJECT o) {
             EXPECT_EQ(o->bIgnorePlayerVisibility, 1);
             EXPECT_EQ(o->bLinearScatter, 1);
         }},
        {"mesh models\\box.x", "name " + name31, [name31](HOBJECT o) { EXPECT_EQ(o->szName, name31); }},
        {"mesh models\\box.x", "name " + name31 + "x",
         [](HOBJECT o) {
             // A name of 32 characters is refused whole, and the error has an empty label, so
             // TooLongLogged looks for the bare message.
             EXPECT_STREQ(o->szName, "");
             EXPECT_TRUE(TooLongLogged(""));
         }},
        {"mesh models\\box.x", "name >GameName", [](HOBJECT o) { EXPECT_STREQ(o->szName, "Tillvane 2015"); }},
        // Skinned meshes.
        {"skinmesh models\\barn.x", "skinmesh_sound_ifset cows\nskinmesh_sound_range_and_filename 25 moo.wav",
         [](HOBJECT o) {
             EXPECT_EQ(o->ObjectType, OBJECT_SKINMESH);
             ASSERT_NE(o->pObjectSound, nullptr);
             EXPECT_STREQ(o->pObjectSound->szFile, "moo.wav");
             EXPECT_FLOAT_EQ(o->pObjectSound->fRange, 25.0f);
         }},
        {"skinmesh models\\barn.x", "skinmesh_sound_range_and_filename 25 moo.wav\nskinmesh_sound_ifset cows",
         [](HOBJECT o) {
             // The reverse order of the row above. The range and file survive whichever keyword
             // comes first, so neither one may reset the record made by the other.
             ASSERT_NE(o->pObjectSound, nullptr);
             EXPECT_STREQ(o->pObjectSound->szFile, "moo.wav");
             EXPECT_STREQ(o->pObjectSound->szVariable, "cows");
         }},
        {"skinmesh models\\barn.x", "scaling_axis 2 2 2\nflags 1\nterrain_mesh",
         [](HOBJECT o) {
             ExpectVector(o->vScale, 2, 2, 2);
             EXPECT_EQ(o->dwFlags, 1u);
             EXPECT_EQ(o->bTerrain, 0);   // a mesh keyword
         }},
        // Lights.
        {"light", "xpos 4\nrange 50\npower 3\ndiffuse 0.5 0.25 1",
         [](HOBJECT o) {
             EXPECT_EQ(o->ObjectType, OBJECT_LIGHT);
             EXPECT_FLOAT_EQ(o->vPosition.x, 4.0f);
             EXPECT_FLOAT_EQ(o->fRadius, 50.0f);
             // One power value fills both intensity entries.
             EXPECT_FLOAT_EQ(o->fLightIntensity[0], 3.0f);
             EXPECT_FLOAT_EQ(o->fLightIntensity[1], 3.0f);
             ExpectVector(o->vColour, 0.5f, 0.25f, 1.0f);
         }},
        {"light", "light_link_by_socket 1 lamp_post top", [](HOBJECT o) {
             EXPECT_STREQ(o->pPendingTieTarget, "lamp_post");
         }},
        {"light", "light_link_by_socket 1 " + Repeat('p', 32) + " top",
         [](HOBJECT) { EXPECT_TRUE(TooLongLogged("light_link_by_socket_ObjectName")); }},
        {"light", "rotation_angles 0 90 0\nscaling_axis 2 2 2",
         [](HOBJECT o) {
             // Lights take a position but neither angles nor scale. The scale is checked as "not
             // 2", which leaves the default value open.
             ExpectVector(o->vRotationAngles, 0, 0, 0);
             EXPECT_NE(o->vScale.x, 2.0f);
         }},
        // Projectors.
        {"projector",
         "rotation_angles 0 90 0\ncone 0.5\nprojector_direction_width 2\nprojector_direction_height 3\n"
         "shadow_map_size 1024\nsurface_distance 4\ntexture_for_projector light.dds unused",
         [](HOBJECT o) {
             EXPECT_EQ(o->ObjectType, OBJECT_PROJECTOR);
             // Unlike a light, a projector does take rotation_angles.
             ExpectVector(o->vRotationAngles, 0, 90, 0);
             EXPECT_FLOAT_EQ(o->fCone, 0.5f);
             EXPECT_FLOAT_EQ(o->fProjectorWidth, 2.0f);
             EXPECT_FLOAT_EQ(o->fProjectorHeight, 3.0f);
             EXPECT_FLOAT_EQ(o->fSurfaceDistance, 4.0f);
             // Just the first word after the keyword is the texture; the trailing "unused" is
             // dropped.
             EXPECT_STREQ(o->szFileName, "light.dds");
         }},
        // The object's file name holds 127 characters: a longer texture is refused.
        {"projector", "texture_for_projector " + Repeat('q', 127),
         [](HOBJECT o) { EXPECT_EQ(std::string(o->szFileName), Repeat('q', 127)); }},
        {"projector", "texture_for_projector " + Repeat('q', 128),
         [](HOBJECT o) {
             EXPECT_STREQ(o->szFileName, "");
             EXPECT_TRUE(TooLongLogged("texture_for_projector"));
         }},
    };
    for (const ObjectCase& c : cases) {
        SCOPED_TRACE(std::string(c.objectLine) + " / " + c.lines);
        // gtest prepares the fixture once per test, so each row needs its own call to start with
        // an empty object table and fresh logs.
        SetUp();
        ASSERT_TRUE(Load(std::string(c.objectLine) + "\n" + c.lines + "\n"));
        // One object exactly: a keyword line must never create a second one.
        ASSERT_EQ(Engine.m_TotalObjects, 1u);
        HOBJECT object = nullptr;
        // A row does not say which kind it makes, so the kinds are tried in turn. With a single
        // object in the table the order does not matter.
        for (uint8_t type : {OBJECT_MESH, OBJECT_SKINMESH, OBJECT_LIGHT, OBJECT_PROJECTOR})
            if (!object)
                object = First(type);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->bWorldFile, 1);
        // A failed ASSERT inside a lambda returns from the lambda alone, so TearDown still runs
        // and the next row starts normally.
        c.check(object);
        TearDown();
    }
}

// ---- Odd lines ------------------------------------------------------------------

TEST_F(WorldFile, OddLinesFollowTheReadersRules)
{
    // A null text stands for the long line built below the table. The checks take no object
    // because a row may create several; they look objects up by name or type.
    struct Case {
        const char* text;
        uint32_t objects;
        std::function<void()> check;
    };
    const Case cases[] = {
        // Keywords are compared with their letter case; unknown ones are ignored.
        {"Mesh models\\box.x\nfoo 1 2\n\n   \nlight\nNAME x", 1, [] { EXPECT_NE(First(OBJECT_LIGHT), nullptr); }},
        {"mesh models\\box.x\nname m\nxpos 12abc\nzpos\nflags 0x10\nypos  -1.5e1 junk ", 1,
         [] {
             // Numbers are read as far as they make sense: "12abc" gives 12, "-1.5e1 junk" gives
             // -15, and a missing value gives 0.
             ExpectVector(Named("m")->vPosition, 12.0f, -15.0f, 0.0f);
             // "0x10" is read as decimal, so it stops at the x and gives 0, not 16.
             EXPECT_EQ(Named("m")->dwFlags, 0u);
         }},
        // A skipped terrain mesh or too short a file name keeps the previous current object.
        {"mesh models\\box.x\nname first\nmesh prefabs\\Terrain\\ground.x\npesel 1 2 3\nmesh a\ncontainer_pesel 4 5 6", 1,
         [] {
             // Both skipped mesh lines leave "first" current, so the keyword after each of them
             // lands on it.
             EXPECT_EQ(Named("first")->Pesel, (strPesel{1, 2, 3}));
             EXPECT_EQ(Named("first")->ContainerPesel[0], 4);
         }},
        {"skinmesh x\nskinmesh prefabs\\terrain\\barn.x", 1, [] { EXPECT_NE(First(OBJECT_SKINMESH), nullptr); }},
        // A failed object: its lines and the general keywords after it do nothing.
        {"mesh models\\box.x\nname first\nxpos 1\nmesh models\\missing.x\nname second\nxpos 5\npesel 1 2 3", 1,
         [] {
             // A mesh that fails to load leaves no current object, unlike a skipped one. If
             // "first" stayed current, xpos 5 would move it and it would be renamed "second".
             EXPECT_FLOAT_EQ(Named("first")->vPosition.x, 1.0f);
             EXPECT_FALSE(Named("first")->Pesel == (strPesel{1, 2, 3}));
             EXPECT_EQ(Named("second"), nullptr);
         }},
        // Section state: section keywords stop, general keywords go on.
        {"mesh models\\box.x\nname first\nworld_general_properties\nxpos 5\ndisappear_range 77\nsector_idx 3", 1,
         [] {
             // The object stays current after the section ends: xpos is now ignored and leaves 0,
             // while disappear_range and sector_idx still reach it.
             EXPECT_FLOAT_EQ(Named("first")->vPosition.x, 0.0f);
             EXPECT_EQ(Named("first")->iLightRange, 77);
             EXPECT_EQ(Named("first")->bSector, 3);
         }},
        {"mesh models\\box.x\nname a\nfog0 0 0 0\nxpos 5\nmesh models\\box.x\nname b\nfarz 900\nxpos 5\n"
         "mesh models\\box.x\nname c\nglobal_ambient_light 0\nxpos 5\nmesh models\\box.x\nname d\n"
         "background_color 0\nxpos 5\nmesh models\\tree.x\nname e\nsky_light_power 1\nxpos 5",
         5,
         [] {
             // The fog, far plane, ambient and background keywords each end the mesh section, so
             // the xpos after them is lost.
             for (const char* name : {"a", "b", "c", "d"})
                 EXPECT_FLOAT_EQ(Named(name)->vPosition.x, 0.0f) << name;
             // sky_light_power is world-wide too but does not end the section, so this xpos still
             // works.
             EXPECT_FLOAT_EQ(Named("e")->vPosition.x, 5.0f);
         }},
        // A 3,000-character line: its last character starts the next line.
        {nullptr, 1, [] { EXPECT_NE(First(OBJECT_LIGHT), nullptr); }},
    };
    // "zzz" and 2,996 blanks make 2,999 characters, which fill the first piece. The l is character
    // 3,000, so the next piece reads "light" and creates the object; without the split the whole
    // line would be an unknown keyword.
    const std::string cutLine = "zzz" + Repeat(' ', 2996) + "light\n";
    for (const Case& c : cases) {
        const std::string text = c.text ? c.text : cutLine;
        // Cut short so that the 3,000-character row does not flood a failure message.
        SCOPED_TRACE(text.substr(0, 120));
        SetUp();
        ASSERT_TRUE(Load(text + "\n"));
        EXPECT_EQ(Engine.m_TotalObjects, c.objects);
        c.check();
        TearDown();
    }
}

TEST_F(WorldFile, LineEndsCrLfLfAndLoneCrReadTheSame)
{
    // The tree's lines use tabs, which must count as blanks both before a keyword and between
    // words.
    const char* lines[] = {"mesh models\\box.x", "name barn", "xpos 3", "light", "name lamp", "power 2",
                           "\tmesh\tmodels\\tree.x", "name tree", "zpos\t-4"};
    for (const char* end : {"\r\n", "\n", "\r"}) {
        // end[1] can be read even for a one-character text, where it is the closing zero; that is
        // how CR LF is told from a lone CR.
        SCOPED_TRACE(end[0] == '\r' && end[1] ? "CR LF" : end[0] == '\n' ? "LF" : "CR");
        SetUp();
        std::string text;
        for (const char* line : lines)
            text += std::string(line) + end;
        // Raw, because the usual conversion would turn the LF of a CR LF pair into a second pair
        // and spoil the LF case.
        ASSERT_TRUE(Load(text, true));
        EXPECT_EQ(Engine.m_TotalObjects, 3u);
        ASSERT_NE(Named("barn"), nullptr);
        EXPECT_FLOAT_EQ(Named("barn")->vPosition.x, 3.0f);
        ASSERT_NE(Named("lamp"), nullptr);
        EXPECT_FLOAT_EQ(Named("lamp")->fLightIntensity[0], 2.0f);
        ASSERT_NE(Named("tree"), nullptr);
        EXPECT_FLOAT_EQ(Named("tree")->vPosition.z, -4.0f);
        TearDown();
    }
}

TEST_F(WorldFile, LongLinesAndWordsStayInTheirBuffers)
{
    // One line of 10,000 characters without a line end, then a long keyword
    // and a long value: read in pieces, nothing overruns.
    std::string text = "mesh models\\box.x\nname " + Repeat('n', 10000) + "\n" + Repeat('k', 4000) + " 1\n" +
                       "xpos " + Repeat('1', 3500) + "\nlight";
    ASSERT_TRUE(Load(text));
    // The mesh and the light. The pieces of the long lines match no keyword, and "light" counts
    // although the file ends without a line end.
    EXPECT_EQ(Engine.m_TotalObjects, 2u);
    // A length below the buffer size means the closing zero lies inside the buffer.
    EXPECT_LT(std::strlen(WorldMgr.m_Keyword), static_cast<size_t>(WORLD_VALUE_BUFFER));
}

// ---- The file and its bezier companion -------------------------------------------

TEST_F(WorldFile, MissingOrEmptyFilesAreNotRead)
{
    EXPECT_FALSE(WorldMgr.LoadWorld("worlds\\no_such_world.w"));
    // This file exists but has no bytes, and it is reported as a failed read just like a missing
    // one.
    EXPECT_FALSE(Load(""));
    EXPECT_EQ(Engine.m_TotalObjects, 0u);
}

TEST_F(WorldFile, TheBezierFileIsOpenedWhenPresent)
{
    EngineTraceList trace;
    InstallEngineTrace(&trace);
    m_Path = "worlds\\reader_paths.w";
    EXPECT_TRUE(Load("light\n"));
    // Without a companion file the read succeeds and leaves no trace entry, so the entry expected
    // below can come from the second read alone.
    EXPECT_TRUE(trace.empty());
    // The companion has the world's own name with the ending .bzr.
    testsupport::WriteWholeFile(plat::NativePath("worlds\\reader_paths.bzr"), "bezier_node a\r\n");
    EXPECT_TRUE(Load("light\n"));
    // The engine holds a pointer to the local trace list, so it must be taken back before the test
    // returns. The checks above are EXPECTs, since an ASSERT could leave early and skip this.
    InstallEngineTrace(nullptr);
    plat::RemoveFile("worlds\\reader_paths.bzr");
    EXPECT_EQ(trace, EngineTraceList{"LoadBezierNodes"});
}

// ---- World-wide keywords ------------------------------------------------------------

TEST_F(WorldFile, DirectionKeywordsGiveTheForwardAxisOfTheAngles)
{
    struct Case {
        float pitch, rotation;
        vm::Float3 direction;
    };
    const Case cases[] = {{0, 0, {0, 0, 1}}, {0, 90, {1, 0, 0}}, {90, 0, {0, -1, 0}}, {0, 180, {0, 0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pitch) + " " + std::to_string(c.rotation));
        // std::to_string writes 90 as "90.000000", so the reader also gets decimals here.
        const std::string angles = std::to_string(c.pitch) + " " + std::to_string(c.rotation);
        ASSERT_TRUE(Load("lens_flare_direction " + angles + "\nsky_light_direction " + angles + "\n"));
        ExpectVector(Env.m_vLensFlareDir, c.direction.x, c.direction.y, c.direction.z);
        ExpectVector(Env.m_vSkyLightDir, c.direction.x, c.direction.y, c.direction.z);
        // The console variables receive the angles as written in the file, not the computed
        // direction.
        for (const char* name : {"LensFlarePitch", "SkyLightPitch"})
            EXPECT_FLOAT_EQ(Console.FindVariable(name)->value, c.pitch);
        for (const char* name : {"LensFlareRotation", "SkyLightRotation"})
            EXPECT_FLOAT_EQ(Console.FindVariable(name)->value, c.rotation);
    }
}

TEST_F(WorldFile, WorldWideKeywordsWriteTheirTargets)
{
    struct Case {
        const char* line;
        std::function<void()> check;
    };
    auto target = [](EConsoleTarget t) { return ConsoleGetTarget(t); };
    // The sound bank's name holds 259 characters and its zero.
    const std::string bank259 = "sounds_world_bank " + Repeat('b', 259);
    const Case cases[] = {
        {"fog0 16711680 0.25 1.5",
         [&] {
             // The colour is one decimal number with red in the highest of three bytes: 16711680
             // is 255 x 65536, so red is 1 and the others are 0. In the same way 65280 is pure
             // green and 255 pure blue.
             ExpectVector(Env.m_vFogColor, 1.0f, 0.0f, 0.0f);
             // The fog colour is published x 255; the background colour is not touched.
             EXPECT_FLOAT_EQ(Console.FindVariable("FogR")->value, 255.0f);
             EXPECT_FLOAT_EQ(Console.FindVariable("FogG")->value, 0.0f);
             // The fixture does not reset this field, so the row has to stay ahead of the
             // background_color row, which sets it to 1234.
             EXPECT_EQ(Env.m_BackgroundColour, 0);
             EXPECT_FLOAT_EQ(Env.m_fFogDistanceCoef, 0.25f);
             // The third number is held between 0 and 1: 1.5 becomes 1, the -2 of the next row
             // becomes 0, and 0.5 is kept.
             EXPECT_FLOAT_EQ(Env.m_fFogMax, 1.0f);
         }},
        {"fog0 255 0 -2", [&] {
             ExpectVector(Env.m_vFogColor, 0.0f, 0.0f, 1.0f);
             EXPECT_FLOAT_EQ(Env.m_fFogMax, 0.0f);
         }},
        {"fog0 0 0 0.5", [&] { EXPECT_FLOAT_EQ(Env.m_fFogMax, 0.5f); }},
        {"farz 2500", [] { EXPECT_FLOAT_EQ(GetFarZ(), 2500.0f); }},
        {"global_ambient_light 16711680",
         [&] {
             ExpectVector(Env.m_vAmbient, 1.0f, 0.0f, 0.0f);
         }},
        {"sky_light_color 65280",
         [&] {
             ExpectVector(Env.m_vSkyLightColor, 0.0f, 1.0f, 0.0f);
         }},
        {"background_color 1234", [] { EXPECT_EQ(Env.m_BackgroundColour, 1234); }},
        {"sun_object_params 2.5", [&] { EXPECT_FLOAT_EQ(target(EConsoleTarget::SunObjectMultiplier), 2.5f); }},
        {"sky_light_use 0", [] { EXPECT_EQ(Env.m_bSkyLightUse, 0); }},
        {"sky_light_use 1", [] { EXPECT_EQ(Env.m_bSkyLightUse, 1); }},
        {"sky_light_power 1.75", [] { EXPECT_FLOAT_EQ(Env.m_fSkyLightPower, 1.75f); }},
        {"skinmesh_skylight_coef 0.3", [] { EXPECT_FLOAT_EQ(g_Settings.SkinmeshLightCoef, 0.3f); }},
        {"skinmesh_ambient_coef 0.6", [] { EXPECT_FLOAT_EQ(g_Settings.SkinmeshAmbientCoef, 0.6f); }},
        {"Dasaturation 0.4", [&] { EXPECT_FLOAT_EQ(target(EConsoleTarget::Desaturacja), 0.4f); }},
        {"dasaturation 0.4", [&] { EXPECT_NE(target(EConsoleTarget::Desaturacja), 0.4f); }},
        {"WorldTerrain no_such_terrain", [] { EXPECT_STREQ(Renderer.m_TerrainName, "no_such_terrain"); }},
        {"sounds_world_bank bank.xwb", [] { EXPECT_FALSE(TooLongLogged("sounds_world_bank")); }},
        {nullptr, [] { EXPECT_TRUE(TooLongLogged("sounds_world_bank")); }},
        {bank259.c_str(), [] { EXPECT_FALSE(TooLongLogged("sounds_world_bank")); }},
        {"lensflare_script 1 2 3\nsky_light_projector 1 2 3 4.5",
         [] { ExpectVector(Env.m_vLensFlareDir, 0.0f, 0.0f, 1.0f); }},
    };
    const std::string longBank = "sounds_world_bank " + Repeat('b', 260);
    for (const Case& c : cases) {
        const std::string line = c.line ? c.line : longBank;
        SCOPED_TRACE(line.substr(0, 60));
        SetUp();
        // The fixture does not restore this direction and other tests change it, so it gets a
        // known value for the last row.
        Env.m_vLensFlareDir = vm::Float3{0.0f, 0.0f, 1.0f};
        ASSERT_TRUE(Load(line + "\n"));
        c.check();
        TearDown();
    }
}

TEST_F(WorldFile, SkyMeshReplacesThePreviousSkyObjectOnly)
{
    ASSERT_TRUE(Load("sky_mesh models\\tree.x\n"));
    // Good until the next sky_mesh line, which removes this object.
    HOBJECT first = Env.m_hSkyMesh;
    ASSERT_NE(first, nullptr);
    // The line gives a file name alone; the scale of 100 and the flags come from the keyword
    // itself.
    ExpectVector(first->vScale, 100.0f, 100.0f, 100.0f);
    EXPECT_EQ(first->dwFlags, 128u);

    ASSERT_TRUE(Load("sky_mesh models\\barn.x\n"));
    ASSERT_NE(Env.m_hSkyMesh, nullptr);
    EXPECT_STREQ(Env.m_hSkyMesh->szFileName, "models\\barn.x");
    // Reading a world does not empty the object table, so a count of 1 shows that the first sky
    // object was removed when the second was added.
    EXPECT_EQ(Engine.m_TotalObjects, 1u);

    // After the world's objects are gone, a new object in the old sky slot
    // is not the sky object and stays.
    Engine.DeleteAllObjects();
    // The box can land in the slot the old sky handle still points to. Deleting through that
    // handle unchecked would remove "keep".
    ASSERT_TRUE(Load("mesh models\\box.x\nname keep\nsky_mesh models\\missing.x\n"));
    EXPECT_NE(Named("keep"), nullptr);
    // A sky mesh that fails to load leaves no handle at all, rather than the old one.
    EXPECT_EQ(Env.m_hSkyMesh, nullptr);
    EXPECT_TRUE(Logged("Failed adding sky mesh models\\missing.x"));
}

} // namespace
