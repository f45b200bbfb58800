// The power line of the sample world in the game run through its own
// window, input and frames: from the yard's gate the five poles
// "slup01"-"slup05" along the road's south straight and the cables between
// them are in the picture where the yard leaves them in view (it differs
// from the same frame with the poles hidden and the cables cleared, at the
// poles and along the wires);
// standing beside a span at noon, each of its three cables is darker than
// the sky behind it. Its pictures go to the test's output folder.
#include "tests/player/PlayTestSupport.h"
#include "tests/world/ScreenPoint.h"

#include "core/console/Console.h"
#include "environment/PowerLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 0.02;
constexpr int POLES = 5;

int Luminance(const Picture& p, int x, int y)
{
    x = std::clamp(x, 0, p.w - 1);
    y = std::clamp(y, 0, p.h - 1);
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(p.w) + static_cast<size_t>(x)) * 4;
    return (299 * p.rgba[at] + 587 * p.rgba[at + 1] + 114 * p.rgba[at + 2]) / 1000;
}

HOBJECT PoleObject(int i)
{
    return Engine.FindObjectByName(("slup0" + std::to_string(i + 1)).c_str(), false, false);
}

// A point of wire k between pole i (the newer) and pole i - 1 of the sample
// line, the fraction f of the way: lowered about as the rebuild hangs it
// (0.8 of the sag in the middle, along a parabola).
vm::Float3 WirePoint(const strLinia& line, size_t i, uint32_t k, float f)
{
    const strSlup& a = line.Poles[i];
    const strSlup& b = line.Poles[i - 1];
    const vm::Float3 pa = a.vSockets[k], pb = b.vSockets[k];
    const float length = std::sqrt((pa.x - pb.x) * (pa.x - pb.x) + (pa.y - pb.y) * (pa.y - pb.y) +
                                   (pa.z - pb.z) * (pa.z - pb.z));
    const float sag = length * 0.03f * a.fSag[k];
    const float drop = 3.2f * f * (1.0f - f) * sag;
    return {pa.x + (pb.x - pa.x) * f, pa.y + (pb.y - pa.y) * f - drop, pa.z + (pb.z - pa.z) * f};
}

vm::Float3 WireMiddle(const strLinia& line, size_t i, uint32_t k)
{
    return WirePoint(line, i, k, 0.5f);
}

class PowerLinesPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame("Tillvane power lines play test", 11, WIDTH, HEIGHT, FRAME_TIME));
    }

    static void TearDownTestSuite() { CloseSampleGame(); }

    void SetUp() override
    {
        if (!s_bStarted) {
            ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_WORLD_READY) + 1));
            ASSERT_NO_FATAL_FAILURE(StandInTheGate());
            ASSERT_NO_FATAL_FAILURE(DrawUntilFadedIn());
            ASSERT_NO_FATAL_FAILURE(Frames(25));
            s_bStarted = true;
        }
        m_Output = ENV_TEST_OUTPUT_DIR;
        std::filesystem::create_directories(m_Output);
    }

    static inline bool s_bStarted = false;
    std::string m_Output;
};

