// The overlay's drawing: the panel's pieces, its two views, the replay marker
// and the split-screen caption, recorded call by call.
#include "Hud.h"
#include "HudFakes.h"

#include <gtest/gtest.h>

namespace {

// Draws the overlay into a canvas that records quads, texts and clips, then compares them piece by
// piece. SetUp places the panel by hand as it stands after its rise, top 380, doors at 315 and
// full alpha, so drawing is checked without stepping Update. Tests change the host's names, scores
// and modes before rendering, and text widths follow the fake canvas's 10 px a character.
class HudRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        CHud::ViewTimer() = 5.0f;
        CHudPanel &p = hud.GetPanel();
        p.m_Top = 380;
        p.m_DoorHalfWidth = 315;
        p.m_Alpha = 1.0f;
    }
    FakeHudHost host;
    RecordingHudCanvas canvas;
    CHud hud{host, canvas};
};

TEST_F(HudRender, PanelPiecesDoorsAndClipBetweenThem)
{
    CHudPanel &p = hud.GetPanel();
    p.m_Top = 400;
    // Half-width 100 puts the left door at 320 - 100 = 220 and the 62 wide right one at 420 - 62 =
    // 358. Alpha 0.5 halves the pieces' full 224 to 112.
    p.m_DoorHalfWidth = 100;
    p.m_Alpha = 0.5f;
    hud.RenderScorePanel();
    ASSERT_GE(canvas.quads.size(), 7u);
    struct Expected {
        float x, y, w, h, u, v, uw, vh;
        int r, a;
    } expected[] = {
        {0, 400, 16, 59, 0, 0, 16, 59, 255, 112},   {16, 400, 608, 59, 16, 0, 19, 59, 255, 112},
        {624, 400, 16, 59, 35, 0, 16, 59, 255, 112}, {0, 459, 16, 14, 0, 59, 16, 9, 225, 112},
        {16, 459, 624, 14, 16, 59, 32, 9, 225, 112}, {220, 411, 62, 40, 54, 0, 62, 40, 225, 112},
        {358, 411, 62, 40, 54, 0, 62, 40, 225, 112},
    };
    for (int i = 0; i < 7; ++i) {
        const HudQuad &q = canvas.quads[i];
        const Expected &e = expected[i];
        EXPECT_EQ(q.image, 7);
        EXPECT_EQ((std::vector<float>{q.x, q.y, q.w, q.h, q.u, q.v, q.uw, q.vh}),
                  (std::vector<float>{e.x, e.y, e.w, e.h, e.u, e.v, e.uw, e.vh}))
            << "piece " << i;
        EXPECT_EQ(q.r, e.r);
        EXPECT_EQ(q.a, e.a);
    }
    ASSERT_EQ(canvas.clips.size(), 2u);
    // Drawing between the doors is clipped to 36 either side of x 320: the half-width of 100 less
    // 64, the half-width of closed doors.
    EXPECT_EQ(canvas.clips[0], (std::vector<float>{284, 400, 356, 460}));
    EXPECT_TRUE(canvas.clips[1].empty()) << "clip reset to the whole screen";
}

TEST_F(HudRender, PointsViewPutsTheServerLeft)
{
    // The server's side comes first in both the names and the score: team 1 serves, so its 40
    // precedes team 0's 15.
    host.servingTeam = 1;
    host.points[0] = "15";
    host.points[1] = "40";
    hud.RenderScorePanel();
    const HudText *left = canvas.FindText("Cid");
    const HudText *right = canvas.FindText("Ann");
    ASSERT_TRUE(left && right);
    // The left name is right-aligned to 240, so three characters at 10 px start at 210; the right
    // name starts at 400.
    EXPECT_EQ(left->x, 240 - 30);
    EXPECT_EQ(left->y, 400);
    EXPECT_EQ(right->x, 400);
    EXPECT_EQ(left->r, 11) << "the player's indicator colour";
    const HudText *score = canvas.FindText("40 - 15");
    ASSERT_TRUE(score);
    EXPECT_EQ(score->font, 1);
    EXPECT_EQ(score->y, 382);
    EXPECT_TRUE(score->centred);
}

TEST_F(HudRender, PointsViewTwoRowsInDoublesAndCaptionsInTeamMode)
{
    host.doubles = true;
    host.singles = false;
    hud.RenderScorePanel();
    EXPECT_EQ(canvas.FindText("Ann")->y, 386);
    EXPECT_EQ(canvas.FindText("Bea")->y, 408);

    // Bea was drawn in the first pass and must be absent from the second, hence the clearing. In
    // mode 5 one caption for the team replaces its two player rows and sits on the singles row,
    // top + 20.
    canvas.Clear();
    host.gameMode = 5;
    hud.RenderScorePanel();
    ASSERT_TRUE(canvas.FindText("CapA"));
    EXPECT_EQ(canvas.FindText("CapA")->y, 400);
    EXPECT_EQ(canvas.FindText("CapA")->g, 236);
    EXPECT_EQ(canvas.FindText("Bea"), nullptr);
}

