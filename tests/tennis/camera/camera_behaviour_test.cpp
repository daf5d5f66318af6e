// Camera behaviours on fake hosts with fixed steps: timed and spline-end
// switches, the end of a game, the bearing limit, ramps and glides, objects
// followed, the default broadcast cameras, the stack, the default camera
// choice, the camera button and the events run on entering and leaving.
#include "CameraTestFixture.h"

#include <cmath>

namespace {

class CameraBehaviourTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        ASSERT_TRUE(m_Camera->Create(nullptr, nullptr, 0));
    }
    // Loads the text and enters the named camera on view 0.
    void Enter(const std::string &text, const char *name)
    {
        ASSERT_TRUE(ReadInf("SPLINE CAMPAN\n" + text));
        m_Camera->SetCamera(name, false, 1, true);
        ASSERT_NE(m_Camera->GetCurrentCameraDef(), nullptr);
    }
    const char *Current() const
    {
        CCameraDef *def = m_Camera->GetCurrentCameraDef();
        return def != nullptr && def->GetName() != nullptr ? def->GetName() : "";
    }
    RwV3d Position() const
    {
        RwV3d position;
        m_Camera->GetPosition(&position);
        return position;
    }
    RwV3d At() const
    {
        RwV3d at;
        m_Camera->GetAt(&at);
        return at;
    }
    void Run(int updates, float dt)
    {
        for (int i = 0; i < updates; i++)
            m_Camera->Process(dt);
    }
};

void ExpectNear(const RwV3d &actual, const RwV3d &expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CameraBehaviourTest, TimedSwitchesCountSixtiethsAfterEntering)
{
    Enter("CAMERA NAME A FIXED POSITION 0 2 -10 FOV 1 1 1 SWITCH 60 B END\n"
          "CAMERA NAME B FIXED POSITION 0 2 10 FOV 1 1 1 SWITCH 0 A END",
          "A");
    EXPECT_STREQ(Current(), "A");  // the update of dt 0 on entering does not switch
    Run(60, 1.0f / 60.0f);
    EXPECT_STREQ(Current(), "A");
    Run(1, 1.0f / 60.0f);
    EXPECT_STREQ(Current(), "B");
    EXPECT_NEAR(Position().z, 10.0f, 1e-5f);  // B placed the view at once
    Run(1000, 1.0f / 60.0f);
    EXPECT_STREQ(Current(), "B");  // SWITCH 0 never switches by time
}

