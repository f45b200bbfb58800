// Lens flares: the script reader (the sample day script, the table's limit,
// a missing script), the angle fade by the sun's angle off the view, the sun
// behind the camera, the visibility fade after a body hides the sun, rain and
// the sun sprite, the placement of sprites at distances 0, 10 and 20 with
// their axes and quads worked by hand, the world entry's sprite heights, and
// the hour records that name a script; then the draw on the headless device.
//
// Without a device the sprites have no buffers, so the quads are taken from
// BuildVertices, the routine FillSprites writes them with.
#include "environment/LensFlare.h"

#include "core/objects/Object.h"
#include "physics/Physics.h"
#include "render/frame/Camera.h"
#include "render/Renderer.h"
#include "render/device/DeviceGlobals.h"
#include "render/effects/EffectMgr.h"
#include "tests/environment/EnvFixture.h"
#include "tests/environment/PlainView.h"
#include "tests/environment/SolidTexture.h"
#include "tests/render/effects/EffectTestSupport.h"
#include "tests/TestSupport.h"

#include <cmath>
#include <string>

namespace {

using testsupport::Logged;
using tvtest::Rgba;

constexpr const char* TEST_SCRIPT = "scripts\\lensflares\\test_flares.txt";
constexpr float DEG = 3.14159265358979f / 180.0f;

void WriteGameFile(const char* gamePath, const std::string& text)
{
    testsupport::WriteWholeFile(plat::NativePath(gamePath), text);
}

class LensFlareTest : public EnvFixture {
protected:
    void SetUp() override
    {
        EnvFixture::SetUp();
        // The game folder's textures are known by their descriptions, as
        // after the engine's start (a missing texture ends the game). The
        // descriptions scanned here go again at the end: a later test's
        // texture of the same name in the folder's root would otherwise be
        // read from the sample's "textures" folder.
        m_bScanned = !Renderer.FindTextureDescription("flara_krazek.dds");
        if (m_bScanned)
            Renderer.ScanTextureFolder("textures");
        m_SavedCamera = g_Camera;
        m_SavedFarZ = GetFarZ();
        ClearFlares();
        Engine.m_FrameTime = 0.02f;
    }

    void TearDown() override
    {
        ClearFlares();
        Renderer.ReleaseTextures();
        if (m_bScanned)
            Renderer.FreeTextureDescriptions();
        g_Camera = m_SavedCamera;
        SetFarZ(m_SavedFarZ);
        Env.m_vSkyLightDir = {-1.0f, -0.5f, 0.5f};
        Env.m_fRain = 0.0f;
        plat::RemoveFile(TEST_SCRIPT);
        EnvFixture::TearDown();
    }

    static void ClearFlares()
    {
        LensFlare::Release();
        LensFlare::SwitchOff();
        for (strLensFlareSprite& sprite : LensFlare::s_Sprites)
            sprite = strLensFlareSprite{};
        LensFlare::s_fAngleFade = 0.0f;
        LensFlare::s_fVisibilityFade = 0.0f;
        LensFlare::s_fTestTimer = 0.0f;
        LensFlare::s_bTestResult = 0;
    }

    // The camera at `position` looking along `forward` (world up kept up).
    static void Camera(const vm::Float3& position, const vm::Float3& forward)
    {
        strOrientation o;
        SetOrientationDirection(&forward, &o);
        SetCameraTransform(&o);
        SetCameraPosition(&position);
    }

    // The camera at the origin looking along +z with the sun `degrees` off
    // the view, to the right: the sunlight travels along
    // (-sin a, 0, -cos a).
    static void SunOffView(float degrees)
    {
        Camera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        Env.m_vSkyLightDir = {-std::sin(degrees * DEG), 0.0f, -std::cos(degrees * DEG)};
    }

    // Loads a script of the given text.
    static void LoadScript(const std::string& text)
    {
        WriteGameFile(TEST_SCRIPT, text);
        LensFlare::Load(TEST_SCRIPT);
    }

    // One frame of the renderer's two steps.
    static void Frame()
    {
        LensFlare::Update();
        LensFlare::FillSprites();
    }

