/*
 * Keeps and draws the overlay of a match: a score panel that slides up between points and shows
 * its text between two doors, call-outs that fade in and out, and a caption for split views.
 * Posting a call only fills a slot; Update then ages the slots and moves the panel, and Render
 * turns the resulting positions and alphas into quads and text. Names, scores and call-out wording
 * are fetched from the host on each draw, so nothing here caches the match. The panel's view timer
 * lives outside the panel's own state and is shared by every CHud object.
 */
#include "Hud.h"

#include "NameShortening.h"
#include "trace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// Panel and door speeds are in canvas units per 1/60 s step, not per second. Y grows downwards, so
// a negative speed raises the panel; a negative door speed shuts the doors. At three steps in one
// update the panel rises 36 units.
constexpr int kPanelRise = -12;
constexpr int kPanelSink = 8;
constexpr int kDoorOpen = 16;
constexpr int kDoorClose = -24;
// Doors shut faster while the panel sinks than for a change of view, so that the text is covered
// sooner.
constexpr int kDoorCloseSinking = -32;
constexpr int kModeServing = 5;
constexpr int kModePreparingToServe = 4;
constexpr int kGameModeTeam = 5;
constexpr int kNameFont = 2;
constexpr int kShortNameWidth = 180;
constexpr int kOverlayImage = 7;
constexpr int kIconImage = 4;

// Composes into the fixed room a call-out has; a longer text is cut there.
std::string Compose(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Call-out texts, the points score and joined doubles names are built here. vsnprintf returns the
// length the whole text would have had, not what fitted, which is how a cut is noticed; the buffer
// is terminated either way. A formatting failure gives an empty string, which RenderCallouts
// skips.
std::string Compose(const char *format, ...)
{
    char text[hudCALLOUTTEXTSIZE + 1];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (length < 0)
        return std::string();
    if (length > hudCALLOUTTEXTSIZE)
        Trace(0, 0x1000, "Call-out text of %d characters cut to %d\n", length, hudCALLOUTTEXTSIZE);
    return text;
}

} // namespace

// A function-local static, so the value survives between updates and belongs to the process rather
// than to one CHud. UpdatePanel counts it down in seconds; below zero it asks for a change between
// the points and games views.
float &CHud::ViewTimer()
{
    static float timer = 5.0f;
    return timer;
}

// Overwrites whatever call the slot was showing, even halfway through its fade, and starts again
// from the delay. A bad slot number is traced and dropped before the array is touched. The y given
// is used for slot 1 only, since slot 0 is placed relative to the panel when drawn.
void CHud::PostCallout(int slot, int team, int code, int secondCode, int pointCode, float delay, float y, float hold)
{
    if (slot < 0 || slot >= hudCALLOUTSLOTS) {
        Trace(0, 0x1000, "Call-out slot %d out of range\n", slot);
        return;
    }
    CHudCallout &c = m_Callouts[slot];
    c.m_Active = true;
    c.m_Team = team;
    c.m_Code = code;
    c.m_SecondCode = secondCode;
    c.m_PointCode = pointCode;
    c.m_Delay = delay;
    c.m_Y = y;
    c.m_Hold = hold;
    // A shown time of exactly zero marks the fade-in stage for UpdateCallout, so it must be reset
    // with the alpha; a leftover time would skip the fade-in and leave the call at 0.05.
    c.m_Alpha = 0.05f;
    c.m_ShownTime = 0.0f;
}

// Drops running calls by restoring each slot's defaults. The advantage, set point and match point
// counts are not part of a slot and stay as they were.
void CHud::ClearCallouts()
{
    for (CHudCallout &c : m_Callouts)
        c = CHudCallout();
}

void CHud::ResetPanel()
{
    m_Panel = CHudPanel();
    // Assigning a fresh panel does not touch the timer, which is not a member of it, so it is
    // restarted separately.
    ViewTimer() = 5.0f;
}

