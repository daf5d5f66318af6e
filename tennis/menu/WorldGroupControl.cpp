// The draw: entering it starts or continues the cup and simulates the
// computer's ties up to the person's; the 15 ties are drawn at the objects
// "MATCH1" to "MATCH15" of the page, and the object "CUPSTATUS" says how the
// cup stands for the person's country; CALL 1 goes on to the surface dialog
// or the current tie's results page, or, with no tie of the person's to
// play, to the main menu.
#include "WorldGroupScreens.h"

#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuOverlay.h"
#include "MenuScriptHandler.h"
#include "trace.h"

#include <cstdio>
#include <cstring>

// Runs the cup's draw page on the one tournament record that GetWorldGroupTournament returns. CALL
// 0 brings that record up to date before it lights the current tie and writes the status; CALL 1
// relies on the m_CurrentTie left there to choose the next page. Render reads the record afresh at
// each drawing and changes nothing in it. The test here, shared with the current tie's page, is
// false for a tie number outside the draw, so a finished cup counts as no tie of the person's.
bool IsWorldGroupPersonTie(int tie)
{
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    return tie >= 0 && tie < WORLD_GROUP_TIES &&
           (cup.m_Ties[tie].m_Country[0] == cup.m_Country || cup.m_Ties[tie].m_Country[1] == cup.m_Country);
}

// The winning country, or -1 while ties remain. The cup is over once m_CurrentTie has moved past
// the final, which is the last tie of the array.
int WorldGroupWinner()
{
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    if (cup.m_CurrentTie < WORLD_GROUP_TIES)
        return -1;
    const SWorldGroupTie &final = cup.m_Ties[WORLD_GROUP_TIES - 1];
    // WorldGroupTieWinner gives a side, 0 or 1, which picks the country from the tie.
    const int country = final.m_Country[WorldGroupTieWinner(final)];
    return country >= 0 && country < WORLD_GROUP_COUNTRIES ? country : -1;
}

namespace {

// The person's tie, its country out, or the cup's end and its winner.
void ShowStanding(CMenuContainer *page)
{
    CMenuComponent *status = page != nullptr ? page->FindObject("CUPSTATUS") : nullptr;
    if (status == nullptr)
        return;
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    char word[128];
    // The cases go from the narrowest: a tie to play, the cup won, then the country out, with the
    // winner's name added only when the cup is over.
    if (IsWorldGroupPersonTie(cup.m_CurrentTie)) {
        DefineText("CUPNEXT", word, sizeof word);
        status->SetText(word);
        return;
    }
    const int winner = WorldGroupWinner();
    if (winner >= 0 && winner == cup.m_Country) {
        DefineText("CUPWON", word, sizeof word);
        status->SetText(word);
        return;
    }
    char out[128];
    DefineText("CUPOUT", out, sizeof out);
    // Out, but other countries still have ties to play, so there is no winner to name.
    if (winner < 0) {
        status->SetText(out);
        return;
    }
    char name[128];
    DefineText("CUPWINNER", word, sizeof word);
    WorldGroupDefine("COUNTRY", winner + 1, name, sizeof name);
    // The three sizes of 128 and the 3 make 387; the longest text is three times 127 characters,
    // three spaces and the closing zero, 385, so nothing is cut.
    char text[sizeof out + sizeof word + sizeof name + 3]; // the three whole, two spaces and one
    snprintf(text, sizeof text, "%s  %s %s", out, word, name);
    status->SetText(text);
}

} // namespace

CCustomWorldGroupControl::CCustomWorldGroupControl() : CMenuComponent(MENU_KIND_SCREEN_CONTROL), m_Matches{} {}

CCustomWorldGroupControl::~CCustomWorldGroupControl() = default;

void CCustomWorldGroupControl::OnCall(int call)
{
    SWorldGroupTournament &cup = *GetWorldGroupTournament();
    if (call == -1) {
        ResetWorldGroupTournament();
    } else if (call == 0) {
        // DCCOUNTRY counts only for a new cup; one already started is passed 0 and goes on with
        // the country it has.
        StartWorldGroupTournament(IsWorldGroupStarted() ? 0 : gc_MenuScriptHandler.GetVariableIntValue("DCCOUNTRY"));
        // Each call plays one tie and the loop ends when it returns false. It must run before the
        // lighting and the status below, which both read m_CurrentTie.
        while (SimulateNextWorldGroupTie()) {
        }
        if (GetParent() == nullptr)
            return;
        for (int i = 1; i <= WORLD_GROUP_TIES; i++) {
            char name[24];
            snprintf(name, sizeof name, "MATCH%d", i);
            // Objects count from 1 and ties from 0: current tie 4 lights "MATCH5". After the final
            // no number matches, so none is lit.
            if (CMenuComponent *match = GetParent()->FindObject(name))
                match->SetHighlighted(i == cup.m_CurrentTie + 1);
        }
        ShowStanding(GetParent());
    } else if (call == 1) {
        int t = cup.m_CurrentTie;
        // Out or over: no tie of the person's to go on with.
        if (!IsWorldGroupPersonTie(t)) {
            Trace(-1, TRACE_MENUS, "CCustomWorldGroupControl: tie %d is not the person's: the cup is over for country %d\n",
                  t, cup.m_Country);
            gc_MenuScriptHandler.GotoMenuByName("MAINMENU");
            return;
        }
        const SWorldGroupTie &tie = cup.m_Ties[t];
        // The surface is the home country's choice and only before the first rubber. Playing away,
        // or with a rubber already recorded, the person goes straight to the results page.
        if (tie.m_Country[tie.m_HomeSide & 1] == cup.m_Country && tie.m_NextRubber == 0) {
            SetWorldGroupPersonChoosingCourt(true);
            gc_MenuScriptHandler.SetVariableInt("DIALOGMODE", 1);
            gc_MenuScriptHandler.ShowDialog("DCChooseSurface", 205, 170);
        } else {
            SetWorldGroupPersonChoosingCourt(false);
            gc_MenuScriptHandler.GotoMenuByName("DAVISCUPCURRENTROUNDRESULTSTABLE");
        }
    }
}

