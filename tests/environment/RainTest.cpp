// Rain unit tests: the particles' first and later placement against the
// generator's draws, the box they are re-placed from, the fall (frozen while
// the game takes no input), the 59 sheets and 781 lines, the layers and
// splashes by rain amount, the splash timing, height and deep-drop retries,
// the quad corners, the draw from world frame 12 on the headless device,
// the lamps' lights the rain is lit by (the nearest four, drawn as the
// deferred lights fall off, spots only in their cone, never below the
// floor), and the log line of a failed map.
#include "environment/Rain.h"

#include "core/base/Random.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/Object.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "environment/Lamps.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "player/Player.h"
#include "render/frame/Camera.h"
#include "render/device/DeviceGlobals.h"
#include "render/frame/FrameConstants.h"
#include "render/Renderer.h"
#include "tests/environment/PlainView.h"
#include "tests/environment/SolidTexture.h"
#include "tests/physics/world/PhysicsTestSupport.h"
#include "tests/render/effects/EffectTestSupport.h"
#include "tests/TestSupport.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using tvtest::Rgba;

constexpr uint32_t SEED = 4242;
constexpr float HALF = 30.0f;     // the box's half extents
constexpr float RANGE = 15.0f;    // the height range
const vm::Float3 CAMERA{100.0f, 3.0f, -50.0f};

// The game's generator from a seed, drawn as the placement describes: a sign
// from the lowest bit of one draw and a size from the low 16 bits of the
// next (within +-range / 2), a height from the low 15 bits.
struct strDraws {
    uint32_t state;
    int Next() { return GameRandFrom(&state); }
    float Signed(float range)
    {
        const float sign = (Next() & 1) ? -1.0f : 1.0f;
        return sign * static_cast<float>(Next() & 0xFFFF) * range / 65536.0f;
    }
    float Height() { return static_cast<float>(Next() & 0x7FFF) / 32768.0f * RANGE; }
};

class Rain : public tvtest::GameEffectsFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GameEffectsFixture::SetUp());
        ASSERT_GE(g_iSpriteEffect, 0);
        plat::RemoveFile("!console.txt");
        m_SavedCamera = g_Camera;
        Camera(CAMERA, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f});
        // Plain colours, where the texture table looks for them with and
        // without the texture folder's descriptions.
        for (const char* folder : {"", "textures\\"}) {
            const std::string f = folder;
            ASSERT_NO_FATAL_FAILURE(WriteSolidTexture((f + "spr_deszcz_kropla.dds").c_str(), 20, 40, 230));
            ASSERT_NO_FATAL_FAILURE(WriteSolidTexture((f + "spr_deszcz.dds").c_str(), 230, 30, 20));
        }
        g_Settings.GameActive = 1;
        g_Settings.UpdateFX = 1;
        Env.m_fRain = 0.0f;
        Engine.m_FrameTime = 0.0f;
        MainGame.m_StartupFrames = 100;
        Player.m_hObject = nullptr;
        FX.RemoveAllEffects();
        FX.ClearCache();
        FX.RebuildFreeList();
        InitFxDefinition(&FX.m_FXCache[0]);
        std::strcpy(FX.m_FXCache[0].m_szName, "afx_plusk");
        FixRandomSeed(SEED);
    }

    void TearDown() override
    {
        m_Rain->Release();
        FX.RemoveAllEffects();
        FX.ClearCache();
        FX.RebuildFreeList();
        Renderer.ReleaseTextures();
        g_Camera = m_SavedCamera;
        g_Settings.GameActive = 0;
        Env.m_fRain = 0.0f;
        Engine.m_FrameTime = 0.0f;
        MainGame.m_StartupFrames = 0;
        ReleaseFixedRandomSeed();
        GameEffectsFixture::TearDown();
    }

    static void Camera(const vm::Float3& at, const vm::Float3& forward, const vm::Float3& right)
    {
        g_Camera.vPosition = at;
        g_Camera.vForward = forward;
        g_Camera.vRight = right;
    }

    // Frames of the game update with the frame time.
    void Frames(int count, float dt)
    {
        Engine.m_FrameTime = dt;
        for (int i = 0; i < count; ++i)
            m_Rain->Update();
    }

    static int Splashes()
    {
        int n = 0;
        for (int32_t s = 1; s < MAX_FX_INSTANCES; ++s)
            n += FX.m_Instances[s].m_bUsed && std::strcmp(FX.m_Instances[s].m_szName, "afx_plusk") == 0;
        return n;
    }

    static const strFXInstance* LastSplash()
    {
        const strFXInstance* last = nullptr;
        for (int32_t s = 1; s < MAX_FX_INSTANCES; ++s)
            if (FX.m_Instances[s].m_bUsed && std::strcmp(FX.m_Instances[s].m_szName, "afx_plusk") == 0)
                last = &FX.m_Instances[s];
        return last;
    }

    std::unique_ptr<COpady> m_Rain = std::make_unique<COpady>();
    strCameraBlock m_SavedCamera;
};

