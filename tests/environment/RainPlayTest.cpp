// Rain on the sample world, in the game's own frames (fixed frame time and
// seed; frames stepped undrawn but for the pictures): at 12:00 by the yard
// lamp, looking at the ground under it, rain 0.7 fills the lines and starts
// "afx_plusk" splashes on the ground ahead, without a sheet; 0.85 adds the
// sheets. The same frame drawn without the rain's layers differs from each
// rain picture (0.85 by far more than 0.7, 0.7 by more than two dry frames
// in a row differ), and the frame drawn dry differs from rain 0.85. At 22:00
// in rain 0.85 the rain around the lit yard lamp catches the lamp's light:
// in the lamp's part of the picture the rain's layers brighten many pixels
// that the same frame without them shows dark, and the picture differs from
// rain 0 there. The pictures go to the test's output folder.
#include "tests/player/PlayTestSupport.h"

#include "core/base/Random.h"
#include "core/console/Console.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "environment/Lamps.h"
#include "environment/Rain.h"
#include "world/GameState.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 0.02;
constexpr int THRESHOLD = 12;   // a colour channel's step that counts as a change
// The yard lamp post's foot, and where the player stands to look at the
// ground it lights.
const vm::Float3 LAMP{2.408f, 0.0f, -4.0f};
const vm::Float3 STAND{2.4f, 0.0f, -12.0f};
// The yard lamp's head (under it the light and the spot), and the picture's
// part around the lamp: 3 m either side of the post, from the ground to 1 m
// over the head, seen from the stand.
const vm::Float3 LAMP_HEAD{1.95f, 4.8f, -4.0f};
constexpr float LAMP_AROUND = 3.0f;

// The rain's own random numbers: its particles and splash points come out
// the same whatever else draws from the game's generator (every object a
// world creates draws from it, so the sample world's contents would move
// the rain's draws).
constexpr uint32_t RAIN_SEED = 17;
uint32_t g_RainRandState = RAIN_SEED;

int RainRand()
{
    return GameRandFrom(&g_RainRandState);
}

// Today's forecast and the console's "Pogoda" at the same amount: the
// weather's fade keeps it.
void SetRain(float amount)
{
    g_GameState.Forecast[0] = amount;
    char text[32];
    std::snprintf(text, sizeof(text), "%g", amount);
    Console.SetVariable("Pogoda", text, 0);
}

// Live splashes, and those on the yard's ground (started 0.06 over height 0;
// the droplets jump and fall, so give or take 0.5) 1 to 11 ahead of the
// camera and within 5 of its line of sight (the splash point is 6 ahead,
// give or take 4 either way).
struct strSplashes {
    int live = 0;
    int ahead = 0;
};

strSplashes CountSplashes()
{
    strSplashes n;
    const vm::Float3 eye = g_Camera.vPosition, forward = g_Camera.vForward;
    const float fx = forward.x, fz = forward.z;
    const float length = std::sqrt(fx * fx + fz * fz);
    for (const strFXInstance& fx0 : FX.m_Instances) {
        if (!fx0.m_bUsed || std::strcmp(fx0.m_szName, OPADY_SPLASH_EFFECT) != 0)
            continue;
        ++n.live;
        const float dx = fx0.m_vPos.x - eye.x, dz = fx0.m_vPos.z - eye.z;
        const float along = (dx * fx + dz * fz) / length;
        const float aside = std::fabs(dx * fz - dz * fx) / length;
        if (along > 1.0f && along < 11.0f && aside < 5.0f && std::fabs(fx0.m_vPos.y - 0.06f) < 0.5f)
            ++n.ahead;
    }
    return n;
}

