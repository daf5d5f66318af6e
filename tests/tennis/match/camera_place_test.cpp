// Where the broadcast cameras are placed from the players and the ball, and
// how near the players come to the edges of the overlay screen. The fake
// players' screen is the court seen from above, 20 pixels a metre.
#include "BallFixture.h"
#include "FakeGameStateHost.h"
#include "FakeTeamPlayer.h"
#include "GameState.h"

#include <gtest/gtest.h>

namespace {

class CameraPlaceTest : public BallTest {
protected:
    void SetUp() override
    {
        BallTest::SetUp();
        m_State.SetHost(&m_App);
        m_State.SetTeamPlayer(0, &m_A);
        m_State.SetTeamPlayer(1, &m_B);
        m_State.AddBall(m_Ball.get());
        m_State.SetFirstServer(0);
        m_State.NewMatch();
    }
    void Place(RwV3d a, RwV3d b, RwV3d ball)
    {
        m_A.m_Position = a;
        m_B.m_Position = b;
        m_Ball->SetPosition(ball.x, ball.y, ball.z);
    }
    struct Placement {
        float x = -99.0f, y = -99.0f, z = -99.0f, view = -99.0f, extra = -99.0f;
    };
    Placement Get(int kind)
    {
        Placement p;
        m_State.GetPerfectCameraPosition(kind, &p.x, &p.y, &p.z, &p.view, &p.extra);
        return p;
    }

    FakeGameStateHost m_App;
    CGameState m_State;
    FakeTeamPlayer m_A{0, "A"};
    FakeTeamPlayer m_B{2, "B"};
};

TEST_F(CameraPlaceTest, BroadcastPlacementsByKind)
{
    const struct {
        const char *name;
        int kind;
        int team0End;
        RwV3d a, b, ball;
        Placement want;
    } rows[] = {
        {"behind team 0", 5, 0, {1, 0, 10}, {-2, 0, -9}, {0, 1, 3}, {1.88148f, 5.37f, 17.97520f, 0.415f, 0.5f}},
        {"behind team 0, at end 1 for one pad", 5, 1, {1, 0, -10}, {-2, 0, 9}, {0, 1, -3}, {1.88148f, 5.37f, -17.97520f, 0.415f, 0.5f}},
        {"the ball past team 0 takes its place", 5, 0, {1, 0, 10}, {-2, 0, -9}, {0, 1, 12}, {0.53213f, 5.37f, 19.98190f, 0.415f, 0.5f}},
        {"low behind team 0", 6, 0, {1, 0, 10}, {-2, 0, -9}, {0, 1, 3}, {0.9f, 2.75f, 17.0f, 0.3048f, -99.0f}},
        {"low behind team 0 at end 1", 6, 1, {1, 0, -10}, {-2, 0, 9}, {0, 1, 3}, {0.9f, 2.75f, -17.0f, 0.3048f, -99.0f}},
        {"fixed high", 7, 0, {1, 0, 10}, {-2, 0, -9}, {0, 1, 3}, {0.094891f, 9.310779f, 27.726744f, 0.415f, 0.5f}},
        {"end view tilted for a wide deep player", 8, 0, {-7, 0, 12.5f}, {2, 0, -10}, {0, 0.5f, 0}, {-2.5f, 10.61966f, 30.781637f, 0.28377f, -1.0f / 3.0f}},
        {"end view tilted for the far baseline", 8, 0, {0, 0, 5}, {0, 0, -11.1f}, {0, 0.5f, 0}, {0.0f, 10.61966f, 30.781637f, 0.28377f, 0.3f}},
        {"other kinds leave the outputs", 4, 0, {1, 0, 10}, {-2, 0, -9}, {0, 1, 3}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_State.SetFirstServer(row.team0End);
        Place(row.a, row.b, row.ball);
        const Placement got = Get(row.kind);
        EXPECT_NEAR(got.x, row.want.x, 1e-3f);
        EXPECT_NEAR(got.y, row.want.y, 1e-5f);
        EXPECT_NEAR(got.z, row.want.z, 1e-3f);
        EXPECT_NEAR(got.view, row.want.view, 1e-6f);
        EXPECT_NEAR(got.extra, row.want.extra, 1e-5f);
    }
    // Two pads: no flip for team 0 at end 1.
    m_App.m_Controllers = 2;
    m_State.SetFirstServer(1);
    Place({-1, 0, 10}, {2, 0, -9}, {0, -1, 3});
    EXPECT_NEAR(Get(5).x, -1.88148f, 1e-3f);
}

TEST_F(CameraPlaceTest, ScreenEdgeMarginKeepsTheWorstOffender)
{
    Place({2, 0, 8}, {-3, 0, -9}, {0, 0, 0});
    // Left side: B's far head is 9 pixels above the screen.
    EXPECT_FLOAT_EQ(m_State.GetScreenEdgeMargin(-1), -9.0f);
    // Right side: A 355 pixels from the right edge, B's head 331 from the top.
    EXPECT_FLOAT_EQ(m_State.GetScreenEdgeMargin(1), 331.0f);
}

} // namespace