// First placement: per particle two signed offsets (x, then z) and a height
// of 15 - h1 / 2 + h2 / 2 (7.5..22.5) over the camera; the first 59 placed
// carry the sheet byte; every floor 5 under the camera.
TEST_F(Rain, FirstPlacementFollowsTheDraws)
{
    m_Rain->Init();
    ASSERT_NE(m_Rain->m_pOpadyVB, nullptr);
    ASSERT_NE(m_Rain->m_pSheetVB, nullptr);
    EXPECT_EQ(m_Rain->m_bInitialised, 1);
    EXPECT_EQ(m_Rain->m_iSheets, 59);

    strDraws draws{SEED};
    float lowest = 99.0f, highest = -99.0f, widest = 0.0f;
    for (int i = 0; i < OPADY_PARTICLES; ++i) {
        SCOPED_TRACE(i);
        const float ox = draws.Signed(HALF), oz = draws.Signed(HALF);
        const float h1 = draws.Height(), h2 = draws.Height();
        const strOpadyParticle& p = m_Rain->m_Particles[i];
        ASSERT_NEAR(p.x, CAMERA.x + ox, 1e-4f);
        ASSERT_NEAR(p.z, CAMERA.z + oz, 1e-4f);
        ASSERT_NEAR(p.y, CAMERA.y + 15.0f - h1 * 0.5f + h2 * 0.5f, 1e-4f);
        ASSERT_EQ(p.bSheet, i < 59 ? 1 : 0);
        ASSERT_FLOAT_EQ(m_Rain->m_fFloor[i], CAMERA.y - 5.0f);
        lowest = std::min(lowest, p.y - CAMERA.y);
        highest = std::max(highest, p.y - CAMERA.y);
        widest = std::max({widest, std::fabs(p.x - CAMERA.x), std::fabs(p.z - CAMERA.z)});
    }
    EXPECT_GE(lowest, 7.5f);
    EXPECT_LT(lowest, 9.0f);
    EXPECT_LE(highest, 22.5f);
    EXPECT_GT(highest, 21.0f);
    EXPECT_LE(widest, 15.0f);
    EXPECT_GT(widest, 14.5f);
    // Nothing else drew a number.
    EXPECT_EQ(GameRand(), draws.Next());
}

