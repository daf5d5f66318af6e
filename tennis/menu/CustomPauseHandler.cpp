// The pause panel: titles and score box, and the controller check.
#include "CustomPauseHandler.h"

#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuOverlay.h"
#include "MenuScriptHandler.h"
#include "Pad.h"
#include "trace.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

// Two teams of two: loops over slots turn a slot into team slot / 2 and index slot % 2, so slot 3
// is the second player of team 1. The page's numbered objects run from 1 to 4 instead, hence the n
// + 1 in the names built below.
constexpr int kPositions = 4;

const char *DefineTextNumbered(const char *format, int n)
{
    char name[48];
    snprintf(name, sizeof name, format, n);
    return DefineText(name);
}

// Converting NaN or infinity to int is undefined, so both become 0. Finite values lose their
// fraction towards zero: 127.5 gives 127.
int Truncate(float value)
{
    return std::isfinite(value) ? (int)value : 0;
}

// Draws in whatever colour and texture the overlay holds at the time, so the caller sets those
// first.
void Bar(IMenuOverlay *overlay, float x, float y, float w, float h)
{
    overlay->SetQuadRect(x, y, w, h);
    overlay->DrawQuad();
}

// Leaves its own font and colour set on the overlay. Code that draws quads after a Print has to
// set the colour again. A null text prints as an empty one.
void Print(IMenuOverlay *overlay, int font, float x, float y, const char *text, int r, int g, int b, int a)
{
    overlay->SetFont(font);
    overlay->SetFontStyle(0);
    overlay->SetQuadRect(x, y, 0.0f, (float)overlay->GetLineHeight(font));
    overlay->SetQuadColour(r, g, b, a);
    overlay->DrawQuadText(text != nullptr ? text : "", -1);
}

} // namespace

// A missing position of -1 means that no pad is being waited for. The missing pad and player have
// a meaning only while the position is not -1.
CCustomPauseHandler::CCustomPauseHandler()
    : CMenuComponent(PAUSE_HANDLER_KIND), m_CheckMode(0), m_MissingPosition(-1), m_MissingPad(-1),
      m_MissingPlayer(nullptr)
{
}

// Searches the parent container, so the objects this class drives are others on the same page.
// Without a parent nothing is found, and Show and SetTextOf then do nothing.
CMenuComponent *CCustomPauseHandler::Find(const char *name)
{
    return GetParent() != nullptr ? GetParent()->FindObject(name) : nullptr;
}

CMenuComponent *CCustomPauseHandler::FindNumbered(const char *format, int n)
{
    char name[48];
    snprintf(name, sizeof name, format, n);
    return Find(name);
}

void CCustomPauseHandler::Show(const char *name, bool on)
{
    if (CMenuComponent *object = Find(name))
        object->SetVisible(on);
}

void CCustomPauseHandler::ShowNumbered(const char *format, int n, bool on)
{
    if (CMenuComponent *object = FindNumbered(format, n))
        object->SetVisible(on);
}

void CCustomPauseHandler::SetTextOf(const char *name, const char *text)
{
    if (CMenuComponent *object = Find(name))
        object->SetText(text);
}

// Common reset for both modes, run before PanelMode or CheckControllers. Clearing the missing
// position matters for the latter, which records a player only while it is still -1. Colours go
// back to opaque white because Update leaves the caption, icon and text at some faded alpha.
void CCustomPauseHandler::StartMode(int number)
{
    m_CheckMode = number != 0 ? 1 : 0;
    m_MissingPosition = -1;
    for (int n = 1; n <= kPositions; ++n) {
        if (CMenuComponent *caption = FindNumbered("CAPTION%dP", n)) {
            caption->SetVisible(false);
            caption->SetColor(255, 255, 255, 255);
        }
        ShowNumbered("CONTROLLER%dP", n, false);
        ShowNumbered("MISSING%dP", n, false);
        for (const char *format : {"STARTICON%dP", "STARTTEXT%dP"}) {
            if (CMenuComponent *object = FindNumbered(format, n)) {
                object->SetVisible(false);
                object->SetColor(255, 255, 255, 255);
            }
        }
    }
}

