// Replays: where they start, which camera films them, the corner camera's
// bounce zoom, pausing, and the recordings closed and reopened.
#include "Hud.h"
#include "GameRand.h"
#include "ReplayDirector.h"
#include "ReplayFakes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives a CReplayDirector through a fake host and checks what it did from the host's counters and
// lists. A test sets the host's times, ball and flags, calls BeginReplay, steps UpdateReplay by
// sixtieths of a second and, where the ending matters, calls ExitReplay. BeginReplay reads the
// game time and recording starts from the host, so these are set before it, while the ball, button
// and pause are changed between updates. The bounce flag and previous velocity are static in the
// director and outlive any one instance, so the fixture clears them before each test.
constexpr float kFrame = 1.0f / 60.0f;

class Replay : public ::testing::Test {
protected:
    void SetUp() override
    {
        CReplayDirector::BounceFlag() = false;
        CReplayDirector::PreviousVelocity() = {0, 0, 0};
    }
    FakeReplayHost host;
    // Declared after the host because its constructor takes the host: members are built in
    // declaration order and destroyed in reverse, so the host outlives the director.
    CReplayDirector replay{host};
};

// The start is the latest of the game time less three seconds and the recordings' own starts. With
// game time 10 the window opens at 7, and a player recorded only from 8 moves it to 8. With game
// time 2 it would open at -1, but the characters' start at 0 wins.
TEST_F(Replay, StartsAtMostThreeSecondsBackAndNoEarlierThanAnyRecording)
{
    struct Case {
        float gameTime, ballStart, playerStart, officialStart;
        float replayTime;
    } cases[] = {
        {10.0f, 2.0f, 1.0f, 0.0f, 7.0f},
        {10.0f, 2.0f, 8.0f, 0.0f, 8.0f},
        {10.0f, 2.0f, 1.0f, 8.5f, 8.5f},
        {10.0f, 9.0f, 1.0f, 0.0f, 9.0f},
        {2.0f, -1.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        FakeReplayHost h;
        h.gameTime = c.gameTime;
        h.ballStart = c.ballStart;
        h.characterStart[2] = c.playerStart;
        // Characters share one index range: 0 to 3 are players and officials follow from 4, so
        // this is official 3.
        h.characterStart[4 + 3] = c.officialStart;
        CReplayDirector r(h);
        r.BeginReplay();
        EXPECT_TRUE(r.IsReplaying());
        EXPECT_FLOAT_EQ(r.GetReplayTime(), c.replayTime) << c.gameTime << " " << c.playerStart;
        EXPECT_FLOAT_EQ(h.ballSeek, c.replayTime);
        EXPECT_FLOAT_EQ(h.seekTime[2], c.replayTime);
        EXPECT_EQ(h.switches, std::vector<std::string>{"Replay Cam"});
    }
}

// A replay that cannot run must leave nothing behind: the match is not held, the camera stack is
// level, no camera was switched to, and the game is skipped on exactly once.
TEST_F(Replay, EndsAtOnceWhenNothingIsLeftToShow)
{
    struct Case {
        const char *name;
        float characterStart;
        bool replayCam;
    } cases[] = {{"start not before the game time", 10.0f, true}, {"no Replay Cam", 0.0f, false}};
    for (const Case &c : cases) {
        FakeReplayHost h;
        h.characterStart[0] = c.characterStart;
        if (!c.replayCam)
            h.defs.erase("Replay Cam");
        CReplayDirector r(h);
        r.BeginReplay();
        EXPECT_FALSE(r.IsReplaying()) << c.name;
        EXPECT_FALSE(r.IsMatchHeld()) << c.name;
        EXPECT_EQ(h.skips, 1) << c.name;
        EXPECT_EQ(h.stack, 0) << c.name;
        EXPECT_TRUE(h.switches.empty()) << c.name;
    }
}

TEST_F(Replay, RecordingsAreClosedOnceAndReopenedAtTheEnd)
{
    host.present[1] = false;      // an empty player slot
    host.present[4 + 2] = false;  // a missing line judge
    replay.BeginReplay();
    EXPECT_EQ(host.ballEnds, 1);
    for (int c = 0; c < 4 + FakeReplayHost::kOfficials; ++c) {
        // Closing covers every present character, including the official who gets no replay slot.
        int expected = host.present[c] ? 1 : 0;
        EXPECT_EQ(host.finished[c], expected) << c;
    }
    // Thirteen official slots: the 14 present officials beyond the umpire's
    // 13th are not replayed.
    EXPECT_EQ(host.begun[4 + 14], 0);
    // With official 2 missing, officials 0, 1 and 3 to 13 make thirteen, so number 13 takes the
    // last slot and 14 is left out.
    EXPECT_EQ(host.begun[4 + 13], 1);
    EXPECT_TRUE(replay.IsMatchHeld());

    replay.ExitReplay();
    EXPECT_EQ(host.ballReopened, 1);
    for (int c = 0; c < 4 + FakeReplayHost::kOfficials; ++c) {
        // Official 14 was closed but never begun, so it must be neither reopened nor ended.
        int expected = host.present[c] && c != 4 + 14 ? 1 : 0;
        EXPECT_EQ(host.reopened[c], expected) << c;
        EXPECT_EQ(host.ended[c], expected) << c;
    }
    EXPECT_FALSE(replay.IsReplaying());
    EXPECT_EQ(host.stack, 0);
    EXPECT_EQ(host.skips, 1);
}

TEST_F(Replay, SmashIsFilmedCloseInSlowMotionThenByTheCornerCamera)
{
    host.shotFlags = rpSMASHSHOT;
    GameSrand(42);
    replay.BeginReplay();
    ASSERT_EQ(host.switches, std::vector<std::string>{"CINEMATIC1"});
    EXPECT_FLOAT_EQ(replay.GetReplayTime(), 8.0f);
    EXPECT_FLOAT_EQ(replay.GetSlowMotionEnd(), 8.65f);

    // The camera placed by the seeded draws around the hitter (slot 1, court end 180).
    GameSrand(42);
    // The three draws must stay in this order, side, spread, shot, because the test repeats the
    // director's sequence from the same seed; swapping two would predict another camera.
    int plus = GameRand() & 1;
    int spread = 5 + GameRand() % 30;
    int shot = GameRand() % 4;
    const float heights[4] = {4.2f, 3.7f, 3.6f, 3.9f};
    const float starts[4] = {0.4f, 0.38f, 0.39f, 0.31f};
    // The spread is 5 to 34 degrees to either side of 180. For example, plus with a spread of 10
    // gives 190 degrees, which puts the camera near x = 0.13 and z = 5.08.
    float a = (180.0f + (plus ? spread : -spread)) * 3.14159265358979f / 180.0f;
    const CCameraDef &def = *host.defs["CINEMATIC1"];
    EXPECT_EQ(def.GetDestKind(), 11);
    EXPECT_NEAR(def.GetPosition().x, 1.0f + 5.0f * std::sin(a), 1e-4f);
    EXPECT_NEAR(def.GetPosition().y, heights[shot], 1e-4f);
    EXPECT_NEAR(def.GetPosition().z, 10.0f + 5.0f * std::cos(a), 1e-4f);
    EXPECT_FLOAT_EQ(def.GetFOVStart(), starts[shot]);
    EXPECT_FLOAT_EQ(def.GetNearClip(), 0.25f);

    // Slow motion: a third slower; the second pass is asked for at the hit + 0.15.
    replay.UpdateReplay(kFrame);
    EXPECT_FLOAT_EQ(replay.GetReplayTime(), 8.0f + kFrame * 0.8f / 1.5f);
    int frames = 1;
    // The frame cap ends the loop if the request never comes. At about 0.0089 of replay time per
    // frame, the 0.65 from 8.0 to 8.65 takes 74 frames.
    while (host.replayRequests == 0 && frames < 1000) {
        replay.UpdateReplay(kFrame);
        ++frames;
    }
    EXPECT_EQ(host.replayRequests, 1);
    EXPECT_NEAR(frames * kFrame * 0.8f / 1.5f, 0.65f, kFrame);

    replay.BeginReplay();
    EXPECT_TRUE(replay.IsSecondPass());
    EXPECT_EQ(host.switches.back(), "Replay Cam");
    // The hit at 8.5 less 0.15, so the two passes overlap around the hit.
    EXPECT_FLOAT_EQ(replay.GetReplayTime(), 8.35f);
    EXPECT_FLOAT_EQ(replay.GetSlowMotionEnd(), 0.0f);
    EXPECT_EQ(host.ballEnds, 1) << "recordings closed once";
    EXPECT_EQ(host.stack, 1) << "the first pass's camera dropped";
}

TEST_F(Replay, SmashTimesOutsideTheWindowFallBackToTheCornerCamera)
{
    struct Case {
        // The values are in the order start, end, hit. The window runs from 7 to 10, so the first
        // row starts too early, the second ends too late and the third has its hit exactly on the
        // end. The last row's times would do, but the host reports them as not found.
        CReplayShotTimes times;
        bool found;
    } cases[] = {
        {{6.0f, 9.0f, 8.5f}, true},    // starts before the replay window
        {{8.0f, 10.5f, 8.5f}, true},   // ends after the game time
        {{8.0f, 9.0f, 9.0f}, true},    // hit not strictly inside
        {{8.0f, 9.0f, 8.5f}, false},
    };
    for (const Case &c : cases) {
        FakeReplayHost h;
        h.shotFlags = rpSMASHSHOT;
        h.shotTimes = c.times;
        h.shotTimesFound = c.found;
        CReplayDirector r(h);
        r.BeginReplay();
        EXPECT_EQ(h.switches, std::vector<std::string>{"Replay Cam"}) << c.times.m_Start;
        EXPECT_FLOAT_EQ(r.GetReplayTime(), 7.0f);
        EXPECT_FLOAT_EQ(h.defs["CINEMATIC1"]->GetNearClip(), 0.25f) << "changes to CINEMATIC1 stay";
    }
    // The smash camera needs no Replay Cam.
    FakeReplayHost h;
    h.shotFlags = rpSMASHSHOT;
    h.defs.erase("Replay Cam");
    CReplayDirector r(h);
    r.BeginReplay();
    EXPECT_TRUE(r.IsReplaying());
}

TEST_F(Replay, CornerCameraSlowsAndZoomsAtTheBounceWithoutSnapping)
{
    replay.BeginReplay();
    CCameraDef &def = *host.defs["Replay Cam"];
    EXPECT_EQ(def.GetDestKind(), 3);
    EXPECT_EQ((std::vector<float>{def.GetPosition().x, def.GetPosition().y, def.GetPosition().z}),
              (std::vector<float>{10.0f, 3.0f, -18.0f}));
    // Raised only after BeginReplay has taken its start from the earlier game time, so the
    // replay's end lies far beyond the updates below.
    host.gameTime = 1000.0f;

    // The ball comes down and bounces.
    host.ballPosition = {0.0f, 0.0f, 0.0f};
    host.floorCollision = true;
    // Taken before the first update, so a jump on the very first frame is caught too.
    float last = def.GetCurrentFOV();
    for (int i = 0; i < 120; ++i) {
        replay.UpdateReplay(kFrame);
        float fov = def.GetCurrentFOV();
        EXPECT_GT(fov, 0.0f) << i;
        // The field of view may change by at most 2 per second of playback at speed 0.8, about
        // 0.027 a frame.
        EXPECT_LE(std::fabs(fov - last), 2.0f * kFrame * 0.8f + 1e-6f) << "no snap at frame " << i;
        last = fov;
    }
    EXPECT_FLOAT_EQ(replay.GetPlaybackSpeed(), 0.3f);
    EXPECT_NEAR(def.GetCurrentFOV() - def.GetFOVEnd(), 0.12f, 1e-5f);

    // It rises above 1 m: back to full speed and the wide view.
    host.ballPosition = {0.0f, 1.2f, 0.0f};
    for (int i = 0; i < 120; ++i)
        replay.UpdateReplay(kFrame);
    EXPECT_FLOAT_EQ(replay.GetPlaybackSpeed(), 0.8f);
    EXPECT_NEAR(def.GetCurrentFOV(), 0.2f, 1e-5f);
}

TEST_F(Replay, PauseFreezesPlaybackButNotTheOverlay)
{
    replay.BeginReplay();
    float start = replay.GetReplayTime();
    host.paused = true;
    for (int i = 0; i < 10; ++i)
        replay.UpdateReplay(kFrame);
    // Compared exactly, since a paused replay must not drift at all, while the overlay still gets
    // one step per update.
    EXPECT_EQ(replay.GetReplayTime(), start);
    EXPECT_EQ(host.exitRequests, 0);
    ASSERT_EQ(host.hudSteps.size(), 10u);
    EXPECT_FLOAT_EQ(host.hudSteps[0], kFrame * 0.8f);
}

TEST_F(Replay, EndRequests)
{
    // Several rows come in pairs that show where a rule stops. A ball at x = -4 behind the
    // baseline ends the replay, but at x = -2.5, with the same height and depth, it does not.
    struct Case {
        const char *name;
        bool button;
        RwV3d ball;
        bool dataLeft;
        int frames;
        bool ends;
    } cases[] = {
        {"button within the skip delay", true, {0, 1.5f, 0}, true, 10, false},
        {"button after the skip delay", true, {0, 1.5f, 0}, true, 70, true},
        {"ball come to a ball boy behind the baseline", false, {-4.0f, 0.2f, -12.5f}, true, 1, true},
        {"ball come to a line judge behind the other baseline", false, {2.5f, 1.5f, 13.0f}, true, 1, true},
        {"high ball past the baseline over a line judge", false, {2.0f, 3.5f, 13.2f}, true, 1, false},
        {"ball beyond a ball boy's reach", false, {-2.5f, 0.2f, -12.5f}, true, 1, false},
        {"ball on the baseline beside a ball boy", false, {-4.0f, 0.2f, -11.95f}, true, 1, false},
        {"ball crossing the net beside the net's ball boy", false, {4.0f, 1.0f, 0.0f}, true, 1, false},
        {"ball far out across", false, {7.5f, 1.5f, 0}, true, 1, true},
        {"ball far out along", false, {0, 1.5f, -15.5f}, true, 1, true},
        {"data exhausted", false, {0, 1.5f, 0}, false, 1, true},
    };
    for (const Case &c : cases) {
        FakeReplayHost h;
        // The window opens at 997 and the longest row plays under one second of it, so reaching
        // the game time cannot be what asks for the end.
        h.gameTime = 1000.0f;
        h.ballStart = 990.0f;
        CReplayDirector r(h);
        r.BeginReplay();
        h.button = c.button;
        h.ballPosition = c.ball;
        h.dataLeft = c.dataLeft;
        for (int i = 0; i < c.frames; ++i)
            r.UpdateReplay(kFrame);
        // The fake only counts requests, so a row that runs many frames may ask more than once;
        // what matters is whether it asked at all.
        EXPECT_EQ(h.exitRequests > 0, c.ends) << c.name;
    }
}

// These two endings replace the plain skip to the next point, so the skip count must stay at zero;
// a skip as well would move the match on twice.
TEST_F(Replay, ExitLeadsToChangeOfEndsMatchEndOrTheNextPoint)
{
    replay.BeginReplay();
    // Set after the replay began, so ExitReplay has to read it at the end rather than rely on a
    // value taken at the start.
    host.endsChanged = true;
    replay.ExitReplay();
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0], (std::vector<float>{0, (float)hudCHANGEENDS, 0, 200, 1.5f}));
    EXPECT_EQ(host.splitRequests, 1);
    EXPECT_EQ(host.skips, 0);

    FakeReplayHost h;
    h.matchOver = true;
    CReplayDirector r(h);
    r.BeginReplay();
    r.ExitReplay();
    EXPECT_EQ(h.fades, 1);
    EXPECT_EQ(h.winnerState, 21);
    EXPECT_EQ(h.skips, 0);
}

} // namespace
