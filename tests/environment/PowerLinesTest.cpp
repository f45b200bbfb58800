// Power lines: the script chosen by its "world" line, the lines read from
// it (sockets, poles, the missing ones logged and left out, long names cut
// to their fields), the cable rebuild (wire and piece counts, the range
// around the camera, the full buffer, the 20-unit rule), one wire's vertices
// against values worked by hand, and the cables drawn in the "Cable"
// effect's cable mode on the headless device.
#include "environment/PowerLines.h"

#include "core/engine/Engine.h"
#include "platform/os/Os.h"
#include "render/frame/Camera.h"
#include "render/device/DeviceGlobals.h"
#include "render/frame/FrameConstants.h"
#include "render/meshes/MeshSockets.h"
#include "render/Renderer.h"
#include "tests/environment/PlainView.h"
#include "tests/environment/SolidTexture.h"
#include "tests/render/effects/EffectTestSupport.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using tvtest::Rgba;

constexpr const char* POLE_MESH = "models\\pltest_slup.x";
constexpr int FIRST_POLE_SLOT = 0;
constexpr int MAX_TEST_POLES = 80;

// The test pole's fifteen sockets "w1".."w15": w1 on the top at (0, 9, 0),
// the others lower down at (0, 9 - k / 2, 0) for wk (written x z y).
void ReadPoleSockets()
{
    static bool s_bRead = false;
    if (s_bRead)
        return;
    std::string text = std::string("mesh_filename ") + POLE_MESH + "\r\n";
    for (int k = 1; k <= 15; ++k) {
        char line[64];
        std::snprintf(line, sizeof(line), "socket w%d 0 0 %.1f\r\n", k, k == 1 ? 9.0 : 9.0 - 0.5 * k);
        text += line;
    }
    plat::CreateFolder("fixtures");
    testsupport::WriteWholeFile(plat::NativePath("fixtures\\pltest_slup.txt"), text);
    ASSERT_TRUE(MeshSocketsMgr::ReadFile("fixtures\\pltest_slup.txt"));
    s_bRead = true;
}

std::string ConsoleLog() { return testsupport::ReadWholeFile(plat::NativePath("!console.txt")); }

class PowerLines : public tvtest::GameEffectsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameEffectsFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(ReadPoleSockets());
        m_SavedCamera = g_Camera;
        m_fSavedFarZ = GetFarZ();
        m_SavedMark = Engine.m_MeshMark;
        std::snprintf(m_SavedWorld, sizeof(m_SavedWorld), "%s", Engine.m_CurrentWorld);
        plat::CreateFolder("scripts\\slupy");
        plat::RemoveFile("!console.txt");
        SlupMgr::Clear();
        SlupMgr::ResetLimits();
        g_Camera.vPosition = {0.0f, 0.0f, 0.0f};
        SetFarZ(1000.0f);
    }

    void TearDown() override
    {
        SlupMgr::Clear();
        for (int i = 0; i < m_iPoles; ++i)
            Engine.m_hObjects[FIRST_POLE_SLOT + i] = strObject{};
        Engine.m_MeshMark = m_SavedMark;
        for (const std::string& file : m_Files)
            plat::RemoveFile(file.c_str());
        std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", m_SavedWorld);
        SetFarZ(m_fSavedFarZ);
        g_Camera = m_SavedCamera;
        Renderer.ReleaseTextures();
        GameEffectsFixture::TearDown();
    }

    // A pole object of the test's mesh standing at (x, 0, z).
    void Pole(const char* name, float x, float z = 0.0f)
    {
        ASSERT_LT(m_iPoles, MAX_TEST_POLES);
        strObject& o = Engine.m_hObjects[FIRST_POLE_SLOT + m_iPoles++];
        o = strObject{};
        o.bActive = 1;
        o.ObjectType = OBJECT_MESH;
        std::snprintf(o.szName, sizeof(o.szName), "%s", name);
        std::snprintf(o.szFileName, sizeof(o.szFileName), "%s", POLE_MESH);
        o.vPosition = {x, 0.0f, z};
        o.mWorld = vm::IDENTITY_4X4;
        o.mWorld.m[3][0] = x;
        o.mWorld.m[3][2] = z;
        if (Engine.m_MeshMark < FIRST_POLE_SLOT + m_iPoles)
            Engine.m_MeshMark = FIRST_POLE_SLOT + m_iPoles;
    }

    // A game file of the test, removed at the end.
    void File(const char* gamePath, const std::string& text)
    {
        testsupport::WriteWholeFile(plat::NativePath(gamePath), text);
        m_Files.emplace_back(gamePath);
    }

    // The text read as a line script.
    void Read(const std::string& text)
    {
        File("scripts\\slupy\\pltest.txt", text);
        SlupMgr::ReadScript("scripts\\slupy\\pltest.txt");
    }

    static std::string Sockets(int count)
    {
        std::string text;
        for (int k = 1; k <= count; ++k)
            text += "socket w" + std::to_string(k) + "\r\n";
        return text;
    }

    int m_iPoles = 0;
    std::vector<std::string> m_Files;
    strCameraBlock m_SavedCamera;
    float m_fSavedFarZ = 0.0f;
    int32_t m_SavedMark = 0;
    char m_SavedWorld[256] = {};
};

