// The tournament's chooser and draw screens (see TournamentScreens.h).
//
// The draw records the person's match on the way back from the court through
// RecordPersonMatch, which counts it, takes the finished match's winner,
// credits the round's prize and fills the saved block: that block is the save point the
// Save button writes, so a saved tournament is the one just after a match (a
// load moves on from it as the game does). A tournament just started saves
// as it stands.
#include "TournamentScreens.h"

#include "GameRand.h"
#include "GameSaves.h"
#include "MenuArgs.h"
#include "MenuContainer.h"
#include "MenuDefine.h"
#include "MenuList.h"
#include "MenuOverlay.h"
#include "MenuScriptHandler.h"
#include "PlayerInfo.h"
#include "Tournament.h"
#include "WorldGroupHost.h"
#include "WorldGroupScreens.h"
#include "trace.h"

#include <cstdio>
#include <cstring>

const char *const gc_TournamentSaveFile = "Saves\\tournament1.sav";

namespace {

bool s_Started = false;
bool s_HasSavePoint = false;
uint8_t s_SavePoint[TOURNAMENT_STATE_SIZE];

void SetObjectText(CMenuContainer *page, const char *object, const char *text)
{
    if (CMenuComponent *found = page != nullptr ? page->FindObject(object) : nullptr)
        found->SetText(text);
}

// The tournament as it stands, with the rules it is played by, as the save point.
void TakeSavePoint()
{
    gc_Tournament.WriteSavePoint(s_SavePoint);
    s_HasSavePoint = true;
}

// The side (0 A, 1 B) the person plays on in a match record, -1 for none.
int PersonSide(const uint8_t *record)
{
    for (int side = 0; side < 2; side++)
        if (record[2 * side] != DRAW_EMPTY && !(record[2 * side] & DRAW_COMPUTER))
            return side;
    return -1;
}

const char *const kRoundDefines[5] = {"CROUND0", "CROUND1", "CQUARTER", "CSEMI", "CFINAL"};

} // namespace

bool IsTournamentStarted() { return s_Started; }

void ResetTournamentScreens()
{
    s_Started = false;
    s_HasSavePoint = false;
}

// --- The chooser ---

CCustomTournamentChooser::CCustomTournamentChooser() : CMenuComponent(MENU_KIND_SCREEN_CONTROL) {}

CCustomTournamentChooser::~CCustomTournamentChooser() = default;

void CCustomTournamentChooser::OnCall(int call)
{
    int t = gc_MenuScriptHandler.GetVariableIntValue("TOURNID");
    if (t < 0 || t >= TOURNAMENT_COUNT) {
        Trace(0, TRACE_MENUS, "CCustomTournamentChooser: no tournament %d\n", t);
        return;
    }
    if (call == 0) {
        // A define's text may be as long as the scripts allow; the lines made
        // from one have room for all of it and what follows it.
        char name[32], text[MENU_TEXT_SIZE], surface[MENU_TEXT_SIZE];
        char fund[MENU_TEXT_SIZE + 16]; // the text, " $" and the amount
        snprintf(name, sizeof name, "TOURNFUNDS[%d]", t);
        DefineText("TOURNFUND", text, sizeof text);
        snprintf(fund, sizeof fund, "%s $%d", text, gc_MenuScriptHandler.GetVariableIntValue(name));
        SetObjectText(GetParent(), "TOURNFUND", fund);
        // The surface codes 1, 2, 4 and 8 are named by the defines CSURFACE20 to CSURFACE23.
        const int code = gc_Tournament.GetHost().GetCourtSurface(t);
        const int bit = code == 1 ? 0 : code == 2 ? 1 : code == 4 ? 2 : code == 8 ? 3 : -1;
        snprintf(name, sizeof name, "CSURFACE2%d", bit);
        DefineText("TOURNSURFACE", text, sizeof text);
        char line[2 * MENU_TEXT_SIZE]; // the text, a space and the surface
        snprintf(line, sizeof line, "%s %s", text, bit >= 0 ? DefineText(name, surface, sizeof surface) : "");
        SetObjectText(GetParent(), "TOURNSURFACE", line);
    } else if (call == 1) {
        const int player = gc_MenuScriptHandler.GetVariableIntValue("TOURNPLAYER");
        gc_Tournament.InitTournament(t, 0);
        gc_Tournament.SetPersonPlayer(player >= 0 && player < TOURNAMENT_PLAYERS ? player : TOURNAMENT_HUMAN);
        gc_MenuScriptHandler.SetVariableInt("COURTID", t);
        gc_Tournament.GetHost().ResetTournamentMenuFlags();
        gc_Tournament.GetHost().SetCareerMenuState(0);
        gc_Tournament.PlayComputerMatches();
        gc_Tournament.BuildTournamentDrawNames();
        TakeSavePoint();
        s_Started = true;
    }
}

// --- The draw ---

