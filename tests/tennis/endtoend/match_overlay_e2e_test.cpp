// The in-game overlay over the demo court: the program walked from the title
// into an exhibition match, a deuce call-out posted once the court is on
// screen, and the presented frame checked for the score panel and the
// call-out box where the overlay lays them out; the frame is saved as
// match-overlay.png where the test runs (docs/match-overlay.png).
#include "DrivenGame.h"

#include "Camera.h"
#include "GameState.h"
#include "Hud.h"
#include "TennisApp.h"
#include "TennisAppPresent.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <strings.h>

namespace {

std::string Here(const char *name) { return (std::filesystem::current_path() / name).string(); }

bool OnPage(const char *page, const char *focus)
{
    return strcasecmp(DrivenPage().c_str(), page) == 0 && strcasecmp(DrivenFocus().c_str(), focus) == 0;
}

CHud &Hud() { return GetTennisApp()->Present().Hud(); }

// The panel fully up with its doors open and the call-out fully shown.
bool OverlayUp()
{
    const CHudPanel &panel = Hud().GetPanel();
    const CHudCallout &callout = Hud().GetCallout(0);
    return panel.m_Top == hudPANELSHOWN && panel.m_DoorHalfWidth == hudDOORSOPEN && callout.m_Active &&
           callout.m_ShownTime > 0.0f;
}

// Panel pieces and call-out box in the demo picture's blues over the court
// (the bar's alpha lets a little of the court through), the box exactly
// 180 wide at the panel's top - 29, and the call-out's words in white on it.
constexpr int kBar[3] = {26, 56, 123};
constexpr int kDoor[3] = {11, 24, 62};

bool Near(const SDrivenFrame &frame, int x, int y, const int (&rgb)[3])
{
    return frame.Near(x, y, rgb[0], rgb[1], rgb[2], 16);
}

void ExpectOverlay(const SDrivenFrame &frame)
{
    ASSERT_EQ(frame.m_Width, 640);
    ASSERT_EQ(frame.m_Height, 448);
    // The bar either side of the score and the left door, open to x = 5..67.
    EXPECT_TRUE(Near(frame, 100, 400, kBar));
    EXPECT_TRUE(Near(frame, 540, 400, kBar));
    EXPECT_TRUE(Near(frame, 30, 410, kDoor));
    EXPECT_FALSE(Near(frame, 30, 375, kBar)) << "above the panel";
    // The call-out box: x 230..409, y 351..379.
    for (int x : {232, 407})
        for (int y : {356, 377})
            EXPECT_TRUE(Near(frame, x, y, kBar)) << x << "," << y;
    for (int x : {227, 412})
        EXPECT_FALSE(Near(frame, x, 365, kBar)) << x << " is outside the box";
    // Ink on the text row, none on the rows just above and below the words.
    auto brightest = [&frame](int y) {
        int best = 0;
        for (int x = 240; x < 400; x++) {
            const RwUInt8 *p = frame.m_Rgb.data() + ((size_t)y * frame.m_Width + x) * 3;
            best = std::max(best, p[0] + p[1] + p[2]);
        }
        return best;
    };
    EXPECT_GT(brightest(364), 540);
    EXPECT_LT(brightest(356), 300);
    EXPECT_LT(brightest(374), 300);
}

TEST(MatchOverlayEndToEnd, PanelAndCallOutOverTheDemoCourt)
{
    // The run works in the game's folder; the picture goes where the test started.
    const std::string picture = Here("match-overlay.png");
    CDrivenGame game;
    const SDrivenFrame &frame = game.LastFrame();
    std::vector<SDrivenStep> steps = {
        {"title", 0, [] { return OnPage("TitleScreen", "TITLE"); }, [] {}, 120},
        {"language", DIK_RETURN, [] { return OnPage("LanguageSelectionMenu", "ENGLISH"); }},
        {"main menu", DIK_RETURN, [] { return OnPage("MAINMENU", "EXHIBITION"); }},
        {"exhibition", DIK_RETURN, [] { return OnPage("EXHIBITIONMENU", "COURTCHOICE"); }},
        {"set-up focused", DIK_DOWN, [] { return OnPage("EXHIBITIONMENU", "SETUP"); }},
        {"play focused", DIK_DOWN, [] { return OnPage("EXHIBITIONMENU", "PLAY"); }},
        {"players", DIK_RETURN, [] { return OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU"); }},
        {"own player", DIK_RETURN, [] { return DrivenInt("SELECTION") == 100; }},
        {"next in the list", DIK_DOWN, [] { return true; }},
        {"court", DIK_RETURN,
         [] { return gc_GameState.IsGameOnscreen() && !GetTennisApp()->IsFadingIn(); },
         [] {
             // The first point starts as the action button starts it, with the default camera,
             // so the broadcast camera frames the court behind the panel.
             gc_Camera.SelectDefaultCamera();
             gc_GameState.SkipToGame();
             GetTennisApp()->RecordMatchEvent(0, hudDEUCE, 0, 0.0f, 0, 0, 30.0f);
         },
         900},
        {"overlay up", 0, OverlayUp,
         [&] {
             ASSERT_GT(frame.m_Width, 0);
             frame.Save(picture);
             // The demo scripts' words for the call-out.
             EXPECT_EQ("Deuce", Hud().ComposeCalloutText(Hud().GetCallout(0)));
             ExpectOverlay(frame);
             GetTennisApp()->RequestExitCourt();
         },
         600},
        // Left again, so the program ends from the menus.
        {"main menu", 0, [] { return !gc_GameState.IsGameOnscreen() && OnPage("MAINMENU", "EXHIBITION"); }, [] {},
         600},
    };
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
}

// Between points the application runs a cut scene through the cinematic
// director, and a replay through the replay director, both over the real
// court, players, officials and cameras (the demo arena has no cinematic
// cameras, so the scene keeps the game camera): each starts and gives the
// match back.
TEST(MatchOverlayEndToEnd, CutSceneAndReplayOnTheDemoCourt)
{
    CDrivenGame game;
    float requestedAt = 0.0f;
    std::vector<SDrivenStep> steps = {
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
         [] { GetTennisApp()->RequestSplitScreen(); }, 900},
        {"cut scene", 0, [] { return GetTennisApp()->IsSplitScreen(); },
         [] { EXPECT_GT(GetTennisApp()->Present().Cinematic().GetTimeLeft(), 0.0f); }, 10},
        // 3.5 s of scene time, longer when a player's sequence slows it.
        {"cut scene over", 0, [] { return !GetTennisApp()->IsSplitScreen(); },
         [] { EXPECT_FLOAT_EQ(1.0f, GetTennisApp()->Present().Cinematic().GetTimeScale()); }, 1500},
        // Two seconds of play recorded, then the replay (as short as the
        // recordings since the cut scene allow).
        {"played", 0, [] { return GetTennisApp()->GetGameTime() > 2.0f; },
         [&] {
             requestedAt = GetTennisApp()->GetGameTime();
             GetTennisApp()->RequestReplay();
         },
         600},
        {"replay", 0, [] { return GetTennisApp()->Present().Replay().GetReplayTime() > 0.0f; },
         [&] {
             // Never more than 3 s back, never past the moment it was asked for.
             EXPECT_GE(GetTennisApp()->Present().Replay().GetReplayTime(), requestedAt - 3.0f);
             EXPECT_LE(GetTennisApp()->Present().Replay().GetReplayTime(), requestedAt + 0.1f);
         },
         10},
        {"replay over", 0, [] { return !GetTennisApp()->IsReplaying(); },
         [] {
             EXPECT_FALSE(GetTennisApp()->IsMatchHeld());
             GetTennisApp()->RequestExitCourt();
         },
         900},
        {"main menu again", 0, [] { return !gc_GameState.IsGameOnscreen() && OnPage("MAINMENU", "EXHIBITION"); },
         [] {}, 600},
    };
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
}

} // namespace
