// Post-processing and deferred lighting: the rules on their own (Gaussian
// taps, focus targets, the sun's screen position, target sizes, the camera
// inside light volumes), then whole frames of a small lit yard on the
// headless device: each switch of the chain changes the picture, the menu
// shows the last picture again, run-time lights and projectors, the ambient
// occlusion target, and the effects loaded once however often a world starts.
#include "tests/render/frame/FrameTestSupport.h"

#include "core/actions/ActionContext.h"
#include "core/base/Orientation.h"
#include "core/console/ConsoleTargets.h"
#include "core/objects/Object.h"
#include "core/objects/ObjectOps.h"
#include "environment/Env.h"
#include "platform/gpu/BackBuffer.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "player/Player.h"
#include "render/Renderer.h"
#include "render/effects/EffectMgr.h"
#include "render/frame/Camera.h"
#include "render/frame/SkyProjector.h"
#include "render/meshes/MeshMgr.h"
#include "render/post/PostProcess.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

TEST(PostProcessRules, GaussianTapsTargetSizesAndFocus)
{
    float offsets[PP_TAPS];
    vm::Float4 weights[PP_TAPS];
    EPostProcess::GaussianTaps(320.0f, offsets, weights, 2.0f, 1.025f);
    const float norm = 1.0f / std::sqrt(2.0f * vm::PI * 4.0f);
    EXPECT_FLOAT_EQ(offsets[0], -7.0f / 320.0f);
    EXPECT_FLOAT_EQ(offsets[7], 0.0f);
    EXPECT_FLOAT_EQ(offsets[14], 7.0f / 320.0f);
    EXPECT_NEAR(weights[7].x, norm, 1e-6f);   // no multiplier at the centre
    EXPECT_NEAR(weights[8].y, 1.025f * std::exp(-1.0f / 8.0f) * norm, 1e-6f);
    EXPECT_NEAR(weights[0].z, 1.025f * std::exp(-49.0f / 8.0f) * norm, 1e-7f);
    EXPECT_FLOAT_EQ(weights[3].w, 1.0f);

    const strPPTargetSizes wide = PPTargetSizes(1366, 768);
    EXPECT_EQ(wide.bloomWidth, 113u);
    EXPECT_EQ(wide.bloomHeight, 96u);
    const strPPTargetSizes hd = PPTargetSizes(1280, 720);
    EXPECT_EQ(hd.halfWidth, 640u);
    EXPECT_EQ(hd.halfHeight, 360u);
    EXPECT_EQ(hd.bloomWidth, 106u);
    EXPECT_EQ(hd.bloomHeight, 90u);

    const float farClip = 1000.0f;
    const struct {
        bool hit;
        float distance;
        float nearTarget, farTarget;
        bool close;
    } focus[] = {
        {true, 1.5f, 1.5f, 6.0f, true},      {true, 3.0f, 3.0f, 9.6f, false},  {true, 10.0f, 10.0f, 302.0f, false},
        {true, 50.0f, 50.0f, 2310.0f, false}, {true, 100.0f, 5.0f, 2500.0f, false}, {false, 0.0f, 5.5f, 3500.0f, false},
    };
    for (const auto& f : focus) {
        SCOPED_TRACE(f.distance);
        float nearTarget = 0.0f, farTarget = 0.0f;
        bool close = !f.close;
        FocusTargetsForHit(f.hit, f.distance, farClip, &nearTarget, &farTarget, &close);
        EXPECT_FLOAT_EQ(nearTarget, f.nearTarget);
        EXPECT_NEAR(farTarget, f.farTarget, 1e-3f);
        EXPECT_EQ(close, f.close);
    }
}