// Later placement: a particle beyond 30 of the centre in x or z, or below its
// floor, is placed again 7.5..15 over the moved camera (offsets, then one
// height draw), its floor 5 under it; one on the edge or on its floor stays.
// A re-placed sheet stays a sheet, a line a line.
TEST_F(Rain, ParticlesOutsideTheBoxArePlacedAgain)
{
    m_Rain->Init();
    const vm::Float3 moved{CAMERA.x + 2.0f, CAMERA.y + 1.0f, CAMERA.z - 3.0f};
    Camera(moved, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f});
    const float floor = CAMERA.y - 5.0f;
    const struct {
        int index;
        float dx, y, dz;
        bool replaced;
    } cases[] = {
        {5, 30.01f, 10.0f, 0.0f, true},      // a sheet, beyond +x
        {100, 30.01f, 10.0f, 0.0f, true},
        {101, 29.99f, 10.0f, 0.0f, false},
        {102, -29.99f, 10.0f, -30.01f, true},   // beyond -z
        {103, 0.0f, floor - 0.01f - moved.y, 0.0f, true},
        {104, 0.0f, floor - moved.y, 0.0f, false},
        {105, -30.0f, 10.0f, 30.0f, false},
    };
    for (const auto& c : cases) {
        strOpadyParticle& p = m_Rain->m_Particles[c.index];
        p.x = moved.x + c.dx;
        p.y = moved.y + c.y;
        p.z = moved.z + c.dz;
    }
    const uint32_t seed = 77;
    FixRandomSeed(seed);
    Frames(1, 0.0f);

    strDraws draws{seed};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const strOpadyParticle& p = m_Rain->m_Particles[c.index];
        EXPECT_EQ(p.bSheet, c.index < 59 ? 1 : 0);
        if (!c.replaced) {
            EXPECT_FLOAT_EQ(p.x, moved.x + c.dx);
            EXPECT_FLOAT_EQ(p.y, moved.y + c.y);
            EXPECT_FLOAT_EQ(p.z, moved.z + c.dz);
            EXPECT_FLOAT_EQ(m_Rain->m_fFloor[c.index], floor);
            continue;
        }
        const float ox = draws.Signed(HALF), oz = draws.Signed(HALF);
        const float h = draws.Height();
        EXPECT_NEAR(p.x, moved.x + ox, 1e-4f);
        EXPECT_NEAR(p.z, moved.z + oz, 1e-4f);
        EXPECT_NEAR(p.y, moved.y + 15.0f - h * 0.5f, 1e-4f);
        EXPECT_GE(p.y - moved.y, 7.5f);
        EXPECT_LE(p.y - moved.y, 15.0f);
        EXPECT_FLOAT_EQ(m_Rain->m_fFloor[c.index], moved.y - 5.0f);
    }
    EXPECT_EQ(m_Rain->m_iSheets, 59);
    EXPECT_EQ(GameRand(), draws.Next()) << "only the four particles were placed again";
}

// Lines fall 30 a second, sheets 0.6 of that; with the game's input off
// (the menu is on) they stand still.
TEST_F(Rain, DropsFallOnlyWhileTheGameTakesInput)
{
    m_Rain->Init();
    const struct {
        uint8_t active;
        float lineDrop, sheetDrop;
    } cases[] = {{1, 3.0f, 1.8f}, {0, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.active));
        g_Settings.GameActive = c.active;
        const strOpadyParticle sheet = m_Rain->m_Particles[0], line = m_Rain->m_Particles[300];
        ASSERT_EQ(sheet.bSheet, 1);
        ASSERT_EQ(line.bSheet, 0);
        Frames(1, 0.1f);
        EXPECT_NEAR(m_Rain->m_Particles[0].y, sheet.y - c.sheetDrop, 1e-4f);
        EXPECT_NEAR(m_Rain->m_Particles[300].y, line.y - c.lineDrop, 1e-4f);
        EXPECT_FLOAT_EQ(m_Rain->m_Particles[300].x, line.x);
        EXPECT_FLOAT_EQ(m_Rain->m_Particles[300].z, line.z);
    }
}

// However long it rains and wherever the camera goes: 59 sheets and 781 lines.
TEST_F(Rain, NeverMoreThan59SheetsAnd781Lines)
{
    m_Rain->Init();
    Env.m_fRain = 0.85f;
    std::vector<strOpadyVertex> quads(OPADY_LINE_VB_QUADS * OPADY_QUAD_VERTICES);
    for (int frame = 0; frame < 200; ++frame) {
        Camera({CAMERA.x + frame * 0.7f, CAMERA.y + std::sin(frame * 0.1f) * 4.0f, CAMERA.z - frame * 0.3f},
               {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f});
        Frames(1, 0.05f);
        ASSERT_EQ(m_Rain->m_iSheets, 59) << frame;
        ASSERT_EQ(m_Rain->m_dwLines, 781u) << frame;
        ASSERT_EQ(m_Rain->m_dwSheetQuads, 59u) << frame;
    }
    EXPECT_EQ(m_Rain->WriteLineQuads(quads.data()), 781u);
    EXPECT_EQ(m_Rain->WriteSheetQuads(quads.data()), 59u);
}

