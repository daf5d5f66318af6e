// The person's current tie: the results table of its five rubbers, the
// buttons beside the next rubber, and the calls that record a played match,
// skip a rubber or start its match. Only a tie that holds the person's
// country is played here: with any other current tie (the person's decided,
// the country out, the cup over) the calls set ENDCRMENU, which sends the
// page back to the draw, and skip or start nothing.
#include "WorldGroupScreens.h"

#include "GameRand.h"
#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuList.h"
#include "MenuOverlay.h"
#include "MenuScriptHandler.h"
#include "WorldGroupHost.h"
#include "trace.h"

#include <cstdio>

namespace {

// Takes the person's tie through its rubbers, back and forth between this page and the court.
// StartMatch sets up the match for m_NextRubber, marks it in progress and ends the menu; on return
// CALL 0 records it, puts the person's rules back and either sets ENDCRMENU or moves on through
// Continue. CALL 1 does the same for a rubber that is not played. These steps and Render share the
// tournament record and find the tie through this function, which gives null once m_CurrentTie is
// past the last tie, so its callers test for that.
SWorldGroupTie *CurrentTie()
{
    SWorldGroupTournament &cup = *GetWorldGroupTournament();
    int t = cup.m_CurrentTie;
    return t >= 0 && t < WORLD_GROUP_TIES ? &cup.m_Ties[t] : nullptr;
}

// Roster entry of country's first (1) or second (any other entry) player.
int Player(int country, int entry)
{
    // For country 3, entry 1 gives roster 6 and entry 16 gives 7.
    return 2 * country + (entry == 1 ? 0 : 1);
}

// True when the current tie is the person's; otherwise a trace line and
// ENDCRMENU, so the page goes back to the draw.
bool PersonTieOr(const char *refused)
{
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    if (IsWorldGroupPersonTie(cup.m_CurrentTie))
        return true;
    Trace(-1, TRACE_MENUS, "CCustomCurrentRoundControl: tie %d does not hold country %d: %s\n", cup.m_CurrentTie,
          cup.m_Country, refused);
    gc_MenuScriptHandler.SetVariableInt("ENDCRMENU", 1);
    return false;
}

// Hands on the host's own pointer, not a copy, or an empty string when there is no record or name.
// Render shortens each name into its own buffer before asking for the next.
const char *PlayerName(int roster)
{
    static SPlayerInfoView info;
    info = {"", "", 0, 0, 0};
    if (!GetWorldGroupHost().GetPlayerInfo(roster, &info) || info.m_Name == nullptr)
        return "";
    return info.m_Name;
}

} // namespace

CCustomCurrentRoundControl::CCustomCurrentRoundControl() : CMenuComponent(MENU_KIND_SCREEN_CONTROL) {}

CCustomCurrentRoundControl::~CCustomCurrentRoundControl() = default;

void CCustomCurrentRoundControl::OnCall(int call)
{
    switch (call) {
    case -1: ResetWorldGroupTournament(); return;
    case 0: {
        // The rubber's rules were for its match only: the person's own come back with its result.
        // A match's result belongs to the person's tie; with none current it goes nowhere.
        const bool person = IsWorldGroupPersonTie(GetWorldGroupTournament()->m_CurrentTie);
        // The order of the tests matters: recording moves m_NextRubber on, so it may run only when
        // a match was really started and the tie is the person's. It returns true only after the
        // last rubber, so a tie at three rubbers to none still goes on.
        const bool decided = IsWorldGroupMatchInProgress() && person && RecordWorldGroupRubber();
        // Recording clears the mark itself; here it is dropped by hand, or a later entry would
        // record the old match for another tie.
        if (!person)
            SetWorldGroupMatchInProgress(false);
        // This comes after the recording, which reads the match's sets and tie-break rule from the
        // host.
        RestoreWorldGroupPersonRules();
        if (decided) {
            gc_MenuScriptHandler.SetVariableInt("ENDCRMENU", 1);
            // Marks the cup as started, so that the draw's CALL 0 continues it and does not begin
            // a new one from DCCOUNTRY.
            SetWorldGroupStarted(true);
            return;
        }
        if (PersonTieOr("back to the draw"))
            Continue();
        return;
    }
    case 1:
        // The test comes before DCSAVETOURNAMENT is set, so a refused skip changes nothing in the
        // cup.
        if (!PersonTieOr("no rubber skipped"))
            return;
        gc_MenuScriptHandler.SetVariableInt("DCSAVETOURNAMENT", 1);
        // True means that the tie is finished, and the page is left just as after a recorded last
        // rubber.
        if (SkipWorldGroupRubber()) {
            gc_MenuScriptHandler.SetVariableInt("ENDCRMENU", 1);
            SetWorldGroupStarted(true);
            return;
        }
        Continue();
        return;
    case 2: StartMatch(); return;
    default: return;
    }
}