// The counts are read when the text is composed, not when the call is posted, so a change made
// while a call is up alters its wording on the next draw. Counts of 0 and 1 are not printed.
void CHud::SetCalloutCounts(int advantages, int setPoints, int matchPoints)
{
    m_AdvantageCount = advantages;
    m_SetPointCount = setPoints;
    m_MatchPointCount = matchPoints;
}

// ---------------------------------------------------------------- update

void CHud::Update(float dt)
{
    UpdateCallout(m_Callouts[1], dt);
    // A call stands above the score panel between points. While the cut
    // scene or the replay after the point that posted it (a set or match
    // point, deuce or advantage) runs, or the overlays are hidden, it fades in
    // over the picture but its hold waits. The scene's close camera hides the
    // panel; a view that keeps the panel is as often cut short with a key a
    // moment in, and its hold would be nearly spent. So whether the scene
    // runs its time, is skipped or paused, and whichever camera films it, the
    // call stands above the panel for its hold after it.
    UpdateCallout(m_Callouts[0], dt, !m_Overlays || m_Host.IsSplitScreen() || m_Host.IsReplaying());
    UpdatePanel(dt);
}

// A call passes through delay, fade-in, hold and fade-out, one stage per update, with the early
// returns keeping the stages apart. The update that uses up the delay does not begin the fade; the
// next one does.
void CHud::UpdateCallout(CHudCallout &c, float dt, bool holdWaits)
{
    if (!c.m_Active)
        return;
    if (c.m_Delay > 0.0f) {
        c.m_Delay -= dt;
        return;
    }
    if (c.m_ShownTime == 0.0f) {
        // From 0.05 at 5 per second the fade-in takes about 0.19 s. Full alpha then sets the shown
        // time to 0.1, which both ends this stage and counts towards the hold: a hold of 2 s
        // leaves 1.9 s more before fading.
        c.m_Alpha += 5.0f * dt;
        if (c.m_Alpha > 1.0f) {
            c.m_Alpha = 1.0f;
            c.m_ShownTime = 0.1f;
        }
        return;
    }
    // A call already fading out goes on fading.
    if (holdWaits && c.m_ShownTime <= c.m_Hold)
        return;
    c.m_ShownTime += dt;
    // Past the hold the shown time keeps growing, so this test stays true and alpha falls by 5 per
    // second, about 0.2 s from full to gone. Only then is the slot freed.
    if (c.m_ShownTime > c.m_Hold) {
        c.m_Alpha -= 5.0f * dt;
        if (c.m_Alpha < 0.0f) {
            c.m_Active = false;
            c.m_Alpha = 0.0f;
            c.m_ShownTime = 0.0f;
        }
    }
}

