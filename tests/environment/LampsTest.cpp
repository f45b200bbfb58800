// Lamps: the script "scripts\lamps.txt" read into its definitions (keywords,
// the sixteen-definition limit, the eight effects, texts cut to their
// fields), the night and the refresh after the camera's move, the 120 m
// reach, the objects that never get a lamp, the light, projector and
// effects a lamp makes (socket points, colours, the projector's turn and
// cone, missing sockets), the full lamp table, and the lamps' removal by
// day, at the world's clean-up and with their object. Objects are box
// meshes of a test mesh manager; the effect is a code-built definition.
#include "environment/Lamps.h"

#include "core/base/Orientation.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "render/meshes/MeshMgr.h"
#include "render/meshes/MeshSockets.h"
#include "tests/physics/world/BoxMeshes.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* POST = "models\\lamptest_post.x";   // has the sockets below
constexpr const char* BARE = "models\\lamptest_bare.x";   // has none
constexpr const char* GLOW = "lamptest_glow";             // the effect of the definitions

// The post's sockets as the file writes them (x z y): "head" at (1, 3, 2)
// and "side" at (-1, 1, 0.5) of the mesh's space.
constexpr const char* POST_SOCKETS = "mesh_filename models\\lamptest_post.x\r\n"
                                     "socket head 1 2 3\r\n"
                                     "socket side -1 0.5 1\r\n";

// One definition of the post: light and projector at its head, two glows.
constexpr const char* POST_SCRIPT = "lamp MODELS\\LampTest_Post.x\r\n"
                                    "light head 14 1.25 255 102 51\r\n"
                                    "projector head 16 1.5 63 spot.dds\r\n"
                                    "fx lamptest_glow head\r\n"
                                    "fx lamptest_glow side\r\n";

std::string Repeat(char c, size_t n) { return std::string(n, c); }

class Lamps : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Script = testsupport::ReadWholeFile(plat::NativePath(LAMPS_SCRIPT));
        plat::RemoveFile("!console.txt");
        static bool s_Sockets = false;
        if (!s_Sockets) {
            plat::CreateFolder("fixtures");
            testsupport::WriteWholeFile(plat::NativePath("fixtures\\lamptest_post.txt"), POST_SOCKETS);
            ASSERT_TRUE(MeshSocketsMgr::ReadFile("fixtures\\lamptest_post.txt"));
            s_Sockets = true;
        }
        g_Settings.UpdateFX = 1;
        InstallMeshMgr(&m_Meshes);
        Engine.DeleteAllObjects();
        FX.RemoveAllEffects();
        FX.ClearCache();
        InitFxDefinition(&FX.m_FXCache[0]);
        std::snprintf(FX.m_FXCache[0].m_szName, sizeof(FX.m_FXCache[0].m_szName), "%s", GLOW);
        FX.m_FXCache[0].m_fLifeTime = -1.0f;
        FX.RebuildFreeList();
        InitLampTables();
        Env.m_fPora = 22.0f;
        Camera({0.0f, 0.0f, 0.0f});
    }
    void TearDown() override
    {
        RemoveAllLamps();
        ClearLampDefs();
        Engine.DeleteAllObjects();
        InstallMeshMgr(nullptr);
        FX.RemoveAllEffects();
        FX.ClearCache();
        FX.RebuildFreeList();
        Env.m_fPora = 12.0f;
        testsupport::WriteWholeFile(plat::NativePath(LAMPS_SCRIPT), m_Script);
    }

    static void Camera(vm::Float3 at) { SetCameraPosition(&at); }

    static void ReadScript(const std::string& text)
    {
        testsupport::WriteWholeFile(plat::NativePath(LAMPS_SCRIPT), text);
        LoadLampDefs();
    }

    static HOBJECT Add(const char* file, vm::Float3 at, float yaw = 0.0f)
    {
        strObjectParams params;
        params.iFlags = OBJECT_DEFAULT_FLAGS;
        params.vPosition = at;
        SetOrientationEuler(&params.Orientation, yaw, 0.0f, 0.0f);
        std::snprintf(params.szFileName, sizeof(params.szFileName), "%s", file);
        HOBJECT object = Engine.AddObject(&params);
        EXPECT_NE(object, nullptr) << file;
        return object;
    }

    static int LiveLamps()
    {
        int n = 0;
        for (const strLamp& lamp : g_Lamps)
            n += lamp.hOwner != nullptr;
        return n;
    }
    static int LiveObjects(uint8_t type)
    {
        int n = 0;
        for (const strObject& o : Engine.m_hObjects)
            n += o.bActive && o.ObjectType == type;
        return n;
    }
    static int LiveEffects(const char* name)
    {
        int n = 0;
        for (int32_t s = 1; s < MAX_FX_INSTANCES; ++s)
            n += FX.m_Instances[s].m_bUsed && std::strcmp(FX.m_Instances[s].m_szName, name) == 0;
        return n;
    }

    physicstest::BoxMeshMgr m_Meshes;
    std::string m_Script;
};

