// The walking body, created and then warped once as the player's start does:
// it rests on flat ground, walks, climbs a low step but not a wall, jumps
// only from the ground, goes 99 below where it is warped while hidden, and
// is made only once.
#include "tests/physics/world/PhysicsTestSupport.h"

#include <algorithm>

namespace {

using namespace physicstest;

// The capsule's centre stands this high above the ground it rests on.
constexpr float STANDING_HEIGHT = 0.95f;
constexpr float HEIGHT_TOLERANCE = 0.1f;

class WalkingBody : public PhysicsWorld {
protected:
    void SetUp() override
    {
        PhysicsWorld::SetUp();
        m_pGround = AddGround();
    }

    static void Place(vm::Float3 position)
    {
        Physics.CreatePlayerController(&position);
        Physics.WarpPlayer(&position);
    }
    static vm::Float3 Position()
    {
        vm::Float3 position{0.0f, 0.0f, 0.0f};
        Physics.GetPlayerPosition(&position);
        return position;
    }
    // Highest point of the body over the time.
    static float Peak(float seconds)
    {
        float peak = Position().y;
        for (int i = 0; i < static_cast<int>(seconds / 0.01f); ++i) {
            Run(0.01f);
            peak = std::max(peak, Position().y);
        }
        return peak;
    }