TEST_F(CameraBehaviourTest, SplineCamerasRunThroughInDurationOverFiftySeconds)
{
    struct Case {
        const char *text;
        const char *after;  // the camera after 2 s
    };
    const Case cases[] = {
        {"CAMERA NAME A SPLINEFIXED POSITION CAMPAN 100 DESTPOSITION 0 1 0 FOV 1 1 1 SWITCH POSSPLINEEND B END\n"
         "CAMERA NAME B FIXED POSITION 0 2 10 FOV 1 1 1 END",
         "B"},
        {"CAMERA NAME A SPLINEFIXED POSITION CAMPAN 100 DESTPOSITION 0 1 0 FOV 1 1 1 END", "A"},
        {"CAMERA NAME A FIXEDSPLINE POSITION 0 5 -30 DESTPOSITION CAMPAN 100 FOV 1 1 1 SWITCH DESTSPLINEEND B END\n"
         "CAMERA NAME B FIXED POSITION 0 2 10 FOV 1 1 1 END",
         "B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Enter(c.text, "A");
        Run(7, 0.25f);
        EXPECT_STREQ(Current(), "A");
        Run(1, 0.25f);
        EXPECT_STREQ(Current(), c.after);
        if (std::string(c.after) == "A") {
            // Without a switch the camera holds at the spline's last point.
            Run(4, 0.25f);
            ExpectNear(Position(), RwV3d{9, 5, -19.5f});  // the demo pan's last point
        }
    }
}

TEST_F(CameraBehaviourTest, EndGameFadesOutAndThenHoldsTheCamera)
{
    Enter("CAMERA NAME A FIXED POSITION 0 2 -10 DESTPOSITION 0 1 0 DESTXYZ 0 2 10 100 FOV 1 1 1 ENDGAME 120 END",
          "A");
    Run(4, 0.5f);  // 120 sixtieths: not yet
    EXPECT_EQ(m_App.m_FadeOuts, 0);
    const RwV3d held = Position();
    Run(1, 0.5f);
    EXPECT_EQ(m_App.m_FadeOuts, 1);
    Run(3, 0.5f);
    EXPECT_EQ(m_App.m_FadeOuts, 4);  // repeated on every later update
    ExpectNear(Position(), held);    // the glide no longer moves the view
}

TEST_F(CameraBehaviourTest, BearingLimitMovesTheLookAtPointAtTheSameDistance)
{
    struct Case {
        float bearing;  // of the camera seen from the look-at point, degrees
        float limited;
    };
    const Case cases[] = {{45.0f, 30.0f}, {-45.0f, -30.0f}, {20.0f, 20.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bearing);
        const float radians = c.bearing / 57.29578f;
        const std::string text = "CAMERA NAME Y FIXED POSITION " + std::to_string(10.0f * std::sin(radians)) +
                                 " 2 " + std::to_string(10.0f * std::cos(radians)) +
                                 " DESTPOSITION 0 2 0 FOV 1 1 1 YANGLELIMIT 30 -30 END";
        Enter(text, "Y");
        const RwV3d at = At();
        const float limited = c.limited / 57.29578f;
        ExpectNear(at, RwV3d{-std::sin(limited), 0.0f, -std::cos(limited)}, 1e-3f);
        const RwV3d lookAt{Position().x + at.x * 10.0f, 2.0f, Position().z + at.z * 10.0f};
        EXPECT_NEAR(std::hypot(Position().x - lookAt.x, Position().z - lookAt.z), 10.0f, 1e-3f);
    }
}

TEST_F(CameraBehaviourTest, FOVRampTakesItsUpdatesWhateverTheFrameRate)
{
    for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.2f}) {
        SCOPED_TRACE(dt);
        Enter("CAMERA NAME F FIXED POSITION 0 2 -10 DESTPOSITION 0 1 0 FOV 0.5 1.0 10 END", "F");
        CCameraDef *def = m_Camera->GetCurrentCameraDef();
        Run(8, dt);  // with the entering update: 9 steps
        EXPECT_LT(def->GetCurrentFOV(), 1.0f);
        Run(1, dt);
        EXPECT_FLOAT_EQ(def->GetCurrentFOV(), 1.0f);
        Run(1, dt);
        EXPECT_FLOAT_EQ(m_Camera->GetViewFOV(0), 1.0f);
    }
}

TEST_F(CameraBehaviourTest, FOVSetNowEveryFrameKeepsItsValue)
{
    Enter("CAMERA NAME R FIXED POSITION 0 2 -10 DESTPOSITION 0 1 0 FOV 1.0 1.0 1 END", "R");
    CCameraDef *def = m_Camera->GetCurrentCameraDef();
    for (float fov : {1.2f, 0.3f}) {
        for (int i = 0; i < 5; i++) {
            def->SetFOVNow(fov, true);
            m_Camera->Process(1.0f / 60.0f);
            EXPECT_FLOAT_EQ(def->GetCurrentFOV(), fov);
            EXPECT_FLOAT_EQ(m_Camera->GetViewFOV(0), fov);
        }
    }
}

