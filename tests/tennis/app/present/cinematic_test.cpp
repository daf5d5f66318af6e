// The cinematic director on a fake match with a seeded generator.
#include "Cinematic.h"
#include "CinematicFakes.h"
#include "GameRand.h"
#include "TraceCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

// Runs the director with a seeded generator and a captured trace. Most of the cases start a scene
// through StartScene and then inspect the host; those that need the director itself afterwards
// build their own.
class Cinematic : public TraceCapture {
protected:
    void SetUp() override
    {
        TraceCapture::SetUp();
        gc_TraceSettings.m_Verbosity = 0;
    }
    // Starts a scene from a seed; returns the generator's next draw, which
    // shows how many draws the scene made.
    int StartScene(FakeCinematicHost &host, unsigned int seed, unsigned int flags = 0)
    {
        // The director lives only for this call, so what can be checked afterwards is what the
        // host recorded, the trace and the returned draw.
        CCinematic cinematic(host);
        cinematic.SetFlags(flags);
        // Seeding comes right before Start, so the draws that follow belong to the scene.
        GameSrand(seed);
        cinematic.Start();
        return GameRand();
    }
};

// The single-view choice, drawn from the generator in the director's order,
// on a court where every camera exists and the player's head is near.
std::vector<std::string> ExpectedSingleView(unsigned int seed, bool secondBoard, bool singles)
{
    GameSrand(seed);
    // Draws 95 to 99 pick the full-screen scoreboard. Returning at once matters, as the director
    // makes no further choice from the generator on this path.
    if (GameRand() % 100 >= 95)
        return {"SCORECAM"};
    // True for 71 to 99, so 29 of 100 values lead to one of TESTCAM0 to TESTCAM7. The camera
    // number takes a draw of its own.
    if (GameRand() % 100 > 70)
        return {"TESTCAM" + std::to_string(GameRand() % 8)};
    std::vector<std::string> names;
    // The draw stands before the test for a second board, so it is made either way. With the
    // operands swapped, a second board would skip it and shift the choices that follow.
    bool pip = GameRand() % 100 >= 90 && !secondBoard;
    if (pip)
        names.push_back("SCORECAM");
    // Doubles takes one more draw here. Its value doesn't affect the camera names, but leaving it
    // out would put the later draws out of step.
    if (!singles)
        GameRand();
    GameRand(), GameRand(), GameRand();   // the player camera's side, angle and shot
    names.push_back("CINEMATIC1");
    // The upper half of the range adds TESTCAM8 as a further switch after the player camera.
    if (GameRand() % 100 >= 50)
        names.push_back("TESTCAM8");
    return names;
}

TEST_F(Cinematic, CameraChoiceFollowsTheGenerator)
{
    // Counted so that the test fails if the seeds never reach one of these branches, instead of
    // passing without having tried it.
    int scorecamFull = 0, testcams = 0, pips = 0;
    for (bool singles : {true, false}) {
        for (unsigned int seed = 1; seed <= 300; ++seed) {
            FakeCinematicHost host;
            host.singles = singles;
            StartScene(host, seed);
            std::vector<std::string> expected = ExpectedSingleView(seed, false, singles);
            // Compares names and their order. ASSERT ends the test at the first wrong seed, which
            // the message names.
            ASSERT_EQ(host.Names(), expected) << "seed " << seed;
            scorecamFull += expected.size() == 1 && expected[0] == "SCORECAM";
            testcams += expected[0].rfind("TESTCAM", 0) == 0 && expected.size() == 1;
            // The picture-in-picture is recognised by its switch coming first and going to view 4.
            pips += expected.size() > 1 && host.switches[0].view == 4;
        }
    }
    EXPECT_GT(scorecamFull, 0);
    EXPECT_GT(testcams, 0);
    EXPECT_GT(pips, 0);
}

TEST_F(Cinematic, ASecondScoreboardRulesOutOnlyTheScorecamPictureInPicture)
{
    int scorecamFull = 0;
    for (unsigned int seed = 1; seed <= 300; ++seed) {
        FakeCinematicHost host;
        host.secondBoard = true;
        StartScene(host, seed);
        for (const CameraSwitch &s : host.switches)
            EXPECT_FALSE(s.view == 4 && s.name == "SCORECAM") << "seed " << seed;
        // The full-screen scoreboard must still turn up for some seed, so a director that dropped
        // SCORECAM altogether would fail.
        scorecamFull += host.Names() == std::vector<std::string>{"SCORECAM"};
    }
    EXPECT_GT(scorecamFull, 0);
}