    HOBJECT m_pGround = nullptr;
};

// The set-up values of the walking body: a capsule of radius 0.5 and
// cylinder 0.9, a character object of friction 200 carrying the player's
// object, in the character group colliding with default and static bodies,
// step height 0.75 along +y, gravity 5; a jump asks for speed 1.5.
TEST_F(WalkingBody, TheBodyIsMadeWithItsFixedValues)
{
    HOBJECT hero = Add("hero.x", {0.0f, 1.5f, 0.0f}, 1);
    Player.m_hObject = hero;
    Place({0.0f, 10.0f, 0.0f});
    strPlayerBodyInfo body;
    ASSERT_TRUE(GetPlayerBodyInfo(Physics, &body));
    EXPECT_FLOAT_EQ(body.fCapsuleRadius, 0.5f);
    EXPECT_FLOAT_EQ(body.fCapsuleHalfHeight, 0.45f);
    EXPECT_EQ(body.iCollisionFlags, 16);
    EXPECT_FLOAT_EQ(body.fFriction, 200.0f);
    EXPECT_EQ(body.iGroup, 32);
    EXPECT_EQ(body.iMask, 3);
    EXPECT_EQ(body.hUser, hero);
    EXPECT_FLOAT_EQ(body.fStepHeight, 0.75f);
    EXPECT_FLOAT_EQ(body.vUp.x, 0.0f);
    EXPECT_FLOAT_EQ(body.vUp.y, 1.0f);
    EXPECT_FLOAT_EQ(body.vUp.z, 0.0f);
    EXPECT_FLOAT_EQ(body.vGravity.y, -5.0f);
    EXPECT_EQ(Physics.m_bPlayerHidden, 0);
    // In the air: the jump only sets its speed.
    Physics.PlayerJump();
    ASSERT_TRUE(GetPlayerBodyInfo(Physics, &body));
    EXPECT_FLOAT_EQ(body.fJumpSpeed, 1.5f);
    Player.m_hObject = nullptr;
}

TEST_F(WalkingBody, RestsOnFlatGroundAndWalks)
{
    Place({0.0f, 1.5f, 0.0f});
    Run(2.0f);
    EXPECT_NEAR(Position().y, STANDING_HEIGHT, HEIGHT_TOLERANCE);
    EXPECT_NEAR(Position().x, 0.0f, 1e-3f);
    EXPECT_TRUE(Physics.IsPlayerOnGround());

    // The walk direction is the displacement of each 0.01 s substep.
    const vm::Float3 walk{0.02f, 0.0f, 0.0f};
    Physics.SetPlayerWalkDirection(&walk);
    Run(1.0f);
    EXPECT_NEAR(Position().x, 2.0f, 0.1f);
    EXPECT_NEAR(Position().y, STANDING_HEIGHT, HEIGHT_TOLERANCE);
}

TEST_F(WalkingBody, ClimbsALowStepButNotAWall)
{
    struct Case {
        float height;
        bool climbs;
    };
    const Case cases[] = {{0.7f, true}, {1.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        if (c.climbs == false) {   // a fresh world for a fresh walking body
            Physics.Delete();
            Physics.Create();
            Physics.AddTriMeshBody(m_pGround);
        }
        // A block from x = 0 to 4 and from the ground up to the height.
        const std::string file = "step_" + std::to_string(c.height) + ".x";
        meshes().SetBox(file.c_str(), {{-2.0f, -0.5f * c.height, -5.0f}, {2.0f, 0.5f * c.height, 5.0f}});
        HOBJECT step = Add(file.c_str(), {2.0f, 0.5f * c.height, 0.0f}, 5);
        Physics.AddBoxBody(step);

        Place({-1.0f, 1.5f, 0.0f});
        Run(1.0f);
        const vm::Float3 walk{0.02f, 0.0f, 0.0f};
        Physics.SetPlayerWalkDirection(&walk);
        Run(2.0f);   // 4 m: onto the block, not off its far side
        const vm::Float3 end = Position();
        if (c.climbs) {
            EXPECT_NEAR(end.x, 3.0f, 0.1f);
            EXPECT_NEAR(end.y, c.height + STANDING_HEIGHT, HEIGHT_TOLERANCE);
        } else {
            EXPECT_LT(end.x, 0.0f);
            EXPECT_NEAR(end.y, STANDING_HEIGHT, HEIGHT_TOLERANCE);
        }
        Engine.DeleteObject(step);
    }
}

TEST_F(WalkingBody, JumpsOnlyFromTheGround)
{
    Place({0.0f, 1.5f, 0.0f});
    Run(2.0f);
    const float standing = Position().y;

    Physics.PlayerJump();
    const float peak = Peak(1.5f);
    // Jump speed 1.5 under gravity 5 rises 0.225.
    EXPECT_NEAR(peak - standing, 0.225f, 0.05f);
    EXPECT_NEAR(Position().y, standing, HEIGHT_TOLERANCE);

    // A second jump in the air changes nothing.
    Physics.PlayerJump();
    Run(0.1f);
    EXPECT_FALSE(Physics.IsPlayerOnGround());
    Physics.PlayerJump();
    EXPECT_NEAR(Peak(1.5f), peak, 0.01f);
}

TEST_F(WalkingBody, StandingOnAMovedStaticBodyIsNotStandingOnGround)
{
    Place({0.0f, 1.5f, 0.0f});
    Run(2.0f);
    Player.m_hGroundObject = m_pGround;
    EXPECT_TRUE(Physics.IsPlayerOnGround());
    const vm::Float3 moved{0.0f, 0.0f, 0.0f};
    SetObjectPosition(&moved, m_pGround, false);   // now kinematic
    EXPECT_FALSE(Physics.IsPlayerOnGround());
}

TEST_F(WalkingBody, HiddenWarpsGo99LowerAndASecondCreateChangesNothing)
{
    Place({5.0f, 1.5f, 5.0f});
    const vm::Float3 again{40.0f, 10.0f, 40.0f};
    Physics.CreatePlayerController(&again);
    EXPECT_FLOAT_EQ(Position().x, 5.0f);
    EXPECT_EQ(Physics.NumCollisionObjects(), 2);   // the ground and one body

    Physics.HidePlayerBody();
    const vm::Float3 target{3.0f, 4.0f, -2.0f};
    Physics.WarpPlayer(&target);
    EXPECT_FLOAT_EQ(Position().x, 3.0f);
    EXPECT_FLOAT_EQ(Position().y, 4.0f - 99.0f);
    EXPECT_FLOAT_EQ(Position().z, -2.0f);

    Physics.m_bPlayerHidden = 0;
    Physics.WarpPlayer(&target);
    EXPECT_FLOAT_EQ(Position().y, 4.0f);
}

} // namespace