// Fills the titles from the menu variables and the host, then hides whatever the controller check
// may have left on the page.
void CCustomPauseHandler::PanelMode()
{
    IGameScreenHost &host = GetGameScreenHost();
    const int court = gc_MenuScriptHandler.GetVariableIntValue("COURTID");
    if (CMenuComponent *flag = Find("COUNTRYFLAG")) {
        flag->SetVisible(true);
        char image[16];
        snprintf(image, sizeof image, "%d", court);
        flag->SetImage(image);
    }
    Show("MATCHTYPE", true);
    Show("BOTTOMTITLETEXT2", true);
    Show("PADERROR", false);
    Show("BOTTOMTITLETEXT", true);

    char text[256];
    const int mode = host.GetGameMode();
    if (mode == 3) {
        const int round = gc_MenuScriptHandler.GetVariableIntValue("ARCADEROUND");
        char first[128];
        // The first text is copied out before the second lookup, so the title does not depend on
        // the first pointer outliving another DefineText call. Round 2 joins CROUND1 and ARCRND2.
        snprintf(first, sizeof first, "%s", DefineTextNumbered("CROUND%d", round - 1));
        snprintf(text, sizeof text, "%s%s", first, DefineTextNumbered("ARCRND%d", round));
        SetTextOf("BOTTOMTITLETEXT", text);
        SetTextOf("MatchType", DefineText("TOURN"));
    } else if (mode == 5) {
        // Courts count from 0 and the country defines from 1: court 0 shows COUNTRY1.
        SetTextOf("BOTTOMTITLETEXT", DefineTextNumbered("COUNTRY%d", court + 1));
        SetTextOf("MatchType", DefineText("CHAMPIONSHIP"));
    } else {
        SetTextOf("BOTTOMTITLETEXT", DefineTextNumbered("SCOUNTRY%d", court + 1));
        SetTextOf("MatchType", DefineText("SINGLEM"));
    }
    static const char *const kLevels[3] = {"EASY", "MEDIUM", "HARD"};
    const int difficulty = host.GetDifficulty();
    // Difficulty 1 to 3 picks entry 0 to 2 of the table. Any other value would index outside it,
    // so the line then keeps its earlier text.
    if (difficulty >= 1 && difficulty <= 3) {
        char label[128];
        snprintf(label, sizeof label, "%s", DefineText("DIFFICULTY"));
        snprintf(text, sizeof text, "%s: %s", label, DefineText(kLevels[difficulty - 1]));
        SetTextOf("BOTTOMTITLETEXT2", text);
    }
    for (int n = 1; n <= kPositions; ++n) {
        ShowNumbered("CONTROLLER%dP", n, false);
        ShowNumbered("MISSING%dP", n, false);
        ShowNumbered("PADNAME%d", n, false);
        ShowNumbered("STARTICON%dP", n, false);
        ShowNumbered("STARTTEXT%dP", n, false);
    }
}

