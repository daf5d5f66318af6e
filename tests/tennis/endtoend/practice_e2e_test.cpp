// A practice played to its end as a person plays it: with the options set to
// the shortest match (one set of one game), the person serves ball after
// ball with the shot key alone (each next ball comes by itself). The
// practice counts the person's good serves as the points of that match: the
// score panel shows them over the court, the umpire's calls name the match
// point, and once the match is decided the court fades out to the main menu
// instead of stopping on a frozen frame. The person presses the key twice
// for each ball (the serve, then its power half a second later), starting at
// a moment that moves on from ball to ball: early in the wait between balls,
// while the score panel goes down and up between its views, and after the
// next ball has come. Every press made while the player stands ready with
// the ball throws it up at once, and no press leaves the player waiting for
// the serve he makes by himself after twelve seconds.
#include "DrivenGame.h"
#include "ScriptedPerson.h"
#include "TestOutput.h"

#include "Camera.h"
#include "Court.h"
#include "GameState.h"
#include "Hud.h"
#include "MatchScore.h"
#include "MenuScriptHandler.h"
#include "Player.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "TennisAppPresent.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <strings.h>

namespace {

CHud &Hud() { return GetTennisApp()->Present().Hud(); }

CPlayer *PersonsPlayer()
{
    auto *match = dynamic_cast<CTennisAppMatch *>(&GetTennisApp()->Match());
    return match != nullptr ? match->GetPlayer(0) : nullptr;
}

// Frames from the end of a ball (or the court's first frame) to the person's
// first press for the next, ball by ball in turn: the next ball comes 1.5 s
// (90 frames) after a ball ends, while the score panel switches views.
constexpr int kPressAfter[] = {10, 45, 75, 88, 100, 140, 30, 60};
// Frames from the serve's press to its power press.
constexpr int kPowerPress = 30;

// The scripted person's presses, each judged as it is made.
struct SServePress {
    int m_Frame;
    int m_Ball;
    bool m_First;   // the serve's press (else its power press)
    bool m_Ready;   // the player stood with the ball, waiting to serve
    int m_Tossed;   // frames until the player next threw the ball up (-1: not after it)
};

// The score panel's bar in the demo picture's blue, seen through a little.
constexpr int kBar[3] = {26, 56, 123};

TEST(PracticeEndToEnd, ThePracticeScoresItsBallsAsAMatchShowsItAndFadesOutToTheMainMenu)
{
    CDrivenGame game;
    int balls = 0;
    bool wasInPlay = false, panelSeen = false;
    int finalLooked = -1, upperLine = 0;  // light pixels on the final panel's lower and upper lines
    std::string name, scoreAtMatchPoint;
    std::set<std::string> callOuts;
    // Each frame of the practice: the balls served, the call-outs shown and,
    // once, the panel fully up over the court.
    auto watch = [&] {
        const bool inPlay = gc_GameState.IsPointInPlay();
        balls += inPlay && !wasInPlay ? 1 : 0;
        wasInPlay = inPlay;
        if (!DrivenCourtOnScreen())
            return;
        const CHudCallout &callOut = Hud().GetCallout(0);
        if (callOut.m_Active) {
            const std::string text = Hud().ComposeCalloutText(callOut);
            if (callOuts.insert(text).second && text.rfind("Match point", 0) == 0)
                scoreAtMatchPoint = std::string(gc_GameState.GetScore().GetPoints(0)) + " - " +
                                    gc_GameState.GetScore().GetPoints(1);
        }
        const CHudPanel &panel = Hud().GetPanel();
        if (!panelSeen && panel.m_Top == hudPANELSHOWN && panel.m_DoorHalfWidth == hudDOORSOPEN) {
            game.CaptureFrame();
            const SDrivenFrame &frame = game.LastFrame();
            panelSeen = frame.Near(100, 400, kBar[0], kBar[1], kBar[2], 16) &&
                        frame.Near(540, 400, kBar[0], kBar[1], kBar[2], 16);
        }
        // The decided practice's games, once the panel stands open: the
        // person's line, and nothing on the lower line (no one plays there).
        if (finalLooked < 0 && GetTennisApp()->GetMatchOverState() != 0 && panel.m_Top == hudPANELSHOWN &&
            panel.m_DoorHalfWidth == hudDOORSOPEN) {
            game.CaptureFrame();
            const SDrivenFrame &frame = game.LastFrame();
            finalLooked = 0;
            for (int y = hudPANELSHOWN + 32; y < hudPANELSHOWN + 56; y++)
                for (int x = 200; x < 460; x++)
                    finalLooked += frame.m_Rgb[((size_t)y * frame.m_Width + x) * 3] > 150 ? 1 : 0;
            for (int y = hudPANELSHOWN + 6; y < hudPANELSHOWN + 30; y++)
                for (int x = 200; x < 460; x++)
                    upperLine += frame.m_Rgb[((size_t)y * frame.m_Width + x) * 3] > 150 ? 1 : 0;
            frame.Save(TestOutputPath("practice-final-games.png"));
        }
    };
    // The person's hands: a press is the key down for two frames, or a tap.
    std::vector<SServePress> presses;
    int frame = 0, ballEnd = -1, ballsEnded = 0, nextPress = -1, pressUp = -1, autoServes = 0;
    bool inPlayBefore = false, servingBefore = false;
    game.SetEachFrame([&] {
        frame++;
        if (pressUp == frame)
            game.HoldKey(DIK_RETURN, false);
        CPlayer *player = DrivenCourtOnScreen() ? PersonsPlayer() : nullptr;
        if (player == nullptr || GetTennisApp()->GetMatchOverState() != 0) {
            nextPress = -1;
            return;
        }
        if (ballEnd < 0)
            ballEnd = frame;  // the court's first frame
        const bool inPlay = gc_GameState.IsPointInPlay(), serving = player->GetMode() == pmSERVING;
        if (inPlayBefore && !inPlay) {
            ballEnd = frame;
            ballsEnded++;
        }
        inPlayBefore = inPlay;
        if (serving && !servingBefore) {
            autoServes += player->TestFlag(bAutoServe) ? 1 : 0;
            for (SServePress &press : presses)
                if (press.m_Tossed < 0)
                    press.m_Tossed = frame - press.m_Frame;
        }
        servingBefore = serving;
        if (nextPress < 0) {
            // The pair for this ball, once: its first press at the ball's turn's moment.
            const bool pressed = !presses.empty() && presses.back().m_Ball == ballsEnded;
            if (!pressed)
                nextPress = ballEnd + kPressAfter[ballsEnded % (sizeof kPressAfter / sizeof kPressAfter[0])];
        }
        if (frame == nextPress) {
            const bool ready = inPlay && player->GetMode() == pmPREPARINGTOSERVE;
            const bool first = presses.empty() || presses.back().m_Ball != ballsEnded;
            presses.push_back({frame, ballsEnded, first, ready, -1});
            game.HoldKey(DIK_RETURN, true);
            // Every other ball's serve press is a quick tap: down and up
            // before the game next reads the keys.
            const bool tap = first && ballsEnded % 2 == 0;
            if (tap)
                game.HoldKey(DIK_RETURN, false);
            pressUp = tap ? -1 : frame + 2;
            nextPress = first ? frame + kPowerPress : -2;  // -2: this ball's pair is done
        }
        if (nextPress == -2 && ballsEnded != presses.back().m_Ball)
            nextPress = -1;
    });
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION"),
         [] {
             gc_MenuScriptHandler.SetVariableInt("SETSPERMATCH", 1);
             gc_MenuScriptHandler.SetVariableInt("GAMESPERSET", 1);
         }},
    };
    Down(steps, 3, "MAINMENU", "PRACTICE");
    PracticeToPlayers(steps);
    steps.push_back({"practice court", DIK_RETURN, [] { return DrivenCourtOnScreen() && gc_GameState.IsPointInPlay(); },
                     [&] {
                         EXPECT_EQ(gc_GameState.GetGameMode(), 6);
                         ASSERT_NE(gc_GameState.GetPlayer(0, 0), nullptr);
                         name = gc_GameState.GetPlayer(0, 0)->GetName();
                     },
                     1200});
    // The person serves each ball with the shot key; every ball after the first comes by itself.
    steps.push_back({"practice decided and left", 0,
                     [&] {
                         watch();
                         return !DrivenCourtOnScreen() && OnPage("MAINMENU")();
                     },
                     [] {}, 12000});
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
    EXPECT_GE(balls, 4) << "the next balls came by themselves";
    EXPECT_TRUE(panelSeen) << "the score panel over the practice";
    EXPECT_GT(upperLine, 100) << "the person's name and games on the final panel";
    EXPECT_EQ(finalLooked, 0) << "the final panel's lower line shows something (-1: the panel was not seen)";
    // Only the person scores: the match point comes at 40 - 0, and the last
    // ball wins game, set and match.
    EXPECT_EQ(callOuts.count("Match point 1P - " + name), 1u) << "call-outs seen: " << callOuts.size();
    EXPECT_EQ(scoreAtMatchPoint, "40 - 0");
    EXPECT_EQ(callOuts.count("Game, set and match 1P - " + name), 1u);
    // Each press made while the player stood ready threw the ball up at once.
    std::ostringstream seen;
    int ready = 0, early = 0;
    for (const SServePress &press : presses) {
        seen << "  ball " << press.m_Ball << (press.m_First ? " serve" : " power") << " press at frame "
             << press.m_Frame << (press.m_Ready ? " ready" : "") << ": tossed after " << press.m_Tossed << " frames\n";
        ready += press.m_First && press.m_Ready ? 1 : 0;
        early += press.m_First && !press.m_Ready ? 1 : 0;
    }
    for (const SServePress &press : presses)
        if (press.m_Ready)
            EXPECT_TRUE(press.m_Tossed >= 0 && press.m_Tossed <= 3) << "a press while ready served no ball:\n"
                                                                    << seen.str();
    EXPECT_GE(ready, 2) << seen.str();
    EXPECT_GE(early, 2) << seen.str();
    EXPECT_EQ(autoServes, 0) << "a ball served by itself after the person's presses:\n" << seen.str();
}