// The layers and splashes by rain amount: lines and splashes from 0.6, sheets
// from 0.8; at 0.02 s a frame a splash every fourth frame (after 0.08 s).
TEST_F(Rain, LayersAndSplashesByRainAmount)
{
    Physics.Create();
    strObject ground{};
    physicstest::PlaceRayTarget(ground, {CAMERA.x, CAMERA.y - 1.8f - 50.0f, CAMERA.z}, 50.0f);
    m_Rain->Init();
    g_Settings.GameActive = 0;
    const struct {
        float rain;
        uint32_t lines, sheets;
        int splashes;
    } cases[] = {
        {0.0f, 0, 0, 0},    {0.59f, 0, 0, 0},    {0.6f, 781, 0, 12}, {0.7f, 781, 0, 12},
        {0.79f, 781, 0, 12}, {0.8f, 781, 59, 12}, {0.85f, 781, 59, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rain);
        m_Rain->Release();
        m_Rain->Init();
        m_Rain->m_fSplashTimer = 0.0f;
        FX.RemoveAllEffects();
        Env.m_fRain = c.rain;
        Frames(50, 0.02f);
        EXPECT_EQ(m_Rain->m_dwLines, c.lines);
        EXPECT_EQ(m_Rain->m_dwSheetQuads, c.sheets);
        EXPECT_EQ(Splashes(), c.splashes);
    }
    Physics.RemoveObjectBody(&ground);
    Physics.Delete();
}

// A splash when the timer passes 0.075 s (not at it): 6 ahead of the camera
// along its direction, jittered within +-4, on the ground hit + 0.06, the
// player's own object passed through; over a drop of more than 20 below the
// point (10 over the camera) none, and a new point (four draws) every frame
// until the ground is near enough.
TEST_F(Rain, SplashesLandOnTheGroundAheadOrWait)
{
    Physics.Create();
    const vm::Float3 forward{0.6f, 0.0f, 0.8f};
    Camera(CAMERA, forward, {0.8f, 0.0f, -0.6f});
    m_Rain->Init();
    g_Settings.GameActive = 0;
    Env.m_fRain = 0.7f;

    // Timing: at 0.075 s a frame the second frame splashes, at 0.1 s every frame.
    const struct {
        float dt;
        int frames, splashes;
    } timing[] = {{0.02f, 50, 12}, {0.075f, 10, 5}, {0.1f, 10, 10}, {0.07f, 1, 0}};
    strObject ground{};
    physicstest::PlaceRayTarget(ground, {CAMERA.x, -50.0f, CAMERA.z}, 50.0f);   // top at 0
    for (const auto& t : timing) {
        SCOPED_TRACE(t.dt);
        m_Rain->m_fSplashTimer = 0.0f;
        FX.RemoveAllEffects();
        Frames(t.frames, t.dt);
        EXPECT_EQ(Splashes(), t.splashes);
    }

    // Where: the player's object (a box standing over the ground) is passed.
    strObject own{};
    physicstest::PlaceRayTarget(own, {CAMERA.x + 3.6f, 0.0f, CAMERA.z + 4.8f}, 5.0f);   // top at 5
    Player.m_hObject = &own;
    FX.RemoveAllEffects();
    m_Rain->m_fSplashTimer = 0.07f;
    const uint32_t seed = 901;
    FixRandomSeed(seed);
    Frames(1, 0.01f);
    ASSERT_EQ(Splashes(), 1);
    strDraws draws{seed};
    const float jx = draws.Signed(8.0f), jz = draws.Signed(8.0f);
    EXPECT_LE(std::fabs(jx), 4.0f);
    const strFXInstance* splash = LastSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_NEAR(splash->m_vPos.x, CAMERA.x + 3.6f + jx, 1e-3f);
    EXPECT_NEAR(splash->m_vPos.y, 0.06f, 1e-4f);
    EXPECT_NEAR(splash->m_vPos.z, CAMERA.z + 4.8f + jz, 1e-3f);
    EXPECT_FLOAT_EQ(m_Rain->m_fSplashTimer, 0.0f);
    Player.m_hObject = nullptr;
    Physics.RemoveObjectBody(&own);
    Physics.RemoveObjectBody(&ground);

    // A deep drop: the ground 20.5 under the sample point. Ten frames past
    // the interval try ten points and start nothing.
    strObject deep{};
    physicstest::PlaceRayTarget(deep, {CAMERA.x, CAMERA.y + 10.0f - 20.5f - 50.0f, CAMERA.z}, 50.0f);
    FX.RemoveAllEffects();
    m_Rain->m_fSplashTimer = 0.0f;
    FixRandomSeed(seed);
    Frames(12, 0.03f);   // 0.03, 0.06: no try; then ten tries
    EXPECT_EQ(Splashes(), 0);
    EXPECT_NEAR(m_Rain->m_fSplashTimer, 12 * 0.03f, 1e-4f);
    strDraws tries{seed};
    for (int i = 0; i < 10 * 4; ++i)
        tries.Next();
    EXPECT_EQ(GameRand(), tries.Next()) << "four draws a frame";
    Physics.RemoveObjectBody(&deep);

    // The ground 19.5 under it: the very next frame splashes.
    strObject near{};
    physicstest::PlaceRayTarget(near, {CAMERA.x, CAMERA.y + 10.0f - 19.5f - 50.0f, CAMERA.z}, 50.0f);
    Frames(1, 0.001f);
    EXPECT_EQ(Splashes(), 1);
    ASSERT_NE(LastSplash(), nullptr);
    EXPECT_NEAR(LastSplash()->m_vPos.y, CAMERA.y + 10.0f - 19.5f + 0.06f, 1e-3f);
    Physics.RemoveObjectBody(&near);
    Physics.Delete();
}

