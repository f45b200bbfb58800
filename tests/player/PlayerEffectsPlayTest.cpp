// Wheel dust and tyre tracks behind the sample tractor, as a player sees
// them: the hero climbs into the yard's tractor and drives it down the yard
// through the game's own window, input and frames. A hook in the test does
// what the wheels will do once the vehicles make their own dust and tracks:
// every 0.2 s it starts "afx_wheel_rear" at each rear wheel, attached to the
// tractor, and every 0.8 m of a wheel's travel it lays a track quad. From
// behind, the picture with the dust and tracks differs from the same frame
// with both taken away. Its pictures go to the test's output folder.
#include "tests/player/PlayTestSupport.h"

#include "core/base/Random.h"
#include "environment/FX.h"
#include "environment/Slady.h"
#include "physics/Truck.h"
#include "physics/VehicleDsc.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace playtest;

constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr double FRAME_TIME = 0.02;
constexpr const char* TRACTOR = "tractor01";
constexpr float DUST_EVERY = 0.2f;     // seconds between two puffs per wheel
constexpr float TRACK_EVERY = 0.8f;    // metres between two quads per wheel
constexpr float TRACK_HALF_WIDTH = 0.25f;

// The wheels' dust and tracks, as the vehicles will make them.
class WheelHook {
public:
    void Attach(HOBJECT tractor)
    {
        m_hTractor = tractor;
        const strTruck* t = tractor->hTruck;
        // The rear wheels lie behind the tractor's centre.
        for (uint32_t i = 0; i < t->pDsc->dwWheels && m_dwRear < 2; ++i) {
            const HOBJECT wheel = t->hWheels[i];
            if (!wheel)
                continue;
            const vm::Float3& f = tractor->Orientation.vForward;
            const float along = (wheel->vPosition.x - tractor->vPosition.x) * f.x +
                                (wheel->vPosition.z - tractor->vPosition.z) * f.z;
            if (along < 0.0f)
                m_hRear[m_dwRear++] = wheel;
        }
    }

    uint32_t RearWheels() const { return m_dwRear; }

    void Frame(float dt)
    {
        m_fDustTimer -= dt;
        const bool dust = m_fDustTimer <= 0.0f;
        if (dust)
            m_fDustTimer += DUST_EVERY;
        for (uint32_t i = 0; i < m_dwRear; ++i) {
            const HOBJECT wheel = m_hRear[i];
            const vm::Float3 ground{wheel->vPosition.x, wheel->vPosition.y - 0.6f, wheel->vPosition.z};
            if (dust) {
                if (strFXInstance* puff = FX.CreateEffect("afx_wheel_rear", &wheel->vPosition)) {
                    puff->m_hParent = m_hTractor;
                    puff->m_bFollow = 1;
                    ++m_dwPuffs;
                }
            }
            const vm::Float3& x = m_hTractor->Orientation.vRight;
            const vm::Float3 left{ground.x - x.x * TRACK_HALF_WIDTH, ground.y, ground.z - x.z * TRACK_HALF_WIDTH};
            const vm::Float3 right{ground.x + x.x * TRACK_HALF_WIDTH, ground.y, ground.z + x.z * TRACK_HALF_WIDTH};
            if (!m_bStarted[i]) {
                m_bStarted[i] = true;
            } else if (HorizontalDistance(ground, m_vLast[i]) > TRACK_EVERY) {
                Slady.AddTrack(right, left, 0, m_vLeft[i], m_vRight[i], m_fV[i], m_fV[i] + 1.0f, 0.67f);
                m_fV[i] += 1.0f;
                ++m_dwQuads;
            } else {
                continue;
            }
            m_vLast[i] = ground;
            m_vLeft[i] = left;
            m_vRight[i] = right;
        }
    }

    uint32_t m_dwPuffs = 0;
    uint32_t m_dwQuads = 0;

private:
    HOBJECT m_hTractor = nullptr;
    HOBJECT m_hRear[2] = {};
    uint32_t m_dwRear = 0;
    float m_fDustTimer = 0.0f;
    bool m_bStarted[2] = {};
    vm::Float3 m_vLast[2] = {}, m_vLeft[2] = {}, m_vRight[2] = {};
    float m_fV[2] = {};
};

WheelHook* g_Hook = nullptr;

} // namespace

// Frames as the main loop runs them, the wheels' hook after each.
void playtest::Frames(int count)
{
    for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i) {
        MainLoopFrame();
        if (g_Hook)
            g_Hook->Frame(static_cast<float>(FRAME_TIME));
    }
}