// The first script of the sorted listing whose "world" line names the
// running world (ignoring case) is chosen; folders and names beginning with
// a dot are passed over; no such script gives an empty path.
TEST_F(PowerLines, ScriptIsChosenByItsWorldLine)
{
    File("scripts\\slupy\\.a_hidden.txt", "world worlds\\land.w\r\n");
    File("scripts\\slupy\\a_other.txt", "linia\r\nworld worlds\\alps.w\r\n");
    plat::CreateFolder("scripts\\slupy\\a_folder.txt");
    File("scripts\\slupy\\b_land.txt", "// the farm's line\r\nlinia\r\nworld  WORLDS\\LAND.W \r\n");
    File("scripts\\slupy\\c_land.txt", "world worlds\\land.w\r\n");
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", "worlds\\land.w");
    EXPECT_STREQ(SlupMgr::LoadForWorld(), "scripts\\slupy\\b_land.txt");
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", "worlds\\alps.w");
    EXPECT_STREQ(SlupMgr::LoadForWorld(), "scripts\\slupy\\a_other.txt");
    std::snprintf(Engine.m_CurrentWorld, sizeof(Engine.m_CurrentWorld), "%s", "worlds\\fruit.w");
    EXPECT_STREQ(SlupMgr::LoadForWorld(), "");
    std::filesystem::remove(plat::NativePath("scripts\\slupy\\a_folder.txt"));

    // An empty path reads nothing; a missing script is logged.
    SlupMgr::ReadScript("");
    SlupMgr::ReadScript("scripts\\slupy\\missing.txt");
    EXPECT_TRUE(SlupMgr::m_Lines.empty());
    EXPECT_TRUE(testsupport::HasLine(ConsoleLog(), "SlupMgr cant open script scripts\\slupy\\missing.txt"))
        << ConsoleLog();
}

// Four sockets and five poles: 4 x 4 wires of ten pieces, 40 triangles each;
// the newest pole comes first, so the first piece starts on the last pole.
// A cable thinner than 0.01 draws nothing; one of 0.01 its 40 triangles a
// wire.
TEST_F(PowerLines, CablesThinnerThanOneCentimetreAreNotBuilt)
{
    Pole("p0", 0.0f);
    Pole("p1", 20.0f);
    struct Case {
        const char* thickness;
        uint32_t triangles;
    };
    for (const Case& c : {Case{"0.01", 40u}, Case{"0.0099", 0u}}) {
        SCOPED_TRACE(c.thickness);
        SlupMgr::Clear();
        SlupMgr::ResetLimits();
        SlupMgr::ClearCounters();
        Read(std::string("linia\r\ngrubosc_kabla ") + c.thickness + "\r\n" + Sockets(1) + "slup p0\r\nslup p1\r\n");
        ASSERT_EQ(SlupMgr::m_Lines.size(), 1u);
        SlupMgr::Update();
        EXPECT_EQ(SlupMgr::m_dwTriangles, c.triangles);
    }
}