// One particle's quads: the camera's right axis made unit length and scaled
// by 0.01 (lines, 2 tall) or 16 (sheets, 20 tall); triangles (top left, top
// right, bottom right), (bottom right, bottom left, top left); white.
TEST_F(Rain, QuadCornersOfOneParticle)
{
    Camera(CAMERA, {0.0f, 0.0f, 1.0f}, {1.2f, 0.0f, -1.6f});   // length 2: (0.6, 0, -0.8)
    m_Rain->m_iParticles = OPADY_PARTICLES;
    for (strOpadyParticle& p : m_Rain->m_Particles)
        p = strOpadyParticle{1.0f, 2.0f, 3.0f, 1};
    m_Rain->m_Particles[7] = strOpadyParticle{1.0f, 2.0f, 3.0f, 0};   // the one line
    std::vector<strOpadyVertex> out(OPADY_LINE_VB_QUADS * OPADY_QUAD_VERTICES);

    const struct {
        bool sheet;
        uint32_t quads;
        float rx, rz, height;
    } cases[] = {{false, 1, 0.006f, -0.008f, 2.0f}, {true, 59, 9.6f, -12.8f, 20.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        EXPECT_EQ(c.sheet ? m_Rain->WriteSheetQuads(out.data()) : m_Rain->WriteLineQuads(out.data()), c.quads);
        // x, y, z, u, v of TL TR BR BR BL TL.
        const float expected[6][5] = {
            {1.0f - c.rx, 2.0f + c.height, 3.0f - c.rz, 0, 0}, {1.0f + c.rx, 2.0f + c.height, 3.0f + c.rz, 1, 0},
            {1.0f + c.rx, 2.0f, 3.0f + c.rz, 1, 1},            {1.0f + c.rx, 2.0f, 3.0f + c.rz, 1, 1},
            {1.0f - c.rx, 2.0f, 3.0f - c.rz, 0, 1},            {1.0f - c.rx, 2.0f + c.height, 3.0f - c.rz, 0, 0},
        };
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const strOpadyVertex& v = out[i];
            EXPECT_NEAR(v.x, expected[i][0], 1e-5f);
            EXPECT_NEAR(v.y, expected[i][1], 1e-5f);
            EXPECT_NEAR(v.z, expected[i][2], 1e-5f);
            EXPECT_FLOAT_EQ(v.u, expected[i][3]);
            EXPECT_FLOAT_EQ(v.v, expected[i][4]);
            EXPECT_FLOAT_EQ(v.r, 1.0f);
            EXPECT_FLOAT_EQ(v.g, 1.0f);
            EXPECT_FLOAT_EQ(v.b, 1.0f);
            EXPECT_FLOAT_EQ(v.a, 1.0f);
        }
    }
}