#define EXPECT_NEAR3(v, ex, ey, ez, tolerance) \
    do {                                       \
        EXPECT_NEAR((v).x, ex, tolerance);     \
        EXPECT_NEAR((v).y, ey, tolerance);     \
        EXPECT_NEAR((v).z, ez, tolerance);     \
    } while (0)

// The keyword table: lines before the first "lamp" and unknown keywords
// skipped, keywords in any case, the name lower-cased, the values of each
// line; a definition without a "light" line is white, and one without a
// "left" line not turned, although its slot held a colour and "left" in the
// previous world; a ninth "fx" line is ignored.
TEST_F(Lamps, ScriptFillsTheDefinitions)
{
    // The previous world's script: a coloured first and second definition.
    ReadScript("lamp a.x\r\nlight s 1 1 10 20 30\r\nlamp b.x\r\nlight s 1 1 40 50 60\r\nleft\r\n");
    ASSERT_EQ(g_dwLampDefs, 2u);

    std::string text = "light early 1 2 3 4 5\r\n// a comment\r\n"
                       "lamp Models\\Yard\\Lamp_Post.X\r\n"
                       "LIGHT head 12 1.5 255 214 150\r\n"
                       "Projector head 16 2.5 63 yard_lamp_spot.dds\r\n"
                       "glow head\r\n"
                       "LEFT\r\n"
                       "lamp models\\second.x\r\n"
                       "projector top 8 1 40 spot.dds\r\n";
    for (int i = 0; i < 9; ++i)
        text += "fx fx" + std::to_string(i) + " s" + std::to_string(i) + "\r\n";
    plat::RemoveFile("!console.txt");
    ReadScript(text);

    ASSERT_EQ(g_dwLampDefs, 2u);
    EXPECT_TRUE(testsupport::Logged("LampDefs read: 2"));
    const strLampDef& post = g_LampDefs[0];
    EXPECT_STREQ(post.szName, "models\\yard\\lamp_post.x");
    EXPECT_EQ(post.bLight, 1);
    EXPECT_STREQ(post.szLightSocket, "head");
    EXPECT_FLOAT_EQ(post.fLightRange, 12.0f);
    EXPECT_FLOAT_EQ(post.fLightIntensity, 1.5f);
    EXPECT_NEAR3(post.vColour, 255.0f, 214.0f, 150.0f, 0.0f);
    EXPECT_EQ(post.bProjector, 1);
    EXPECT_STREQ(post.szProjectorSocket, "head");
    EXPECT_FLOAT_EQ(post.fProjectorRange, 16.0f);
    EXPECT_FLOAT_EQ(post.fProjectorIntensity, 2.5f);
    EXPECT_FLOAT_EQ(post.fProjectorCone, 63.0f);
    EXPECT_STREQ(post.szProjectorTexture, "yard_lamp_spot.dds");
    EXPECT_EQ(post.bLeft, 1);
    EXPECT_EQ(post.dwFx, 0u);

    const strLampDef& second = g_LampDefs[1];
    EXPECT_STREQ(second.szName, "models\\second.x");
    EXPECT_EQ(second.bLight, 0);
    EXPECT_EQ(second.bProjector, 1);
    EXPECT_NEAR3(second.vColour, 255.0f, 255.0f, 255.0f, 0.0f);
    EXPECT_EQ(second.bLeft, 0);
    ASSERT_EQ(second.dwFx, 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(second.szFxName[i], "fx" + std::to_string(i));
        EXPECT_EQ(second.szFxSocket[i], "s" + std::to_string(i));
    }
}