// The buttons beside the next rubber, and the court before the first.
void CCustomCurrentRoundControl::Continue()
{
    SWorldGroupTie *tie = CurrentTie();
    if (tie == nullptr)
        return;
    int r = tie->m_NextRubber;
    // Rows are 40 apart, as in Render's table: for rubber 2, y is 250, "PLAYMATCH" goes to 249 and
    // "SkipMatch" to 264.
    int y = 170 + 40 * r;
    if (GetParent() != nullptr) {
        struct {
            const char *name;
            int x, dy;
        } buttons[] = {{"Cross", 365, 0}, {"PLAYMATCH", 382, -1}, {"Circle", 365, 16}, {"SkipMatch", 382, 14}};
        for (const auto &button : buttons) {
            if (CMenuComponent *object = GetParent()->FindObject(button.name))
                object->SetPosition(button.x, y + button.dy, 0.0f);
        }
    }
    // The court is settled before the first rubber only, so the later ones keep it.
    if (r == 0)
        ChooseWorldGroupCourt();
}

// The refusals come before the first variable or host setting is written, so a match that cannot
// start leaves no half-made setup behind.
void CCustomCurrentRoundControl::StartMatch()
{
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    if (!PersonTieOr("no match started"))
        return;
    SWorldGroupTie *tie = CurrentTie();
    if (tie == nullptr || tie->m_NextRubber < 0 || tie->m_NextRubber >= WORLD_GROUP_RUBBERS)
        return;
    int r = tie->m_NextRubber;
    int p = cup.m_Country;
    // The opponent is whichever side of the tie is not the person's country.
    int q = tie->m_Country[0] != p ? tie->m_Country[0] : tie->m_Country[1];
    if (q < 0 || q >= WORLD_GROUP_COUNTRIES) {
        Trace(-1, TRACE_MENUS, "CCustomCurrentRoundControl: tie %d has no opponent yet\n", cup.m_CurrentTie);
        return;
    }
    gc_MenuScriptHandler.SetVariableInt("GAMEMODE", 5);
    char courtName[32];
    // The tie's court number indexes the script's array: court 4 reads "COURTNAMES[4]".
    snprintf(courtName, sizeof courtName, "COURTNAMES[%d]", tie->m_Court);
    char court[128] = "";
    gc_MenuScriptHandler.GetVariableString(courtName, court, sizeof court);
    gc_MenuScriptHandler.SetVariableString("COURTNAME", court);

    IWorldGroupHost &host = GetWorldGroupHost();
    // Team 0 is the person's country on whichever line it stands in the draw.
    // RecordWorldGroupRubber relies on this when it takes the first count of each set as the
    // person's.
    for (int team = 0; team < 2; team++) {
        char name[128], caption[128];
        int country = team == 0 ? p : q;
        WorldGroupDefine("COUNTRY", country + 1, name, sizeof name);
        WorldGroupDefine("SCOUNTRY", country + 1, caption, sizeof caption);
        host.SetTeamDisplayName(team, name, caption);
    }
    // The pad that gave the last menu event plays the person's player; -1 in the tables below
    // stands for no pad.
    int pad = gc_MenuScriptHandler.GetLastEventPad();
    if (r == WORLD_GROUP_DOUBLES) {
        const int players[4][2] = {{pad, 0}, {-1, 1}, {-1, 2}, {-1, 3}};
        host.SetGamePlayers(players);
        // Chance decides which of the country's two players the person plays in the doubles; the
        // other is the partner. For country 3, k = 1 puts roster 7 in slot 0 and 6 in slot 1.
        int k = GameRand() % 2;
        host.SetPlayerModel(0, 2 * p + k);
        host.SetPlayerModel(1, 2 * p + 1 - k);
        host.SetPlayerModel(2, 2 * q);
        host.SetPlayerModel(3, 2 * q + 1);
        // Five sets here and three for the singles must agree with the set counts in
        // RecordWorldGroupRubber, which decides the winner by them.
        ApplyWorldGroupRubberRules(5, 6);
    } else {
        ApplyWorldGroupRubberRules(3, 6);
        // Singles fill only the first two rows, and only model slots 0 and 1 are set.
        const int players[4][2] = {{pad, 0}, {-1, 3}, {-1, -1}, {-1, -1}};
        host.SetGamePlayers(players);
        // Each country fields the player of its own side's column, as the
        // page names them: the person's country may stand on either line.
        const int side = tie->m_Country[0] == p ? 0 : 1;
        host.SetPlayerModel(0, Player(p, gc_WorldGroupRubberOrder[r][side]));
        host.SetPlayerModel(1, Player(q, gc_WorldGroupRubberOrder[r][1 - side]));
    }
    // This mark makes CALL 0 record the result on return. It is set last, after every refusal, so
    // that a start that failed is never recorded as a match.
    SetWorldGroupMatchInProgress(true);
    gc_MenuScriptHandler.EndMenu(0);
}