// Drawn on the headless device: the camera 10 before the lines looking
// north through an orthographic view 0.1 across, every line 0.02 wide at
// the centre (blue texture), every sheet behind it over the whole view (red
// texture, drawn after the lines). Lines from 0.6, sheets from 0.8, nothing
// before world frame 12 or before Init.
TEST_F(Rain, DrawnFromWorldFrame12ByRainAmount)
{
    m_Rain->Init();
    g_Settings.GameActive = 0;
    const vm::Float3 eye{0.0f, 0.0f, -10.0f};
    Camera(eye, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f});
    for (strOpadyParticle& p : m_Rain->m_Particles) {
        p.x = 0.0f;
        p.y = p.bSheet ? -10.0f : -1.0f;
        p.z = p.bSheet ? 5.0f : 0.0f;
    }
    vm::StoreFloat4x4(g_Camera.mView, vm::MatrixLookAtLH(vm::Vector{eye.x, eye.y, eye.z, 1.0f},
                                                         vm::Vector{0.0f, 0.0f, 0.0f, 1.0f},
                                                         vm::Vector{0.0f, 1.0f, 0.0f, 0.0f}));
    vm::StoreFloat4x4(g_Camera.mProjection, vm::MatrixOrthographicLH(0.1f, 0.1f, 0.1f, 100.0f));
    UpdateFrustumPlanes();
    tvtest::SetPlainScene(m_ctx, eye);

    const Rgba clear{0, 255, 0, 255}, blue{20, 40, 230, 255}, red{230, 30, 20, 255};
    const struct {
        float rain;
        uint32_t frame;
        Rgba centre, side;
    } cases[] = {
        {0.7f, 12, blue, clear}, {0.85f, 12, red, red}, {0.85f, 11, clear, clear},
        {0.59f, 12, clear, clear}, {0.6f, 40, blue, clear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rain << " frame " << c.frame);
        Env.m_fRain = c.rain;
        MainGame.m_StartupFrames = c.frame;
        Frames(1, 0.02f);
        ClearBack(0, 1, 0, 1);
        m_Rain->Render(m_ctx);
        const std::vector<uint8_t> pixels = ReadBack();
        const Rgba centre = Pixel(pixels, WIDTH / 2, HEIGHT / 2), side = Pixel(pixels, WIDTH / 8, HEIGHT / 2);
        EXPECT_TRUE(tvtest::NearRgba(centre, c.centre, 3)) << centre;
        EXPECT_TRUE(tvtest::NearRgba(side, c.side, 3)) << side;
    }

    // A rain object that was never started draws nothing.
    auto fresh = std::make_unique<COpady>();
    Env.m_fRain = 0.85f;
    ClearBack(0, 1, 0, 1);
    fresh->Render(m_ctx);
    EXPECT_TRUE(tvtest::NearRgba(Pixel(ReadBack(), WIDTH / 2, HEIGHT / 2), clear, 0));
}

// A lamp's light or spot (a run-time light object) at the point.
strObject LampLight(const vm::Float3& at, float range, float intensity, bool spot, const vm::Float3& down = {})
{
    strObject light{};
    light.ObjectType = spot ? OBJECT_PROJECTOR : OBJECT_LIGHT;
    light.vPosition = at;
    light.fRadius = range;
    light.vColour = {1.0f, 0.5f, 0.25f};
    light.fLightIntensity[0] = intensity;
    light.vProjectorDir = down;
    light.fCone = 1.0f;
    light.fConeCos = std::cos(0.5f);
    return light;
}