TEST_F(CameraBehaviourTest, GlidesAndRampsStepOncePerUpdate)
{
    struct Case {
        const char *glide;
        int updates;  // after entering
        RwV3d position;
        RwV3d destination;
        float fov;
    };
    const Case cases[] = {
        // DESTXYZ stops the camera at its target.
        {"DESTXYZ 0 2 -6 4 FOV 0.5 0.5 1", 10, {0, 2, -6}, {0, 1, 0}, 0.5f},
        // DESTAT keeps moving the look-at point past its target.
        {"DESTAT 0 1 4 4 FOV 0.5 0.5 1", 10, {0, 2, -10}, {0, 1, 10}, 0.5f},
        // Time 0: at the target at the next update, and there it stays.
        {"DESTXYZ 0 2 -4 0 FOV 0.5 0.8 0", 3, {0, 2, -4}, {0, 1, 0}, 0.8f},
        {"DESTAT 0 1 3 0 FOV 0.5 0.5 1", 3, {0, 2, -10}, {0, 1, 3}, 0.5f},
        // A zero distance over time 0 changes nothing.
        {"DESTXYZ 0 2 -10 0 DESTAT 0 1 0 0 FOV 0.5 0.5 0", 3, {0, 2, -10}, {0, 1, 0}, 0.5f},
        // A negative time still heads for the end.
        {"FOV 0.5 1.0 -5", 3, {0, 2, -10}, {0, 1, 0}, 1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.glide);
        Enter(std::string("CAMERA NAME G FIXED POSITION 0 2 -10 DESTPOSITION 0 1 0 ") + c.glide + " END", "G");
        Run(c.updates - 1, 1.0f / 60.0f);
        CCameraDef *def = m_Camera->GetCurrentCameraDef();
        ExpectNear(def->GetPosition(), c.position);
        ExpectNear(def->GetDestination(), c.destination);
        EXPECT_FLOAT_EQ(def->GetCurrentFOV(), c.fov);
        EXPECT_TRUE(std::isfinite(Position().x) && std::isfinite(At().z));
    }
}

