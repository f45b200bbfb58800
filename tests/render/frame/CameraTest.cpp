// The camera's matrices (view, world, projection), the screen projection of
// world points and the sound listener that follows the camera.
#include "render/frame/Camera.h"

#include "audio/SoundMgr.h"
#include "core/base/MathUtil.h"
#include "core/base/Random.h"
#include "core/console/ConsoleTargets.h"
#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "platform/sound/Sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

vm::Float3 Transform(const vm::Float4x4& m, vm::Float3 p)
{
    vm::Float3 out;
    vm::StoreFloat3(out, vm::Vector3TransformCoord(vm::LoadFloat3(p), vm::LoadFloat4x4(m)));
    return out;
}

// The field of view, aspect and clip distances a perspective projection was
// made with.
struct strPerspective {
    float fovY, aspect, nearZ, farZ;
};

strPerspective ReadPerspective(const vm::Float4x4& p)
{
    const float range = p.m[2][2];            // far / (far - near)
    const float nearZ = -p.m[3][2] / range;
    return {2.0f * std::atan(1.0f / p.m[1][1]), p.m[1][1] / p.m[0][0], nearZ, range * nearZ / (range - 1.0f)};
}

#define EXPECT_FLOAT3_NEAR(v, ex, ey, ez, tol) \
    do {                                       \
        EXPECT_NEAR((v).x, ex, tol);           \
        EXPECT_NEAR((v).y, ey, tol);           \
        EXPECT_NEAR((v).z, ez, tol);           \
    } while (0)

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_Camera = strCameraBlock{};
        g_Settings = strEngineSettings();
        ResetConsoleTargets();
        m_FrameTime = Engine.m_FrameTime;
    }

    void TearDown() override
    {
        g_Camera = strCameraBlock{};
        g_Settings = strEngineSettings();
        ResetConsoleTargets();
        Engine.m_FrameTime = m_FrameTime;
        ReleaseFixedRandomSeed();
    }

    float m_FrameTime = 0.0f;
};

TEST_F(CameraTest, ProjectionFollowsFovAspectAndFarOnlyWhenRebuilt)
{
    g_Settings.ScreenWidth = 1280;
    g_Settings.ScreenHeight = 720;
    g_Camera.fFovFactor = 1.05f;
    g_Camera.fNearZ = 5.0f;
    SetFarZ(1024.0f);
    UpdateProjectionMatrix();

    strPerspective p = ReadPerspective(g_Camera.mProjection);
    EXPECT_NEAR(p.fovY, 0.8247f, 1e-4f);
    EXPECT_NEAR(p.aspect, 1.7778f, 1e-4f);
    EXPECT_NEAR(p.nearZ, 0.2f, 1e-5f);
    EXPECT_NEAR(p.farZ, 1024.0f, 0.5f);
    EXPECT_FLOAT_EQ(g_Camera.fNearZ, 0.2f);

    // A new far distance waits for the next rebuild.
    const vm::Float4x4 before = g_Camera.mProjection;
    SetFarZ(300.0f);
    EXPECT_EQ(std::memcmp(&before, &g_Camera.mProjection, sizeof(before)), 0);
    UpdateProjectionMatrix();
    p = ReadPerspective(g_Camera.mProjection);
    EXPECT_NEAR(p.farZ, 300.0f, 0.1f);
    EXPECT_NEAR(p.fovY, 0.8247f, 1e-4f);
}