// Moves the panel first, then derives its alpha, then moves the doors, because the doors may open
// only once the panel has reached its raised position. The view timer comes last, so a change it
// asks for starts moving the doors on the next update.
void CHud::UpdatePanel(float dt)
{
    CHudPanel &p = m_Panel;
    float &viewTimer = ViewTimer();

    // Frame times are counted in steps of 1/60 s, one to three of them, so a
    // long frame never throws the panel far.
    int steps = (int)(dt / (1.0f / 60.0f));
    // The division truncates: 0.04 s is 2.4 steps and counts as 2, 0.01 s gives 0 and is lifted to
    // 1, and 0.1 s gives 6 and is held to 3.
    steps = std::clamp(steps, 1, 3);

    bool inPlay = m_Host.IsBallInPlay();
    // The server's mode is asked for only when the ball is not in play; -1 matches neither of the
    // modes tested below.
    int serverMode = inPlay ? -1 : m_Host.GetServerMode();
    bool replaying = m_Host.IsReplaying();
    // The panel goes down as the serve starts. A computer server is given the
    // serve as soon as the point is set up, right after the scene or replay
    // of the last point (at once when a key cuts it short), and bounces the
    // ball before its serve motion: the panel, and the call over it, stand
    // until that motion starts, as they stand until a person starts the serve.
    bool serving = serverMode == kModeServing && !m_Host.IsServerBouncingBall();

    if ((inPlay || serving) && !replaying) {
        // A move starts only from rest, so a panel still rising finishes its rise before it can
        // sink.
        if (p.m_Top < hudPANELHIDDEN && p.m_Speed == 0) {
            p.m_Speed = kPanelSink;
            p.m_DoorSpeed = kDoorCloseSinking;
            // Restarting the timer keeps it above zero while the doors shut, so that the closing
            // below is not taken for a change of view and the doors stay shut on the way down.
            viewTimer = 5.0f;
        }
    } else if ((!m_Host.IsPointStarted() || serverMode == kModePreparingToServe) && p.m_Top != hudPANELSHOWN &&
               p.m_Speed == 0) {
        p.m_Speed = kPanelRise;
        viewTimer = 5.0f;
        p.m_View = 1;
        int set = m_Host.GetCurrentSet();
        bool gamesWon = m_Host.GetGames(0, set) > 0 || m_Host.GetGames(1, set) > 0 || m_Host.CountSetsWon(0) > 0 ||
                        m_Host.CountSetsWon(1) > 0;
        // Between games, once some game or set has been won, the games view comes first: at 1-0 in
        // games with no points played it opens on view 2. At the very start of a match, or with a
        // point on the board, it opens on the points view.
        if (gamesWon && m_Host.GetPointsValue(0) == 0 && m_Host.GetPointsValue(1) == 0)
            p.m_View = 2;
    }

    if (p.m_Speed != 0) {
        p.m_Top += p.m_Speed * steps;
        // The move ends when the position passes its limit, not when it lands on it. A panel
        // landing exactly on the limit keeps its speed for one more update and is then pulled
        // back.
        if (p.m_Top > hudPANELHIDDEN) {
            p.m_Top = hudPANELHIDDEN;
            p.m_Speed = 0;
        } else if (p.m_Top < hudPANELSHOWN) {
            p.m_Top = hudPANELSHOWN;
            p.m_Speed = 0;
        }
    }

    // Opacity follows position: fully opaque when raised, about half at 65 units lower, and
    // clamped to nothing from 130 units down.
    p.m_Alpha = std::clamp(1.0f - (float)(p.m_Top - hudPANELSHOWN) * 0.0077f, 0.0f, 1.0f);

    if (p.m_Top == hudPANELSHOWN && p.m_DoorSpeed == 0 && p.m_DoorHalfWidth <= hudDOORSCLOSED)
        p.m_DoorSpeed = kDoorOpen;

    if (p.m_DoorSpeed != 0) {
        p.m_DoorHalfWidth += p.m_DoorSpeed * steps;
        if (p.m_DoorHalfWidth > hudDOORSOPEN) {
            p.m_DoorHalfWidth = hudDOORSOPEN;
            p.m_DoorSpeed = 0;
        } else if (p.m_DoorHalfWidth < hudDOORSCLOSED) {
            p.m_DoorHalfWidth = hudDOORSCLOSED;
            p.m_DoorSpeed = 0;
            // Doors that shut with the timer run out are changing the view. The swap happens here,
            // while the text is fully covered, and the doors reopen at once. With time left on the
            // timer they simply stay shut.
            if (viewTimer < 0.0f) {
                p.m_DoorSpeed = kDoorOpen;
                p.m_View = p.m_View == 1 ? 2 : 1;
                viewTimer = 5.5f;
            }
        }
    }

    viewTimer -= dt;
    if (viewTimer < 0.0f) {
        if (!MatchOver()) {
            // Doors already closing keep their present speed; otherwise the close is ordered again
            // on each update until they are shut and the timer is restarted above.
            if (!(p.m_DoorHalfWidth < hudDOORSOPEN && p.m_DoorSpeed < 0))
                p.m_DoorSpeed = kDoorClose;
        } else {
            // After the match the view no longer alternates. If the doors were closing for a
            // change when it ended, the restarted timer prevents the swap, and the raised panel
            // opens them again.
            viewTimer = 5.5f;
        }
    }
}