TEST_F(Cinematic, SinglesTwoViewSplitFilmsTheFirstPlayersWithANarrowerFOV)
{
    // Start and end angles of the four shots, paired by index. Some values repeat between shots,
    // so start and end must be compared together.
    const float starts[4] = {0.35f, 0.28f, 0.35f, 0.25f};
    const float ends[4] = {0.25f, 0.2f, 0.25f, 0.45f};
    for (bool singles : {true, false}) {
        for (unsigned int seed = 1; seed <= 20; ++seed) {
            FakeCinematicHost host;
            host.singles = singles;
            StartScene(host, seed, cinTWOVIEWS);
            // The filmed players are checked only in singles; the cameras and angles are checked
            // in both.
            if (singles) {
                EXPECT_EQ(host.viewPlayer[2], 0);
                EXPECT_EQ(host.viewPlayer[3], 1);
            }
            EXPECT_EQ(host.switches, (std::vector<CameraSwitch>{{2, "CINEMATIC1"}, {3, "CINEMATIC2"}}));
            // Singles narrows both ends of the zoom, so the first shot runs from 0.21 to 0.15
            // instead of 0.35 to 0.25.
            float s = singles ? 0.6f : 1.0f;
            for (const char *name : {"CINEMATIC1", "CINEMATIC2"}) {
                const CCameraDef &def = *host.defs[name];
                // The shot is drawn at random, so each camera may match any row, but both of its
                // angles must come from that one row.
                bool matched = false;
                for (int shot = 0; shot < 4; ++shot)
                    matched |= def.GetFOVStart() == starts[shot] * s && def.GetFOVEnd() == ends[shot] * s;
                EXPECT_TRUE(matched) << name << " " << def.GetFOVStart();
                EXPECT_GE(def.GetNearClip(), 10.0f) << "a camera above 2 m clips near at 10";
                RwV3d pos = def.GetPosition();
                EXPECT_GT(pos.y, 2.0f);
            }
        }
    }
}

TEST_F(Cinematic, RepeatedMoodPlaysTheNeutralSequenceOnce)
{
    FakeCinematicHost host;
    host.mood = 0.3f;
    // One director serves the whole test, because the rule depends on what it last chose for each
    // slot.
    CCinematic cinematic(host);
    // An unchanged mood gives 0x800, then the neutral 0x200 in place of a repeat, then 0x800
    // again, as the last choice was by then the neutral one.
    EXPECT_EQ(cinematic.ChoosePlayerMode(0), 0x800);
    EXPECT_EQ(cinematic.ChoosePlayerMode(0), 0x200);
    EXPECT_EQ(cinematic.ChoosePlayerMode(0), 0x800);
    EXPECT_EQ(cinematic.ChoosePlayerMode(1), 0x800) << "each slot keeps its own";
    // Each mood leads to a different mode from the one before, so the rule against repeats doesn't
    // interfere. Two equal modes in a row would need another expected value.
    struct Case {
        float mood;
        int mode;
    } cases[] = {{0.9f, 0x1000}, {0.0f, 0x200}, {-0.3f, 0x100}, {-0.8f, 0x80}};
    for (const Case &c : cases) {
        host.mood = c.mood;
        EXPECT_EQ(cinematic.ChoosePlayerMode(2), c.mode) << c.mood;
    }
    EXPECT_TRUE(Contains("CCinematic ChoosePlayerMode: fMood = -0.80\n"));
}

TEST_F(Cinematic, SlowSequenceStretchesTheSceneAndFinishRestoresTheScale)
{
    FakeCinematicHost host;
    // The scene's 3.5 seconds at a speed of 0.35 take 3.5 / 0.35 = 10 seconds of real time.
    host.sequenceSpeed = 0.35f;
    CCinematic cinematic(host);
    cinematic.SetFlags(cinMAINVIEW);
    cinematic.SetDuration(3.5f);
    GameSrand(7);
    cinematic.Start();
    EXPECT_FLOAT_EQ(cinematic.GetTimeScale(), 0.35f);
    int frames = 0;
    // The limit of 2000 frames, over 33 seconds, ends the loop if the director never asks to stop;
    // the length check below then fails.
    while (host.endRequests == 0 && frames < 2000) {
        cinematic.Update(1.0f / 60.0f);
        ++frames;
    }
    // About 600 frames are expected, with two frames allowed for rounding and for the frame on
    // which the request is made.
    EXPECT_NEAR(frames / 60.0f, 10.0f, 2.0f / 60.0f);
    cinematic.Finish();
    EXPECT_FLOAT_EQ(cinematic.GetTimeScale(), 1.0f);
    EXPECT_EQ(host.stack, 0) << "the game camera popped back";
}

