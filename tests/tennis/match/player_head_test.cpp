// Where a player looks: the ball while the look mode asks for it and the
// match shows a ball, the animation otherwise, decided again every frame.
#include "PlayerFixture.h"

namespace {

// Steps one fixture player through look modes, screen visibility and the presence of a ball, calls
// UpdateHeadTracking by hand after each change, and reads back IsLookingAt and the target. The
// game state goes in through the static CPlayer::SetGameState, so a test that swaps it puts the
// fixture's match back.
class PlayerHeadTest : public PlayerFixture {};

TEST_F(PlayerHeadTest, LooksAtTheBallOnlyWhileThereIsOneOnScreen)
{
    m_Ball.m_Position = RwV3d{1.0f, 1.5f, -4.0f};
    // Frames that look alternate with frames that must not, so a look carried over from the frame
    // before would show: frame 1 looks, frame 2 is off screen and has to let go at once.
    struct {
        int lookMode;
        bool onScreen;
        bool ball;
        bool looks;
    } frames[] = {
        {1, true, true, true},   {1, false, true, false}, {1, true, true, true}, {1, true, false, false},
        {0, true, true, false},  {4, true, true, false},
    };
    for (const auto &f : frames) {
        SCOPED_TRACE(testing::Message() << f.lookMode << f.onScreen << f.ball);
        m_Player->SetLookMode(f.lookMode);
        m_Match.SetGameOnscreen(f.onScreen);
        CGameState *match = &m_Match;
        CGameState empty;
        CPlayer::SetGameState(f.ball ? match : &empty);
        m_Player->UpdateHeadTracking(nullptr);
        EXPECT_EQ(m_Player->IsLookingAt(), f.looks);
        if (f.looks) {
            EXPECT_EQ(m_Player->GetLookTarget().x, 1.0f);
            EXPECT_EQ(m_Player->GetLookTarget().z, -4.0f);
        }
        // Moves the static game state off `empty`, which is destroyed at the end of this pass.
        CPlayer::SetGameState(match);
    }
}

TEST_F(PlayerHeadTest, AWaitingPlayerWatchesTheBallInPlayAndLetsGoInTheSameFrame)
{
    m_Ball.Launch(1, 10.0f, 20.0f, 0.0f, 0.0f, ceTOP, 0, 0.7f, 0);
    m_Ball.SetBallIn(1);
    ASSERT_TRUE(m_Ball.IsInPlay());
    m_Match.SetGameOnscreen(true);
    // Written straight to the field, so that the SetState below is a real change into waiting.
    m_Player->m_State = psRUNNING;
    m_Player->SetState(psWAITING);
    EXPECT_EQ(m_Player->GetLookMode(), 1);
    m_Player->UpdateHeadTracking(nullptr);
    EXPECT_TRUE(m_Player->IsLookingAt());
    EXPECT_EQ(m_Player->GetLookTarget().z, m_Ball.GetPosition()->z);

    m_Match.SetGameOnscreen(false); // the match leaves the screen
    m_Player->UpdateHeadTracking(nullptr);
    EXPECT_FALSE(m_Player->IsLookingAt());
    m_Match.SetGameOnscreen(true);
    m_Player->UpdateHeadTracking(nullptr);
    EXPECT_TRUE(m_Player->IsLookingAt());
    CGameState noBall;
    // With the screen flag set, the missing ball is the one reason left to stop looking.
    noBall.SetGameOnscreen(true);
    CPlayer::SetGameState(&noBall); // no current ball
    m_Player->UpdateHeadTracking(nullptr);
    EXPECT_FALSE(m_Player->IsLookingAt());
    CPlayer::SetGameState(&m_Match);
}

TEST_F(PlayerHeadTest, WaitingSetsTheLookModeByTheBall)
{
    m_Player->SetLookMode(1);
    m_Player->m_State = psRUNNING;
    m_Player->SetState(psWAITING); // the ball is not in play
    EXPECT_EQ(m_Player->GetLookMode(), 0);
    m_Match.SetGameOnscreen(true);
    m_Player->UpdateHeadTracking(nullptr);
    EXPECT_FALSE(m_Player->IsLookingAt());

    m_Player->SetCinematicHold(true);
    EXPECT_EQ(m_Player->GetLookMode(), 4);
    // Overwritten during the hold, so the waiting state found after the release cannot come from
    // this field.
    m_Player->m_State = psSERVING;
    m_Player->SetCinematicHold(false);
    EXPECT_EQ(m_Player->GetLookMode(), 1);
    EXPECT_EQ(m_Player->GetState(), psWAITING); // given back as it was
}

} // namespace