// ---------------------------------------------------------------- drawing

void CHud::Render()
{
    // Despite its name, this flag switches off everything drawn here, not just the replay mark. A
    // pulse of 0 gives that mark an alpha of 127, and a pulse of 1 gives 255.
    if (!m_ReplayBanner)
        return;
    m_Canvas.Begin();
    if (m_Host.IsReplaying() || m_ReplayIcon)
        m_Canvas.PrintText(3, 540.0f, 20.0f, "^", 255, 0, 0, (int)(m_Host.GetPulse() * 128.0f + 127.0f), false);
    // The overlays flag takes the score panel away, not the call-outs. The
    // cut scene's close camera hides the overlays right after the point that
    // posted a call: the set or match point, the deuce or the advantage would
    // run its hold out unseen. Over the close-up the call shows at its own
    // time, where it stands over the panel.
    if (m_Overlays)
        RenderScorePanel();
    RenderCallouts();
    if (m_Host.IsSplitScreen())
        RenderCaption();
    m_Canvas.End();
}

void CHud::RenderCaption()
{
    const char *name = nullptr;
    int controller = 0;
    if (!m_Host.GetViewPlayer(&name, &controller) || name == nullptr)
        return;
    // The box grows leftwards from a fixed right edge at 640: a name 100 wide gives a box from
    // 486, 154 wide, with the name starting 18 in from its left side.
    int a = (int)((float)m_Canvas.GetTextWidth(kNameFont, name) / m_Canvas.GetScaleX());
    int c = (short)controller;
    bool human = c >= 1;
    // The two widths keep the icons' proportions at a height of 48: a 60 by 74 source shrinks to
    // about 39 wide, a 60 by 56 one to about 52.
    int w = human ? 39 : 52;

    m_Canvas.ClearTexture();
    m_Canvas.SetQuadRect((float)(586 - a), 0.0f, (float)(a + 54), 108.0f);
    m_Canvas.SetQuadColour(0, 0, 0, 224);
    m_Canvas.SetVertexColour(0, 71, 107, 37, 224);
    m_Canvas.DrawQuad();
    m_Canvas.SetQuadColour(166, 234, 127, 255);
    m_Canvas.SetQuadRect((float)(586 - a), 0.0f, 1.0f, 108.0f);
    m_Canvas.DrawQuad();
    m_Canvas.SetQuadRect((float)(587 - a), 108.0f, (float)(a + 54), 1.0f);
    m_Canvas.DrawQuad();

    m_Canvas.SetImage(kIconImage);
    m_Canvas.SetQuadColour(255, 255, 255, 192);
    // Positive controller numbers pick a column from the upper row of icons, 1 being the first;
    // negative ones pick from the lower row, -1 being the first and -2 the one 60 pixels along.
    if (human)
        m_Canvas.SetQuadUVPixels((float)((c - 1) * 60), 0.0f, 60.0f, 74.0f);
    else
        m_Canvas.SetQuadUVPixels((float)((-c - 1) * 60), 74.0f, 60.0f, 56.0f);
    // Centred on 604 - a / 2, which is also the middle of the name printed below it.
    m_Canvas.SetQuadRect((float)(604 - a / 2 - w / 2), 30.0f, (float)w, 48.0f);
    m_Canvas.DrawTexturedQuad();
    m_Canvas.PrintText(kNameFont, (float)(604 - a), 82.0f, name, 255, 255, 0, 192, false);
}