// The scene's length: its own time, cut short by its camera's count to the
// fade or by a player's sequence whose end ends the scene, each counted on
// from the scene's seconds so far; a negative answer is no end.
TEST_F(Cinematic, TheSceneLastsToTheFirstOfItsEnds)
{
    // Lengths as seen after one second: a camera count of 4 gives 1 + 4 = 5, and the nearer of two
    // sequences, 0.5, gives 1.5. A sequence with 30 seconds left would give 31, so the scene's own
    // 16.5 stands.
    struct Case {
        const char *name;
        float cameraFade;
        std::map<int, float> sceneEnds;
        float length;
    };
    const Case cases[] = {
        {"its own time", -1.0f, {}, 16.5f},
        {"the camera's count first", 4.0f, {}, 5.0f},
        {"a player's sequence first", 4.0f, {{0, 2.0f}, {1, 0.5f}}, 1.5f},
        {"a sequence ending after the time", -1.0f, {{1, 30.0f}}, 16.5f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeCinematicHost host;
        host.cameraFade = c.cameraFade;
        host.sceneEnds = c.sceneEnds;
        CCinematic cinematic(host);
        cinematic.SetFlags(cinMAINVIEW);
        cinematic.SetDuration(16.5f);
        GameSrand(3);
        cinematic.Start();
        cinematic.Update(1.0f);
        // The expected lengths include this second, so the test stops here if it wasn't counted.
        ASSERT_FLOAT_EQ(cinematic.GetElapsed(), 1.0f);
        EXPECT_FLOAT_EQ(cinematic.GetSceneLength(), c.length);
    }
}

TEST_F(Cinematic, MissingTestcam8IsTracedAndTheSceneGoesOn)
{
    bool traced = false;
    // Not every seed picks TESTCAM8, so seeds are tried until the message appears, 50 at most.
    for (unsigned int seed = 1; seed <= 50 && !traced; ++seed) {
        FakeCinematicHost host;
        // The host then answers null for this name, and the director must not switch to it.
        host.defs.erase("TESTCAM8");
        StartScene(host, seed);
        for (const CameraSwitch &s : host.switches)
            EXPECT_NE(s.name, "TESTCAM8");
        traced = Contains("ERROR ------------      TESTCAM8 DOES NOT EXIST\n");
    }
    EXPECT_TRUE(traced);
}

// A CAMERA.INF without one of the director's cameras: the scene runs without
// it, and the generator is drawn as often as with it.
TEST_F(Cinematic, MissingCamerasSkipTheirShotWithTheSameDraws)
{
    // Each row removes one camera from a scene that can use it: the single view, the two-view
    // split, or an ending, in singles or doubles.
    struct Case {
        const char *camera;
        unsigned int flags;
        int endScene;
        bool singles;
    } cases[] = {
        {"CINEMATIC1", 0, 0, true},          {"CINEMATIC1", 0, 0, false},
        {"CINEMATIC1", cinTWOVIEWS, 0, false}, {"CINEMATIC2", cinTWOVIEWS, 0, false},
        {"CINEMATIC2", cinTWOVIEWS, 0, true}, {"WINNINGCAM", 0, 1, true},
        {"WINNINGCAM", 0, -1, false},
    };
    for (const Case &c : cases) {
        for (unsigned int seed = 1; seed <= 40; ++seed) {
            // The same seed is played with the camera and without it. Equal next draws show that
            // the missing shot used up as many numbers, so later random choices in the match don't
            // change.
            FakeCinematicHost complete;
            complete.singles = c.singles;
            complete.endScene = c.endScene;
            int withCamera = StartScene(complete, seed, c.flags);

            FakeCinematicHost lacking;
            lacking.singles = c.singles;
            lacking.endScene = c.endScene;
            lacking.defs.erase(c.camera);
            int without = StartScene(lacking, seed, c.flags);
            EXPECT_EQ(without, withCamera) << c.camera << " seed " << seed;
            for (const CameraSwitch &s : lacking.switches)
                EXPECT_NE(s.name, c.camera);
            // A second director on the same host goes to Update and Render without Start, which
            // checks that neither depends on the missing definition. These calls carry no
            // expectation; getting through them is the check.
            CCinematic cinematic(lacking);
            cinematic.SetFlags(c.flags | cinMAINVIEW);
            cinematic.Update(0.1f);
            cinematic.Render();
        }
        // Looked for after the 40 seeds, since a single seed may choose a shot that doesn't use
        // the camera.
        EXPECT_TRUE(Contains(std::string("no camera ") + c.camera)) << c.camera;
    }
}

TEST_F(Cinematic, WinningCameraLooksAtTheWinnersOrTheLosers)
{
    // Scenes 1 and 2 film the winning team, scene -1 the losing one. The target kind is 16 for
    // team 0 and 17 for team 1, so scene -1 with team 0 winning gives 17 and player 1. Scene 1
    // alone starts at the narrow 0.15.
    struct Case {
        int scene, winner;
        float fovStart;
        int destKind, viewPlayer;
    } cases[] = {{1, 0, 0.15f, 16, 0}, {-1, 0, 0.95f, 17, 1}, {-1, 1, 0.95f, 16, 0}, {2, 1, 0.95f, 17, 1}};
    for (const Case &c : cases) {
        FakeCinematicHost host;
        host.endScene = c.scene;
        host.winningTeam = c.winner;
        CCinematic cinematic(host);
        GameSrand(3);
        cinematic.Start();
        const CCameraDef &def = *host.defs["WINNINGCAM"];
        EXPECT_EQ(def.GetType(), 31);
        EXPECT_FLOAT_EQ(def.GetFOVStart(), c.fovStart);
        EXPECT_EQ(def.GetDestKind(), c.destKind) << c.scene << " " << c.winner;
        EXPECT_EQ(host.viewPlayer[0], c.viewPlayer);
        EXPECT_EQ(host.switches.back(), (CameraSwitch{0, "WINNINGCAM"}));
        // No flags were set beforehand, so Start itself must have switched to the main view.
        EXPECT_TRUE(cinematic.GetFlags() & cinMAINVIEW);
    }
}

TEST_F(Cinematic, ArcadeLadderTrophyGoesToTheFirstHumanWinnerInDoubles)
{
    // Team 0 wins by default, so the holder is player 0 or partner 2. A human is preferred, and
    // with no human in the pair the first player takes the trophy.
    struct Case {
        bool human0, human2;
        int holder;
    } cases[] = {{true, false, 0}, {false, true, 2}, {false, false, 0}};
    for (const Case &c : cases) {
        FakeCinematicHost host;
        host.singles = false;
        host.endScene = 2;
        host.human[0] = c.human0;
        host.human[2] = c.human2;
        StartScene(host, 1);
        EXPECT_EQ(host.trophyHolder, c.holder);
        // The partner without the trophy is moved to x 1, z 3, whichever of the two it is.
        int other = c.holder == 0 ? 2 : 0;
        EXPECT_EQ((std::vector<float>{host.positions[other].x, host.positions[other].z}), (std::vector<float>{1, 3}));
    }
}

TEST_F(Cinematic, ChangeOfEndsSeatsThePlayersAndFilmsTheUmpire)
{
    FakeCinematicHost host;
    host.endsChanged = true;
    CCinematic cinematic(host);
    // Asks for two views to show that a change of ends overrides it: the flags afterwards must
    // equal the main view alone.
    cinematic.SetFlags(cinTWOVIEWS);
    cinematic.Start();
    EXPECT_EQ(cinematic.GetFlags(), cinMAINVIEW);
    EXPECT_EQ(host.Names(), std::vector<std::string>{"UMPIRECAM"});
    // The host's chairs are at x 6, z 2. Player 0 gets them as given, and player 1, from the other
    // end, gets z -2.
    EXPECT_EQ((std::vector<float>{host.positions[0].x, host.positions[0].z}), (std::vector<float>{6, 2}));
    EXPECT_EQ((std::vector<float>{host.positions[1].x, host.positions[1].z}), (std::vector<float>{6, -2}))
        << "the top end's chairs mirrored";
}

} // namespace

