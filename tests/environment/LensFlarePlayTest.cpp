// The sun's lens flare on the sample world, in the game run through its own
// window, input and frames, at 12:00 (the console's "Pora" 12 with
// "PoraTimeMultiplier" 0) in dry weather. Facing the sun in the open, the
// flare sprites on the line from the sun to the screen's centre are brighter
// than the same view with no flare script (the script removed from the test's
// copy of the game folder); behind the barn, which hides the sun, they are
// gone 0.25 s later. The flares are placed and faded in drawn frames only.
// Its pictures go to the test's output folder.
#include "tests/player/PlayTestSupport.h"

#include "core/console/Console.h"
#include "core/engine/Settings.h"
#include "core/objects/RayTest.h"
#include "environment/Env.h"
#include "environment/LensFlare.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 0.02;
constexpr const char* DAY_SCRIPT = "scripts\\lensflares\\lensflare_dzien.txt";

} // namespace

// Frames as the main loop runs them.
void playtest::Frames(int count)
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i)
        MainLoopFrame();
}

namespace {

// Whole frames, drawn: the renderer places and fades the flares.
void DrawnFrames(int count)
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i) {
        HandleMessages();
        ASSERT_TRUE(Engine.UpdateFrameTime());
        ASSERT_TRUE(RunFrame());
    }
}


// Toward the sun: the opposite of the way the sunlight travels.
vm::Float3 TowardSun()
{
    const vm::Float3& s = Env.m_vSkyLightDir;
    const float length = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    return {-s.x / length, -s.y / length, -s.z / length};
}

// The object the ray from the point toward the sun meets first (null: none).
HOBJECT SunBlocker(const vm::Float3& eye)
{
    strIntersectResult hit;
    return IntersectSegmentTo(eye, vm::Add(eye, vm::Scale(TowardSun(), 2048.0f)), RayFilterSolidNoPlayer, nullptr, &hit);
}

// A point far away, 16 degrees lower and 8 degrees to the side of the sun:
// the flare's line runs from the sun well inside the picture to its centre.
vm::Float3 BesideTheSun(const vm::Float3& eye)
{
    const vm::Float3 sun = TowardSun();
    const float deg = 3.14159265f / 180.0f;
    const float elevation = std::asin(sun.y) - 16.0f * deg;
    const float azimuth = std::atan2(sun.x, sun.z) + 8.0f * deg;
    const vm::Float3 look{std::cos(elevation) * std::sin(azimuth), std::sin(elevation),
                          std::cos(elevation) * std::cos(azimuth)};
    return vm::Add(eye, vm::Scale(look, 1000.0f));
}

// The screen boxes of the flare sprites (the sun's own left out): around
// each sprite's centre, as far as its quad reaches, at least 3 pixels.
struct strSpriteBox {
    int x0, y0, x1, y1;
};

std::vector<strSpriteBox> FlareBoxes()
{
    std::vector<strSpriteBox> boxes;
    for (int32_t i = 0; i < LensFlare::s_iCount; ++i) {
        const strLensFlareSprite& s = LensFlare::s_Sprites[i];
        if (std::fabs(s.fDistance) < 0.01f)
            continue;
        const float h = s.fScale * s.fSizeFactor;
        float cx = 0.0f, cy = 0.0f, ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
        if (!worldtest::ScreenPoint(s.vPosition, WIDTH, HEIGHT, &cx, &cy) ||
            !worldtest::ScreenPoint(vm::Add(s.vPosition, vm::Scale(s.vAxisA, h)), WIDTH, HEIGHT, &ax, &ay) ||
            !worldtest::ScreenPoint(vm::Add(s.vPosition, vm::Scale(s.vAxisB, h)), WIDTH, HEIGHT, &bx, &by))
            continue;
        const float reach = std::max(3.0f, std::max(std::hypot(ax - cx, ay - cy), std::hypot(bx - cx, by - cy)));
        strSpriteBox box{std::max(0, int(cx - reach)), std::max(0, int(cy - reach)),
                         std::min(WIDTH - 1, int(cx + reach)), std::min(HEIGHT - 1, int(cy + reach))};
        if (box.x0 < box.x1 && box.y0 < box.y1)
            boxes.push_back(box);
    }
    return boxes;
}

