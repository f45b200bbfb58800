// The frame's scene constants from known environment values: light, fog,
// exposure, the camera position and the wind; and the renderer's per-world
// set-up without a device.
#include "render/frame/SceneConstants.h"

#include "core/base/Random.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "environment/Env.h"
#include "platform/os/Os.h"
#include "render/Renderer.h"
#include "render/frame/Camera.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using T = EConsoleTarget;

// The argument v is expanded three times, so pass a plain variable or field, not a call with side
// effects. The do/while (0) makes the three checks one statement, so the macro also works under an
// if without braces.
#define EXPECT_FLOAT3_NEAR(v, ex, ey, ez)   \
    do {                                    \
        EXPECT_NEAR((v).x, ex, 1e-5f);      \
        EXPECT_NEAR((v).y, ey, 1e-5f);      \
        EXPECT_NEAR((v).z, ez, 1e-5f);      \
    } while (0)

// Every input the constants are built from lives in globals: Env, g_Settings, g_Camera and the
// console targets. SetUp writes each Env field that the light, fog and exposure tests change, so a
// test may overwrite them without upsetting the next one.
class SceneConstantsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because it would otherwise wipe the console target and the camera position
        // set further down.
        Reset();
        // Saved before the direction is overwritten below; TearDown puts it back.
        m_SkyLightDir = Env.m_vSkyLightDir;
        // A clear noon with a high sun.
        Env.m_vSkyLightColor = {0.8f, 0.4f, 0.0f};
        Env.m_fSkyLightPower = 1.0f;
        Env.m_vAmbient = {0.2f, 0.3f, 0.4f};
        Env.m_vFogColor = {0.6f, 0.0f, 0.8f};
        // Far minus near is 500, which gives the inverse range of 1/500 checked later.
        Env.m_fFogNear = 10.0f, Env.m_fFogFar = 510.0f, Env.m_fFogMax = 0.7f, Env.m_fFogCone = 0.5f;
        ConsoleSetTarget(T::TreeNormalAdjustment, 0.38f);
        Env.m_fHDRAdd = 0.3f, Env.m_fBloomPower = 1.5f, Env.m_fBloomCone = 0.25f;
        Env.m_fRain = 0.0f, Env.m_fPora = 12.0f;
        // Length 2 on purpose: the expected (0, -1, 0) shows that the builder normalises the
        // direction.
        Env.m_vSkyLightDir = {0.0f, -2.0f, 0.0f};
        g_Camera.vPosition = {1.0f, 2.0f, 3.0f};
    }

    void TearDown() override
    {
        Reset();
        Env.m_vSkyLightDir = m_SkyLightDir;
    }

    static void Reset()
    {
        ResetConsoleTargets();
        g_Settings = strEngineSettings();
        g_Camera = strCameraBlock{};
    }

    vm::Float3 m_SkyLightDir{};
};

TEST_F(SceneConstantsTest, EveryRowOfAClearNoon)
{
    const CBSceneParams p = BuildSceneParams();
    EXPECT_FLOAT3_NEAR(p.vSkyLightDir, 0.0f, -1.0f, 0.0f);
    // Intensity (1 - 0) x 0.5 + 1 x 0.5 = 1.
    EXPECT_FLOAT3_NEAR(p.vSkyLightColour, 0.8f, 0.4f, 0.0f);
    EXPECT_FLOAT3_NEAR(p.vAmbientColour, 0.2f, 0.3f, 0.4f);
    EXPECT_FLOAT3_NEAR(p.vFogColour, 0.6f, 0.0f, 0.8f);
    EXPECT_FLOAT3_NEAR(p.vCameraPos, 1.0f, 2.0f, 3.0f);
    EXPECT_FLOAT_EQ(p.fFogNear, 10.0f);
    EXPECT_FLOAT_EQ(p.fFogInvRange, 1.0f / 500.0f);
    EXPECT_FLOAT_EQ(p.fFogMax, 0.7f);
    EXPECT_FLOAT_EQ(p.fFogCone, 0.5f);
    EXPECT_FLOAT_EQ(p.fTreeNormalAdjustment, 0.38f);
    EXPECT_FLOAT_EQ(p.fExposure, 0.3f);
    EXPECT_FLOAT_EQ(p.fBloomPower, 1.5f);
    EXPECT_FLOAT_EQ(p.fBloomCone, 0.25f);
    EXPECT_FLOAT_EQ(p.fShadowMapSize, 2048.0f);

    // Shadow setting 2 doubles the map from 2048 to 4096. The far fog plane moves onto the near
    // one, so the range is 0 and the inverse must come out as 1 instead of a division by zero.
    g_Settings.DrawShadows = 2;
    Env.m_fFogFar = 10.0f;
    const CBSceneParams q = BuildSceneParams();
    EXPECT_FLOAT_EQ(q.fShadowMapSize, 4096.0f);
    EXPECT_FLOAT_EQ(q.fFogInvRange, 1.0f);
}