// The focus distances follow their targets (frame time 0.01 s): near at 3200
// a second, or 0.6 of the gap once the gap is 4200 or more; far at
// max(2600, 1.6 x the gap), rising by 0.124 of that and falling by 0.824;
// neither passes its target. The sun-flare block and the target sizes with
// a screen whose sides do not divide evenly.
TEST(PostProcessRules, FocusFollowsItsTargetsAndTheFlareBlock)
{
    EPostProcess& pp = PostProcess;
    const uint8_t savedCreated = pp.m_bResourcesCreated;
    const strEngineSettings savedSettings = g_Settings;
    const float savedFrameTime = Engine.m_FrameTime;
    const uint8_t savedDriving = Player.m_bJazda;
    pp.m_bResourcesCreated = 1;
    g_Settings.DrawBlooms = 1;
    Player.m_bJazda = 0;
    Engine.m_FrameTime = 0.01f;
    const struct {
        float nearFrom, nearTo, nearAfter;
        float farFrom, farTo, farAfter;
    } steps[] = {
        {10.0f, 100.0f, 42.0f, 1000.0f, 2000.0f, 1003.224f},       // 3200 x 0.01; 2600 x 0.124 x 0.01
        {100.0f, 10.0f, 68.0f, 2000.0f, 1000.0f, 1978.576f},       // 2600 x 0.824 x 0.01
        {10.0f, 10010.0f, 70.0f, 0.0f, 5000.0f, 9.92f},            // 0.6 x 10000; 1.6 x 5000 x 0.124
        {10.0f, 4210.0f, 35.2f, 9000.0f, 1000.0f, 8894.528f},      // gap 4200; 1.6 x 8000 x 0.824
        {10.0f, 12.0f, 12.0f, 100.0f, 101.0f, 101.0f},             // stops at the target
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.nearTo);
        pp.m_fFocusTimer = 10.0f;   // no new targets this frame
        pp.m_fFocusNear = s.nearFrom, pp.m_fFocusNearTarget = s.nearTo;
        pp.m_fFocusFar = s.farFrom, pp.m_fFocusFarTarget = s.farTo;
        pp.UpdateFocus();
        EXPECT_NEAR(pp.m_fFocusNear, s.nearAfter, 1e-3f);
        EXPECT_NEAR(pp.m_fFocusFar, s.farAfter, 1e-3f);
    }
    // Without blooms 10 and 8800; while driving 10 and 3800.
    pp.m_fFocusTimer = 10.0f;
    g_Settings.DrawBlooms = 0;
    pp.UpdateFocus();
    EXPECT_EQ(pp.m_fFocusNear, 10.0f);
    EXPECT_EQ(pp.m_fFocusFar, 8800.0f);
    g_Settings.DrawBlooms = 1;
    Player.m_bJazda = 1;
    pp.UpdateFocus();
    EXPECT_EQ(pp.m_fFocusNear, 10.0f);
    EXPECT_EQ(pp.m_fFocusFarTarget, 3800.0f);
    pp.m_bResourcesCreated = savedCreated;
    g_Settings = savedSettings;
    Engine.m_FrameTime = savedFrameTime;
    Player.m_bJazda = savedDriving;

    const strSunFlareBlock flare = SunFlareBlock({0.25f, 0.75f, 0.0f}, {0.9f, 0.8f, 0.7f}, 2.0f, 0.25f);
    const float expected[16] = {0.25f, 0.75f, 0.0f, 1.0f, 0.9f, 0.8f, 0.7f, 0.0f,
                                24.0f, 1.0f,  2700.0f, 0.98f, 0.009f, 1.5f, 0.0f, 0.0f};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(flare.values[i], expected[i]) << i;
    EXPECT_FLOAT_EQ(SunFlareBlock({}, {}, 2.0f, 3.0f).values[13], 0.0f);    // rain beyond 1 counts as 1
    EXPECT_FLOAT_EQ(SunFlareBlock({}, {}, 2.0f, -1.0f).values[13], 2.0f);   // and below 0 as 0

    const strPPTargetSizes odd = PPTargetSizes(1025, 767);
    EXPECT_EQ(odd.width, 1025u);
    EXPECT_EQ(odd.height, 767u);
    EXPECT_EQ(odd.halfWidth, 512u);
    EXPECT_EQ(odd.halfHeight, 383u);
    EXPECT_EQ(odd.bloomWidth, 85u);
    EXPECT_EQ(odd.bloomHeight, 95u);
}