TEST_F(PowerLines, FourSocketsAndFivePolesGiveSixteenWires)
{
    for (int i = 0; i < 5; ++i)
        Pole(("p" + std::to_string(i)).c_str(), 20.0f * static_cast<float>(i));
    Read("world worlds\\land.w\r\nsocket before_any_line\r\nlinia\r\n" + Sockets(4) +
         "slup p0\r\nslup p1\r\nslup p2\r\nslup p3\r\nslup p4\r\n");
    ASSERT_EQ(SlupMgr::m_Lines.size(), 1u);
    const strLinia& line = SlupMgr::m_Lines[0];
    EXPECT_EQ(line.dwSockets, 4u);
    EXPECT_FLOAT_EQ(line.fThickness, 0.05f);
    ASSERT_EQ(line.Poles.size(), 5u);
    for (const strSlup& pole : line.Poles)
        for (int k = 0; k < 4; ++k) {
            EXPECT_GE(pole.fSag[k], 0.3f);
            EXPECT_LT(pole.fSag[k], 0.44f);
            EXPECT_GE(pole.fPhase[k], 0.0f);
            EXPECT_LT(pole.fPhase[k], 6.2832f);
        }
    EXPECT_STREQ(line.Poles[4].szName, "p4");
    EXPECT_FLOAT_EQ(line.Poles[4].vSockets[2].x, 80.0f);
    EXPECT_FLOAT_EQ(line.Poles[4].vSockets[2].y, 7.5f);   // w3

    SlupMgr::Update();
    EXPECT_EQ(SlupMgr::m_dwTriangles, 16u * 40u);
    EXPECT_EQ(SlupMgr::m_dwVertices, 16u * 10u * 12u);
    EXPECT_FLOAT_EQ(SlupMgr::m_Verts[6].x, 80.0f);   // vertex 7: S - (0, v, 0) on the last pole
    EXPECT_FLOAT_EQ(SlupMgr::m_Verts[6].y, 9.0f - 0.025f);
    // The pole's position is the object's; the staging copy holds the buffer's room.
    EXPECT_EQ(SlupMgr::m_Verts.size(), CABLE_VB_VERTICES);
}

// A span is built when either of its poles lies within "FarZ" + 50 of the
// camera, and left out when both lie beyond; a line without sockets has no
// wires. Only after the camera has moved more than 20 units is it rebuilt.
TEST_F(PowerLines, SpansNearTheCameraAreRebuiltAfterTwentyUnits)
{
    SetFarZ(100.0f);   // range 150
    Pole("near0", 0.0f);
    Pole("near1", 10.0f);
    Pole("far0", 165.0f);
    Pole("far1", 175.0f);
    Pole("edge", 149.0f);
    Read("linia\r\nsocket w1\r\nslup near0\r\nslup near1\r\n"
         "linia\r\nsocket w1\r\nslup far0\r\nslup far1\r\n"
         "linia\r\nslup near0\r\nslup near1\r\n"   // no sockets
         "linia\r\nsocket w1\r\nslup edge\r\nslup far1\r\n");
    ASSERT_EQ(SlupMgr::m_Lines.size(), 4u);

    SlupMgr::Update();   // near and edge-far: one wire each
    EXPECT_EQ(SlupMgr::m_dwTriangles, 80u);
    EXPECT_FLOAT_EQ(SlupMgr::m_vLastRebuild.x, 0.0f);

    g_Camera.vPosition = {19.9f, 0.0f, 0.0f};   // far0 now within 150, but no rebuild yet
    SlupMgr::Update();
    EXPECT_EQ(SlupMgr::m_dwTriangles, 80u);
    EXPECT_FLOAT_EQ(SlupMgr::m_vLastRebuild.x, 0.0f);

    g_Camera.vPosition = {20.1f, 0.0f, 0.0f};
    SlupMgr::Update();
    EXPECT_EQ(SlupMgr::m_dwTriangles, 120u);
    EXPECT_FLOAT_EQ(SlupMgr::m_vLastRebuild.x, 20.1f);
}

// The range is "FarZ" + 50: a span whose nearer pole stands 149.9 from the
// camera is built, one whose nearer pole stands 150.1 away is not.
TEST_F(PowerLines, SpansReachTheFarDistancePlus50)
{
    SetFarZ(100.0f);
    struct Case {
        const char* first;
        const char* second;
        float nearer;
        uint32_t triangles;
    };
    for (const Case& c : {Case{"a0", "a1", 149.9f, 40u}, Case{"b0", "b1", 150.1f, 0u}}) {
        SCOPED_TRACE(c.nearer);
        SlupMgr::Clear();
        SlupMgr::ResetLimits();
        SlupMgr::ClearCounters();
        Pole(c.first, c.nearer);
        Pole(c.second, 170.0f);
        Read(std::string("linia\r\nsocket w1\r\nslup ") + c.first + "\r\nslup " + c.second + "\r\n");
        SlupMgr::Update();
        EXPECT_EQ(SlupMgr::m_dwTriangles, c.triangles);
    }
}

