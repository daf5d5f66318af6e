// The scripted person's serves in practice, where nobody returns them: each
// serve it strikes through the keys (the toss, the meter stopped part way,
// the aim held) must land in the service box diagonally opposite, as a
// person watching the lines would call it. A serve that clips the net tape,
// lands past the service line or wide is a fault the person's tuning, the
// serve's aim or its flight put there.
#include "DrivenGame.h"
#include "ScriptedPerson.h"

#include "Ball.h"
#include "FlightPath.h"
#include "GameState.h"
#include "Player.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <strings.h>

namespace {

CPlayer *Server()
{
    CTennisApp *app = GetTennisApp();
    auto *match = app != nullptr ? dynamic_cast<CTennisAppMatch *>(&app->Match()) : nullptr;
    return match != nullptr ? match->GetPlayer(0) : nullptr;
}

// The service box diagonally opposite a server standing at (x, z): the
// other half of the court, the other side of the centre line, inside the
// singles side line and the service line.
bool InTheBox(const RwV3d &bounce, float serverX, float serverZ)
{
    return bounce.z * serverZ < 0.0f && std::fabs(bounce.z) <= 6.40f && bounce.x * serverX <= 0.0f &&
           std::fabs(bounce.x) <= 4.115f;
}

TEST(ScriptedPersonServe, ServesLandInTheBoxDiagonallyOpposite)
{
    // The practice's four points: two serves from each side.
    constexpr int kServes = 4;
    CDrivenGame game;
    CScriptedPerson person(game, 0, SPersonKeys::Player1());
    int serves = 0, in = 0;
    const void *lastBall = nullptr;
    int lastShots = -1, lastHitter = -2;
    float lastFlight = 0.0f;
    std::string calls;
    // Each launch of a serve by the person's player: its first bounce, read
    // from the flight the ball will take.
    game.SetEachFrame([&] {
        person.Frame();
        CPlayer *me = DrivenCourtOnScreen() ? Server() : nullptr;
        CBall *ball = gc_GameState.GetBall();
        if (me == nullptr || ball == nullptr || !ball->IsLaunched())
            return;
        const bool fresh = ball != lastBall || ball->GetHitter() != lastHitter || ball->GetShotCount() != lastShots ||
                           ball->GetFlightTime() + 1e-4f < lastFlight;
        lastBall = ball;
        lastHitter = ball->GetHitter();
        lastShots = ball->GetShotCount();
        lastFlight = ball->GetFlightTime();
        if (!fresh || ball->GetShotType() != bst_SERVE || ball->GetHitter() != me->GetPlayerNumber() || serves >= kServes)
            return;
        RwV3d bounce = {0.0f, 0.0f, 0.0f};
        for (int i = 1; i < ball->GetFlightPathSize(); i++) {
            const FlightPathSample &before = *ball->GetFlightPathSample(i - 1), &after = *ball->GetFlightPathSample(i);
            if (before.velocity.y < 0.0f && after.velocity.y >= 0.0f) {
                bounce = after.position;
                break;
            }
        }
        serves++;
        const bool good = InTheBox(bounce, me->GetPosition()->x, me->GetPosition()->z);
        in += good ? 1 : 0;
        char call[96];
        snprintf(call, sizeof(call), " (%.2f, %.2f)%s", bounce.x, bounce.z, good ? "" : " fault");
        calls += call;
    });
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
    };
    for (int i = 0; i < 3; i++)
        steps.push_back({"down to practice", DIK_DOWN, i < 2 ? std::function<bool()>([] { return true; })
                                                             : OnPage("MAINMENU", "PRACTICE")});
    steps.push_back({"practice", DIK_RETURN, OnPage("PracticeMenu", "COURTCHOICE")});
    steps.push_back({"practice play focused", DIK_DOWN, OnPage("PracticeMenu", "PLAY")});
    steps.push_back({"practice player", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")});
    steps.push_back({"court", DIK_RETURN, [] { return DrivenCourtOnScreen(); }, [] {}, 1200});
    steps.push_back({"serves struck", 0, [&] { return serves >= kServes; }, [] {}, 4000});
    std::string failed;
    game.Run(steps, &failed);
    fprintf(stderr, "serves struck %d, in %d:%s\n", serves, in, calls.c_str());
    ASSERT_EQ(failed, "");
    // The game is the same every run, so the person's serves are too: each
    // is expected in.
    EXPECT_EQ(in, serves) << calls;
}

} // namespace
