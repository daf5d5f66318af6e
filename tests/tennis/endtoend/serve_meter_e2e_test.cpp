// A person's serve as the running game plays it: the Enter that chose the
// player is still down as the court comes and serves nothing; one new press
// of the shot key starts the serve and nothing more is pressed. Over the
// frames of the swing the power meter above the player waits, fills to the player's full scale, turns and
// empties to nothing, and the frames on screen show it: its green bars while
// it fills, all red at the top, and none of that before it starts.
#include "DrivenGame.h"

#include "GameState.h"
#include "MenuScriptHandler.h"
#include "Player.h"
#include "PlayerInfo.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <strings.h>

namespace {

// The practice's one player, the person serving.
CPlayer *Server()
{
    CTennisApp *app = GetTennisApp();
    auto *match = app != nullptr ? dynamic_cast<CTennisAppMatch *>(&app->Match()) : nullptr;
    return match != nullptr ? match->GetPlayer(0) : nullptr;
}

// Pixels in the meter's filling colours (green through yellow-green) and in
// its full red: saturated, with little blue (the court's light dims them).
struct SMeterPixels {
    int m_Green = 0;
    int m_Red = 0;
};
SMeterPixels CountMeterPixels(const SDrivenFrame &frame)
{
    SMeterPixels n;
    for (int i = 0; i + 2 < static_cast<int>(frame.m_Rgb.size()); i += 3) {
        const int r = frame.m_Rgb[i], g = frame.m_Rgb[i + 1], b = frame.m_Rgb[i + 2];
        if (g >= 80 && r <= g && 3 * b < g)
            n.m_Green++;
        if (r >= 80 && 3 * g < r && 3 * b < r)
            n.m_Red++;
    }
    return n;
}

TEST(ServeMeterEndToEnd, OneUnpressedServeFillsTheMeterToItsTopThenEmptiesItOnScreen)
{
    CDrivenGame game;
    float full = 0.0f, speed = 0.0f;
    std::vector<float> power;  // the meter over the serve's frames
    SMeterPixels before, filling, top;
    bool fillingSeen = false, topSeen = false;
    auto watch = [&] {
        CPlayer *p = Server();
        if (p == nullptr || p->GetMode() != pmSERVING)
            return;
        const float value = p->GetServePower();
        power.push_back(value);
        if (power.size() == 1) {
            game.CaptureFrame();
            before = CountMeterPixels(game.LastFrame());
        } else if (!fillingSeen && value > 0.3f * full && value < 0.6f * full) {
            game.CaptureFrame();
            filling = CountMeterPixels(game.LastFrame());
            fillingSeen = true;
        } else if (!topSeen && value == full) {
            game.CaptureFrame();
            top = CountMeterPixels(game.LastFrame());
            topSeen = true;
        }
    };
    std::vector<SDrivenStep> steps = TitleToMainMenu();
    Down(steps, 3, "MAINMENU", "PRACTICE");
    PracticeToPlayers(steps);
    // The Enter that picks the player is a person's press: it goes down on
    // the page and comes up only once the court is there.
    steps.push_back({"court shown", 0, [] { return DrivenCourtOnScreen() && Server() != nullptr; },
                     [&] {
                         ASSERT_NE(Server()->GetInfo(), nullptr);
                         full = static_cast<float>(Server()->GetInfo()->m_ServeSpeed - 80);
                     },
                     1200, [&] {
                         game.HoldKey(DIK_RETURN, true);
                         return 0;
                     }});
    // That press chose the player; on court the serve waits for a new one.
    int onCourt = 0, served = -1;
    steps.push_back({"the menu's press serves not", 0,
                     [&] {
                         if (++onCourt == 10)
                             game.HoldKey(DIK_RETURN, false);
                         if (Server()->GetMode() != pmPREPARINGTOSERVE && served < 0)
                             served = onCourt;
                         return onCourt >= 40;
                     },
                     [&] { EXPECT_EQ(served, -1) << "the serve started on the court's frame " << served; }, 60});
    // The shot key until the serve starts (it waits for the ball boys), then
    // hands off the keys for the whole swing.
    steps.push_back({"serve started", 0, [] { return Server()->GetMode() == pmSERVING; }, [] {}, 1200, nullptr,
                     DIK_RETURN, 20});
    steps.push_back({"serve struck", 0,
                     [&] {
                         watch();
                         speed = Server()->GetServeSpeed();
                         return Server()->GetMode() != pmSERVING;
                     },
                     [] {}, 600});
    std::string failed;
    game.Run(steps, &failed);
    ASSERT_EQ(failed, "");
    ASSERT_GT(full, 0.0f);

    // Waits at nothing, fills without a step back to the full scale, then
    // empties to nothing and stays there until the ball is struck.
    const auto peak = std::find(power.begin(), power.end(), full);
    ASSERT_NE(peak, power.end()) << "the meter never reached its top over " << power.size() << " frames";
    EXPECT_EQ(power.front(), 0.0f);
    EXPECT_TRUE(std::is_sorted(power.begin(), peak + 1));
    EXPECT_GT(std::count_if(power.begin(), peak, [&](float v) { return v > 0.0f && v < full; }), 5)
        << "the fill shows over several frames";
    const auto empty = std::find(peak, power.end(), 0.0f);
    ASSERT_NE(empty, power.end()) << "the meter empties before the ball is struck";
    EXPECT_TRUE(std::is_sorted(peak, empty + 1, std::greater<float>()));
    EXPECT_TRUE(std::all_of(empty, power.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(speed, 80.0f) << "no second press: the lowest speed";

    // On screen: no meter colours before it starts, green bars while it
    // fills, all red at its top.
    ASSERT_TRUE(fillingSeen && topSeen);
    EXPECT_GT(filling.m_Green, before.m_Green + 20);
    EXPECT_GT(top.m_Red, before.m_Red + 40);
    EXPECT_LT(filling.m_Red, top.m_Red);
}

} // namespace
