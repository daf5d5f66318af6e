// A court's opening seconds as a person sees them, in singles and doubles:
// from the first match frame, before any point starts, every player stands
// where the first point readies him (the server behind his baseline, the
// receiver behind the other, partners at the net), each at his own place
// and drawn in a pose: drawing the frame again with the player's figure
// carried away changes a fair part of it. The floor wear that a match grows
// is not there yet: the frame drawn without the wear's model is the same,
// while the same wear at full strength shows. The Enter of the last choice,
// still down as the court comes, serves nothing: the first point starts by
// itself and its serve waits for a new press.
#include "DrivenGame.h"
#include "TestOutput.h"

#include "Court.h"
#include "GameState.h"
#include "Player.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <strings.h>

namespace {

const std::filesystem::path s_Here = TestOutputFolder();
std::string Here(const std::string &name) { return (s_Here / name).string(); }

CTennisAppMatch *Match() { return dynamic_cast<CTennisAppMatch *>(&GetTennisApp()->Match()); }

// A channel that moves by more than this is a changed pixel.
constexpr int kChanged = 24;

// The pixels where b differs from a, leaving out those where a differs from
// itself drawn once more (the lens flare's flicker), and the rows they span.
struct SChange {
    int m_Pixels = 0;
    int m_Top = 1 << 30, m_Bottom = -1;
    int Rows() const { return m_Bottom >= m_Top ? m_Bottom - m_Top + 1 : 0; }
};
SChange Changed(const SDrivenFrame &a, const SDrivenFrame &again, const SDrivenFrame &b)
{
    SChange change;
    auto differs = [](const SDrivenFrame &x, const SDrivenFrame &y, size_t at) {
        for (int c = 0; c < 3; c++)
            if (std::abs((int)x.m_Rgb[at + c] - (int)y.m_Rgb[at + c]) > kChanged)
                return true;
        return false;
    };
    if (a.m_Rgb.size() != b.m_Rgb.size() || a.m_Rgb.size() != again.m_Rgb.size())
        return change;
    for (size_t at = 0; at + 2 < a.m_Rgb.size(); at += 3)
        if (differs(a, b, at) && !differs(a, again, at)) {
            const int row = (int)(at / 3 / (size_t)a.m_Width);
            change.m_Pixels++;
            change.m_Top = std::min(change.m_Top, row);
            change.m_Bottom = std::max(change.m_Bottom, row);
        }
    return change;
}

// The frame drawn again as it stands, with the frame given (when given)
// carried 500 m away for the drawing and put back after it.
SDrivenFrame Redrawn(CDrivenGame &game, RwFrame *away = nullptr)
{
    const RwV3d there = {500.0f, -500.0f, 500.0f}, back = {-500.0f, 500.0f, -500.0f};
    if (away != nullptr)
        RwFrameTranslate(away, &there, rwCOMBINEPOSTCONCAT);
    GetTennisApp()->RenderFrame();
    game.CaptureFrame();
    if (away != nullptr)
        RwFrameTranslate(away, &back, rwCOMBINEPOSTCONCAT);
    return game.LastFrame();
}

// Where each player stands on the first frame: a baseline (server or
// receiver) or the net (a partner), each place taken once.
void CheckPlaces(int players)
{
    ASSERT_NE(Match(), nullptr);
    EXPECT_FALSE(gc_GameState.IsPointInPlay());
    int baselines[2] = {}, nets = 0;
    for (int slot = 0; slot < players; slot++) {
        CPlayer *player = Match()->GetPlayer(slot);
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->HasAtomics()) << "player " << slot << " has a body before the first point";
        const RwV3d at = *player->GetPosition();
        if (std::fabs(at.z) > 11.9f)
            baselines[at.z > 0.0f ? 0 : 1]++;
        else if (std::fabs(std::fabs(at.z) - 5.5f) < 0.01f)
            nets++;
        else
            ADD_FAILURE() << "player " << slot << " at " << at.x << ", " << at.z;
        for (int other = 0; other < slot; other++) {
            const RwV3d them = *Match()->GetPlayer(other)->GetPosition();
            EXPECT_GT(std::hypot(at.x - them.x, at.z - them.z), 1.0f) << "players " << other << " and " << slot;
        }
    }
    EXPECT_EQ(baselines[0], 1);
    EXPECT_EQ(baselines[1], 1);
    EXPECT_EQ(nets, players - 2);
}

