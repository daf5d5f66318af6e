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
#include "Camera.h"
#include "CameraDef.h"
#include "CameraHost.h"
#include "Player.h"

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

} // namespace