// The lamps' parts the rain is lit by: nearest the camera first, four at
// most, none whose range falls 22 short of the camera; each with its
// position and range, its colour times its intensity, a spot's direction and
// the cosine of half its cone, a light's "all round" -2. A lamp slot without
// an owner is not read.
TEST_F(Rain, LampLightsNearestTheCameraFirst)
{
    const vm::Float3 c = CAMERA;
    strObject owners[3] = {};
    // Distances 5, 12, 3, 30 (range 10: within 32), 40 (range 10: beyond),
    // 7 (spot, down) and 1 (in a slot without an owner).
    strObject parts[] = {
        LampLight({c.x + 5.0f, c.y, c.z}, 14.0f, 2.0f, false),
        LampLight({c.x, c.y + 12.0f, c.z}, 14.0f, 1.0f, false),
        LampLight({c.x, c.y, c.z - 3.0f}, 14.0f, 3.0f, false),
        LampLight({c.x - 30.0f, c.y, c.z}, 10.0f, 1.0f, false),
        LampLight({c.x + 40.0f, c.y, c.z}, 10.0f, 1.0f, false),
        LampLight({c.x, c.y + 7.0f, c.z}, 16.0f, 4.0f, true, {0.0f, -1.0f, 0.0f}),
        LampLight({c.x, c.y + 1.0f, c.z}, 14.0f, 1.0f, false),
    };
    for (strLamp& lamp : g_Lamps)
        lamp = strLamp{};
    g_Lamps[0] = {&owners[0], &parts[0], &parts[5], {}, {}};
    g_Lamps[3] = {&owners[1], &parts[1], nullptr, {}, {}};
    g_Lamps[7] = {&owners[2], &parts[2], &parts[3], {}, {}};
    g_Lamps[9] = {&owners[2], &parts[4], nullptr, {}, {}};
    g_Lamps[11] = {nullptr, &parts[6], nullptr, {}, {}};

    CBRainLights block;
    std::memset(&block, 0x7F, sizeof(block));
    EXPECT_EQ(GatherRainLights(c, &block), 4u);
    const struct {
        int part;
        float red;   // colour 1 x intensity
        float w;
    } expected[] = {{2, 3.0f, -2.0f}, {0, 2.0f, -2.0f}, {5, 4.0f, std::cos(0.5f)}, {1, 1.0f, -2.0f}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const strObject& p = parts[expected[k].part];
        EXPECT_FLOAT_EQ(block.vPos[k].x, p.vPosition.x);
        EXPECT_FLOAT_EQ(block.vPos[k].y, p.vPosition.y);
        EXPECT_FLOAT_EQ(block.vPos[k].z, p.vPosition.z);
        EXPECT_FLOAT_EQ(block.vPos[k].w, p.fRadius);
        EXPECT_FLOAT_EQ(block.vColour[k].x, expected[k].red);
        EXPECT_FLOAT_EQ(block.vColour[k].y, expected[k].red * 0.5f);
        EXPECT_FLOAT_EQ(block.vColour[k].z, expected[k].red * 0.25f);
        EXPECT_FLOAT_EQ(block.vDir[k].y, expected[k].part == 5 ? -1.0f : 0.0f);
        EXPECT_FLOAT_EQ(block.vDir[k].w, expected[k].w);
    }

    // Two within reach: the other entries are zero.
    g_Lamps[0] = strLamp{};
    g_Lamps[3] = strLamp{};
    EXPECT_EQ(GatherRainLights(c, &block), 2u);
    EXPECT_FLOAT_EQ(block.vPos[0].z, c.z - 3.0f);
    EXPECT_FLOAT_EQ(block.vPos[1].x, c.x - 30.0f);
    for (int k = 2; k < 4; ++k) {
        EXPECT_EQ(block.vPos[k].w, 0.0f) << k;
        EXPECT_EQ(block.vColour[k].x, 0.0f) << k;
    }
    for (strLamp& lamp : g_Lamps)
        lamp = strLamp{};
}

