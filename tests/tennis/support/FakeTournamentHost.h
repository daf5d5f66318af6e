// Test fake of the menus and application around the tournament draw: menu
// variables and defines as maps, a roster of 32 players with short names
// "P<n>" and ratings the test sets, the prize funds the test sets, a court
// table of surface codes, a fixed winning team and a record of the flags and
// rules set.
#pragma once

#include "PlayerInfo.h"
#include "TournamentHost.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class FakeTournamentHost : public ITournamentHost {
public:
    FakeTournamentHost() : m_Roster(32)
    {
        for (int i = 0; i < 32; i++) {
            snprintf(m_Roster[(size_t)i].m_ShortName, sizeof(m_Roster[(size_t)i].m_ShortName), "P%d", i);
            for (float &a : m_Roster[(size_t)i].m_Attributes)
                a = 1.0f;
        }
        m_Defines = {{"CDECIDE", "TO BE DECIDED"}, {"CROUND0", "FIRST ROUND, "}, {"CROUND1", "SECOND ROUND, "},
                     {"CQUARTER", "QUARTER FINAL, "}, {"CSEMI", "SEMI FINAL, "}, {"CFINAL", "FINAL"}};
    }

    int GetMenuVariable(const char *name) override
    {
        auto found = m_Variables.find(name);
        return found == m_Variables.end() ? 0 : found->second;
    }
    void SetMenuVariable(const char *name, int value) override { m_Variables[name] = value; }
    const char *GetDefineText(const char *name) override
    {
        auto found = m_Defines.find(name);
        return found == m_Defines.end() ? "MISSING" : found->second.c_str();
    }
    const char *GetTournamentName(int t) override { return t == 3 ? "HARBOUR OPEN" : "OPEN"; }
    uint32_t GetPrizeFund(int t) override
    {
        auto own = m_FundOf.find(t);
        return own == m_FundOf.end() ? m_Fund : own->second;
    }
    const CPlayerInfo *GetPlayerInfo(int i) override
    {
        return i >= 0 && i < (int)m_Roster.size() ? &m_Roster[(size_t)i] : nullptr;
    }
    int GetCourtSurface(int court) override { return court >= 0 && court < 16 ? m_Surfaces[court] : 0; }
    int GetWinningTeam() override { return m_WinningTeam; }
    int GetSetsPerMatch() override { return m_Sets; }
    int GetGamesPerSet() override { return m_Games; }
    void SetSetsPerMatch(int sets, bool writeBack) override { m_Sets = sets, m_WroteBack = writeBack; }
    void SetGamesPerSet(int games, bool) override { m_Games = games; }
    void SetSeriesFlag(bool on) override { m_Series = on; }
    void ResetTournamentMenuFlags() override { m_MenuFlagsReset++; }
    void SetTournamentFinishedFlags() override { m_FinishedFlags++; }
    void SetCareerMenuState(int state) override { m_CareerState = state; }

    std::map<std::string, int> m_Variables;
    std::map<std::string, std::string> m_Defines;
    std::vector<CPlayerInfo> m_Roster;
    int m_Surfaces[16] = {1, 2, 4, 8, 1, 2, 4, 8, 1, 2, 0, 0, 0, 0, 0, 0};
    uint32_t m_Fund = 1000000;
    std::map<int, uint32_t> m_FundOf; // tournaments with a fund of their own, the others m_Fund
    int m_WinningTeam = 0;
    int m_Sets = 3, m_Games = 6;
    bool m_WroteBack = false;
    bool m_Series = false;
    int m_MenuFlagsReset = 0, m_FinishedFlags = 0, m_CareerState = 0;
};