TEST_F(SceneConstantsTest, ExposureFollowsTheHourTheRainAndTheBrightness)
{
    struct strCase {
        float hour, rain, k;
    };
    // By day k is 0.2 x rain; before 5:00 and late in the evening it is 0.15 + 0.05 x rain, so
    // midnight with half rain gives 0.175. Hour 5.0 already counts as day. At 20.0 with full rain
    // both rules give 0.2.
    const strCase cases[] = {
        {22.0f, 1.0f, 0.2f},  {12.0f, 0.5f, 0.1f}, {4.9f, 0.0f, 0.15f}, {5.0f, 0.0f, 0.0f},
        {20.0f, 1.0f, 0.2f},  {20.5f, 0.0f, 0.15f}, {0.0f, 0.5f, 0.175f},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "hour " << c.hour << " rain " << c.rain);
        EXPECT_NEAR(ExposureAdd(c.hour, c.rain), c.k, 1e-6f);
        Env.m_fPora = c.hour;
        Env.m_fRain = c.rain;
        g_Settings.Brightness = 0.7f;
        // Set again on each pass, since the end of the previous one leaves it at 1.
        g_Settings.RealisticRender = 0;
        // Brightness 0.7 takes 0.2 off. At 22:00 in full rain that is 0.3 + 0.2 - 0.2 = 0.3, and
        // realistic rendering lowers it to 0.275.
        EXPECT_NEAR(BuildSceneParams().fExposure, 0.3f + c.k - 0.2f, 1e-6f);
        g_Settings.RealisticRender = 1;
        EXPECT_NEAR(BuildSceneParams().fExposure, 0.3f + c.k - 0.025f - 0.2f, 1e-6f);
    }
}