// The mean of r + g + b over the box.
double Brightness(const Picture& p, const strSpriteBox& b)
{
    double sum = 0.0;
    int n = 0;
    for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) {
            const size_t at = (size_t(y) * size_t(p.w) + size_t(x)) * 4;
            sum += double(p.rgba[at]) + double(p.rgba[at + 1]) + double(p.rgba[at + 2]);
            ++n;
        }
    return n ? sum / n : 0.0;
}

// Pixels of the box whose colour differs by more than 24 in a channel.
int Differing(const Picture& a, const Picture& b, const strSpriteBox& box)
{
    int n = 0;
    for (int y = box.y0; y <= box.y1; ++y)
        for (int x = box.x0; x <= box.x1; ++x) {
            const size_t at = (size_t(y) * size_t(a.w) + size_t(x)) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(a.rgba[at + c]) - int(b.rgba[at + c])) > 24) {
                    ++n;
                    break;
                }
        }
    return n;
}

int Area(const strSpriteBox& b) { return (b.x1 - b.x0 + 1) * (b.y1 - b.y0 + 1); }

class LensFlarePlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane lens flare play test", 17, WIDTH, HEIGHT, FRAME_TIME));
    }

    static void TearDownTestSuite() { CloseSampleGame(); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_WORLD_READY) + 1));
        ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
        // Noon that stays, dry.
        g_GameState.Forecast[0] = 0.0f;
        Console.SetVariable("Pogoda", "0", 0);
        Console.SetVariable("PoraTimeMultiplier", "0", 0);
        Console.SetVariable("Pora", "12", 0);
        ASSERT_NO_FATAL_FAILURE(Frames(5));
    }
};

