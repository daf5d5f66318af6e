// The cameras on a started court of the built DATAPC.PAK: the arena's start
// camera is the one view 0 shows, and the cameras see the match's players,
// its ball and the court. Without the application's camera hosts the camera
// file's start camera was dropped and a broadcast camera saw no players, so a
// started match showed an empty court and never reached its first point.
// Before the first point the players sit at their chairs beside the court,
// where the broadcast camera MAIN1 would stand in the side stand: the court
// opens on an intro camera, and the skip to the first point brings MAIN1,
// behind the near team, both looking at the court.
#include "AppCourtFixture.h"
#include "Ball.h"
#include "Camera.h"
#include "CameraDef.h"
#include "CameraHost.h"
#include "Clumps.h"
#include "Hud.h"
#include "Player.h"
#include "TennisAppPresent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class AppCourtCamerasTest : public AppCourtFixture {};

// View 0's camera stands inside the arena's boards and looks at the court
// centre, at most maxDegrees off.
void ExpectLooksAtTheCourt(float maxDegrees)
{
    const RwMatrix &m = *RwFrameGetLTM(gc_Camera.GetViewFrame(0));
    const RwV3d centre{gc_Court.GetCentreX(), gc_Court.GetCentreY(), gc_Court.GetCentreZ()};
    EXPECT_LT(std::fabs(m.pos.x - centre.x), gc_Court.GetCourtWidth() / 2) << "beside the arena";
    EXPECT_LT(std::fabs(m.pos.z - centre.z), gc_Court.GetCourtLength() / 2) << "behind the arena";
    RwV3d toCentre{centre.x - m.pos.x, centre.y - m.pos.y, centre.z - m.pos.z};
    RwV3dNormalize(&toCentre, &toCentre);
    const float degrees = std::acos(std::fmin(1.0f, RwV3dDotProduct(&m.at, &toCentre))) * 180.0f / 3.14159265f;
    EXPECT_LT(degrees, maxDegrees) << "camera at (" << m.pos.x << ", " << m.pos.y << ", " << m.pos.z
                                   << ") looking (" << m.at.x << ", " << m.at.y << ", " << m.at.z << ")";
}

TEST_F(AppCourtCamerasTest, TheArenasStartCameraShowsTheCourt)
{
    EXPECT_STREQ(gc_Court.GetStartCamera(), "INTROCAM");
    gc_Camera.SetCurrentView(0);
    CCameraDef *def = gc_Camera.GetCurrentCameraDef();
    ASSERT_NE(def, nullptr) << "view 0 has no camera after the court start";
    EXPECT_STREQ(def->GetName(), "INTROCAM");
    gc_Camera.Process(1.0f / 60.0f);
    ExpectLooksAtTheCourt(10.0f);
}

// The action button's skip: the default camera, then the first point, then a frame.
TEST_F(AppCourtCamerasTest, TheSkipToTheFirstPointBringsTheBroadcastCamera)
{
    gc_Camera.SetCurrentView(0);
    gc_Camera.SelectDefaultCamera();
    gc_Camera.Game()->SkipToGame();
    ASSERT_TRUE(gc_GameState.IsPointInPlay());
    gc_Camera.Process(1.0f / 60.0f);
    CCameraDef *def = gc_Camera.GetCurrentCameraDef();
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->GetName(), "MAIN1");
    ExpectLooksAtTheCourt(10.0f);
}

TEST_F(AppCourtCamerasTest, TheCamerasSeeThePlayersTheBallAndTheCourt)
{
    ICameraGame &game = *gc_Camera.Game();
    EXPECT_TRUE(game.IsGameOnscreen());
    EXPECT_TRUE(game.IsSingles());
    for (int i = 0; i < 2; i++) {
        ICameraPlayer *seen = game.GetPlayerByIndex(i);
        ASSERT_NE(seen, nullptr) << "player " << i;
        EXPECT_STREQ(seen->GetName(), Match().GetPlayer(i)->GetName());
    }
    RwV3d ball{};
    EXPECT_TRUE(game.GetBallPosition(&ball));
    const RwV3d centre = gc_Camera.Court()->GetCentre();
    EXPECT_FLOAT_EQ(centre.x, gc_Court.GetCentreX());
    EXPECT_FLOAT_EQ(centre.z, gc_Court.GetCentreZ());
    // The cameras' skip to the game starts the first point.
    ASSERT_FALSE(gc_GameState.IsPointInPlay());
    game.SkipToGame();
    EXPECT_TRUE(gc_GameState.IsPointInPlay());
}