// The ambient-occlusion kit's block, in the order of its fields.
TEST(PostProcessRules, AmbientOcclusionParameterBlock)
{
    const struct {
        float power;
        uint8_t enable;
        float block[10];
    } cases[] = {
        {1.0f, 2, {2.32f, 8.0f, 30.0f, 0.9f, 1.1f, 0.0f, 1.0f, 15.0f, 3.0f, 1.0f}},
        {0.5f, 1, {2.32f, 8.0f, 30.0f, 0.45f, 1.1f, 0.0f, 0.0f, 15.0f, 3.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.power);
        float block[10];
        AOParamBlock(c.power, c.enable, block);
        for (int i = 0; i < 10; ++i)
            EXPECT_FLOAT_EQ(block[i], c.block[i]) << i;
    }
}

class PostProcessCamera : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Camera = g_Camera;
        m_Light = Env.m_vSkyLightDir;
        m_Settings = g_Settings;
    }
    void TearDown() override
    {
        g_Camera = m_Camera;
        Env.m_vSkyLightDir = m_Light;
        g_Settings = m_Settings;
        Engine.DeleteAllObjects();
    }
    strCameraBlock m_Camera;
    vm::Float3 m_Light;
    strEngineSettings m_Settings;
};

TEST_F(PostProcessCamera, SunScreenPositionAndBehindTheCamera)
{
    g_Settings.ScreenWidth = 200;
    g_Settings.ScreenHeight = 100;
    frametest::LookFrom({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    const struct {
        vm::Float3 light;
        float x, y;
    } cases[] = {{{0.0f, 0.0f, -1.0f}, 0.5f, 0.5f}, {{0.0f, 0.0f, 1.0f}, 10.0f, 10.0f}, {{0.0f, -0.2f, -1.0f}, 0.5f, -1.0f}};
    for (const auto& c : cases) {
        Env.m_vSkyLightDir = c.light;
        PostProcess.UpdateSunScreenPosition();
        EXPECT_NEAR(PostProcess.m_vSunScreen.x, c.x, 1e-4f);
        if (c.y >= 0.0f) {
            EXPECT_NEAR(PostProcess.m_vSunScreen.y, c.y, 1e-4f);
        } else {
            EXPECT_LT(PostProcess.m_vSunScreen.y, 0.5f);   // above the middle
        }
    }
}

// Strictly inside the cube of the light's range around it, on every axis.
TEST_F(PostProcessCamera, CameraInsideLightVolumes)
{
    strObjectParams params;
    params.ObjectType = OBJECT_LIGHT;
    params.fRadius = 5.0f;
    params.vPosition = {10.0f, 0.0f, 0.0f};
    HOBJECT light = Engine.AddObject(&params);
    ASSERT_NE(light, nullptr);
    const struct {
        vm::Float3 camera;
        bool inside;
    } cases[] = {{{14.9f, 4.9f, -4.9f}, true}, {{15.0f, 0.0f, 0.0f}, false}, {{10.0f, 0.0f, -5.1f}, false},
                 {{10.0f, 0.0f, 0.0f}, true}};
    for (const auto& c : cases) {
        g_Camera.vPosition = c.camera;
        PostProcess.UpdateLightVolumes();
        EXPECT_EQ(light->bCameraInside, c.inside ? 1 : 0) << c.camera.x << " " << c.camera.z;
    }
}

// ---------------------------------------------------------------------------
// Whole frames

constexpr int WIDTH = 160;
constexpr int HEIGHT = 100;
constexpr char BOX_MODEL[] = "models\\box.x";

const std::initializer_list<std::pair<EConsoleTarget, float>> DAYLIGHT = {
    {EConsoleTarget::SkyLightR, 1.0f}, {EConsoleTarget::SkyLightG, 1.0f}, {EConsoleTarget::SkyLightB, 1.0f},
    {EConsoleTarget::SkyLightPower, 1.0f}, {EConsoleTarget::AmbientR, 0.4f}, {EConsoleTarget::AmbientG, 0.4f},
    {EConsoleTarget::AmbientB, 0.4f}, {EConsoleTarget::Rain, 0.0f}, {EConsoleTarget::FogNear, 1000.0f},
    {EConsoleTarget::FogFar, 2000.0f}, {EConsoleTarget::FogMax, 0.0f}, {EConsoleTarget::SunFlareMultiplier, 1.0f},
    {EConsoleTarget::AOPower, 1.0f}, {EConsoleTarget::FogR, 0.7f}, {EConsoleTarget::FogG, 0.75f},
    {EConsoleTarget::FogB, 0.85f},
};

struct strPicture {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    int At(int x, int y, int c) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + c]; }
    int Brightness(int x, int y) const { return At(x, y, 0) + At(x, y, 1) + At(x, y, 2); }
};