CCustomTournamentDraw::CCustomTournamentDraw() : CMenuComponent(MENU_KIND_SCREEN_CONTROL), m_Matches{} {}

CCustomTournamentDraw::~CCustomTournamentDraw() = default;

CMenuComponent *CCustomTournamentDraw::Match(int match)
{
    if (!m_Found && GetParent() != nullptr) {
        for (int i = 0; i < TOURNAMENT_SCREEN_MATCHES; i++) {
            char name[24];
            snprintf(name, sizeof name, "MATCH%d", i + 1);
            m_Matches[i] = GetParent()->FindObject(name);
        }
        m_Found = true;
    }
    return match >= 0 && match < TOURNAMENT_SCREEN_MATCHES ? m_Matches[match] : nullptr;
}

void CCustomTournamentDraw::OnCall(int call)
{
    switch (call) {
    case 0: Enter(); return;
    case 1: StartMatch(); return;
    case 2: {
        int result = -1;
        if (s_HasSavePoint)
            result = WriteFileSafely(gc_TournamentSaveFile, s_SavePoint, sizeof s_SavePoint) == 1 ? 1 : -1;
        else
            Trace(0, TRACE_MENUS, "CCustomTournamentDraw: no tournament to save\n");
        gc_MenuScriptHandler.SetVariableInt("SAVERESULT", result);
        return;
    }
    case 3: {
        // SAVERESULT 1 loaded, 0 no save, -1 a save that cannot be read: the
        // main menu says which; a failed load changes nothing, the file included.
        const bool loaded = gc_Tournament.LoadTournamentFile(gc_TournamentSaveFile);
        int result = 1;
        if (!loaded)
            result = gc_GameSaves.DoesFileExist(0, 0, gc_TournamentSaveFile) ? -1 : 0;
        gc_MenuScriptHandler.SetVariableInt("SAVERESULT", result);
        if (!loaded) {
            gc_MenuScriptHandler.GotoMenuByName("MAINMENU");
            return;
        }
        TakeSavePoint();
        s_Started = true;
        return;
    }
    default: return;
    }
}

void CCustomTournamentDraw::Enter()
{
    if (!s_Started)
        return;
    ITournamentHost &host = gc_Tournament.GetHost();
    // The application keeps its career menu state in CAREERMENU (SetCareerMenuState).
    if (gc_MenuScriptHandler.GetVariableIntValue("CAREERMENU") == 1 && gc_Tournament.IsPersonToPlay()) {
        // Back from the person's match: its count, winner, prize and names go into the save point.
        char description[128];
        gc_Tournament.RecordPersonMatch(description, sizeof description, s_SavePoint, sizeof s_SavePoint);
        s_HasSavePoint = true;
        Trace(0, TRACE_MENUS, "CCustomTournamentDraw: match recorded: %s\n", description);
        if (gc_Tournament.GetTournamentMatchNumber() < TOURNAMENT_FINAL)
            gc_Tournament.TournamentNextMatch();
    }
    host.SetCareerMenuState(0);
    gc_Tournament.PlayComputerMatches();
    gc_Tournament.BuildTournamentDrawNames();
    const int current = gc_Tournament.IsPersonToPlay() ? gc_Tournament.GetTournamentMatchNumber() : -1;
    for (int m = 0; m < TOURNAMENT_SCREEN_MATCHES; m++)
        if (CMenuComponent *match = Match(m))
            match->SetHighlighted(m == current);
    ShowStanding();
}

// "TOURNTITLE": the tournament and the round; "TOURNSTATUS": the person's
// next match, or how the tournament ended for the person, and the prize money.
void CCustomTournamentDraw::ShowStanding()
{
    const STournamentState &state = gc_Tournament.GetState();
    char round[64], title[192], text[96], status[256];
    DefineText(kRoundDefines[state.m_Round <= 4 ? state.m_Round : 4], round, sizeof round);
    snprintf(title, sizeof title, "%s: %s", gc_Tournament.GetHost().GetTournamentName(state.m_Tournament), round);
    SetObjectText(GetParent(), "TOURNTITLE", title);
    const int32_t money = (int32_t)((uint32_t)state.m_TotalWinnings[TOURNAMENT_HUMAN] +
                                    (uint32_t)state.m_Winnings[TOURNAMENT_HUMAN]);
    const char *word = "TOURNOUT";
    if (gc_Tournament.IsPersonToPlay())
        word = "TOURNNEXT";
    else if (gc_Tournament.IsFinished()) {
        const uint8_t *final = gc_Tournament.GetMatchRecord(TOURNAMENT_FINAL);
        const int side = PersonSide(final);
        if (side >= 0 && (final[2 * side] & DRAW_WINNER))
            word = "TOURNWON";
    }
    DefineText(word, text, sizeof text);
    char prize[64];
    snprintf(status, sizeof status, "%s  %s $%d", text, DefineText("TOURNMONEY", prize, sizeof prize), (int)money);
    SetObjectText(GetParent(), "TOURNSTATUS", status);
}