// A piece shorter than 0.01 is left out: of a wire 0.21 long every piece is
// built (the shortest 0.0105), of one 0.19 long the two end pieces (0.0095)
// are not.
TEST_F(PowerLines, PiecesShorterThan001AreLeftOut)
{
    struct Case {
        const char* first;
        const char* second;
        float length;
        uint32_t triangles;
    };
    for (const Case& c : {Case{"c0", "c1", 0.21f, 40u}, Case{"d0", "d1", 0.19f, 32u}}) {
        SCOPED_TRACE(c.length);
        SlupMgr::Clear();
        SlupMgr::ResetLimits();
        SlupMgr::ClearCounters();
        Pole(c.first, 0.0f);
        Pole(c.second, c.length);
        Read(std::string("linia\r\nsocket w1\r\nslup ") + c.first + "\r\nslup " + c.second + "\r\n");
        SlupMgr::Update();
        EXPECT_EQ(SlupMgr::m_dwTriangles, c.triangles);
    }
}

// The sixteenth "socket" of a line is ignored; a socket name is cut to 63
// characters, so no text runs past its field.
TEST_F(PowerLines, SocketsBeyondFifteenAndLongNamesAreCut)
{
    const std::string longName(120, 'n');
    Pole("p0", 0.0f);
    Read("linia\r\n" + Sockets(15) + "socket w16\r\nsocket " + longName + "\r\nslup p0 " + longName + "\r\n");
    ASSERT_EQ(SlupMgr::m_Lines.size(), 1u);
    const strLinia& line = SlupMgr::m_Lines[0];
    EXPECT_EQ(line.dwSockets, 15u);
    EXPECT_STREQ(line.szSockets[14], "w15");
    EXPECT_EQ(line.szSockets[15][0], 0);
    // "slup p0 nnn..." names the object "p0 nnn...": none such.
    EXPECT_TRUE(line.Poles.empty());

    Read("linia\r\nsocket " + longName + "\r\nslup p0\r\n");
    ASSERT_EQ(SlupMgr::m_Lines.size(), 2u);
    EXPECT_EQ(std::strlen(SlupMgr::m_Lines[1].szSockets[0]), 63u);
    EXPECT_TRUE(testsupport::HasLine(ConsoleLog(), "Slup p0 - brak socketa " + longName.substr(0, 63)));
}

// A "slup" line whose object is missing is logged and adds no pole (no cable
// to the world's origin); a wire whose socket is missing on a pole is logged
// and left out of that pole's spans.
TEST_F(PowerLines, MissingPolesAndSocketsAreLoggedAndSkipped)
{
    Pole("p0", 0.0f);
    Pole("p1", 20.0f);
    Read("linia\r\nsocket w1\r\nsocket komin\r\nsocket w2\r\nslup p0\r\nslup nosuchpole\r\nslup P1\r\n");
    ASSERT_EQ(SlupMgr::m_Lines[0].Poles.size(), 2u);
    const std::string log = ConsoleLog();
    EXPECT_TRUE(testsupport::HasLine(log, "Brak slupa nosuchpole")) << log;
    EXPECT_TRUE(testsupport::HasLine(log, "Slup p0 - brak socketa komin")) << log;
    EXPECT_TRUE(testsupport::HasLine(log, "Slup P1 - brak socketa komin")) << log;
    SlupMgr::Update();
    EXPECT_EQ(SlupMgr::m_dwTriangles, 2u * 40u);   // w1 and w2 between p1 and p0
    for (uint32_t i = 0; i < SlupMgr::m_dwVertices; ++i)
        ASSERT_GT(SlupMgr::m_Verts[i].y, 7.0f) << i;   // nothing hangs down to the origin
}