    strCameraBlock m_SavedCamera;
    float m_SavedFarZ = CAMERA_START_FAR_Z;
    bool m_bScanned = false;
};

#define EXPECT_VEC3(v, ex, ey, ez) EXPECT_FLOAT3_NEAR(v, ex, ey, ez, 1e-4f)

// The sample day script (CR LF): the sun's glow at distance 0 and six flares
// along the line, two of them additive and one scalable with distance; each
// sprite has its texture. Loading sets the sun direction (1, -2, 1), the
// visibility fade 0 and the loaded and active bytes.
TEST_F(LensFlareTest, SampleDayScriptHasTheSunAndSixFlares)
{
    const std::string text = testsupport::ReadWholeFile(plat::NativePath("scripts\\lensflares\\lensflare_dzien.txt"));
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("flare flara_slonce.tga\r\ndistance 0\r\n"), std::string::npos);
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);

    LensFlare::s_fVisibilityFade = 0.7f;
    LensFlare::Load("scripts\\lensflares\\lensflare_dzien.txt");
    ASSERT_EQ(LensFlare::s_iCount, 7);
    const float distances[7] = {0, 3, 6, 9, 13, 16, 20};
    int additive = 0, scalable = 0;
    for (int i = 0; i < 7; ++i) {
        const strLensFlareSprite& s = LensFlare::s_Sprites[i];
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(s.fDistance, distances[i]);
        EXPECT_GT(s.fScale, 0.0f);
        EXPECT_GT(s.fAlpha, 0.0f);
        EXPECT_LE(s.fAlpha, 1.0f);
        EXPECT_NE(s.Texture, 0u);
        additive += s.bAdditive;
        scalable += s.bScalableWithDistance;
    }
    EXPECT_EQ(additive, 2);
    EXPECT_EQ(scalable, 1);
    EXPECT_EQ(LensFlare::s_Sprites[0].bAdditive, 0);
    EXPECT_FLOAT_EQ(LensFlare::s_Sprites[0].fAlpha, 0.8f);
    EXPECT_VEC3(LensFlare::s_vSunDir, 1.0f, -2.0f, 1.0f);
    EXPECT_EQ(LensFlare::s_fVisibilityFade, 0.0f);
    EXPECT_EQ(LensFlare::s_bLoaded, 1);
    EXPECT_EQ(LensFlare::s_bActive, 1);
    EXPECT_EQ(LensFlare::s_bSunVisible, 0);
    EXPECT_STREQ(LensFlare::s_szScript, "scripts\\lensflares\\lensflare_dzien.txt");
    EXPECT_EQ(Engine.m_bQuit, 0);
}

// The keywords ignore case and take the rest of the line; lines before the
// first "flare" are skipped. The 33rd "flare" line logs
// "MAX_LENSFLARE_SPRITES exceeded!" and ends the reading: 32 sprites, the
// last one's values untouched by what follows.
TEST_F(LensFlareTest, TheThirtyThirdFlareEndsTheReading)
{
    std::string text = "distance 7\r\nadditive\r\nFLARE flara_krazek.tga\r\nScale 2.5\r\nalpha\t0.25\r\n"
                       "ADDITIVE\r\nscalable_with_distance\r\n";
    for (int i = 1; i < 33; ++i)
        text += "flare flara_pierscien.tga\r\ndistance " + std::to_string(i) + "\r\n";
    text += "distance 99\r\nscale 9\r\n";
    LoadScript(text);

    ASSERT_EQ(LensFlare::s_iCount, MAX_LENSFLARE_SPRITES);
    EXPECT_EQ(testsupport::LoggedCount("MAX_LENSFLARE_SPRITES exceeded!"), 1);
    const strLensFlareSprite& first = LensFlare::s_Sprites[0];
    EXPECT_EQ(first.fDistance, 0.0f);
    EXPECT_EQ(first.fScale, 2.5f);
    EXPECT_EQ(first.fAlpha, 0.25f);
    EXPECT_EQ(first.bAdditive, 1);
    EXPECT_EQ(first.bScalableWithDistance, 1);
    for (int i = 1; i < MAX_LENSFLARE_SPRITES; ++i) {
        EXPECT_EQ(LensFlare::s_Sprites[i].fDistance, static_cast<float>(i));
        EXPECT_EQ(LensFlare::s_Sprites[i].fScale, 0.0f);
        EXPECT_EQ(LensFlare::s_Sprites[i].bAdditive, 0);
        EXPECT_EQ(LensFlare::s_Sprites[i].Texture, LensFlare::s_Sprites[1].Texture);
    }
    EXPECT_NE(first.Texture, LensFlare::s_Sprites[1].Texture);
    EXPECT_EQ(Engine.m_bQuit, 0);
}