// At most sixteen definitions: the line after the sixteenth "lamp" line ends
// the reading with one log line, so the sixteenth keeps only its name; when
// that "lamp" line is the file's last, nothing is logged.
TEST_F(Lamps, SixteenDefinitionsAtMost)
{
    std::string fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen += "lamp l" + std::to_string(i) + ".x\r\nlight s 5 1 1 2 3\r\nfx g s\r\n";
    struct Case {
        const char* what;
        std::string tail;
        bool logged;
    };
    const Case cases[] = {
        {"its own light line", "lamp l16.x\r\nlight s 5 1 1 2 3\r\nfx g s\r\n", true},
        {"a seventeenth lamp", "lamp l16.x\r\nlamp l17.x\r\n", true},
        {"the last line", "lamp l16.x\r\n", false},
        {"the last line without a line end", "lamp l16.x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InitLampTables();
        plat::RemoveFile("!console.txt");
        ReadScript(fifteen + c.tail);
        ASSERT_EQ(g_dwLampDefs, 16u);
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(g_LampDefs[i].szName, "l" + std::to_string(i + 1) + ".x");
            EXPECT_EQ(g_LampDefs[i].bLight, 1);
            EXPECT_EQ(g_LampDefs[i].dwFx, 1u);
        }
        EXPECT_STREQ(g_LampDefs[15].szName, "l16.x");
        EXPECT_EQ(g_LampDefs[15].bLight, 0);
        EXPECT_EQ(g_LampDefs[15].dwFx, 0u);
        EXPECT_EQ(testsupport::LoggedCount("MAX_LAMP_DEFS EXCEEDED!"), c.logged ? 1 : 0);
        EXPECT_EQ(testsupport::LoggedCount("scripts\\lamps.txt: lines past the lamp table's end left out"),
                  c.logged ? 1 : 0);
        EXPECT_TRUE(testsupport::Logged("LampDefs read: 16"));
    }
}

// Every text of the script is cut to its field: sockets to 63 characters,
// the texture to 127, effect names to 31 (the name fits any line).
TEST_F(Lamps, OverLongTokensAreCutToTheirFields)
{
    const std::string name = Repeat('n', 240), socket = Repeat('s', 100), texture = Repeat('t', 200),
                      effect = Repeat('e', 60);
    ReadScript("lamp " + name + "\r\nlight " + socket + " 1 1 1 1 1\r\nprojector " + socket + " 1 1 1 " + texture +
               "\r\nfx " + effect + " " + socket + "\r\n");
    ASSERT_EQ(g_dwLampDefs, 1u);
    const strLampDef& def = g_LampDefs[0];
    EXPECT_EQ(def.szName, name);
    EXPECT_EQ(def.szLightSocket, socket.substr(0, 63));
    EXPECT_EQ(def.szProjectorSocket, socket.substr(0, 63));
    EXPECT_EQ(def.szProjectorTexture, texture.substr(0, 127));
    ASSERT_EQ(def.dwFx, 1u);
    EXPECT_EQ(def.szFxName[0], effect.substr(0, 31));
    EXPECT_EQ(def.szFxSocket[0], socket.substr(0, 63));
    // The cut fields end inside the record: the next fields are intact.
    EXPECT_EQ(def.bProjector, 1);
    EXPECT_FLOAT_EQ(def.fProjectorCone, 1.0f);
}