// Pieces stop once fewer than 33 vertex places are left: 15 wires over 69
// spans would be 10,350 pieces, the buffer takes 10,238 (the last starting
// at vertex 122,844, the first refused at 122,856 > 122,847).
TEST_F(PowerLines, FullBufferCutsTheRestOfTheRebuild)
{
    std::string script = "linia\r\n" + Sockets(15);
    for (int i = 0; i < 70; ++i) {
        const std::string name = "f" + std::to_string(i);
        Pole(name.c_str(), 5.0f * static_cast<float>(i));
        script += "slup " + name + "\r\n";
    }
    Read(script);
    SlupMgr::Update();
    EXPECT_EQ(SlupMgr::m_dwVertices, 122856u);
    EXPECT_EQ(SlupMgr::m_dwTriangles, 40952u);
}

// One wire of thickness 0.04 from pole "b" (20, 0, 0) back to pole "a" at
// the origin, socket w1 at 9 m, sag factor 0.5, phase 2: sag 20 x 0.03 x 0.5
// = 0.3; the right axis looking along -x is +z; half width 0.028, half
// height 0.02; the phase gives trunc(2 x 255) x 256 = 0x1FE00 (red 1, green
// 254), the weights 0, 25, 51, 76, 95, 102 in blue.
TEST_F(PowerLines, OneWireMatchesHandWorkedValues)
{
    Pole("a", 0.0f);
    Pole("b", 20.0f);
    Read("linia\r\ngrubosc_kabla 0.04\r\nsocket w1\r\nslup a\r\nslup b\r\n");
    strSlup& b = SlupMgr::m_Lines[0].Poles[1];
    b.fSag[0] = 0.5f;
    b.fPhase[0] = 2.0f;
    SlupMgr::Update();
    ASSERT_EQ(SlupMgr::m_dwVertices, 120u);

    // The first piece, S (20, 9, 0) to E (19, 8.94, 0), vertex by vertex.
    const float r0 = 1.0f / 255.0f, g0 = 254.0f / 255.0f, b25 = 25.0f / 255.0f;
    const strCableVertex first[12] = {
        {20.0f, 9.0f, -0.028f, r0, g0, 0.0f, 0.0f, 0.0f, 0.7f},
        {19.0f, 8.94f, -0.028f, r0, g0, b25, 0.0f, 0.0f, 0.4f},
        {20.0f, 9.0f, 0.028f, r0, g0, 0.0f, 0.0f, 1.0f, 0.7f},
        {20.0f, 9.0f, 0.028f, r0, g0, 0.0f, 0.0f, 1.0f, 0.7f},
        {19.0f, 8.94f, -0.028f, r0, g0, b25, 0.0f, 0.0f, 0.3f},
        {19.0f, 8.94f, 0.028f, r0, g0, b25, 0.0f, 1.0f, 0.3f},
        {20.0f, 8.98f, 0.0f, r0, g0, 0.0f, 0.0f, 1.0f, 0.7f},
        {20.0f, 9.02f, 0.0f, 1.0f, g0, 0.0f, 0.0f, 0.0f, 0.7f},
        {19.0f, 8.92f, 0.0f, r0, g0, b25, 0.0f, 1.0f, 0.3f},
        {20.0f, 9.02f, 0.0f, 1.0f, g0, 0.0f, 0.0f, 0.0f, 0.7f},
        {19.0f, 8.96f, 0.0f, 1.0f, g0, b25, 0.0f, 0.0f, 0.3f},
        {19.0f, 8.92f, 0.0f, r0, g0, b25, 0.0f, 1.0f, 0.3f},
    };
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i + 1);
        const strCableVertex& v = SlupMgr::m_Verts[i];
        const strCableVertex& w = first[i];
        EXPECT_NEAR(v.x, w.x, 1e-5f);
        EXPECT_NEAR(v.y, w.y, 1e-5f);
        EXPECT_NEAR(v.z, w.z, 1e-5f);
        EXPECT_FLOAT_EQ(v.r, w.r);
        EXPECT_FLOAT_EQ(v.g, w.g);
        EXPECT_FLOAT_EQ(v.b, w.b);
        EXPECT_FLOAT_EQ(v.a, w.a);
        EXPECT_FLOAT_EQ(v.u, w.u);
        EXPECT_FLOAT_EQ(v.v, w.v);
    }

    // Every piece: its start (vertex 7 + (0, 0.02, 0)) and end (vertex 9 +
    // (0, 0.02, 0)) on the eleven points, x = 20 - 20 f, y = 9 - 0.3 d, and
    // its end weights in blue.
    const float x[11] = {20.0f, 19.0f, 17.5f, 15.5f, 12.5f, 10.0f, 7.5f, 4.5f, 2.5f, 1.0f, 0.0f};
    const float y[11] = {9.0f, 8.94f, 8.88f, 8.82f, 8.775f, 8.76f, 8.775f, 8.82f, 8.88f, 8.94f, 9.0f};
    const int weight[11] = {0, 25, 51, 76, 95, 102, 95, 76, 51, 25, 0};
    for (int p = 0; p < 10; ++p) {
        SCOPED_TRACE(p);
        const strCableVertex* piece = &SlupMgr::m_Verts[p * 12];
        EXPECT_NEAR(piece[6].x, x[p], 1e-5f);
        EXPECT_NEAR(piece[6].y + 0.02f, y[p], 1e-5f);
        EXPECT_NEAR(piece[8].x, x[p + 1], 1e-5f);
        EXPECT_NEAR(piece[8].y + 0.02f, y[p + 1], 1e-5f);
        EXPECT_FLOAT_EQ(piece[0].b, weight[p] / 255.0f);
        EXPECT_FLOAT_EQ(piece[1].b, weight[p + 1] / 255.0f);
        EXPECT_FLOAT_EQ(piece[7].r, 1.0f);
        EXPECT_FLOAT_EQ(piece[10].r, 1.0f);
    }

    // Below 0.01 thick a line has no pieces.
    SlupMgr::m_Lines[0].fThickness = 0.009f;
    SlupMgr::ResetLimits();
    SlupMgr::Update();
    EXPECT_EQ(SlupMgr::m_dwVertices, 0u);
}