// The sample script is the world's and names five poles with three sockets;
// from the gate the poles and the cables between them are in the picture.
TEST_F(PowerLinesPlay, StartViewShowsPolesWithCables)
{
    ASSERT_EQ(SlupMgr::m_Lines.size(), 1u);
    const strLinia& line = SlupMgr::m_Lines[0];
    ASSERT_EQ(line.dwSockets, 3u);
    ASSERT_EQ(line.Poles.size(), size_t(POLES));
    EXPECT_FLOAT_EQ(line.fThickness, 0.04f);
    for (const strSlup& pole : line.Poles)
        for (uint32_t k = 0; k < 3; ++k)
            ASSERT_EQ(pole.bHasSocket[k], 1) << pole.szName << " " << k;

    const Picture with = Shoot(m_Output + "/powerlines_start.png");
    ASSERT_GT(SlupMgr::m_dwTriangles, 0u);
    EXPECT_EQ(SlupMgr::m_dwTriangles, 4u * 3u * 40u);

    // The same frame without the poles and the cables.
    uint32_t flags[POLES];
    for (int i = 0; i < POLES; ++i) {
        const HOBJECT pole = PoleObject(i);
        ASSERT_NE(pole, nullptr);
        flags[i] = pole->dwFlags;
        pole->dwFlags &= ~1u;
    }
    const uint32_t triangles = SlupMgr::m_dwTriangles;
    SlupMgr::m_dwTriangles = 0;
    const Picture without = Shoot(m_Output + "/powerlines_start_without.png", false);
    SlupMgr::m_dwTriangles = triangles;
    for (int i = 0; i < POLES; ++i)
        PoleObject(i)->dwFlags = flags[i];

    int polesSeen = 0;
    for (int i = 0; i < POLES; ++i) {
        ScreenBox box(WIDTH, HEIGHT);
        box.AddCorners(PoleObject(i));
        polesSeen += box.Differing(with, without) > 0;
    }
    EXPECT_GE(polesSeen, 2);   // the house, the trees and the barn hide the others
    // Along every wire, every twentieth of the way: the picture differs
    // within a pixel of where the wire hangs wherever the yard leaves it in
    // view.
    int cablePoints = 0;
    for (size_t i = 1; i < line.Poles.size(); ++i)
        for (uint32_t k = 0; k < 3; ++k)
            for (int f = 1; f < 20; ++f) {
                float x = 0.0f, y = 0.0f;
                if (!worldtest::ScreenPoint(WirePoint(line, i, k, 0.05f * static_cast<float>(f)), WIDTH, HEIGHT,
                                            &x, &y))
                    continue;
                bool differs = false;
                for (int dy = -1; dy <= 1; ++dy)
                    differs = differs || std::abs(Luminance(with, int(x), int(y) + dy) -
                                                  Luminance(without, int(x), int(y) + dy)) > 6;
                cablePoints += differs;
            }
    EXPECT_GE(cablePoints, 8);   // 15 on this machine: thin, far and partly hidden
}

// At noon, beside the span between "slup03" and "slup04" looking up at its
// middle: around where each cable hangs the picture is darker than the same
// frame's sky without the cables.
TEST_F(PowerLinesPlay, CablesAreDarkerThanTheSkyBesideThem)
{
    Console.SetVariable("PoraTimeMultiplier", "0", 0);
    Console.SetVariable("Pora", "12", 0);
    const strLinia& line = SlupMgr::m_Lines[0];
    ASSERT_EQ(line.Poles.size(), size_t(POLES));
    const vm::Float3 middle = WireMiddle(line, 3, 1);   // slup04 to slup03, the top wire
    ASSERT_NEAR(middle.x, -15.0f, 0.01f);
    ASSERT_NO_FATAL_FAILURE(StandAndLook({middle.x, 1.0f, 64.0f}, middle));
    ASSERT_NO_FATAL_FAILURE(Frames(5));
    const Picture picture = Shoot(m_Output + "/powerlines_noon.png");

    // The same frame without the cables: the sky where they hang.
    const uint32_t triangles = SlupMgr::m_dwTriangles;
    SlupMgr::m_dwTriangles = 0;
    const Picture sky = Shoot(m_Output + "/powerlines_noon_without.png", false);
    SlupMgr::m_dwTriangles = triangles;
    for (uint32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(worldtest::ScreenPoint(WireMiddle(line, 3, k), WIDTH, HEIGHT, &x, &y));
        // The picture's post-processing blurs the far focus: the darkening is
        // summed over the rows around the cable.
        int darkening = 0;
        for (int dy = -6; dy <= 6; ++dy)
            darkening += Luminance(sky, int(x), int(y) + dy) - Luminance(picture, int(x), int(y) + dy);
        EXPECT_GT(darkening, 15) << "at " << x << ", " << y;
    }
}

} // namespace

// Frames as the test's main loop runs them.
void playtest::Frames(int count)
{
    MainLoopFrames(count);
}
