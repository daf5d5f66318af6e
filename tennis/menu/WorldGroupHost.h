// IWorldGroupHost: what the national-team cup needs of the match rules and the
// application, which are built on top of the menus. The application installs
// its implementation; until then a host of no game answers (sets per match
// and games per set 0, no tie-breaks, no set records) and the match start fields nobody.
#pragma once

struct SPlayerInfoView {
    const char *m_Name;
    const char *m_HomeTown;
    int m_Year;
    int m_HeightInches;
    int m_ServeSpeedMph;
};

class IWorldGroupHost {
public:
    virtual ~IWorldGroupHost() = default;

    // The match rules of the game state; the setters also write the menu
    // variables SETSPERMATCH and GAMESPERSET.
    virtual int GetSetsPerMatch() = 0;
    virtual int GetGamesPerSet() = 0;
    virtual void SetSetsPerMatch(int sets) = 0;
    virtual void SetGamesPerSet(int games) = 0;
    // Whether a set at six games all goes to a tie-break (a match's last set never does).
    virtual bool GetTieBreak() = 0;
    // Games of team 0 and team 1 in set 'set' of the last match; false (and
    // 0, 0) for a set the score does not hold.
    virtual bool GetSetRecord(int set, int *games0, int *games1) = 0;
    virtual void SetTeamDisplayName(int team, const char *name, const char *caption) = 0;
    // Metric units for the player facts.
    virtual bool IsMetric() = 0;

    // The application: who plays (pad, court position) for each of four
    // players, the roster entry of each model slot, and a roster record
    // (false for none).
    virtual void SetGamePlayers(const int (*players)[2]) = 0;
    virtual void SetPlayerModel(int slot, int index) = 0;
    virtual bool GetPlayerInfo(int index, SPlayerInfoView *view) = 0;
};

// Installs the host (null puts the do-nothing host back).
void SetWorldGroupHost(IWorldGroupHost *host);
IWorldGroupHost &GetWorldGroupHost();
