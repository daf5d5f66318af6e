// What the match state and the teams ask of the players, answered by the
// application's own players on a started court of the built DATAPC.PAK: the
// waiting server starts bouncing the ball, the losing side's runners stop
// when a point ends while the winners run on, a computer player gives up a
// ball that will land out, and a team stands where its players stand.
#include "AppCourtFixture.h"
#include "Ball.h"
#include "Player.h"
#include "Team.h"

#include <gtest/gtest.h>

namespace {

class AppMatchPlayersTest : public AppCourtFixture {
protected:
    CPlayer *PlayerOf(int team) { return dynamic_cast<CPlayer *>(gc_GameState.GetPlayer(team, 0)); }
};

// The ball in the server's hand (shown, not yet in play, no bounce) while the
// server waits in the rally: the next frame of the match starts the bounce.
TEST_F(AppMatchPlayersTest, TheWaitingServerStartsBouncingTheBall)
{
    gc_GameState.SkipToGame();
    CPlayer *server = dynamic_cast<CPlayer *>(gc_GameState.GetServer());
    CBall *ball = gc_GameState.GetBall();
    ASSERT_NE(server, nullptr);
    ASSERT_NE(ball, nullptr);
    ASSERT_TRUE(gc_GameState.IsMatchRunning());
    struct {
        const char *what;
        int mode;
        bool visible;
        int expected;
    } cases[] = {
        {"waiting in the rally with the ball shown", pmINRALLY, true, psBOUNCINGBALL},
        {"waiting to receive", pmRECEIVING, true, psWAITING},
        {"the ball not shown", pmINRALLY, false, psWAITING},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        server->SetMode(c.mode);
        server->SetState(psWAITING);
        ASSERT_EQ(server->GetState(), psWAITING);
        ball->ClearLaunched();
        ball->SetBallIn(1);
        ball->SetVisible(c.visible);
        gc_GameState.Process(1.0f / 60.0f);
        EXPECT_EQ(server->GetState(), c.expected);
    }
}

// The point ends with team 0's ball in: team 1's runner stops, team 0's runs on.
TEST_F(AppMatchPlayersTest, TheLosersRunnersStopWhenThePointEnds)
{
    gc_GameState.SkipToGame();
    CPlayer *winner = PlayerOf(0), *loser = PlayerOf(1);
    ASSERT_NE(winner, nullptr);
    ASSERT_NE(loser, nullptr);
    for (CPlayer *p : {winner, loser}) {
        p->SetMode(pmINRALLY);
        p->SetState(psRUNNING);
        ASSERT_TRUE(p->IsRunning());
    }
    gc_GameState.PointFinished(winner->GetPlayerNumber(), 1, 1.0f);
    EXPECT_EQ(loser->GetState(), psSTOPPING);
    EXPECT_EQ(winner->GetState(), psRUNNING);
}

// A computer player told the ball lands out gives it up: its shot search
// finds nothing until the next launch.
TEST_F(AppMatchPlayersTest, AComputerPlayerGivesUpABallGoingOut)
{
    CPlayer *computer = PlayerOf(1);
    ASSERT_NE(computer, nullptr);
    ASSERT_TRUE(computer->IsComputer());
    ASSERT_FALSE(computer->IsNotAttemptingBall());
    computer->LetBallGo();
    EXPECT_TRUE(computer->IsNotAttemptingBall());
    EXPECT_FALSE(computer->SelectPerfectShot(false));
    computer->BallHasBeenLaunched();
    EXPECT_FALSE(computer->IsNotAttemptingBall()) << "the next launch is a new ball";
}

// While a player waits at its spot the team's centre is that spot, wherever
// the body stands; the screen edge margin is measured through the real view.
TEST_F(AppMatchPlayersTest, ATeamStandsWhereItsPlayerStands)
{
    gc_GameState.SkipToGame();
    CPlayer *p = PlayerOf(0);
    ASSERT_NE(p, nullptr);
    const RwV3d spot = p->GetReadyPosition();
    ASSERT_TRUE(CPlayer::IsWaitingSequence(p->GetSeq()) || p->GetSeq() == seqBOUNCE) << p->GetSeq();
    p->SetPosition(spot.x + 3.0f, spot.y, spot.z);
    RwV3d centre{};
    ASSERT_TRUE(gc_GameState.GetTeam(0)->GetCentre(&centre));
    EXPECT_FLOAT_EQ(centre.x, spot.x);
    EXPECT_FLOAT_EQ(centre.z, spot.z);
    float sx = 0.0f, sy = 0.0f;
    EXPECT_TRUE(p->GetScreenPos(RwV3d{0.0f, 0.0f, 0.0f}, &sx, &sy));
}

} // namespace
