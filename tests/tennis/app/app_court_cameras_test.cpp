// The cameras on a started court of the built DATAPC.PAK: the arena's start
// camera is the one view 0 shows, and the cameras see the match's players,
// its ball and the court. Without the application's camera hosts the camera
// file's start camera was dropped and a broadcast camera saw no players, so a
// started match showed an empty court and never reached its first point.
#include "AppCourtFixture.h"
#include "Camera.h"
#include "CameraDef.h"
#include "CameraHost.h"
#include "Player.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class AppCourtCamerasTest : public AppCourtFixture {};

TEST_F(AppCourtCamerasTest, TheArenasStartCameraShowsTheMatch)
{
    EXPECT_STREQ(gc_Court.GetStartCamera(), "MAIN1");
    gc_Camera.SetCurrentView(0);
    CCameraDef *def = gc_Camera.GetCurrentCameraDef();
    ASSERT_NE(def, nullptr) << "view 0 has no camera after the court start";
    EXPECT_STREQ(def->GetName(), "MAIN1");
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