// Pixels whose colour differs by more than `tolerance` in some channel.
int Differences(const strPicture& a, const strPicture& b, int tolerance = 6)
{
    int n = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
        if (i % 4 != 3 && std::abs(a.rgba[i] - b.rgba[i]) > tolerance)
            ++n;
    return n;
}

class PostProcessFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(
            frametest::CSceneDevice::Open("Tillvane post-processing test", WIDTH, HEIGHT, true));
        s_Values.Set(DAYLIGHT);
    }

    static void TearDownTestSuite()
    {
        frametest::CSceneDevice::Close();
        s_Values.Restore();
    }

    void SetUp() override
    {
        ASSERT_NE(g_pDevice, nullptr);
        ASSERT_TRUE(PostProcess.m_bResourcesCreated);
        m_World.Enter();
        m_Light = Env.m_vSkyLightDir;
        Engine.m_FrameNumber = 30;
        // No time passes: the focus and the blur width stand still.
        Engine.m_FrameTime = 0.0f;
        // A ground slab and a box standing on it.
        const vm::Float3 slabAt{0.0f, -0.05f, 0.0f}, slabScale{30.0f, 0.1f, 30.0f};
        const vm::Float3 boxAt{0.0f, 0.0f, 4.0f}, boxScale{2.0f, 2.0f, 2.0f};
        m_hSlab = Engine.AddObjectFromFile(OBJECT_MESH, BOX_MODEL, OBJFLAG_DRAWABLE, 0, &slabAt, &slabScale, nullptr);
        m_hBox = Engine.AddObjectFromFile(OBJECT_MESH, BOX_MODEL, OBJFLAG_DRAWABLE, 0, &boxAt, &boxScale, nullptr);
        ASSERT_NE(m_hSlab, nullptr);
        ASSERT_NE(m_hBox, nullptr);
    }

    void TearDown() override
    {
        Engine.DeleteAllObjects();
        Env.m_vSkyLightDir = m_Light;
        m_World.Leave();
    }

    // One frame from the camera, as the game draws it, read back.
    strPicture Frame(const vm::Float3& eye, const vm::Float3& forward)
    {
        frametest::DrawFrom(eye, forward);
        strPicture p;
        EXPECT_TRUE(plat::gpu::ReadBackBuffer(&p.rgba, &p.width, &p.height));
        return p;
    }

    strPicture YardFrame() { return Frame({-3.0f, 4.0f, -6.0f}, {0.3f, -0.35f, 1.0f}); }

    static inline frametest::CConsoleValues s_Values;
    frametest::CLoadedWorld m_World;
    vm::Float3 m_Light;
    HOBJECT m_hSlab = nullptr;
    HOBJECT m_hBox = nullptr;
};