// The same frame drawn again with the rain's two layers left out (their
// buffers put aside), the weather unchanged.
Picture ShootWithoutRainLayers(const std::string& path)
{
    plat::gpu::Buffer* lines = Opady.m_pOpadyVB;
    plat::gpu::Buffer* sheets = Opady.m_pSheetVB;
    Opady.m_pOpadyVB = nullptr;
    Opady.m_pSheetVB = nullptr;
    const Picture picture = Shoot(path, false);
    Opady.m_pOpadyVB = lines;
    Opady.m_pSheetVB = sheets;
    return picture;
}

// Pixels of the box brighter in `a` than in `b` by more than THRESHOLD in
// some colour.
size_t BrighterPixels(const ScreenBox& box, const Picture& a, const Picture& b)
{
    size_t n = 0;
    if (a.rgba.size() != size_t(box.w) * size_t(box.h) * 4 || b.rgba.size() != a.rgba.size())
        return n;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            const size_t p = (size_t(y) * size_t(box.w) + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c)
                if (int(a.rgba[p + c]) - int(b.rgba[p + c]) > THRESHOLD) {
                    ++n;
                    break;
                }
        }
    return n;
}

} // namespace

// Frames as the main loop runs them, without waiting for window messages.
void playtest::Frames(int count)
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i)
        MainLoopFrame(std::chrono::milliseconds(0));
}

namespace {

class RainPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_RainRandState = RAIN_SEED;
        COpady::m_pRand = RainRand;
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane rain play test", 17, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite()
    {
        CloseSampleGame();
        COpady::m_pRand = GameRand;
    }
};

TEST_F(RainPlay, LinesSplashesAndSheetsByTheYardLamp)
{
    const std::string output = ENV_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);

    ASSERT_GE(FramesUntil(300, [] { return Engine.m_bWorldReady && MainGame.m_StartupFrames > 30; }), 0);
    ASSERT_EQ(Opady.m_bInitialised, 1);
    Console.SetVariable("PoraTimeMultiplier", "0", 0);
    Console.SetVariable("Pora", "12", 0);
    SetRain(0.0f);
    StandAndLook(STAND, LAMP);
    Frames(5);

    // Dry, twice in a row: what a frame changes by itself (after a few drawn
    // frames that bring the ground's first uploads).
    for (int i = 0; i < 3; ++i)
        Shoot(output + "/rain_dry.png");
    const Picture dry = Shoot(output + "/rain_dry.png");
    const Picture dryAgain = Shoot(output + "/rain_dry_again.png", false);
    const size_t noise = DifferingPixels(dry, dryAgain, THRESHOLD);

    // 0.7: lines and splashes, no sheet.
    SetRain(0.7f);
    FX.RemoveAllEffects();
    Frames(25);
    EXPECT_FLOAT_EQ(Env.m_fRain, 0.7f);
    EXPECT_EQ(Opady.m_dwLines, 781u);
    EXPECT_EQ(Opady.m_dwSheetQuads, 0u);
    const strSplashes splashes = CountSplashes();
    EXPECT_GE(splashes.live, 3);
    EXPECT_EQ(splashes.ahead, splashes.live);
    const Picture lines = Shoot(output + "/rain_070.png");
    const Picture linesHidden = ShootWithoutRainLayers(output + "/rain_070_hidden.png");
    const size_t linesDiffer = DifferingPixels(lines, linesHidden, THRESHOLD);

    // 0.85: the sheets as well.
    SetRain(0.85f);
    Frames(10);
    EXPECT_EQ(Opady.m_dwLines, 781u);
    EXPECT_EQ(Opady.m_dwSheetQuads, 59u);
    EXPECT_GE(CountSplashes().ahead, 3);
    const Picture sheets = Shoot(output + "/rain_085.png");
    const Picture sheetsHidden = ShootWithoutRainLayers(output + "/rain_085_hidden.png");
    const size_t sheetsDiffer = DifferingPixels(sheets, sheetsHidden, THRESHOLD);

    // The same frame dry: the weather's own light differs as well.
    SetRain(0.0f);
    const Picture dryAfter = Shoot(output + "/rain_085_dry.png", false);
    const size_t weatherDiffer = DifferingPixels(sheets, dryAfter, THRESHOLD);

    const size_t area = static_cast<size_t>(WIDTH) * HEIGHT;
    std::printf("pixels changed: %zu between two dry frames, %zu by the lines, %zu by lines and sheets, %zu from "
                "rain 0.85 to dry\n",
                noise, linesDiffer, sheetsDiffer, weatherDiffer);
    EXPECT_GT(linesDiffer, noise + area / 500);
    EXPECT_GT(sheetsDiffer, linesDiffer + area / 50);
    EXPECT_GT(weatherDiffer, noise + area / 50);
}

} // namespace