// Looking straight down on a 20 m cable 1 m thick at 9 m: in cable mode it
// shows its texture (red) although its vertex alpha is 0, and the wind
// swings its middle (weight 0.4) sideways by wind x 0.4 x 4 m; its ends stay
// on the poles.
TEST_F(PowerLines, CablesAreDrawnInCableModeAndSwayWithTheWind)
{
    ASSERT_NE(g_pCBMovementParams, nullptr);
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("SlupMgr.dds", 230, 20, 10));
    Pole("a", -10.0f);
    Pole("b", 10.0f);
    Read("linia\r\ngrubosc_kabla 1.0\r\nsocket w1\r\nslup a\r\nslup b\r\n");
    SlupMgr::m_Lines[0].Poles[1].fPhase[0] = 0.0f;   // the first wind channel pair alone
    tvtest::LookStraightDown(m_ctx, 24.0f, 16.0f);
    g_Camera.vPosition = {0.0f, 10.0f, 0.0f};
    SlupMgr::Update();
    ASSERT_EQ(SlupMgr::m_dwTriangles, 40u);

    const auto draw = [&](float windZ) {
        const CBMovementParams wind{0.0f, 0.0f, windZ, 0.0f};
        m_ctx->UpdateSubresource(g_pCBMovementParams, &wind);
        ClearBack(0, 1, 0, 1);
        SlupMgr::Render(m_ctx);
        return ReadBack();
    };
    // 0.25 m a pixel; z = 0 on row 32, z = 1.5 on row 26.
    const Rgba red{230, 20, 10, 255}, green{0, 255, 0, 255};
    const std::vector<uint8_t> calm = draw(0.0f);
    EXPECT_TRUE(tvtest::NearRgba(Pixel(calm, WIDTH / 2, 32), red, 3)) << Pixel(calm, WIDTH / 2, 32);
    EXPECT_TRUE(tvtest::NearRgba(Pixel(calm, WIDTH / 2, 26), green, 2)) << Pixel(calm, WIDTH / 2, 26);
    const std::vector<uint8_t> windy = draw(1.0f);
    EXPECT_TRUE(tvtest::NearRgba(Pixel(windy, WIDTH / 2, 32), green, 2)) << Pixel(windy, WIDTH / 2, 32);
    EXPECT_TRUE(tvtest::NearRgba(Pixel(windy, WIDTH / 2, 26), red, 3)) << Pixel(windy, WIDTH / 2, 26);
    // Near the poles (x = -9.5, weight below 0.1) the cable stays on z = 0.
    EXPECT_TRUE(tvtest::NearRgba(Pixel(windy, 10, 32), red, 3)) << Pixel(windy, 10, 32);

    const CBMovementParams still{};
    m_ctx->UpdateSubresource(g_pCBMovementParams, &still);
}

} // namespace
