// The lamps of the sample world in the game's own frames (fixed frame time
// and seed; frames stepped undrawn but for the pictures): at 22:00 in rain
// 0.85, "scripts\lamps.txt" lights both lamp posts (the yard's and the one by
// the house) with a light, a projector and a glow at the post's socket
// "light" under its head. Seen from the north of the yard lamp, with nothing
// between the eye and the ground under it, the ground within a few metres
// of the lamp is a pool of warm light: much brighter and warmer than the
// same ground once the script is gone from the game folder and the lamps
// are read again as a world entry reads them, and than the lit ground 6 m
// from the lamp; with the low-quality preset too. Its pictures go to the
// test's output folder.
#include "tests/player/PlayTestSupport.h"

#include "core/console/Console.h"
#include "environment/Env.h"
#include "environment/FX.h"
#include "environment/Lamps.h"
#include "render/device/VideoConfig.h"
#include "tests/world/ScreenPoint.h"
#include "world/GameState.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <ostream>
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

// The yard lamp's head, 4.8 m above the yard's ground (the post at (2.408,
// 2.6, -4) turned -90 degrees, its arm towards -x, its pole in the glass
// panel's frame).
const vm::Float3 YARD_LAMP{1.95f, 4.8f, -4.0f};
const vm::Float3 HOUSE_LAMP{-19.14f, 4.8f, 6.5f};

// Where the player stands and looks: 8.5 m north of the lamp, the glass
// panel to the left of the ground under it and the cart (standing at its
// loop's east point) beyond it.
const vm::Float3 STAND{0.8f, 0.0f, 4.5f};
const vm::Float3 LOOK_AT{1.6f, 0.0f, -3.0f};
// The ground within 2 m of the lamp's foot, on its open side (north and
// west, away from the panel and the cart), and the ground 6 m from it,
// nearer the player.
const vm::Float3 POOL[] = {{1.95f, 0.0f, -3.2f}, {1.2f, 0.0f, -3.4f}, {1.95f, 0.0f, -2.2f}, {0.6f, 0.0f, -2.6f}};
const vm::Float3 AWAY[] = {{1.0f, 0.0f, 2.0f}, {2.6f, 0.0f, 2.1f}, {-0.5f, 0.0f, 1.7f}};
constexpr int HALF = 6;   // the squares measured around the points, in pixels

struct Colour {
    double r = 0.0, g = 0.0, b = 0.0;
    double Brightness() const { return (r + g + b) / 3.0; }
    double Warmth() const { return r - b; }
};

// The mean colour of the picture in squares of HALF pixels around the world
// points, through the camera of the frame; none when a square is off the
// picture.
template <size_t N>
bool MeanAround(const Picture& picture, const vm::Float3 (&points)[N], Colour* mean)
{
    Colour sum;
    int n = 0;
    for (const vm::Float3& point : points) {
        float x = 0.0f, y = 0.0f;
        if (!worldtest::ScreenPoint(point, picture.w, picture.h, &x, &y))
            return false;
        const int cx = int(x), cy = int(y);
        if (cx - HALF < 0 || cy - HALF < 0 || cx + HALF >= picture.w || cy + HALF >= picture.h)
            return false;
        for (int py = cy - HALF; py <= cy + HALF; ++py)
            for (int px = cx - HALF; px <= cx + HALF; ++px) {
                const size_t p = (size_t(py) * size_t(picture.w) + size_t(px)) * 4;
                sum.r += picture.rgba[p];
                sum.g += picture.rgba[p + 1];
                sum.b += picture.rgba[p + 2];
                ++n;
            }
    }
    *mean = Colour{sum.r / n, sum.g / n, sum.b / n};
    return true;
}

std::ostream& operator<<(std::ostream& out, const Colour& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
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

    StandAndLook(STAND, LOOK_AT);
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

    // The view as it is, and with the low-quality preset (plain terrain, no
    // shadows, no occlusion), which keeps the lamps' lights.
    const strEngineSettings chosen = g_Settings;
    const auto shootBoth = [&](const std::string& name, Picture* shots) {
        shots[0] = Shoot(output + "/" + name + ".png");
        g_Settings.LowSpecMode = 1;
        SetLowVideoQuality();
        Shoot(output + "/" + name + "_low.png");   // the plain terrain comes in
        shots[1] = Shoot(output + "/" + name + "_low.png");
        g_Settings = chosen;
    };
    Picture lit[2];
    shootBoth("lamps_night_rain", lit);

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
    Picture dark[2];
    shootBoth("lamps_night_rain_no_script", dark);
    testsupport::WriteWholeFile(plat::NativePath(LAMPS_SCRIPT), script);

    // The pool is clearly lit (at night the ground keeps an eighth to a
    // quarter of its own colour; the lamp lights its own colour), in the
    // lamp's warm light, and it is a pool: much brighter than the ground 6 m
    // out.
    for (int low = 0; low < 2; ++low) {
        SCOPED_TRACE(low ? "low quality" : "as chosen");
        Colour pool, away, unlit;
        ASSERT_TRUE(MeanAround(lit[low], POOL, &pool));
        ASSERT_TRUE(MeanAround(lit[low], AWAY, &away));
        ASSERT_TRUE(MeanAround(dark[low], POOL, &unlit));
        EXPECT_GT(pool.Brightness(), unlit.Brightness() * 2.0 + 40.0) << "lit " << pool << ", unlit " << unlit;
        EXPECT_GT(pool.Warmth(), unlit.Warmth() + 30.0) << "lit " << pool << ", unlit " << unlit;
        EXPECT_GT(pool.r / pool.b, unlit.r / unlit.b + 0.4) << "lit " << pool << ", unlit " << unlit;
        EXPECT_GT(pool.Brightness(), away.Brightness() * 2.0) << "pool " << pool << ", 6 m out " << away;
    }
}

} // namespace