namespace {

TEST_F(RainPlay, AtNightTheRainShowsInTheYardLampsLight)
{
    const std::string output = ENV_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);

    ASSERT_GE(FramesUntil(300, [] { return Engine.m_bWorldReady && MainGame.m_StartupFrames > 30; }), 0);
    Console.SetVariable("PoraTimeMultiplier", "0", 0);
    Console.SetVariable("Pora", "22", 0);
    SetRain(0.0f);
    StandAndLook(STAND, LAMP);
    Frames(10);
    EXPECT_FLOAT_EQ(Env.m_fPora, 22.0f);

    // The yard lamp is lit: its light and spot, the nearest to the camera,
    // are the rain's first two lights.
    const HOBJECT post = Engine.FindObjectByName("yard_lamp_post", false, false);
    ASSERT_NE(post, nullptr);
    ASSERT_NE(post->pLamp, nullptr);
    ASSERT_TRUE(post->pLamp->hLight && post->pLamp->hProjector);
    CBRainLights lights;
    ASSERT_GE(GatherRainLights(g_Camera.vPosition, &lights), 2u);
    for (int k = 0; k < 2; ++k) {
        const HOBJECT part = lights.vDir[k].w == OPADY_LIGHT_ALL_ROUND ? post->pLamp->hLight : post->pLamp->hProjector;
        EXPECT_NEAR(lights.vPos[k].x, part->vPosition.x, 1e-4f) << k;
        EXPECT_NEAR(lights.vPos[k].z, part->vPosition.z, 1e-4f) << k;
        EXPECT_FLOAT_EQ(lights.vPos[k].w, part->fRadius) << k;
        EXPECT_GT(lights.vColour[k].x, 0.0f) << k;
    }

    ScreenBox box(WIDTH, HEIGHT);
    for (int i = 0; i < 8; ++i)
        box.Add({LAMP_HEAD.x + ((i & 1) ? LAMP_AROUND : -LAMP_AROUND), (i & 2) ? LAMP_HEAD.y + 1.0f : 0.0f,
                 LAMP_HEAD.z + ((i & 4) ? LAMP_AROUND : -LAMP_AROUND)});
    ASSERT_GT(box.Area(), 0u);

    for (int i = 0; i < 3; ++i)
        Shoot(output + "/rain_night_dry.png");
    const Picture dry = Shoot(output + "/rain_night_dry.png");
    const Picture dryAgain = Shoot(output + "/rain_night_dry_again.png", false);
    const size_t noise = BrighterPixels(box, dryAgain, dry);

    SetRain(0.85f);
    Frames(10);
    EXPECT_EQ(Opady.m_dwSheetQuads, 59u);
    const Picture wet = Shoot(output + "/rain_night_085.png");
    const Picture hidden = ShootWithoutRainLayers(output + "/rain_night_085_hidden.png");
    const size_t lit = BrighterPixels(box, wet, hidden);
    const size_t fromDry = box.Differing(wet, dry);

    std::printf("lamp box %zu pixels: %zu brighter between two dry frames, %zu brighter by the rain's layers, %zu "
                "differing from rain 0\n",
                box.Area(), noise, lit, fromDry);
    EXPECT_GT(lit, noise + box.Area() / 4);
    EXPECT_GT(fromDry, box.Area() / 8);
}

} // namespace