// Drawn whether or not the component itself is visible: the MATCH objects carry the opacity.
void CCustomWorldGroupControl::Render()
{
    IMenuOverlay *overlay = gc_MenuScriptHandler.GetOverlay();
    if (overlay == nullptr || GetParent() == nullptr)
        return;
    // The first entry tells whether the objects have been looked up; later drawings reuse the
    // pointers.
    if (m_Matches[0] == nullptr) {
        for (int i = 0; i < 16; i++) {
            char name[24];
            snprintf(name, sizeof name, "MATCH%d", i + 1);
            m_Matches[i] = GetParent()->FindObject(name);
        }
    }
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    // The cells of the ties are drawn first and the texts in a second pass, so that the texts lie
    // on top.
    for (int t = 0; t < WORLD_GROUP_TIES; t++) {
        CMenuComponent *match = m_Matches[t];
        if (match == nullptr)
            continue;
        const SWorldGroupTie &tie = cup.m_Ties[t];
        float x = (float)match->GetParentX() + match->GetRenderX();
        float y = (float)match->GetParentY() + match->GetRenderY();
        float f = match->GetRenderAlpha();
        // A tie with neither country known is drawn faint: at half opacity its alpha is 32,
        // against 127 for a known one.
        bool unknown = tie.m_Country[0] == -1 && tie.m_Country[1] == -1;
        int alpha = (int)(f * (unknown ? 64.0f : 255.0f));
        for (int s = 0; s < 2; s++) {
            // Level sides are both drawn in the plain colours.
            bool ahead = tie.m_Rubbers[s] > tie.m_Rubbers[1 - s];
            float h = s == 0 ? 16.0f : 15.0f;
            WorldGroupCell(overlay, x + 2, y + 2 + 18 * s, 130, h, ahead ? gc_WorldGroupNameAhead : gc_WorldGroupName,
                           alpha);
            WorldGroupCell(overlay, x + 134, y + 2 + 18 * s, 14, h,
                           ahead ? gc_WorldGroupScoreAhead : gc_WorldGroupScore, alpha);
        }
    }
    for (int t = 0; t < WORLD_GROUP_TIES; t++) {
        CMenuComponent *match = m_Matches[t];
        if (match == nullptr)
            continue;
        const SWorldGroupTie &tie = cup.m_Ties[t];
        float x = (float)match->GetParentX() + match->GetRenderX();
        float y = (float)match->GetParentY() + match->GetRenderY();
        int alpha = (int)((float)match->GetAlpha(0) * match->GetRenderAlpha());
        for (int s = 0; s < 2; s++) {
            int country = tie.m_Country[s];
            // A side not yet decided keeps its empty cell.
            if (country < 0 || country >= WORLD_GROUP_COUNTRIES)
                continue;
            char text[WORLD_GROUP_NAME_SIZE + 8];
            // The home side's name gets " (c)", which the 8 spare characters of the buffer leave
            // room for.
            snprintf(text, sizeof text, s == tie.m_HomeSide ? "%s (c)" : "%s", GetWorldGroupShortName(country));
            WorldGroupPrint(overlay, x + 4, y + 2 + 18 * s, text,
                            country == cup.m_Country ? gc_WorldGroupPerson : gc_WorldGroupText, alpha);
        }
        // Scores appear for ties already passed and for one under way; a tie not begun shows none
        // instead of 0 and 0.
        if (t < cup.m_CurrentTie || tie.m_NextRubber != 0) {
            for (int s = 0; s < 2; s++) {
                char text[16];
                snprintf(text, sizeof text, "%d", tie.m_Rubbers[s]);
                WorldGroupPrint(overlay, x + 138, y + 2 + 18 * s, text, gc_WorldGroupText, alpha);
            }
        }
    }
}