// A lamp of the post: the light and the projector at the socket "head"
// (x, z, y of the file in the mesh's space, through the object's matrix),
// coloured by the "light" line / 255, with the definition's ranges and
// intensities; the projector's cone in radians and its file name the
// texture; the two glows at their sockets, kept with their spawn numbers.
TEST_F(Lamps, ALampMakesItsLightProjectorAndEffects)
{
    ReadScript(POST_SCRIPT);
    HOBJECT post = Add(POST, {10.0f, 0.0f, 0.0f});
    ASSERT_EQ(FindLampDef(post), &g_LampDefs[0]);
    AddLamp(post, &g_LampDefs[0]);
    ASSERT_NE(post->pLamp, nullptr);
    const strLamp& lamp = *post->pLamp;
    EXPECT_EQ(lamp.hOwner, post);

    ASSERT_NE(lamp.hLight, nullptr);
    EXPECT_EQ(lamp.hLight->ObjectType, OBJECT_LIGHT);
    EXPECT_EQ(lamp.hLight->dwFlags, 1u);
    EXPECT_NEAR3(lamp.hLight->vPosition, 11.0f, 3.0f, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(lamp.hLight->fRadius, 14.0f);
    EXPECT_FLOAT_EQ(lamp.hLight->fLightIntensity[0], 1.25f);
    EXPECT_NEAR3(lamp.hLight->vColour, 1.0f, 0.4f, 0.2f, 1e-6f);

    ASSERT_NE(lamp.hProjector, nullptr);
    EXPECT_EQ(lamp.hProjector->ObjectType, OBJECT_PROJECTOR);
    EXPECT_EQ(lamp.hProjector->dwFlags, 1u);
    EXPECT_NEAR3(lamp.hProjector->vPosition, 11.0f, 3.0f, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(lamp.hProjector->fRadius, 16.0f);
    EXPECT_FLOAT_EQ(lamp.hProjector->fLightIntensity[0], 1.5f);
    EXPECT_NEAR(lamp.hProjector->fCone, 63.0f * 3.14159265f / 180.0f, 1e-6f);   // 1.0995574
    EXPECT_NEAR3(lamp.hProjector->vColour, 1.0f, 0.4f, 0.2f, 1e-6f);
    EXPECT_STREQ(lamp.hProjector->szFileName, "spot.dds");

    // The glows: "head" at (11, 3, 2), "side" (-1, 1, 0.5) at (9, 1, 0.5).
    const vm::Float3 expected[2] = {{11.0f, 3.0f, 2.0f}, {9.0f, 1.0f, 0.5f}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(lamp.pFx[k], nullptr);
        EXPECT_NE(lamp.pFx[k], &FX.m_Instances[0]);
        EXPECT_TRUE(CFX::IsSameEffect(lamp.pFx[k], lamp.dwFxNumber[k]));
        EXPECT_NEAR3(lamp.pFx[k]->m_vPos, expected[k].x, expected[k].y, expected[k].z, 1e-5f);
    }
    EXPECT_EQ(lamp.pFx[2], nullptr);

    // A second lamp for the same object is refused.
    plat::RemoveFile("!console.txt");
    AddLamp(post, &g_LampDefs[0]);
    EXPECT_TRUE(testsupport::Logged("Warning: AddLamp h->pLamp already has a lamp entry!"));
    EXPECT_EQ(LiveLamps(), 1);
    EXPECT_EQ(LiveObjects(OBJECT_LIGHT), 1);
}

// The projector is the object's orientation turned a quarter about the
// object's right axis (pointing down), and a "left" one further by -3/4 pi
// about the object's forward axis. A turn by a about the unit axis n takes v
// to v cos a + (n x v) sin a + n (n . v)(1 - cos a); the first turn takes the
// forward axis down, which fixes the sense of the turns:
//   yaw 0: forward (0, 0, 1), right (1, 0, 0): down (0, -1, 0); left:
//     n = (0, 0, 1), n x v = (1, 0, 0): (0, -1, 0)(-0.7071) + (1, 0, 0)(-0.7071) = (-0.7071, 0.7071, 0).
//   yaw 90: forward (1, 0, 0), right (0, 0, -1): down (0, -1, 0); left:
//     n = (1, 0, 0), n x v = (0, 0, -1): (0, 0.7071, 0.7071).
TEST_F(Lamps, ProjectorTurnsDownAndLeft)
{
    const float r = std::sqrt(0.5f);
    struct Case {
        float yaw;
        bool left;
        vm::Float3 forward;
    };
    const Case cases[] = {
        {0.0f, false, {0.0f, -1.0f, 0.0f}},
        {0.0f, true, {-r, r, 0.0f}},
        {vm::PI * 0.5f, false, {0.0f, -1.0f, 0.0f}},
        {vm::PI * 0.5f, true, {0.0f, r, r}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.yaw) + (c.left ? " left" : ""));
        RemoveAllLamps();
        ReadScript(std::string(POST_SCRIPT) + (c.left ? "left\r\n" : ""));
        HOBJECT post = Add(POST, {0.0f, 0.0f, 0.0f}, c.yaw);
        AddLamp(post, &g_LampDefs[0]);
        ASSERT_TRUE(post->pLamp && post->pLamp->hProjector);
        const HOBJECT projector = post->pLamp->hProjector;
        EXPECT_NEAR3(projector->Orientation.vForward, c.forward.x, c.forward.y, c.forward.z, 1e-5f);
        EXPECT_NEAR3(projector->vProjectorDir, c.forward.x, c.forward.y, c.forward.z, 1e-5f);
        // The post itself is not turned.
        EXPECT_NEAR(post->Orientation.vUp.y, 1.0f, 1e-6f);
        Engine.DeleteObject(post);
    }
}

// Missing sockets are logged with the object's file name, and the part
// stands at the object's position; the lamp keeps every part.
TEST_F(Lamps, MissingSocketsAreLoggedAndThePartsStandAtTheObject)
{
    ReadScript("lamp models\\lamptest_bare.x\r\n"
               "light bulb 10 1 255 255 255\r\n"
               "projector cone 10 1 40 spot.dds\r\n"
               "fx lamptest_glow flame\r\n"
               "fx no_such_effect flame\r\n");
    HOBJECT bare = Add(BARE, {-4.0f, 1.5f, 6.0f});
    AddLamp(bare, FindLampDef(bare));
    ASSERT_NE(bare->pLamp, nullptr);
    EXPECT_TRUE(testsupport::Logged("models\\lamptest_bare.x FAILED to read light socket bulb"));
    EXPECT_TRUE(testsupport::Logged("models\\lamptest_bare.x FAILED to read projector socket cone"));
    EXPECT_EQ(testsupport::LoggedCount("models\\lamptest_bare.x FAILED to read FX socket flame"), 2);
    EXPECT_TRUE(testsupport::Logged("Failed to create FX for a lamp: no_such_effect"));
    const strLamp& lamp = *bare->pLamp;
    ASSERT_TRUE(lamp.hLight && lamp.hProjector && lamp.pFx[0]);
    EXPECT_NEAR3(lamp.hLight->vPosition, -4.0f, 1.5f, 6.0f, 1e-6f);
    EXPECT_NEAR3(lamp.hProjector->vPosition, -4.0f, 1.5f, 6.0f, 1e-6f);
    EXPECT_NEAR3(lamp.pFx[0]->m_vPos, -4.0f, 1.5f, 6.0f, 1e-6f);
    EXPECT_EQ(lamp.pFx[1], nullptr);
}

// The definition lookup: exact mesh file names (the object's own case
// counts), never for trees, vehicles, inactive or null objects.
TEST_F(Lamps, OnlyExactNamesOfPlainObjectsFindADefinition)
{
    ReadScript(POST_SCRIPT);
    HOBJECT post = Add(POST, {1.0f, 0.0f, 0.0f});
    HOBJECT upper = Add("Models\\LampTest_Post.x", {2.0f, 0.0f, 0.0f});
    HOBJECT tree = Add(POST, {3.0f, 0.0f, 0.0f});
    tree->bVegetation = 1;
    HOBJECT vehicle = Add(POST, {4.0f, 0.0f, 0.0f});
    strObject inactive = *post;
    inactive.bActive = 0;
    EXPECT_EQ(FindLampDef(post), &g_LampDefs[0]);
    EXPECT_EQ(FindLampDef(upper), nullptr);
    EXPECT_EQ(FindLampDef(tree), nullptr);
    EXPECT_EQ(FindLampDef(&inactive), nullptr);
    EXPECT_EQ(FindLampDef(nullptr), nullptr);

    // A vehicle record (never touched here; cleared before the object goes).
    alignas(64) static uint8_t fakeTruck[64];
    vehicle->hTruck = reinterpret_cast<HTRUCK>(fakeTruck);
    EXPECT_EQ(FindLampDef(vehicle), nullptr);

    // The refresh lights the plain post alone.
    UpdateLampsNearCamera();
    EXPECT_NE(post->pLamp, nullptr);
    EXPECT_EQ(upper->pLamp, nullptr);
    EXPECT_EQ(tree->pLamp, nullptr);
    EXPECT_EQ(vehicle->pLamp, nullptr);
    EXPECT_EQ(LiveLamps(), 1);
    vehicle->hTruck = nullptr;
}

// The reach along the ground: a lamp is made below 120 and removed above it;
// at 120 nothing changes; the height does not count.
TEST_F(Lamps, InAt119OutAt121)
{
    ReadScript(POST_SCRIPT);
    HOBJECT in = Add(POST, {119.0f, 0.0f, 0.0f});
    HOBJECT out = Add(POST, {0.0f, 0.0f, -121.0f});
    HOBJECT high = Add(POST, {0.0f, 300.0f, 60.0f});
    UpdateLampsNearCamera();
    EXPECT_NE(in->pLamp, nullptr);
    EXPECT_EQ(out->pLamp, nullptr);
    EXPECT_NE(high->pLamp, nullptr);

    Camera({-1.0f, 50.0f, 0.0f});   // `in` at 120, `out` at 121.004
    HOBJECT edge = Add(POST, {-1.0f, 0.0f, 120.0f});   // at 120, without a lamp
    UpdateLampsNearCamera();
    EXPECT_NE(in->pLamp, nullptr);
    EXPECT_EQ(out->pLamp, nullptr);
    EXPECT_EQ(edge->pLamp, nullptr) << "at 120 no lamp is made";

    Camera({-2.0f, 0.0f, 0.0f});   // `in` at 121
    const HOBJECT light = in->pLamp->hLight;
    UpdateLampsNearCamera();
    EXPECT_EQ(in->pLamp, nullptr);
    EXPECT_EQ(light->bActive, 0);
    EXPECT_NE(high->pLamp, nullptr);
    EXPECT_EQ(LiveLamps(), 1);
}

// The night: no lamp at 20:00 or from 5:00 on; at 20:01 the lamps come at
// once after a daytime frame, and later only once the camera has moved more
// than 10 along the ground since the last refresh. Daybreak removes them all.
TEST_F(Lamps, NightRefreshAfterTenMetresAndDaybreak)
{
    ReadScript(POST_SCRIPT);
    ResetLampUpdateState();
    EXPECT_NEAR3(g_vLampRefreshPosition, 0.0f, 9999.0f, 9999.0f, 0.0f);
    HOBJECT first = Add(POST, {30.0f, 0.0f, 0.0f});

    Env.m_fPora = 20.0f;
    UpdateLamps();
    EXPECT_EQ(LiveLamps(), 0);
    EXPECT_NEAR3(g_vLampRefreshPosition, 0.0f, 0.0f, 99999.0f, 0.0f);

    Env.m_fPora = 20.0f + 1.0f / 60.0f;
    UpdateLamps();
    EXPECT_NE(first->pLamp, nullptr);
    EXPECT_NEAR3(g_vLampRefreshPosition, 0.0f, 0.0f, 0.0f, 0.0f);

    // A lamp object placed now waits for the camera's move of more than 10.
    HOBJECT second = Add(POST, {-30.0f, 0.0f, 0.0f});
    struct Step {
        vm::Float3 camera;
        bool lit;
    };
    const Step steps[] = {
        {{6.0f, 40.0f, 8.0f}, false},   // 10 along the ground
        {{0.0f, 0.0f, 0.0f}, false},
        {{0.0f, 0.0f, -10.01f}, true},
    };
    for (const Step& s : steps) {
        Camera(s.camera);
        UpdateLamps();
        EXPECT_EQ(second->pLamp != nullptr, s.lit) << s.camera.x << " " << s.camera.z;
    }
    EXPECT_NEAR3(g_vLampRefreshPosition, 0.0f, 0.0f, -10.01f, 0.0f);

    // Before dawn they stay; at 5:00 every lamp goes with its parts.
    Env.m_fPora = 4.99f;
    UpdateLamps();
    EXPECT_EQ(LiveLamps(), 2);
    EXPECT_EQ(LiveObjects(OBJECT_LIGHT), 2);
    EXPECT_EQ(LiveObjects(OBJECT_PROJECTOR), 2);
    EXPECT_EQ(LiveEffects(GLOW), 4);
    Env.m_fPora = 5.0f;
    UpdateLamps();
    EXPECT_EQ(LiveLamps(), 0);
    EXPECT_EQ(first->pLamp, nullptr);
    EXPECT_EQ(second->pLamp, nullptr);
    EXPECT_EQ(LiveObjects(OBJECT_LIGHT), 0);
    EXPECT_EQ(LiveObjects(OBJECT_PROJECTOR), 0);
    EXPECT_EQ(LiveEffects(GLOW), 0);
}

// 128 lamps at most: the 129th object is logged and left without one.
TEST_F(Lamps, MaxLampsExceeded)
{
    ReadScript("lamp models\\lamptest_post.x\r\nlight head 5 1 255 255 255\r\n");
    std::vector<HOBJECT> posts;
    for (int i = 0; i < 129; ++i)
        posts.push_back(Add(POST, {static_cast<float>(i % 20), 0.0f, static_cast<float>(i / 20)}));
    UpdateLampsNearCamera();
    EXPECT_EQ(LiveLamps(), 128);
    EXPECT_EQ(LiveObjects(OBJECT_LIGHT), 128);
    EXPECT_EQ(testsupport::LoggedCount("MAX_LAMPS exceeded!"), 1);
    EXPECT_EQ(posts[128]->pLamp, nullptr);
}

// A lamp's object deleted by the engine takes the lamp's light, projector
// and effects along; an effect that ended by itself is left alone (its slot
// may hold another effect by then).
TEST_F(Lamps, ADeletedLampObjectTakesItsParts)
{
    ReadScript(POST_SCRIPT);
    HOBJECT post = Add(POST, {5.0f, 0.0f, 0.0f});
    AddLamp(post, FindLampDef(post));
    ASSERT_NE(post->pLamp, nullptr);
    const strLamp lamp = *post->pLamp;
    ASSERT_TRUE(lamp.hLight && lamp.hProjector && lamp.pFx[0] && lamp.pFx[1]);

    // The second glow ends, and its slot goes to another effect.
    FX.RemoveEffect(lamp.pFx[1]);
    FX.RebuildFreeList();
    strFXInstance* other = FX.CreateEffect(GLOW, nullptr);
    ASSERT_EQ(other, lamp.pFx[1]);

    Engine.DeleteObject(post);
    EXPECT_EQ(lamp.hLight->bActive, 0);
    EXPECT_EQ(lamp.hProjector->bActive, 0);
    EXPECT_FALSE(CFX::IsSameEffect(lamp.pFx[0], lamp.dwFxNumber[0]));
    EXPECT_EQ(lamp.pFx[0]->m_bUsed, 0);
    EXPECT_EQ(other->m_bUsed, 1);
    EXPECT_EQ(LiveLamps(), 0);
    EXPECT_EQ(LiveObjects(OBJECT_LIGHT), 0);
    EXPECT_EQ(LiveObjects(OBJECT_PROJECTOR), 0);
}

// The world's clean-up: every lamp and definition goes.
TEST_F(Lamps, WorldCleanUpClearsLampsAndDefinitions)
{
    ReadScript(POST_SCRIPT);
    HOBJECT post = Add(POST, {5.0f, 0.0f, 0.0f});
    UpdateLampsNearCamera();
    ASSERT_NE(post->pLamp, nullptr);
    ClearLampDefs();
    RemoveAllLamps();
    EXPECT_EQ(g_dwLampDefs, 0u);
    EXPECT_EQ(g_LampDefs[0].szName[0], 0);
    EXPECT_EQ(g_LampDefs[0].bLight, 0);
    EXPECT_EQ(g_LampDefs[0].bProjector, 0);
    EXPECT_EQ(g_LampDefs[0].dwFx, 0u);
    EXPECT_EQ(post->pLamp, nullptr);
    EXPECT_EQ(LiveLamps(), 0);
    EXPECT_EQ(LiveObjects(OBJECT_LIGHT), 0);
    EXPECT_EQ(LiveEffects(GLOW), 0);
    EXPECT_EQ(FindLampDef(post), nullptr);
}

} // namespace