// Lists the players by label number and marks those whose pad is not ready. If one is found, the
// page stays in check mode and Update and OnExtra4 carry on from there; if none is, it returns to
// the panel and activates CONTINUE by itself.
void CCustomPauseHandler::CheckControllers()
{
    IGameScreenHost &host = GetGameScreenHost();
    Show("COUNTRYFLAG", false);
    Show("MATCHTYPE", false);
    Show("BOTTOMTITLETEXT2", false);
    Show("BOTTOMTITLETEXT", false);
    Show("PADERROR", true);

    int pads[kPositions] = {-1, -1, -1, -1};
    IMenuMatchPlayer *players[kPositions] = {};
    int count = 0;
    for (int slot = 0; slot < kPositions; ++slot) {
        IMenuMatchPlayer *player = host.GetPlayer(slot / 2, slot % 2);
        // A pad index of -1 leaves the player out of the list. An index of -2 is kept, and is
        // reported as missing further down.
        if (player == nullptr || player->GetPadIndex() == -1)
            continue;
        const int n = player->GetLabelNumber();
        // The label indexes the two arrays, so a value outside 0 to 3 must not get past here.
        if (n < 0 || n >= kPositions) {
            Trace(0, TRACE_MENUS, "CCustomPauseHandler: player label %d outside 0..3, not listed\n", n);
            continue;
        }
        pads[n] = player->GetPadIndex();
        players[n] = player;
        ++count;
    }
    for (int n = 0; n < kPositions; ++n) {
        // Rows are listed by count, not by which entries were filled, so labels are expected to
        // run from 0 without gaps: two players with labels 0 and 1 take rows 1 and 2.
        const bool listed = n < count;
        ShowNumbered("CAPTION%dP", n + 1, listed);
        ShowNumbered("CONTROLLER%dP", n + 1, listed);
        CMenuComponent *missing = FindNumbered("MISSING%dP", n + 1);
        if (missing == nullptr)
            continue;
        missing->SetVisible(false);
        CMenuComponent *padName = FindNumbered("PADNAME%d", n + 1);
        CPad *pad = pads[n] >= 0 ? host.GetPad(pads[n]) : nullptr;
        if (padName != nullptr) {
            padName->SetVisible(listed);
            char define[32];
            // On a multitap the slot adds a letter: port 0, slot 2 gives PAD1C. A pad plugged
            // straight into port 0 gives PAD1, and a row without a pad falls back to its PADNAME
            // define.
            if (pad != nullptr && pad->IsOnMultitap())
                snprintf(define, sizeof define, "PAD%d%c", pad->GetPort() + 1, 'A' + pad->GetSlot());
            else if (pad != nullptr)
                snprintf(define, sizeof define, "PAD%d", pad->GetPort() + 1);
            else
                snprintf(define, sizeof define, "PADNAME%d", n + 1);
            padName->SetText(DefineText(define));
        }
        if (listed && (pads[n] == -2 || !host.IsPadReady(pads[n]))) {
            if (padName != nullptr)
                padName->SetVisible(false);
            missing->SetVisible(true);
            // Several rows can show their missing mark, but the first is the one remembered. The
            // others get their turn when the check runs again.
            if (m_MissingPosition == -1) {
                m_MissingPosition = (int16_t)n;
                m_MissingPad = (int16_t)pads[n];
                m_MissingPlayer = players[n];
            }
        }
    }
    if (m_MissingPosition != -1)
        return;
    // StartMode has to come first here: it clears the check mode, without which Render would leave
    // out the score box.
    StartMode(0);
    PanelMode();
    if (CMenuComponent *next = Find("CONTINUE"))
        next->OnActivate();
}

// Call 0 enters the panel, 1 starts the controller check, and -1 asks whether to quit the match,
// though just while a pad is missing. Other numbers are ignored and leave the mode as it is.
void CCustomPauseHandler::OnCall(int number)
{
    if (number == -1) {
        if (m_MissingPosition != -1)
            gc_MenuScriptHandler.ShowDialog("CONFIRMGAMEQUIT", 45, 140);
        return;
    }
    if (number != 0 && number != 1)
        return;
    StartMode(number);
    if (number == 0)
        PanelMode();
    else
        CheckControllers();
}

// Gives the pad that raised the event to the missing player, unless another player already holds
// it.
void CCustomPauseHandler::OnExtra4()
{
    if (m_MissingPosition == -1 || m_MissingPlayer == nullptr)
        return;
    IGameScreenHost &host = GetGameScreenHost();
    const int pad = gc_MenuScriptHandler.GetEventPad();
    for (int slot = 0; slot < kPositions; ++slot) {
        IMenuMatchPlayer *other = host.GetPlayer(slot / 2, slot % 2);
        if (other == nullptr || other == m_MissingPlayer)
            continue;
        // The test for 0 or more keeps the negative markers -1 and -2 from counting as a pad in
        // use.
        if (other->GetPadIndex() >= 0 && other->GetPadIndex() == pad)
            return;
    }
    m_MissingPlayer->SetPad(pad);
    // Runs the whole check again from the reset, so it either stops at the next missing player or
    // returns to the panel.
    OnCall(1);
}

// Outside a wait this is just the base update. During one it polls the missing pad and otherwise
// pulses the prompt of that row. The result is the base class's in each case.
bool CCustomPauseHandler::Update(float seconds)
{
    const bool moving = CMenuComponent::Update(seconds);
    if (m_MissingPosition == -1)
        return moving;
    IGameScreenHost &host = GetGameScreenHost();
    // The pad has come back, so the full check is repeated, as another player's pad may still be
    // missing.
    if (host.IsPadReady(m_MissingPad)) {
        OnCall(1);
        return moving;
    }
    IMenuOverlay *overlay = gc_MenuScriptHandler.GetOverlay();
    const float pulse = overlay != nullptr ? overlay->GetPulse() : host.GetPulse();
    // Maps a pulse of -1 to 1 onto an alpha of 0 to 255; a pulse of 0 gives 127.
    const int alpha = Truncate((pulse * 0.5f + 0.5f) * 255.0f);
    const int n = m_MissingPosition + 1;
    if (CMenuComponent *caption = FindNumbered("CAPTION%dP", n))
        caption->SetColor(255, 255, 255, alpha);
    for (const char *format : {"STARTICON%dP", "STARTTEXT%dP"}) {
        if (CMenuComponent *object = FindNumbered(format, n)) {
            object->SetVisible(true);
            object->SetColor(255, 255, 255, alpha);
        }
    }
    return moving;
}

