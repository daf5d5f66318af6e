// The scripted person's serves in practice, where nobody returns them: each
// serve it strikes through the keys (the toss, the meter stopped part way,
// the aim held) must land in the service box diagonally opposite, as a
// person watching the lines would call it. A serve that clips the net tape,
// lands past the service line or wide is a fault the person's tuning, the
// serve's aim or its flight put there.
//
// Down held from before the press until after the stroke aims the serve
// shorter, as the README says: struck with any power from the meter it goes
// into the net; the slowest serve (no second press) still drops into the box.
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

// The first bounce of the ball's flight as the table holds it.
RwV3d FirstBounce(CBall *ball)
{
    for (int i = 1; i < ball->GetFlightPathSize(); i++) {
        const FlightPathSample &before = *ball->GetFlightPathSample(i - 1), &after = *ball->GetFlightPathSample(i);
        if (before.velocity.y < 0.0f && after.velocity.y >= 0.0f)
            return after.position;
    }
    return {0.0f, 0.0f, 0.0f};
}

// Menus to a practice on the first court with the first player.
std::vector<SDrivenStep> ToPractice()
{
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    Down(steps, 3, "MAINMENU", "PRACTICE");
    PracticeToPlayers(steps);
    steps.push_back({"court", DIK_RETURN, [] { return DrivenCourtOnScreen(); }, [] {}, 1200});
    return steps;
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
        const RwV3d bounce = FirstBounce(ball);
        serves++;
        const bool good = InTheBox(bounce, me->GetPosition()->x, me->GetPosition()->z);
        in += good ? 1 : 0;
        char call[96];
        snprintf(call, sizeof(call), " (%.2f, %.2f)%s", bounce.x, bounce.z, good ? "" : " fault");
        calls += call;
    });
    std::vector<SDrivenStep> steps = ToPractice();
    steps.push_back({"serves struck", 0, [&] { return serves >= kServes; }, [] {}, 4000});
    std::string failed;
    game.Run(steps, &failed);
    fprintf(stderr, "serves struck %d, in %d:%s\n", serves, in, calls.c_str());
    ASSERT_EQ(failed, "");
    // The game is the same every run, so the person's serves are too: each
    // is expected in.
    EXPECT_EQ(in, serves) << calls;
}

// A person's serves with Down held from the stance, before the press that
// starts the serve, until half a second after the stroke: one serve a case,
// the meter stopped at a share of its height by the second press (or no
// second press at all).
TEST(ScriptedPersonServe, DownHeldAimsShorterIntoTheNetSaveTheSlowestServe)
{
    struct Case {
        const char *name;
        float meter;  // the share of the meter's height at the second press; < 0 for none
        bool intoTheNet;
    };
    const Case cases[] = {
        {"the meter stopped a fifth of the way", 0.2f, true},
        {"the meter stopped half way", 0.5f, true},
        {"the meter stopped near its top", 1.0f, true},
        {"no second press: the slowest serve", -1.0f, false},
    };
    constexpr int kCases = (int)(sizeof cases / sizeof cases[0]);
    CDrivenGame game;
    int serve = 0, stance = 0, after = -1;
    bool started = false, metered = false;
    std::string calls;
    std::vector<RwV3d> bounces;
    std::vector<RwV3d> servers;
    game.SetEachFrame([&] {
        CPlayer *me = DrivenCourtOnScreen() ? Server() : nullptr;
        game.HoldKey(DIK_RETURN, false);  // a press lasts one frame
        if (me == nullptr || serve >= kCases)
            return;
        if (after >= 0) {
            if (++after > 30) {
                game.HoldKey(DIK_DOWN, false);
                after = -1;
                serve++;
            }
            return;
        }
        const Case &c = cases[serve];
        if (me->GetMode() == pmPREPARINGTOSERVE) {
            game.HoldKey(DIK_DOWN, true);
            if (++stance == 1)
                started = metered = false;
            if (stance == 40) {
                game.HoldKey(DIK_RETURN, true);
                started = true;
            }
            return;
        }
        stance = 0;
        if (me->GetMode() == pmSERVING && me->GetState() == psSERVING) {
            const float top = me->GetInfo() != nullptr ? (float)(me->GetInfo()->m_ServeSpeed - 80) : 0.0f;
            if (!metered && c.meter >= 0.0f && me->GetServePower() > 0.0f && me->GetServePower() >= c.meter * top - 0.5f) {
                metered = true;
                game.HoldKey(DIK_RETURN, true);
            }
            return;
        }
        CBall *ball = gc_GameState.GetBall();
        if (!started || ball == nullptr || !ball->IsLaunched() || ball->GetShotType() != bst_SERVE ||
            ball->GetHitter() != me->GetPlayerNumber())
            return;
        started = false;
        bounces.push_back(FirstBounce(ball));
        servers.push_back(*me->GetPosition());
        char call[160];
        snprintf(call, sizeof call, " %s: speed %.1f, bounce (%.2f, %.2f);", c.name, me->GetServeSpeed(),
                 bounces.back().x, bounces.back().z);
        calls += call;
        after = 0;
    });
    std::vector<SDrivenStep> steps = ToPractice();
    steps.push_back({"serves struck", 0, [&] { return serve >= kCases; }, [] {}, 600 * kCases});
    std::string failed;
    game.Run(steps, &failed);
    fprintf(stderr, "Down held:%s\n", calls.c_str());
    ASSERT_EQ(failed, "") << calls;
    ASSERT_EQ((int)bounces.size(), kCases) << calls;
    for (int i = 0; i < kCases; i++) {
        SCOPED_TRACE(std::string(cases[i].name) + calls);
        // A serve in the net drops on the server's own half.
        EXPECT_EQ(bounces[i].z * servers[i].z > 0.0f, cases[i].intoTheNet);
        if (!cases[i].intoTheNet)
            EXPECT_TRUE(InTheBox(bounces[i], servers[i].x, servers[i].z));
    }
}

} // namespace