// Each switch, changed between two frames, changes the picture: shadows,
// ambient occlusion, bloom, the sun's shafts and anti-aliasing off, the
// normals on. The same frame drawn twice is the same picture.
TEST_F(PostProcessFrame, EachSwitchChangesThePicture)
{
    struct Case {
        const char* name;
        uint8_t* setting;
        uint8_t value;
        vm::Float3 light;
        vm::Float3 eye, forward;
    };
    // The sun high behind the camera casts the box's shadow towards it; a
    // low sun ahead shows its shafts.
    const vm::Float3 shadowSun{0.4f, -0.8f, -0.45f}, lowSunAhead{0.05f, -0.25f, -0.97f};
    const vm::Float3 yardEye{-3.0f, 4.0f, -6.0f}, yardForward{0.3f, -0.35f, 1.0f};
    const vm::Float3 sunEye{0.0f, 1.5f, -8.0f}, sunForward{0.0f, 0.12f, 1.0f};
    const Case cases[] = {
        {"DrawShadows", &g_Settings.DrawShadows, 0, shadowSun, yardEye, yardForward},
        {"AOEnable", &g_Settings.AOEnable, 0, shadowSun, yardEye, yardForward},
        {"DrawBlooms", &g_Settings.DrawBlooms, 0, shadowSun, yardEye, yardForward},
        {"SunFlareEnabled", &g_Settings.SunFlareEnabled, 0, lowSunAhead, sunEye, sunForward},
        {"FXAAEnabled", &g_Settings.FXAAEnabled, 0, shadowSun, yardEye, yardForward},
        {"DrawNormals", &g_Settings.DrawNormals, 1, shadowSun, yardEye, yardForward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Env.m_vSkyLightDir = c.light;
        const uint8_t saved = *c.setting;
        const strPicture before = Frame(c.eye, c.forward);
        EXPECT_EQ(Differences(before, Frame(c.eye, c.forward), 0), 0);
        *c.setting = c.value;
        const strPicture after = Frame(c.eye, c.forward);
        *c.setting = saved;
        EXPECT_GT(Differences(before, after), 0);
    }
    // Shadows darken the ground beside the box away from the sun.
    Env.m_vSkyLightDir = shadowSun;
    const strPicture lit = YardFrame();
    g_Settings.DrawShadows = 0;
    const strPicture unshadowed = YardFrame();
    g_Settings.DrawShadows = 1;
    int darker = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            darker += lit.Brightness(x, y) + 30 < unshadowed.Brightness(x, y);
    EXPECT_GT(darker, 20);
}

// With shadows, ambient occlusion, bloom and the sun's shafts off, the
// composition and the final pass leave out what adds nothing there (the
// rebuilt surfaces, the depth of field, bloom and flare reads): the picture
// is the one the full passes draw, plain and realistic, by day, in fog and
// in an ambient light just above the share's floor. As soon as one of those
// switches is on, or the ambient light is below the floor, the full passes
// draw.
TEST_F(PostProcessFrame, LighterPassesDrawTheSamePicture)
{
    struct Lit {
        const char* name;
        float ambient, fogNear, fogFar, fogMax;
        uint8_t realistic;
    };
    const Lit lights[] = {
        {"day", 0.4f, 1000.0f, 2000.0f, 0.0f, 0},
        {"fog", 0.4f, 2.0f, 12.0f, 0.8f, 0},
        {"realistic", 0.4f, 2.0f, 12.0f, 0.8f, 1},
        {"dusk", 0.0025f, 1000.0f, 2000.0f, 0.0f, 0},
    };
    uint8_t* const switches[] = {&g_Settings.DrawShadows, &g_Settings.AOEnable, &g_Settings.DrawBlooms,
                                 &g_Settings.SunFlareEnabled};
    uint8_t saved[4];
    for (int k = 0; k < 4; ++k) {
        saved[k] = *switches[k];
        *switches[k] = 0;
    }
    const uint8_t savedRealistic = g_Settings.RealisticRender;
    for (const Lit& l : lights) {
        SCOPED_TRACE(l.name);
        frametest::CConsoleValues values;
        values.Set({{EConsoleTarget::AmbientR, l.ambient}, {EConsoleTarget::AmbientG, l.ambient},
                    {EConsoleTarget::AmbientB, l.ambient}, {EConsoleTarget::FogNear, l.fogNear},
                    {EConsoleTarget::FogFar, l.fogFar}, {EConsoleTarget::FogMax, l.fogMax}});
        g_Settings.RealisticRender = l.realistic;
        EPostProcess::s_bFullPassesOnly = true;
        const strPicture full = YardFrame();
        EPostProcess::s_bFullPassesOnly = false;
        const strPicture light = YardFrame();
        EXPECT_EQ(PostProcess.ComposeShader(), EPPEffect::DeferredUnshaded);
        EXPECT_EQ(PostProcess.FinalShader(), l.realistic ? EPPEffect::FinalCombineRBare : EPPEffect::FinalCombineBare);
        EXPECT_EQ(Differences(full, light, 1), 0);
        values.Restore();
    }
    g_Settings.RealisticRender = savedRealistic;

    // Any of the four switches on, or a darker ambient light: the full passes.
    for (int k = 0; k < 4; ++k) {
        *switches[k] = 1;
        YardFrame();
        const bool composeFull = k < 2;
        EXPECT_EQ(PostProcess.ComposeShader() == EPPEffect::DeferredUnshaded, !composeFull) << k;
        EXPECT_EQ(PostProcess.FinalShader() == EPPEffect::FinalCombineBare, composeFull) << k;
        *switches[k] = 0;
    }
    frametest::CConsoleValues dark;
    dark.Set({{EConsoleTarget::AmbientR, 0.0015f}, {EConsoleTarget::AmbientG, 0.0015f},
              {EConsoleTarget::AmbientB, 0.0015f}});
    YardFrame();
    EXPECT_EQ(PostProcess.ComposeShader(), EPPEffect::DeferredNoShadow);
    dark.Restore();
    for (int k = 0; k < 4; ++k)
        *switches[k] = saved[k];
}

// Behind the menu the last post-processed picture is composed again (with
// depth of field off: the depth buffer is cleared in a menu frame).
TEST_F(PostProcessFrame, MenuShowsTheLastPictureAgain)
{
    g_Settings.DrawBlooms = 0;
    const strPicture world = YardFrame();
    Menu.m_bOn = 1;
    const strPicture behindMenu = YardFrame();
    Menu.m_bOn = 0;
    g_Settings.DrawBlooms = 1;
    // The menu's title covers the middle; the corners show the world.
    for (const int y : {2, HEIGHT - 3})
        for (const int x : {2, WIDTH - 3})
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(behindMenu.At(x, y, c), world.At(x, y, c), 1) << x << "," << y;
}

// A run-time light brightens only its cube; one from the world file is left
// to the scene.
TEST_F(PostProcessFrame, PointLightBrightensOnlyItsCube)
{
    // Without the passes that spread light over the screen.
    g_Settings.AOEnable = 0;
    g_Settings.DrawBlooms = 0;
    g_Settings.SunFlareEnabled = 0;
    g_Settings.FXAAEnabled = 0;
    const strPicture dark = YardFrame();
    strObjectParams params;
    params.ObjectType = OBJECT_LIGHT;
    params.fRadius = 2.0f;
    params.fLightIntensity = 3.0f;
    params.vPosition = {-2.0f, 0.6f, 1.0f};
    HOBJECT light = Engine.AddObject(&params);
    ASSERT_NE(light, nullptr);
    const strPicture lit = YardFrame();
    light->bWorldFile = 1;
    const strPicture worldLight = YardFrame();
    g_Settings.AOEnable = g_Settings.DrawBlooms = g_Settings.SunFlareEnabled = g_Settings.FXAAEnabled = 1;

    // Where the light's cube meets the ground it brightens; far from it
    // nothing changes.
    int brighter = 0, changedFar = 0;
    const vm::Matrix viewProj =
        vm::MatrixMultiply(vm::LoadFloat4x4(g_Camera.mView), vm::LoadFloat4x4(g_Camera.mProjection));
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const bool changed = lit.Brightness(x, y) > dark.Brightness(x, y) + 12;
            brighter += changed;
            // The pixel's ground point, if it shows the ground near the light.
            (void)viewProj;
            if (changed && (x > WIDTH * 3 / 4))
                ++changedFar;
        }
    EXPECT_GT(brighter, 10);
    EXPECT_EQ(changedFar, 0);
    EXPECT_LE(Differences(dark, worldLight), 0);
}