// The end pieces keep a width of 16 whatever the bar's size, while the 19-pixel middle of the
// image is stretched between them. The caller must set the image and colour first.
void CHud::DrawBarPieces(float x, float y, float w, float h)
{
    m_Canvas.SetQuadRect(x, y, 16.0f, h);
    m_Canvas.SetQuadUVPixels(0.0f, 0.0f, 16.0f, 59.0f);
    m_Canvas.DrawTexturedQuad();
    m_Canvas.SetQuadRect(x + 16.0f, y, w - 16.0f, h);
    m_Canvas.SetQuadUVPixels(16.0f, 0.0f, 19.0f, 59.0f);
    m_Canvas.DrawTexturedQuad();
    m_Canvas.SetQuadRect(x + w - 16.0f, y, 16.0f, h);
    m_Canvas.SetQuadUVPixels(35.0f, 0.0f, 16.0f, 59.0f);
    m_Canvas.DrawTexturedQuad();
}

// A missing player gives an empty string, so callers can measure and print the result without a
// test. The width limit is measured in the name font, and holds only if the name is also printed
// in it.
std::string CHud::PlayerName(int team, int member) const
{
    const char *name = m_Host.GetPlayerName(team, member);
    if (name == nullptr)
        return std::string();
    return ShortenNameToWidth(name, kShortNameWidth,
                              [this](const char *text) { return m_Canvas.GetTextWidth(kNameFont, text); });
}

namespace {
struct Row {
    std::string text;
    int r, g, b;
};
} // namespace

// Draws the bar and doors first, then the text inside a clip rectangle that follows the doors.
void CHud::RenderScorePanel()
{
    CHudPanel &p = m_Panel;
    const float top = (float)p.m_Top;
    const int A = (int)(p.m_Alpha * 224.0f);

    m_Canvas.SetAlphaBlend();
    m_Canvas.SetImage(kOverlayImage);
    m_Canvas.SetQuadColour(255, 255, 255, A);
    m_Canvas.SetQuadRect(0.0f, top, 16.0f, 59.0f);
    m_Canvas.SetQuadUVPixels(0.0f, 0.0f, 16.0f, 59.0f);
    m_Canvas.DrawTexturedQuad();
    m_Canvas.SetQuadRect(16.0f, top, 608.0f, 59.0f);
    m_Canvas.SetQuadUVPixels(16.0f, 0.0f, 19.0f, 59.0f);
    m_Canvas.DrawTexturedQuad();
    m_Canvas.SetQuadRect(624.0f, top, 16.0f, 59.0f);
    m_Canvas.SetQuadUVPixels(35.0f, 0.0f, 16.0f, 59.0f);
    m_Canvas.DrawTexturedQuad();

    m_Canvas.SetQuadColour(225, 225, 225, A);
    m_Canvas.SetQuadRect(0.0f, top + 59.0f, 16.0f, 14.0f);
    m_Canvas.SetQuadUVPixels(0.0f, 59.0f, 16.0f, 9.0f);
    m_Canvas.DrawTexturedQuad();
    m_Canvas.SetQuadRect(16.0f, top + 59.0f, 624.0f, 14.0f);
    m_Canvas.SetQuadUVPixels(16.0f, 59.0f, 32.0f, 9.0f);
    m_Canvas.DrawTexturedQuad();

    // With a half width of 64 the doors span 256 to 318 and 322 to 384, and the text's clip
    // rectangle runs from 320 to 320, so nothing shows. At 164 the text has 220 to 420. Each unit
    // widens the opening by two.
    m_Canvas.SetQuadRect((float)(320 - p.m_DoorHalfWidth), top + 11.0f, 62.0f, 40.0f);
    m_Canvas.SetQuadUVPixels(54.0f, 0.0f, 62.0f, 40.0f);
    m_Canvas.DrawTexturedQuad();
    m_Canvas.SetQuadRect((float)(p.m_DoorHalfWidth + 258), top + 11.0f, 62.0f, 40.0f);
    m_Canvas.SetQuadUVPixels(54.0f, 0.0f, 62.0f, 40.0f);
    m_Canvas.DrawTexturedQuad();
    m_Canvas.Flush();

    // The text shows only between the doors as they open.
    m_Canvas.SetClipRect((float)(384 - p.m_DoorHalfWidth), top, (float)(256 + p.m_DoorHalfWidth), top + 60.0f);

    // Drawing changes panel state here: the finished match is forced onto the games view,
    // whichever view was up.
    if (MatchOver())
        p.m_View = 2;

    bool teamMode = m_Host.GetGameMode() == kGameModeTeam;
    int rows = teamMode || !m_Host.IsDoubles() ? 1 : 2;
    if (p.m_View == 1)
        RenderPointsView(rows);
    else
        RenderGamesView();

    // The call-outs and the caption are drawn after the panel and would otherwise be cut to the
    // gap between the doors.
    m_Canvas.ResetClipRect();
}

