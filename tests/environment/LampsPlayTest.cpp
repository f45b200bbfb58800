// The lamps of the sample world in the game's own frames (fixed frame time
// and seed; frames stepped undrawn but for the pictures): at 22:00 in rain
// 0.85, "scripts\lamps.txt" lights both lamp posts (the yard's and the one by
// the house) with a light, a projector and a glow at the post's socket
// "light" under its head; the ground under the yard lamp is brighter than in
// the same view once the script is gone from the game folder and the lamps
// are read again as a world entry reads them. Its pictures go to the test's
// output folder.
#include "tests/player/PlayTestSupport.h"

#include "core/console/Console.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "environment/Lamps.h"
#include "tests/world/ScreenPoint.h"
#include "world/GameState.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

void playtest::Frames(int count)
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i)
        MainLoopFrame(std::chrono::milliseconds(0));
}

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 0.02;
constexpr float RAIN = 0.85f;

// The yard lamp's head (the post at (2.408, 2.6, -4) turned -90 degrees, its
// arm towards -x) and the yard's ground under it.
const vm::Float3 YARD_LAMP{1.95f, 4.8f, -4.0f};
const vm::Float3 UNDER_YARD_LAMP{1.95f, 0.0f, -4.0f};
const vm::Float3 HOUSE_LAMP{-19.14f, 4.8f, 6.5f};

// The mean brightness (r + g + b over 3) of the picture in a square of
// `half` pixels around the world point.
double MeanAround(const Picture& picture, const vm::Float3& point, int half)
{
    float x = 0.0f, y = 0.0f;
    if (!worldtest::ScreenPoint(point, picture.w, picture.h, &x, &y))
        return -1.0;
    double sum = 0.0;
    int n = 0;
    for (int py = int(y) - half; py <= int(y) + half; ++py)
        for (int px = int(x) - half; px <= int(x) + half; ++px) {
            if (px < 0 || py < 0 || px >= picture.w || py >= picture.h)
                continue;
            const size_t p = (size_t(py) * size_t(picture.w) + size_t(px)) * 4;
            sum += (picture.rgba[p] + picture.rgba[p + 1] + picture.rgba[p + 2]) / 3.0;
            ++n;
        }
    return n ? sum / n : -1.0;
}

const strLamp* LampOf(const char* name)
{
    const HOBJECT post = Engine.FindObjectByName(name, false, false);
    return post ? post->pLamp : nullptr;
}

class LampsPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane lamps play test", 17, WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { CloseSampleGame(); }
};

TEST_F(LampsPlay, TheYardLampLightsTheGroundAtNight)
{
    const std::string output = ENV_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    ASSERT_NO_FATAL_FAILURE(DrawUntilWorldReady());
    ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
    EXPECT_TRUE(testsupport::Logged("LampDefs read: 1"));

    // 22:00 standing still, in rain 0.85 that cannot fade. "Pora" makes its
    // hour's record current even when the hour has none (as 22 has not), so
    // the clock is set to 21:00, whose record the sample defines, and runs on
    // to 22:00 blending towards the next record, where it is stopped.
    Console.SetVariable("Pora", "21", 0);
    Console.SetVariable("PoraTimeMultiplier", "10000", 0);
    ASSERT_GE(FramesUntil(2000, [] { return Env.m_fPora >= 22.0f; }), 0);
    Console.SetVariable("PoraTimeMultiplier", "0", 0);
    ASSERT_LT(Env.m_fPora, 22.25f);
    const float hour = Env.m_fPora;
    g_GameState.Forecast[0] = RAIN;
    Console.SetVariable("Pogoda", "0.85", 0);

    // North-west of the lamp (the cart stands south of it), looking at the
    // ground under it.
    StandAndLook({-3.0f, 0.0f, -1.0f}, UNDER_YARD_LAMP);
    Frames(10);
    EXPECT_FLOAT_EQ(Env.m_fRain, RAIN);
    EXPECT_FLOAT_EQ(Env.m_fPora, hour);

    // Both posts are lamps, their parts at the socket under the head.
    for (const auto& [name, head] : {std::pair{"yard_lamp_post", YARD_LAMP}, std::pair{"house_lamp_post", HOUSE_LAMP}}) {
        SCOPED_TRACE(name);
        const strLamp* lamp = LampOf(name);
        ASSERT_NE(lamp, nullptr);
        ASSERT_TRUE(lamp->hLight && lamp->hProjector);
        EXPECT_LT(Distance(lamp->hLight->vPosition, head), 0.02f);
        EXPECT_LT(Distance(lamp->hProjector->vPosition, head), 0.02f);
        EXPECT_LT(lamp->hProjector->vProjectorDir.y, -0.999f);
        ASSERT_TRUE(CFX::IsSameEffect(lamp->pFx[0], lamp->dwFxNumber[0]));
        EXPECT_STREQ(lamp->pFx[0]->m_szName, "afx_lamp_glow");
        EXPECT_LT(Distance(lamp->pFx[0]->m_vPos, head), 0.02f);
    }
    // The world's own projector above the yard is gone: the lamp's is the only one.
    EXPECT_EQ(Engine.FindObjectByName("yard_lamp", false, false), nullptr);

    const Picture lit = Shoot(output + "/lamps_night_rain.png");

    // Without the script (a world entry reads the lamps again): no lamps.
    const std::string script = testsupport::ReadWholeFile(plat::NativePath(LAMPS_SCRIPT));
    ASSERT_FALSE(script.empty());
    plat::RemoveFile(LAMPS_SCRIPT);
    RemoveAllLamps();
    LoadLampDefs();
    ResetLampUpdateState();
    Frames(2);
    EXPECT_EQ(g_dwLampDefs, 0u);
    EXPECT_EQ(LampOf("yard_lamp_post"), nullptr);
    const Picture dark = Shoot(output + "/lamps_night_rain_no_script.png");
    testsupport::WriteWholeFile(plat::NativePath(LAMPS_SCRIPT), script);

    const double withLamp = MeanAround(lit, UNDER_YARD_LAMP, 12);
    const double without = MeanAround(dark, UNDER_YARD_LAMP, 12);
    ASSERT_GE(without, 0.0);
    EXPECT_GT(withLamp, without + 6.0) << "with " << withLamp << ", without " << without;
}

} // namespace