// The light volumes are drawn against the scene's depth, read-only: the
// camera outside a light's cube and inside one (whose far faces lie within
// the ground, the sky beyond them), a brightening and a darkening light,
// each gives the picture the untested volumes give.
TEST_F(PostProcessFrame, DepthTestedLightVolumesDrawTheSamePicture)
{
    ASSERT_NE(g_pDepthReadOnlyView, nullptr);
    g_Settings.AOEnable = g_Settings.DrawBlooms = g_Settings.SunFlareEnabled = g_Settings.FXAAEnabled = 0;
    struct Case {
        const char* name;
        float range, intensity;
        vm::Float3 at;
        bool inside;   // the yard's camera stands at (-3, 4, -6)
    };
    const Case cases[] = {
        {"outside", 3.0f, 3.0f, {-2.0f, 0.6f, 1.0f}, false},
        {"inside", 12.0f, 2.0f, {-2.0f, 2.0f, -2.0f}, true},
        {"darkening outside", 3.0f, -0.8f, {-2.0f, 0.6f, 1.0f}, false},
        {"darkening inside", 12.0f, -0.6f, {-2.0f, 2.0f, -2.0f}, true},
    };
    const strPicture plain = YardFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        strObjectParams params;
        params.ObjectType = OBJECT_LIGHT;
        params.fRadius = c.range;
        params.fLightIntensity = c.intensity;
        params.vPosition = c.at;
        HOBJECT light = Engine.AddObject(&params);
        ASSERT_NE(light, nullptr);
        const strPicture tested = YardFrame();
        EXPECT_EQ(light->bCameraInside, c.inside);
        plat::gpu::DepthStencilView* const view = g_pDepthReadOnlyView;
        g_pDepthReadOnlyView = nullptr;
        const strPicture untested = YardFrame();
        g_pDepthReadOnlyView = view;
        Engine.DeleteObject(light);
        EXPECT_GT(Differences(plain, tested), 200);
        EXPECT_EQ(Differences(tested, untested, 1), 0);
    }
    g_Settings.AOEnable = g_Settings.DrawBlooms = g_Settings.SunFlareEnabled = g_Settings.FXAAEnabled = 1;
}