TEST_F(CameraBehaviourTest, ObjectsPlaceTheCameraAndItsLookAtPoint)
{
    FakeCameraPlayer first("First", RwV3d{1, 1.8f, -11});
    FakeCameraPlayer second("Second", RwV3d{-2, 1.7f, 12});
    m_Game.m_Players[0][0] = &first;
    m_Game.m_Players[1][0] = &second;
    m_Game.m_HasBall = true;
    m_Game.m_Ball = RwV3d{3, 1, 4};
    m_Court.m_HasUmpire = true;
    m_Court.m_Umpire = RwV3d{-7, 0, 0.5f};
    m_App.m_ReplayBall = RwV3d{-3, 2, -4};
    struct Case {
        const char *text;
        bool replaying;
        RwV3d position;
        RwV3d lookAt;
        ICameraPlayer *viewPlayer;
    };
    const Case cases[] = {
        {"OBJECT POSITION PLAYER1 DESTPOSITION BALL", false, {1, 1.9f, -11}, {3, 1, 4}, nullptr},
        {"OBJECT POSITION PLAYER1 DESTPOSITION BALL", true, {1, 1.9f, -11}, {-3, 2, -4}, nullptr},
        {"OBJECT POSITION UMPIRECHAIR DESTPOSITION PLAYER2", false, {-7, 1, 0.5f}, {-2, 1.4f, 12}, &second},
        {"OBJECT POSITION BALL DESTPOSITION TEAMTOP", false, {3, 1, 4}, {-2, 1.5f, 12}, nullptr},
        {"OBJECT POSITION TEAM2 DESTPOSITION UMPIRE", false, {-2, 1.5f, 12}, {-7, 0, 0.5f}, nullptr},
        // Target kinds without a behaviour: the camera at the origin, the look-at point kept.
        {"OBJECT POSITION ACTIVEPLAYER DESTPOSITION BALL", false, {0, 0, 0}, {3, 1, 4}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        m_App.m_Replaying = c.replaying;
        Enter(std::string("CAMERA NAME O ") + c.text + " FOV 1 1 1 END", "O");
        ExpectNear(Position(), c.position);
        ExpectNear(m_Camera->GetCurrentCameraDef()->GetLookAt(), c.lookAt);
        EXPECT_EQ(m_App.m_ViewPlayers[0], c.viewPlayer);
    }
    EXPECT_TRUE(Contains("Camera: destination player is Second\n"));
}

TEST_F(CameraBehaviourTest, DefaultBroadcastCameraJumpsOnACutThenGlides)
{
    m_Game.m_Perfect = RwV3d{4, 6, -20};
    m_Game.m_PerfectFOV = 0.5f;
    Enter("CAMERA NAME MAIN1 DEFAULT1 MODE PLAYER POSITION 0 1 -2 FOV 0.1 0.1 1 YANGLELIMIT 1 -1 END", "MAIN1");
    ASSERT_FALSE(m_Game.m_PerfectModes.empty());
    EXPECT_EQ(m_Game.m_PerfectModes.back(), 5);
    EXPECT_FALSE(m_Camera->IsCut());
    ExpectNear(Position(), RwV3d{4, 7, -22});
    EXPECT_FLOAT_EQ(m_Camera->GetViewFOV(0), 0.6f);  // the ideal field plus FOV start
    // Looks at the far baseline's point, whatever the bearing limit says.
    RwV3d expected{0.0f - 4.0f, (-22.0f - 6.3f) * 0.112f - 7.0f, 6.3f + 22.0f};
    RwV3d direction;
    RwV3dNormalize(&direction, &expected);
    ExpectNear(At(), direction);

    m_Game.m_Perfect = RwV3d{24, 6, -20};
    m_Camera->Process(1.0f / 60.0f);
    EXPECT_NEAR(Position().x, 5.0f, 1e-4f);  // a twentieth of the way
}

// A default camera whose mode the game state has no placement for (the
// practice camera's; the rally camera's with one team on court) stays where
// the view was, field of view and all, update after update; once there is a
// placement it takes it at once, as on entering.
TEST_F(CameraBehaviourTest, DefaultCameraWithoutAPlacementStaysUntilItHasOne)
{
    struct SCase {
        const char *kind;
        int mode;
    } cases[] = {{"DEFAULT1", 5}, {"DEFAULT2", 6}, {"DEFAULT4", 8}, {"DEFAULTPRAC", 12}};
    for (const SCase &c : cases) {
        SCOPED_TRACE(c.kind);
        m_Game.m_PerfectAnswers = false;
        m_Game.m_PerfectModes.clear();
        Enter(std::string("CAMERA NAME FIX FIXED POSITION 3 4 5 DESTPOSITION 0 0 0 FOV 0.45 0.45 1 END\n") +
                  "CAMERA NAME CAM " + c.kind + " MODE PLAYER POSITION 1 5 9 FOV 0.5 0.5 1 END",
              "FIX");
        const RwV3d at = At();
        const float fov = m_Camera->GetViewFOV(0);
        m_Camera->SetCamera("CAM", false, 1, true);
        ASSERT_FALSE(m_Game.m_PerfectModes.empty());
        EXPECT_EQ(m_Game.m_PerfectModes.back(), c.mode);
        for (int update = 0; update < 3; update++) {
            ExpectNear(Position(), RwV3d{3, 4, 5});
            ExpectNear(At(), at);
            EXPECT_FLOAT_EQ(m_Camera->GetViewFOV(0), fov);
            m_Camera->Process(1.0f / 60.0f);
        }
        m_Game.m_PerfectAnswers = true;
        m_Game.m_Perfect = RwV3d{-2, 6, -20};
        m_Camera->Process(1.0f / 60.0f);
        EXPECT_NEAR(Position().y, c.mode == 8 ? 6.0f + 5.0f + m_Game.m_PerfectExtra * 10.0f * -0.379435f : 11.0f, 1e-4f)
            << "the placement taken as on entering";
    }
}

TEST_F(CameraBehaviourTest, StackHoldsTenCameras)
{
    Enter("CAMERA NAME A FIXED POSITION 0 2 -10 FOV 1 1 1 CLIP 1.5 250 ONEXIT HIDEPLAYERS END END", "A");
    for (int i = 0; i < 10; i++)
        m_Camera->PushCamera();
    EXPECT_EQ(m_Camera->GetStackDepth(), 10);
    EXPECT_FALSE(Contains("PUSH: UNABLE"));
    m_Camera->PushCamera();
    EXPECT_EQ(m_Camera->GetStackDepth(), 10);
    EXPECT_TRUE(Contains("PUSH: UNABLE TO SAVE CURRENT CAMERA\n"));
    EXPECT_EQ(m_Court.m_Calls.size(), 10u);  // ONEXIT ran for each push that was kept
    for (int depth = 9; depth >= 0; depth--)
        EXPECT_EQ(m_Camera->PopCamera(true), depth);
    EXPECT_EQ(RwCameraGetNearClipPlane(m_Camera->GetCamera(0)), 1.5f);
    EXPECT_EQ(m_Camera->PopCamera(false), 0);
    EXPECT_EQ(m_Camera->PopCamera(false), 0);
}

TEST_F(CameraBehaviourTest, SelectDefaultCameraTakesMain4InDoubles)
{
    const std::string text = "CAMERA NAME CUT FIXED MODE INTRO FOV 1 1 1 END\n"
                             "CAMERA NAME P1 FIXED MODE PLAYER FOV 1 1 1 END\n"
                             "CAMERA NAME MAIN4 FIXED MODE PLAYER FOV 1 1 1 END\n";
    struct Case {
        bool singles;
        const char *chosen;
    };
    for (const Case &c : {Case{true, "P1"}, Case{false, "MAIN4"}}) {
        m_Game.m_Singles = c.singles;
        Enter(text, "CUT");
        m_Camera->SelectDefaultCamera();
        EXPECT_STREQ(Current(), c.chosen);
        EXPECT_TRUE(m_Camera->IsCut());
        m_Camera->SetCut(false);
        m_Camera->SelectDefaultCamera();  // already a PLAYER camera: nothing
        EXPECT_FALSE(m_Camera->IsCut());
    }
    // The demo doubles file.
    ASSERT_TRUE(ReadInf(DemoCameraInf(true)));
    m_Camera->SetCamera("SCORECAM", false, 1, false);
    m_Camera->SelectDefaultCamera();
    EXPECT_STREQ(Current(), "MAIN4");
}

// The close camera of a cut scene or a smash replay hides the score panel
// and the players' marks (the serve meter); a scene ended early takes it
// off the stack, which runs no leaving events of it. Each camera the demo
// matches are played under shows them again when it is given back.
TEST_F(CameraBehaviourTest, DemoMatchCamerasShowTheMarksAgainAfterACutSceneTakenOffTheStack)
{
    auto last = [this](const std::string &what) {
        for (auto call = m_App.m_Calls.rbegin(); call != m_App.m_Calls.rend(); ++call)
            if (call->find(what) != std::string::npos)
                return *call;
        return std::string();
    };
    for (bool doubles : {false, true}) {
        ASSERT_TRUE(ReadInf(DemoCameraInf(doubles)));
        int played = 0;
        for (const CDemoCamera &camera : DemoCameraTable()) {
            CCameraDef *def = m_Camera->FindCameraDef(camera.m_Name);
            if (def == nullptr || def->GetMode() != CAMERA_MODE_PLAYER)
                continue;
            SCOPED_TRACE(std::string(camera.m_Name) + (doubles ? " doubles" : " singles"));
            played++;
            m_Camera->SetCamera(camera.m_Name, false, 1, true);
            m_Camera->PushCamera();
            m_App.m_Calls.clear();
            m_Camera->SetCamera("CINEMATIC1", false, 0, true);
            EXPECT_EQ(last("PlayerCaptions"), "HidePlayerCaptions");
            EXPECT_EQ(last("Overlays"), "HideOverlays");
            EXPECT_EQ(m_Camera->PopCamera(true), 0);
            EXPECT_STREQ(Current(), camera.m_Name);
            EXPECT_EQ(last("PlayerCaptions"), "ShowPlayerCaptions");
            EXPECT_EQ(last("Overlays"), "ShowOverlays");
        }
        EXPECT_EQ(played, doubles ? 1 : 5);
    }
}

TEST_F(CameraBehaviourTest, CameraButtonSkipsTheSecondDefaultWithTwoControllers)
{
    const std::string text = "CAMERA NAME A DEFAULT1 MODE PLAYER FOV 1 1 1 NEXT B END\n"
                             "CAMERA NAME B DEFAULT2 MODE PLAYER FOV 1 1 1 NEXT C END\n"
                             "CAMERA NAME C FIXED MODE PLAYER FOV 1 1 1 NEXT A END\n";
    struct Case {
        bool singles;
        int controllers;
        bool pressed;
        const char *after;
    };
    const Case cases[] = {
        {true, 1, true, "B"}, {true, 2, true, "C"}, {true, 0, true, "C"},
        {true, 2, false, "A"}, {false, 2, true, "A"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.singles << " " << c.controllers << " " << c.pressed);
        m_Game.m_Singles = c.singles;
        m_App.m_Controllers = c.controllers;
        m_App.m_ButtonDown = c.pressed;
        Enter(text, "A");
        EXPECT_FALSE(m_Camera->ProcessPadInput(0));
        EXPECT_STREQ(Current(), c.after);
    }
}

TEST_F(CameraBehaviourTest, EnteringAndLeavingRunEventsAndRememberCameras)
{
    Enter("CAMERA NAME P MODE POINTOVER FIXED FOV 1 1 1\n"
          "  ONENTER STARTMENUPAGE \"Score\" ENABLELINEJUDGES TOP ENABLEBALLBOY 3 END\n"
          "  ONEXIT ENDMENUPAGE DISABLELINEJUDGES BOTTOM MOVEDFFZ GATE 2 END\n"
          "  ONPROCESS ENABLEDFF FLAGS END END\n"
          "CAMERA NAME Q FIXED POSITION 0 2 5 FOV 1 1 1 ONENTER ENABLELINEJUDGES ANY SKIPTOGAME END END",
          "P");
    EXPECT_EQ(m_App.m_Calls, (std::vector<std::string>{"GotoMenu Score"}));
    EXPECT_TRUE(m_Game.m_MenuPageShown);
    EXPECT_EQ(m_Court.m_Calls, (std::vector<std::string>{"EnableLineJudges 1", "EnableBallBoy 3", "EnableDff FLAGS"}));
    m_Court.m_Calls.clear();

    m_Camera->SetCamera("Q", true, 1, false);
    EXPECT_EQ(m_Game.m_Skips, 2);  // leaving a POINTOVER camera, and Q's event
    EXPECT_FALSE(m_Game.m_MenuPageShown);
    // Q's line judges go by where the view is when its list runs (P's place).
    EXPECT_EQ(m_Court.m_Calls, (std::vector<std::string>{"DisableLineJudges 0", "Move GATE 2 2", "DisableLineJudges 0",
                                                         "DisableLineJudges 1", "EnableLineJudges 0"}));
    EXPECT_EQ(m_Camera->GetSavedCameraDef(), m_Camera->FindCameraDef("P"));

    m_Camera->RestoreSavedCamera();
    EXPECT_STREQ(Current(), "P");
    EXPECT_EQ(m_Camera->GetSavedCameraDef(), nullptr);
    m_Camera->SetCamera("NOSUCH", false, 1, false);
    EXPECT_STREQ(Current(), "P");
}

TEST_F(CameraBehaviourTest, DestroyingAViewForgetsTheSplinesDefinitionsUse)
{
    Enter("CAMERA NAME S SPLINEFIXED POSITION CAMPAN 100 DESTPOSITION 0 1 0 FOV 1 1 1 END", "S");
    ASSERT_NE(m_Camera->GetCurrentCameraDef()->GetPositionSpline(), nullptr);
    ASSERT_TRUE(m_Camera->Create(nullptr, nullptr, 1));
    m_Camera->Destroy(1);  // destroys every camera spline
    ASSERT_NE(m_Camera->SetCurrentView(0), -1);
    EXPECT_EQ(m_Camera->GetSplineCount(), 0);
    EXPECT_EQ(m_Camera->GetCurrentCameraDef()->GetPositionSpline(), nullptr);
    Run(3, 0.1f);  // the definition keeps its place without its spline
    ExpectNear(Position(), RwV3d{0, 0, 0});
}

TEST_F(CameraBehaviourTest, DefaultGameCameraQueries)
{
    Enter("CAMERA NAME A DEFAULT1 MODE PLAYER FOV 1 1 1 END\nCAMERA NAME B DEFAULT2 MODE PLAYER FOV 1 1 1 END", "A");
    EXPECT_FALSE(m_Camera->IsDefaultGameCamera(0));  // not in a match
    m_Game.m_Onscreen = true;
    const bool expectedA[] = {true, true, false, false};
    const bool expectedB[] = {true, false, true, false};
    for (int which = 0; which < 4; which++)
        EXPECT_EQ(m_Camera->IsDefaultGameCamera(which), expectedA[which]) << which;
    m_Camera->SetCamera("B", false, 1, false);
    for (int which = 0; which < 4; which++)
        EXPECT_EQ(m_Camera->IsDefaultGameCamera(which), expectedB[which]) << which;
}

} // namespace
