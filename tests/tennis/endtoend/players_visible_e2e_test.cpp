// The players seen in a match as a person sees them: an exhibition started
// from the title, a few seconds played at the broadcast camera, then the
// frame drawn again with each player's figure (body, head and racket, all
// hanging on the character's frame) moved out of sight. The pixels that
// change are that player's; each must cover a fair part of the frame and
// stand a figure's height, and drawing the same frame again with nobody moved
// must change nothing but a lens flare's flicker.
#include "DrivenGame.h"
#include "TestOutput.h"

#include "GameState.h"
#include "Player.h"
#include "TennisApp.h"
#include "TennisAppMatch.h"
#include "dinput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <strings.h>

namespace {

const std::filesystem::path s_Here = TestOutputFolder();
std::string Here(const char *name) { return (s_Here / name).string(); }

// Frames of the match played before the frame is looked at.
constexpr int kMatchFrames = 240;
// A channel that moves by more than this is a changed pixel.
constexpr int kChanged = 24;

// The pixels where two frames differ and the rows they span.
struct SChange {
    int m_Pixels = 0;
    int m_Top = 1 << 30, m_Bottom = -1;
    int Rows() const { return m_Bottom >= m_Top ? m_Bottom - m_Top + 1 : 0; }
};
SChange Compare(const SDrivenFrame &a, const SDrivenFrame &b)
{
    SChange change;
    if (a.m_Width != b.m_Width || a.m_Height != b.m_Height)
        return change;
    for (int y = 0; y < a.m_Height; y++)
        for (int x = 0; x < a.m_Width; x++) {
            const size_t at = ((size_t)y * a.m_Width + x) * 3;
            bool changed = false;
            for (int c = 0; c < 3; c++)
                changed = changed || std::abs((int)a.m_Rgb[at + c] - (int)b.m_Rgb[at + c]) > kChanged;
            if (changed) {
                change.m_Pixels++;
                change.m_Top = std::min(change.m_Top, y);
                change.m_Bottom = std::max(change.m_Bottom, y);
            }
        }
    return change;
}

CTennisAppMatch *Match() { return dynamic_cast<CTennisAppMatch *>(&GetTennisApp()->Match()); }

// The frame drawn again as it stands, with the player's figure (when given)
// carried 500 m away for the drawing and put back after it.
SDrivenFrame Redrawn(CDrivenGame &game, CPlayer *hidden)
{
    RwFrame *frame = hidden != nullptr ? hidden->GetFrame() : nullptr;
    if (frame != nullptr) {
        const RwV3d away = {500.0f, 0.0f, 500.0f};
        RwFrameTranslate(frame, &away, rwCOMBINEPOSTCONCAT);
    }
    GetTennisApp()->RenderFrame();
    game.CaptureFrame();
    if (hidden != nullptr)
        hidden->SetPositionV(hidden->GetPosition());
    return game.LastFrame();
}

TEST(PlayersVisible, EachPlayersFigureCoversAFairPartOfAMatchFrame)
{
    CDrivenGame game;
    size_t courtFrom = 0;
    bool checked = false;
    int waited = 0;
    std::vector<SDrivenStep> steps = {
        {"title", 0, OnPage("TitleScreen", "TITLE"), [] {}, 120},
        {"language", DIK_RETURN, OnPage("LanguageSelectionMenu", "ENGLISH")},
        {"main menu", DIK_RETURN, OnPage("MAINMENU", "EXHIBITION")},
        {"exhibition", DIK_RETURN, OnPage("EXHIBITIONMENU", "COURTCHOICE")},
        {"set-up focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "SETUP")},
        {"play focused", DIK_DOWN, OnPage("EXHIBITIONMENU", "PLAY")},
        {"players", DIK_RETURN, OnPage("PLAYERSELECTMENU", "PLAYERSUBMENU")},
        {"own player", DIK_RETURN, [] { return DrivenInt("SELECTION") == 100; }},
        {"next in the list", DIK_DOWN, [] { return true; }, [&] { courtFrom = game.FrameTimes().size(); }},
        {"court started and played", DIK_RETURN,
         [&] {
             int court = 0;
             for (size_t i = courtFrom; i < game.FrameTimes().size(); i++)
                 court += game.FrameTimes()[i].m_Court ? 1 : 0;
             return court >= kMatchFrames && DrivenCourtOnScreen() && Match() != nullptr &&
                    Match()->GetPlayer(0) != nullptr && Match()->GetPlayer(1) != nullptr;
         },
         [] {}, 3000},
        // The person starts the first point; the server serves by itself after a while.
        {"point started", DIK_SPACE, [] { return gc_GameState.IsPointInPlay(); }, [] {}, 600},
        {"point played a little", 0, [&] { return ++waited > 150; },
         [&] {
             const SDrivenFrame shown = Redrawn(game, nullptr);
             shown.Save(Here("match-players.png"));
             // Only the lens flare, whose sight of the sun each drawing
             // tests again, may flicker between two drawings of a frame.
             const SChange again = Compare(shown, Redrawn(game, nullptr));
             EXPECT_LE(again.m_Pixels, 64) << "the same frame drawn twice differs";
             for (int slot = 0; slot < 2; slot++) {
                 CPlayer *player = Match()->GetPlayer(slot);
                 // How tall a standing figure shows where the player stands, in the frame's rows.
                 RwV3d feet, top;
                 static_cast<CAnimChar *>(player)->GetScreenPos(&feet, 0.0f, 0.0f, 0.0f);
                 static_cast<CAnimChar *>(player)->GetScreenPos(&top, 0.0f, 1.8f, 0.0f);
                 ASSERT_GT(feet.z, 0.0f) << "player " << slot << " behind the camera";
                 const float tall = std::fabs(feet.y - top.y) * (float)shown.m_Height / 448.0f;
                 const SDrivenFrame without = Redrawn(game, player);
                 const SChange change = Compare(shown, without);
                 // A person covers about a quarter of the square of its height (a racket and a
                 // head alone a few per cent) and spans most of that height.
                 EXPECT_GE((float)change.m_Pixels, 0.12f * tall * tall)
                     << "player " << slot << " covers too little of the frame (" << tall << " rows tall)";
                 EXPECT_GE((float)change.Rows(), 0.7f * tall) << "player " << slot << " stands too short";
                 if (HasFailure())
                     without.Save(Here(slot == 0 ? "match-without-player0.png" : "match-without-player1.png"));
             }
             checked = true;
         },
         400},
    };
    std::string failed;
    EXPECT_EQ(game.Run(steps, &failed), 0);
    EXPECT_EQ(failed, "");
    EXPECT_TRUE(checked);
}

} // namespace