// A script that does not open logs "FAILED to open lensflare script " and its
// name and leaves no sprites; an empty name only releases them. Release
// leaves the sun direction 0.
TEST_F(LensFlareTest, MissingOrEmptyScriptLeavesNoSprites)
{
    LoadScript("flare flara_krazek.tga\r\nflare flara_krazek.tga\r\n");
    ASSERT_EQ(LensFlare::s_iCount, 2);
    LensFlare::Load("scripts\\lensflares\\nothing_here.txt");
    EXPECT_EQ(LensFlare::s_iCount, 0);
    EXPECT_TRUE(Logged("FAILED to open lensflare script scripts\\lensflares\\nothing_here.txt"));

    LoadScript("flare flara_krazek.tga\r\n");
    ASSERT_EQ(LensFlare::s_iCount, 1);
    plat::RemoveFile("!console.txt");
    LensFlare::Load("");
    EXPECT_EQ(LensFlare::s_iCount, 0);
    EXPECT_VEC3(LensFlare::s_vSunDir, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(testsupport::ReadWholeFile(plat::NativePath("!console.txt")), "");
    LensFlare::Load(nullptr);
    EXPECT_EQ(LensFlare::s_iCount, 0);
}

// The angle fade by the sun's angle off the view direction: whole up to
// 48.6 degrees, then m x 0.8841941 x 4 with m = 1.1309735 - angle (radians),
// falling to 0 at 64.8 degrees; beyond that, and with the sun behind the
// camera, the sun-visible byte is cleared and nothing is placed. Without a
// physics world the ray toward the sun meets nothing.
TEST_F(LensFlareTest, AngleFadeFallsFrom48_6To64_8Degrees)
{
    struct strCase {
        float degrees;
        bool shown;
        float fade;   // (1.1309735 - degrees in radians) x 0.8841941 x 4, or 1
    };
    const strCase cases[] = {
        {0.0f, true, 1.0f},         {40.0f, true, 1.0f},        {48.5f, true, 1.0f},
        {50.0f, true, 0.913581f},   {60.0f, true, 0.296297f},   {64.0f, true, 0.0493832f},
        {64.9f, false, 0.0f},       {89.0f, false, 0.0f},       {90.0f, false, 0.0f},
        {120.0f, false, 0.0f},      {180.0f, false, 0.0f},
    };
    LoadScript("flare flara_krazek.tga\r\ndistance 10\r\n");
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.degrees);
        SunOffView(c.degrees);
        LensFlare::s_bSunVisible = 1;
        LensFlare::s_fAngleFade = -1.0f;
        LensFlare::s_fTestTimer = 0.0f;
        LensFlare::ResetSpriteHeights();
        LensFlare::Update();
        EXPECT_EQ(LensFlare::s_bSunVisible, c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_NEAR(LensFlare::s_fAngleFade, c.fade, 2e-5f);
            EXPECT_NEAR(LensFlare::s_Sprites[0].vPosition.y, 0.0f, 1e-4f);
        } else {
            EXPECT_EQ(LensFlare::s_fAngleFade, -1.0f);
            EXPECT_EQ(LensFlare::s_Sprites[0].vPosition.y, -9999.0f);
        }
    }
    // About 0.30 at 60 degrees.
    SunOffView(60.0f);
    LensFlare::Update();
    EXPECT_NEAR(LensFlare::s_fAngleFade, 0.30f, 0.005f);
    // The sun direction follows the sky light, made unit.
    Env.m_vSkyLightDir = {0.0f, -3.0f, -4.0f};
    LensFlare::Update();
    EXPECT_VEC3(LensFlare::s_vSunDir, 0.0f, -0.6f, -0.8f);
}

// A box between the camera and the sun: the ray toward the sun runs at most
// every 0.1 s, so the next test (within 7 frames of 1/64 s) sees it; from
// that frame the flare is gone within 1/8 s (8 frames). Turned away from the
// sun the flare fades at once, without a ray.
TEST_F(LensFlareTest, FadesOutWithinAnEighthOfASecondOfTheNextTest)
{
    Engine.m_FrameTime = 1.0f / 64.0f;
    LoadScript("flare flara_krazek.tga\r\ndistance 10\r\nalpha 1\r\n");
    SunOffView(20.0f);
    Physics.Create();
    for (int i = 0; i < 20; ++i)
        Frame();
    ASSERT_EQ(LensFlare::s_bSunVisible, 1);
    ASSERT_EQ(LensFlare::s_fVisibilityFade, 1.0f);

    // The ray's timer restarts at 0.1 s: at 1/64 s a frame every seventh
    // frame tests (0.109 s).
    LensFlare::s_fTestTimer = 0.0f;
    Frame();
    EXPECT_FLOAT_EQ(LensFlare::s_fTestTimer, 0.1f);
    int between = 0;
    do {
        Frame();
        ++between;
    } while (LensFlare::s_fTestTimer < 0.1f - 1e-6f && between < 20);
    EXPECT_EQ(between, 7);
    // At 0.05 s a frame the timer comes to 0 exactly in the second frame,
    // which tests.
    Engine.m_FrameTime = 0.05f;
    LensFlare::s_fTestTimer = 0.0f;
    Frame();
    between = 0;
    do {
        Frame();
        ++between;
    } while (LensFlare::s_fTestTimer < 0.1f - 1e-6f && between < 20);
    EXPECT_EQ(between, 2);
    Engine.m_FrameTime = 1.0f / 64.0f;

    strObject box{};
    box.ObjectType = OBJECT_MESH;
    box.bActive = 1;
    box.dwFlags = OBJFLAG_COLLISION;
    box.vPosition = {25.0f * std::sin(20.0f * DEG), 0.0f, 25.0f * std::cos(20.0f * DEG)};
    box.vScale = {1.0f, 1.0f, 1.0f};
    box.vMeshMin = {-2.0f, -2.0f, -2.0f};
    box.vMeshMax = {2.0f, 2.0f, 2.0f};
    Physics.AddBoxBody(&box);
    int untilTest = 0;
    while (LensFlare::s_bSunVisible && untilTest < 20) {
        Frame();
        ++untilTest;
    }
    EXPECT_GE(untilTest, 1);
    EXPECT_LE(untilTest, 7);
    // The test's own frame was the first of the fade.
    for (int i = 1; i < 7; ++i)
        Frame();
    EXPECT_GT(LensFlare::s_fVisibilityFade, 0.0f);
    Frame();
    EXPECT_EQ(LensFlare::s_fVisibilityFade, 0.0f);

    // Away again: seen at the next test, whole again 1/8 s later.
    Physics.RemoveObjectBody(&box);
    for (int i = 0; i < 7 + 8; ++i)
        Frame();
    EXPECT_EQ(LensFlare::s_fVisibilityFade, 1.0f);
    Physics.Delete();

    // The sun behind the camera: cleared in the same frame.
    Camera({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f});
    Frame();
    EXPECT_EQ(LensFlare::s_bSunVisible, 0);
    EXPECT_EQ(LensFlare::s_fVisibilityFade, 0.875f);
    for (int i = 0; i < 7; ++i)
        Frame();
    EXPECT_EQ(LensFlare::s_fVisibilityFade, 0.0f);
}