// Drawn on the headless device as in the draw test above, the line's pixel
// at the origin in a dim scene (ambient 0.25, the blue texture 20, 40, 230):
// a lamp's light of colour 1, 0.5, 0.25 x 2 and range 10 adds, 5 away, its
// colour x (1 - 5 / 10)^2 x 0.5 (the share the drops send on); a spot adds
// the same only when the pixel lies in its cone; a lamp out of range adds
// nothing; with no light at all the floor 0.05, 0.05, 0.06 stays.
TEST_F(Rain, LampsLightTheRainNearThem)
{
    m_Rain->Init();
    g_Settings.GameActive = 0;
    const vm::Float3 eye{0.0f, 0.0f, -10.0f};
    Camera(eye, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f});
    for (strOpadyParticle& p : m_Rain->m_Particles) {
        p.x = 0.0f;
        p.y = -1.0f;
        p.z = 0.0f;
    }
    vm::StoreFloat4x4(g_Camera.mView, vm::MatrixLookAtLH(vm::Vector{eye.x, eye.y, eye.z, 1.0f},
                                                         vm::Vector{0.0f, 0.0f, 0.0f, 1.0f},
                                                         vm::Vector{0.0f, 1.0f, 0.0f, 0.0f}));
    vm::StoreFloat4x4(g_Camera.mProjection, vm::MatrixOrthographicLH(0.1f, 0.1f, 0.1f, 100.0f));
    UpdateFrustumPlanes();
    Env.m_fRain = 0.7f;
    Frames(1, 0.02f);

    strObject owner{};
    const vm::Float3 above{0.0f, 5.0f, 0.0f};
    const float lit = 0.25f + 2.0f * 0.25f * 0.5f;   // ambient + light x falloff x share, red
    const struct {
        const char* what;
        float ambient;
        strObject light;
        vm::Float3 scale;
    } cases[] = {
        {"no lamp", 0.25f, strObject{}, {0.25f, 0.25f, 0.25f}},
        {"light 5 above", 0.25f, LampLight(above, 10.0f, 2.0f, false), {lit, 0.375f, 0.3125f}},
        {"spot 5 above, down", 0.25f, LampLight(above, 10.0f, 2.0f, true, {0.0f, -1.0f, 0.0f}), {lit, 0.375f, 0.3125f}},
        {"spot 5 above, up", 0.25f, LampLight(above, 10.0f, 2.0f, true, {0.0f, 1.0f, 0.0f}), {0.25f, 0.25f, 0.25f}},
        {"light 10 aside", 0.25f, LampLight({10.0f, 0.0f, 0.0f}, 10.0f, 2.0f, false), {0.25f, 0.25f, 0.25f}},
        {"dark, no lamp", 0.0f, strObject{}, {0.05f, 0.05f, 0.06f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (strLamp& lamp : g_Lamps)
            lamp = strLamp{};
        strObject light = c.light;
        if (light.fRadius > 0.0f)
            g_Lamps[0] = {&owner, light.ObjectType == OBJECT_PROJECTOR ? nullptr : &light,
                          light.ObjectType == OBJECT_PROJECTOR ? &light : nullptr, {}, {}};
        CBSceneParams scene{};
        scene.vSkyLightDir = {0.0f, -1.0f, 0.0f};
        scene.vAmbientColour = {c.ambient, c.ambient, c.ambient};
        scene.vCameraPos = eye;
        scene.fFogNear = 1000.0f;
        scene.fFogInvRange = 1.0f;
        m_ctx->UpdateSubresource(g_pCBSceneParams, &scene);
        ClearBack(0, 0, 0, 1);
        m_Rain->Render(m_ctx);
        const Rgba got = Pixel(ReadBack(), WIDTH / 2, HEIGHT / 2);
        const Rgba want{static_cast<uint8_t>(std::lround(20.0f * c.scale.x)),
                        static_cast<uint8_t>(std::lround(40.0f * c.scale.y)),
                        static_cast<uint8_t>(std::lround(230.0f * c.scale.z)), 255};
        EXPECT_TRUE(tvtest::NearRgba(got, want, 2)) << got << " wanted " << want;
    }
    for (strLamp& lamp : g_Lamps)
        lamp = strLamp{};
}

// A map that fails is logged with the lines' buffer's name for either layer,
// and that layer keeps what it held.
TEST_F(Rain, FailedMapIsLoggedAndTheLayerKept)
{
    m_Rain->Init();
    Env.m_fRain = 0.85f;
    Frames(1, 0.02f);
    ASSERT_EQ(m_Rain->m_dwLines, 781u);
    ASSERT_EQ(m_Rain->m_dwSheetQuads, 59u);
    plat::RemoveFile("!console.txt");

    for (plat::gpu::Buffer* held : {m_Rain->m_pOpadyVB, m_Rain->m_pSheetVB}) {
        ASSERT_NE(m_ctx->MapDiscard(held), nullptr);   // mapped elsewhere: the rain's map fails
        m_Rain->m_dwLines = 5;
        m_Rain->m_dwSheetQuads = 6;
        Frames(1, 0.02f);
        m_ctx->Unmap(held);
        EXPECT_EQ(m_Rain->m_dwLines, held == m_Rain->m_pOpadyVB ? 5u : 781u);
        EXPECT_EQ(m_Rain->m_dwSheetQuads, held == m_Rain->m_pSheetVB ? 6u : 59u);
    }
    EXPECT_EQ(testsupport::LoggedCount("Failed to lock COpady m_pOpadyVB!"), 2);
    // The device's own notes of the refused maps.
    EXPECT_EQ(tvtest::PlatformLogLines().size(), 2u) << tvtest::JoinedLogLines();
    tvtest::PlatformLogLines().clear();
}

} // namespace