TEST_F(SceneConstantsTest, TheSkyLightFadesNearTheHorizonAndIsOffFromBelow)
{
    struct strCase {
        float y;           // of the normalised direction
        float intensity;
    };
    // A negative y is light travelling downwards. It is at full strength by -0.5, at half at -0.1,
    // and gone from 0 upwards, however far the direction points up.
    const strCase cases[] = {
        {-1.0f, 1.0f}, {-0.5f, 1.0f}, {-0.1f, 0.5f}, {0.0f, 0.0f}, {0.1f, 0.0f}, {0.9f, 0.0f},
    };
    for (const strCase& c : cases) {
        SCOPED_TRACE(c.y);
        // Given unnormalised, three times longer.
        const float x = std::sqrt(1.0f - c.y * c.y);
        // For y = -0.1 this is about (2.985, -0.3, 0). A builder that faded by the raw y would see
        // -0.3 and miss the expected half intensity.
        Env.m_vSkyLightDir = {3.0f * x, 3.0f * c.y, 0.0f};
        const CBSceneParams p = BuildSceneParams();
        EXPECT_NEAR(p.vSkyLightDir.y, c.y, 1e-6f);
        EXPECT_FLOAT3_NEAR(p.vSkyLightColour, 0.8f * c.intensity, 0.4f * c.intensity, 0.0f);
    }
    // A zero direction stays zero and gives no light.
    Env.m_vSkyLightDir = {0.0f, 0.0f, 0.0f};
    const CBSceneParams p = BuildSceneParams();
    EXPECT_FLOAT3_NEAR(p.vSkyLightDir, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT3_NEAR(p.vSkyLightColour, 0.0f, 0.0f, 0.0f);
}

TEST_F(SceneConstantsTest, RainGreysTheLightAndTheFog)
{
    Env.m_fRain = 1.0f;
    Env.m_fSkyLightPower = 0.6f;
    const CBSceneParams p = BuildSceneParams();
    // The colour becomes its channel sum / 4 = 0.3; intensity 0 + 0.6 x 0.5.
    EXPECT_FLOAT3_NEAR(p.vSkyLightColour, 0.09f, 0.09f, 0.09f);
    // Grey 1.0 x 0.3333 x 0.6 = 0.19998, reached to 85 %.
    const float g = 0.19998f;
    // The 1.0 is the length of the fog colour (0.6, 0, 0.8) and the 0.6 is the sky light power.
    // The result is about (0.26, 0.17, 0.29).
    EXPECT_FLOAT3_NEAR(p.vFogColour, 0.6f + (g - 0.6f) * 0.85f, g * 0.85f, 0.8f + (g - 0.8f) * 0.85f);

    // Half rain: colour halfway to 0.3, intensity 0.25 + 0.3.
    Env.m_fRain = 0.5f;
    const CBSceneParams h = BuildSceneParams();
    EXPECT_FLOAT3_NEAR(h.vSkyLightColour, 0.55f * 0.55f, 0.35f * 0.55f, 0.15f * 0.55f);
}

TEST_F(SceneConstantsTest, RealisticRenderSoftensTheLight)
{
    g_Settings.RealisticRender = 1;
    const CBSceneParams p = BuildSceneParams();
    // |(0.8, 0.4, 0)| x 0.3333 = 0.298121; 5 % of the way there; x 0.85.
    const float s = 0.298121f;
    // About (0.6587, 0.3357, 0.0127): blue starts at 0 and gains a little from the grey.
    EXPECT_FLOAT3_NEAR(p.vSkyLightColour, (0.8f + (s - 0.8f) * 0.05f) * 0.85f, (0.4f + (s - 0.4f) * 0.05f) * 0.85f,
                       s * 0.05f * 0.85f);
    // |(0.2, 0.3, 0.4)| x 0.3333 = 0.179493; then x 1.2, blue raised by 0.0125.
    const float a = 0.179493f;
    // The blue offset is added before the factor 1.2, so it counts as 0.015 in the result, about
    // (0.2388, 0.3528, 0.4818).
    EXPECT_FLOAT3_NEAR(p.vAmbientColour, (0.2f + (a - 0.2f) * 0.05f) * 1.2f, (0.3f + (a - 0.3f) * 0.05f) * 1.2f,
                       (0.4f + (a - 0.4f) * 0.05f + 0.0125f) * 1.2f);
    // Fog is not touched by it.
    EXPECT_FLOAT3_NEAR(p.vFogColour, 0.6f, 0.0f, 0.8f);
}

TEST_F(SceneConstantsTest, MovementParamsAreATenthOfTheWindSines)
{
    auto r = std::make_unique<ERenderer>();
    // The sines are 1, 0.5, -1 and 0, four different values, so a swapped channel or a main phase
    // taken for a second one shows up.
    r->m_WindMainPhase[0] = vm::PI_DIV2;
    r->m_WindSecondPhase[0] = vm::PI / 6.0f;
    r->m_WindMainPhase[1] = -vm::PI_DIV2;
    r->m_WindSecondPhase[1] = 0.0f;
    const CBMovementParams m = BuildMovementParams(*r);
    EXPECT_NEAR(m.fWindMain0, 0.1f, 1e-6f);
    EXPECT_NEAR(m.fWindSecond0, 0.05f, 1e-6f);
    EXPECT_NEAR(m.fWindMain1, -0.1f, 1e-6f);
    EXPECT_NEAR(m.fWindSecond1, 0.0f, 1e-6f);
}

// The wind over one frame of 1 s: main phases by their speed, second phases
// by half theirs; a phase past 2 pi turns round and draws a new speed
// 2.7 + 4.5 r, channel 0 before channel 1, main before second. From seed 1
// the generator gives 41, then 18467.
TEST_F(SceneConstantsTest, TheWindTurnsRoundAndDrawsANewSpeed)
{
    FixRandomSeed(1);
    auto r = std::make_unique<ERenderer>();
    r->m_fFrameTime = 1.0f;
    // Ends at 2 pi + 0.5, so it wraps to 0.5 and takes the first random number.
    r->m_WindMainPhase[0] = vm::TWO_PI - 0.5f, r->m_WindMainSpeed[0] = 1.0f;
    r->m_WindSecondPhase[0] = 0.0f, r->m_WindSecondSpeed[0] = 2.0f;
    // Stays below 2 pi and so draws nothing; the next draw, 18467, is left for the second phase of
    // this channel.
    r->m_WindMainPhase[1] = 0.0f, r->m_WindMainSpeed[1] = 1.0f;
    // Half speed adds 0.5, giving 2 pi + 0.4, which wraps to 0.4.
    r->m_WindSecondPhase[1] = vm::TWO_PI - 0.1f, r->m_WindSecondSpeed[1] = 1.0f;
    r->AdvanceWindPhases();
    ReleaseFixedRandomSeed();
    EXPECT_NEAR(r->m_WindMainPhase[0], 0.5f, 1e-5f);
    // About 2.7056; the other redrawn speed is about 5.2361.
    EXPECT_FLOAT_EQ(r->m_WindMainSpeed[0], 2.7f + 4.5f * 41.0f / 32768.0f);
    EXPECT_FLOAT_EQ(r->m_WindSecondPhase[0], 1.0f);
    EXPECT_FLOAT_EQ(r->m_WindSecondSpeed[0], 2.0f);
    EXPECT_FLOAT_EQ(r->m_WindMainPhase[1], 1.0f);
    EXPECT_FLOAT_EQ(r->m_WindMainSpeed[1], 1.0f);
    EXPECT_NEAR(r->m_WindSecondPhase[1], 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(r->m_WindSecondSpeed[1], 2.7f + 4.5f * 18467.0f / 32768.0f);
}

TEST_F(SceneConstantsTest, TheRendererStartsItsWindAndLogsAMissingBuffer)
{
    FixRandomSeed(3);
    auto r = std::make_unique<ERenderer>();
    // Constructing the renderer must leave the console target as SetUp put it.
    EXPECT_FLOAT_EQ(ConsoleGetTarget(T::TreeNormalAdjustment), 0.38f);
    // Not zero, so that the check for 0 below proves that Create resets the phase.
    r->m_WindMainPhase[1] = 2.0f;
    // Not a real texture: the address only makes the slot non-null, so that clearing it can be
    // seen.
    r->m_MeshList[0] = reinterpret_cast<strTexture*>(r.get());   // stale from an earlier frame
    r->m_MeshListCount = 1;
    // An older log could already hold the message and let the search below pass without this
    // Create having written it.
    plat::RemoveFile("!console.txt");
    r->Create();   // no device
    EXPECT_EQ(r->m_MeshListCount, 0);
    EXPECT_EQ(r->m_MeshList[0], nullptr);
    EXPECT_EQ(r->m_pTempCB, nullptr);
    for (int c = 0; c < 2; ++c) {
        EXPECT_FLOAT_EQ(r->m_WindMainPhase[c], 0.0f);
        EXPECT_FLOAT_EQ(r->m_WindSecondPhase[c], 0.0f);
        // Starting speeds lie in [1, 2), below the 2.7 at which the redrawn ones begin. Only the
        // range is checked, so the test does not depend on the order of the draws.
        EXPECT_GE(r->m_WindMainSpeed[c], 1.0f);
        EXPECT_LT(r->m_WindMainSpeed[c], 2.0f);
        EXPECT_GE(r->m_WindSecondSpeed[c], 1.0f);
        EXPECT_LT(r->m_WindSecondSpeed[c], 2.0f);
    }
    EXPECT_NE(testsupport::ReadWholeFile(plat::NativePath("!console.txt")).find("FAILED to create ERenderer::m_pTempCB \n"),
              std::string::npos);
    r->ReleaseTextures();
    ReleaseFixedRandomSeed();
    // Without a device folder scan the default textures are missing files.
    Engine.m_bQuit = 0;
    Engine.m_bExitText = 0;
}

} // namespace