TEST_F(HudRender, GamesViewColoursFinishedSetsAndTiesGoOrangeForTeamOne)
{
    hud.GetPanel().m_View = 2;
    host.currentSet = 2;
    // Sets 0 and 1 are finished and set 2 is running. In a finished set the winner's games are
    // orange and the other side's grey; 5-5 has no leader, so the orange falls to team 1. The
    // running set is white for both.
    int games[2][3] = {{6, 5, 1}, {3, 5, 0}};
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 3; ++s)
            host.games[t][s] = games[t][s];
    hud.RenderScorePanel();

    struct Column {
        float x, y;
        const char *text;
        int r, g, b;
    } columns[] = {
        {355, 390, "6", 255, 128, 32}, {355, 416, "3", 192, 192, 192},
        {385, 390, "5", 192, 192, 192}, {385, 416, "5", 255, 128, 32},
        {415, 390, "1", 255, 255, 255}, {415, 416, "0", 255, 255, 255},
    };
    for (const Column &c : columns) {
        bool found = false;
        for (const HudText &t : canvas.texts)
            if (t.font == 0 && t.x == c.x && t.y == c.y) {
                found = true;
                EXPECT_EQ(t.text, c.text);
                EXPECT_EQ((std::vector<int>{t.r, t.g, t.b}), (std::vector<int>{c.r, c.g, c.b})) << c.x << "," << c.y;
            }
        EXPECT_TRUE(found) << c.x << "," << c.y;
    }
    // Team 0 serves: the marker beside the upper line.
    bool marker = false;
    for (const HudQuad &q : canvas.quads)
        if (q.u == 0 && q.v == 111) {
            marker = true;
            EXPECT_EQ((std::vector<float>{q.x, q.y, q.w, q.h}), (std::vector<float>{334, 390, 19, 17}));
        }
    EXPECT_TRUE(marker);
    EXPECT_EQ(canvas.FindText("Ann")->x, 320 - 30);
}

TEST_F(HudRender, OverMatchForcesGamesViewWithoutCurrentSetOrServeMarker)
{
    // A match that is over must switch the panel to view 2 while drawing. The column for
    // currentSet is then left out, so set 0 alone gives two font-0 texts, one a side.
    host.matchOver = 1;
    host.currentSet = 1;
    host.games[0][0] = 6;
    host.games[1][0] = 2;
    hud.RenderScorePanel();
    EXPECT_EQ(hud.GetPanel().m_View, 2);
    int gameColumns = 0;
    for (const HudText &t : canvas.texts)
        gameColumns += t.font == 0;
    EXPECT_EQ(gameColumns, 2) << "the finished set only";
    for (const HudQuad &q : canvas.quads)
        EXPECT_FALSE(q.u == 0 && q.v == 111) << "no serve marker";
}

// The practice: only the person's side has a player. Its final games show
// one line; the empty side gets neither a blank name nor a column of games.
TEST_F(HudRender, GamesViewLeavesOutASideWithNoPlayer)
{
    host.present[1] = false;
    host.matchOver = 1;
    host.currentSet = 1;
    host.games[0][0] = 1;
    hud.RenderScorePanel();
    ASSERT_NE(canvas.FindText("Ann"), nullptr);
    // Sweeps the recorded texts by position instead of searching for a name, because a blank name
    // on the empty side would still be recorded at its line.
    for (const HudText &t : canvas.texts) {
        EXPECT_NE(t.y, 380 + 32) << "a name on the empty side's line: \"" << t.text << "\"";
        EXPECT_NE(t.y, 380 + 36) << "games on the empty side's line: \"" << t.text << "\"";
    }
    const HudText *games = nullptr;
    for (const HudText &t : canvas.texts)
        if (t.font == 0)
            games = &t;
    ASSERT_NE(games, nullptr);
    EXPECT_EQ(games->text, "1");
    EXPECT_EQ(games->y, 390);
}

TEST_F(HudRender, DoublesGamesViewWidensAndJoinsNames)
{
    hud.GetPanel().m_View = 2;
    host.doubles = true;
    host.singles = false;
    host.names[0][0] = std::string(14, 'x');   // "xx..x & Bea" 20 characters: 200 px
    host.names[0][1] = "Bea";
    hud.RenderScorePanel();
    EXPECT_EQ(canvas.FindText("Bea")->x, 320 - 30);
    EXPECT_EQ(canvas.FindText(" & ")->x, 320 - 30 - 30);
    EXPECT_EQ(canvas.FindText(" & ")->r, 255);

    canvas.Clear();
    // Joined names end at 320 while they fit in 250 px. Here 18 + 3 + 10 characters make 310 px,
    // 60 too many, so the right end moves to 380 and the 100 px second name starts at 280.
    host.names[0][0] = std::string(25, 'x');   // shortened to 18 characters
    host.names[0][1] = "Beatricexx";           // "18 x & Beatricexx": 310 px, over 250
    hud.RenderScorePanel();
    EXPECT_EQ(canvas.FindText("Beatricexx")->x, 380 - 100);
    EXPECT_TRUE(canvas.FindText(std::string(18, 'x')));
}

