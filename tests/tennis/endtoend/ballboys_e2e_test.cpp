// Ball boys in a match the program plays through its own hosts: after a
// point one of them runs to the ball while the scene between points plays,
// picks it up and runs back toward his post; the next point starts when the
// scene ends (its reset of the officials puts him on his post if he is not
// there yet), and the person serving serves at the first press.
#include "DrivenGame.h"

#include "Ball.h"
#include "BallBoy.h"
#include "CharFile.h"
#include "Court.h"
#include "GameState.h"
#include "Player.h"
#include "TennisApp.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <strings.h>

namespace {

bool OnPage(const char *page, const char *focus)
{
    return strcasecmp(DrivenPage().c_str(), page) == 0 && strcasecmp(DrivenFocus().c_str(), focus) == 0;
}

CBallBoy *SentBallBoy()
{
    for (int i = 0; i < gc_Court.GetNumBallBoys(); i++)
        if (CBallBoy *boy = gc_Court.GetBallBoy(i); boy != nullptr && boy->GetState() == bbRUNNING)
            return boy;
    return nullptr;
}

float Across(const RwV3d &a, const RwV3d &b) { return std::hypot(a.x - b.x, a.z - b.z); }

// What the watch saw of the ball boy sent after the first point.
struct SFetch {
    CBallBoy *m_pBoy = nullptr;
    RwV3d m_Ball = {};
    float m_Nearest = 1e9f;
    int m_RunningFrames = 0;
    float m_HomeFirst = -1.0f, m_HomeLast = -1.0f;  // his distance from his post on the way back
    int m_Frames = 0;
    void Watch()
    {
        const RwV3d &at = *m_pBoy->GetPosition();
        if (m_pBoy->GetState() == bbRUNNING) {
            m_Nearest = std::min(m_Nearest, Across(at, m_Ball));
            m_RunningFrames++;
        }
        if (m_pBoy->GetState() == bbRETURNING) {
            m_HomeLast = Across(at, m_pBoy->GetHomePos());
            m_HomeFirst = m_HomeFirst < 0.0f ? m_HomeLast : m_HomeFirst;
        }
        m_Frames++;
    }
};

TEST(BallBoysEndToEnd, ABallBoyFetchesTheBallAndTheNextPointIsServedAtOnce)
{
    CDrivenGame game;
    SFetch fetch;
    int sceneFrames = 0;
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
         [] { gc_GameState.SkipToGame(); }, 900},
        // No key is pressed from here until the next point: the person's serve
        // goes by itself, the computer wins the point and the scene plays out.
        // (A replay, when one comes first, shows the point again with every
        // official as recorded; the point after it is watched instead.)
        {"a ball boy sent after the point", 0,
         [&] {
             fetch.m_pBoy = SentBallBoy();
             return fetch.m_pBoy != nullptr && GetTennisApp()->IsSplitScreen();
         },
         [&] {
             EXPECT_FALSE(gc_GameState.IsPointInPlay());
             EXPECT_FALSE(gc_Court.AreBallBoysHome());
             fetch.m_Ball = *gc_GameState.GetBall()->GetPosition();
         },
         6000},
        {"he picks the ball up", 0,
         [&] {
             fetch.Watch();
             return fetch.m_pBoy->GetState() != bbRUNNING;
         },
         [&] {
             EXPECT_EQ(fetch.m_pBoy->GetState(), bbRETURNING) << "reset before he got there";
             EXPECT_LT(fetch.m_Nearest, 0.8f);
             EXPECT_GT(fetch.m_RunningFrames, 20) << "ran there, not put there";
             EXPECT_FALSE(gc_GameState.GetBall()->IsVisible()) << "the ball picked up";
         },
         600},
        {"he runs back toward his post", 0,
         [&] {
             fetch.Watch();
             return fetch.m_pBoy->GetState() != bbRETURNING;
         },
         [&] {
             EXPECT_EQ(fetch.m_pBoy->GetState(), bbREST);
             EXPECT_LT(fetch.m_HomeLast, fetch.m_HomeFirst - 2.0f) << "on his way back";
             EXPECT_LT(Across(*fetch.m_pBoy->GetPosition(), fetch.m_pBoy->GetHomePos()), 0.8f) << "at his post";
             EXPECT_TRUE(gc_Court.AreBallBoysHome());
         },
         600},
        {"the next point", 0,
         [&] {
             sceneFrames++;
             return gc_GameState.IsPointInPlay();
         },
         [&] { EXPECT_LT(fetch.m_Frames + sceneFrames, 900) << "from the point's end to the next, in frames"; }, 900},
        // The person serving serves at the press: no ball boy holds it up
        // (the serve by itself would come 12 s later; the computer serves at once).
        {"served at the press", 0,
         [] {
             CPlayer *server = dynamic_cast<CPlayer *>(gc_GameState.GetServer());
             return server != nullptr && (server->GetState() == psSERVING || server->IsComputerControlled());
         },
         [] {}, 120, nullptr, DIK_RETURN, 10},
        // Left from the pause page, as a person leaves.
        {"paused", DIK_ESCAPE, [] { return OnPage("PauseMenu", "RESUMEMATCH"); }},
        {"quit focused", DIK_DOWN, [] { return OnPage("PauseMenu", "QUITMATCH"); }},
        {"left", DIK_RETURN, [] { return !DrivenCourtOnScreen() && OnPage("MAINMENU", "EXHIBITION"); }, [] {}, 600},
    };
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "") << "ball boy watched " << fetch.m_Frames << " frames";
}

} // namespace