namespace {

TEST_F(Cinematic, EveryFigureOfADoublesEndingStandsInItsOwnPlace)
{
    // Each of the three endings is tried with either team winning, as the places depend on who
    // won.
    struct Case {
        int scene, winner;
    } cases[] = {{-1, 0}, {-1, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    for (const Case &c : cases) {
        FakeCinematicHost host;
        host.singles = false;
        host.endScene = c.scene;
        host.winningTeam = c.winner;
        // Players begin 100 apart, far from the court. One the scene forgets to place stays well
        // clear of the others, so a pair can be too close only through the places the scene gave.
        for (int p = 0; p < 4; ++p)
            host.positions[p] = {100.0f * (float)(p + 1), 0.0f, 0.0f};
        StartScene(host, 1);
        // The inner loop starts after the outer index, which gives the six pairs once each and
        // never compares a player with itself.
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b) {
                const float dx = host.positions[a].x - host.positions[b].x;
                const float dz = host.positions[a].z - host.positions[b].z;
                // Measured along the ground only, so a difference in height can't hide two figures
                // in the same place.
                EXPECT_GE(std::sqrt(dx * dx + dz * dz), 0.5f)
                    << "players " << a << " and " << b << " inside each other in scene " << c.scene << ", team "
                    << c.winner << " winning";
            }
    }
}

} // namespace
