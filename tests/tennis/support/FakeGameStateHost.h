// Recording stand-in for the layers above the match state: menu variables
// live in a map (numbers and texts), the application's flags are settable,
// and the score's calls go to a FakeScoreEvents-style list.
#pragma once

#include "GameStateHost.h"

#include <map>
#include <string>
#include <vector>

class FakeGameStateHost : public IGameStateHost {
public:
    void SetMenuVariable(const char *name, int value) override
    {
        m_Variables[name] = value;
        m_Writes.push_back(std::string(name) + "=" + std::to_string(value));
    }
    void SetMenuVariableString(const char *name, const char *text) override
    {
        m_Texts[name] = text;
        m_Writes.push_back(std::string(name) + "=" + text);
    }
    int GetMenuVariable(const char *name, int fallback) override
    {
        const auto it = m_Variables.find(name);
        return it == m_Variables.end() ? fallback : it->second;
    }
    bool IsMatchOver() override { return m_MatchOver; }
    bool IsDemoMatch() override { return m_DemoMatch; }
    const char *GetTeamName(int team) override { return team == 0 ? "Team A" : "Team B"; }
    const char *GetPlayerName(int team, int index) override { return kNames[team != 0][index != 0]; }
    void CrowdPointReaction() override { m_Calls.push_back("crowd point"); }
    void MatchEndCommentary() override { m_Calls.push_back("match end"); }
    void UpdateScoreboard() override { m_Calls.push_back("scoreboard"); }
    void SetMatchOver(int over) override
    {
        m_MatchOver = over != 0;
        m_Calls.push_back("over " + std::to_string(over));
    }
    void SetCourtEnd(int team, int end) override { m_End[team] = end; }

    static constexpr const char *kNames[2][2] = {{"Ann", "Ada"}, {"Bea", "Bo"}};
    std::map<std::string, int> m_Variables;
    std::map<std::string, std::string> m_Texts;
    std::vector<std::string> m_Writes;
    std::vector<std::string> m_Calls;
    bool m_MatchOver = false;
    bool m_DemoMatch = false;
    int m_End[2] = {-1, -1};
};