// The application's side of the cameras: the player a view follows is kept
// as the application's player slot and given back as that player; the
// replay ball, the overlays' and replay icon's switches and the controller
// count are the application's own.
TEST_F(AppCourtCamerasTest, TheViewsPlayerTheReplayBallAndTheOverlaysAreTheApplications)
{
    ICameraGame &game = *gc_Camera.Game();
    ICameraApp &app = *gc_Camera.App();
    CPlayer *far = dynamic_cast<CPlayer *>(gc_GameState.GetPlayerByIndex(1));
    ASSERT_NE(far, nullptr);
    int slot = -1;
    for (int i = 0; i < 4; i++)
        if (Match().GetPlayer(i) == far)
            slot = i;
    ASSERT_GE(slot, 0);
    app.SetViewPlayer(2, game.GetPlayerByIndex(1));
    EXPECT_EQ(m_App->GetViewPlayer(2), slot);
    ICameraPlayer *followed = app.GetViewPlayer(2);
    ASSERT_NE(followed, nullptr);
    EXPECT_STREQ(followed->GetName(), far->GetName());
    app.SetViewPlayer(2, nullptr);
    EXPECT_EQ(m_App->GetViewPlayer(2), -1);
    EXPECT_EQ(app.GetViewPlayer(2), nullptr);

    CBall *replayBall = Match().GetReplayBall();
    ASSERT_NE(replayBall, nullptr);
    replayBall->SetPosition(1.0f, 2.0f, 3.0f);
    RwV3d at{}, world{};
    ASSERT_TRUE(app.GetReplayBallPosition(&at));
    replayBall->GetPositionXYZ(&world.x, &world.y, &world.z);
    EXPECT_FLOAT_EQ(at.x, world.x - gc_Court.GetCentreX());
    EXPECT_FLOAT_EQ(at.y, world.y - gc_Court.GetCentreY());
    EXPECT_FLOAT_EQ(at.z, world.z - gc_Court.GetCentreZ());

    CHud &hud = m_App->Present().Hud();
    for (bool on : {false, true}) {
        app.ShowOverlays(on);
        app.ShowReplayIcon(on);
        EXPECT_EQ(hud.AreOverlaysShown(), on);
        EXPECT_EQ(hud.IsReplayIconShown(), on);
    }
    EXPECT_EQ(app.CountAssignedControllers(), m_App->CountAssignedControllers());
    EXPECT_EQ(app.CountAssignedControllers(), 1) << "one person on pad 0";
    EXPECT_FALSE(app.CameraControlPressed(0)) << "no key is down";
}

// TEAMTOP and TEAMBOTTOM follow the match's serve order.
TEST_F(AppCourtCamerasTest, TheServeOrderIsTheMatchs)
{
    ICameraGame &game = *gc_Camera.Game();
    const int first = gc_GameState.GetScore().GetServingTeam();
    EXPECT_EQ(game.GetServeOrderTeam(0), first);
    EXPECT_EQ(game.GetServeOrderTeam(1), 1 - first);
}

// The camera events turn and move the arena's models.
TEST_F(AppCourtCamerasTest, CameraEventsTurnAndMoveTheCourtsModels)
{
    ASSERT_GT(gc_Court.GetDffCount(), 0);
    RpClump *model = gc_Court.GetDff(0);
    const char *name = gc_Clumps.GetClumpName(model);
    ASSERT_NE(name, nullptr);
    RwMatrix *m = RwFrameGetMatrix(RpClumpGetFrame(model));
    const RwV3d before = m->pos;
    gc_Camera.Court()->MoveModel(name, 1, 2.0f);
    EXPECT_FLOAT_EQ(m->pos.y, before.y + 2.0f);
    EXPECT_FLOAT_EQ(m->pos.x, before.x);
    const RwV3d right = m->right;
    gc_Camera.Court()->RotateModel(name, 1, 90.0f);
    EXPECT_GT(std::fabs(m->right.x - right.x) + std::fabs(m->right.z - right.z), 0.5f) << "turned about y";
    gc_Camera.Court()->MoveModel("NOSUCHMODEL.DFF", 1, 2.0f); // nothing to move
}

} // namespace