// Longer practices, each set on the Options page and played by the scripted
// person in one start of the program: sets of two and of three games, and a
// practice of two sets (best of three). Each serve that lands in is the
// person's point, so the practice plays its games one after another, the
// person changing ends after every odd game of it and serving from the far
// baseline too, until "Game, set and match" and the fade to the main menu.
// Every serve is seen from behind the person's end, from either end.
// The first practice is paused once the ends have changed: the pause page's
// score box has the person's row only (no one plays on the other side).
// Sets of four to six games play the same games, only more of them (the
// other side never scores, so no set comes to a tie break); the score's own
// test plays every length the Options offer.
struct SPracticeLength {
    int m_Sets, m_Games;
};
constexpr SPracticeLength kLengths[] = {{1, 2}, {1, 3}, {3, 2}};

// What each practice came to.
struct SPracticeSeen {
    std::set<std::string> m_CallOuts;
    int m_EndChanges = 0;
    std::set<int> m_ServedFrom;  // the person's court ends at its serves
    std::set<int> m_SeenFromFront;  // those of them where the view did not stand behind the person
    std::string m_Sets;          // the games of each set, once decided ("2-0 2-0")
};

// Bright pixels (names, scores, the frame's yellow) in a box of the frame.
int BrightIn(const SDrivenFrame &frame, int x0, int y0, int x1, int y1)
{
    int bright = 0;
    for (int y = y0; y < y1 && y < frame.m_Height; y++)
        for (int x = x0; x < x1 && x < frame.m_Width; x++) {
            const RwUInt8 *rgb = &frame.m_Rgb[((size_t)y * frame.m_Width + x) * 3];
            bright += rgb[0] > 200 && rgb[1] > 200 ? 1 : 0;
        }
    return bright;
}