// The ray toward the sun is 2048 long: a box 2000 along it hides the sun,
// one 2100 along it does not.
TEST_F(LensFlareTest, TheSunRayIs2048Long)
{
    Engine.m_FrameTime = 1.0f / 64.0f;
    LoadScript("flare flara_krazek.tga\r\ndistance 10\r\nalpha 1\r\n");
    SunOffView(20.0f);
    Physics.Create();
    for (const float along : {2000.0f, 2100.0f}) {
        SCOPED_TRACE(along);
        strObject box{};
        box.ObjectType = OBJECT_MESH;
        box.bActive = 1;
        box.dwFlags = OBJFLAG_COLLISION;
        box.vPosition = {along * std::sin(20.0f * DEG), 0.0f, along * std::cos(20.0f * DEG)};
        box.vScale = {1.0f, 1.0f, 1.0f};
        box.vMeshMin = {-20.0f, -20.0f, -20.0f};
        box.vMeshMax = {20.0f, 20.0f, 20.0f};
        Physics.AddBoxBody(&box);
        LensFlare::s_fTestTimer = 0.0f;
        Frame();
        EXPECT_EQ(LensFlare::s_bSunVisible, along > 2048.0f ? 1 : 0);
        Physics.RemoveObjectBody(&box);
    }
    Physics.Delete();
}

// Opacity a = (1 - rain) x o, o = angle fade x visibility fade x alpha x
// fade for a flare and the alpha alone for the sun sprite (|distance| below
// 0.001). Additive sprites carry a in every channel, the others white with a
// in alpha. Angle fade 0.3, visibility fade 0.4: the flare (alpha 0.5) has
// o = 0.06, the sun (alpha 0.8) 0.8; at rain 1 both are fully transparent.
TEST_F(LensFlareTest, RainWeakensEverySpriteTheSunIgnoresTheFades)
{
    LoadScript("flare flara_slonce.tga\r\ndistance 0.0005\r\nalpha 0.8\r\nscale 1\r\n"
               "flare flara_krazek.tga\r\ndistance 10\r\nalpha 0.5\r\nscale 1\r\nadditive\r\n");
    ASSERT_EQ(LensFlare::s_iCount, 2);
    LensFlare::s_fAngleFade = 0.3f;
    LensFlare::s_fVisibilityFade = 0.4f;
    struct strCase {
        float rain, visibility, sun, flare;
    };
    const strCase cases[] = {
        {0.0f, 0.4f, 0.8f, 0.06f}, {0.5f, 0.4f, 0.4f, 0.03f}, {1.0f, 0.4f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.8f, 0.0f},
        {0.25f, 0.0f, 0.6f, 0.0f},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "rain " << c.rain << " visibility " << c.visibility);
        Env.m_fRain = c.rain;
        LensFlare::s_fVisibilityFade = c.visibility;
        strLensFlareVertex sun[6], flare[6];
        LensFlare::BuildVertices(LensFlare::s_Sprites[0], sun);
        LensFlare::BuildVertices(LensFlare::s_Sprites[1], flare);
        for (int v = 0; v < 6; ++v) {
            EXPECT_NEAR(sun[v].a, c.sun, 1e-6f);
            EXPECT_EQ(sun[v].r, 1.0f);
            EXPECT_EQ(sun[v].g, 1.0f);
            EXPECT_EQ(sun[v].b, 1.0f);
            EXPECT_NEAR(flare[v].a, c.flare, 1e-6f);
            EXPECT_NEAR(flare[v].r, c.flare, 1e-6f);
            EXPECT_NEAR(flare[v].g, c.flare, 1e-6f);
            EXPECT_NEAR(flare[v].b, c.flare, 1e-6f);
        }
    }
}