// Draws two blocks: the heading at "RESULTS" and the rubbers at "MATCH". Without the first object
// nothing is drawn, without the second only the heading. The tie drawn is the current one, even
// when it is not the person's.
void CCustomCurrentRoundControl::Render()
{
    IMenuOverlay *overlay = gc_MenuScriptHandler.GetOverlay();
    const SWorldGroupTie *tie = CurrentTie();
    if (!IsVisible() || overlay == nullptr || tie == nullptr || GetParent() == nullptr)
        return;
    CMenuComponent *results = GetParent()->FindObject("RESULTS");
    if (results == nullptr)
        return;
    const SWorldGroupTournament &cup = *GetWorldGroupTournament();
    float x = (float)results->GetParentX() + results->GetRenderX();
    float y = (float)results->GetParentY() + results->GetRenderY();
    int a = (int)(results->GetRenderAlpha() * 255.0f);
    // The two sides are not mirrored in code but meet in the middle: names at 148 and 343, each
    // 157 wide, with the two scores side by side at 305 and 324.
    for (int i = 0; i < 2; i++) {
        bool ahead = tie->m_Rubbers[i] > tie->m_Rubbers[1 - i];
        WorldGroupCell(overlay, x + 148 + 195 * i, y + 2, 157, 20, ahead ? gc_WorldGroupNameAhead : gc_WorldGroupName, a);
        WorldGroupCell(overlay, x + 305 + 19 * i, y + 2, 19, 20, ahead ? gc_WorldGroupScoreAhead : gc_WorldGroupScore, a);
    }
    WorldGroupCell(overlay, x + 2, y + 22, 498, 20, gc_WorldGroupGrey, a);

    const CMenuDefine *title = GetDefine("DCUPR");
    WorldGroupPrint(overlay, x + 22, y + 6, title != nullptr && title->GetText() != nullptr ? title->GetText() : "",
                    gc_WorldGroupText, a);
    for (int i = 0; i < 2; i++) {
        int country = tie->m_Country[i];
        const int *colour = country == cup.m_Country ? gc_WorldGroupPerson : gc_WorldGroupText;
        WorldGroupPrint(overlay, x + 158 + 195 * i, y + 6, GetWorldGroupShortName(country), colour, a);
        char text[16];
        snprintf(text, sizeof text, "%d", tie->m_Rubbers[i]);
        WorldGroupPrint(overlay, x + 309 + 23 * i, y + 6, text, gc_WorldGroupText, a);
    }
    char courtInfo[256];
    WorldGroupDefine("COURTINFO", tie->m_Court + 1, courtInfo, sizeof courtInfo);
    // Line breaks become spaces so that the description stays on its one-line bar.
    for (char *c = courtInfo; *c; c++) {
        if (*c == '\n')
            *c = ' ';
    }
    // 251 is the middle of the grey bar, which starts at 2 and is 498 wide.
    WorldGroupPrint(overlay, x + 251, y + 26, courtInfo, gc_WorldGroupText, a, true);

    CMenuComponent *table = GetParent()->FindObject("MATCH");
    if (table == nullptr)
        return;
    float tx = (float)table->GetParentX() + table->GetRenderX();
    float ty = (float)table->GetParentY() + table->GetRenderY();
    int ta = (int)(table->GetRenderAlpha() * 255.0f);
    for (int r = 0; r < WORLD_GROUP_RUBBERS; r++) {
        const SWorldGroupRubber &rubber = tie->m_Rubber[r];
        for (int s = 0; s < 2; s++) {
            // Each rubber takes two lines of 19 and a gap of 2: the second line of rubber 1 lies
            // at 28 + 40 + 19 = 87.
            float rowY = ty + 28 + 40 * r + 19 * s;
            // Here the sets of the one rubber count, where the heading compares rubbers won.
            bool ahead = rubber.m_Sets[s] > rubber.m_Sets[1 - s];
            WorldGroupCell(overlay, tx + 2, rowY, 270, 19, ahead ? gc_WorldGroupNameAhead : gc_WorldGroupName, ta);
            for (int k = 0; k < WORLD_GROUP_SETS; k++) {
                // A set level on games, such as one not played at 0 and 0, lights neither side.
                bool won = rubber.m_Games[k][s] > rubber.m_Games[k][1 - s];
                WorldGroupCell(overlay, tx + 272 + 36 * k, rowY, 36, 19, won ? gc_WorldGroupScoreAhead : gc_WorldGroupScore,
                               ta);
            }
        }
    }
    for (int k = 0; k < WORLD_GROUP_SETS; k++) {
        char text[16];
        snprintf(text, sizeof text, "%d", k + 1);
        WorldGroupPrint(overlay, tx + 282 + 36 * k, ty + 12, text, gc_WorldGroupText, ta);
    }
    for (int r = 0; r < WORLD_GROUP_RUBBERS; r++) {
        for (int s = 0; s < 2; s++) {
            int country = tie->m_Country[s];
            float rowY = ty + 31 + 40 * r + 19 * s;
            if (country >= 0 && country < WORLD_GROUP_COUNTRIES) {
                // StartMatch reads the same table, so the names shown are the players it puts on
                // court for a singles rubber.
                int entry = gc_WorldGroupRubberOrder[r][s];
                char first[64], second[64], text[160];
                // Each name is shortened to a width of 130 because a doubles pair shares one name
                // cell of 270.
                MenuShortenNameToWidth(overlay, first, sizeof first, PlayerName(2 * country), WORLD_GROUP_FONT, 130);
                MenuShortenNameToWidth(overlay, second, sizeof second, PlayerName(2 * country + 1), WORLD_GROUP_FONT, 130);
                // 1 is the country's first player, 16 the second, and another value the pair.
                if (entry == 1)
                    snprintf(text, sizeof text, "%s", first);
                else if (entry == 16)
                    snprintf(text, sizeof text, "%s", second);
                else
                    snprintf(text, sizeof text, "%s / %s", first, second);
                WorldGroupPrint(overlay, tx + 6, rowY, text,
                                country == cup.m_Country ? gc_WorldGroupPerson : gc_WorldGroupText, ta);
            }
            // Rubbers still to come show their names but no games: with m_NextRubber at 2, only
            // rows 0 and 1 have figures. The test must stay below the names, or those would vanish
            // too.
            if (r >= tie->m_NextRubber)
                continue;
            for (int k = 0; k < WORLD_GROUP_SETS; k++) {
                char text[16];
                snprintf(text, sizeof text, "%d", tie->m_Rubber[r].m_Games[k][s]);
                WorldGroupPrint(overlay, tx + 282 + 36 * k, rowY, text, gc_WorldGroupText, ta);
            }
        }
    }
}
