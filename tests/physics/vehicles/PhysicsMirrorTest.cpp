// The mirrors without a device: the back camera's blend (0.5 a second
// towards 0 in reverse, towards 1 otherwise, within 0..1) and the update's
// binding, tried every frame while the player drives with the mirrors option
// on and failing, logged, while there is no target or no "mirrors.tga" entry.
#include "tests/physics/world/PhysicsTestSupport.h"

#include "physics/vehicles/PhysicsMirror.h"
#include "render/Renderer.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(PhysicsMirror, TheBackCameraBlendSlidesHalfASecondWithinItsRange)
{
    struct strCase {
        float blend, frameTime;
        bool reverse;
        float expected;
    };
    for (const strCase& c : {
             strCase{1.0f, 0.02f, true, 0.99f},
             strCase{1.0f, 1.0f, true, 0.5f},
             strCase{0.5f, 0.4f, false, 0.7f},
             strCase{0.1f, 0.5f, true, 0.0f},      // clamped at the near target
             strCase{0.95f, 0.2f, false, 1.0f},    // clamped at the far target
             strCase{0.0f, 0.0f, false, 0.0f},
             strCase{1.0f, 5.0f, true, 0.0f},
         }) {
        SCOPED_TRACE(testing::Message() << c.blend << " after " << c.frameTime << " s, reverse " << c.reverse);
        EXPECT_NEAR(EPhysicsMirror::StepBackCamBlend(c.blend, c.frameTime, c.reverse), c.expected, 1e-6f);
    }
    // From the far target to the near one in two seconds of 0.02-s frames.
    float blend = 1.0f;
    int frames = 0;
    for (; blend > 0.0f && frames < 1000; ++frames)
        blend = EPhysicsMirror::StepBackCamBlend(blend, 0.02f, true);
    EXPECT_NEAR(frames, 100, 1);
}

class PhysicsMirrorUpdate : public physicstest::PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        meshes().SetBox("models\\mirror_car.x", {{-1.0f, 0.0f, -2.0f}, {1.0f, 1.5f, 2.0f}});
        LoadFixtureVehicles("mirror_car.txt", "Vehicle Car\nprefab models\\mirror_car.x\nplayer_can_drive\n");
        EPhysicsMirror::ClearState();
    }
    void TearDown() override
    {
        EPhysicsMirror::ClearState();
        Player.m_bJazda = 0;
        Player.m_hObject = nullptr;
        PhysicsWorld::TearDown();
    }
};

TEST_F(PhysicsMirrorUpdate, BindingIsTriedEveryFrameOnlyWhileDrivingWithTheOptionOn)
{
    HOBJECT car = FixtureVehicle("Car", {0.0f, 0.0f, 0.0f});
    HOBJECT crate = Add("models\\mirror_car.x", {5.0f, 0.0f, 0.0f});
    ASSERT_NE(car, nullptr);
    ASSERT_NE(crate, nullptr);
    struct strCase {
        const char* what;
        HOBJECT object;
        uint8_t driving, option;
        int tries, noTarget;   // log lines over three frames
    };
    for (const strCase& c : {
             strCase{"on foot", car, 0, 1, 0, 0},
             strCase{"option off", car, 1, 0, 0, 0},
             strCase{"driving, no target", car, 1, 1, 3, 3},
             strCase{"no vehicle record", crate, 1, 1, 3, 0},
         }) {
        SCOPED_TRACE(c.what);
        plat::RemoveFile("!console.txt");
        Player.m_hObject = c.object;
        Player.m_bJazda = c.driving;
        g_Settings.MirrorsEnabled = c.option;
        for (int frame = 0; frame < 3; ++frame)
            EPhysicsMirror::Update();
        EXPECT_EQ(testsupport::LoggedCount("EPhysicsMirror.Enable"), c.tries);
        EXPECT_EQ(testsupport::LoggedCount("!m_pRTV"), c.noTarget);
        EXPECT_EQ(testsupport::LoggedCount("EPhysicsMirror.Enable OK"), 0);
        EXPECT_EQ(EPhysicsMirror::m_bEnabled, 0);
        EXPECT_EQ(EPhysicsMirror::m_hVehicle, nullptr);
    }
}

// With the renderer's texture table full "mirrors.tga" has no entry: the
// binding stops before the target is looked at.
TEST_F(PhysicsMirrorUpdate, AFullTextureTableLeavesNoMirrorTexture)
{
    HOBJECT car = FixtureVehicle("Car", {0.0f, 0.0f, 0.0f});
    ASSERT_NE(car, nullptr);
    Renderer.ReleaseTextures();
    char name[32];
    for (uint32_t i = 1; i < MAX_TEXTURES; ++i) {
        std::snprintf(name, sizeof(name), "full%04u.dds", i);
        ASSERT_NE(Renderer.LoadTexture(name, false, false), nullptr) << i;
    }
    plat::RemoveFile("!console.txt");
    Player.m_hObject = car;
    Player.m_bJazda = 1;
    g_Settings.MirrorsEnabled = 1;
    EPhysicsMirror::Update();
    EXPECT_TRUE(testsupport::Logged("Failed to find mirror texture mirrors.tga"));
    EXPECT_FALSE(testsupport::Logged("!m_pRTV"));
    EXPECT_EQ(EPhysicsMirror::m_bEnabled, 0);
    // The missing pictures asked the game to quit: not this test's concern.
    Renderer.ReleaseTextures();
    Engine.m_bQuit = 0;
    Engine.m_bExitText = 0;
    plat::RemoveFile("!error.txt");
}

} // namespace
