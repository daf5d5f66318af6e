// A recording stand-in for what the national-team cup asks of the game state
// and the application: set records to hand back, and the calls made.
#pragma once

#include "WorldGroupHost.h"

#include <string>
#include <vector>

// Holds the match settings, set scores and player records that the cup code asks for, and writes
// the cup's orders down as texts in call order. Changing sets or games does both, so a later
// getter returns the new value. Getters leave no text.
class FakeWorldGroupHost : public IWorldGroupHost {
public:
    int GetSetsPerMatch() override { return m_SetsPerMatch; }
    int GetGamesPerSet() override { return m_GamesPerSet; }
    void SetSetsPerMatch(int sets) override
    {
        m_SetsPerMatch = sets;
        m_Calls.push_back("sets " + std::to_string(sets));
    }
    void SetGamesPerSet(int games) override
    {
        m_GamesPerSet = games;
        m_Calls.push_back("games " + std::to_string(games));
    }
    bool GetTieBreak() override { return m_TieBreak; }
    bool GetSetRecord(int set, int *games0, int *games1) override
    {
        // A set outside the list still writes 0 to both counts, so the caller never reads leftover
        // values; only the return value tells it from a real 0-0.
        bool known = set >= 0 && set < (int)m_Sets.size();
        *games0 = known ? m_Sets[set].first : 0;
        *games1 = known ? m_Sets[set].second : 0;
        return known;
    }
    void SetTeamDisplayName(int team, const char *name, const char *caption) override
    {
        // Both strings are joined directly, so neither may be null.
        m_Calls.push_back("team " + std::to_string(team) + " " + name + " / " + caption);
    }
    bool IsMetric() override { return m_Metric; }
    void SetGamePlayers(const int (*players)[2]) override
    {
        std::string call = "players";
        // Reads exactly four pairs, so players must point to at least four rows. Pairs (0,1),
        // (2,3), (4,5), (6,7) become "players 0,1 2,3 4,5 6,7".
        for (int i = 0; i < 4; i++)
            call += " " + std::to_string(players[i][0]) + "," + std::to_string(players[i][1]);
        m_Calls.push_back(call);
    }
    void SetPlayerModel(int slot, int roster) override
    {
        m_Calls.push_back("model " + std::to_string(slot) + " " + std::to_string(roster));
    }
    bool GetPlayerInfo(int index, SPlayerInfoView *out) override
    {
        // On a bad index out is left untouched, unlike the counts in GetSetRecord.
        if (index < 0 || index >= (int)m_Players.size())
            return false;
        *out = m_Players[index];
        return true;
    }

    int m_SetsPerMatch = 3;
    int m_GamesPerSet = 6;
    bool m_TieBreak = true;
    bool m_Metric = true;
    std::vector<std::pair<int, int>> m_Sets; // games of team 0 (the person's) and team 1
    std::vector<SPlayerInfoView> m_Players;
    std::vector<std::string> m_Calls;
};