TEST_F(CameraTest, ViewAndWorldMatricesOfAPlacedCamera)
{
    // Yawed a quarter turn: forward +x, right -z, up +y.
    strOrientation o;
    SetOrientationEuler(&o, vm::PI_DIV2, 0.0f, 0.0f);
    const vm::Float3 position{10.0f, 2.0f, -5.0f};
    SetCameraPosition(&position);
    SetCameraTransform(&o);

    EXPECT_FLOAT3_NEAR(g_Camera.vForward, 1.0f, 0.0f, 0.0f, 1e-5f);
    EXPECT_FLOAT3_NEAR(g_Camera.vRight, 0.0f, 0.0f, -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(g_Camera.vEye.x, 10.0f);
    EXPECT_FLOAT_EQ(g_Camera.vEye.z, -5.0f);
    EXPECT_FLOAT_EQ(g_Camera.vEye.w, 0.0f);

    // The view puts the camera at the origin looking down +z.
    EXPECT_FLOAT3_NEAR(Transform(g_Camera.mView, position), 0.0f, 0.0f, 0.0f, 1e-5f);
    EXPECT_FLOAT3_NEAR(Transform(g_Camera.mView, {13.0f, 2.0f, -5.0f}), 0.0f, 0.0f, 3.0f, 1e-5f);
    EXPECT_FLOAT3_NEAR(Transform(g_Camera.mView, {10.0f, 2.0f, -7.0f}), 2.0f, 0.0f, 0.0f, 1e-5f);
    EXPECT_FLOAT3_NEAR(Transform(g_Camera.mView, {10.0f, 6.0f, -5.0f}), 0.0f, 4.0f, 0.0f, 1e-5f);
    // The world matrix is its inverse.
    EXPECT_FLOAT3_NEAR(Transform(g_Camera.mWorld, {0.0f, 0.0f, 3.0f}), 13.0f, 2.0f, -5.0f, 1e-5f);
    EXPECT_FLOAT3_NEAR(Transform(g_Camera.mWorld, {2.0f, 4.0f, 0.0f}), 10.0f, 6.0f, -7.0f, 1e-5f);

    // Moving alone rebuilds the view.
    const vm::Float3 moved{0.0f, 0.0f, 0.0f};
    SetCameraPosition(&moved);
    EXPECT_FLOAT3_NEAR(Transform(g_Camera.mView, {3.0f, 0.0f, 0.0f}), 0.0f, 0.0f, 3.0f, 1e-5f);
}

TEST_F(CameraTest, ProjectToScreenMapsOntoTheReferenceScreen)
{
    g_Settings.ScreenWidth = 1024;
    g_Settings.ScreenHeight = 768;
    g_Settings.UIScaleX = 2.0f;
    g_Settings.UIScaleY = 0.5f;
    g_Camera.fFovFactor = 1.0f;
    UpdateViewMatrix();

    float x = 0.0f, y = 0.0f;
    const vm::Float3 ahead{0.0f, 0.0f, 10.0f};
    ProjectToScreen(&ahead, &x, &y);
    EXPECT_NEAR(x, 1024.0f, 1e-3f);
    EXPECT_NEAR(y, 192.0f, 1e-3f);

    // x' = 1/tan(pi/8) / (4/3) = 1.81066; z' = 10 x range - range x 0.2,
    // range = 1024 / 1023.8: 512 + 512 x 1.81066 / 9.80176 = 606.58, doubled.
    const vm::Float3 right{1.0f, 1.0f, 10.0f};
    ProjectToScreen(&right, &x, &y);
    EXPECT_NEAR(x, 2.0f * 606.58f, 0.1f);
    // y' = 2.41421: 384 - 384 x 2.41421 / 9.80176 = 289.42, halved.
    EXPECT_NEAR(y, 0.5f * 289.42f, 0.05f);

    ProjectToScreen(nullptr, &x, &y);
    EXPECT_NEAR(x, 2.0f * 606.58f, 0.1f);
}

// Runs frames of the given time and returns the frames in which the listener moved.
std::vector<int> ListenerMoves(int frames, float frameTime)
{
    std::vector<int> moved;
    Engine.m_FrameTime = frameTime;
    const vm::Float3 away{-1.0f, -1.0f, -1.0f};
    for (int i = 0; i < frames; ++i) {
        SoundMgr.m_vListenerPos = away;
        UpdateSoundListener();
        if (SoundMgr.m_vListenerPos.x != away.x)
            moved.push_back(i);
    }
    return moved;
}

TEST_F(CameraTest, TheListenerFollowsTheCameraAFewTimesASecond)
{
    FixRandomSeed(7);
    strOrientation o;
    SetOrientationEuler(&o, vm::PI_DIV2, 0.0f, 0.0f);
    const vm::Float3 position{4.0f, 5.0f, 6.0f};
    SetCameraPosition(&position);
    SetCameraTransform(&o);

    SoundMgr.Init();
    ASSERT_NE(SoundMgr.m_pListener, nullptr);
    g_Settings.sound = 0;
    EXPECT_TRUE(ListenerMoves(20, 1.0f).empty());

    g_Settings.sound = 1;
    EXPECT_EQ(ListenerMoves(20, 1.0f).size(), 20u);
    // What the device's listener holds after the commit, back in game axes.
    vm::Float3 heard, front, top;
    SoundMgr.m_pListener->GetListener(&heard.x, &front.x, &top.x);
    EXPECT_FLOAT3_NEAR(heard, 4.0f, 5.0f, 6.0f, 0.0f);
    EXPECT_FLOAT3_NEAR(front, 1.0f, 0.0f, 0.0f, 1e-5f);
    EXPECT_FLOAT3_NEAR(top, 0.0f, 1.0f, 0.0f, 0.0f);

    // At 100 frames a second it moves every 0.125 to 0.25 s.
    const std::vector<int> moves = ListenerMoves(1000, 0.01f);
    ASSERT_GT(moves.size(), 4u);
    for (size_t i = 1; i < moves.size(); ++i) {
        const int gap = moves[i] - moves[i - 1];
        EXPECT_GE(gap, 12) << i;
        EXPECT_LE(gap, 26) << i;
    }
    SoundMgr.Shutdown();
}

} // namespace
