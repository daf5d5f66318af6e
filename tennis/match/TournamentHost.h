// What the tournament draw reads and sets of the menus and the application:
// menu variables and string defines, the tournament names and prize fund,
// the roster, the court table's surface codes, the finished match's winner,
// the match rules and the tournament menus' flags. The menus sit above match
// play, so they implement this and install it with CTournament::SetHost.
//
// Every method has a default: no menus (variables read 0, defines "MISSING"),
// no roster, no fund, and the rules and winner of gc_GameState.
#pragma once

#include <cstdint>

class CPlayerInfo;

class ITournamentHost {
public:
    virtual ~ITournamentHost() = default;

    // Menu variables and string defines.
    virtual int GetMenuVariable(const char *) { return 0; }
    virtual void SetMenuVariable(const char *, int) {}
    virtual const char *GetDefineText(const char *) { return "MISSING"; }

    // Tournament data of the menus.
    virtual const char *GetTournamentName(int) { return ""; }
    virtual uint32_t GetPrizeFund() { return 0; }
    virtual const CPlayerInfo *GetPlayerInfo(int) { return nullptr; } // roster record, null when absent
    virtual int GetCourtSurface(int) { return 0; } // 1 grass, 2 clay, 4 hard, 8 carpet

    // The match and its rules.
    virtual int GetWinningTeam();
    virtual int GetSetsPerMatch();
    virtual int GetGamesPerSet();
    virtual void SetSetsPerMatch(int sets, bool writeBack);
    virtual void SetGamesPerSet(int games, bool writeBack);

    // Flags of the tournament menus and the application.
    virtual void SetSeriesFlag(bool) {}
    virtual void ResetTournamentMenuFlags() {}
    virtual void SetTournamentFinishedFlags() {}
    virtual void SetCareerMenuState(int) {}
};
