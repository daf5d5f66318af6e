// What the tournament draw reads and sets of the menus and the application:
// menu variables and string defines, the tournament names and prize fund,
// the roster, the court table's surface codes, the finished match's winner,
// the match rules and the tournament menus' flags. The menus sit above match
// play, so they implement this and install it with CTournament::SetHost.
//
// Until one is installed the draw uses its own (Tournament.cpp): no menus
// (variables read 0, defines "MISSING"), no roster, no fund. The match's
// rules and winner have the game's own bodies here (gc_GameState).
#pragma once

#include <cstdint>

class CPlayerInfo;

class ITournamentHost {
public:
    virtual ~ITournamentHost() = default;

    // Menu variables and string defines.
    virtual int GetMenuVariable(const char *name) = 0;
    virtual void SetMenuVariable(const char *name, int value) = 0;
    virtual const char *GetDefineText(const char *name) = 0;

    // Tournament data of the menus.
    virtual const char *GetTournamentName(int tournament) = 0;
    virtual uint32_t GetPrizeFund(int tournament) = 0; // 0 to 9
    virtual const CPlayerInfo *GetPlayerInfo(int number) = 0; // roster record, null when absent
    virtual int GetCourtSurface(int court) = 0;               // 1 grass, 2 clay, 4 hard, 8 carpet

    // The match and its rules.
    virtual int GetWinningTeam();
    virtual int GetSetsPerMatch();
    virtual int GetGamesPerSet();
    virtual void SetSetsPerMatch(int sets, bool writeBack);
    virtual void SetGamesPerSet(int games, bool writeBack);

    // Flags of the tournament menus and the application.
    virtual void SetSeriesFlag(bool on) = 0;
    virtual void ResetTournamentMenuFlags() = 0;
    virtual void SetTournamentFinishedFlags() = 0;
    virtual void SetCareerMenuState(int state) = 0;
};
