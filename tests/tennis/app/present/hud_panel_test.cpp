// The score panel's rise, doors, view alternation and sinking, frame by frame.
#include "Hud.h"
#include "HudFakes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class HudPanel : public ::testing::Test {
protected:
    void SetUp() override { CHud::ViewTimer() = 5.0f; }
    FakeHudHost host;
    RecordingHudCanvas canvas;
    CHud hud{host, canvas};
    CHudPanel &panel = hud.GetPanel();
};

TEST_F(HudPanel, RisesTwelvePerStepWithAlphaFromTop)
{
    struct Case {
        float dt;
        int top;
    } cases[] = {{kFrame, 538}, {kFrame, 526}, {0.1f, 490}, {0.5f, 454}, {0.001f, 442}, {0.1f, 406}};
    for (const Case &c : cases) {
        hud.Update(c.dt);
        EXPECT_EQ(panel.m_Top, c.top) << c.dt;
        EXPECT_FLOAT_EQ(panel.m_Alpha, std::max(0.0f, 1.0f - (float)(c.top - 380) * 0.0077f));
        EXPECT_EQ(panel.m_Speed, -12);
        EXPECT_EQ(panel.m_DoorHalfWidth, 64) << "doors stay closed while rising";
    }
}

TEST_F(HudPanel, OpensShowsAlternatesAndSinksWhenTheServeStarts)
{
    int frames = 0;
    while (panel.m_Top != 380 && frames < 100) {
        hud.Update(kFrame);
        ++frames;
    }
    EXPECT_EQ(frames, 15);
    EXPECT_FLOAT_EQ(panel.m_Alpha, 1.0f);
    EXPECT_EQ(panel.m_DoorSpeed, 16) << "the doors start opening on arrival";
    EXPECT_EQ(panel.m_DoorHalfWidth, 80);

    // Opening at +16 to 315 and held there.
    for (int i = 0; i < 15; ++i)
        hud.Update(kFrame);
    EXPECT_EQ(panel.m_DoorHalfWidth, 315);
    EXPECT_EQ(panel.m_DoorSpeed, 0);
    EXPECT_EQ(panel.m_View, 1);

    // The view timer of 5 s runs out: the doors close at -24, reopen on view 2
    // with 5.5 s on the timer.
    int closingFrame = -1, reopenFrame = -1;
    for (int i = 30; i < 600 && reopenFrame < 0; ++i) {
        hud.Update(kFrame);
        if (closingFrame < 0 && panel.m_DoorSpeed == -24)
            closingFrame = i;
        if (panel.m_View == 2)
            reopenFrame = i;
    }
    ASSERT_GT(closingFrame, 0);
    EXPECT_NEAR(closingFrame * kFrame, 5.0f, 2 * kFrame);
    EXPECT_EQ(reopenFrame - closingFrame, 11) << "315 down to 64 at 24 a step, then one step to turn";
    EXPECT_EQ(panel.m_DoorSpeed, 16);
    EXPECT_FLOAT_EQ(CHud::ViewTimer(), 5.5f - kFrame);

    // And back to view 1 about 5.5 s later.
    int back = 0;
    while (panel.m_View == 2 && back < 1000) {
        hud.Update(kFrame);
        ++back;
    }
    EXPECT_EQ(panel.m_View, 1);
    EXPECT_NEAR(back * kFrame, 5.5f + 11 * kFrame, 2 * kFrame);

    // The server takes the serving mode: the panel sinks at +8, doors at -32.
    host.serverMode = 5;
    host.pointStarted = true;
    hud.Update(kFrame);
    EXPECT_EQ(panel.m_Speed, 8);
    EXPECT_EQ(panel.m_Top, 388);
    EXPECT_EQ(panel.m_DoorHalfWidth, 64) << "reopening doors closed at once";
    EXPECT_FLOAT_EQ(CHud::ViewTimer(), 5.0f - kFrame);
    for (int i = 0; i < 30; ++i)
        hud.Update(kFrame);
    EXPECT_EQ(panel.m_Top, 550);
    EXPECT_EQ(panel.m_Speed, 0);
    EXPECT_FLOAT_EQ(panel.m_Alpha, 0.0f);
}

