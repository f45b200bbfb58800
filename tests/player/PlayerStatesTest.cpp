// The player's states as the game starts: on foot, on the ground, nothing
// driven or carried, every view the identity.
#include "player/Player.h"

#include <gtest/gtest.h>

TEST(PlayerStates, AFreshPlayerStandsOnFootWithNothingInHand)
{
    const CPlayer player;
    EXPECT_EQ(player.m_bJazda, 0);
    EXPECT_EQ(player.m_bOnGround, 1);
    EXPECT_EQ(player.m_hObject, nullptr);
    EXPECT_EQ(player.m_hCarriedObject, nullptr);
    EXPECT_FLOAT_EQ(player.m_fFallStartHeight, PLAYER_NO_FALL);
    for (const strOrientation* o : {&player.m_LookOrientation, &player.m_CabCameraOrientation,
                                    &player.m_VehicleOrientation}) {
        EXPECT_FLOAT_EQ(o->qRotation.w, 1.0f);
        EXPECT_FLOAT_EQ(o->vForward.z, 1.0f);
    }
}
