// A match as a person plays it on the demo court, through the program's own
// hosts: the first point's server bounces the ball before the serve, and the
// camera key (Delete for the first person) moves the broadcast camera on to
// the next one of the arena's camera file and back.
#include "DrivenGame.h"

#include "Camera.h"
#include "CameraDef.h"
#include "GameState.h"
#include "Player.h"
#include "TennisApp.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <string>

#include <strings.h>

namespace {

bool OnPage(const char *page, const char *focus)
{
    return strcasecmp(DrivenPage().c_str(), page) == 0 && strcasecmp(DrivenFocus().c_str(), focus) == 0;
}

// The camera of the match's view (view 0; between frames the overlay's view is current).
std::string CameraName()
{
    const int view = gc_Camera.GetCurrentView();
    gc_Camera.SetCurrentView(0);
    const CCameraDef *def = gc_Camera.GetCurrentCameraDef();
    gc_Camera.SetCurrentView(view);
    return def != nullptr && def->GetName() != nullptr ? def->GetName() : "";
}

CPlayer *Server() { return dynamic_cast<CPlayer *>(gc_GameState.GetServer()); }

std::vector<SDrivenStep> ToTheCourt()
{
    return {
        {"title", 0, [] { return OnPage("TitleScreen", "TITLE"); }, [] {}, 120},
        {"language", DIK_RETURN, [] { return OnPage("LanguageSelectionMenu", "ENGLISH"); }},
        {"main menu", DIK_RETURN, [] { return OnPage("MAINMENU", "EXHIBITION"); }},
        {"exhibition", DIK_RETURN, [] { return OnPage("EXHIBITIONMENU", "COURTCHOICE"); }},
        {"set-up focused", DIK_DOWN, [] { return OnPage("EXHIBITIONMENU", "SETUP"); }},
        {"play focused", DIK_DOWN, [] { return OnPage("EXHIBITIONMENU", "PLAY"); }},
        {"players", DIK_RETURN, [] { return OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU"); }},
        {"own player", DIK_RETURN, [] { return DrivenInt("SELECTION") == 100; }},
        {"next in the list", DIK_DOWN, [] { return true; }},
        {"court", DIK_RETURN, [] { return gc_GameState.IsGameOnscreen() && !GetTennisApp()->IsFadingIn(); },
         [] {
             // The first point, as the action button starts it, under the default camera.
             const int view = gc_Camera.GetCurrentView();
             gc_Camera.SetCurrentView(0);
             gc_Camera.SelectDefaultCamera();
             gc_Camera.SetCurrentView(view);
             gc_GameState.SkipToGame();
         },
         900},
    };
}

TEST(MatchCameraEndToEnd, TheServerBouncesTheBallAndTheCameraKeyChangesTheCamera)
{
    CDrivenGame game;
    bool servedBeforeBounce = false;
    std::vector<SDrivenStep> steps = ToTheCourt();
    steps.push_back({"server bounces the ball", 0,
                     [&] {
                         CPlayer *server = Server();
                         if (server == nullptr)
                             return false;
                         servedBeforeBounce = servedBeforeBounce || server->GetState() == psSERVING;
                         return server->GetState() == psBOUNCINGBALL;
                     },
                     [&] { EXPECT_FALSE(servedBeforeBounce) << "the serve came before the bounce"; }, 900});
    steps.push_back({"broadcast camera", 0, [] { return CameraName() == "MAIN1"; }, [] {}, 60});
    // One person plays, so the low camera behind the person is in the round.
    steps.push_back({"camera key", DIK_DELETE, [] { return CameraName() == "MAIN2"; }, [] {}, 60});
    steps.push_back({"camera key again", DIK_DELETE, [] { return CameraName() == "MAIN3"; }, [] {}, 60});
    steps.push_back({"camera key round", DIK_DELETE, [] { return CameraName() == "MAIN1"; },
                     [] { GetTennisApp()->RequestExitCourt(); }, 60});
    steps.push_back({"main menu again", 0,
                     [] { return !gc_GameState.IsGameOnscreen() && OnPage("MAINMENU", "EXHIBITION"); }, [] {}, 600});
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
}

} // namespace
