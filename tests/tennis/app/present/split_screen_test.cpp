// The split-screen scene: its length, skipping it and its fade.
#include "CinematicFakes.h"
#include "SplitScreenScene.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the game around the split-screen scene, so that tests can set the match's state
// and see what the scene asks for. The scene reads the match, mode and view flags through the
// getters, and its requests end up in counters or last-value fields. Those last-value fields start
// at -1, so a later 0 or 1 proves that a call was made. A button press is used up by the first
// query that sees it, so a test must set it again for another press.
struct FakeSplitScreenHost : CSplitScreenHost {
    bool matchOver = false, exitRequested = false, endsChanged = false, held = false, paused = false;
    int gameMode = 0, endScene = 0;
    unsigned int sceneFlags = cinTWOVIEWS;
    bool button = false;
    int presses = 0, skips = 0, exits = 0, ballBoysHidden = -1, playersDetail = -1;

    bool IsMatchOver() override { return matchOver; }
    bool IsExitRequested() override { return exitRequested; }
    int GetGameMode() override { return gameMode; }
    bool HaveEndsChanged() override { return endsChanged; }
    int GetEndOfMatchScene() override { return endScene; }
    void ChooseSplitScreenScene() override {}
    unsigned int GetSceneFlags() override { return sceneFlags; }
    void ProcessReaction(float) override {}
    void SetBallBoysHidden(bool hidden) override { ballBoysHidden = hidden; }
    void SetOfficialsDetailLevel(int) override {}
    void SetPlayersState(int) override {}
    void SetPlayersDetailLevel(int level) override { playersDetail = level; }
    void ResetPlayersHeadAnim() override {}
    bool IsMatchHeld() override { return held; }
    bool IsPaused() override { return paused; }
    bool IsMenuFinished() override { return false; }
    void Resume() override {}
    void SetCurrentView(int) override {}
    void UpdateMenus(float) override {}
    void UpdateCrowd(float) override {}
    bool AnyButtonPressed() override
    {
        if (!button)
            return false;
        ++presses;
        button = false;
        return true;
    }
    void SkipToGame() override { ++skips; }
    void RequestExitCourt() override { ++exits; }
};

// The scene and its cinematic ask separate hosts, so a test with an end-of-match scene sets
// endScene on both. Members are declared in the order they depend on each other: the scene needs
// the cinematic, which needs its own host.
class SplitScreen : public ::testing::Test {
protected:
    FakeSplitScreenHost host;
    FakeCinematicHost match;
    CCinematic cinematic{match};
    CSplitScreenScene scene{host, cinematic};
};

// The length passed to Init counts only while the match goes on. Once it is over, 3.5 gives way to
// 16.5 or 22, according to the ending.
TEST_F(SplitScreen, DurationAndFlagsAtTheStart)
{
    struct Case {
        bool over;
        int mode, endScene;
        float duration;
        unsigned int flags;
    } cases[] = {{false, 0, 0, 3.5f, cinTWOVIEWS}, {true, 0, 1, 16.5f, cinMAINVIEW}, {true, 3, 0, 22.0f, cinTWOVIEWS}};
    for (const Case &c : cases) {
        host.matchOver = c.over;
        host.gameMode = c.mode;
        host.endScene = c.endScene;
        match.endScene = c.endScene;
        scene.Init(3.5f);
        EXPECT_TRUE(scene.IsOn());
        EXPECT_FLOAT_EQ(cinematic.GetTimeLeft(), c.duration);
        // The mask leaves out other flags the cinematic may carry, so only the choice of view is
        // compared.
        EXPECT_EQ(cinematic.GetFlags() & (cinTWOVIEWS | cinMAINVIEW), c.flags);
        scene.End();
        EXPECT_FALSE(scene.IsOn());
    }
}