TEST_F(HudPanel, SinkingDoorsCloseAtThirtyTwo)
{
    panel.m_Top = 380;
    panel.m_DoorHalfWidth = 315;
    host.ballInPlay = true;
    hud.Update(kFrame);
    EXPECT_EQ(panel.m_DoorSpeed, -32);
    EXPECT_EQ(panel.m_DoorHalfWidth, 283);
}

TEST_F(HudPanel, AReplayKeepsThePanelUpDuringARally)
{
    panel.m_Top = 380;
    host.ballInPlay = true;
    host.replaying = true;
    hud.Update(kFrame);
    EXPECT_EQ(panel.m_Top, 380);
    EXPECT_EQ(panel.m_Speed, 0);
}

TEST_F(HudPanel, RisesOnTheGamesViewWhenGamesAreWonAndTheGameIsUnplayed)
{
    struct Case {
        int games0, setsWon1, points0;
        int view;
    } cases[] = {{0, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {1, 0, 1, 1}};
    for (const Case &c : cases) {
        CHud fresh(host, canvas);
        host.games[0][0] = c.games0;
        host.setsWon[1] = c.setsWon1;
        host.pointsValue[0] = c.points0;
        fresh.Update(kFrame);
        EXPECT_EQ(fresh.GetPanel().m_View, c.view) << c.games0 << c.setsWon1 << c.points0;
    }
}

TEST_F(HudPanel, RisesWhileTheServerPreparesEvenWithThePointStarted)
{
    host.pointStarted = true;
    host.serverMode = 4;
    hud.Update(kFrame);
    EXPECT_EQ(panel.m_Speed, -12);

    CHud other(host, canvas);
    host.serverMode = 1;
    other.Update(kFrame);
    EXPECT_EQ(other.GetPanel().m_Speed, 0);
}

// A computer server has the serving mode from the point's set-up and bounces
// the ball first: the panel stands until its serve motion starts.
TEST_F(HudPanel, StandsWhileAComputerServerBouncesTheBall)
{
    panel.m_Top = 380;
    host.pointStarted = true;
    host.serverMode = 5;
    host.serverBouncing = true;
    for (int i = 0; i < 120; ++i)
        hud.Update(kFrame);
    EXPECT_EQ(panel.m_Top, 380);
    EXPECT_EQ(panel.m_Speed, 0);
    host.serverBouncing = false;
    hud.Update(kFrame);
    EXPECT_EQ(panel.m_Speed, 8);
}

TEST_F(HudPanel, OnceTheMatchIsOverTheViewNoLongerAlternates)
{
    host.matchOver = 1;
    for (int i = 0; i < 60 * 20; ++i)
        hud.Update(kFrame);
    EXPECT_EQ(panel.m_Top, 380);
    EXPECT_EQ(panel.m_DoorHalfWidth, 315);
    EXPECT_EQ(panel.m_View, 1);
    EXPECT_GT(CHud::ViewTimer(), 0.0f);
}

// A finished match leaves the panel standing open on its games; the next
// court's panel rises from below the screen as the first match's did.
TEST_F(HudPanel, ANewCourtsPanelRisesFromBelowWhateverTheLastMatchLeft)
{
    host.matchOver = 1;
    for (int i = 0; i < 60 * 20; ++i)
        hud.Update(kFrame);
    panel.m_View = 2;
    ASSERT_EQ(panel.m_Top, 380);
    host.matchOver = 0;
    hud.ResetPanel();
    hud.Update(kFrame);
    EXPECT_EQ(panel.m_Top, 538);
    EXPECT_EQ(panel.m_View, 1);
    EXPECT_EQ(panel.m_DoorHalfWidth, 64);
    EXPECT_FLOAT_EQ(CHud::ViewTimer(), 5.0f - kFrame);
}

} // namespace