void CCustomTournamentDraw::StartMatch()
{
    if (!s_Started || !gc_Tournament.IsPersonToPlay()) {
        gc_MenuScriptHandler.GotoMenuByName("MAINMENU");
        return;
    }
    const uint8_t *record = gc_Tournament.GetMatchRecord(gc_Tournament.GetTournamentMatchNumber());
    const int side = PersonSide(record);
    const uint8_t opponent = record[2 * (1 - side)];
    if (side < 0 || opponent == DRAW_EMPTY) {
        Trace(0, TRACE_MENUS, "CCustomTournamentDraw: match %d has no opponent yet\n",
              gc_Tournament.GetTournamentMatchNumber());
        return;
    }
    const int t = gc_Tournament.GetState().m_Tournament;
    gc_MenuScriptHandler.SetVariableInt("GAMEMODE", 4);
    gc_MenuScriptHandler.SetVariableInt("COURTID", t);
    char courtName[32], court[128] = "";
    snprintf(courtName, sizeof courtName, "COURTNAMES[%d]", t);
    gc_MenuScriptHandler.GetVariableString(courtName, court, sizeof court);
    gc_MenuScriptHandler.SetVariableString("COURTNAME", court);

    IWorldGroupHost &host = GetWorldGroupHost();
    const int models[2] = {gc_Tournament.RosterOf(TOURNAMENT_HUMAN), gc_Tournament.RosterOf(opponent & DRAW_INDEX)};
    for (int team = 0; team < 2; team++) {
        const CPlayerInfo *info = gc_Tournament.GetHost().GetPlayerInfo(models[team]);
        host.SetTeamDisplayName(team, info != nullptr ? info->m_Name : "", info != nullptr ? info->m_ShortName : "");
    }
    // A tournament match reads its first server and receiver from the menus: a coin toss.
    const int serving = GameRand() % 2;
    gc_MenuScriptHandler.SetVariableInt("WHICHTEAMSERVING", serving);
    gc_MenuScriptHandler.SetVariableInt("NEXTTEAMTOSERVE", 1 - serving);
    const int pad = gc_MenuScriptHandler.GetLastEventPad();
    const int players[4][2] = {{pad, 0}, {-1, 3}, {-1, -1}, {-1, -1}};
    host.SetGamePlayers(players);
    host.SetPlayerModel(0, models[0]);
    host.SetPlayerModel(1, models[1]);
    gc_Tournament.GetHost().SetCareerMenuState(1);
    gc_MenuScriptHandler.EndMenu(0);
}

// Each match's two lines over its object: once decided the winner's cell
// lit and the loser's grey; the person's name in blue; matches no player has
// reached yet faint.
void CCustomTournamentDraw::Render()
{
    IMenuOverlay *overlay = gc_MenuScriptHandler.GetOverlay();
    if (overlay == nullptr || GetParent() == nullptr || !s_Started)
        return;
    const STournamentState &state = gc_Tournament.GetState();
    for (int m = 0; m < TOURNAMENT_SCREEN_MATCHES; m++) {
        CMenuComponent *match = Match(m);
        const uint8_t *record = gc_Tournament.GetMatchRecord(m);
        if (match == nullptr || record == nullptr)
            continue;
        const float x = (float)match->GetParentX() + match->GetRenderX();
        const float y = (float)match->GetParentY() + match->GetRenderY();
        const float w = match->GetWidth();
        const bool known = record[0] != DRAW_EMPTY || record[2] != DRAW_EMPTY;
        const int alpha = (int)(match->GetRenderAlpha() * (known ? 255.0f : 64.0f));
        const bool decided = (record[0] != DRAW_EMPTY && state.m_LineWinner[m][0] != 0) ||
                             (record[2] != DRAW_EMPTY && state.m_LineWinner[m][1] != 0);
        for (int s = 0; s < 2; s++) {
            const bool won = record[2 * s] != DRAW_EMPTY && state.m_LineWinner[m][s] != 0;
            const int *colour = won ? gc_WorldGroupNameAhead : decided ? gc_WorldGroupGrey : gc_WorldGroupName;
            WorldGroupCell(overlay, x + 2, y + 2 + 18 * s, w - 4, s == 0 ? 16.0f : 15.0f, colour, alpha);
        }
        for (int s = 0; s < 2; s++) {
            const uint8_t entry = record[2 * s];
            if (entry == DRAW_EMPTY)
                continue;
            char name[TOURNAMENT_LINE_NAME_SIZE];
            MenuShortenNameToWidth(overlay, name, sizeof name, state.m_LineNames[m][s], WORLD_GROUP_FONT, (int)w - 8);
            const bool person = !(entry & DRAW_COMPUTER);
            WorldGroupPrint(overlay, x + 4, y + 2 + 18 * s, name, person ? gc_WorldGroupPerson : gc_WorldGroupText,
                            alpha);
        }
    }
}