// The camera at C = (0, 2, 0) looking along +z (right (1, 0, 0), up
// (0, 1, 0)), the sunlight along S = (-0.6, 0, -0.8), "FarZ" 1000: the sun
// point Q = C - 50 S = (30, 2, 40), the target T = C + 32 F = (0, 2, 32).
// - distance 0 (the sun): R = 1000 - 10 = 990, P = C + (0.6, 0, 0.8) x 990 =
//   (594, 2, 792); size factor 990 / 50 x 0.99 = 19.602; axes the camera's up
//   and right.
// - distance 10: P = Q + (T - Q) x 0.5 = (15, 2, 36); D = (15, 0, 36) / 39;
//   M = C + 50 D; Q - M = (420, 0, -240) / 39, so A = (7, 0, -4) / sqrt 65
//   and B = A x D = (0, -8 / sqrt 65, 0); size factor 1, fade 1.
// - distance 20 (scalable): P = T, D = (0, 0, 1), M = (0, 2, 50), A =
//   (3, 0, -1) / sqrt 10, B = (0, -3 / sqrt 10, 0); size factor
//   |M - Q| / 20 = sqrt 1000 / 20 = 1.5811388.
// The quads: the sun's half size 2 x 19.602 = 39.204 about P; the flare of
// distance 10 and scale 1.5 with the corners P -+ 1.5 B +- 1.5 A.
// The sun's two bounds: placed as the sun up to a distance of 0.01, drawn
// as the sun (its own alpha, no fades) below 0.001. In the scene above, a
// sprite placed as the sun lies 990 from the camera, one placed on the line
// about 50 (by the sun point Q).
TEST_F(LensFlareTest, PlacedAsTheSunUpTo001DrawnAsItBelow0001)
{
    LoadScript("flare flara_slonce.tga\r\ndistance 0.0095\r\nalpha 1\r\n"
               "flare flara_slonce.tga\r\ndistance 0.0105\r\nalpha 1\r\n"
               "flare flara_slonce.tga\r\ndistance 0.00095\r\nalpha 0.8\r\n"
               "flare flara_slonce.tga\r\ndistance 0.00105\r\nalpha 0.8\r\n");
    ASSERT_EQ(LensFlare::s_iCount, 4);
    SetFarZ(1000.0f);
    Camera({0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    Env.m_vSkyLightDir = {-0.6f, 0.0f, -0.8f};
    Env.m_fRain = 0.0f;
    LensFlare::Update();
    const vm::Float3 C{0.0f, 2.0f, 0.0f};
    EXPECT_NEAR(vm::Distance(LensFlare::s_Sprites[0].vPosition, C), 990.0f, 1e-2f);
    EXPECT_NEAR(vm::Distance(LensFlare::s_Sprites[1].vPosition, C), 50.0f, 0.1f);
    EXPECT_NEAR(vm::Distance(LensFlare::s_Sprites[2].vPosition, C), 990.0f, 1e-2f);
    EXPECT_NEAR(vm::Distance(LensFlare::s_Sprites[3].vPosition, C), 990.0f, 1e-2f);
    // Hidden: the sun's alpha stays, the fades take the other's.
    LensFlare::s_fVisibilityFade = 0.0f;
    strLensFlareVertex sun[6], nearSun[6];
    LensFlare::BuildVertices(LensFlare::s_Sprites[2], sun);
    LensFlare::BuildVertices(LensFlare::s_Sprites[3], nearSun);
    EXPECT_NEAR(sun[0].a, 0.8f, 1e-6f);
    EXPECT_EQ(nearSun[0].a, 0.0f);
}

TEST_F(LensFlareTest, SpritesAtDistances0_10And20)
{
    LoadScript("flare flara_slonce.tga\r\nscale 2\r\nalpha 1\r\n"
               "flare flara_krazek.tga\r\ndistance 10\r\nscale 1.5\r\nalpha 1\r\n"
               "flare flara_szesciokat.tga\r\ndistance 20\r\nscale 1\r\nscalable_with_distance\r\n");
    ASSERT_EQ(LensFlare::s_iCount, 3);
    SetFarZ(1000.0f);
    Camera({0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    EXPECT_VEC3(g_Camera.Orientation.vRight, 1.0f, 0.0f, 0.0f);
    EXPECT_VEC3(g_Camera.Orientation.vUp, 0.0f, 1.0f, 0.0f);
    Env.m_vSkyLightDir = {-0.6f, 0.0f, -0.8f};
    LensFlare::Update();
    ASSERT_EQ(LensFlare::s_bSunVisible, 1);
    EXPECT_FLOAT_EQ(LensFlare::s_fAngleFade, 1.0f);

    const strLensFlareSprite& sun = LensFlare::s_Sprites[0];
    EXPECT_FLOAT3_NEAR(sun.vPosition, 594.0f, 2.0f, 792.0f, 2e-3f);
    EXPECT_NEAR(sun.fSizeFactor, 19.602f, 1e-4f);
    EXPECT_VEC3(sun.vAxisA, 0.0f, 1.0f, 0.0f);
    EXPECT_VEC3(sun.vAxisB, 1.0f, 0.0f, 0.0f);

    const float r65 = std::sqrt(65.0f), r10 = std::sqrt(10.0f);
    const strLensFlareSprite& ten = LensFlare::s_Sprites[1];
    EXPECT_VEC3(ten.vPosition, 15.0f, 2.0f, 36.0f);
    EXPECT_VEC3(ten.vAxisA, 7.0f / r65, 0.0f, -4.0f / r65);
    EXPECT_VEC3(ten.vAxisB, 0.0f, -8.0f / r65, 0.0f);
    EXPECT_FLOAT_EQ(ten.fSizeFactor, 1.0f);
    EXPECT_FLOAT_EQ(ten.fFade, 1.0f);

    const strLensFlareSprite& twenty = LensFlare::s_Sprites[2];
    EXPECT_VEC3(twenty.vPosition, 0.0f, 2.0f, 32.0f);
    EXPECT_VEC3(twenty.vAxisA, 3.0f / r10, 0.0f, -1.0f / r10);
    EXPECT_VEC3(twenty.vAxisB, 0.0f, -3.0f / r10, 0.0f);
    EXPECT_NEAR(twenty.fSizeFactor, 1.5811388f, 1e-5f);
    EXPECT_FLOAT_EQ(twenty.fFade, 1.0f);

    // Corner x, y, z, u, v in the order the two triangles take them:
    // top-left, bottom-right, bottom-left, bottom-right, top-left, top-right.
    struct strCorner {
        float x, y, z, u, v;
    };
    const auto expectQuad = [](const strLensFlareSprite& s, const strCorner (&corners)[6], float tolerance) {
        strLensFlareVertex out[6];
        LensFlare::BuildVertices(s, out);
        for (int n = 0; n < 6; ++n) {
            SCOPED_TRACE(n);
            EXPECT_NEAR(out[n].x, corners[n].x, tolerance);
            EXPECT_NEAR(out[n].y, corners[n].y, tolerance);
            EXPECT_NEAR(out[n].z, corners[n].z, tolerance);
            EXPECT_EQ(out[n].u, corners[n].u);
            EXPECT_EQ(out[n].v, corners[n].v);
        }
    };
    const strCorner sunQuad[6] = {{554.796f, 41.204f, 792.0f, 0, 0}, {633.204f, -37.204f, 792.0f, 1, 1},
                                  {554.796f, -37.204f, 792.0f, 0, 1}, {633.204f, -37.204f, 792.0f, 1, 1},
                                  {554.796f, 41.204f, 792.0f, 0, 0}, {633.204f, 41.204f, 792.0f, 1, 0}};
    expectQuad(sun, sunQuad, 3e-3f);
    // 1.5 A = (1.3023647, 0, -0.7442084), 1.5 B = (0, -1.4884168, 0).
    const strCorner tenQuad[6] = {{16.302365f, 3.488417f, 35.255792f, 0, 0}, {13.697635f, 0.511583f, 36.744208f, 1, 1},
                                  {13.697635f, 3.488417f, 36.744208f, 0, 1}, {13.697635f, 0.511583f, 36.744208f, 1, 1},
                                  {16.302365f, 3.488417f, 35.255792f, 0, 0}, {16.302365f, 0.511583f, 35.255792f, 1, 0}};
    expectQuad(ten, tenQuad, 1e-4f);
}

// A scalable sprite close to the sun on the screen fades: the sun 10 degrees
// off the view from the origin, a sprite of distance 20 sits on T = (0, 0, 32)
// with M = (0, 0, 50) and Q = 50 (sin 10, 0, cos 10); |M - Q| = 100 sin 5 =
// 8.7155743, the size factor 0.4357787 and the fade twice that.
TEST_F(LensFlareTest, ScalableSpriteNearTheSunFades)
{
    LoadScript("flare flara_krazek.tga\r\ndistance 20\r\nscalable_with_distance\r\n");
    SunOffView(10.0f);
    LensFlare::Update();
    const strLensFlareSprite& s = LensFlare::s_Sprites[0];
    EXPECT_NEAR(s.fSizeFactor, 0.4357787f, 1e-5f);
    EXPECT_NEAR(s.fFade, 0.8715574f, 1e-5f);
}

// The sun sprite sits the far distance less a margin from the camera: 100
// above 2000, 50 above 1000, 10 above 500, else 1; its size factor is that
// over 50, x 0.99.
TEST_F(LensFlareTest, SunSpriteSitsInsideTheFarPlane)
{
    LoadScript("flare flara_slonce.tga\r\n");
    const float cases[][2] = {{2500, 2400}, {2000, 1950}, {1500, 1450}, {1000, 990}, {800, 790}, {500, 499},
                              {400, 399}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        SetFarZ(c[0]);
        SunOffView(30.0f);
        LensFlare::Update();
        const strLensFlareSprite& s = LensFlare::s_Sprites[0];
        EXPECT_NEAR(vm::Distance(s.vPosition, g_Camera.vPosition), c[1], c[1] * 1e-6f);
        EXPECT_NEAR(s.fSizeFactor, c[1] / 50.0f * 0.99f, 1e-4f);
    }
}

// World entry: every sprite's height -9999 until the sun is next in view.
TEST_F(LensFlareTest, WorldEntryHidesEverySprite)
{
    LoadScript("flare flara_krazek.tga\r\ndistance 10\r\n");
    LensFlare::ResetSpriteHeights();
    for (const strLensFlareSprite& s : LensFlare::s_Sprites)
        EXPECT_EQ(s.vPosition.y, -9999.0f);
    SunOffView(100.0f);
    LensFlare::Update();
    EXPECT_EQ(LensFlare::s_Sprites[0].vPosition.y, -9999.0f);
    SunOffView(10.0f);
    LensFlare::Update();
    EXPECT_NEAR(LensFlare::s_Sprites[0].vPosition.y, 0.0f, 1e-5f);
}

// The hour records: setting an hour loads its record's script, a new hour
// with a script loads that one, a new hour without one clears the flares.
TEST_F(LensFlareTest, HourRecordsNameTheScript)
{
    WriteGameFile(TEST_SCRIPT, "flare flara_krazek.tga\r\nflare flara_krazek.tga\r\n");
    WriteGameFile("scripts\\lensflares\\test_three.txt",
                  "flare flara_krazek.tga\r\nflare flara_krazek.tga\r\nflare flara_krazek.tga\r\n");
    ReadPory("pora 7\r\nlens_flare scripts\\lensflares\\test_flares.txt\r\n"
             "pora 8\r\nlens_flare scripts\\lensflares\\test_three.txt\r\npora 9\r\n");
    Env.SetHour(7);
    EXPECT_EQ(LensFlare::s_iCount, 2);
    EXPECT_STREQ(LensFlare::s_szScript, TEST_SCRIPT);

    // 0.02 game hours a frame.
    Env.m_fPoraTimeMultiplier = 3600.0f;
    Env.m_bPoryUpdate = 1;
    Engine.m_FrameTime = 0.02f;
    Env.m_fPora = 7.99f;
    Env.Update(0);
    EXPECT_EQ(static_cast<int>(Env.m_fPora), 8);
    EXPECT_EQ(LensFlare::s_iCount, 3);
    Env.m_fPora = 8.99f;
    Env.Update(0);
    EXPECT_EQ(static_cast<int>(Env.m_fPora), 9);
    EXPECT_EQ(LensFlare::s_iCount, 0);
    plat::RemoveFile("scripts\\lensflares\\test_three.txt");
}

// The draw on the headless device: the camera at the origin looking along +z,
// 24 x 16 units on the 96 x 64 screen (4 pixels a unit), sprites of 4 x 4
// units at z = 50, a grey (64) screen. A box that only writes depth covers
// the left half. The sun sprites (red, opaque) are tested against the depth
// without writing it: the one behind the box is hidden, the other shows. The
// flares ignore depth: an additive blue one behind the box adds its colour
// times itself, an alpha-blended green one of opacity 0.5 lies half over the
// grey.
class LensFlareGpu : public tvtest::GameEffectsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameEffectsFixture::SetUp());
        ASSERT_GE(g_iLensFlareEffect, 0);
        m_SavedCamera = g_Camera;
        g_Camera.vRight = {1.0f, 0.0f, 0.0f};
        g_Camera.vUp = {0.0f, 1.0f, 0.0f};
        vm::StoreFloat4x4(g_Camera.mView, vm::MatrixLookAtLH(vm::Vector{0.0f, 0.0f, 0.0f, 1.0f},
                                                             vm::Vector{0.0f, 0.0f, 1.0f, 1.0f},
                                                             vm::Vector{0.0f, 1.0f, 0.0f, 0.0f}));
        vm::StoreFloat4x4(g_Camera.mProjection, vm::MatrixOrthographicLH(24.0f, 16.0f, 0.1f, 100.0f));
        UpdateFrustumPlanes();
        tvtest::SetPlainScene(m_ctx, {0.0f, 0.0f, 0.0f});
        Env.m_fRain = 0.0f;
    }

    void TearDown() override
    {
        LensFlare::Release();
        LensFlare::SwitchOff();
        Renderer.ReleaseTextures();
        g_Camera = m_SavedCamera;
        GameEffectsFixture::TearDown();
    }

    static void Sprite(int i, TextureSlot texture, float x, float y, float distance, float alpha, uint8_t additive)
    {
        strLensFlareSprite& s = LensFlare::s_Sprites[i];
        s = strLensFlareSprite{};
        s.pVB = g_pDevice->CreateBuffer({LENSFLARE_VB_BYTES, plat::gpu::Usage::Dynamic, plat::gpu::BIND_VERTEX_BUFFER},
                                        nullptr);
        s.Texture = texture;
        s.fDistance = distance;
        s.fScale = 2.0f;
        s.fAlpha = alpha;
        s.bAdditive = additive;
        s.vPosition = {x, y, 50.0f};
    }

    Rgba At(const std::vector<uint8_t>& pixels, float x, float y) const
    {
        const Rgba p = Pixel(pixels, static_cast<int>((x + 12.0f) * 4.0f), static_cast<int>((8.0f - y) * 4.0f));
        return {p.r, p.g, p.b, 0};
    }

    strCameraBlock m_SavedCamera;
};

TEST_F(LensFlareGpu, SunHiddenByTheSceneFlaresNot)
{
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("lf_test_red.dds", 255, 0, 0));
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("lf_test_blue.dds", 0, 0, 255));
    ASSERT_NO_FATAL_FAILURE(WriteSolidTexture("lf_test_green.dds", 0, 255, 0));
    const TextureSlot red = Renderer.GetTexture("lf_test_red.tga", false);
    const TextureSlot blue = Renderer.GetTexture("lf_test_blue.tga", false);
    const TextureSlot green = Renderer.GetTexture("lf_test_green.tga", false);
    ASSERT_TRUE(red && blue && green);
    // The additive flare comes first, between the two sun sprites: the blend
    // and depth states change back and forth.
    Sprite(0, blue, -6.0f, -4.0f, 10.0f, 1.0f, 1);
    Sprite(1, red, -6.0f, 4.0f, 0.0f, 1.0f, 0);
    Sprite(2, green, 6.0f, -4.0f, 10.0f, 0.5f, 0);
    Sprite(3, red, 6.0f, 4.0f, 0.0f, 1.0f, 0);
    LensFlare::s_iCount = 4;
    LensFlare::s_fAngleFade = 1.0f;
    LensFlare::s_fVisibilityFade = 1.0f;
    LensFlare::s_bSunVisible = 1;
    Engine.m_FrameTime = 0.02f;
    LensFlare::FillSprites();

    ClearBack(0.25f, 0.25f, 0.25f, 1.0f);
    plat::gpu::BlendDesc noColour;
    noColour.target[0].writeMask = 0;
    m_ctx->SetBlendState(Keep(s_device->CreateBlendState(noColour)));
    m_ctx->SetDepthStencilState(g_pDepthDefault, 0);
    m_ctx->SetRasterizerState(g_pRasterizerCullNone);
    UseColourPipeline();
    DrawColour(Quad(-1.0f, -1.0f, 0.0f, 1.0f, 0.1f, 1.0f, 1.0f, 1.0f, 1.0f));

    LensFlare::Render(m_ctx);
    const std::vector<uint8_t> pixels = ReadBack();
    const Rgba hiddenSun = At(pixels, -6.0f, 4.0f), sun = At(pixels, 6.0f, 4.0f);
    const Rgba added = At(pixels, -6.0f, -4.0f), laid = At(pixels, 6.0f, -4.0f), grey = At(pixels, 0.0f, 0.0f);
    EXPECT_TRUE(tvtest::NearRgba(hiddenSun, {64, 64, 64, 0}, 2)) << hiddenSun;
    EXPECT_TRUE(tvtest::NearRgba(sun, {255, 0, 0, 0}, 2)) << sun;
    EXPECT_TRUE(tvtest::NearRgba(added, {64, 64, 255, 0}, 2)) << added;
    EXPECT_TRUE(tvtest::NearRgba(laid, {32, 160, 32, 0}, 3)) << laid;
    EXPECT_TRUE(tvtest::NearRgba(grey, {64, 64, 64, 0}, 2)) << grey;
}

} // namespace
