// The sample worlds with their physics, frame by frame as the game runs them
// on the game's own device (without drawing; meshes get their collision
// copies with their buffers): "worlds\land.w" gives its collidable objects
// static bodies and the ground probe finds the yard at "home"; on
// "worlds\test.w" the box is a dynamic body that stands on the ground. The
// sample bale and its hull make a bale of mass 20.
#include "tests/render/frame/FrameTestSupport.h"

#include "core/engine/Engine.h"
#include "core/engine/Settings.h"
#include "core/objects/ObjectBlocks.h"
#include "physics/Physics.h"
#include "platform/os/Os.h"
#include "render/meshes/MeshMgr.h"
#include "world/MainGame.h"

#include <gtest/gtest.h>

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;
constexpr double FRAME_TIME = 0.02;

class WorldEntry : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NO_FATAL_FAILURE(
            frametest::CRunningGame::Open("Tillvane physics world entry test", WIDTH, HEIGHT, FRAME_TIME));
    }
    static void TearDownTestSuite() { frametest::CRunningGame::Close(); }

    static void Start(const char* world) { frametest::CRunningGame::Start(world); }
    static void RunFrames(int frames) { frametest::CRunningGame::RunFrames(frames); }
};

TEST_F(WorldEntry, LandGivesItsCollidableObjectsStaticBodiesAndGround)
{
    Start("worlds\\land.w");
    RunFrames(40);
    int bodies = 0;
    for (const strObject& object : Engine.m_hObjects) {
        if (!object.bActive || object.ObjectType != OBJECT_MESH || !object.bWorldFile)
            continue;
        if ((object.dwFlags & OBJFLAG_COLLISION) && !object.bVegetation) {
            EXPECT_NE(object.pBody, nullptr) << object.szName;
            EXPECT_EQ(object.bStaticBody, 1) << object.szName;
            ++bodies;
        }
    }
    EXPECT_GT(bodies, 10);

    HOBJECT home = Engine.FindObjectByName("home", false, false);
    ASSERT_NE(home, nullptr);
    vm::Float3 ground{0.0f, 0.0f, 0.0f};
    ASSERT_TRUE(Physics.ProbeGround(&home->vPosition, &ground));
    EXPECT_NEAR(ground.y, 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(ground.x, home->vPosition.x);
}

TEST_F(WorldEntry, TheTestWorldsBoxIsADynamicBodyStandingOnTheGround)
{
    Start("worlds\\test.w");
    RunFrames(2);   // the box gets its body at the first visibility pass
    HOBJECT box = Engine.FindObjectByName("test_box", false, false);
    ASSERT_NE(box, nullptr);
    strBodyInfo body;
    ASSERT_TRUE(GetBodyInfo(box->pBody, &body));
    EXPECT_EQ(body.Shape, BodyShape::Box);
    EXPECT_FLOAT_EQ(body.fMass, 8.0f);
    EXPECT_EQ(box->bStaticBody, 0);

    // Lifted by 2 before the world steps, it falls and rests on the ground
    // 2 s after the start-up frames.
    const vm::Float3 lifted{box->vPosition.x, box->vPosition.y + 2.0f, box->vPosition.z};
    Physics.SetBodyTransformFromObject(box, &lifted, &box->Orientation);
    RunFrames(20);
    EXPECT_GT(box->vPosition.y, 2.0f);
    RunFrames(100);
    EXPECT_NEAR(box->vPosition.y, 0.5f, 0.05f);
    EXPECT_NEAR(box->vPosition.z, 6.0f, 0.05f);
    EXPECT_NEAR(box->Orientation.vUp.y, 1.0f, 1e-3f);
}

TEST_F(WorldEntry, TheSampleBaleIsAHullOfMassTwenty)
{
    Start("worlds\\test.w");
    const vm::Float3 above{3.0f, 4.0f, 6.0f};
    HOBJECT bale = Engine.AddObjectFromFile(OBJECT_MESH, "prefabs\\pojazdy\\baller01_A\\hay.X", 1, 0, &above,
                                            nullptr, nullptr);
    ASSERT_NE(bale, nullptr);
    Physics.AddPhysicsObject(bale, nullptr);
    strBodyInfo body;
    ASSERT_TRUE(GetBodyInfo(bale->pBody, &body));
    EXPECT_EQ(body.Shape, BodyShape::ConvexHull);
    EXPECT_FLOAT_EQ(body.fMass, 20.0f);
    EXPECT_FLOAT_EQ(body.fFriction, 590.0f);
    HOBJECT hull = Engine.FindOrAddMeshByFile("prefabs\\pojazdy\\baller01_A\\hay_physics.x");
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(hull->pStrMesh, nullptr);
    EXPECT_EQ(body.iHullPoints, static_cast<int32_t>(hull->pStrMesh->CollisionVertices.size()));
    EXPECT_EQ(bale->bBale, 1);

    // Dropped, it comes to rest on its round side.
    RunFrames(20 + 150);
    EXPECT_NEAR(bale->vPosition.y, 0.6f, 0.08f);
}

} // namespace