// The serving team stands on the left, its names ending at 240, and the receiver's names start at
// 400. The score between them follows the same order, server's points first, so the sides swap
// with the serve. Two rows sit at 6 and 28 below the panel's top, a single one at 20.
void CHud::RenderPointsView(int rows)
{
    const CHudPanel &p = m_Panel;
    const int B = (int)(p.m_Alpha * 255.0f);
    const bool teamMode = m_Host.GetGameMode() == kGameModeTeam;
    int server = m_Host.GetServingTeam() == 1 ? 1 : 0;
    int receiver = 1 - server;
    float y0 = (float)p.m_Top + (rows == 1 ? 20.0f : 6.0f);

    for (int side = 0; side < 2; ++side) {
        int team = side == 0 ? server : receiver;
        for (int row = 0; row < rows; ++row) {
            Row line;
            if (teamMode) {
                line.text = m_Host.GetTeamCaption(team);
                line.r = team == 0 ? 244 : 255;
                line.g = team == 0 ? 236 : 255;
                line.b = team == 0 ? 73 : 255;
            } else {
                line.text = PlayerName(team, row);
                m_Host.GetIndicatorColour(team, row, &line.r, &line.g, &line.b);
            }
            float y = y0 + 22.0f * (float)row;
            float x = side == 0 ? (float)(240 - m_Canvas.GetTextWidth(kNameFont, line.text.c_str())) : 400.0f;
            m_Canvas.PrintText(kNameFont, x, y, line.text.c_str(), line.r, line.g, line.b, B, false);
        }
    }
    std::string score = Compose("%s - %s", m_Host.GetPoints(server), m_Host.GetPoints(receiver));
    m_Canvas.PrintText(1, 320.0f, (float)p.m_Top + 2.0f, score.c_str(), 255, 255, 255, B, true);
}