// The frame of the opening shot, once the fade-in is over: the floor shows
// no wear, and each player's figure covers a fair part of it.
void CheckOpeningShot(CDrivenGame &game, int players, const std::string &picture)
{
    ASSERT_FALSE(gc_GameState.IsPointInPlay()) << "the first point started before the look";
    // The lens flare fades in over its first drawings: it settles first.
    for (int i = 0; i < 5; i++)
        Redrawn(game);
    const SDrivenFrame shown = Redrawn(game), again = Redrawn(game);
    shown.Save(Here(picture));
    RpClump *wear = gc_Court.FindClump("FLOOR2.DFF");
    ASSERT_NE(wear, nullptr);
    const float alpha = gc_Court.GetFloorWearAlpha();
    EXPECT_LT(alpha, 8.0f);
    // Wear a few 255ths strong changes no pixel by more than the limit; an
    // edge pixel or two may round across it.
    EXPECT_LE(Changed(shown, again, Redrawn(game, RpClumpGetFrame(wear))).m_Pixels, 4) << "wear at the start";
    gc_Court.SetFloorWear(255);
    const SDrivenFrame worn = Redrawn(game);
    gc_Court.SetFloorWear((int)alpha);
    EXPECT_GT(Changed(shown, again, worn).m_Pixels, 1000) << "a worn floor shows its wear";
    if (::testing::Test::HasFailure())
        worn.Save(Here("worn-" + picture));
    for (int slot = 0; slot < players; slot++) {
        CAnimChar *player = Match()->GetPlayer(slot);
        // How tall a standing figure shows where the player stands, in rows.
        RwV3d feet, top;
        player->GetScreenPos(&feet, 0.0f, 0.0f, 0.0f);
        player->GetScreenPos(&top, 0.0f, 1.8f, 0.0f);
        ASSERT_GT(feet.z, 0.0f) << "player " << slot << " behind the camera";
        const float tall = std::fabs(feet.y - top.y) * (float)shown.m_Height / 448.0f;
        const SChange change = Changed(shown, again, Redrawn(game, player->GetFrame()));
        // A person covers about a quarter of the square of its height and
        // spans most of it; a ground ring or a racket alone much less.
        EXPECT_GE((float)change.m_Pixels, 0.12f * tall * tall) << "player " << slot << ", " << tall << " rows tall";
        EXPECT_GE((float)change.Rows(), 0.7f * tall) << "player " << slot << " stands too short";
    }
}