TEST_F(SplitScreen, AButtonWithinThreeTenthsIsConsumedWithoutEndingTheScene)
{
    scene.Init(3.5f);
    host.button = true;
    scene.Update(0.1f);
    EXPECT_EQ(host.presses, 1);
    EXPECT_FALSE(scene.IsEndRequested());
    // These updates bring the scene to 0.3 seconds with no new press, showing that the early one
    // was not kept for later. The next press, in the fourth update, counts.
    scene.Update(0.1f);
    scene.Update(0.1f);
    EXPECT_FALSE(scene.IsEndRequested());
    host.button = true;
    scene.Update(0.1f);
    EXPECT_TRUE(scene.IsEndRequested());
    EXPECT_EQ(host.skips, 1);
}

TEST_F(SplitScreen, NoButtonEndsTheEndOfMatchScene)
{
    host.matchOver = true;
    host.endScene = 1;
    match.endScene = 1;
    scene.Init(3.5f);
    // A fresh press on every update for 10 seconds, which is still inside the scene's 16.5, so
    // running out of time plays no part.
    for (int i = 0; i < 100; ++i) {
        host.button = true;
        scene.Update(0.1f);
    }
    EXPECT_FALSE(scene.IsEndRequested());
    EXPECT_EQ(host.skips, 0);
}

TEST_F(SplitScreen, FadeOutAtTheEndOfAMatchLeavesTheCourt)
{
    host.matchOver = true;
    scene.Init(3.5f);
    scene.StartFadeOut(0);
    // Each update adds two levels, so 127 reach 254. The next would give 256 but is held at 255,
    // and only at that full level is the court left.
    for (int i = 0; i < 127; ++i)
        scene.Update(0.01f);
    EXPECT_EQ(scene.GetFadeLevel(), 254);
    EXPECT_EQ(host.exits, 0);
    scene.Update(0.01f);
    EXPECT_EQ(scene.GetFadeLevel(), 255);
    EXPECT_EQ(host.exits, 1);
}

// The fade that ended one match's winner's scene is not the next match's:
// the next scene runs until a fade of its own, which goes on from the
// application's level when that is already part way.
TEST_F(SplitScreen, AFadeThatLeftTheCourtDoesNotEndTheNextMatchsScene)
{
    host.matchOver = true;
    host.endScene = 1;
    match.endScene = 1;
    scene.Init(3.5f);
    scene.StartFadeOut(0);
    for (int i = 0; i < 128; ++i)
        scene.Update(0.01f);
    ASSERT_EQ(host.exits, 1);
    scene.End();

    scene.Init(3.5f);
    // Two seconds without a fade: the level must stay at 0 and the exit count at the first match's
    // 1.
    for (int i = 0; i < 200; ++i)
        scene.Update(0.01f);
    EXPECT_EQ(host.exits, 1) << "the next match's winner's scene left the court at once";
    EXPECT_EQ(scene.GetFadeLevel(), 0);
    scene.StartFadeOut(200);
    scene.StartFadeOut(0);  // a fade already running is not started again
    // From 200, 27 updates of two levels reach 254. Had the second StartFadeOut restarted the fade
    // from 0, the level would be only 54.
    for (int i = 0; i < 27; ++i)
        scene.Update(0.01f);
    EXPECT_EQ(scene.GetFadeLevel(), 254);
    EXPECT_EQ(host.exits, 1);
    scene.Update(0.01f);
    EXPECT_EQ(host.exits, 2);
}

TEST_F(SplitScreen, EndRestoresDetailUnlessTheMatchIsOver)
{
    host.endsChanged = true;
    scene.Init(3.5f);
    EXPECT_EQ(host.ballBoysHidden, 1);
    EXPECT_EQ(host.playersDetail, 2);
    scene.End();
    EXPECT_EQ(host.ballBoysHidden, 0);
    EXPECT_EQ(host.playersDetail, 0);
    // The time scale belongs to the cinematic, which outlives the scene, so it must be back to
    // normal once the scene has ended.
    EXPECT_FLOAT_EQ(cinematic.GetTimeScale(), 1.0f);
}

} // namespace