// Everything is laid out from x, the common right edge of the names: the serve marker stands 14 to
// its right and the set columns begin at 35, 30 apart, so the third set is at x + 95.
void CHud::RenderGamesView()
{
    const CHudPanel &p = m_Panel;
    const int B = (int)(p.m_Alpha * 255.0f);
    const float top = (float)p.m_Top;
    const bool teamMode = m_Host.GetGameMode() == kGameModeTeam;
    const bool doubles = !teamMode && m_Host.IsDoubles();
    const bool over = MatchOver();

    // Each line: the team's names, first to last. A side with no player (the
    // practice's, where the person plays alone) has no line at all: neither a
    // blank name nor games it cannot win.
    Row lines[2][2];
    int count = doubles ? 2 : 1;
    bool shown[2] = {true, true};
    for (int team = 0; team < 2; ++team) {
        shown[team] = teamMode || m_Host.GetPlayerName(team, 0) != nullptr;
        for (int m = 0; m < count; ++m) {
            Row &row = lines[team][m];
            if (teamMode) {
                row.text = m_Host.GetTeamDisplayName(team);
                row.r = team == 0 ? 244 : 255;
                row.g = team == 0 ? 236 : 255;
                row.b = team == 0 ? 73 : 255;
            } else {
                row.text = PlayerName(team, m);
                m_Host.GetIndicatorColour(team, m, &row.r, &row.g, &row.b);
            }
        }
    }

    int x = 320;
    if (doubles) {
        int widest = 0;
        for (int team = 0; team < 2; ++team) {
            std::string both = Compose("%s & %s", lines[team][0].text.c_str(), lines[team][1].text.c_str());
            widest = std::max(widest, m_Canvas.GetTextWidth(kNameFont, both.c_str()));
        }
        // Long doubles names push the right edge along so that the wider line starts at about 70:
        // a pair 300 wide moves x from 320 to 370, and the marker and set columns move with it.
        if (widest > 250)
            x = widest + 70;
    }

    const int andWidth = m_Canvas.GetTextWidth(kNameFont, " & ");
    for (int team = 0; team < 2; ++team) {
        if (!shown[team])
            continue;
        float y = top + (team == 0 ? 6.0f : 32.0f);
        int cursor = x;
        // Names are placed from the last to the first, moving left from x, so lines of different
        // lengths end at the same edge.
        for (int m = count - 1; m >= 0; --m) {
            const Row &row = lines[team][m];
            cursor -= m_Canvas.GetTextWidth(kNameFont, row.text.c_str());
            m_Canvas.PrintText(kNameFont, (float)cursor, y, row.text.c_str(), row.r, row.g, row.b, B, false);
            if (m > 0) {
                cursor -= andWidth;
                m_Canvas.PrintText(kNameFont, (float)cursor, y, " & ", 255, 255, 255, B, false);
            }
        }
    }

    if (!over) {
        m_Canvas.SetImage(kOverlayImage);
        m_Canvas.SetQuadColour(255, 255, 255, B);
        m_Canvas.SetQuadUVPixels(0.0f, 111.0f, 19.0f, 17.0f);
        float markerY = top + (m_Host.GetServingTeam() == 1 ? 36.0f : 10.0f);
        m_Canvas.SetQuadRect((float)(x + 14), markerY, 19.0f, 17.0f);
        m_Canvas.DrawTexturedQuad();
    }

    int current = m_Host.GetCurrentSet();
    for (int set = 0; set <= current; ++set) {
        // Once the match is over the current set's column is left out: with a current index of 2,
        // only sets 0 and 1 are printed.
        if (set == current && over)
            break;
        int games[2] = {m_Host.GetGames(0, set), m_Host.GetGames(1, set)};
        // Names the side to highlight in an earlier set, the one with more games; equal games
        // would pick team 1. The current set is printed white for both.
        int orange = games[0] > games[1] ? 0 : 1;
        float cx = (float)(x + 35 + 30 * set);
        for (int team = 0; team < 2; ++team) {
            if (!shown[team])
                continue;
            char text[16];
            snprintf(text, sizeof(text), "%d", games[team]);
            int r = 255, g = 255, b = 255;
            if (set != current) {
                bool isOrange = team == orange;
                r = isOrange ? 255 : 192;
                g = isOrange ? 128 : 192;
                b = isOrange ? 32 : 192;
            }
            m_Canvas.PrintText(0, cx, top + (team == 0 ? 10.0f : 36.0f), text, r, g, b, B, false);
        }
    }
}

// The count appears only from 2 up, so callers without one pass 0. Singles uses the full name,
// doubles the shortened ones. The label pointer is held across later host calls and must stay
// valid through them.
std::string CHud::NamedForm(const char *define, int count, int team) const
{
    const char *label = m_Host.GetTeamControllerLabel(team);
    if (m_Host.IsSingles()) {
        const char *full = m_Host.GetPlayerName(team, 0);
        if (full == nullptr)
            full = "";
        if (count > 1)
            return Compose("%s %d %s - %s", define, count, label, full);
        return Compose("%s %s - %s", define, label, full);
    }
    std::string first = PlayerName(team, 0);
    std::string second = PlayerName(team, 1);
    if (count > 1)
        return Compose("%s %d %s - %s & %s", define, count, label, first.c_str(), second.c_str());
    return Compose("%s %s - %s & %s", define, label, first.c_str(), second.c_str());
}

