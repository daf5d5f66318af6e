// The match ball behind a character's ball interface: a throw from the hand
// reaches the ball whole (place, show, direction, launch values).
#include "AnimCharBallLink.h"
#include "BallFixture.h"

#include <gtest/gtest.h>

namespace {

class AnimCharBallLinkTest : public BallTest {};

TEST_F(AnimCharBallLinkTest, AThrowFromTheHandReachesTheBall)
{
    CAnimCharBallLink link(m_Ball.get());
    IAnimCharBall *ball = &link;
    m_Ball->SetVisible(false);
    ball->SetPosition(1.0f, 1.5f, -2.0f);
    ball->SetVisible(true);
    float x, y, z;
    m_Ball->GetPositionXYZ(&x, &y, &z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 1.5f);
    EXPECT_EQ(z, -2.0f);
    EXPECT_TRUE(m_Ball->IsVisible());

    ball->SetBallDirectionXZ(0.0f, -1.0f);
    ball->Launch(1, 80.0f, 5.0f, -1.0f, 0.0f, -1, -1, 0.75f, 0);
    EXPECT_NEAR(m_Ball->GetDirection().z, -1.0f, 1e-6f);
    EXPECT_EQ(m_Ball->GetRestitution(), 0.75f);
    EXPECT_EQ(m_Ball->GetShotType(), 0);

    CAnimCharBallLink none;
    none.SetPosition(9.0f, 9.0f, 9.0f); // no ball: nothing happens
    EXPECT_EQ(none.GetBall(), nullptr);
}

} // namespace