TEST_F(HudRender, ReplayMarkerCaptionAndTheOverlaysFlag)
{
    host.replaying = true;
    host.pulse = 0.5f;
    host.splitScreen = true;
    host.viewPlayer = true;
    host.viewName = "Abcd";   // a = 40
    host.viewController = 2;
    hud.ShowOverlays(false);
    // Posted and rendered with no Update in between, so the call keeps its starting alpha of 0.05,
    // which is 12 of 255.
    hud.PostCallout(0, 0, hudOUT, 0, 0, 0.0f, 0.0f, 2.0f);
    hud.Render();

    EXPECT_EQ(canvas.begins, 1);
    EXPECT_EQ(canvas.ends, 1);
    const HudText *marker = canvas.FindText("^");
    ASSERT_TRUE(marker);
    EXPECT_EQ((std::vector<float>{(float)marker->font, marker->x, marker->y}), (std::vector<float>{3, 540, 20}));
    EXPECT_EQ((std::vector<int>{marker->r, marker->g, marker->b, marker->a}), (std::vector<int>{255, 0, 0, 191}));
    // Overlays off: no score panel, but the call-out still shows (over the
    // cut scene's close-up), its box where it stands over the panel.
    std::vector<HudQuad> box, caption;
    for (const HudQuad &q : canvas.quads)
        (q.image == 7 ? box : caption).push_back(q);
    ASSERT_EQ(box.size(), 3u) << "the call-out's three pieces, and no piece of the panel";
    for (const HudQuad &q : box)
        EXPECT_EQ((std::vector<float>{q.y, q.h}), (std::vector<float>{380 - 29, 29}));
    const HudText *call = canvas.FindText("OUT");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->a, 12) << "at the alpha it was posted with";

    ASSERT_EQ(caption.size(), 4u);
    // Abcd is 40 px wide and ends at 604, so it starts at 564; the backing begins 18 to the left
    // of it and runs to the screen's right edge, 546 + 94 = 640.
    const HudQuad &back = caption[0];
    EXPECT_FALSE(back.textured);
    EXPECT_EQ((std::vector<float>{back.x, back.y, back.w, back.h}), (std::vector<float>{546, 0, 94, 108}));
    EXPECT_EQ(back.a, 224);
    EXPECT_EQ((std::vector<float>{caption[1].x, caption[1].w}), (std::vector<float>{546, 1}));
    EXPECT_EQ((std::vector<float>{caption[2].x, caption[2].y}), (std::vector<float>{547, 108}));
    // The icon is a 60 by 74 piece of the texture at about 0.65 scale, centred over the name: 604
    // - 20 - 19 = 565.
    const HudQuad &icon = caption[3];
    EXPECT_EQ(icon.image, 4);
    EXPECT_EQ((std::vector<float>{icon.x, icon.y, icon.w, icon.h, icon.u, icon.v, icon.uw, icon.vh}),
              (std::vector<float>{565, 30, 39, 48, 60, 0, 60, 74}));
    const HudText *name = canvas.FindText("Abcd");
    ASSERT_TRUE(name);
    EXPECT_EQ((std::vector<float>{name->x, name->y}), (std::vector<float>{564, 82}));
}

TEST_F(HudRender, ComputerPlayerCaptionIcon)
{
    host.splitScreen = true;
    host.viewPlayer = true;
    host.viewName = "Abc";   // a = 30
    // The computer's controller number, -2 here, picks another piece of the texture, at v 74 and
    // 56 high. It is drawn 52 wide about the centre of the 30 px name, 604 - 15 = 589.
    host.viewController = -2;
    hud.Render();
    const HudQuad &icon = canvas.quads.back();
    EXPECT_EQ((std::vector<float>{icon.x, icon.w, icon.u, icon.v, icon.uw, icon.vh}),
              (std::vector<float>{604 - 15 - 26, 52, 60, 74, 60, 56}));
}

TEST_F(HudRender, NothingWithoutTheReplayBannerSwitch)
{
    host.replaying = true;
    // With the banner off, a replay suppresses the whole frame: the canvas is not even begun, so
    // the standing panel is absent too.
    hud.SetReplayBanner(false);
    hud.Render();
    EXPECT_EQ(canvas.begins, 0);
    EXPECT_TRUE(canvas.texts.empty());
}

} // namespace