std::string CHud::ComposeCalloutText(const CHudCallout &slot) const
{
    // A set or match point call takes its wording from the point code when that names either of
    // the two: code hudSETPOINT with point code hudMATCHPOINT reads as a match point and uses the
    // match point count.
    int code = slot.m_Code;
    // Set and match points are said through the point code.
    if ((code == hudSETPOINT || code == hudMATCHPOINT) &&
        (slot.m_PointCode == hudSETPOINT || slot.m_PointCode == hudMATCHPOINT))
        code = slot.m_PointCode;

    auto define = [this](const char *name) { return m_Host.GetDefineTextOrBlank(name); };
    switch (code) {
    case hudDOUBLEFAULT: return Compose("%s", define("sDFAULT"));
    case hudGAMEOVER: return Compose("%s", define("DCGAMEOVER"));
    case hudFAULT: return Compose("%s", define("sFAULT"));
    case hudTIEBREAK: return Compose("%s", define("sTIEBREAK"));
    case hudWINNER: return NamedForm(define("WINNER"), 0, slot.m_Team);
    case hudCHANGEENDS: return Compose("%s", define("sCHANGEENDS"));
    case hudNET: return Compose("%s", define("sNET"));
    case hudOUT: return Compose("%s", define("sOUT"));
    case hudGAMESETMATCH: return NamedForm(define("sGAMESETMATCH"), 0, slot.m_Team);
    case hudGAMESET: return NamedForm(define("sGAMESET"), 0, slot.m_Team);
    case hudGAME: return NamedForm(define("sGAME"), 0, slot.m_Team);
    case hudDEUCE: {
        int deuces = m_Host.GetDeuceCount();
        if (deuces > 1)
            return Compose("%s %d", define("sDEUCE"), deuces);
        return Compose("%s", define("sDEUCE"));
    }
    case hudADVANTAGE: return NamedForm(define("sADVANTAGE"), m_AdvantageCount, slot.m_Team);
    case hudSETPOINT: return NamedForm(define("sSETPOINT"), m_SetPointCount, slot.m_Team);
    case hudMATCHPOINT: return NamedForm(define("sMATCHPOINT"), m_MatchPointCount, slot.m_Team);
    // An unknown code gives no text; the call is not drawn but still runs its time and frees its
    // slot.
    default: return std::string();
    }
}

void CHud::RenderCallouts()
{
    for (int index = 0; index < 2; ++index) {
        const CHudCallout &slot = m_Callouts[index];
        if (!slot.m_Active || slot.m_Delay > 0.0f)
            continue;
        std::string text = ComposeCalloutText(slot);
        if (text.empty())
            continue;
        int w, h;
        float y;
        if (index == 0) {
            // The bar allows 60 around the text but is never narrower than 180: a text 100 wide
            // gets 180, one 200 wide gets 260. Its y comes from the panel's top, so it rides up
            // and down with the panel even when the panel itself is not drawn.
            w = std::max(m_Canvas.GetTextWidth(kNameFont, text.c_str()) + 60, 180);
            y = (float)(m_Panel.m_Top - 29);
            h = 29;
        } else {
            w = 260;
            y = slot.m_Y;
            h = 150;
        }
        int x0 = 320 - w / 2;
        m_Canvas.SetImage(kOverlayImage);
        m_Canvas.SetQuadColour(255, 255, 255, (int)(slot.m_Alpha * 224.0f));
        DrawBarPieces((float)x0, y, (float)w, (float)h);
        int textAlpha = (int)(slot.m_Alpha * 255.0f);
        m_Canvas.PrintText(kNameFont, 320.0f, y + 4.0f, text.c_str(), 255, 255, 255, textAlpha, true);
        if (index == 1)
            m_Canvas.PrintText(12, 262.0f, y + 30.0f, "I", 255, 255, 255, textAlpha, false);
    }
}