TEST(PracticeEndToEnd, EveryLengthPlaysToGameSetAndMatchThroughItsChangesOfEnds)
{
    CDrivenGame game;
    CScriptedPerson person(game, 0, SPersonKeys::Player1());
    std::vector<SPracticeSeen> seen;
    bool courtBefore = false, servingBefore = false;
    int endBefore = -1;
    game.SetPixelsEvery(30);
    game.SetEachFrame([&] {
        const bool court = DrivenCourtOnScreen() && PersonsPlayer() != nullptr;
        if (court && !courtBefore) {
            seen.emplace_back();
            endBefore = gc_GameState.GetScore().GetTeam0End();
        }
        courtBefore = court;
        if (!court || gc_GameState.IsMenuPageShown())
            return;
        person.Frame();
        SPracticeSeen &now = seen.back();
        const CMatchScore &score = gc_GameState.GetScore();
        now.m_EndChanges += score.GetTeam0End() != endBefore ? 1 : 0;
        endBefore = score.GetTeam0End();
        CPlayer *player = PersonsPlayer();
        const bool serving = player->GetMode() == pmSERVING;
        if (serving && !servingBefore) {
            now.m_ServedFrom.insert(player->GetCourtEnd());
            // The view stands behind the server's end, looking down the court past him.
            const float camera = RwFrameGetLTM(gc_Camera.GetViewFrame(0))->pos.z - gc_Court.GetCentreZ();
            const float server = player->GetPosition()->z;
            if (!(camera * server > 0.0f && std::fabs(camera) > std::fabs(server)))
                now.m_SeenFromFront.insert(player->GetCourtEnd());
        }
        servingBefore = serving;
        const CHudCallout &callOut = Hud().GetCallout(0);
        if (callOut.m_Active)
            now.m_CallOuts.insert(Hud().ComposeCalloutText(callOut));
        if (now.m_Sets.empty() && GetTennisApp()->GetMatchOverState() != 0)
            for (int set = 0; set < score.GetCurrentSet(); set++)
                now.m_Sets += (set > 0 ? " " : "") + std::to_string(score.GetSetRecord(set)->m_Games[0]) + "-" +
                              std::to_string(score.GetSetRecord(set)->m_Games[1]);
    });
    std::string name;
    int pausedRow[2] = {-1, -1};  // bright pixels in the pause box's first and second rows
    std::vector<SDrivenStep> steps = TitleToMatchRules(kLengths[0].m_Sets, kLengths[0].m_Games);
    for (size_t i = 0; i < sizeof kLengths / sizeof kLengths[0]; i++) {
        const SPracticeLength length = kLengths[i];
        if (i > 0) {
            MainMenuMove(steps, "PRACTICE", "OPTIONS");
            steps.push_back({"options", DIK_RETURN, OnPage("OPTIONSMENU", "SFX")});
            Down(steps, 5, "OPTIONSMENU", "SETS");
            SetValue(steps, "SETSPERMATCH", length.m_Sets, 3);
            Down(steps, 1, "OPTIONSMENU", "GAMES");
            SetValue(steps, "GAMESPERSET", length.m_Games, 6);
        }
        steps.push_back({"options left", DIK_ESCAPE, OnPage("MAINMENU", "OPTIONS")});
        MainMenuMove(steps, "OPTIONS", "PRACTICE");
        PracticeToPlayers(steps);
        steps.push_back({"practice court", DIK_RETURN, [] { return DrivenCourtOnScreen() && PersonsPlayer() != nullptr; },
                         [&name, length] {
                             EXPECT_EQ(gc_GameState.GetGameMode(), 6);
                             EXPECT_EQ(gc_GameState.GetSetsPerMatch(), length.m_Sets);
                             EXPECT_EQ(gc_GameState.GetGamesPerSet(), length.m_Games);
                             name = PersonsPlayer()->GetName();
                         },
                         1200});
        if (i == 0) {
            // Once the ends have changed, between two balls.
            steps.push_back({"ends changed", 0,
                             [] {
                                 return gc_GameState.GetScore().GetCurrentGame() >= 1 && !gc_GameState.IsPointInPlay();
                             },
                             [] {}, 6000});
            steps.push_back({"paused", DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH")});
            steps.push_back({"pause page looked at", 0, PageAtRest(game),
                             [&] {
                                 game.CaptureFrame();
                                 const SDrivenFrame &frame = game.LastFrame();
                                 frame.Save(TestOutputPath("practice-pause.png"));
                                 // The box stands at (120, 70), its rows 35 high, one set's column wide.
                                 pausedRow[0] = BrightIn(frame, 125, 73, 440, 103);
                                 pausedRow[1] = BrightIn(frame, 125, 108, 440, 138);
                             }});
            steps.push_back({"resumed", DIK_ESCAPE,
                             [] { return !GetTennisApp()->IsPaused() && !OnPage("PauseMenu")(); }});
        }
        // A game takes the person about a thousand frames (four good serves, a fault now and then).
        const int games = (length.m_Sets + 1) / 2 * length.m_Games;
        steps.push_back({"practice decided and left", 0, [] { return !DrivenCourtOnScreen() && OnPage("MAINMENU")(); },
                         [] {}, 2500 * games});
    }
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
    if (!failed.empty())
        game.LastFrame().Save(TestOutputPath("practice-lengths-last-frame.png"));
    EXPECT_GT(pausedRow[0], 50) << "the person's name and score on the pause page";
    EXPECT_EQ(pausedRow[1], 0) << "a second row on the practice's pause page";
    ASSERT_EQ(seen.size(), sizeof kLengths / sizeof kLengths[0]) << person.Figures().Describe();
    for (size_t i = 0; i < seen.size(); i++) {
        const SPracticeLength length = kLengths[i];
        const SPracticeSeen &now = seen[i];
        const int games = (length.m_Sets + 1) / 2 * length.m_Games;
        std::string sets;
        for (int set = 0; set < (length.m_Sets + 1) / 2; set++)
            sets += (set > 0 ? " " : "") + std::to_string(length.m_Games) + "-0";
        SCOPED_TRACE(std::to_string(length.m_Sets) + " sets of " + std::to_string(length.m_Games) + " games");
        EXPECT_EQ(now.m_CallOuts.count("Game, set and match 1P - " + name), 1u) << now.m_CallOuts.size() << " call-outs";
        EXPECT_EQ(now.m_Sets, sets);
        // The ends change after every odd game but the last.
        EXPECT_EQ(now.m_EndChanges, games / 2);
        EXPECT_EQ(now.m_ServedFrom, (std::set<int>{0, 1})) << "the person served from both ends";
        EXPECT_EQ(now.m_SeenFromFront, std::set<int>{}) << "court ends where a serve was seen from the other end";
    }
}

} // namespace