// The open yard south of the house (the sun in the south-west, 45 degrees
// up, nothing in its way) and a spot 1 m outside the barn's wall on the side
// away from the sun, from which the barn hides it.
TEST_F(LensFlarePlay, FlaresShowFacingTheSunAndGoBehindTheBarn)
{
    const std::string output = ENV_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);
    ASSERT_EQ(LensFlare::s_iCount, 7) << "the day script at 12:00";
    EXPECT_STREQ(LensFlare::s_szScript, DAY_SCRIPT);
    EXPECT_EQ(Env.m_fRain, 0.0f);
    const vm::Float3 sun = TowardSun();
    ASSERT_GT(sun.y, 0.5f) << "the sun stands high at noon";

    // The barn's box on the ground (no rotation in the world file).
    const HOBJECT barn = Engine.FindObjectByName("barn", false, false);
    ASSERT_NE(barn, nullptr);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (int i = 0; i < 8; ++i) {
        const vm::Float3 local{(i & 1) ? barn->vMeshMax.x : barn->vMeshMin.x, (i & 2) ? barn->vMeshMax.y : barn->vMeshMin.y,
                               (i & 4) ? barn->vMeshMax.z : barn->vMeshMin.z};
        vm::Float3 world = barn->vPosition;
        ObjectLocalToWorld(&local, &world, barn);
        minX = std::min(minX, world.x), maxX = std::max(maxX, world.x);
        minZ = std::min(minZ, world.z), maxZ = std::max(maxZ, world.z);
    }
    // From the barn's middle away from the sun until 1 m clear of its box.
    const float hx = -sun.x / std::hypot(sun.x, sun.z), hz = -sun.z / std::hypot(sun.x, sun.z);
    float t = 0.0f;
    vm::Float3 behind{barn->vPosition.x, 0.0f, barn->vPosition.z};
    while (t < 60.0f && behind.x > minX - 1.0f && behind.x < maxX + 1.0f && behind.z > minZ - 1.0f &&
           behind.z < maxZ + 1.0f) {
        t += 0.25f;
        behind = {barn->vPosition.x + hx * t, 0.0f, barn->vPosition.z + hz * t};
    }
    ASSERT_EQ(SunBlocker({behind.x, 1.7f, behind.z}), barn);
    const vm::Float3 open{-3.75f, 0.0f, -24.0f};
    ASSERT_EQ(SunBlocker({open.x, 1.7f, open.z}), nullptr);

    // In the open, facing the sun: the flare is whole.
    ASSERT_NO_FATAL_FAILURE(StandAndLook(open, BesideTheSun({open.x, 1.7f, open.z})));
    ASSERT_NO_FATAL_FAILURE(DrawnFrames(15));
    EXPECT_EQ(LensFlare::s_bSunVisible, 1);
    EXPECT_EQ(LensFlare::s_fVisibilityFade, 1.0f);
    EXPECT_EQ(LensFlare::s_fAngleFade, 1.0f);
    const Picture withFlare = Shoot(output + "/lensflare_noon.png");
    const std::vector<strSpriteBox> boxes = FlareBoxes();
    ASSERT_GE(boxes.size(), 5u) << "flares inside the picture";

    // Behind the barn, looking the same way. The player settles in frames
    // that are not drawn, where the flare stands still; in the first drawn
    // frame the barn hides the sun, but the last ray's answer still holds:
    // the flare shows over the barn. 0.25 s later it is gone.
    vm::Float3 at{behind.x, 1.8f, behind.z};
    Player.TeleportTo(&at);
    ASSERT_NO_FATAL_FAILURE(Frames(20));
    const Picture hiding = Shoot(output + "/lensflare_barn_start.png");
    EXPECT_GT(LensFlare::s_fVisibilityFade, 0.0f);
    ASSERT_NO_FATAL_FAILURE(DrawnFrames(11));
    const Picture hidden = Shoot(output + "/lensflare_barn.png");
    EXPECT_EQ(SunBlocker(g_Camera.vPosition), barn);
    EXPECT_EQ(LensFlare::s_bSunVisible, 0);
    EXPECT_EQ(LensFlare::s_fVisibilityFade, 0.0f);

    // No flare script: the hour loads nothing.
    ASSERT_TRUE(plat::RemoveFile(DAY_SCRIPT));
    ClearLog();
    Console.SetVariable("Pora", "12", 0);
    EXPECT_TRUE(testsupport::Logged(std::string("FAILED to open lensflare script ") + DAY_SCRIPT));
    EXPECT_EQ(LensFlare::s_iCount, 0);
    ASSERT_NO_FATAL_FAILURE(DrawnFrames(2));
    const Picture hiddenWithout = Shoot(output + "/lensflare_barn_without.png");
    int shownAtStart = 0;
    for (const strSpriteBox& box : boxes) {
        EXPECT_LE(Differing(hidden, hiddenWithout, box), Area(box) / 50)
            << "box " << box.x0 << "," << box.y0 << " - " << box.x1 << "," << box.y1;
        shownAtStart += Differing(hiding, hiddenWithout, box) > Area(box) / 10;
    }
    EXPECT_GE(shownAtStart, 3) << "flares over the barn in its first frame";

    ASSERT_NO_FATAL_FAILURE(StandAndLook(open, BesideTheSun({open.x, 1.7f, open.z})));
    ASSERT_NO_FATAL_FAILURE(DrawnFrames(3));
    const Picture without = Shoot(output + "/lensflare_noon_without.png");
    for (const strSpriteBox& box : boxes) {
        const double lit = Brightness(withFlare, box), plain = Brightness(without, box);
        EXPECT_GT(lit, plain + 6.0) << "box " << box.x0 << "," << box.y0 << " - " << box.x1 << "," << box.y1;
    }
}

} // namespace