void CCustomPauseHandler::Render()
{
    if (!IsVisible())
        return;
    CMenuComponent::Render();
    if (m_CheckMode == 0)
        DrawScoreBox();
}

// Draws from back to front: band, frame, serve marker, names with controller icons, then games and
// points. The overlay keeps its colour and image between calls, so the order of the setters
// matters as much as that of the draws.
void CCustomPauseHandler::DrawScoreBox()
{
    IMenuOverlay *overlay = gc_MenuScriptHandler.GetOverlay();
    if (overlay == nullptr)
        return;
    IGameScreenHost &host = GetGameScreenHost();
    const float x0 = (float)GetParentX() + GetRenderX() + 120.0f;
    const float y0 = (float)GetParentY() + GetRenderY() + 70.0f;
    int sets = host.GetSetsPerMatch();
    if (sets < 0)
        sets = 0;
    // 245 for the names, 30 for each set and 50 for the points: three sets make 385. The column
    // lines then fall at 245, 275, 305 and 335.
    const float W = (float)(30 * sets + 295);
    const float ym = (float)(Truncate(y0) + 35);
    const bool doubles = host.IsDoubles();
    const bool over = host.GetMatchOverState() != 0;
    // A side with no player (the practice's other side: the person plays
    // alone) has no row: neither a blank name nor games and points it cannot
    // win. The box then ends below the first row.
    bool present[2];
    for (int team = 0; team < 2; ++team)
        present[team] = host.GetPlayer(team, 0) != nullptr || host.GetPlayer(team, 1) != nullptr;
    // With one row the bottom line lands on ym, where the divider between the rows would have
    // been.
    const float H = present[1] ? 69.0f : ym - y0;

    // Band.
    overlay->ClearTexture();
    overlay->SetQuadRect(0.0f, y0 - 40.0f, 640.0f, 190.0f);
    overlay->SetQuadColour(55, 120, 45, 164);
    // Two corners get a darker green than the other two, which shades the band across its width or
    // height without a texture.
    for (int corner : {0, 3}) {
        overlay->SetVertexRed(corner, 27);
        overlay->SetVertexGreen(corner, 60);
        overlay->SetVertexBlue(corner, 22);
    }
    overlay->DrawQuad();

    // Frame and column lines.
    overlay->SetQuadColour(242, 228, 80, 255);
    Bar(overlay, x0, y0, W, 1.0f);
    Bar(overlay, x0, y0 + H, W, 1.0f);
    Bar(overlay, x0, y0 + 1.0f, 1.0f, H - 1.0f);
    Bar(overlay, x0 + W - 1.0f, y0 + 1.0f, 1.0f, H - 1.0f);
    if (present[1])
        Bar(overlay, x0 + 1.0f, ym, W - 2.0f, 1.0f);
    // One line more than there are sets, the last one opening the points column.
    for (int i = 0; i <= sets; ++i)
        Bar(overlay, x0 + 245.0f + 30.0f * (float)i, y0 + 1.0f, 1.0f, H - 1.0f);

    // Serve marker.
    const int serving = host.GetServingTeam();
    float serveY;
    if (!doubles)
        serveY = serving == 0 ? y0 + 12.0f : ym + 12.0f;
    else
        serveY = (serving == 0 ? y0 : ym) + (host.GetServerIndex() == 0 ? 5.0f : 20.0f);
    overlay->SetImage(1);
    overlay->SetQuadColour(255, 255, 255, 255);
    overlay->SetQuadUVPixels(107.0f, 37.0f, 20.0f, 20.0f);
    overlay->SetQuadRect(x0 + 5.0f, serveY, 11.0f, 12.0f);
    overlay->DrawTexturedQuad();

    const float rows[2] = {y0, ym};
    if (!doubles) {
        for (int team = 0; team < 2; ++team) {
            if (!present[team])
                continue;
            IMenuMatchPlayer *player = host.GetPlayer(team, 0);
            const char *name = host.GetGameMode() == 5 ? host.GetTeamDisplayName(team)
                               : player != nullptr    ? player->GetName(2, 176)
                                                      : "";
            if (player != nullptr)
                Print(overlay, 2, x0 + 70.0f, rows[team] + 5.0f, name, player->GetIndicatorRed(),
                      player->GetIndicatorGreen(), player->GetIndicatorBlue(), 255);
            else
                Print(overlay, 2, x0 + 70.0f, rows[team] + 5.0f, name, 255, 255, 255, 255);
        }
        // Set after the names, since Print has changed the quad colour and the icons need plain
        // white.
        overlay->SetImage(4);
        overlay->SetQuadColour(255, 255, 255, 255);
        for (int team = 0; team < 2; ++team) {
            IMenuMatchPlayer *player = host.GetPlayer(team, 0);
            // The sign picks the icon strip and 0 draws none. Positive numbers read the upper
            // strip, so 2 starts at 60 across; negative ones read the strip below it from 74 down,
            // so -1 starts at 0 and -3 at 120. Both are drawn at half size.
            const int c = player != nullptr ? player->GetControllerNumber() : 0;
            if (c > 0) {
                overlay->SetQuadUVPixels((float)(60 * (c - 1)), 0.0f, 60.0f, 74.0f);
                overlay->SetQuadRect(x0 + 30.0f, rows[team] - 2.0f, 30.0f, 37.0f);
                overlay->DrawTexturedQuad();
            } else if (c < 0) {
                overlay->SetQuadUVPixels((float)(60 * std::abs(c + 1)), 74.0f, 60.0f, 56.0f);
                overlay->SetQuadRect(x0 + 30.0f, rows[team] + 6.0f, 30.0f, 28.0f);
                overlay->DrawTexturedQuad();
            }
        }
    } else {
        for (int team = 0; team < 2; ++team) {
            for (int index = 0; index < 2; ++index) {
                IMenuMatchPlayer *player = host.GetPlayer(team, index);
                if (player == nullptr)
                    continue;
                const float y = rows[team] + 15.0f * (float)index;
                Print(overlay, 7, x0 + 20.0f, y + 2.0f, player->GetControllerLabel(), 255, 255, 255, 255);
                Print(overlay, 2, x0 + 70.0f, y, player->GetName(2, 176), 247, 133, 12, 255);
            }
        }
    }

    // Games of the sets up to the one in play, then the points.
    const int current = host.GetCurrentSet();
    // Once the match is over the current set is left out, so with current at 2 the columns show
    // sets 0 and 1, both through GetGamesInSet.
    const int last = over ? current - 1 : current;
    float x = (float)(Truncate(x0) + 254);
    // The second condition keeps the numbers inside the columns drawn above, even if the host's
    // current set runs past the match length.
    for (int set = 0; set <= last && set < sets; ++set, x += 30.0f) {
        char text[2][16];
        int colour[2][3];
        if (set == current) {
            for (int team = 0; team < 2; ++team) {
                snprintf(text[team], sizeof text[team], "%d", host.GetGames(team));
                colour[team][0] = colour[team][1] = colour[team][2] = 255;
            }
        } else {
            const int games[2] = {host.GetGamesInSet(set, 0), host.GetGamesInSet(set, 1)};
            for (int team = 0; team < 2; ++team) {
                snprintf(text[team], sizeof text[team], "%d", games[team]);
                // The side with more games is orange and the other grey. On equal games neither is
                // ahead and both are grey.
                const bool ahead = games[team] > games[1 - team];
                colour[team][0] = ahead ? 255 : 192;
                colour[team][1] = ahead ? 128 : 192;
                colour[team][2] = ahead ? 32 : 192;
            }
        }
        for (int team = 0; team < 2; ++team)
            if (present[team])
                Print(overlay, 0, x, rows[team] + 8.0f, text[team], colour[team][0], colour[team][1],
                      colour[team][2], 255);
    }
    // No points are shown after the match. With three sets they start 348 from the left edge, 13
    // past the last column line.
    if (!over) {
        const float px = (float)Truncate(x0 + 250.0f + 30.0f * (float)sets + 8.0f);
        for (int team = 0; team < 2; ++team)
            if (present[team])
                Print(overlay, 0, px, rows[team] + 8.0f, host.GetPoints(team), 255, 255, 0, 255);
    }
}