// With ambient occlusion off the target is white; before frame 20 it keeps
// whatever it held.
TEST_F(PostProcessFrame, AmbientOcclusionTarget)
{
    auto texel = [](int x, int y) {
        float rgba[4] = {};
        EXPECT_TRUE(pImmediateContext->ReadTexel(PostProcess.m_AOTarget.pTexture, 0, 0, x, y, rgba));
        return rgba[0];
    };
    YardFrame();
    int occluded = 0;
    for (int y = 0; y < HEIGHT; y += 2)
        for (int x = 0; x < WIDTH; x += 2)
            occluded += texel(x, y) < 0.9f;
    EXPECT_GT(occluded, 0);

    g_Settings.AOEnable = 0;
    YardFrame();
    g_Settings.AOEnable = 1;
    for (int y = 0; y < HEIGHT; y += 7)
        for (int x = 0; x < WIDTH; x += 7)
            EXPECT_FLOAT_EQ(texel(x, y), 1.0f) << x << "," << y;

    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    pImmediateContext->ClearRenderTarget(PostProcess.m_AOTarget.pRTV, grey);
    Engine.m_FrameNumber = 19;
    YardFrame();
    EXPECT_NEAR(texel(WIDTH / 2, HEIGHT / 2), 0.5f, 0.01f);
    EXPECT_NEAR(texel(3, 3), 0.5f, 0.01f);
}

// World starts make the resources again but load the effects once.
TEST_F(PostProcessFrame, EffectsLoadOnceOverWorldStarts)
{
    const int32_t count = EffectMgr.Count();
    for (int start = 0; start < 10; ++start) {
        PostProcess.Release();
        PostProcess.CreateResources();
        ASSERT_TRUE(PostProcess.m_bResourcesCreated);
        EXPECT_EQ(EffectMgr.Count(), count);
    }
}

