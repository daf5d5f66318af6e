// The in-game overlay over the demo court: the program walked from the title
// into an exhibition match, the first game taken to deuce and its call-out
// posted once the court is on screen, and the presented frame checked for
// the score panel and the call-out box where the overlay lays them out; the
// frame is saved as match-overlay.png in the build's test folder
// (docs/match-overlay.png). In doubles with the roster's widest names, both
// views of the panel keep every name between its open doors, and the
// longest call-out fits the screen. A set or match point, a deuce and an
// advantage called as the point ends show through the cut scene after it
// (a close-up, or a view that keeps the panel) and above the panel for their
// hold once it is over, whether the person or the computer serves next.
#include "DrivenGame.h"
#include "TestOutput.h"

#include "Ball.h"
#include "Camera.h"
#include "GameState.h"
#include "Hud.h"
#include "Onscreen.h"
#include "Player.h"
#include "TennisApp.h"
#include "TennisAppPresent.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <strings.h>

namespace {

std::string Here(const char *name) { return TestOutputPath(name); }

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
             // Three points each, so the panel under the call-out reads deuce too.
             for (int point = 0; point < 3; point++)
                 for (int team = 0; team < 2; team++)
                     gc_GameState.GetScore().TeamWonPoint(team);
             GetTennisApp()->RecordMatchEvent(0, hudDEUCE, 0, 0.0f, 0, 0, 30.0f);
         },
         900},
        {"overlay up", 0, OverlayUp,
         [&] {
             ASSERT_GT(frame.m_Width, 0);
             frame.Save(picture);
             // The demo scripts' words for the call-out, over a level game.
             EXPECT_EQ("Deuce", Hud().ComposeCalloutText(Hud().GetCallout(0)));
             EXPECT_EQ(gc_GameState.GetScore().GetPointsValue(0), gc_GameState.GetScore().GetPointsValue(1));
             EXPECT_GT(gc_GameState.GetScore().GetPointsValue(0), 0);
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

// The ink of the panel's texts in the rows [y0, y1): yellow and white
// letters (the bar, its doors and their edges are blue); the first and last
// column holding some, -1 for none.
struct SInk {
    int m_Left = -1, m_Right = -1;
};
SInk InkBetween(const SDrivenFrame &frame, int y0, int y1)
{
    SInk ink;
    for (int y = std::max(0, y0); y < std::min(frame.m_Height, y1); y++)
        for (int x = 0; x < frame.m_Width; x++) {
            const RwUInt8 *p = frame.m_Rgb.data() + ((size_t)y * frame.m_Width + x) * 3;
            if (p[0] + p[1] < 320)
                continue;
            ink.m_Left = ink.m_Left < 0 ? x : std::min(ink.m_Left, x);
            ink.m_Right = std::max(ink.m_Right, x);
        }
    return ink;
}

// Widest in the panel's font first: the roster's longest names.
const int kWidestNames[4] = {6, 12, 13, 30};

TEST(MatchOverlayEndToEnd, TheWidestDoublesNamesStayBetweenThePanelsDoors)
{
    const std::string pictures[2] = {Here("doubles-points-view.png"), Here("doubles-games-view.png")};
    CDrivenGame game;
    std::vector<SDrivenStep> steps = {
        {"title", 0, [] { return OnPage("TitleScreen", "TITLE"); }, [] {}, 120},
        {"language", DIK_RETURN, [] { return OnPage("LanguageSelectionMenu", "ENGLISH"); }},
        {"main menu", DIK_RETURN, [] { return OnPage("MAINMENU", "EXHIBITION"); }},
        {"exhibition", DIK_RETURN, [] { return OnPage("EXHIBITIONMENU", "COURTCHOICE"); }},
        {"set-up focused", DIK_DOWN, [] { return OnPage("EXHIBITIONMENU", "SETUP"); }},
        {"set-up 1", DIK_RIGHT, [] { return DrivenInt("MATCHSETUP") == 1; }},
        {"doubles set-up", DIK_RIGHT, [] { return DrivenInt("MATCHSETUP") == 2; }},
        {"play focused", DIK_DOWN, [] { return OnPage("EXHIBITIONMENU", "PLAY"); }},
        {"players", DIK_RETURN, [] { return OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU"); }},
    };
    // Down the roster's list to each of the four, chosen in turn.
    int at = 0;
    for (int player : kWidestNames) {
        for (; at < player; at++)
            steps.push_back({"down to " + std::to_string(player), DIK_DOWN, [] { return true; }});
        steps.push_back({"choose " + std::to_string(player), DIK_RETURN,
                         [player] { return DrivenInt("SELECTION") == 100 + player; }, [] {},
                         player == kWidestNames[3] ? 3000 : 300});
    }
    steps.back().m_Done = [] { return gc_GameState.IsGameOnscreen() && !GetTennisApp()->IsFadingIn(); };
    steps.push_back({"panel up, doors open", 0,
                     [] {
                         const CHudPanel &panel = Hud().GetPanel();
                         return panel.m_Top == hudPANELSHOWN && panel.m_DoorHalfWidth == hudDOORSOPEN;
                     },
                     [&] {
                         ASSERT_TRUE(GetTennisApp()->IsDoubles());
                         const int top = hudPANELSHOWN;
                         // Text shows between the open doors: x 69 to 571.
                         const int left = 384 - hudDOORSOPEN, right = 256 + hudDOORSOPEN;
                         for (int view = 1; view <= 2; view++) {
                             Hud().GetPanel().m_View = view;
                             GetTennisApp()->RenderFrame();
                             game.CaptureFrame();
                             const SDrivenFrame &frame = game.LastFrame();
                             frame.Save(pictures[view - 1]);
                             // Two rows of names in each view.
                             for (int row = 0; row < 2; row++) {
                                 const int y = top + (view == 1 ? 6 + 22 * row : 6 + 26 * row);
                                 const SInk ink = InkBetween(frame, y, y + 18);
                                 SCOPED_TRACE("view " + std::to_string(view) + ", row " + std::to_string(row));
                                 EXPECT_GE(ink.m_Left, left + 2) << "a name runs under the left door";
                                 EXPECT_LE(ink.m_Right, right - 2) << "a name runs under the right door";
                             }
                         }
                         // The team's longest call-out, named in full, fits the screen.
                         for (int team = 0; team < 2; team++) {
                             GetTennisApp()->RecordMatchEvent(team, hudGAMESETMATCH, 0, 0.0f, 0, 440, 1.5f);
                             const std::string text = Hud().ComposeCalloutText(Hud().GetCallout(0));
                             for (int member = 0; member < 2; member++)
                                 EXPECT_NE(text.find(gc_GameState.GetPlayer(team, member)->GetName()),
                                           std::string::npos) << text;
                             EXPECT_LE(gc_Onscreen.GetTextWidth(2, text.c_str()) + 60, 640) << text;
                         }
                         GetTennisApp()->RequestExitCourt();
                     },
                     900});
    steps.push_back({"main menu", 0, [] { return !gc_GameState.IsGameOnscreen() && OnPage("MAINMENU", "EXHIBITION"); },
                     [] {}, 600});
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
}


namespace calls {

// The call box's pixels in the frame: the frame drawn again as it stands and
// once more with the call's slot emptied; the pixels that change in the
// middle of the box (as wide as the narrowest box, where the overlay puts it
// over the score panel's top) are the call's.
constexpr int kBoxLeft = 240, kBoxRight = 400, kBoxHeight = 29;
int CallBoxPixels(CDrivenGame &game)
{
    CHudCallout &slot = Hud().GetCallout(0);
    game.RedrawFrame();
    const SDrivenFrame with = game.LastFrame();
    const bool active = slot.m_Active;
    slot.m_Active = false;
    game.RedrawFrame();
    slot.m_Active = active;
    const SDrivenFrame &without = game.LastFrame();
    if (with.m_Width != 640 || without.m_Width != 640)
        return -1;
    const int top = Hud().GetPanel().m_Top - kBoxHeight;
    int pixels = 0;
    for (int y = std::max(0, top); y < std::min(with.m_Height, top + kBoxHeight); y++)
        for (int x = kBoxLeft; x < kBoxRight; x++) {
            const size_t at = ((size_t)y * with.m_Width + x) * 3;
            for (int c = 0; c < 3; c++)
                if (std::abs((int)with.m_Rgb[at + c] - (int)without.m_Rgb[at + c]) > 8) {
                    pixels++;
                    break;
                }
        }
    return pixels;
}

// Games played in the match so far.
int GamesPlayed()
{
    const CMatchScore &score = gc_GameState.GetScore();
    int games = 0;
    for (int set = 0; set <= score.GetCurrentSet(); set++)
        games += score.GetGamesInSet(0, set) + score.GetGamesInSet(1, set);
    return games;
}

enum ECall { eMatchPoint, eDeuce, eAdvantage, eCalls };
const char *const kCallNames[eCalls] = {"set or match point", "deuce", "advantage"};
// How the person meets the scene after the call. A close-up (the overlays
// hidden): left to run, cut short with Space half a second in (as soon as a
// key may skip it), or paused with Escape for half a second and resumed with
// Escape. A scene that keeps the overlays up (a view of the court or of a
// player with the panel over it): cut short with Space a second in, as a
// person does who has watched it a moment. And with the person receiving,
// the computer serving next: any scene cut short with Space a second in (the
// computer's serve, not the person's press, then takes the panel down).
enum EWay { eLeftToRun, eSkipped, ePaused, eCloseUpWays, eKeptSkipped = eCloseUpWays, eComputerServes, eWays };
const char *const kWayNames[eWays] = {"close-up left to run", "close-up skipped", "close-up paused",
                                      "scene with the panel skipped", "scene skipped, the computer serving next"};

// One call followed by the cut scene, watched from its post until it is gone.
struct SCall {
    ECall m_Kind;
    std::string m_Text;
    std::string m_Score;
    bool m_CloseUp = false;  // the scene hid the overlays (its close camera)
    int m_SceneFrames = 0;   // the scene's frames, to its end
    EWay m_Way = eLeftToRun;
    float m_Seen = 0.0f;       // seconds its box was found in the frame
    float m_SeenAfter = 0.0f;  // of them, after the scene, over the panel
    int m_Looks = 0;
    int m_FramesAfter = 0;     // frames watched after the scene
    bool m_Served = false;     // the computer's serve started while watched
    int m_PanelDownFrame = -1; // the frame after the scene the panel first left its place before that
};

// The computer's serve has started: its serve motion, or the ball in play.
bool ServeStarted()
{
    const CPlayer *server = dynamic_cast<CPlayer *>(gc_GameState.GetServer());
    const CBall *ball = gc_GameState.GetBall();
    return (server != nullptr && server->GetState() == psSERVING) || (ball != nullptr && ball->IsInPlay());
}

} // namespace calls

// A set or match point, a deuce and an advantage each called as the point
// ends, and the cut scene after it filming a player close with the overlays
// hidden: left to run, skipped half a second in with Space (the key that
// starts the next point at once), or paused and resumed, as a person
// watches; or a scene that keeps the panel up, skipped a second in. Whichever
// way, the call then stands above the score panel for its hold. In a match of
// three sets of one game the points are ended for the side the test
// chooses. In each game the person serves, the person has 30-0 and wins the
// next (set or match point), the computer the two after (set or match point
// 2 and 3), then the third (deuce) once the set and match points have been
// met with a scene each way (else the person
// wins the game, and the next of the person's games calls them again); from
// deuce advantage and deuce alternate until each call has been met every
// way. In the computer's first game the person receives at 0-30 and wins the
// next (0-40, the person's set or match point), the computer the three after
// (15-40, 30-40, deuce), and from deuce the sides alternate as before until
// each call has been met with its scene skipped a second in; then the
// computer wins its games, unwatched. Other scenes are skipped at once. Each
// call's box must be in the frame (its pixels, looked at every ten frames)
// for the call's hold once the scene is over, over the panel that waits for
// the next serve (the person's press, or the computer's serve after its
// bounce), and so for its hold at the least in all; and with the computer
// serving next, the panel stands from the scene's end until that serve.
TEST(MatchOverlayEndToEnd, CallsAreSeenThroughTheCloseUpAfterThePoint)
{
    using namespace calls;
    CDrivenGame game;
    game.SetPixelsEvery(30);  // only the looks read pixels, and each draws its own frames
    std::vector<SCall> calls;
    bool met[eCalls][eWays] = {};  // [call][way]: met with a scene that way
    int pointsForced = 0, lastTotal = -1, courtFrames = 0, setUpGame = -1;
    bool started = false;
    bool requested = false, done = false;
    int watching = -1;  // the call in calls looked at
    int sceneFrames = 0, callFrames = 0;
    // Points and games together: any point scored changes it.
    auto totalPoints = [] {
        const CMatchScore &score = gc_GameState.GetScore();
        return score.GetPointsValue(0) + score.GetPointsValue(1) + 100 * (GamesPlayed() + 1);
    };
    auto allMet = [&] {
        for (auto &call : met)
            for (bool way : call)
                if (!way)
                    return false;
        return true;
    };
    auto computerServesMet = [&] {
        for (auto &call : met)
            if (!call[eComputerServes])
                return false;
        return true;
    };
    // The first way this call has not been met with a close-up; once all
    // are, the quickest (skipped).
    auto nextCloseUpWay = [&](ECall kind) {
        for (int way = 0; way < eCloseUpWays; way++)
            if (!met[kind][way])
                return (EWay)way;
        return eSkipped;
    };
    // Space, the key that starts the next point at once, pressed for three
    // frames from the given one.
    auto skip = [&](int frame, int at) { game.HoldKey(DIK_SPACE, frame >= at && frame < at + 3); };
    // Escape, the person's pause key, pressed for three frames from the
    // scene's given frame, and again half a second into the pause.
    int pausedFrames = 0;
    auto pause = [&](int frame, int at) {
        pausedFrames = GetTennisApp()->IsPaused() ? pausedFrames + 1 : 0;
        game.HoldKey(DIK_ESCAPE, (frame >= at && frame < at + 3) || (pausedFrames >= 30 && pausedFrames < 33));
    };
    game.SetEachFrame([&] {
        CTennisApp &app = *GetTennisApp();
        if (done || !DrivenCourtOnScreen() || app.GetFadeLevel() > 0 || app.IsFadingIn())
            return;
        CMatchScore &score = gc_GameState.GetScore();
        sceneFrames = app.IsSplitScreen() ? sceneFrames + 1 : 0;
        // The point just scored: the call it posted is looked at.
        if (requested && totalPoints() != lastTotal) {
            requested = false;
            const CHudCallout &slot = Hud().GetCallout(0);
            const int code = slot.m_Code == hudSETPOINT || slot.m_Code == hudMATCHPOINT ? slot.m_PointCode : slot.m_Code;
            const int kind = code == hudSETPOINT || code == hudMATCHPOINT ? eMatchPoint
                             : code == hudDEUCE                           ? eDeuce
                             : code == hudADVANTAGE                       ? eAdvantage
                                                                          : -1;
            // The person serves next, or the computer does with the person
            // receiving.
            const int s = score.GetServingTeam();
            if (slot.m_Active && kind >= 0 && (s == 0 || !computerServesMet())) {
                calls.push_back({(ECall)kind, Hud().ComposeCalloutText(slot),
                                 std::string(score.GetPoints(s)) + "-" + score.GetPoints(1 - s)});
                calls.back().m_Way = s == 0 ? eLeftToRun : eComputerServes;
                watching = (int)calls.size() - 1;
                callFrames = 0;
            }
        }
        if (watching >= 0 && app.IsSplitScreen() && sceneFrames == 2) {
            // The scene has chosen its camera. A close-up is met the first
            // way this call has not yet been met with; a scene that keeps the
            // panel up is skipped.
            SCall &call = calls[(size_t)watching];
            call.m_CloseUp = !Hud().AreOverlaysShown();
            if (call.m_Way != eComputerServes)
                call.m_Way = call.m_CloseUp ? nextCloseUpWay(call.m_Kind) : eKeptSkipped;
        }
        if (watching >= 0) {
            SCall &call = calls[(size_t)watching];
            const CHudCallout &slot = Hud().GetCallout(0);
            if (app.IsSplitScreen())
                call.m_SceneFrames = sceneFrames;
            const int skipAt = call.m_Way == eSkipped ? 30 : call.m_Way >= eKeptSkipped ? 60 : 0;
            skip(skipAt > 0 ? sceneFrames : 0, std::max(skipAt, 1));
            pause(call.m_Way == ePaused ? sceneFrames : 0, 30);
            // The scene over (the panel, down in the rally, rises during it).
            const bool after = call.m_SceneFrames > 0 && !app.IsSplitScreen() && !app.IsPaused();
            if (call.m_Way == eComputerServes && after && !call.m_Served) {
                call.m_Served = ServeStarted();
                if (!call.m_Served && call.m_PanelDownFrame < 0 && Hud().GetPanel().m_Top != hudPANELSHOWN)
                    call.m_PanelDownFrame = call.m_FramesAfter;
                call.m_FramesAfter++;
            }
            if (slot.m_Active && callFrames < 900) {
                // The paused page covers the court; its frames are not looked at.
                if (!app.IsPaused() && ++callFrames % 10 == 0) {
                    call.m_Looks++;
                    if (CallBoxPixels(game) >= (kBoxRight - kBoxLeft) * kBoxHeight / 2) {
                        call.m_Seen += 10.0f / 60.0f;
                        if (!app.IsSplitScreen())
                            call.m_SeenAfter += 10.0f / 60.0f;
                    }
                }
            } else if (after && (call.m_Way != eComputerServes || call.m_Served || call.m_FramesAfter >= 900)) {
                // A scene that ended before its skip was left to run.
                if (call.m_Way < eKeptSkipped || call.m_SceneFrames > 60)
                    met[call.m_Kind][call.m_Way] = true;
                watching = -1;
            }
            return;
        }
        // Any other scene is skipped soon, and so is the match's opening view.
        courtFrames++;
        skip(app.IsSplitScreen() ? sceneFrames : !started ? courtFrames : 0, 20);
        if (requested || app.IsSplitScreen() || app.IsReplaying() || !gc_GameState.IsPointInPlay())
            return;
        // A serve once begun is struck before the point is ended.
        if (ServeStarted() && !gc_GameState.GetBall()->IsInPlay())
            return;
        // No replays, so every point ends in a cut scene; in each game the
        // person serves, the person is given 30-0.
        gc_GameState.SetAutoReplay(false, false);
        started = true;
        const int s = score.GetServingTeam(), r = 1 - s;
        if (setUpGame != GamesPlayed() && score.GetPointsValue(0) + score.GetPointsValue(1) == 0) {
            setUpGame = GamesPlayed();
            if (s == 0 || !computerServesMet()) {
                score.TeamWonPoint(0);
                score.TeamWonPoint(0);
            }
        }
        if (allMet() || pointsForced >= 90) {
            done = true;
            app.RequestExitCourt();
            return;
        }
        // Who wins it. In the computer's games, once their calls are met, the
        // computer; before, the person at 0-30 (set or match point), then the
        // computer to deuce, and from deuce as in the person's. In the
        // person's: the person at 30-0 (set or match point), then the
        // computer up to deuce (set or match point 2 and 3, deuce), unless
        // those calls still want a close-up, when the person wins the game
        // at 40-30 and the next of the person's games calls them again; from
        // deuce the side behind takes the deuce back, and the sides take the
        // advantage in turn.
        const int ps = score.GetPointsValue(s), pr = score.GetPointsValue(r);
        bool stakesMet = true;
        for (bool way : met[eMatchPoint])
            stakesMet = stakesMet && way;
        const bool watched = s == 0 || !computerServesMet();
        const int winner = !watched   ? s
                           : s != 0 && pr < 40 ? r
                           : s != 0 && ps < 40 ? s
                           : s != 0   ? (ps > pr ? r : pr > ps ? s : pointsForced % 2 ? s : r)
                           : ps < 40  ? s
                           : pr < 30  ? r
                           : pr == 30 ? (stakesMet ? r : s)
                           : ps > pr  ? r
                           : pr > ps  ? s
                           : pointsForced % 2 ? s : r;
        lastTotal = totalPoints();
        gc_GameState.PointFinished(gc_GameState.GetPlayer(winner, 0)->GetPlayerNumber(), 1, 0.05f);
        requested = true;
        pointsForced++;
    });
    std::vector<SDrivenStep> steps = {
        {"title", 0, [] { return OnPage("TitleScreen", "TITLE"); }, [] {}, 120},
        {"language", DIK_RETURN, [] { return OnPage("LanguageSelectionMenu", "ENGLISH"); }},
        {"main menu", DIK_RETURN, [] { return OnPage("MAINMENU", "EXHIBITION"); }},
    };
    // Three sets of one game, chosen on the Options page as a person chooses it.
    Down(steps, 5, "MAINMENU", "OPTIONS");
    steps.push_back({"options", DIK_RETURN, [] { return OnPage("OPTIONSMENU", "SFX"); }});
    Down(steps, 5, "OPTIONSMENU", "SETS");
    SetValue(steps, "SETSPERMATCH", 3, 3);
    Down(steps, 1, "OPTIONSMENU", "GAMES");
    SetValue(steps, "GAMESPERSET", 1, 6);
    steps.push_back({"options left", DIK_ESCAPE, [] { return OnPage("MAINMENU", "OPTIONS"); }});
    MainMenuMove(steps, "OPTIONS", "EXHIBITION");
    steps.push_back({"exhibition", DIK_RETURN, [] { return OnPage("EXHIBITIONMENU", "COURTCHOICE"); }});
    steps.push_back({"set-up focused", DIK_DOWN, [] { return OnPage("EXHIBITIONMENU", "SETUP"); }});
    steps.push_back({"play focused", DIK_DOWN, [] { return OnPage("EXHIBITIONMENU", "PLAY"); }});
    steps.push_back({"players", DIK_RETURN, [] { return OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU"); }});
    steps.push_back({"own player", DIK_RETURN, [] { return DrivenInt("SELECTION") == 100; }});
    steps.push_back({"next in the list", DIK_DOWN, [] { return true; }});
    steps.push_back({"court", DIK_RETURN, [] { return gc_GameState.IsGameOnscreen(); }, [] {}, 900});
    steps.push_back({"calls met", 0, [&] { return done; }, [] {}, 27000});
    steps.push_back(
        {"main menu again", 0, [] { return !gc_GameState.IsGameOnscreen() && OnPage("MAINMENU", "EXHIBITION"); },
         [] {}, 900});
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
    std::ostringstream all;
    for (const SCall &call : calls) {
        all << "  " << call.m_Score << " \"" << call.m_Text << "\" " << kWayNames[call.m_Way] << ": seen "
            << call.m_Seen << " s, " << call.m_SeenAfter << " s of it over the panel, in " << call.m_Looks << " looks";
        if (call.m_Way == eComputerServes)
            all << "; the panel "
                << (call.m_PanelDownFrame < 0 ? "stood"
                                              : "went " + std::to_string(call.m_PanelDownFrame) + " frames after it")
                << (call.m_Served ? " until the serve" : ", no serve seen");
        all << "\n";
    }
    for (int kind = 0; kind < eCalls; kind++)
        for (int way = 0; way < eWays; way++)
            EXPECT_TRUE(met[kind][way]) << "no " << kCallNames[kind] << " met with a " << kWayNames[way] << "\n"
                                        << all.str();
    // Its hold (1.5 s, counted from 0.1 once faded in), less a look, over
    // the panel after the scene.
    for (const SCall &call : calls) {
        EXPECT_GE(call.m_SeenAfter, 1.4f - 10.0f / 60.0f)
            << call.m_Text << " after a " << kWayNames[call.m_Way] << "\n" << all.str();
        if (call.m_Way == eComputerServes) {
            EXPECT_TRUE(call.m_Served) << call.m_Text << "\n" << all.str();
            EXPECT_EQ(call.m_PanelDownFrame, -1) << call.m_Text << ": the panel went before the serve\n" << all.str();
        }
    }
    if (getenv("E2E_CALLS") != nullptr)
        fprintf(stderr, "%s", all.str().c_str());
}

} // namespace