namespace {

class PlayerEffectsPlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        FixRandomSeed(7);
        ASSERT_NO_FATAL_FAILURE(
            frametest::CInputGame::Open("Tillvane effects play test", WIDTH, HEIGHT, FRAME_TIME, "worlds\\land.w"));
        g_Settings.GameActive = 1;
        sdltest::PushFocus(true);
        HandleMessages();
    }

    static void TearDownTestSuite()
    {
        g_Hook = nullptr;
        frametest::CInputGame::Close();
        ReleaseFixedRandomSeed();
    }
};

TEST_F(PlayerEffectsPlay, DustAndTracksFollowTheDrivenTractor)
{
    const std::string output = PLAYER_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(output);

    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_WORLD_READY) + 1));
    const HOBJECT tractor = Engine.FindObjectByName(TRACTOR, false, false);
    ASSERT_NE(tractor, nullptr);
    ASSERT_NE(tractor->hTruck, nullptr);
    ASSERT_NO_FATAL_FAILURE(Frames(int(STARTUP_FADE_HOLD)));
    for (int i = 0; i < 100 && Panel.m_fScreenFade > 0.5f; ++i) {
        HandleMessages();
        ASSERT_TRUE(Engine.UpdateFrameTime());
        ASSERT_TRUE(RunFrame());
    }

    // Walk to the tractor and climb in, as the first playable does.
    TurnLookTo(tractor->vPosition);
    ASSERT_NO_FATAL_FAILURE(Frames(10));
    SetKey(sdltest::SC_W, 3, true);
    const int walked = FramesUntil(600, [&] { return Player.m_hVehicleToGetInto == tractor; });
    SetKey(sdltest::SC_W, 3, false);
    ASSERT_GE(walked, 0);
    SetKey(sdltest::SC_E, 18, true);
    ASSERT_NO_FATAL_FAILURE(Frames(2));
    SetKey(sdltest::SC_E, 18, false);
    ASSERT_GE(FramesUntil(400, [] { return Player.m_bJazda == 1; }), 0);
    ASSERT_NO_FATAL_FAILURE(Frames(100));

    // The far chase view looks at the tractor from behind.
    while (Player.m_dwCameraMode != 2) {
        const uint32_t mode = Player.m_dwCameraMode;
        SetKey(sdltest::SC_C, 16, true);
        ASSERT_NO_FATAL_FAILURE(Frames(2));
        SetKey(sdltest::SC_C, 16, false);
        ASSERT_NE(Player.m_dwCameraMode, mode);
        ASSERT_NO_FATAL_FAILURE(Frames(2));
    }

    // Down the yard with the wheels' dust and tracks.
    WheelHook hook;
    hook.Attach(tractor);
    ASSERT_EQ(hook.RearWheels(), 2u);
    g_Hook = &hook;
    const vm::Float3 parkedAt = tractor->vPosition;
    // Round the plough in front, as the first playable drives.
    SetKey(sdltest::SC_W, 3, true);
    SetKey(sdltest::SC_A, 5, true);
    ASSERT_NO_FATAL_FAILURE(Frames(60));
    SetKey(sdltest::SC_A, 5, false);
    ASSERT_NO_FATAL_FAILURE(Frames(190));
    SetKey(sdltest::SC_W, 3, false);
    SetKey(sdltest::SC_S, 4, true);
    ASSERT_GE(FramesUntil(400, [] { return std::abs(Player.m_fSpeed) < 0.2f; }), 0);
    SetKey(sdltest::SC_S, 4, false);
    g_Hook = nullptr;
    EXPECT_GT(HorizontalDistance(tractor->vPosition, parkedAt), 5.0f);
    EXPECT_GT(hook.m_dwPuffs, 20u);
    EXPECT_GT(hook.m_dwQuads, 8u);
    EXPECT_GT(FX.m_dwDrawn, 0u);
    EXPECT_FALSE(testsupport::Logged(" not found"));

    // The same frame with the dust and the tracks taken away.
    const Picture with = Shoot(output + "/fx_1_dust_and_tracks.png", false);
    FX.RemoveAllEffects();
    for (strSladyQuad& quad : Slady.m_Quads)
        quad.bUsed = 0;
    FX.m_fFrameTime = 0.0f;
    Slady.SetFrameTime(0.0f);
    const Picture without = Shoot(output + "/fx_2_without.png", false);
    // The lower half, where the ground behind the tractor lies.
    EXPECT_GT(DifferingPixels(with, without, 12, HEIGHT / 2), size_t(WIDTH * HEIGHT / 200));
}

} // namespace