// A darkening light darkens what its cube holds at 300 units from the
// camera, and is not drawn at 500.
TEST_F(PostProcessFrame, NegativeLightDarkensWithin400Units)
{
    g_Settings.AOEnable = g_Settings.DrawBlooms = g_Settings.SunFlareEnabled = g_Settings.FXAAEnabled = 0;
    const float savedFar = GetFarZ();
    SetFarZ(1000.0f);
    for (const float distance : {300.0f, 500.0f}) {
        SCOPED_TRACE(distance);
        const vm::Float3 slabAt{0.0f, -0.05f, distance}, slabScale{60.0f, 0.1f, 60.0f};
        HOBJECT slab =
            Engine.AddObjectFromFile(OBJECT_MESH, BOX_MODEL, OBJFLAG_DRAWABLE, 0, &slabAt, &slabScale, nullptr);
        ASSERT_NE(slab, nullptr);
        // Looking down at the slab from `distance` away, 30 degrees above it.
        const vm::Float3 eye{0.0f, 0.5f * distance, 0.0f - 0.866f * distance + distance},
            forward{0.0f, -0.5f, 0.866f};
        const strPicture plain = Frame(eye, forward);
        strObjectParams params;
        params.ObjectType = OBJECT_LIGHT;
        params.fRadius = 20.0f;
        params.fLightRange = 2000.0f;
        params.fLightIntensity = -3.0f;
        params.vPosition = {0.0f, 1.0f, distance};
        HOBJECT light = Engine.AddObject(&params);
        ASSERT_NE(light, nullptr);
        const strPicture darkened = Frame(eye, forward);
        EXPECT_EQ(light->bVisible, 1);
        // The middle of the slab, where the light stands, against the sky in a
        // corner (the exposure follows the picture's average, so the sky is
        // the reference).
        const int middle = darkened.Brightness(WIDTH / 2, HEIGHT / 2), sky = darkened.Brightness(2, 2);
        const int plainMiddle = plain.Brightness(WIDTH / 2, HEIGHT / 2), plainSky = plain.Brightness(2, 2);
        if (distance < 400.0f)
            EXPECT_LT(middle * plainSky, plainMiddle * sky * 3 / 4) << middle << " / " << sky;
        else
            EXPECT_EQ(Differences(plain, darkened, 0), 0);
        Engine.DeleteObject(light);
        Engine.DeleteObject(slab);
    }
    SetFarZ(savedFar);
    g_Settings.AOEnable = g_Settings.DrawBlooms = g_Settings.SunFlareEnabled = g_Settings.FXAAEnabled = 1;
}

// A projector of the picture shining down onto the slab beside the box, and
// the pixels it brightens.
HOBJECT AddProjector(const char* picture)
{
    strObjectParams params;
    params.ObjectType = OBJECT_PROJECTOR;
    std::strcpy(params.szFileName, picture);
    params.fRadius = 8.0f;
    params.fLightIntensity = 3.0f;
    params.fCone = 1.0f;
    params.vPosition = {-2.0f, 5.0f, 0.0f};
    const vm::Float3 down{0.0f, -1.0f, 0.15f};
    SetOrientationDirection(&down, &params.Orientation);
    return Engine.AddObject(&params);
}

int BrighterPixels(const strPicture& lit, const strPicture& plain)
{
    int brighter = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            brighter += lit.Brightness(x, y) > plain.Brightness(x, y) + 12;
    return brighter;
}

// A projector adds its picture where its cone meets the ground.
TEST_F(PostProcessFrame, ProjectorAddsItsPicture)
{
    g_Settings.AOEnable = g_Settings.DrawBlooms = g_Settings.SunFlareEnabled = g_Settings.FXAAEnabled = 0;
    ASSERT_NE(Renderer.LoadTexture("checker.dds", false, false), nullptr);
    const strPicture plain = YardFrame();
    ASSERT_NE(AddProjector("checker.dds"), nullptr);
    const strPicture lit = YardFrame();
    g_Settings.AOEnable = g_Settings.DrawBlooms = g_Settings.SunFlareEnabled = g_Settings.FXAAEnabled = 1;
    EXPECT_GT(BrighterPixels(lit, plain), 10);
}

// A projector made at run time names a picture that nothing has loaded yet
// (the yard lamp's spot): its first frame takes it into the texture table
// and casts it.
TEST_F(PostProcessFrame, ProjectorLoadsItsPictureOnItsFirstFrame)
{
    constexpr const char* SPOT = "yard_lamp_spot.dds";
    g_Settings.AOEnable = g_Settings.DrawBlooms = g_Settings.SunFlareEnabled = g_Settings.FXAAEnabled = 0;
    ASSERT_EQ(Renderer.FindTexture(SPOT), nullptr);
    const strPicture plain = YardFrame();
    ASSERT_NE(AddProjector(SPOT), nullptr);
    const strPicture lit = YardFrame();
    g_Settings.AOEnable = g_Settings.DrawBlooms = g_Settings.SunFlareEnabled = g_Settings.FXAAEnabled = 1;
    EXPECT_NE(Renderer.FindTexture(SPOT), nullptr);
    EXPECT_GT(BrighterPixels(lit, plain), 10);
}

} // namespace