TEST(FirstMatchFrame, PlayersInPlaceAndDrawnAndTheFloorUnwornBeforeTheFirstPoint)
{
    CDrivenGame game;
    int frames = 0, waited = 0, servedInShot = -1, servedOnPoint = -1;
    bool placed = false;
    auto firstFrame = [&](int players) {
        return [&placed, players] {
            if (DrivenCourtOnScreen() && Match() != nullptr && Match()->GetPlayer(players - 1) != nullptr) {
                CheckPlaces(players);
                placed = true;
                return true;
            }
            return false;
        };
    };
    // The fade-in over, the opening shot still on (it lasts 240 frames).
    auto openingShot = [&] { return ++frames > 150 && GetTennisApp()->GetFadeLevel() == 0; };
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
        {"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")},
        {"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")},
        {"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")},
        {"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")},
        {"own player", DIK_RETURN, [] { return DrivenInt("SELECTION") == 100; }},
        {"next in the list", DIK_DOWN, [] { return true; }},
        // The last choice's Enter is a person's press, still down as the court comes.
        {"first singles frame", 0, firstFrame(2), [] {}, 3000, [&] {
             game.HoldKey(DIK_RETURN, true);
             return 0;
         }},
        {"singles opening shot", 0,
         [&] {
             if (frames == 10)
                 game.HoldKey(DIK_RETURN, false);
             if (Match()->GetPlayer(0)->GetMode() == pmSERVING && servedInShot < 0)
                 servedInShot = frames;
             return openingShot();
         },
         [&] {
             EXPECT_EQ(servedInShot, -1) << "the serve started on the opening shot's frame " << servedInShot;
             CheckOpeningShot(game, 2, "first-frame-singles.png");
         }},
        // The person serves first; the first point starts by itself, and its
        // serve waits for a press made on the court.
        {"first point", 0, [] { return gc_GameState.IsPointInPlay(); }, [] {}, 600},
        {"the menu's press serves not", 0,
         [&] {
             if (Match()->GetPlayer(0)->GetMode() != pmPREPARINGTOSERVE && servedOnPoint < 0)
                 servedOnPoint = waited;
             return ++waited > 60;
         },
         [&] { EXPECT_EQ(servedOnPoint, -1) << "the serve started on the first point's frame " << servedOnPoint; }},
        // Resume chosen with Enter, the key still down as the match goes on:
        // that press was the pause page's, not a serve.
        {"paused before the serve", DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH")},
        {"resumed with Enter", 0, [] { return !GetTennisApp()->IsPaused() && !OnPage("PauseMenu")(); }, [] {}, 300,
         [&] {
             game.HoldKey(DIK_RETURN, true);
             waited = 0;
             servedOnPoint = -1;
             return 0;
         }},
        {"the pause page's press serves not", 0,
         [&] {
             if (waited == 10)
                 game.HoldKey(DIK_RETURN, false);
             if (Match()->GetPlayer(0)->GetMode() != pmPREPARINGTOSERVE && servedOnPoint < 0)
                 servedOnPoint = waited;
             return ++waited > 30;
         },
         [&] { EXPECT_EQ(servedOnPoint, -1) << "the serve started on the resumed match's frame " << servedOnPoint; }},
        {"a new press serves", DIK_RETURN, [] { return Match()->GetPlayer(0)->GetMode() == pmSERVING; }, [] {}, 30},
        {"paused", DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH")},
        {"quit focused", DIK_DOWN, OnPage("PauseMenu", "QUITMATCH")},
        {"court left", DIK_RETURN, [] { return !DrivenCourtOnScreen() && OnPage("MAINMENU")(); }, [] {}, 600},
        // Doubles, the person with the computer against the computer's pair.
        {"doubles exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")},
        {"doubles set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")},
        {"set-up 1", DIK_RIGHT, [] { return DrivenInt("MATCHSETUP") == 1; }},
        {"set-up 2", DIK_RIGHT, [] { return DrivenInt("MATCHSETUP") == 2; }},
        {"doubles play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")},
        {"doubles players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")},
    };
    for (int n = 0; n < 3; n++) {
        steps.push_back({"doubles choice " + std::to_string(n), DIK_RETURN,
                         [n] { return DrivenInt("SELECTION") == 100 + n; }});
        steps.push_back({"doubles next " + std::to_string(n), DIK_DOWN, [] { return true; }});
    }
    steps.push_back({"first doubles frame", DIK_RETURN,
                     [&, first = firstFrame(4)] {
                         frames = 0;
                         placed = false;
                         return first();
                     },
                     [] {}, 3000});
    steps.push_back({"doubles opening shot", 0, openingShot,
                     [&] { CheckOpeningShot(game, 4, "first-frame-doubles.png"); }});
    // Left as a person leaves, so the program ends on its menus.
    steps.push_back({"doubles paused", DIK_ESCAPE, OnPage("PauseMenu", "RESUMEMATCH")});
    steps.push_back({"doubles quit focused", DIK_DOWN, OnPage("PauseMenu", "QUITMATCH")});
    steps.push_back({"doubles left", DIK_RETURN, [] { return !DrivenCourtOnScreen() && OnPage("MAINMENU")(); },
                     [] {}, 600});
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
    EXPECT_TRUE(placed);
}

} // namespace
